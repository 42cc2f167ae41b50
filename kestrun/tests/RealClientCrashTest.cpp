// The real client with the real uploader and bug reporter beside it: the client starts and pings
// the uploader, crashes, the reporter leaves its pair, and the uploader stores and registers the
// dump and the gathered logs once the client is gone.
#include "BusinessServer.h"
#include "KestrunFixture.h"
#include "ObjectStorage.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "win32/Win32Types.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using qortest::BusinessServer;
using qortest::ObjectStorage;

namespace {

// The bug reporter's dialog and its "close" answer.
const char kReporterDialogClass[] = "#32770";
const int kCloseWithoutRestart = 1002;

class RealClientCrash : public KestrunFixture
{
protected:
    void SetUp() override
    {
        KestrunFixture::SetUp();
        ASSERT_TRUE(business.start());
        ASSERT_TRUE(store.start());
        ASSERT_TRUE(sink.start());
        sink.route("/r/common.gif", qortest::TestHttpServer::Response::ok("GIF89a", "image/gif"));
        business.setStsGrant(stsGrant(store, 3600));

        app = root.filePath("app");
        QDir().mkpath(app);
        // The client ends other copies of its own name at start-up: a name of this test alone.
        masterName = QStringLiteral("mirovan%1e2e").arg(QCoreApplication::applicationPid());
        for (const auto &[built, name] : {std::pair<QString, QString>{"mirovan", masterName},
                                          {"kestrun", "kestrun"},
                                          {"QorBugReport", "QorBugReport"}}) {
            const QString source = qortest::binDir() + "/" + built;
            const QString target = app + "/" + name;
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
                ASSERT_TRUE(QFile::copy(source, target));
        }
        // A verbose test configuration, so the uploader keeps a log of its own; the analytics and
        // the server time stay on this machine.
        ASSERT_TRUE(qortest::writeFile(app + "/app.ini",
                                       qortest::withLocalPosts(
                                           "{\"appId\":\"demo\",\"startMode\":\"web\",\"evniornment\":\"test\","
                                           "\"filelevel\":\"1\",\"dnsCheckOwnHosts\":\"localhost\","
                                           "\"dnsCheckProbeHosts\":\"localhost\",\"businessServerUrl\":\"" +
                                           business.url("/").toUtf8() + "\",\"reportServerUrl\":\"" +
                                           sink.url("/r").toUtf8() + "\"}")));
        dataDir = masterDir({"logs", "zegolog"});
        // The uploader is started detached by the client: it comes to this process when its
        // starter ends, so its exit status can be read.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void TearDown() override
    {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        if (const qint64 pid = uploaderProcess())
            ::kill(pid_t(pid), SIGKILL);
        win32::terminateProcessesByName(masterName);
    }

    // The uploader started from this test's program folder, 0 when none runs.
    qint64 uploaderProcess() const
    {
        const QString program = QFileInfo(app + "/kestrun").canonicalFilePath();
        for (const win32::ProcessEntry &entry : win32::processSnapshot())
            if (!program.isEmpty() && entry.exePath == program)
                return entry.pid;
        return 0;
    }

    QString uploaderLog() const
    {
        QString all;
        for (const QString &name : QDir(dataDir + "/logs").entryList({"nbc_kestrun_*.txt"}, QDir::Files))
            all += QString::fromUtf8(qortest::readFile(dataDir + "/logs/" + name));
        return all;
    }

    BusinessServer business;
    ObjectStorage store;
    qortest::TestHttpServer sink;
    QString app;
    QString dataDir;
};

TEST_F(RealClientCrash, DumpAndLogsOfACrashedClientAreStoredAndRegistered)
{
    ASSERT_TRUE(qortest::writeFile(dataDir + "/logs/nbc_2000_01_01_00_00_00.txt", "an earlier run's log\n"));
    ASSERT_TRUE(qortest::writeFile(dataDir + "/zegolog/zego_sdk.txt", "media log\n"));

    // The uploader ends after 21 silent ticks; at one tick a second the client's pings every
    // ten seconds are what keep it running until the crash at 25 seconds.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root.path());
    env.insert("XDG_CACHE_HOME", root.filePath("cache"));
    env.insert("QOR_KESTRUN_TIME_SCALE", "5");
    env.insert("LD_PRELOAD", qortest::binDir() + "/libqor_crash_trigger.so");
    env.insert("QOR_CRASH_AFTER_MS", "25000");
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(app + "/" + masterName, QStringList());
    ASSERT_TRUE(client.waitForStarted(10000));

    // The uploader this client started, by its program file: an uploader of another test or
    // session, not a child of this process, would never be reaped here.
    qint64 uploader = 0;
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            uploader = uploaderProcess();
            return uploader != 0;
        },
        30000))
        << client.readAll().constData();

    HWND dialog = 0;
    ASSERT_TRUE(qortest::waitUntil(
        [&] { return (dialog = win32::FindWindow(kReporterDialogClass, QStringLiteral("错误报告"))) != 0; }, 90000))
        << client.readAll().constData();
    // The reporter publishes its pair before it asks.
    const QString dumps = root.filePath("tmp/Qor_dmp/");
    const QStringList pair = QDir(dumps).entryList({masterName + "*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pair.size(), 2) << pair.join(' ').toStdString();
    ASSERT_TRUE(pair[0].endsWith(".dmp") && pair[1].endsWith(".txt"));
    const QByteArray dump = qortest::readFile(dumps + pair[0]);
    const QByteArray report = qortest::readFile(dumps + pair[1]);
    const QString signature = QRegularExpression("Crash Signature: ([0-9a-f]{32})\r\n").match(report).captured(1);
    ASSERT_FALSE(signature.isEmpty());
    EXPECT_EQ(win32::PostMessage(dialog, WM_COMMAND, WPARAM(kCloseWithoutRestart), 0), ERROR_SUCCESS);
    ASSERT_TRUE(client.waitForFinished(30000));

    int status = -1;
    pid_t reaped = 0;
    ASSERT_TRUE(qortest::waitUntil([&] { return (reaped = ::waitpid(pid_t(uploader), &status, WNOHANG)) != 0; },
                                   60000))
        << uploaderLog().toStdString();
    ASSERT_EQ(reaped, pid_t(uploader)) << std::strerror(errno) << "\n" << uploaderLog().toStdString();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << uploaderLog().toStdString();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const QString log = uploaderLog();
    // It was kept alive by the pings, not ended for silence before the crash.
    EXPECT_FALSE(log.contains("100s no host signal recv")) << log.toStdString();
    EXPECT_TRUE(log.contains("client is exit")) << log.toStdString();

    QList<BusinessServer::Request> dumpSaves;
    QList<BusinessServer::Request> logSaves;
    for (const auto &r : business.requests("/tool/clientdebugfilesave"))
        (r.field("filetype") == "dump" ? dumpSaves : logSaves).append(r);
    ASSERT_EQ(dumpSaves.size(), 1) << log.toStdString();
    EXPECT_EQ(dumpSaves[0].field("md5"), signature);
    int fetched = 0;
    const auto dumpZip = unzipAll(ObjectStorage::fetch(dumpSaves[0].field("fileurl"), &fetched), root.filePath("unzip1"));
    ASSERT_EQ(fetched, 200);
    EXPECT_EQ(dumpZip.size(), 2);
    EXPECT_EQ(dumpZip.value(pair[0]), dump);
    EXPECT_EQ(dumpZip.value(pair[1]), report);

    // The logs gathered at the client's end: the start request's own upload may come first.
    const BusinessServer::Request *gathered = nullptr;
    for (const auto &r : logSaves) {
        if (r.field("description").startsWith("exitcollect_"))
            gathered = &r;
    }
    ASSERT_NE(gathered, nullptr) << log.toStdString();
    const auto logZip = unzipAll(ObjectStorage::fetch(gathered->field("fileurl"), &fetched), root.filePath("unzip2"));
    ASSERT_EQ(fetched, 200);
    EXPECT_EQ(logZip.value("log_nbc_2000_01_01_00_00_00.txt"), QByteArray("an earlier run's log\n"));
    EXPECT_EQ(logZip.value("log_zego_sdk.txt"), QByteArray("media log\n"));
    // The crashed run's own log is there too.
    bool clientLog = false;
    for (const QString &name : logZip.keys())
        clientLog = clientLog || (name.startsWith("log_nbc_20") && name != "log_nbc_2000_01_01_00_00_00.txt");
    EXPECT_TRUE(clientLog) << QStringList(logZip.keys()).join(' ').toStdString();

    EXPECT_TRUE(QDir(dumps).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(dataDir + "/logs/zip").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFile::exists(dataDir + "/zegolog/zego_sdk.txt"));
}

} // namespace
