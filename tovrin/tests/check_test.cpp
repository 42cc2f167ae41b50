/*
 * Runs update checks against a local server and compares what crossed between the programs: the
 * request form, the notice the product recorded, the beacons, the stored history and the uploaded
 * log. Some tests start the product, which has the updater check and then receives its notice
 * through a window. Others start the updater directly with window handle 1, so that no notice can
 * arrive and the run's exit code and log can be examined. The server's reply and the settings have
 * to be in place before a program starts, and results are read after the run or the log upload has
 * finished.
 */
#include "UpgradeRig.h"

#include "TestSupport.h"
#include "UpdateFixture.h"
#include "common/WinHelpers.h"
#include "downloader/UpdateInfoDownloader.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tovrintest;
using qortest::UpdateFixture;
using CheckReply = qortest::UpdateServer::CheckReply;

namespace {

// GoogleTest constructs a new fixture object for each test, so installation, server records and
// settings start afresh and one test's requests do not count in another.
class CheckTest : public ::testing::Test
{
protected:
    // Installs the old version and prepares an offer of the new one. The tree has to exist before
    // the description is built, because the file group is derived from it.
    void SetUp() override
    {
        rig.installV1();
        const QString tree = rig.buildV2Tree();
        description = UpdateFixture::description(
            "2.0.0.0", UpdateFixture::package(rig.server().packageUrl("full.zip"), "00", UpdateFixture::fileGroup(tree)));
    }

    // The client checks and ends once it got its notice (or gave up); the updater's end is its
    // last beacon and its log upload.
    void clientChecks(const QString &mode, const QProcessEnvironment &extra = QProcessEnvironment())
    {
        // The caller's environment is const, so a copy is extended. Inserting last makes the value
        // 0 win over one the caller may have set, which keeps a check from turning into an
        // upgrade.
        QProcessEnvironment e = extra;
        e.insert("FAKE_MIROVAN_UPGRADE", "0");
        rig.runProgram(rig.productPath(), {"--check=" + mode}, e, 90000);
        // The client's end is not the updater's. Without this wait of up to 40 seconds the beacons
        // and the history could be read while the updater is still writing them.
        ASSERT_TRUE(qortest::waitUntil([&] { return !rig.server().uploads().isEmpty(); }, 40000));
    }

    // Filters the product's records down to the notices it took, keeping their order, oldest
    // first. An empty list means that none was recorded.
    QList<QJsonObject> notices() const
    {
        QList<QJsonObject> list;
        for (const QJsonObject &r : rig.records()) {
            if (r.value("event") == "notice")
                list.append(r);
        }
        return list;
    }

    UpgradeRig rig;
    // Contains a package address obtained from this rig's own server. OutcomesOfChecks uses a
    // separate rig for each row and therefore builds its own description there.
    QByteArray description;
};

// The notice is compared as text, so this depends on compact JSON with the keys in alphabetical
// order, the way Qt writes a QJsonObject. A new or renamed key has to be added here in its sorted
// place.
const QString kNoUpdateNotice = QStringLiteral(
    R"({"isForceUpdate":false,"isManual":true,"isSilent":false,"needUpdate":false,"targetVersion":"","updateInfoContent":""})");

} // namespace

// Follows one successful automatic check through its visible effects, from the posted form to the
// removal of the uploaded archive.
TEST_F(CheckTest, AutomaticCheckSendsTheExactFormNoticeBeaconAndLog)
{
    rig.server().setCheckReply(CheckReply::Description, description);
    clientChecks("auto");

    const QList<QByteArray> bodies = rig.server().checkBodies();
    ASSERT_EQ(bodies.size(), 1);
    const QString expectedForm = QStringLiteral("pn=mirovan&tp=auto&cn=mirovan,tovrin&cv=1.0.0.1,2.3.0.0&uv=1.0&os=%1&"
                                                "iip=%2&guid=0123456789abcdef0123456789abcdef&inner_institution_id=&tn=7")
                                     .arg(getOsVersion(), downloader::localIpv4Address());
    EXPECT_EQ(QString::fromUtf8(bodies.first()), expectedForm);

    const QList<QJsonObject> n = notices();
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(n.first().value("text").toString(),
              QString::fromUtf8(R"({"isForceUpdate":false,"isManual":false,"isSilent":false,"needUpdate":true,)"
                                R"("targetVersion":"2.0.0.0","updateInfoContent":"新版本 2.0.0.0"})"));

    // One beacon is expected, so a successful check sends no separate report for its download or
    // parse. The query is compared fully encoded, which makes a space %20 and leaves the comma as
    // it is, and its field order counts too.
    ASSERT_EQ(rig.server().beacons().size(), 1);
    const QUrlQuery beacon = rig.server().beacons().first();
    EXPECT_EQ(beacon.toString(QUrl::FullyEncoded),
              "opt=update&event=0&errcode=0&description=notify%20to%20master%20success,%20need%20update"
              "&guid=0123456789abcdef0123456789abcdef&product_name=mirovan&product_tn=7&mode=auto&currentVersion=1.0.0.1");

    // Notified and Cancelled are both 1 here: the notice arrived, and the client ran with
    // FAKE_MIROVAN_UPGRADE at 0. DestVesion is the key as it is stored, so a lookup has to use
    // that spelling.
    EXPECT_EQ(rig.history("Notified"), "1");
    EXPECT_EQ(rig.history("Cancelled"), "1");
    EXPECT_EQ(rig.history("DestVesion"), "2.0.0.0");
    EXPECT_EQ(rig.history("PreVersion"), "1.0.0.1");

    const qortest::UpdateServer::Upload upload = rig.server().uploads().first();
    EXPECT_EQ(upload.fields.value("filetype"), "log");
    EXPECT_EQ(upload.fields.value("version"), "2.3.0.0");
    EXPECT_EQ(upload.fields.value("guid"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(upload.fields.value("userid"), "undef");
    EXPECT_EQ(upload.fields.value("instid"), "7");
    EXPECT_EQ(upload.fields.value("description"), "checkupdatelog");
    EXPECT_EQ(upload.fields.value("ip"), "127.0.0.1");
    EXPECT_EQ(upload.fileField, "dump");
    EXPECT_EQ(upload.fileContentType, "application/octet-stream");
    EXPECT_TRUE(upload.fileName.startsWith("tovrin_") && upload.fileName.endsWith(".zip")) << upload.fileName.toStdString();
    // Archive and log share their stem: tovrin_X.zip is the upload of tovrin_X.log in the data
    // folder.
    const QString logPath = rig.dataDir() + "/" + QString(upload.fileName).replace(".zip", ".log");
    // The digest sent is that of the plain log, not of the archive that carried it. It matches the
    // file on disk only if nothing was logged after it was taken.
    EXPECT_EQ(QString::fromLatin1(upload.fields.value("md5")), md5OfFile(logPath));
    const QString log = QString::fromUtf8(qortest::readFile(logPath));
    // The inner quotes come from streaming a QString into Qt's logging, and "(:0, )" is how a
    // message without source file, line and function is written.
    EXPECT_TRUE(log.contains("Info: \"checkrunner notify to user\" (:0, ) ")) << log.toStdString();
    EXPECT_TRUE(log.contains("\r\n\n"));
    EXPECT_FALSE(log.contains("failed")) << log.toStdString();
    EXPECT_FALSE(QFile::exists(rig.dataDir() + "/" + upload.fileName)); // the archive went after the upload
}

// Runs one check per row and compares beacons, notice and history. A row that needs another reply,
// decline or environment can be added without new code.
TEST_F(CheckTest, OutcomesOfChecks)
{
    struct Case
    {
        const char *name;
        const char *mode;
        CheckReply reply;
        QProcessEnvironment extra;
        QString notice; // empty: none is delivered
        // Written as event:errcode:description in the order sent, so "0:4:updateinfo download
        // error" is event 0 with code 4.
        QStringList beacons;
        QByteArray history = QByteArray(); // an earlier run's "tovrin_history.ini"
        const char *version = "2.0.0.0";
        bool force = false;
    };
    // Computed from the clock so that the decline is one hour old whenever the test runs. A fixed
    // time would grow older with the calendar.
    const QByteArray cancelledAnHourAgo = "[history]\nCancelled=1\nLastNotifyTime=" +
                                          QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600) + "\n";
    const auto env = [](const char *k, const char *v) {
        QProcessEnvironment e;
        e.insert(k, v);
        return e;
    };
    // The notice of an unforced offer in an automatic check, shared by the redirect row and the
    // row where the client wants to be notified despite a decline.
    const QString needUpdate = QString::fromUtf8(
        R"({"isForceUpdate":false,"isManual":false,"isSilent":false,"needUpdate":true,"targetVersion":"2.0.0.0","updateInfoContent":"新版本 2.0.0.0"})");
    // A download or parse failure sends its own beacon first, followed by one for the outcome.
    // Both manual rows still deliver a notice with needUpdate false after such a failure, while
    // the automatic ones stay silent. A decline an hour old silences an automatic check unless the
    // client asks to be notified or the update is forced.
    const Case cases[] = {
        {"manual check of a missing service", "manual", CheckReply::NotFound, {}, kNoUpdateNotice,
         {"0:4:updateinfo download error", "0:0:notify to master success, no need update"}},
        {"automatic check of a failing service", "auto", CheckReply::ServerError, {}, QString(),
         {"0:4:updateinfo download error", "0:5:no need notify to master"}},
        {"nothing to offer", "auto", CheckReply::EmptyString, {}, QString(),
         {"0:3:updateinfo parse error", "0:5:no need notify to master"}},
        {"a redirect is followed", "auto", CheckReply::Redirect, {}, needUpdate,
         {"0:0:notify to master success, need update"}},
        {"a refused notice", "auto", CheckReply::Description, env("FAKE_MIROVAN_REPLY", "-1"), QStringLiteral("refused"),
         {"0:6:notify to master failed"}},
        {"a window of another process", "auto", CheckReply::Description, env("FAKE_MIROVAN_MASTERPID", "1"), QString(),
         {"0:6:notify to master failed"}},
        {"declined an hour ago", "auto", CheckReply::Description, {}, QString(), {"0:5:no need notify to master"},
         cancelledAnHourAgo},
        {"declined an hour ago, but notify", "auto", CheckReply::Description, env("FAKE_MIROVAN_NOTIFY", "true"), needUpdate,
         {"0:0:notify to master success, need update"}, cancelledAnHourAgo},
        {"a target of three parts", "auto", CheckReply::Description, {}, QString(),
         {"0:3:updateinfo parse error", "0:5:no need notify to master"}, QByteArray(), "2.0.0"},
        {"a manual check of a target of three parts", "manual", CheckReply::Description, {},
         QString::fromUtf8(R"({"isForceUpdate":true,"isManual":true,"isSilent":false,"needUpdate":false,)"
                           R"("targetVersion":"2.0.0","updateInfoContent":"新版本 2.0.0"})"),
         {"0:3:updateinfo parse error", "0:0:notify to master success, no need update"}, QByteArray(), "2.0.0", true},
        {"the installed version is the target", "auto", CheckReply::Description, {}, QString(),
         {"0:5:no need notify to master"}, QByteArray(), "1.0.0.1"},
        {"a forced update declined an hour ago", "auto", CheckReply::Description, {},
         QString::fromUtf8(R"({"isForceUpdate":true,"isManual":false,"isSilent":false,"needUpdate":true,)"
                           R"("targetVersion":"2.0.0.0","updateInfoContent":"新版本 2.0.0.0"})"),
         {"0:0:notify to master success, need update"}, cancelledAnHourAgo, "2.0.0.0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Uploads, beacons and records accumulate in a rig. With a shared one, the wait below
        // would end at once on the previous row's upload.
        UpgradeRig fresh;
        fresh.installV1();
        // Has to be written before the client starts, since the updater reads the earlier decline
        // during the check. Rows without history begin with no such file from here.
        if (!c.history.isEmpty())
            qortest::writeFile(fresh.dataDir() + "/tovrin_history.ini", c.history);
        fresh.server().setCheckReply(c.reply, UpdateFixture::description(
            QString::fromLatin1(c.version), UpdateFixture::package(fresh.server().packageUrl("full.zip"), "00", UpdateFixture::fileGroup(fresh.buildV2Tree())),
            QJsonObject(), QJsonObject(), c.force));
        QProcessEnvironment e = c.extra;
        e.insert("FAKE_MIROVAN_UPGRADE", "0");
        fresh.runProgram(fresh.productPath(), {QStringLiteral("--check=") + c.mode}, e, 90000);
        ASSERT_TRUE(qortest::waitUntil([&] { return !fresh.server().uploads().isEmpty(); }, 40000));
        // Brings the beacons into the form of the table. The description is fully decoded so that
        // its %20 compares equal to the spaces written there.
        QStringList got;
        for (const QUrlQuery &q : fresh.server().beacons())
            got.append(q.queryItemValue("event") + ":" + q.queryItemValue("errcode") + ":" +
                       q.queryItemValue("description", QUrl::FullyDecoded));
        EXPECT_EQ(got, c.beacons);
        QStringList received;
        for (const QJsonObject &r : fresh.records()) {
            if (r.value("event") == "notice")
                received.append(r.value("text").toString());
        }
        // Three kinds of expectation: empty wants no notice at all, "refused" leaves the text
        // uncompared because the client may have recorded it before answering -1, and other text
        // has to be the single notice received.
        if (c.notice.isEmpty())
            EXPECT_EQ(received, QStringList());
        else if (c.notice != QLatin1String("refused"))
            EXPECT_EQ(received, QStringList{c.notice});
        // Rows with a seeded history are left out, so this covers the undelivered notices of an
        // installation that had no history before the check.
        if ((c.notice.isEmpty() || c.notice == QLatin1String("refused")) && c.history.isEmpty())
            EXPECT_NE(fresh.history("Notified"), "1"); // no notice is recorded
        if (c.reply == CheckReply::Description || c.reply == CheckReply::Redirect)
            EXPECT_EQ(fresh.history("DestVesion"), QString::fromLatin1(c.version)); // kept before the version test
    }
}

// Two rules about the request: values cannot break out of their form field, and addresses outside
// the accepted ones are refused at the start as well as after a redirect.
TEST_F(CheckTest, FormValuesArePercentEncodedAndUnsafeAddressesRefused)
{
    rig.server().setCheckReply(CheckReply::Description, description);
    // Run the updater directly; no window takes the notice.
    RunResult run = rig.runUpdater({"--mode=auto", "--action=checkupdate", "--guid=g&tn=9", "--masterpid=1",
                                    "--masterhwnd=1", "--lang=en", "--innerinstid=a b=c"});
    // The system keeps the low eight bits of an exit value, so -1 arrives as 255.
    EXPECT_EQ(run.exitCode, 255);
    ASSERT_EQ(rig.server().checkBodies().size(), 1);
    const QString body = QString::fromUtf8(rig.server().checkBodies().first());
    // The "&" and "=" inside the guid become %26 and %3D. Sent raw, "g&tn=9" would add a second tn
    // field beside the real tn=7.
    EXPECT_TRUE(body.contains("&guid=g%26tn%3D9&inner_institution_id=a%20b%3Dc&tn=7")) << body.toStdString();
    // Handle 1 names no window of the client: the notice is not delivered.
    EXPECT_TRUE(run.log.contains("notify to master failed")) << run.log.toStdString();

    // A redirect away from this machine over plain http is not followed.
    rig.server().http().route("/update/check", qortest::TestHttpServer::Response::redirect("http://updates.example.com/check"));
    run = rig.runUpdater({"--mode=auto", "--action=checkupdate", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=en"});
    EXPECT_TRUE(run.log.contains("downloader redirect refused, url:http://updates.example.com/check")) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains("checkrunner download failed, error:5"));

    // One address for each ground of refusal: plain http to another host, a scheme other than http
    // on this machine, and a local file. The run has to fail before a request is made.
    for (const char *address : {"http://updates.example.com/check", "ftp://127.0.0.1/check", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        rig.setSetting("UpdateUrl", QString::fromLatin1(address));
        run = rig.runUpdater({"--mode=auto", "--action=checkupdate", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=en"});
        EXPECT_TRUE(run.log.contains("updateinfo downloader initialize failed"));
        EXPECT_TRUE(run.log.contains("checkrunner startdownload failed"));
    }
    // The first run and the redirected one each reached the service. The three refused addresses
    // added nothing, so the count stays at 2.
    EXPECT_EQ(rig.server().checkBodies().size(), 2);
}

// The server accepts the request and does not answer. The updater has to give up by itself, well
// before the rig's limit of 60000 ms, and leave no update.json that a later upgrade could take for
// a reply.
TEST_F(CheckTest, AStalledCheckEndsAfterTheTransferTimeout)
{
    rig.server().http().route("/update/check", qortest::TestHttpServer::Response::hanging());
    rig.setSetting("TransferTimeout", "1");
    const RunResult run = rig.runUpdater({"--mode=auto", "--action=checkupdate", "--guid=g", "--masterpid=1",
                                          "--masterhwnd=1", "--lang=en"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(run.log.contains("checkrunner download failed, error:")) << run.log.toStdString();
    EXPECT_FALSE(QFile::exists(rig.dataDir() + "/update.json"));
}

// Checks that EnableProxy and ProxyPort take effect, by looking at what arrives at a local server
// standing in the proxy's place.
TEST_F(CheckTest, WithEnableProxyRequestsGoThroughTheConfiguredProxy)
{
    // Qt never proxies loopback addresses, so the service is named by a host only the proxy sees.
    qortest::TestHttpServer proxy;
    ASSERT_TRUE(proxy.start());
    rig.setSetting("UpdateUrl", "https://updates.test/update/check");
    rig.setSetting("EnableProxy", "yes");
    rig.setSetting("ProxyPort", QString::number(proxy.port()));
    const RunResult run = rig.runUpdater({"--mode=auto", "--action=checkupdate", "--guid=g", "--masterpid=1",
                                          "--masterhwnd=1", "--lang=en"});
    EXPECT_EQ(run.exitCode, 255);
    ASSERT_FALSE(proxy.requests().isEmpty()) << run.log.toStdString();
    // For https the client first asks the proxy for a tunnel, naming host and port, so a CONNECT
    // to updates.test:443 arrives instead of the service's path. No tunnel comes about, which is
    // why the run ends with a failed download.
    EXPECT_EQ(proxy.requests().first().method, "CONNECT");
    EXPECT_EQ(proxy.requests().first().target, "updates.test:443");
    EXPECT_TRUE(run.log.contains("checkrunner download failed, error:"));
}
