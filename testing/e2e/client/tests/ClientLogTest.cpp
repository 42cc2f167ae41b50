// The client's log as the end-to-end tests read it: its console and its log files, joined in
// order, each growing on its own (the uploader writes its own files beside the client's).
#include "ClientProcess.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class ClientLog : public ::testing::Test
{
protected:
    // A log file of the client's folders, by name.
    QString logFile(const QString &name) const
    {
        const QString logs =
            client.path(QStringLiteral("data/mirovan%1teacher/logs").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(logs);
        return QDir(logs).filePath(name);
    }

    static void append(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(text), text.size());
    }

    qortest::ClientProcess client{QStringLiteral("mirovan-e2e"), QStringLiteral("teacher")};
    // The client's own file sorts before the uploader's.
    const QString own = logFile(QStringLiteral("nbc_2026_12_31_00_07_58.txt"));
    const QString uploader = logFile(QStringLiteral("nbc_kestrun_2026_12_31_00_07_59.txt"));
};

// The class script's whiteboard step: the client logs the opened board in its own file while the
// uploader's file after it already holds more than the client logs meanwhile. The old reading,
// the joined log from its former length on, starts inside the uploader's file and misses it.
TEST_F(ClientLog, WhatEachFileGainedSinceTheMarkIsReadWhateverTheFilesAfterItHold)
{
    append(own, "TeacherClassBoard:onDocOpened:old\r\n");
    append(uploader, QByteArray(20000, 'u') + "\r\n");
    const int oldEnd = client.log().size();
    const qortest::ClientProcess::LogMark mark = client.logMark();

    append(own, "TeacherClassBoard:onDocOpened:new\r\n");
    append(uploader, "UploadManger::run: free now\r\n");
    EXPECT_FALSE(client.log().mid(oldEnd).contains("onDocOpened:new"));

    EXPECT_EQ(client.logSince(mark).toStdString(),
              "TeacherClassBoard:onDocOpened:new\r\nUploadManger::run: free now\r\n");
}

// A file begun since the mark is new whole; one moved away and begun again (shorter than at the
// mark) too; one moved away for good holds nothing new.
TEST_F(ClientLog, FilesBegunOrBegunAgainSinceTheMarkCountWhole)
{
    const QString uploadInfo = logFile(QStringLiteral("nbc_uploadinfo.txt"));
    append(own, "before\r\n");
    append(uploadInfo, "{\"cmdType\":\"upload\"}\r\n");
    const qortest::ClientProcess::LogMark mark = client.logMark();

    ASSERT_TRUE(QFile::remove(uploadInfo));
    append(uploadInfo, "{}\r\n");
    append(uploader, "started\r\n");
    EXPECT_EQ(client.logSince(mark).toStdString(), "started\r\n{}\r\n");

    ASSERT_TRUE(QFile::remove(own));
    EXPECT_EQ(client.logSince(mark).toStdString(), "started\r\n{}\r\n");
}

} // namespace
