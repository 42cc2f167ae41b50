#include "BusinessServer.h"
#include "KestrunFixture.h"
#include "ObjectStorage.h"
#include "ReportFilePara.h"
#include "Settings.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "utils/localserver/LocalClientWrapper.h"
#include "utils/localserver/LocalServerWrapper.h"
#include "win32/sync/NamedGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <unistd.h>

using qortest::BusinessServer;
using qortest::ObjectStorage;

namespace {

// The uploader runs under a name of its own here: clients elsewhere in the same test run end every
// process of this user named "kestrun" (a restarted uploader, a second client at start-up).
const char kUploaderCopy[] = "/kestrun_under_test";


class KestrunProcess : public KestrunFixture
{
protected:
    void SetUp() override
    {
        KestrunFixture::SetUp();
        // A tick of 100 ms: 21 silent ticks take about two seconds.
        qputenv("QOR_KESTRUN_TIME_SCALE", "50");
        ASSERT_TRUE(business.start());
        ASSERT_TRUE(store.start());
        ASSERT_TRUE(sink.start());
        sink.route("/r/common.gif", qortest::TestHttpServer::Response::ok("GIF89a", "image/gif"));
        business.setStsGrant(stsGrant(store, 3600));

        app = root.filePath("app");
        QDir().mkpath(app);
        const QString built = qortest::binDir() + "/kestrun";
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(app + kUploaderCopy).constData()) != 0)
            ASSERT_TRUE(QFile::copy(built, app + kUploaderCopy));
        // The master: a program that only waits, under a name of this test process alone (the
        // uploader looks for the master among all of this user's processes).
        masterName = QStringLiteral("mirovan%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QFile::copy("/bin/sleep", app + "/" + masterName));
        QFile::setPermissions(app + "/" + masterName, QFile::permissions("/bin/sleep"));
        dataDir = masterDir({"logs"});
    }

    void TearDown() override
    {
        if (master.state() != QProcess::NotRunning) {
            master.kill();
            master.waitForFinished();
        }
    }

    QStringList args(const QString &description)
    {
        return {"--url", business.url("/"), "--mg", "0123456789abcdef0123456789abcdef", "--mn", masterName,
                "--mv", "2.3.1", "--inst", "7", "--user", "42", "--desc", description, "--mode", "oss",
                "--noupload", "0", "--dir", "", "--searchlog", "0", "--reporturl", sink.url("/r"),
                "--writelog", "1", "--datapath", dataDir, "--utype", "1", "--tn", "t", "--pn", "p"};
    }

    QString uploaderLog()
    {
        QString all;
        for (const QString &name : QDir(dataDir + "/logs").entryList({"nbc_kestrun_*.txt"}, QDir::Files))
            all += QString::fromUtf8(qortest::readFile(dataDir + "/logs/" + name));
        return all;
    }

    void startMaster()
    {
        master.start(app + "/" + masterName, {"120"});
        ASSERT_TRUE(master.waitForStarted());
    }

    BusinessServer business;
    ObjectStorage store;
    qortest::TestHttpServer sink;
    QString app;
    QString dataDir;
    QProcess master;
};

TEST_F(KestrunProcess, CommandLineWithoutAddressOrGuidEndsAtOnce)
{
    for (const QStringList &line : {QStringList{"--mg", "g"}, QStringList{"--url", "http://127.0.0.1:1/"}}) {
        QProcess k;
        k.start(app + kUploaderCopy, line);
        ASSERT_TRUE(k.waitForFinished(20000));
        EXPECT_EQ(k.exitCode(), 255);
    }
}

TEST_F(KestrunProcess, SingleDashFormsAreNoOptions)
{
    // Every option has its two-dash name only: the parser refuses "-url" and ends the process.
    QProcess k;
    k.start(app + kUploaderCopy, {"-url", business.url("/"), "-mg", "g", "-mn", masterName});
    ASSERT_TRUE(k.waitForFinished(20000));
    EXPECT_EQ(k.exitCode(), 1);
    EXPECT_TRUE(business.requests().isEmpty());
}

TEST_F(KestrunProcess, ALaterStartWaitsForAServingInstanceThatIsStillStarting)
{
    // This test holds the instance guard, as a first uploader does before its server listens.
    win32::NamedGuard guard(QStringLiteral("5cf19cbf-8e3d-4909-834e-7fdac98cab07_m"));
    ASSERT_TRUE(guard.create());
    QStringList received;
    LocalServerWrapper server;
    QObject::connect(&server, &LocalServerWrapper::signal_recvdata, [&](const QString &data) { received.append(data); });
    QProcess later;
    later.start(app + kUploaderCopy, args("client_leaveroom_3"));
    ASSERT_TRUE(later.waitForStarted());
    // The server comes up after the later start has found nobody to talk to.
    QTimer::singleShot(800, [&] { server.startServer(QStringLiteral("2639f41d-ce3f-4eda-a65f-7a9647a27906")); });
    ASSERT_TRUE(qortest::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], R"({"cmdType":"ping"})");
    EXPECT_TRUE(received[1].contains(R"("description":"client_leaveroom_3")")) << received[1].toStdString();
}

TEST_F(KestrunProcess, EachOptionFillsItsOwnFieldOfTheHandedOverRequest)
{
    win32::NamedGuard guard(QStringLiteral("5cf19cbf-8e3d-4909-834e-7fdac98cab07_m"));
    ASSERT_TRUE(guard.create());
    QStringList received;
    LocalServerWrapper server;
    QObject::connect(&server, &LocalServerWrapper::signal_recvdata, [&](const QString &data) { received.append(data); });
    ASSERT_TRUE(server.startServer(kestrun::uploaderServerName()));

    // Every value differs, so a value that lands in another field shows; the joined form counts too.
    const QStringList line = {"--url=http://127.0.0.1:1/api/", "--mg", "guid-1", "--mn", "master-2", "--mv", "3.4.5",
                              "--inst", "inst-6", "--user", "user-7", "--desc", "desc-8", "--mode", "mode-9",
                              "--noupload", "nu-10", "--dir", "dir-11", "--searchlog", "sl-12", "--classid", "class-13",
                              "--utype", "ut-14", "--tn", "tn-15", "--pn", "pn-16", "--writelog", "0"};
    QProcess later;
    later.start(app + kUploaderCopy, line);
    ASSERT_TRUE(later.waitForStarted());
    ASSERT_TRUE(qortest::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_EQ(received.size(), 2);
    const QJsonObject request = QJsonDocument::fromJson(received[1].toUtf8()).object();
    const QList<QPair<const char *, const char *>> expected = {
        {"cmdType", "upload"},     {"serverUrl", "http://127.0.0.1:1/api/"}, {"fileType", ""},
        {"guid", "guid-1"},        {"masterName", "master-2"},               {"version", "3.4.5"},
        {"institutionId", "inst-6"}, {"userId", "user-7"},                  {"description", "desc-8"},
        {"uploadMode", "mode-9"},  {"noUpload", "nu-10"},                    {"fileDir", "dir-11"},
        {"searchLog", "sl-12"}};
    EXPECT_EQ(request.size(), expected.size()) << received[1].toStdString();
    for (const auto &key : expected)
        EXPECT_EQ(request.value(QLatin1String(key.first)).toString(), QLatin1String(key.second)) << key.first;
}

TEST_F(KestrunProcess, AnUploaderThatEndsRightAfterItsTaskStillSendsItsStartBeacon)
{
    // Ticks of 1 ms, no master and nothing to upload: the instance ends a few ms after its
    // task, before its event loop would otherwise have sent the task's beacons.
    qputenv("QOR_KESTRUN_TIME_SCALE", "5000");
    QStringList line = args("client_help_hidden");
    line[line.indexOf("--noupload") + 1] = QStringLiteral("1");
    QProcess k;
    k.start(app + kUploaderCopy, line);
    ASSERT_TRUE(k.waitForFinished(30000));
    EXPECT_EQ(k.exitCode(), 0);
    EXPECT_TRUE(uploaderLog().contains("UploadManger::run: can exit")) << uploaderLog().toStdString();
    bool sent = false;
    for (const auto &r : sink.requests())
        sent = sent || r.target.contains("extra=start-run-client_help_hidden");
    EXPECT_TRUE(sent);
}

TEST_F(KestrunProcess, AnInstanceGuardThatCannotBeMadeLeavesTheStartServing)
{
    // A runtime folder that is a plain file: neither the guard nor the local server can be made.
    const QString notAFolder = root.filePath("run-is-a-file");
    ASSERT_TRUE(qortest::writeFile(notAFolder, "x"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QOR_RUNTIME_DIR", notAFolder);
    QStringList line = args("client_help_noguard");
    line[line.indexOf("--noupload") + 1] = QStringLiteral("1");
    QProcess k;
    k.setProcessEnvironment(environment);
    k.start(app + kUploaderCopy, line);
    ASSERT_TRUE(k.waitForFinished(30000));
    EXPECT_EQ(k.exitCode(), 0);
    const QString log = uploaderLog();
    EXPECT_FALSE(log.contains("other instance is running, about to exit...")) << log.toStdString();
    EXPECT_TRUE(log.contains("UploadManger::run: can exit")) << log.toStdString();
}

TEST_F(KestrunProcess, OnlyWritelogOneWritesTheLogFile)
{
    // No master runs: each uploader gathers, uploads and ends on its own.
    for (const char *value : {"true", "0", "1"}) {
        QStringList line = args("client_start_1");
        line[line.indexOf("--writelog") + 1] = QLatin1String(value);
        QProcess k;
        k.start(app + kUploaderCopy, line);
        ASSERT_TRUE(k.waitForFinished(30000)) << value;
        EXPECT_EQ(k.exitCode(), 0) << value;
        EXPECT_EQ(uploaderLog().contains("UploadManger::run: can exit"), QByteArray(value) == "1") << value;
    }
}

TEST_F(KestrunProcess, SecondStartHandsOverAndASilentMasterEndsTheUploader)
{
    startMaster();
    QProcess first;
    first.start(app + kUploaderCopy, args("client_start_1"));
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(qortest::waitUntil([&] { return uploaderLog().contains("UploadManger::run: free now"); }, 20000));

    // Until the second start has handed over, the test pings as a live master would: the
    // uploader ends after 21 silent ticks, sooner than a second start may take under load.
    LocalClientWrapper pinger;
    QProcess second;
    second.start(app + kUploaderCopy, args("client_help_2"));
    ASSERT_TRUE(qortest::waitUntil([&] {
        pinger.synchSendDataToServer(kestrun::uploaderServerName(), kestrun::makePingRequest(), 10);
        return second.state() == QProcess::NotRunning;
    }, 20000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return uploaderLog().contains("recv upload:") && uploaderLog().contains("client_help_2"); }, 20000));

    // The master lives but says nothing: the uploader reports it and ends.
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(uploaderLog().contains("100s no host signal recv"));
    bool reported = false;
    bool handedOverStarted = false;
    for (const auto &r : sink.requests()) {
        reported = reported || r.target.contains("extra=client-is-not-alive%3Aexced-100s-no-ping");
        handedOverStarted = handedOverStarted || r.target.contains("extra=start-run-client_help_2");
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(handedOverStarted) << "the handed-over request's start beacon";
}

TEST_F(KestrunProcess, MasterEndGathersStoresAndRegistersItsLogs)
{
    ASSERT_TRUE(qortest::writeFile(dataDir + "/logs/nbc_client_1.txt", "client log line\n"));
    ASSERT_TRUE(qortest::writeFile(dataDir + "/logs/nbc_uploadinfo.txt", "{}"));
    startMaster();
    QProcess uploader;
    uploader.start(app + kUploaderCopy, args("client_start_1"));
    ASSERT_TRUE(uploader.waitForStarted());
    ASSERT_TRUE(qortest::waitUntil([&] { return uploaderLog().contains("UploadManger::run: free now"); }, 20000));
    master.kill();
    master.waitForFinished();

    ASSERT_TRUE(uploader.waitForFinished(30000));
    EXPECT_EQ(uploader.exitCode(), 0);
    const auto saves = business.requests("/tool/clientdebugfilesave");
    ASSERT_EQ(saves.size(), 1) << uploaderLog().toStdString();
    EXPECT_EQ(saves[0].field("filetype"), "log");
    EXPECT_TRUE(saves[0].field("description").startsWith("exitcollect_client_start_1"));
    int status = 0;
    const QByteArray zip = ObjectStorage::fetch(saves[0].field("fileurl"), &status);
    ASSERT_EQ(status, 200);
    const auto entries = unzipAll(zip, root.filePath("unzip"));
    EXPECT_EQ(entries.value("log_nbc_client_1.txt"), QByteArray("client log line\n"));
    EXPECT_TRUE(entries.contains("log_nbc_uploadinfo.txt")) << entries.keys().join(',').toStdString();
    EXPECT_TRUE(QDir(dataDir + "/logs/zip").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFile::exists(dataDir + "/logs/nbc_client_1.txt"));
}

TEST_F(KestrunProcess, CrashOfTheMasterIsStoredWithItsReportAndSignature)
{
    // The master: the crash guard's test program under the client's name, with the real bug
    // reporter; it crashes at once and the reporter leaves its pair in the dump folder.
    const QString program = app + "/" + masterName;
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(qortest::binDir() + "/crash_peer", program));
    QFile::setPermissions(program, QFile::permissions(qortest::binDir() + "/crash_peer"));
    const QString reporterLog = root.filePath("reporter.log");
    QProcess crashing;
    crashing.setStandardErrorFile(reporterLog);
    crashing.start(program, {"guard", qortest::binDir() + "/QorBugReport", "segv-a", "--silent"});
    ASSERT_TRUE(crashing.waitForFinished(60000));
    ASSERT_TRUE(qortest::waitUntil([&] { return qortest::readFile(reporterLog).contains("bugreport: done"); }, 60000));
    const QString dumps = root.filePath("tmp/Qor_dmp/");
    const QStringList pair = QDir(dumps).entryList({masterName + "*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pair.size(), 2) << pair.join(' ').toStdString();
    const QByteArray dump = qortest::readFile(dumps + pair[0]);
    const QByteArray report = qortest::readFile(dumps + pair[1]);
    const QString signature = QString::fromUtf8(report).section("Crash Signature: ", 1).section("\r\n", 0, 0);
    ASSERT_EQ(signature.size(), 32);

    QProcess uploader;
    uploader.start(app + kUploaderCopy, args("client_start_1"));
    ASSERT_TRUE(uploader.waitForFinished(30000));
    EXPECT_EQ(uploader.exitCode(), 0);
    // The dump, and the logs gathered once the uploader found the master gone.
    QList<BusinessServer::Request> saves;
    for (const auto &r : business.requests("/tool/clientdebugfilesave")) {
        if (r.field("filetype") == "dump")
            saves.append(r);
    }
    ASSERT_EQ(saves.size(), 1) << uploaderLog().toStdString();
    EXPECT_EQ(saves[0].field("md5"), signature);
    int status = 0;
    const auto entries = unzipAll(ObjectStorage::fetch(saves[0].field("fileurl"), &status), root.filePath("unzip"));
    ASSERT_EQ(status, 200);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value(pair[0]), dump);
    EXPECT_EQ(entries.value(pair[1]), report);
    EXPECT_TRUE(QDir(dumps).entryList(QDir::Files).isEmpty());
}

} // namespace
