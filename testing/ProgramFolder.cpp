/*
 * Starts the running test binary a second time from a temporary folder, filtered to the current
 * test, and turns the child's outcome into an expectation of the parent's test. An environment
 * variable tells the two runs apart: the child finds it set and goes on with the test body. The
 * folder lives as long as the parent's call, which therefore waits for the child.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qortest {

namespace {

const char kInside[] = "QOR_TEST_IN_PROGRAM_FOLDER";

// A hard link costs no copying but works only within one file system; the copy covers the rest.
bool linkOrCopy(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

} // namespace

// Follows the running program's folder, so inside the copy it names the file that
// QOR_TOVRIN_STUB_ARGS gives the stubs.
QString stubArgumentsFile()
{
    return QCoreApplication::applicationDirPath() + "/stub-arguments.jsonl";
}

bool runInProgramFolder(const ProgramFolderContents &contents)
{
    // Ends the recursion: the child must not build another folder and start itself again.
    if (qEnvironmentVariableIsSet(kInside))
        return true;
    // Set only while a test runs, so the call belongs in a test's body; its names form the child's
    // filter.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString copy = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(linkOrCopy(QCoreApplication::applicationFilePath(), copy));
    for (const QString &stub : contents.stubs)
        EXPECT_TRUE(linkOrCopy(bin + "/tovrin_stub", dir.filePath(stub)));
    for (const QString &folder : contents.folders) {
        QDir().mkpath(dir.filePath(folder));
        QDirIterator files(bin + "/" + folder, QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile::copy(file, dir.filePath(folder + "/" + QFileInfo(file).fileName()));
        }
    }
    for (const QString &file : contents.files)
        QFile::copy(bin + "/" + file, dir.filePath(file));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kInside, "1");
    environment.insert("QOR_TOVRIN_STUB_ARGS", dir.filePath("stub-arguments.jsonl"));
    environment.insert("QOR_RUNTIME_DIR", dir.filePath("run"));
    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    if (!child.waitForFinished(100000)) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // A filter that matches nothing can also exit with 0, so the output must say that one test
    // passed.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                        && output.contains("[  PASSED  ] 1 test.");
    EXPECT_TRUE(passed) << output.right(6000).constData();
    return false;
}

} // namespace qortest
