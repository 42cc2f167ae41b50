#pragma once
// The media server of the player tests with the colour clips and the tone made once per run.
#include "MediaServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace playertest {

class MediaClips : public ::testing::Environment
{
public:
    static MediaClips *instance();
    void SetUp() override;
    void TearDown() override;

    mediatest::MediaServer &server() { return *server_; }
    QString colourUrl() const { return server_->url(QStringLiteral("/colour.mp4")); }
    QString toneUrl() const { return server_->url(QStringLiteral("/tone.mp3")); }
    // The colour clip at 20 s, for tests that play, pause and seek on the way.
    QString longUrl() const { return server_->url(QStringLiteral("/long.mp4")); }
    QString colourPath() const { return folder_->filePath(QStringLiteral("colour.mp4")); }
    QString tonePath() const { return folder_->filePath(QStringLiteral("tone.mp3")); }
    QByteArray colourBytes() const { return colour_; }
    QByteArray longBytes() const { return long_; }
    bool ready() const { return !colour_.isEmpty() && !tone_.isEmpty() && !long_.isEmpty(); }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<mediatest::MediaServer> server_;
    QByteArray colour_;
    QByteArray tone_;
    QByteArray long_;
};

} // namespace playertest
