// The gateway's queue and its less travelled commands, run as the client runs the program.
#include "VantorFixture.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QJsonArray>

using namespace vantortest;

namespace {

class GatewayCommands : public VantorWorld
{
protected:
    QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
    {
        const QString path = root.filePath("files/zip-" + QString::number(++made) + ".zip");
        QuaZip zip(path);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        for (const auto &e : entries) {
            QuaZipFile f(&zip);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first)));
            f.write(e.second);
            f.close();
        }
        zip.close();
        return qortest::readFile(path);
    }
    int made = 0;
};

TEST_F(GatewayCommands, CommandAppendedDuringAReplyWaitDoesNotRunTheHeadAgainInsideIt)
{
    // No credentials, so the upload goes to a slow HTTP service; a command arrives meanwhile.
    business.setReply("/tool/sts/gettoken", R"({"status":"500"})");
    business.setFault("/tool/httpupload", qortest::BusinessServer::Fault::Delay, 1, 800);
    openClientWindow();
    startGateway(config());
    const QString source = makeFile("12_t_7.log", "slow");
    ASSERT_EQ(send(1, source), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return business.requestCount("/tool/httpupload") == 1; }));
    store.putObject("media/3/x.flv", "x");
    ASSERT_EQ(send(6, QString("3")), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(dataDir() + "/actioncache/script/12/12_t_7.log"); }, 20000));
    // The query waits behind the upload and then for credentials; once they come it answers.
    ASSERT_TRUE(qortest::waitUntil([&] { return business.requestCount("/tool/sts/gettoken") >= 3; }));
    EXPECT_EQ(business.requestCount("/tool/httpupload"), 1) << "the head ran once inside the wait";
    EXPECT_FALSE(store.objects().contains("script/12/7.zip"));
    business.clearOverrides();
    EXPECT_EQ(waitReply(2001, 6), QByteArray("3;media/3/x.flv"));
}

TEST_F(GatewayCommands, ExitFollowedByAnotherCommandIsSpentAndTheProgramServesOn)
{
    business.setFault("/tool/sts/gettoken", qortest::BusinessServer::Fault::Delay, 1, 600);
    openClientWindow();
    startGateway(config());
    store.putObject("media/4/a.flv", "a");
    ASSERT_EQ(send(6, QString("4")), DWORD(ERROR_SUCCESS)); // busy for a while
    ASSERT_EQ(send(2000, QByteArray()), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(6, QString("4")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("4;media/4/a.flv"));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("4;media/4/a.flv"));
    EXPECT_EQ(gateway.state(), QProcess::Running);
    // An unknown kind is removed without effect, and a later exit ends the program.
    ASSERT_EQ(send(4, QString("whatever")), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(2000, QByteArray()), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(waitExit());
    EXPECT_EQ(gateway.exitCode(), 0);
}

TEST_F(GatewayCommands, ResourceDownloadWritesWholeFilesUnpacksArchivesAndRefusesBadOnes)
{
    qortest::TestHttpServer files;
    ASSERT_TRUE(files.start());
    const QByteArray pack = zipOf({{"page.html", "<p>hi</p>"}, {"img/a.png", "png"}});
    const QByteArray evil = zipOf({{"ok.txt", "fine"}, {"../outside.txt", "bad"}});
    files.route("/res/doc.pdf", qortest::TestHttpServer::Response::ok("%PDF-1.4 body"));
    files.route("/res/pack.zip", qortest::TestHttpServer::Response::ok(pack));
    files.route("/res/evil.zip", qortest::TestHttpServer::Response::ok(evil));
    files.route("/res/cut.bin", qortest::TestHttpServer::Response::cut(QByteArray(100000, 'c'), 1000));
    files.route("/res/dir/", qortest::TestHttpServer::Response::ok("named after dir"));
    const QString folder = root.filePath("res");
    QDir().mkpath(folder);
    openClientWindow();
    startGateway(config());

    struct Case
    {
        QString url;
        unsigned result;
    } cases[] = {{files.url("/res/doc.pdf"), 7}, {files.url("/res/pack.zip"), 7}, {files.url("/res/evil.zip"), 8},
                 {files.url("/res/cut.bin"), 8}, {files.url("/res/dir/"), 7},     {files.url("/res/missing"), 8}};
    for (const Case &c : cases) {
        ASSERT_EQ(send(7, c.url + ";" + folder), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(waitReply(2001, c.result), c.url.toUtf8()) << c.url.toStdString();
    }
    EXPECT_EQ(qortest::readFile(folder + "/doc.pdf"), QByteArray("%PDF-1.4 body"));
    EXPECT_EQ(qortest::readFile(folder + "/page.html"), QByteArray("<p>hi</p>"));
    EXPECT_EQ(qortest::readFile(folder + "/img/a.png"), QByteArray("png"));
    EXPECT_FALSE(QFile::exists(folder + "/pack.zip"));
    EXPECT_FALSE(QFile::exists(folder + "/evil.zip"));
    EXPECT_FALSE(QFile::exists(folder + "/ok.txt"));
    EXPECT_FALSE(QFile::exists(root.filePath("outside.txt")));
    EXPECT_EQ(QDir(folder).entryList({"cut.bin*"}, QDir::Files | QDir::Hidden), QStringList()) << "no partial file";
    EXPECT_EQ(qortest::readFile(folder + "/dir"), QByteArray("named after dir"));

    // A payload without its folder does nothing, and the next command is served.
    store.putObject("media/1/z.flv", "z");
    ASSERT_EQ(send(7, files.url("/res/doc.pdf")), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(6, QString("1")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("1;media/1/z.flv"));
    for (const Reply &r : replies)
        EXPECT_NE(r.kind, 2001u) << "no reply for the payload without a folder";
}

TEST_F(GatewayCommands, FailedNoteDownloadsReplyTheErrorsOfEveryFailureSoFar)
{
    openClientWindow();
    startGateway(config());
    store.failListPage(1);
    ASSERT_EQ(send(11, QString("12_34")), DWORD(ERROR_SUCCESS));
    const QByteArray first = waitReply(2002, 0);
    EXPECT_TRUE(first.contains("error_code:InternalError")) << first.toStdString();
    ASSERT_EQ(send(11, QString("12_34")), DWORD(ERROR_SUCCESS));
    const QByteArray second = waitReply(2002, 0);
    EXPECT_EQ(second, first + first) << "the second reply carries both error texts, one after the other";
    ASSERT_EQ(send(11, QString("../x")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2002, 0), QByteArray("invalid class id"));
}

TEST_F(GatewayCommands, BlackboardWithoutAnAddressRepliesTheRecordTwiceAndShortPayloadsDoNothing)
{
    // No credentials: the HTTP service stores the folder, but with no bucket or endpoint known
    // there is no address, so the reply takes the failure form.
    business.setReply("/tool/sts/gettoken", R"({"status":"500"})");
    openClientWindow();
    startGateway(config());
    makeFile("board/p.png", "p");
    ASSERT_EQ(send(14, root.filePath("files/board") + ",77"), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2003, 0), QByteArray("77,77"));
    EXPECT_TRUE(business.httpUploads().contains("blackboard_writing/board.zip"));

    // Too few parts: finished without a transfer or a reply.
    const QString note = makeFile("nokey.log", "n");
    ASSERT_EQ(send(10, note + ";"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(14, root.filePath("files/board")), DWORD(ERROR_SUCCESS));
    store.putObject("media/2/m.flv", "m");
    business.clearOverrides();
    ASSERT_EQ(send(6, QString("2")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("2;media/2/m.flv"));
    EXPECT_TRUE(QFile::exists(note));
    EXPECT_EQ(business.httpUploads().size(), 1);
    for (const Reply &r : replies)
        EXPECT_NE(r.kind, 2003u);
}

TEST_F(GatewayCommands, BlackboardPdfFileThatCannotBeZippedGoesUpItselfUnderItsOwnName)
{
    openClientWindow();
    startGateway(config());
    const QString pdf = makeFile("demo_t_5001_t_doc9.pdf", "%PDF-1.4 page");
    ASSERT_EQ(send(14, pdf + ",doc9"), DWORD(ERROR_SUCCESS));
    const QString key = "blackboard_writing/demo/5001/doc9.pdf";
    // The loopback store's endpoint is an IP: its address stays path style.
    EXPECT_EQ(waitReply(2003, 1), (QStringLiteral("doc9,%1/%2/%3").arg(store.endpoint(), store.bucket(), key)).toUtf8());
    EXPECT_EQ(store.objects().value(key).bytes, QByteArray("%PDF-1.4 page"));
    EXPECT_FALSE(QFile::exists(pdf)) << "the path is removed as a file after its upload";
    EXPECT_FALSE(gatewayLog().contains("--source not readable"));
    EXPECT_TRUE(qortest::waitUntil([&] { return beacons().contains("extra=blackboard writing zipped-failed:" + pdf); }));
}

TEST_F(GatewayCommands, ConfigurationThatIsNoJsonEmptiesEverySettingAndTheProgramServesOn)
{
    openClientWindow();
    startGatewayWithText("{'serverUrl':'" + business.url("/") + "','appKey':'" + kAppKey + "',");
    ASSERT_TRUE(qortest::waitUntil([&] { return gatewayLog().contains("parse json erro:"); }));
    EXPECT_FALSE(gatewayLog().contains(kAppKey));
    // No server is known: the stream query cannot get credentials and waits; a configuration
    // over the window puts everything right.
    store.putObject("media/9/v.flv", "v");
    ASSERT_EQ(send(6, QString("9")), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return gatewayLog().count("Vantor::getStsToken") >= 2; }));
    EXPECT_EQ(business.requestCount("/tool/sts/gettoken"), 0);
    ASSERT_EQ(send(3, QJsonDocument(config()).toJson(QJsonDocument::Compact)), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("9;media/9/v.flv"));
}

TEST_F(GatewayCommands, CredentialsCloseToExpiryAreFetchedAgainForEachCommand)
{
    openClientWindow();
    grant(59);
    startGateway(config());
    store.putObject("media/7/s.flv", "s");
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7;media/7/s.flv"));
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7;media/7/s.flv"));
    EXPECT_EQ(business.requestCount("/tool/sts/gettoken"), 2);
    grant(3600);
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7;media/7/s.flv"));
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7;media/7/s.flv"));
    EXPECT_EQ(business.requestCount("/tool/sts/gettoken"), 3);
}

// Failing answers from outside: every command ends, the ones that cannot succeed with their
// failure reply, and the commands behind them are served.
TEST_F(GatewayCommands, NoOutsideAnswerHoldsTheQueueForGood)
{
    appIni.insert("vantorMaxAttempts", 3);
    writeAppIni();
    openClientWindow();
    startGateway(config());
    // A listing answered 500 counts as an empty one, at once.
    store.putObject("media/7/s.flv", "s");
    store.failListPage(1);
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7"));
    EXPECT_EQ(store.listCount(), 1);
    store.failListPage(0);
    // A class id of 64 KiB makes a request line the store does not take.
    store.setMaxTargetBytes(8192);
    const QByteArray longId(64 * 1024, '7');
    ASSERT_EQ(send(6, longId), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), longId);
    EXPECT_EQ(store.refusals(), QStringList({"target"}));

    // No credentials and no HTTP service for good: each command runs its three times and ends.
    // The store refuses the credentials in hand, and no new ones come.
    store.setRefuseCredentials(true);
    business.setReply("/tool/sts/gettoken", R"({"status":"500"})");
    business.setReply("/tool/httpupload", R"({"status":"1","msg":"refused"})");
    const QString source = makeFile("12_t_4.log", "kept");
    ASSERT_EQ(send(1, source), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(5, QString("12")), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(11, QString("12_34")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7"));
    EXPECT_EQ(waitReply(2002, 0), QByteArray());
    EXPECT_EQ(business.requests("/tool/httpupload").size(), 3);
    EXPECT_EQ(gatewayLog().count("--given up after runs:"), 4);
    EXPECT_TRUE(QFile::exists(source));
    // The upload is kept for the next run.
    const QJsonArray pending = QJsonDocument::fromJson(qortest::readFile(root.filePath("data/vantor/pending-uploads.json"))).array();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.at(0).toObject().value("kind").toInt(), 1);
    EXPECT_EQ(pending.at(0).toObject().value("payload").toString(), source);

    business.clearOverrides();
    store.setRefuseCredentials(false);
    ASSERT_EQ(send(6, QString("7")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("7;media/7/s.flv"));
    for (const Reply &r : replies)
        EXPECT_NE(r.data, 5u) << "command 5 has no failure reply";
}

TEST_F(GatewayCommands, SourceThatCannotBeReadIsFinishedWithItsFailureEventNotRetried)
{
    openClientWindow();
    startGateway(config());
    const QString folder = root.filePath("files/12_t_5.log"); // exists, but is no readable file
    QDir().mkpath(folder);
    ASSERT_EQ(send(1, folder), DWORD(ERROR_SUCCESS));
    store.putObject("media/6/q.flv", "q");
    ASSERT_EQ(send(6, QString("6")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("6;media/6/q.flv"));
    EXPECT_EQ(gatewayLog().count("Vantor::doUploadActionFile:"), 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(qortest::waitUntil([&] { return beacons().contains("extra=uploadFile-failed"); }));
    EXPECT_FALSE(QFile::exists(dataDir() + "/actioncache/script/12/12_t_5.log"));
}

} // namespace
