#pragma once
// What the launcher's tests share: a data folder of their own, the settings and language files
// beside the test program (restored afterwards), the web peer wired into the web client, and
// the log.
#include "CLauncherConfig.h"

#include "LegacyWebServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace corvinatest {

// Replaces files beside the program for the life of the object.
class ProgramFiles
{
public:
    ProgramFiles() = default;
    ~ProgramFiles();
    ProgramFiles(const ProgramFiles &) = delete;
    ProgramFiles &operator=(const ProgramFiles &) = delete;
    // A path relative to the program's folder ("Corvina.ini", "Language/KV_English").
    void write(const QString &relative, const QByteArray &content);
    void remove(const QString &relative);

private:
    void keep(const QString &relative);
    QMap<QString, QByteArray> saved_; // the original content; a null array for "none"
};

// The settings that point the launcher at the web peer ("beta" hosts go over plain HTTP to it).
QByteArray iniFor(const qortest::LegacyWebServer &web, const QByteArray &extra = QByteArray());

class CorvinaTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh configuration read from the files as they are now.
    corvina::CLauncherConfig *reloadConfig();
    static QString logText();
    bool waitFor(const std::function<bool()> &done, int ms = 10000);

    QTemporaryDir data_;
    qortest::LegacyWebServer web_;
    ProgramFiles files_;
};

} // namespace corvinatest
