#pragma once
// The media server of the player tests with the colour clip and the tone made once per run,
// and the audio output switched to a sink that needs no sound device.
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
    QString colourPath() const { return folder_->filePath(QStringLiteral("colour.mp4")); }
    QByteArray colourBytes() const { return colour_; }
    bool ready() const { return !colour_.isEmpty() && !tone_.isEmpty(); }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<mediatest::MediaServer> server_;
    QByteArray colour_;
    QByteArray tone_;
};

} // namespace playertest
