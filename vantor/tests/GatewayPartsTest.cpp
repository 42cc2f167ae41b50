// The gateway's pieces inside this process: its JSON rules, names and keys, folders, the
// credential window, archives, the storage client and the HTTP upload.
#include "ArchiveCheck.h"
#include "CommandProcessor.h"
#include "GatewayJson.h"
#include "GatewaySettings.h"
#include "LogRecorder.h"
#include "report/ReportModule.h"
#include "OSSHelper.h"
#include "OssHttpHelper.h"
#include "Vantor.h"
#include "VantorFixture.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <sys/stat.h>

using namespace vantortest;
using vantor::GatewayJson;
using vantor::OSSHelper;
using vantor::Vantor;

namespace {

TEST(GatewayJson, ReadsEveryMemberAsTextByTheRules)
{
    const GatewayJson json(R"({"s":"text","n":5,"f":3.5,"b":true,"o":{"a":1},"a":[1],"z":null})");
    EXPECT_EQ(json.value("s"), QString("text"));
    EXPECT_EQ(json.value("n"), QString("5"));
    EXPECT_EQ(json.value("f"), QString("3.5"));
    EXPECT_EQ(json.value("b"), QString("true"));
    EXPECT_EQ(QJsonDocument::fromJson(json.value("o").toUtf8()).object().value("a").toInt(), 1);
    EXPECT_EQ(json.value("a"), QString());
    EXPECT_EQ(json.value("z"), QString());
    EXPECT_EQ(json.value("missing"), QString());
}

TEST(GatewayJson, TextThatIsNoJsonIsLoggedWithoutItsSecretsAndReadsEmpty)
{
    qortest::LogCapture log;
    const GatewayJson json(R"({'serverUrl':'http://x/','appKey':'abcdefghijklmnopqrstuvw','AccessKeySecret':"s3cr3t", )");
    EXPECT_FALSE(json.isValid());
    EXPECT_EQ(json.value("serverUrl"), QString());
    EXPECT_TRUE(log.contains("parse json erro:"));
    EXPECT_TRUE(log.contains("http://x/"));
    EXPECT_FALSE(log.contains("abcdefghijklmnopqrstuvw"));
    EXPECT_FALSE(log.contains("s3cr3t"));
    EXPECT_EQ(GatewayJson::loggable(R"({"status":"403","SecurityToken":"tok","AccessKeyId":7})"),
              QString(R"({"status":"403","SecurityToken":"***","AccessKeyId":"***"})"));
}

class GatewayParts : public VantorWorld
{
protected:
    void SetUp() override
    {
        VantorWorld::SetUp();
        vantor::GatewaySettings waits = vantor::GatewaySettings::get();
        waits.tokenWaitMs = 1500;
        waits.httpWaitMs = 2000;
        waits.retryMs = 100;
        vantor::GatewaySettings::replace(waits);
        kestrun::ReportManager::instance()->configure(kestrun::ReportProgram{"vantor", "itype", "lid"});
        kestrun::ReportManager::instance()->setReportUrl(sink.url("/r/"));
        gatewayObject = std::make_unique<Vantor>();
        QJsonObject c = config();
        gatewayObject->applyConfig(QJsonDocument(c).toJson(QJsonDocument::Compact));
    }
    void TearDown() override
    {
        gatewayObject.reset();
        VantorWorld::TearDown();
    }
    // Credentials in place as the token step leaves them.
    void credentials(int validSeconds)
    {
        const auto c = store.issue(QDateTime::currentDateTimeUtc().addSecs(validSeconds));
        gatewayObject->storage()->setStsToken(c.accessKeyId, c.accessKeySecret, c.securityToken, c.expiration.toString(Qt::ISODate));
        gatewayObject->storage()->setBucket(store.bucket());
        gatewayObject->storage()->setEndpoint(store.endpoint());
    }
    QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries, bool link = false)
    {
        const QString path = root.filePath("files/made-" + QString::number(++made) + ".zip");
        QuaZip zip(path);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        for (const auto &e : entries) {
            QuaZipFile f(&zip);
            QuaZipNewInfo info(e.first);
            if (link)
                info.externalAttr = quint32(S_IFLNK | 0777) << 16;
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, info));
            f.write(e.second);
            f.close();
        }
        zip.close();
        return qortest::readFile(path);
    }
    std::unique_ptr<Vantor> gatewayObject;
    int made = 0;
};

TEST_F(GatewayParts, NamesKeysAndArchivesFollowTheNamingRules)
{
    EXPECT_EQ(Vantor::zipFileName("/a.log/12_t_7.log"), QString("/a.log/12_t_7.zip")) << "only the suffix";
    EXPECT_EQ(Vantor::zipFileName("/d/12_t_7.txt"), QString("/d/12_t_7.txt.zip"));
    EXPECT_EQ(Vantor::createActionOssKey("/d/12_t_7.zip"), QString("script/12/7.zip"));
    EXPECT_EQ(Vantor::createVirovovuOssKey("/d/12_t_7.zip"), QString("virovovulog/12/7.zip"));
    EXPECT_EQ(Vantor::createNoteLogOssKey("/d/12_t_7.zip"), QString("notelog/12/7.zip"));
    EXPECT_EQ(Vantor::createBlackboardWritingOssKey("/d/12_t_7.zip"), QString("blackboard_writing/12/7.zip"));
    struct Case
    {
        const char *name;
        bool mode;
        const char *part;
    } parts[] = {{"x_12_34_a.zip", true, "12_34"}, {"x_12_34_a.zip", false, "12"}, {"x_ 12 _34_b.png", true, "12_34"},
                 {"x_ 12 _34_b.png", false, "12"},
                 {"plain.zip", false, ""},         {"plain.zip", true, "_"}};
    for (const Case &c : parts)
        EXPECT_EQ(Vantor::noteKeyPart(c.name, c.mode), QString(c.part)) << c.name << c.mode;
    EXPECT_EQ(gatewayObject->createNoteOssKey("/d/x_12_34_a.zip"), QString("note/vector_data/12_34/x_12_34_a.zip"));
    for (const char *bad : {"", ".", "..", "a/b", "a\\b"})
        EXPECT_FALSE(Vantor::isPlainName(bad)) << bad;
    EXPECT_TRUE(Vantor::isPlainName("12_34"));
}

TEST_F(GatewayParts, AppSignIsTheMd5OfTheIdAndKey)
{
    const QString sign = gatewayObject->makeAppSign("vantor_v10");
    EXPECT_EQ(sign, QString::fromLatin1(QCryptographicHash::hash(QByteArray("appuniqid=vantor_v10&appkey=") + kAppKey,
                                                                  QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(sign.size(), 32);
    EXPECT_EQ(vantor::OssHttpHelper::signature("1", "7.zip", "script/12", "k"),
              QString::fromLatin1(QCryptographicHash::hash("bucket_id=1&file_name=7.zip&file_path=script/12&key=k",
                                                            QCryptographicHash::Md5).toHex()));
}

TEST_F(GatewayParts, ObjectAddressKeepsHttpAndFollowsTheKitsAddressing)
{
    OSSHelper *s = gatewayObject->storage();
    EXPECT_EQ(gatewayObject->objectUrl("k"), QString()) << "no bucket or endpoint known";
    s->setBucket("bkt");
    s->setEndpoint("https://oss.example.com");
    EXPECT_EQ(gatewayObject->objectUrl("blackboard_writing/board.zip"), QString("http://bkt.oss.example.com/blackboard_writing/board.zip"));
    s->setEndpoint("oss.example.com:8080");
    EXPECT_EQ(gatewayObject->objectUrl("k.zip"), QString("http://bkt.oss.example.com:8080/k.zip"));
    // "bkt.127.0.0.1" would name no host: an IP endpoint keeps the bucket in the path.
    s->setEndpoint("http://127.0.0.1:9000");
    EXPECT_EQ(gatewayObject->objectUrl("a b.zip"), QString("http://127.0.0.1:9000/bkt/a%20b.zip"));
}

TEST_F(GatewayParts, ClientDataFolderIsTheSiblingOfTheGatewaysOwn)
{
    // This program's own data folder is named after it; the client's lies beside it.
    QString path;
    ASSERT_TRUE(gatewayObject->getMasterProcessDataDir(path));
    EXPECT_EQ(path, root.filePath("data/mirovan"));
    // With the client's data and configuration folders the same, its data lies in "data".
    qputenv("XDG_CONFIG_HOME", root.filePath("data").toUtf8());
    ASSERT_TRUE(gatewayObject->getMasterProcessDataDir(path));
    EXPECT_EQ(path, root.filePath("data/mirovan/data"));
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    // A data folder that does not carry the program's name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("elsewhere");
    qortest::LogCapture log;
    EXPECT_FALSE(gatewayObject->getMasterProcessDataDir(path));
    QCoreApplication::setApplicationName(name);
    EXPECT_TRUE(log.contains("Vantor::getMasterProcessDataDir:data dir not right"));
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(GatewayParts, CredentialsAreUsedFromSixtySecondsOfValidityOn)
{
    OSSHelper *s = gatewayObject->storage();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC).addMSecs(700);
    struct Case
    {
        QString expiration;
        bool expired;
    } cases[] = {{now.addSecs(60).toString(Qt::ISODate), false}, {now.addSecs(59).toString(Qt::ISODate), true},
                 {now.addSecs(-5).toString(Qt::ISODate), true},  {"not a date", true},
                 {"", true},                                     {now.addSecs(3600).toString("yyyy-MM-ddThh:mm:ss"), false}};
    for (const Case &c : cases) {
        s->setStsToken("id", "secret", "token", c.expiration);
        EXPECT_EQ(s->isTokenExpiredAt(now), c.expired) << c.expiration.toStdString();
    }
}

TEST_F(GatewayParts, ListedKeysMustStayBelowTheirPrefix)
{
    struct Case
    {
        const char *key;
        bool safe;
    } cases[] = {{"script/12/7.zip", true},     {"script/12/sub/8.zip", true}, {"media/5/", false},
                 {"script/12/../x.zip", false}, {"script/12/./7.zip", false},  {"/script/12/7.zip", false},
                 {"script/12\\7.zip", false},   {"script/123/7.zip", false},   {"script/12//7.zip", false}};
    for (const Case &c : cases)
        EXPECT_EQ(OSSHelper::isSafeListedKey(c.key, "script/12"), c.safe) << c.key;
    EXPECT_TRUE(OSSHelper::isSafeListedKey("media/5/", "media/5")) << "a folder key below the prefix";
    EXPECT_FALSE(OSSHelper::isSafeListedKey(QString("script/12/a") + QChar(0) + "b", "script/12"));
}

TEST_F(GatewayParts, ArchivesWithEscapingOrLinkedEntriesWriteNothing)
{
    const QString out = root.filePath("unpack/inner");
    QDir().mkpath(out);
    struct Case
    {
        const char *what;
        QByteArray zip;
    } cases[] = {{"parent", zipOf({{"ok.txt", "fine"}, {"../escaped.txt", "bad"}})},
                 {"absolute", zipOf({{"ok.txt", "fine"}, {root.filePath("absolute.txt"), "bad"}})},
                 {"link", zipOf({{"link.txt", "/etc/passwd"}}, true)},
                 {"no archive", "PK but not a zip"}};
    for (const Case &c : cases) {
        const QString archive = root.filePath("unpack/inner/a.zip");
        qortest::writeFile(archive, c.zip);
        EXPECT_EQ(vantor::unpackChecked(archive, out), vantor::Unpack::Bad) << c.what;
        EXPECT_FALSE(QFile::exists(out + "/ok.txt")) << c.what;
        EXPECT_FALSE(QFile::exists(root.filePath("unpack/escaped.txt"))) << c.what;
        EXPECT_FALSE(QFile::exists(root.filePath("absolute.txt"))) << c.what;
        EXPECT_FALSE(QFileInfo(out + "/link.txt").isSymLink()) << c.what;
    }
    qortest::writeFile(root.filePath("unpack/inner/a.zip"), zipOf({{"ok.txt", "fine"}, {"d/two.txt", "2"}}));
    QStringList files;
    EXPECT_EQ(vantor::unpackChecked(root.filePath("unpack/inner/a.zip"), out, &files), vantor::Unpack::Done);
    EXPECT_EQ(qortest::readFile(out + "/d/two.txt"), QByteArray("2"));
}

TEST_F(GatewayParts, ClassDownloadSkipsWhatIsPresentAndRefusesEscapingKeysAndBadArchives)
{
    credentials(3600);
    store.putObject("script/12/7.zip", zipOf({{"12_t_7.log", "seven"}}));
    store.putObject("script/12/8.zip", zipOf({{"12_t_8.log", "eight"}}));
    store.putObject("script/12/9.zip", zipOf({{"../../../../evil.log", "bad"}}));
    store.putObject("script/12/../../escape.zip", zipOf({{"x", "y"}}));
    const QString play = gatewayObject->createClassPlayFolder("12");
    ASSERT_EQ(play, dataDir() + "/actioncache/script/12/");
    qortest::writeFile(play + "12_t_7.log", "local seven");
    qortest::LogCapture log;
    EXPECT_TRUE(gatewayObject->downloadClassActionFiles("12"));
    EXPECT_EQ(qortest::readFile(play + "12_t_7.log"), QByteArray("local seven")) << "present: not fetched";
    EXPECT_FALSE(QFile::exists(play + "7.zip"));
    EXPECT_EQ(qortest::readFile(play + "12_t_8.log"), QByteArray("eight"));
    EXPECT_FALSE(QFile::exists(play + "8.zip"));
    EXPECT_FALSE(QFile::exists(play + "9.zip")) << "a bad archive is deleted";
    EXPECT_FALSE(QFile::exists(dataDir() + "/evil.log"));
    EXPECT_FALSE(QFile::exists(root.filePath("data/evil.log")));
    EXPECT_FALSE(QFile::exists(dataDir() + "/escape.zip"));
    EXPECT_TRUE(log.contains("--skipped listed key:script/12/../../escape.zip"));
    EXPECT_TRUE(log.contains("archive refused:"));
}

TEST_F(GatewayParts, CutGetsAndFailingPagesFailTheDownloadAndLeaveNoPartialFile)
{
    credentials(3600);
    QByteArray big(200000, '\0');
    for (char &c : big)
        c = char(QRandomGenerator::global()->bounded(256)); // stays large when zipped
    store.putObject("script/12/1.zip", zipOf({{"12_t_1.log", big}}));
    store.putObject("script/12/2.zip", zipOf({{"12_t_2.log", "two"}}));
    store.setPageSize(1);
    const QString play = gatewayObject->createClassPlayFolder("12");

    store.cutGets(1000);
    EXPECT_FALSE(gatewayObject->downloadClassActionFiles("12"));
    EXPECT_FALSE(QFile::exists(play + "1.zip"));
    EXPECT_FALSE(QFile::exists(play + "1.zip.part"));

    store.failListPage(2);
    EXPECT_FALSE(gatewayObject->downloadClassActionFiles("12")) << "page 2 fails";
    EXPECT_TRUE(QFile::exists(play + "1.zip")) << "what page 1 brought stays (not unpacked on failure)";

    store.failListPage(0);
    EXPECT_TRUE(gatewayObject->downloadClassActionFiles("12"));
    EXPECT_EQ(qortest::readFile(play + "12_t_1.log"), big);
    EXPECT_EQ(qortest::readFile(play + "12_t_2.log"), QByteArray("two"));

    // An empty prefix is no failure.
    EXPECT_TRUE(gatewayObject->downloadClassActionFiles("99"));
}

TEST_F(GatewayParts, RefusedCredentialsAreDroppedSoTheNextTokenStepFetchesNew)
{
    credentials(3600);
    EXPECT_FALSE(gatewayObject->storage()->isTokenExpired());
    store.setRefuseCredentials(true);
    const QString file = makeFile("f.bin", "bytes");
    EXPECT_FALSE(gatewayObject->storage()->uploadFile("a/f.bin", file));
    EXPECT_TRUE(gatewayObject->storage()->isTokenExpired());
    store.setRefuseCredentials(false);
    EXPECT_TRUE(gatewayObject->getStsToken(business.url("/")));
    EXPECT_EQ(business.requestCount("/tool/sts/gettoken"), 1);
    EXPECT_TRUE(gatewayObject->storage()->uploadFile("a/f.bin", file));
    // Valid credentials are not asked for again.
    EXPECT_TRUE(gatewayObject->getStsToken(business.url("/")));
    EXPECT_EQ(business.requestCount("/tool/sts/gettoken"), 1);
}

TEST_F(GatewayParts, TokenStepFailsOnRefusalSilenceOrNonJson)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
    } cases[] = {
        {"status 403", [&] { business.setReply("/tool/sts/gettoken", R"({"status":"403"})"); }},
        {"silent", [&] { business.setFault("/tool/sts/gettoken", qortest::BusinessServer::Fault::Hang); }},
        {"non-JSON", [&] { business.setFault("/tool/sts/gettoken", qortest::BusinessServer::Fault::NonJson); }},
        {"500", [&] { business.setFault("/tool/sts/gettoken", qortest::BusinessServer::Fault::Error500); }},
    };
    for (const Case &c : cases) {
        business.clearOverrides();
        c.arrange();
        EXPECT_FALSE(gatewayObject->getStsToken(business.url("/"))) << c.what;
    }
    business.clearOverrides();
    // A wrong app key is refused by the server's signature check.
    QJsonObject wrong = config();
    wrong["appKey"] = "zzzzzzzzzzzzzzzzzzzzzzz";
    gatewayObject->applyConfig(QJsonDocument(wrong).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(gatewayObject->getStsToken(business.url("/")));
    gatewayObject->applyConfig(QJsonDocument(config()).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(gatewayObject->getStsToken(business.url("")));
}

TEST_F(GatewayParts, EachConfigurationReplacesEveryValueAndAKeyLeftOutClearsIt)
{
    const struct {
        const char *text;
        const char *serverUrl;
    } cases[] = {
        {R"({"serverUrl":"http://other/"})", "http://other/"}, // the other nine left out
        {R"({"serverUrl":"http://other/",)", ""},              // no JSON: every value empty
    };
    for (const auto &c : cases) {
        gatewayObject->applyConfig(QJsonDocument(config()).toJson(QJsonDocument::Compact));
        ASSERT_EQ(kestrun::reportIdentity().uid, QString("42"));
        gatewayObject->applyConfig(QByteArray(c.text));
        const vantor::GatewayConfig now = gatewayObject->config();
        EXPECT_EQ(now.serverUrl, QString(c.serverUrl)) << c.text;
        for (const QString &left : {now.appKey, now.appId, now.srcWnd, now.appName, now.httpUpload})
            EXPECT_EQ(left, QString()) << c.text;
        EXPECT_EQ(kestrun::reportIdentity().uid, QString()) << c.text;
        EXPECT_EQ(kestrun::reportIdentity().instid, QString()) << c.text;
    }
}

TEST_F(GatewayParts, HttpUploadSendsFivePartsAndNothingForAnUnopenableFile)
{
    vantor::OssHttpHelper *http = vantor::OssHttpHelper::instance();
    const QString file = makeFile("7.zip", "zip bytes");
    EXPECT_TRUE(http->uploadFileByHttp("script/12/7.zip", file));
    EXPECT_EQ(business.httpUploads().value("script/12/7.zip"), QByteArray("zip bytes"));
    const auto form = business.requests("/tool/httpupload").value(0);
    EXPECT_EQ(form.fieldNames(), QStringList({"bucket_id", "file_path", "file_name", "file_data", "sign"}));
    EXPECT_EQ(form.parts.at(3).fileName, QString("7.zip"));
    EXPECT_FALSE(form.body.contains(kAppKey)) << "the sign key is never sent";

    business.clearRequests();
    EXPECT_FALSE(http->uploadFileByHttp("script/12/8.zip", root.filePath("files/missing.zip")));
    EXPECT_EQ(business.requestCount("/tool/httpupload"), 0);

    // A service that answers too late counts as a failure.
    business.setFault("/tool/httpupload", qortest::BusinessServer::Fault::Hang);
    EXPECT_FALSE(http->uploadFileByHttp("script/12/7.zip", file));
    business.clearOverrides();
    business.setReply("/tool/httpupload", R"({"status":0,"msg":"number zero"})");
    EXPECT_TRUE(http->uploadFileByHttp("script/12/7.zip", file)) << "a number reads as its decimal text";
}

TEST_F(GatewayParts, UploadProcedureFallsBackToHttpAndTreatsMissingAndUnreadableSources)
{
    credentials(3600);
    const QString source = makeFile("12_t_7.log", "seven");
    store.resetPuts(1);
    EXPECT_EQ(gatewayObject->uploadActionFile(source, false), vantor::UploadResult::Stored);
    EXPECT_FALSE(store.objects().contains("script/12/7.zip")) << "the reset put stored nothing";
    EXPECT_TRUE(business.httpUploads().contains("script/12/7.zip")) << "the HTTP service took over";
    EXPECT_TRUE(QFile::exists(source)) << "the source is the handler's to move";
    EXPECT_FALSE(QFile::exists(root.filePath("files/12_t_7.zip")));

    EXPECT_EQ(gatewayObject->uploadActionFile(source, false), vantor::UploadResult::Stored);
    EXPECT_TRUE(store.objects().contains("script/12/7.zip"));

    EXPECT_EQ(gatewayObject->uploadActionFile(root.filePath("files/none_t_1.log"), false), vantor::UploadResult::NoSource);
    QDir().mkpath(root.filePath("files/12_t_dir.log"));
    EXPECT_EQ(gatewayObject->uploadActionFile(root.filePath("files/12_t_dir.log"), false), vantor::UploadResult::Unreadable);
}

TEST_F(GatewayParts, BlackboardFolderGivenWithItsTrailingSlashIsZippedBesideItselfUnderItsName)
{
    credentials(3600);
    makeFile("board/p.png", "p");
    QString address;
    EXPECT_EQ(gatewayObject->uploadBlackBoardWritingFile(root.filePath("files/board") + "/", address, false),
              vantor::UploadResult::Stored);
    ASSERT_TRUE(store.objects().contains("blackboard_writing/board.zip")) << store.objects().keys().join(' ').toStdString();
    EXPECT_EQ(entriesOf(store.objects().value("blackboard_writing/board.zip").bytes).value("p.png"), QByteArray("p"));
    EXPECT_TRUE(address.endsWith("/blackboard_writing/board.zip")) << address.toStdString();
    EXPECT_FALSE(QFile::exists(root.filePath("files/board/.zip")));
    EXPECT_FALSE(QFile::exists(root.filePath("files/board.zip"))) << "the archive goes after its upload";
}

TEST_F(GatewayParts, ResourceAskedForAgainBeforeItsFirstDownloadEndsIsWrittenForEachAsk)
{
    qortest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    files.route("/res/doc.pdf", qortest::TestHttpServer::Response::ok("%PDF-1.4 body"));
    const QString url = files.url("/res/doc.pdf");
    struct Case
    {
        const char *name;
        QStringList folders;
    } cases[] = {{"same folder twice", {"one", "one"}}, {"two folders", {"a", "b"}}};
    for (const Case &c : cases) {
        QSignalSpy done(gatewayObject.get(), &Vantor::signal_commandDone);
        for (const QString &f : c.folders) {
            QDir().mkpath(root.filePath(f));
            gatewayObject->startDownload(url, root.filePath(f)); // both under way before either ends
        }
        ASSERT_TRUE(qortest::waitUntil([&] { return done.size() == c.folders.size(); })) << c.name;
        for (const QList<QVariant> &reply : done) {
            EXPECT_EQ(reply.at(0).toInt(), 7) << c.name;
            EXPECT_EQ(reply.at(1).toByteArray(), url.toUtf8()) << c.name;
        }
        for (const QString &f : c.folders)
            EXPECT_EQ(qortest::readFile(root.filePath(f + "/doc.pdf")), QByteArray("%PDF-1.4 body")) << c.name;
    }
}

TEST_F(GatewayParts, NoteDownloadErrorsGrowWithEachFailure)
{
    credentials(3600);
    store.failListPage(1);
    EXPECT_FALSE(gatewayObject->downloadClassNoteFiles("12_34"));
    const QString first = gatewayObject->noteDownloadError();
    EXPECT_TRUE(first.contains("error_code:InternalError")) << first.toStdString();
    EXPECT_TRUE(first.contains("get dir failed") || first.contains("req_id:"));
    EXPECT_FALSE(gatewayObject->downloadClassNoteFiles("12_34"));
    EXPECT_EQ(gatewayObject->noteDownloadError(), first + first);
}

} // namespace

namespace {

TEST(GatewayLog, WritesDebugAndInfoLinesOnlyAfterStartEachShortAndWhole)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const QMessageLogContext context;
    vantor::LogRecorder::messageHandler(QtDebugMsg, context, "before start");
    vantor::LogRecorder::start("vantor_test.log");
    const QString path = vantor::LogRecorder::path();
    ASSERT_EQ(path, dir.path() + "/" + QCoreApplication::applicationName() + "/logs/vantor_test.log");
    vantor::LogRecorder::messageHandler(QtDebugMsg, context, "a debug line");
    vantor::LogRecorder::messageHandler(QtInfoMsg, context, "an info line");
    vantor::LogRecorder::messageHandler(QtWarningMsg, context, "a warning");
    vantor::LogRecorder::messageHandler(QtCriticalMsg, context, "a critical message");
    const QStringList lines = QString::fromUtf8(qortest::readFile(path)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression form(R"(^dbg : \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\]\[\d+\]a debug line$)");
    EXPECT_TRUE(form.match(lines.at(0)).hasMatch()) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("inf : [")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith("]an info line"));

    // What the client's socket and the services send is logged cut and escaped: each line stays
    // one short line whatever the text holds.
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"20 MB", QString(20 * 1024 * 1024, QLatin1Char('y'))},
        {"not json", QStringLiteral("{not json")},
        {"NUL and line ends", QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\nc")},
        {"deep nesting", QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'))},
    };
    for (const auto &c : cases) {
        const qint64 before = QFileInfo(path).size();
        vantor::LogRecorder::messageHandler(QtDebugMsg, context, "command:" + c.text);
        const QByteArray added = qortest::readFile(path).mid(int(before));
        EXPECT_LT(added.size(), 64 * 1024) << c.name;
        EXPECT_EQ(added.count('\n'), 1) << c.name;
        EXPECT_TRUE(added.endsWith("\r\n")) << c.name;
        EXPECT_EQ(added.count('\r'), 1) << c.name;
        EXPECT_EQ(added.count('\0'), 0) << c.name;
    }
}

} // namespace
