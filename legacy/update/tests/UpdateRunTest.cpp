// The updater as the launcher starts it, in a throw-away installation: relocation, ending only
// the client, the download with its tries, the mandatory signature, the installer's wait and
// exit code, the failure view's codes, Retry and Cancel, and the log.
#include "UpdateRig.h"

#include "LoopbackPort.h"
#include "TestSupport.h"

#include "win32/crypto/DetachedSignature.h"
#include "win32/http/WinHttp.h"
#include "win32/process/Process.h"
#include "win32/sysinfo/FileVersion.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

using qortest::TestHttpServer;
using updatetest::RunResult;
using updatetest::UpdateRig;

namespace {

QString line(const QString &url, const QString &client, const QStringList &clientArgs = {})
{
    return QStringLiteral(" %1;Tessaly直播;%2;%3").arg(url, client, win32::joinCommandLine(clientArgs));
}

QString failure(int code, int value, const QString &text)
{
    return QStringLiteral("2 %1 %2 %3").arg(code).arg(value).arg(text);
}

QStringList onlyViews(const QStringList &views)
{
    QStringList out;
    for (const QString &v : views)
        if (!v.startsWith(QLatin1String("progress")))
            out.append(v);
    return out;
}

void endProcess(qint64 pid)
{
    if (pid > 0 && updatetest::running(pid))
        win32::terminateProcess(pid);
}

} // namespace

TEST(UpdateRun, RelocatesEndsOnlyTheClientInstallsTheSignedInstallerAndRestartsIt)
{
    UpdateRig rig;
    rig.serveInstaller("/pkg/TessalySetup");
    const QStringList clientArgs = {"--stay", "two words", "say \"hi\"", "C:\\dir\\", "k=v;w"};
    const qint64 client = rig.startClient(clientArgs);
    // A program of the same name elsewhere is no client of this installation.
    const QString otherPath = rig.root() + "/elsewhere/tessaly";
    QDir().mkpath(QFileInfo(otherPath).path());
    ASSERT_TRUE(QFile::copy(rig.clientPath(), otherPath));
    const qint64 other = rig.startClient({"--stay"}, otherPath);

    const RunResult r = rig.run(line(rig.server().url("/pkg/TessalySetup"), rig.clientPath(), clientArgs));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(QFileInfo(rig.tempDir() + "/TQ-Update0").isExecutable());
    EXPECT_TRUE(QFile::exists(rig.tempDir() + "/update.pem"));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(rig.tempDir()).permissions() & others, QFile::Permissions());

    EXPECT_FALSE(updatetest::running(client));
    EXPECT_TRUE(updatetest::running(other));
    EXPECT_EQ(rig.installerStarts(), QStringList{"/verysilent"});
    // The progress ran to the end and the client came back, at version 2 with its arguments.
    EXPECT_TRUE(r.views.contains("progress 99")) << r.views.join('|').toStdString();
    EXPECT_TRUE(r.views.contains("progress 100"));
    EXPECT_TRUE(qortest::waitUntil([&] { return rig.records().size() == 3; }));
    const QList<QJsonObject> records = rig.records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].value("version").toString(), "2.0.0.0");
    QStringList restartedArgs;
    for (const QJsonValue &v : records[2].value("argv").toArray())
        restartedArgs.append(v.toString());
    EXPECT_EQ(restartedArgs, clientArgs);

    EXPECT_TRUE(r.log.contains("Info : Update start cmd = " + rig.server().url("/pkg/TessalySetup") + ";"))
        << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(";" + rig.clientPath() + ";***"));
    EXPECT_FALSE(r.log.contains("two words"));
    EXPECT_TRUE(r.log.contains("Tessaly直播"));
    EXPECT_TRUE(r.log.contains(QString::fromUtf8("Info : file download finished\xef\xbc\x8c file size = %1")
                                   .arg(UpdateRig::installerBytes().size())));
    EXPECT_TRUE(r.log.contains("Info : after install, error code = 0"));
    EXPECT_TRUE(r.log.contains("Info : Update EXIT"));
    EXPECT_EQ(r.log.count("Info : Update START"), 2) << "the first process hands the log to its copy";
    // Requests carry the cache buster and the updater's headers.
    const auto requests = rig.server().requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.first().target.contains("?random="));
    EXPECT_EQ(requests.first().header("User-Agent"), "MirovanBrower");
    EXPECT_EQ(requests.first().header("TQ-Agent"), "MirovanBrower");
    EXPECT_TRUE(requests.first().header("Referer").endsWith("/index.do"));

    EXPECT_EQ(win32::fileVersion(rig.appDir() + "/update"), "3.0.0.1");
    endProcess(other);
    endProcess(records[2].value("pid").toInt());
}

TEST(UpdateRun, ATemporaryFolderThatIsALinkIsRefusedAndNothingHappens)
{
    UpdateRig rig;
    rig.serveInstaller("/setup");
    const QString target = rig.root() + "/planted";
    QDir().mkpath(target);
    QDir().mkpath(QFileInfo(rig.tempDir()).path());
    ASSERT_TRUE(QFile::link(target, rig.tempDir()));
    const qint64 client = rig.startClient({"--stay"});
    const RunResult r = rig.run(line(rig.server().url("/setup"), rig.clientPath()), QProcessEnvironment(), 5000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(updatetest::running(client));
    EXPECT_EQ(rig.server().requestCount("/setup"), 0);
    endProcess(client);
}

TEST(UpdateRun, ARunningCopysNameIsSkippedAndAStaleOneReplaced)
{
    UpdateRig rig;
    rig.serveInstaller("/setup");
    // A program runs from the first copy's name; the second name holds a stale file.
    QDir().mkpath(rig.tempDir());
    ASSERT_TRUE(QFile::copy(rig.clientPath(), rig.tempDir() + "/TQ-Update0"));
    const qint64 holder = rig.startClient({"--stay"}, rig.tempDir() + "/TQ-Update0");
    QFile stale(rig.tempDir() + "/TQ-Update1");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    const RunResult r = rig.run(line(rig.server().url("/setup"), QString()));
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(updatetest::running(holder));
    EXPECT_EQ(QFileInfo(rig.tempDir() + "/TQ-Update1").size(), QFileInfo(rig.appDir() + "/update").size());
    EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", "0 0 0 已经更新成功"}));
    endProcess(holder);
}

TEST(UpdateRun, FailuresShowTheirTextAndCode)
{
    UpdateRig rig;
    const QByteArray installer = UpdateRig::installerBytes();
    const QByteArray signature = QByteArray::fromStdString(rig.signer().sign(installer.toStdString()));
    TestHttpServer &s = rig.server();
    s.route("/404", [](const TestHttpServer::Request &) {
        TestHttpServer::Response r = TestHttpServer::Response::notFound();
        r.body = "<html>not here</html>";
        return r;
    });
    s.route("/cut", TestHttpServer::Response::cut(installer, 1000));
    s.route("/cut.sig", TestHttpServer::Response::ok(signature));
    s.route("/unsigned", TestHttpServer::Response::ok(installer));
    s.route("/badsig", TestHttpServer::Response::ok(installer));
    s.route("/badsig.sig", TestHttpServer::Response::ok(QByteArray::fromStdString(
                               qortest::CertifiedKey::selfSigned("another", {}).sign(installer.toStdString()))));
    s.route("/dir/setup", TestHttpServer::Response::ok(installer));
    s.route("/dir/setup.sig", TestHttpServer::Response::ok(signature));
    rig.serveInstaller("/exit3");
    rig.serveInstaller("/hang");

    const struct
    {
        const char *name;
        QString url;
        QString expected;
        QProcessEnvironment env;
        int requests; // to the URL's path; -1 unchecked
        bool installerRuns;
    } cases[] = {
        {"bad url", "notaurl", failure(-9999, 0, "解析下载链接失败"), {}, -1, false},
        {"refused", QStringLiteral("http://127.0.0.1:%1/setup").arg(qortest::closedPort()),
         failure(-9997, int(win32::ERROR_WINHTTP_CANNOT_CONNECT), "发送下载请求失败"), {}, -1, false},
        {"ftp url", "ftp://127.0.0.1/x", failure(-9999, 0, "解析下载链接失败"), {}, -1, false},
        {"404 with a body", s.url("/404"), failure(-9994, win32::TRUST_E_NOSIGNATURE, "下载失败"), {}, 1, false},
        {"cut body", s.url("/cut"), failure(-9994, int(win32::ERROR_WINHTTP_CONNECTION_ERROR), "下载失败"), {}, 5, false},
        {"unsigned", s.url("/unsigned"), failure(-9994, win32::TRUST_E_NOSIGNATURE, "下载失败"), {}, 1, false},
        {"another key", s.url("/badsig"), failure(-9994, win32::TRUST_E_BAD_DIGEST, "下载失败"), {}, 1, false},
        {"query in the name", s.url("/dir/setup?x=1"), failure(-9991, 123, "写入本地临时下载文件失败"), {}, 5, false},
        {"no name", s.url("/dir/"), failure(-9991, 123, "写入本地临时下载文件失败"), {}, -1, false},
        {"exit 3", s.url("/exit3"), failure(-9989, 3, "安装更新失败"), [] {
             QProcessEnvironment e;
             e.insert("FAKE_INSTALLER_MODE", "exit3");
             return e;
         }(), 1, true},
        {"hang", s.url("/hang"), failure(-9989, 258, "安装更新失败"), [] {
             QProcessEnvironment e;
             e.insert("FAKE_INSTALLER_MODE", "hang");
             e.insert("QOR_TEST_INSTALL_WAIT_MS", "1500");
             return e;
         }(), 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(rig.root() + "/installer.txt");
        const QString path = QUrl(c.url).path();
        const int before = path.isEmpty() ? 0 : s.requestCount(path);
        const RunResult r = rig.run(line(c.url, QString()), c.env);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", c.expected})) << r.log.toStdString();
        if (c.requests >= 0)
            EXPECT_EQ(s.requestCount(path) - before, c.requests);
        EXPECT_EQ(rig.installerStarts().size(), c.installerRuns ? 1 : 0);
    }
    // The cut body's last try wrote the file anew: only its own bytes are there.
    EXPECT_EQ(QFileInfo(rig.tempDir() + "/cut").size(), 1000);
    // An unchecked file never becomes executable.
    EXPECT_FALSE(QFileInfo(rig.tempDir() + "/unsigned").isExecutable());
    for (const win32::ProcessEntry &e : win32::processSnapshot())
        if (e.exePath == QDir(rig.tempDir()).canonicalPath() + "/hang")
            win32::terminateProcess(e.pid);
}

TEST(UpdateRun, APercentSequenceInTheInstallerAddressIsRequestedAsGiven)
{
    UpdateRig rig;
    rig.serveInstaller("/pkg/setup%2Bfix.sh");
    const RunResult r = rig.run(line(rig.server().url("/pkg/setup%2Bfix.sh"), QString()));
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", "0 0 0 已经更新成功"})) << r.log.toStdString();
    const auto requests = rig.server().requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.first().target.startsWith("/pkg/setup%2Bfix.sh?random=")) << requests.first().target.toStdString();
    EXPECT_EQ(rig.installerStarts(), QStringList{"/verysilent"});
    EXPECT_TRUE(QFileInfo(rig.tempDir() + "/setup%2Bfix.sh").isExecutable());
}

TEST(UpdateRun, BackslashesTurnToSlashesAndAGivenCacheBusterIsKept)
{
    UpdateRig rig;
    rig.serveInstaller("/dir/setup");
    const QString url = rig.server().url("/dir/setup");
    QString backslashed = url;
    backslashed.replace('/', '\\');
    QProcessEnvironment quick;
    quick.insert("QOR_TEST_RETRY_PAUSE_MS", "10");
    const struct
    {
        const char *name;
        QString url;
        QString expected;
        QString target; // a request's target; "*" stands for the updater's own cache buster
        int installerStarts;
    } cases[] = {
        {"backslashes", backslashed, "0 0 0 已经更新成功", "/dir/setup?random=*", 1},
        // The name keeps the query, which no file can be named with.
        {"own buster", url + "?random=7", failure(-9991, 123, "写入本地临时下载文件失败"), "/dir/setup?random=7", 0},
    };
    int seen = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(rig.root() + "/installer.txt");
        const RunResult r = rig.run(line(c.url, QString()), quick);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", c.expected})) << r.log.toStdString();
        QStringList targets;
        for (const auto &request : rig.server().requests())
            if (request.path == "/dir/setup")
                targets.append(QString::fromUtf8(request.target));
        ASSERT_GT(targets.size(), seen);
        for (const QString &target : targets.mid(seen)) {
            if (c.target.endsWith('*'))
                EXPECT_TRUE(target.startsWith(c.target.chopped(1)) && target.size() > c.target.size() - 1)
                    << target.toStdString();
            else
                EXPECT_EQ(target, c.target);
        }
        seen = targets.size();
        EXPECT_EQ(rig.installerStarts().size(), c.installerStarts);
    }
    EXPECT_TRUE(QFileInfo(rig.tempDir() + "/setup").isExecutable());
}

TEST(UpdateRun, AStatusLineWithoutAReasonPhraseIsRead)
{
    UpdateRig rig;
    const QByteArray installer = UpdateRig::installerBytes();
    TestHttpServer &s = rig.server();
    // The status's second blank is the one of the next header line.
    const QByteArray head = "HTTP/1.1 200\r\nContent-Length: " + QByteArray::number(installer.size())
                            + "\r\nConnection: close\r\n\r\n";
    s.route("/bare", TestHttpServer::Response::rawBytes(head + installer));
    const QByteArray signature = QByteArray::fromStdString(rig.signer().sign(installer.toStdString()));
    s.route("/bare.sig", TestHttpServer::Response::ok(signature));
    const RunResult r = rig.run(line(s.url("/bare"), QString()));
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", "0 0 0 已经更新成功"})) << r.log.toStdString();
    EXPECT_EQ(rig.installerStarts(), QStringList{"/verysilent"});
}

TEST(UpdateRun, ServerCertificatesAreChecked)
{
    UpdateRig rig;
    const QByteArray installer = UpdateRig::installerBytes();
    const auto authority = qortest::CertifiedKey::selfSigned(
        "update test authority", {{"basicConstraints", "critical,CA:TRUE"}, {"keyUsage", "critical,keyCertSign,cRLSign"}});
    const QString caFile = rig.root() + "/ca.pem";
    std::ofstream(caFile.toStdString()) << authority.certificatePem();
    const qortest::CertifiedKey::Extensions leafExt = {{"subjectAltName", "IP:127.0.0.1"}, {"extendedKeyUsage", "serverAuth"}};
    const struct
    {
        const char *name;
        qortest::CertifiedKey key;
        QString expected;
        QList<QByteArray> offered = {}; // the server's protocols in the handshake
    } cases[] = {
        {"trusted", authority.issue("127.0.0.1", leafExt), "0 0 0 已经更新成功"},
        // As most web servers: the reply still carries its "Content-Length: ".
        {"trusted, also offering HTTP/2", authority.issue("127.0.0.1", leafExt), "0 0 0 已经更新成功", {"h2", "http/1.1"}},
        {"unknown authority", qortest::CertifiedKey::selfSigned("127.0.0.1", leafExt),
         failure(-9997, int(win32::ERROR_WINHTTP_SECURE_FAILURE), "发送下载请求失败")},
        {"expired", authority.issue("127.0.0.1", leafExt, {-7200, -3600}),
         failure(-9997, int(win32::ERROR_WINHTTP_SECURE_FAILURE), "发送下载请求失败")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer https;
        ASSERT_TRUE(https.start(QSslCertificate(QByteArray::fromStdString(c.key.certificatePem())),
                                QSslKey(QByteArray::fromStdString(c.key.privateKeyPem()), QSsl::Ec)));
        https.offerProtocols(c.offered);
        https.route("/setup", TestHttpServer::Response::ok(installer));
        https.route("/setup.sig", TestHttpServer::Response::ok(QByteArray::fromStdString(rig.signer().sign(installer.toStdString()))));
        QProcessEnvironment env;
        env.insert("QOR_TEST_CA_FILE", caFile);
        // The environment's authorities are not the updater's.
        env.insert("QOR_WINHTTP_CA_FILE", caFile);
        const RunResult r = rig.run(line(https.url("/setup"), QString()), env);
        EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", c.expected})) << r.log.toStdString();
    }
}

TEST(UpdateRun, NoContentLengthFailsAfterFiveTriesWithoutProgress)
{
    UpdateRig rig;
    rig.server().route("/open", [](const TestHttpServer::Request &) {
        TestHttpServer::Response r = TestHttpServer::Response::ok(UpdateRig::installerBytes());
        r.closeDelimited = true;
        return r;
    });
    QProcessEnvironment env;
    env.insert("QOR_TEST_RETRY_PAUSE_MS", "1000");
    QElapsedTimer clock;
    clock.start();
    const RunResult r = rig.run(line(rig.server().url("/open"), QString()), env);
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_EQ(r.views, (QStringList{"1 0 0 ", failure(-9994, 0, "下载失败")}));
    EXPECT_EQ(rig.server().requestCount("/open"), 5);
}

TEST(UpdateRun, MessagesForEmptyArgumentsAMissingClientAndNoClient)
{
    UpdateRig rig;
    rig.serveInstaller("/setup");
    const QString url = rig.server().url("/setup");
    EXPECT_EQ(rig.run("").views, QStringList{"0 0 0 启动参数为空，无法启动更新"});
    EXPECT_EQ(onlyViews(rig.run(line(url, rig.root() + "/nowhere/tessaly")).views),
              (QStringList{"1 0 0 ", "0 0 0 安装失败，路径不存在"}));
    EXPECT_EQ(rig.installerStarts().size(), 1);
}

TEST(UpdateRun, RetryStartsAfreshAndCancelLeavesTheClientStopped)
{
    UpdateRig rig;
    rig.server().route("/unsigned", TestHttpServer::Response::ok(UpdateRig::installerBytes()));
    const qint64 client = rig.startClient({"--stay"});
    QProcessEnvironment env;
    env.insert("QOR_TEST_PRESS", "retry,cancel");
    const RunResult r = rig.run(line(rig.server().url("/unsigned"), rig.clientPath(), {"--stay"}), env);
    const QString failed = failure(-9994, win32::TRUST_E_NOSIGNATURE, "下载失败");
    EXPECT_EQ(onlyViews(r.views), (QStringList{"1 0 0 ", failed, "1 0 0 ", failed}));
    EXPECT_EQ(r.log.count("Info : set front family= "), 2);
    // Two downloads, each with a cache buster of its own.
    QStringList busters;
    for (const auto &request : rig.server().requests())
        if (request.path == "/unsigned")
            busters.append(QUrlQuery(QUrl(QString::fromUtf8(request.target)).query()).queryItemValue("random"));
    ASSERT_EQ(busters.size(), 2);
    EXPECT_NE(busters[0], busters[1]);
    EXPECT_FALSE(updatetest::running(client));
    EXPECT_EQ(rig.records().size(), 1); // never started again
}

TEST(UpdateRun, TheLogIsRotatedAtThreeMebibytesAtStart)
{
    for (const qint64 size : {qint64(3145727), qint64(3145728)}) {
        SCOPED_TRACE(size);
        UpdateRig rig;
        QDir().mkpath(QFileInfo(rig.logPath()).path());
        QFile log(rig.logPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(QByteArray(int(size), 'o'));
        log.close();
        QFile oldBackup(QFileInfo(rig.logPath()).path() + "/log_bak.txt");
        ASSERT_TRUE(oldBackup.open(QIODevice::WriteOnly));
        oldBackup.write("older backup");
        oldBackup.close();
        // The relocated copy alone, so that one process opens the log.
        const QString copy = rig.tempDir() + "/TQ-Update0";
        QDir().mkpath(rig.tempDir());
        ASSERT_TRUE(QFile::copy(rig.appDir() + "/update", copy));
        rig.run("", QProcessEnvironment(), 60000, copy);
        const QFileInfo backup(QFileInfo(rig.logPath()).path() + "/log_bak.txt");
        QFile now(rig.logPath());
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        const QByteArray text = now.readAll();
        if (size == 3145728) {
            EXPECT_EQ(backup.size(), size);
            EXPECT_TRUE(text.startsWith(QByteArray::number(QDate::currentDate().month()).rightJustified(2, '0') + "/"));
            EXPECT_LT(text.size(), 4096);
        } else {
            EXPECT_EQ(backup.size(), 12);
            EXPECT_TRUE(text.startsWith(QByteArray(int(size), 'o')));
        }
        EXPECT_EQ(text.count("Info : Update START"), 1);
    }
}

TEST(UpdateRun, ALogHeldByAnotherUpdaterStaysUntouchedAndTheUpdaterWorksOn)
{
    UpdateRig rig;
    QDir().mkpath(QFileInfo(rig.logPath()).path());
    const int held = ::open(QFile::encodeName(rig.logPath()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // The relocated copy alone, with nothing to do but say so.
    const QString copy = rig.tempDir() + "/TQ-Update0";
    QDir().mkpath(rig.tempDir());
    ASSERT_TRUE(QFile::copy(rig.appDir() + "/update", copy));
    QProcess process;
    process.setProcessEnvironment(rig.environment());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(copy, {""});
    ASSERT_TRUE(process.waitForFinished(60000));
    ::close(held);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(qortest::readFile(rig.root() + "/views.txt")).trimmed(),
              QStringLiteral("0 0 0 启动参数为空，无法启动更新"));
    EXPECT_EQ(QFileInfo(rig.logPath()).size(), 0) << qortest::readFile(rig.logPath()).toStdString();
}
