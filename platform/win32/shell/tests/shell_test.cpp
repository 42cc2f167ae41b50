/*
 * Drives the shell through its public functions with a recording runner in place of real process
 * starts, so the cases check which program and arguments were chosen without opening anything. The
 * runner appends what it receives to ran and answers with status; a case changes status to
 * simulate a failing opener, or checks that ran did not grow to show that a refusal came before
 * any start. The web and file cases need xdg-open in one of the searched system folders, because
 * the opener is looked up before the runner is called.
 */
#include "win32/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran
{
    QString program;
    QStringList arguments;
    bool detached = false;
};

// Records what the shell would run and answers with a chosen exit status.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda keeps a pointer to this fixture in process-wide state, so TearDown() must
        // remove it before the fixture is destroyed.
        win32::setShellRunnerForTesting([this](const QString &program, const QStringList &arguments, bool detached) {
            ran.append(Ran{program, arguments, detached});
            return status;
        });
    }
    void TearDown() override
    {
        // nullptr makes an empty function, which run() takes as "start the real process".
        win32::setShellRunnerForTesting(nullptr);
        // The scheme map outlives a test, so the mapping made by the companion case is removed
        // here; for the other cases this does nothing.
        win32::setShellSchemeCompanion(QStringLiteral("lumivotest"), QString());
    }

    QList<Ran> ran;
    int status = 0;
    QTemporaryDir dir;
};

TEST_F(ShellTest, WebAddressesOpenThroughXdgOpenByAbsolutePath)
{
    // The upper-case scheme checks that matching ignores case while the address reaches the opener
    // unchanged.
    for (const QString &url : {QStringLiteral("http://127.0.0.1:8080/index.do?a=1"), QStringLiteral("HTTPS://example.test/x")}) {
        ran.clear();
        EXPECT_GT(win32::ShellExecuteW(0, QStringLiteral("open"), url, QString(), QString(), SW_SHOWNORMAL), 32) << qPrintable(url);
        // ASSERT stops the case here, since ran[0] below would be out of range if nothing ran.
        ASSERT_EQ(ran.size(), 1);
        EXPECT_TRUE(QDir::isAbsolutePath(ran[0].program));
        EXPECT_TRUE(ran[0].program.endsWith(QLatin1String("/xdg-open")));
        EXPECT_EQ(ran[0].arguments, QStringList{url});
        EXPECT_FALSE(ran[0].detached);
    }
}

TEST_F(ShellTest, AFailingOpenerIsReportedAsNoAssociation)
{
    // The status 3 must come back as 31, which is not above 32, so shellOpen() reports false. The
    // first call also covers the wide-character overload with null parameters.
    status = 3;
    EXPECT_EQ(win32::ShellExecuteW(0, L"open", L"http://127.0.0.1/", nullptr, nullptr, SW_SHOWNORMAL), win32::SE_ERR_NOASSOC);
    EXPECT_FALSE(win32::shellOpen(QStringLiteral("http://127.0.0.1/")));
}

TEST_F(ShellTest, ExistingFilesAndFoldersOpenMissingOnesDoNot)
{
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_TRUE(win32::shellOpen(file.fileName()));
    EXPECT_TRUE(win32::shellOpen(dir.path() + QStringLiteral("\\"))); // a folder written the Windows way
    EXPECT_TRUE(win32::shellOpen(QUrl::fromLocalFile(file.fileName()).toString()));
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0].arguments, QStringList{file.fileName()});
    // The trailing backslash became a slash and was then cleaned away, leaving the bare folder
    // path.
    EXPECT_EQ(ran[1].arguments, QStringList{dir.path()});

    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), dir.filePath("missing.txt"), {}, {}, SW_SHOW), win32::SE_ERR_FNF);
    // Refused for being relative, whatever the current folder holds.
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), QStringLiteral("relative.txt"), {}, {}, SW_SHOW), win32::SE_ERR_FNF);
    // Still the three starts from above: neither failed call reached the runner.
    EXPECT_EQ(ran.size(), 3);
}

TEST_F(ShellTest, ProgramsAreNeverStarted)
{
    QFile script(dir.filePath("run.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    // The owner's execute bit is what gets the script refused; the .desktop file below has none
    // and is refused by its suffix.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile entry(dir.filePath("x.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();

    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), script.fileName(), {}, {}, SW_SHOW), win32::SE_ERR_ACCESSDENIED);
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), entry.fileName(), {}, {}, SW_SHOW), win32::SE_ERR_ACCESSDENIED);
    // A bare program name is no existing path, an unknown scheme opens nothing, other verbs are refused.
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), QStringLiteral("sh"), {}, {}, SW_SHOW), win32::SE_ERR_FNF);
    // "javascript" is a well-formed scheme with no mapping, so the answer is SE_ERR_NOASSOC and
    // not a missing file.
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), QStringLiteral("javascript:alert(1)"), {}, {}, SW_SHOW),
              win32::SE_ERR_NOASSOC);
    // The verb is checked before the target, so even a good web address is refused.
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("runas"), QStringLiteral("http://127.0.0.1/"), {}, {}, SW_SHOW),
              win32::SE_ERR_NOASSOC);
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), QStringLiteral("http://"), {}, {}, SW_SHOW), win32::SE_ERR_FNF);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(ShellTest, AMappedSchemeStartsItsCompanionBesideTheCaller)
{
    // The test program itself stands in for the companion: it lies beside the running executable.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The ".exe" name form must lead to the running program's own path, which carries no such
    // suffix.
    win32::setShellSchemeCompanion(QStringLiteral("lumivotest"), self + QStringLiteral(".exe"));
    // The mixed-case scheme must match the lower-case key, while the percent escapes and the
    // letter case reach the companion as written.
    const QString url = QStringLiteral("LumivoTest://launch?app=1&class=%7B%7D");
    EXPECT_TRUE(win32::shellOpen(url));
    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(ran[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(ran[0].arguments, QStringList{url});
    EXPECT_TRUE(ran[0].detached);

    // The built-in mapping names a program that is not beside this one.
    ran.clear();
    // Either result is accepted, depending on whether a file named mirovan lies beside the test
    // program.
    EXPECT_EQ(win32::ShellExecuteW(0, QStringLiteral("open"), QStringLiteral("mirovan://x"), {}, {}, SW_SHOW),
              QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/mirovan")) ? win32::kShellOpened
                                                                                                   : win32::SE_ERR_FNF);
}

} // namespace
