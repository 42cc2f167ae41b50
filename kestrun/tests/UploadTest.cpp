/*
 * Runs uploads against a local business server and object store: credentials are fetched, the file
 * is put, and its URL is registered. Upload prepares one file with its parameters and calls
 * ReportAPISevice directly; Flows adds a dump folder, a staging folder and a task, and lets
 * Reporter run the whole job. The servers and the service outlive a test, so set-up clears
 * overrides and recorded requests, while credentials stay held until a test drops them. Tests that
 * need a fresh token request force one first, and the store's totals are compared before and
 * after.
 */
#include "ReportAPISevice.h"
#include "Reporter.h"
#include "Settings.h"
#include "report/ReportModule.h"

#include "BusinessServer.h"
#include "KestrunFixture.h"
#include "ObjectStorage.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kestrun;
using qortest::BusinessServer;
using qortest::ObjectStorage;

namespace {

// One business server and one store for the program: the upload service keeps its
// credentials across tests, and the store keeps honouring every grant it issued.
struct Peers
{
    BusinessServer business;
    ObjectStorage store;
    Peers()
    {
        business.start();
        store.start();
    }
    // Grants come from the same store that later receives the file, so that it recognises the
    // credentials the business server hands out.
    BusinessServer::StsGrant grant(int validSeconds) { return stsGrant(store, validSeconds); }
};

Peers &peers()
{
    // Built on first use and kept until the program ends, so server addresses and issued grants
    // stay valid from one test to the next.
    static Peers p;
    return p;
}

// Gives a test one small file, the parameters to upload it, and servers that answer normally. A
// test then changes just the part it is about: a parameter, a reply, a fault or the grant.
class Upload : public KestrunFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own set-up has to come first: it provides the root folder used below, and
        // its time scale is replaced right after.
        KestrunFixture::SetUp();
        // A reply waited for 400 ms (not the fixture's 20): an answered request outlasted 20 ms on
        // a loaded machine and was taken for an unanswered one.
        qputenv("QOR_KESTRUN_TIME_SCALE", "50");
        peers().business.clearOverrides();
        peers().business.clearRequests();
        peers().business.setStsGrant(peers().grant(3600));
        param.serverUrl = peers().business.url("/");
        param.guid = "0123456789abcdef0123456789abcdef";
        param.masterName = "mirovan";
        param.version = "2.3.1";
        param.institutionId = "7";
        param.userId = "42";
        param.description = "client_exit_x";
        param.uploadMode = "oss";
        param.fileType = "log";
        param.filePath = root.filePath("a.zip");
        param.fileMd5 = "md5";
        qortest::writeFile(param.filePath, "zip bytes");
    }

    // The service's held credentials run out within a minute, so its next try asks again.
    void forceTokenRequest() { ReportAPISevice::instance()->forgetCredentials(); }

    // Counts since the requests were last cleared. As an upload may run on held credentials, tests
    // compare this number before and after a call and don't expect a fixed total.
    int tokenRequests() { return peers().business.requestCount("/tool/sts/gettoken/pc"); }

    UploadFileParam param;
};

TEST_F(Upload, PutsRegistersAndTheRegisteredUrlFetchesTheFile)
{
    // Objects from earlier tests are still in the store, so only the difference can be checked.
    const int objectsBefore = peers().store.objects().size();
    ASSERT_TRUE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
    const auto saves = peers().business.requests("/tool/clientdebugfilesave");
    ASSERT_EQ(saves.size(), 1);
    const auto &save = saves.first();
    EXPECT_EQ(save.fieldNames(), QStringList({"filetype", "md5", "version", "guid", "userid", "instid", "description",
                                              "utype", "tn", "pn", "framework", "ip", "fileurl"}));
    EXPECT_EQ(save.field("md5"), "md5");
    int status = 0;
    // Reads the object back through the registered address itself, which proves that the signed
    // URL works and not merely that something was stored.
    EXPECT_EQ(ObjectStorage::fetch(save.field("fileurl"), &status), QByteArray("zip bytes"));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(peers().store.objects().size(), objectsBefore + 1);
    // This key is made anew and need not equal the one just stored, so only its shape is checked.
    // Split at slashes, part 1 is the version, part 2 is user and institution as "42_7", and part
    // 5 is the file name.
    const QString key = ReportAPISevice::makeObjectKey(param);
    EXPECT_TRUE(key.contains("/2.3.1/42_7/")) << key.toStdString();
    EXPECT_TRUE(key.endsWith("_0123456789abcdef0123456789abcdef.zip")) << key.toStdString();
    EXPECT_TRUE(key.section('/', 5).startsWith(ReportAPISevice::md5Prefix(param.guid, 4) + "_"));
}

TEST_F(Upload, ObjectKeyStandIns)
{
    param.guid.clear();
    param.version.clear();
    param.fileType.clear();
    const QString key = ReportAPISevice::makeObjectKey(param);
    const QStringList parts = key.split('/');
    ASSERT_EQ(parts.size(), 6);
    EXPECT_EQ(parts[1], "1.0.0.0");
    EXPECT_TRUE(parts[4].endsWith("_log"));
    // Takes what follows the last underscore and cuts it at the first dot, so "ab12_x_ID.zip"
    // gives "ID".
    const QString id = parts[5].section('_', -1).section('.', 0, 0);
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(parts[5].left(4), ReportAPISevice::md5Prefix(id, 4));
}

TEST_F(Upload, ObjectKeySuffixIsTheFileNamesOwn)
{
    struct Row
    {
        const char *file;
        const char *suffix;
    };
    // Only what follows the last dot of the file name counts: x.tar.gz gives gz, and the dot in
    // the folder dir.d is ignored. A name with no suffix leaves the key ending in a bare dot.
    const Row rows[] = {{"a.zip", "zip"}, {"x.tar.gz", "gz"}, {"dir.d/log__kmklog", ""}, {"plain/log__kmlog", ""}};
    for (const Row &row : rows) {
        param.filePath = root.filePath(QLatin1String(row.file));
        QDir().mkpath(QFileInfo(param.filePath).path());
        qortest::writeFile(param.filePath, "x");
        const QStringList parts = ReportAPISevice::makeObjectKey(param).split('/');
        ASSERT_EQ(parts.size(), 6) << row.file;
        EXPECT_TRUE(parts[5].endsWith("_" + param.guid + "." + row.suffix)) << row.file << " " << parts[5].toStdString();
    }
}

TEST_F(Upload, TokenFailures)
{
    struct Row
    {
        const char *what;
        std::function<void()> arrange;
        bool uploads;
    };
    // Six rows spoil the token step in different ways. "Status as text" is the one that must
    // succeed: its reply is built by hand because the status has to be the string "200" while the
    // grant in it stays valid.
    const Row rows[] = {
        {"token request hangs", [] { peers().business.setFault("/tool/sts/gettoken/pc", BusinessServer::Fault::Hang); }, false},
        {"token request 500", [] { peers().business.setFault("/tool/sts/gettoken/pc", BusinessServer::Fault::Error500); }, false},
        {"no AccessToken", [] { peers().business.setReply("/tool/sts/gettoken/pc", R"({"status":200})"); }, false},
        {"status 403", [] { peers().business.setReply("/tool/sts/gettoken/pc", R"({"status":"403"})"); }, false},
        {"status as text", [] {
             BusinessServer::StsGrant g = peers().grant(3600);
             peers().business.setReply("/tool/sts/gettoken/pc",
                                       QJsonDocument(QJsonObject{{"status", "200"}, {"SecurityToken", g.securityToken},
                                                                 {"Expiration", g.expiration}, {"OssBucket", g.bucket},
                                                                 {"OssServer", g.ossServer},
                                                                 {"AccessToken", BusinessServer::accessTokenOf(g)}})
                                           .toJson());
         }, true},
        {"46-byte token", [] {
             BusinessServer::StsGrant g = peers().grant(3600);
             g.keyId.clear();
             g.keySecret = g.keySecret.left(44);
             peers().business.setStsGrant(g);
         }, false},
        {"wrong app key", [] {
             BusinessServer::StsGrant g = peers().grant(3600);
             g.appKey = "other";
             peers().business.setStsGrant(g);
         }, false},
    };
    for (const Row &row : rows) {
        // Without this the service would go on using the credentials it holds and the arranged
        // answer would never be fetched. Overrides are cleared before arrange, since clearing them
        // later would undo the row.
        forceTokenRequest();
        peers().business.clearOverrides();
        row.arrange();
        const int before = tokenRequests();
        EXPECT_EQ(ReportAPISevice::instance()->uploadWithRetry(param, 1), row.uploads) << row.what;
        // Exactly one request per attempt, whether it succeeds or not: a bad token answer isn't
        // asked for again within the same attempt.
        EXPECT_EQ(tokenRequests(), before + 1) << row.what;
        peers().business.clearOverrides();
        // Two rows replace the grant itself, so a good one is put back for whatever runs next.
        peers().business.setStsGrant(peers().grant(3600));
    }
}

TEST_F(Upload, TokenRequestIsAnEmptyPostWithItsQueryAndTwoHeaders)
{
    forceTokenRequest();
    ASSERT_TRUE(ReportAPISevice::instance()->getStsToken(param));
    const auto asks = peers().business.requests("/tool/sts/gettoken/pc");
    ASSERT_FALSE(asks.isEmpty());
    const auto &ask = asks.last();
    EXPECT_EQ(ask.method, "POST");
    EXPECT_EQ(ask.query.size(), 1);
    EXPECT_EQ(ask.queryValue("appuniqid"), Settings::get().appId);
    EXPECT_EQ(ask.header("appid"), "2001");
    // The signature is computed from the app id alone, so the same function gives the expected
    // header value here.
    EXPECT_EQ(ask.header("appsign"), ReportAPISevice::makeAppSign(Settings::get().appId).toUtf8());
    EXPECT_FALSE(ask.hasHeader("content-type"));
    EXPECT_TRUE(ask.body.isEmpty());
}

TEST_F(Upload, CredentialsAreReusedUntilAMinuteBeforeExpiry)
{
    forceTokenRequest();
    // Credentials count as used up 60 s before they expire. With 59 s left they are too old on
    // arrival, so both uploads ask and the count rises by two.
    peers().business.setStsGrant(peers().grant(59));
    int before = tokenRequests();
    ASSERT_TRUE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
    ASSERT_TRUE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
    EXPECT_EQ(tokenRequests(), before + 2);

    // With 75 s there are 15 s of use left. The first upload asks because the held credentials are
    // inside the last minute; the second reuses the new ones, so the count rises by one.
    peers().business.setStsGrant(peers().grant(75));
    before = tokenRequests();
    ASSERT_TRUE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
    ASSERT_TRUE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
    EXPECT_EQ(tokenRequests(), before + 1);
}

TEST_F(Upload, OtherModesNeverAskOrPut)
{
    param.uploadMode = "disk";
    const int puts = peers().store.putCount();
    const int before = tokenRequests();
    // A mode other than "oss" fails before any traffic, and allowing two attempts changes nothing.
    // The store's count is a running total, hence the value taken beforehand.
    EXPECT_FALSE(ReportAPISevice::instance()->uploadWithRetry(param, 2));
    EXPECT_EQ(tokenRequests(), before);
    EXPECT_EQ(peers().store.putCount(), puts);
}

TEST_F(Upload, AskAndRegistrationAnswers)
{
    struct Row
    {
        const char *reply;
        // The status is passed on as a number whether it came as text or not. A reply that can't
        // be parsed gives 0, the same as a status of "0", so the caller can't tell the two apart.
        int answer;
    } asks[] = {{R"({"status":"2"})", 2}, {R"({"status":1})", 1}, {R"({"status":"0"})", 0}, {"not json", 0}};
    for (const Row &row : asks) {
        peers().business.clearOverrides();
        peers().business.setReply("/tool/clientdebug", QByteArray(row.reply));
        EXPECT_EQ(ReportAPISevice::instance()->requestToUploadEx(param, 2), row.answer) << row.reply;
    }
    peers().business.setFault("/tool/clientdebug", BusinessServer::Fault::Hang);
    // A server that never answers also ends in 0, once the shortened wait has run out.
    EXPECT_EQ(ReportAPISevice::instance()->requestToUpload(param), 0);
    peers().business.clearOverrides();
    // Clearing the overrides keeps the recorded requests, so the last ask can still be read. Its
    // field order differs from the registration's: description comes near the end, and there is no
    // fileurl because nothing is stored yet.
    const auto ask = peers().business.requests("/tool/clientdebug").last();
    EXPECT_EQ(ask.fieldNames(), QStringList({"filetype", "md5", "version", "guid", "userid", "instid", "utype", "tn",
                                             "pn", "framework", "description", "ip"}));

    struct Save
    {
        const char *reply;
        // Registration succeeds on 1 only, as number or text. The 200 that means success in a
        // token reply is a failure here.
        bool registered;
    } saves[] = {{R"({"status":1})", true}, {R"({"status":"1"})", true}, {R"({"status":"200"})", false}};
    for (const Save &row : saves) {
        peers().business.clearOverrides();
        peers().business.setReply("/tool/clientdebugfilesave", QByteArray(row.reply));
        EXPECT_EQ(ReportAPISevice::instance()->uploadWithRetry(param, 1), row.registered) << row.reply;
    }
    peers().business.clearOverrides();
    // The file may already be in the store at this point, but without an answer to the
    // registration the upload counts as failed.
    peers().business.setFault("/tool/clientdebugfilesave", BusinessServer::Fault::Hang);
    EXPECT_FALSE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
}

TEST_F(Upload, SecretsStayOutOfTheLog)
{
    qortest::LogCapture log;
    // Makes the token exchange part of this run, so that its log lines are checked as well.
    forceTokenRequest();
    ASSERT_TRUE(ReportAPISevice::instance()->uploadWithRetry(param, 1));
    const auto save = peers().business.requests("/tool/clientdebugfilesave").last();
    const QString url = save.field("fileurl");
    ASSERT_FALSE(url.isEmpty());
    // Everything after the question mark grants access to the object, so none of it may be logged.
    EXPECT_FALSE(log.contains(url.section('?', 1)));
    EXPECT_FALSE(log.contains("Signature="));
    EXPECT_TRUE(log.contains(",fileurl:" + url.section('?', 0, 0).section('/', 4)));
}

// ---- The flows of one task ----

class Flows : public Upload
{
protected:
    void SetUp() override
    {
        // Servers, parameters and root folder come from Upload; the task repeats the same values
        // for Reporter. Both folder paths end in a slash because the tests append file names to
        // them directly.
        Upload::SetUp();
        dumps = QDir(root.filePath("tmp")).filePath("Qor_dmp/");
        QDir().mkpath(dumps);
        staging = masterDir({"logs/zip/200101010101_1"}) + "/logs/zip/200101010101_1/";
        task.serverUrl = param.serverUrl;
        task.guid = param.guid;
        task.masterName = "mirovan";
        task.version = "2.3.1";
        task.userId = "42";
        task.institutionId = "7";
        task.uploadMode = "oss";
        task.description = "client_exit_x";
        task.fileDir = staging;
        task.fileType = "upload";
    }

    void writeDump(const QString &name, const QByteArray &signatureLine)
    {
        qortest::writeFile(dumps + name + ".dmp", "MDMP" + name.toUtf8());
        // A null array means a dump without a text report, while an empty but non-null one still
        // writes the file with a blank second line.
        if (!signatureLine.isNull())
            qortest::writeFile(dumps + name + ".txt", "Exception: x\r\n" + signatureLine + "\r\nmore\r\n");
    }

    // The extracted files and a copy named archive.zip stay below root/unzip, where a later call
    // replaces the copy.
    QHash<QString, QByteArray> unzip(const QByteArray &zipBytes) { return unzipAll(zipBytes, root.filePath("unzip")); }

    QString dumps;
    QString staging;
    ReportFilePara task;
};

TEST_F(Flows, DumpAndLogsAreStoredRegisteredAndRemoved)
{
    // The extra CR makes this line end in CR CR LF. The registered value must still be "sig-abc",
    // so more than one trailing CR has to be removed.
    writeDump("mirovan_1", "Crash Signature: sig-abc\r");
    // Belongs to another program: it must be neither sent nor deleted.
    writeDump("other_1", "Crash Signature: zzz");
    const QStringList logs = {"log_nbc_a.txt", "log__obsb.log", "c.xlog", "log__kmklog", "log_nbc_uploadinfo.txt"};
    for (const QString &name : logs)
        qortest::writeFile(staging + name, name.toUtf8() + " content");
    // Read before the run, which deletes the originals after the upload.
    const QByteArray dumpBytes = qortest::readFile(dumps + "mirovan_1.dmp");
    const QByteArray reportBytes = qortest::readFile(dumps + "mirovan_1.txt");

    Reporter reporter(task);
    EXPECT_TRUE(reporter.run());

    const auto saves = peers().business.requests("/tool/clientdebugfilesave");
    // The dump is registered before the logs, and the indexes below depend on that order.
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0].field("filetype"), "dump");
    EXPECT_EQ(saves[0].field("md5"), "sig-abc");
    EXPECT_EQ(saves[1].field("filetype"), "log");
    int status = 0;
    const auto dumpZip = unzip(ObjectStorage::fetch(saves[0].field("fileurl"), &status));
    EXPECT_EQ(dumpZip.value("mirovan_1.dmp"), dumpBytes);
    EXPECT_EQ(dumpZip.value("mirovan_1.txt"), reportBytes);
    const auto logZip = unzip(ObjectStorage::fetch(saves[1].field("fileurl"), &status));
    EXPECT_EQ(logZip.size(), logs.size());
    for (const QString &name : logs)
        EXPECT_EQ(logZip.value(name), name.toUtf8() + " content") << name.toStdString();
    // For a dump the md5 field carries the crash signature, for logs the hash of the archive. This
    // check has to follow the log archive's unzip, because archive.zip is whichever one was
    // unpacked last.
    EXPECT_EQ(saves[1].field("md5"), Reporter::fileMd5(root.filePath("unzip/archive.zip")));

    EXPECT_FALSE(QFile::exists(dumps + "mirovan_1.dmp"));
    EXPECT_FALSE(QFile::exists(dumps + "mirovan_1.txt"));
    EXPECT_FALSE(QFile::exists(dumps + "mirovan_1.zip"));
    EXPECT_TRUE(QFile::exists(dumps + "other_1.dmp"));
    // The whole staging folder goes, not just the files that were sent.
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(Flows, ADumpWithAnUpperCaseSuffixIsZippedWithItsReportNotOntoItself)
{
    const QByteArray dumpBytes = "MDMP upper case dump";
    const QByteArray reportBytes = "Exception: x\r\nCrash Signature: s5\r\n";
    // If the archive's name were made by replacing a lower-case ".dmp", this name would not change
    // and the archive would be written over the dump. Two entries with their original bytes show
    // that it got a name of its own.
    qortest::writeFile(dumps + "mirovan_5.DMP", dumpBytes);
    qortest::writeFile(dumps + "mirovan_5.txt", reportBytes);
    // With no log folder given only the dump is handled, hence a single registration.
    task.fileDir.clear();
    Reporter reporter(task);
    EXPECT_TRUE(reporter.run());
    const auto saves = peers().business.requests("/tool/clientdebugfilesave");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].field("md5"), "s5");
    int status = 0;
    const auto dumpZip = unzip(ObjectStorage::fetch(saves[0].field("fileurl"), &status));
    EXPECT_EQ(dumpZip.size(), 2);
    EXPECT_EQ(dumpZip.value("mirovan_5.DMP"), dumpBytes);
    EXPECT_EQ(dumpZip.value("mirovan_5.txt"), reportBytes);
    for (const char *left : {"mirovan_5.DMP", "mirovan_5.txt", "mirovan_5.zip"})
        EXPECT_FALSE(QFile::exists(dumps + left)) << left;
}

TEST_F(Flows, ARecorderDumpNamesTheRecorderForTheRestOfTheRun)
{
    struct Row
    {
        const char *dump;
        const char *description;
    };
    // A recorder's name in the dump's file name replaces the task's description. When both names
    // occur, trtcwriter wins over zegowriter, and the logs sent afterwards carry the same
    // description as the dump.
    const Row rows[] = {{"mirovan_4", "client_exit_x"},
                        {"mirovan_zegowriter_4", "zegowriter"},
                        {"mirovan_trtcwriter_zegowriter_4", "trtcwriter"}};
    for (const Row &row : rows) {
        peers().business.clearRequests();
        writeDump(row.dump, "Crash Signature: s4");
        // The run of the row before removed the staging folder, so it has to be made again.
        QDir().mkpath(staging);
        qortest::writeFile(staging + "log_nbc_a.txt", "a");
        Reporter reporter(task);
        EXPECT_TRUE(reporter.run()) << row.dump;
        const auto saves = peers().business.requests("/tool/clientdebugfilesave");
        ASSERT_EQ(saves.size(), 2) << row.dump;
        EXPECT_EQ(saves[0].field("filetype"), "dump") << row.dump;
        EXPECT_EQ(saves[0].field("description"), row.description) << row.dump;
        EXPECT_EQ(saves[1].field("filetype"), "log") << row.dump;
        EXPECT_EQ(saves[1].field("description"), row.description) << row.dump;
    }
}

TEST_F(Flows, DeletionsPerAnswer)
{
    // Local files may go only when the server has them. A status of "1" to the question means it
    // does, so they are deleted; in the other three rows the run fails and dump, report and logs
    // stay for another try.
    struct Row
    {
        const char *what;
        std::function<void()> arrange;
        bool result;
        bool dumpStays;
        bool logsStay;
    };
    const Row rows[] = {
        {"server has them", [] { peers().business.setReply("/tool/clientdebug", R"({"status":"1"})"); }, true, false, false},
        {"server not reachable", [] { peers().business.setFault("/tool/clientdebug", BusinessServer::Fault::Error500); },
         false, true, true},
        {"registration refused", [] { peers().business.setReply("/tool/clientdebugfilesave", R"({"status":"0"})"); },
         false, true, true},
        {"store refuses", [] {
             BusinessServer::StsGrant g = peers().grant(3600);
             g.bucket = "other-bucket";
             peers().business.setStsGrant(g);
         }, false, true, true},
    };
    for (const Row &row : rows) {
        // The row with the foreign bucket takes effect only through a new token request; held
        // credentials would still name the right bucket.
        forceTokenRequest();
        peers().business.clearOverrides();
        writeDump("mirovan_2", "Crash Signature: s2");
        QDir().mkpath(staging);
        qortest::writeFile(staging + "log_nbc_a.txt", "a");
        row.arrange();
        Reporter reporter(task);
        EXPECT_EQ(reporter.run(), row.result) << row.what;
        EXPECT_EQ(QFile::exists(dumps + "mirovan_2.dmp"), row.dumpStays) << row.what;
        EXPECT_EQ(QFile::exists(dumps + "mirovan_2.txt"), row.dumpStays) << row.what;
        // The archive is a by-product and is removed whatever the outcome, as is log.zip below.
        // Only the sources decide whether a later run can try again.
        EXPECT_FALSE(QFile::exists(dumps + "mirovan_2.zip")) << row.what;
        EXPECT_EQ(QFile::exists(staging + "log_nbc_a.txt"), row.logsStay) << row.what;
        EXPECT_FALSE(QFile::exists(staging + "log.zip")) << row.what;
        peers().business.clearOverrides();
        peers().business.setStsGrant(peers().grant(3600));
        // Some rows leave the dump behind; it is removed so that the next row begins without it.
        QFile::remove(dumps + "mirovan_2.dmp");
        QFile::remove(dumps + "mirovan_2.txt");
    }
}

TEST_F(Flows, LogsOverTheLimitsAreDeletedNotSent)
{
    // Age counts from the file's first writing: a gathered copy keeps its modification time.
    struct Row
    {
        const char *name;
        qint64 bytes;
        qint64 ageSeconds;
        bool sent;
    };
    // Both limits are exclusive: 104857600 bytes (100 MiB) is refused and one byte less is sent,
    // and an age of 604800 s (seven days) is refused. The last row stays 120 s under the week so
    // that a slow run can't push it over.
    const Row rows[] = {
        {"log_nbc_ok.txt", 2, 0, true},
        {"log_nbc_big.txt", 104857600, 0, false},
        {"log_nbc_below_size.txt", 104857599, 0, true},
        {"log_nbc_week.txt", 2, 604800, false},
        {"log_nbc_almost_week.txt", 2, 604800 - 120, true},
    };
    QStringList expected;
    for (const Row &row : rows) {
        QFile file(staging + row.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(row.bytes));
        // Set after the resize, because changing the size would move the modification time to now.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-row.ageSeconds),
                                     QFileDevice::FileModificationTime));
        file.close();
        if (row.sent)
            expected.append(staging + row.name);
    }
    // The returned list holds full paths sorted without regard to case, so the expectation is put
    // into the same order.
    expected.sort(Qt::CaseInsensitive);
    Reporter reporter(task);
    QStringList list;
    reporter.getLogFilePathList(staging, "log_*.txt", list);
    EXPECT_EQ(list, expected);
    // Building the list has a side effect: files over a limit are deleted by the call itself,
    // before anything is uploaded.
    for (const Row &row : rows)
        EXPECT_EQ(QFile::exists(staging + row.name), row.sent) << row.name;
}

TEST_F(Flows, NoUploadTouchesNothing)
{
    writeDump("mirovan_3", "Crash Signature: s3");
    task.noUpload = "1";
    Reporter reporter(task);
    // Skipping the upload counts as success. The server isn't even asked, and the dump stays where
    // it was.
    EXPECT_TRUE(reporter.run());
    EXPECT_TRUE(QFile::exists(dumps + "mirovan_3.dmp"));
    EXPECT_EQ(peers().business.requestCount("/tool/clientdebug"), 0);
    QFile::remove(dumps + "mirovan_3.dmp");
    QFile::remove(dumps + "mirovan_3.txt");
}

TEST_F(Flows, SignatureLines)
{
    Reporter reporter(task);
    struct
    {
        QByteArray text;
        QByteArray signature;
    } rows[] = {
        {"a\r\nCrash Signature: abc\r\n", "abc"},
        {"none here\n", ""},
        // A line is read in pieces of 255 bytes: the signature is what the first piece holds.
        {QByteArray(200, 'x') + "Crash Signature: " + QByteArray(60, 's'), QByteArray(200, 'x') + QByteArray(38, 's')},
        {QByteArray(250, 'x') + "Crash Signature: late", ""},
    };
    for (const auto &row : rows) {
        qortest::writeFile(root.filePath("r.txt"), row.text);
        EXPECT_EQ(reporter.getDupmSignature(root.filePath("r.txt")), QString::fromUtf8(row.signature))
            << row.text.left(20).constData();
    }
    // An empty path and a missing file both give an empty signature, the same as a report without
    // the line.
    EXPECT_EQ(reporter.getDupmSignature(QString()), "");
    EXPECT_EQ(reporter.getDupmSignature(root.filePath("missing.txt")), "");
}

TEST_F(Flows, RemoveDirRemovesLinksWithoutFollowing)
{
    const QString outside = root.filePath("outside");
    QDir().mkpath(outside);
    qortest::writeFile(outside + "/keep.txt", "keep");
    QDir().mkpath(staging + "sub");
    qortest::writeFile(staging + "sub/f", "f");
    // One link to a folder and one to a file, both leading out of the tree. Following the first
    // would delete keep.txt, so the links themselves must be removed and their targets left alone.
    ASSERT_TRUE(QFile::link(outside, staging + "link"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", staging + "filelink"));
    EXPECT_TRUE(removeDir(staging));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(qortest::readFile(outside + "/keep.txt"), QByteArray("keep"));
}

} // namespace
