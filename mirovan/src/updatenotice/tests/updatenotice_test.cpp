#include "updatenotice/UpdateNotice.h"

#include "TestSupport.h"
#include "tests/ContextFixture.h"
#include "tests/CopyRun.h"
#include "view/MainWindow.h"
#include "win32/msg/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegExp>

namespace {

using UpdateNotice = contexttest::ContextFixture;

struct NoticeValues
{
    QString innerInstitutionId, updateState;
    bool updateIsDownload;
    QString updateTipText, updateDownloadUrl;
};

NoticeValues currentValues()
{
    return {innerInstitutionId, updateState, updateIsDownload, updateTipText, updateDownloadUrl};
}

void setValues(const NoticeValues &v)
{
    innerInstitutionId = v.innerInstitutionId;
    updateState = v.updateState;
    updateIsDownload = v.updateIsDownload;
    updateTipText = v.updateTipText;
    updateDownloadUrl = v.updateDownloadUrl;
}

void expectValues(const NoticeValues &expected)
{
    EXPECT_EQ(innerInstitutionId, expected.innerInstitutionId);
    EXPECT_EQ(updateState, expected.updateState);
    EXPECT_EQ(updateIsDownload, expected.updateIsDownload);
    EXPECT_EQ(updateTipText, expected.updateTipText);
    EXPECT_EQ(updateDownloadUrl, expected.updateDownloadUrl);
}

int countMessages(const qortest::LogCapture &log, const QString &message)
{
    return log.messages().count(message);
}

} // namespace

TEST_F(UpdateNotice, NoticeFillsTheUpdateValues)
{
    const NoticeValues earlier{"old-inst", "old", true, "old tip", "http://old/"};
    struct Case {
        const char *name;
        QString notice;
        bool noNotice;
        NoticeValues expected;
    };
    const Case cases[] = {
        {"empty notice leaves the values", "", true, earlier},
        {"full notice",
         R"({"inner_institution_id":"77","update":"2","is_download":"1","tip_text":"New!","download_url":"http://d/"})",
         false, {"77", "2", true, "New!", "http://d/"}},
        {"without is_download", R"({"update":"1","tip_text":"t"})", false, {"", "1", false, "t", ""}},
        {"is_download other than 1", R"({"update":"1","is_download":"0"})", false, {"", "1", false, "", ""}},
        {"numbers as their decimal text", R"({"inner_institution_id":77,"update":2,"is_download":1})", false,
         {"77", "2", true, "", ""}},
        {"not a JSON object", "no json", false, {"", "", false, "", ""}},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setValues(earlier);
        context()->setRuntimeValue("update_info", c.notice);
        qortest::LogCapture log;
        EXPECT_EQ(checkMSInst(), c.noNotice);
        expectValues(c.expected);
        EXPECT_TRUE(log.contains("checkMSInst updateInfo = " + c.notice));
    }
}

TEST_F(UpdateNotice, NoticeIsLoggedOnOneEscapedLine)
{
    start();
    context()->setRuntimeValue("update_info", QStringLiteral("no json\nforged\r\u0001"));
    qortest::LogCapture log;
    checkMSInst();
    EXPECT_EQ(log.messagesWith("checkMSInst updateInfo = "),
              QStringList{QStringLiteral(R"(checkMSInst updateInfo = no json\nforged\r\u0001)")});
}

TEST_F(UpdateNotice, CheckIsScheduledOnceUnlessAClassRoomIsEntered)
{
    start();
    qortest::LogCapture log;
    const QString check = QStringLiteral("autoCheckUpdate");

    updateNimbara();
    EXPECT_EQ(countMessages(log, "updateNimbara start"), 1);
    EXPECT_EQ(countMessages(log, check), 0); // not before its 1000 ms
    ASSERT_TRUE(qortest::waitUntil([&] { return countMessages(log, check) == 1; }, 5000));
    // Without a main window the check stops there.
    EXPECT_TRUE(log.contains("autoCheckUpdate mainwindow is null"));

    updateNimbara();
    EXPECT_EQ(countMessages(log, "updateNimbara only call once"), 1);

    context()->setEnteredClassRoom(true);
    updateNimbara();
    updateNimbara();
    EXPECT_EQ(countMessages(log, "updateNimbara start"), 3);
    ASSERT_TRUE(qortest::waitUntil([&] { return countMessages(log, check) == 3; }, 5000));
    // The second call above scheduled nothing: three checks, no more.
    EXPECT_EQ(countMessages(log, check), 3);
}

TEST_F(UpdateNotice, UpdaterBesideTheClientGetsTheSilentCheckCommandLine)
{
    if (!runningInCopy()) {
        runCurrentTestBeside({{"tovrin", qortest::binDir() + "/companion_peer"}});
        return;
    }
    QTemporaryDir run;
    start();
    MainWindow window;
    const HWND hwnd = win32::hwndOf(&window);
    ASSERT_NE(hwnd, 0u);

    struct Case {
        const char *language;
        QString notice;
        const char *expectedLanguage;
        const char *expectedInstitution;
    };
    const Case cases[] = {
        {"ch", "", "cn", ""}, // no notice read yet: nothing behind "--innerinstid="
        {"en", R"({"inner_institution_id":"42"})", "en", "42"},
        {"CH", "", "CH", "42"}, // only the exact "ch" is renamed; an empty notice keeps the last id
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const QString record = run.filePath(QStringLiteral("record%1.txt").arg(++n));
        qputenv("QOR_COMPANION_RECORD", record.toUtf8());
        context()->setRuntimeValue("language", c.language);
        context()->setRuntimeValue("update_info", c.notice);
        checkMSInst();
        autoCheckUpdate();
        ASSERT_TRUE(qortest::waitUntil([&] { return QFileInfo::exists(record); }, 10000));

        const QStringList args = recordedCommandLine(record);
        ASSERT_EQ(args.size(), 8) << args.join(' ').toStdString();
        // Started by its absolute path beside the client.
        EXPECT_EQ(args.at(0), QCoreApplication::applicationDirPath() + "/tovrin");
        EXPECT_EQ(args.at(1), "--mode=auto");
        EXPECT_EQ(args.at(2), "--action=checkupdate");
        EXPECT_TRUE(QRegExp("--guid=[0-9a-f]{32}").exactMatch(args.at(3))) << args.at(3).toStdString();
        EXPECT_EQ(args.at(4), QStringLiteral("--masterpid=%1").arg(QCoreApplication::applicationPid()));
        EXPECT_EQ(args.at(5), QStringLiteral("--innerinstid=") + c.expectedInstitution);
        EXPECT_EQ(args.at(6), QStringLiteral("--lang=") + c.expectedLanguage);
        EXPECT_EQ(args.at(7), QStringLiteral("--masterhwnd=%1").arg(hwnd));
    }
}

TEST_F(UpdateNotice, NoUpdaterIsStartedWithoutAMainWindow)
{
    start();
    qortest::LogCapture log;
    autoCheckUpdate();
    EXPECT_EQ(log.messages(), QStringList({"autoCheckUpdate", "autoCheckUpdate mainwindow is null"}));
}

// The client's three updater command lines are ones the updater accepts: it goes past its
// command line to its settings (which the copy's folder lacks).
TEST_F(UpdateNotice, TheUpdaterAcceptsEveryCommandLineOfTheClient)
{
    if (!runningInCopy()) {
        runCurrentTestBeside({{"tovrin", qortest::binDir() + "/tovrin-testable"}});
        return;
    }
    const QByteArray runtime = temp->filePath("rt").toUtf8();
    qputenv("QOR_RUNTIME_DIR", runtime);
    start();
    MainWindow window;
    ASSERT_NE(win32::hwndOf(&window), 0u);
    struct Case { const char *language, *mode, *action; bool withInstitution; } cases[] = {
        {"ch", "auto", "checkupdate", true},
        {"ch", "manual", "checkupdate", false},
        {"en", "manual", "upgrade", false},
        {"ch", "auto", "upgrade", false},
    };
    const QString logDir = dataDir() + "/tovrin";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.action + " " + c.language);
        context()->setRuntimeValue("language", c.language);
        const QString institution = QStringLiteral("42");
        const QStringList before = QDir(logDir).entryList({"*.log"}, QDir::Files);
        ASSERT_TRUE(startUpdater(c.mode, c.action, c.withInstitution ? &institution : nullptr));
        QString log;
        ASSERT_TRUE(qortest::waitUntil([&] {
            for (const QString &name : QDir(logDir).entryList({"*.log"}, QDir::Files)) {
                const QString text = QString::fromUtf8(qortest::readFile(logDir + "/" + name));
                if (!before.contains(name) && text.contains("application initialize failed")) {
                    log = text;
                    return true;
                }
            }
            return false;
        }, 20000));
        EXPECT_TRUE(log.contains("parsed commandline:  --mode=")) << log.toStdString();
        EXPECT_FALSE(log.contains("parse commandline error")) << log.toStdString();
        EXPECT_TRUE(log.contains("parse config error")) << log.toStdString();
    }
    // Each updater ends on its own after its log: none outlives this test's folders.
    EXPECT_TRUE(qortest::waitUntil([&] {
        return qortest::processesWithEnvironment("QOR_RUNTIME_DIR=" + runtime, QStringLiteral("tovrin")).isEmpty();
    }));
}
