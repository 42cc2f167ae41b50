#pragma once
// Runs the current test again in a copy of the test program under another file name, for code
// that reads the executable's own name (the test program's name is no valid URL scheme).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

// True when the copy ran the test and it passed.
inline bool runCurrentTestUnderName(const QString &fileName)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString self = QCoreApplication::applicationFilePath();
    const QString copy = dir.filePath(fileName);
    // A hard link keeps its own name in /proc/self/exe, where a symbolic link would not.
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(copy).constData()) != 0 &&
        !QFile::copy(self, copy))
        return false;

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains("[  PASSED  ] 1 test.");
    EXPECT_TRUE(passed) << output.right(4000).constData();
    return passed;
}

// The executable's name can stand as a launch URL scheme.
inline bool applicationNameIsScheme(const QString &name)
{
    return !QUrl(name + QStringLiteral("://x/")).scheme().isEmpty();
}
