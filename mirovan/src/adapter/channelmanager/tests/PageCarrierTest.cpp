// The control page files and loader, and the page carrier end to end: two clients in one
// process, each with its hidden page, talking through the Node signalling peer.
#include "ChannelTestSupport.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"

#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/channelmanager/channeljs/ControlPageLoader.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/utility/Utility.h"

#include "SignallingServer.h"
#include "TestCertificate.h"
#include "TestHttpServer.h"
#include "mirovan/ReportBeacons.h"
#include "TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

namespace {

using channeltest::ChannelFixture;
using qortest::waitUntil;

const QStringList kPageFiles = {"control.html", "controlchannel.js", "mainentry.js", "socket.io.js", "channelutils.js"};

TEST(ControlPageFiles, ReleaseVerifyAndRemoveOnlyTheirOwnFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    ASSERT_TRUE(qortest::writeFile(folder + "/mainentry.js", "stale"));
    ASSERT_TRUE(qortest::writeFile(folder + "/other/page.html", "another page's"));
    ASSERT_TRUE(qortest::writeFile(folder + "/notes.txt", "not ours"));
    ControlPageFiles files;
    ASSERT_TRUE(files.release(folder));
    for (const QString &name : kPageFiles)
        EXPECT_GT(QFileInfo(folder + "/" + name).size(), 20) << name.toStdString();
    EXPECT_TRUE(qortest::readFile(folder + "/mainentry.js").contains("var ENTRY"));
    EXPECT_TRUE(qortest::readFile(folder + "/socket.io.js").contains("Socket.IO v2"));
    EXPECT_TRUE(files.verify(folder));
    QFile::remove(folder + "/channelutils.js");
    EXPECT_TRUE(files.verify(folder));
    QFile::remove(folder + "/socket.io.js");
    EXPECT_FALSE(files.verify(folder));

    files.removeAll(folder);
    for (const QString &name : kPageFiles)
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/notes.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/other/page.html"));
    EXPECT_FALSE(files.release(QString()));
    EXPECT_FALSE(files.release(folder + "/notes.txt")); // a file, not a folder
}

TEST(ControlPageLoader, LoadsOnceAndCountsReloads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("page.html"), "<html><body>x</body></html>"));
    ControlPageLoader loader;
    WebKitView first;
    WebKitView second;
    EXPECT_FALSE(loader.loadPage(dir.filePath("page.html"), true, 1)); // no view yet
    loader.attacheView(&first);
    loader.attacheView(&second); // kept: the first
    EXPECT_FALSE(loader.loadPage(QString(), true, 1));
    QSignalSpy finished(&loader, &ControlPageLoader::signal_loadFinished);
    ASSERT_TRUE(loader.loadPage(dir.filePath("page.html"), true, 2));
    EXPECT_TRUE(loader.isLoading());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(finished.at(0), (QList<QVariant>{true, true}));
    EXPECT_FALSE(loader.isLoading());
    EXPECT_TRUE(first.url().isLocalFile());
    EXPECT_TRUE(second.url().isEmpty());

    // The carrier's reload after a failure: one more attempt, then none.
    EXPECT_TRUE(loader.tryReload());
    EXPECT_EQ(loader.attempt(), 2);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 20000));
    EXPECT_FALSE(loader.tryReload());
    EXPECT_FALSE(loader.isLoading()); // no load started, so none can mark its end
    EXPECT_EQ(finished.count(), 2);
}

TEST(ControlPageLoader, APageThatHangsIsGivenUpAfterItsTimeout)
{
    // Accepts the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Its seconds last 50 ms: the time-out is 1 s, checked every 150 ms.
    constexpr int kUnitMs = 50;
    const QString page = QStringLiteral("http://127.0.0.1:%1/control.html").arg(silent.serverPort());
    const struct
    {
        int maxAttempts;
        int timeoutUnits; // all attempts together
    } cases[] = {
        {1, ControlPageLoader::kFirstTimeoutSeconds},
        // The reload waits the longer time-out before the page is given up.
        {2, ControlPageLoader::kFirstTimeoutSeconds + ControlPageLoader::kReloadTimeoutSeconds},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxAttempts);
        ControlPageLoader loader;
        loader.setTimeUnitMs(kUnitMs);
        WebKitView view;
        loader.attacheView(&view);
        QSignalSpy finished(&loader, &ControlPageLoader::signal_loadFinished);
        qortest::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(loader.loadPage(page, false, c.maxAttempts));
        ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }, 60000));
        EXPECT_GT(clock.elapsed(), c.timeoutUnits * kUnitMs);
        EXPECT_EQ(finished.at(0), (QList<QVariant>{false, false}));
        EXPECT_FALSE(loader.isLoading());
        EXPECT_EQ(loader.attempt(), c.maxAttempts);
        EXPECT_EQ(log.text().count("channellog:ControlPageLoader :" + page), c.maxAttempts);
        EXPECT_EQ(log.text().count("channellog:ControlPageLoader load page timeout,reload"), c.maxAttempts - 1);
        // Only a check could report the stopped load again (a late report of the view is no
        // longer taken): with the check timer gone, none can come.
        EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&loader).isEmpty());
        EXPECT_EQ(finished.count(), 1); // the stopped load is not reported again
    }
}

TEST(MsgChannelByJsScript, LiteralsCarryAnyTextIntact)
{
    WebKitView view;
    const QString texts[] = {"it's", "a \"quote\"", "line\nfeed\r", "back\\slash", "</script>", QString(QChar(0x2028)) + "x",
                             "{\"api\":\"x\",\"name\":\"O'Brien\"}"};
    for (const QString &text : texts) {
        const QVariant back = view.page()->mainFrame()->evaluateJavaScript(MsgChannelByJs::scriptLiteral(text));
        EXPECT_EQ(back.toString(), text) << text.toStdString();
    }
}

// A client's page carrier with its own hidden view.
struct PageClient
{
    WebKitView view;
    MsgChannelByJs *carrier = nullptr;
    std::unique_ptr<MsgChannelByJs> owned;
    QSignalSpy *logins = nullptr;

    explicit PageClient(MsgChannelByJs *shared)
    {
        if (!shared) {
            owned = std::make_unique<MsgChannelByJs>(nullptr);
            shared = owned.get();
        }
        carrier = shared;
        carrier->createPage(&view);
    }
    ~PageClient() { carrier->releaseView(); }

    // Loads the released local page and waits until it ran.
    bool loadLocalPage()
    {
        QSignalSpy loaded(view.page()->mainFrame(), &WebKitFrame::loadFinished);
        carrier->initLocalPage();
        return waitUntil([&] { return loaded.count() >= 1; }, 20000) && loaded.last().at(0).toBool() &&
               view.page()->mainFrame()->evaluateJavaScript("typeof CONTROL").toString() == "object";
    }

    // Unacknowledged messages are looked at every 200 ms and sent again after 1 s, not every 3 s
    // after 8 s; before the room is entered.
    void shortenAckTimes() { view.page()->mainFrame()->evaluateJavaScript("CONTROL.setAckTimes(200, 1000)"); }
};

class PageCarrierTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        imServer = server.address();
        imServerBackup.clear();
        context()->setConfigValue("imSdkType", "0");
        context()->setClassMode("1vsN");
    }

    enum AckTimes { DefaultAckTimes, ShortAckTimes };
    // Loads the client's page and enters the room as the current user.
    void logIn(PageClient &client, AckTimes ackTimes = DefaultAckTimes)
    {
        ASSERT_TRUE(client.loadLocalPage());
        if (ackTimes == ShortAckTimes)
            client.shortenAckTimes();
        QSignalSpy login(client.carrier, &MsgChannelBase::signal_loginResponse);
        client.carrier->enterRoom();
        ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 30000));
    }

    // The teacher "t1" and then the student "s1" of a class of `classType`, each on a bare
    // carrier of his own, logged in one after the other.
    void logInTeacherAndStudent(int classType, AckTimes teacherAckTimes = DefaultAckTimes)
    {
        joinClass("teacher", "t1", classType);
        teacher = std::make_unique<PageClient>(nullptr);
        ASSERT_NO_FATAL_FAILURE(logIn(*teacher, teacherAckTimes));
        User *user = context()->getCurrentUser();
        user->setId("s1");
        user->setType("student");
        student = std::make_unique<PageClient>(nullptr);
        ASSERT_NO_FATAL_FAILURE(logIn(*student));
    }
    void TearDown() override
    {
        student.reset();
        teacher.reset();
        ChannelFixture::TearDown();
    }

    bool serverSaw(const QString &event, const QString &userId)
    {
        for (const QJsonValue &e : server.state().value("events").toArray()) {
            const QJsonObject o = e.toObject();
            if (o.value("event").toString() == event && o.value("userid").toString() == userId)
                return true;
        }
        return false;
    }

    qortest::SignallingServer server;
    std::unique_ptr<PageClient> teacher;
    std::unique_ptr<PageClient> student;
};

TEST_F(PageCarrierTest, TwoClientsStartTalkReplayAfterADroppedSocketAndEnd)
{
    joinClass("teacher", "t1", 1);
    User *user = context()->getCurrentUser();
    qortest::LogCapture log;

    // The teacher: a bare page carrier, logged in first.
    PageClient teacher(nullptr);
    ASSERT_TRUE(teacher.loadLocalPage());
    QSignalSpy teacherLogin(teacher.carrier, &MsgChannelBase::signal_loginResponse);
    QSignalSpy teacherGot(teacher.carrier, &MsgChannelBase::signal_onReciveStream);
    teacher.carrier->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return teacherLogin.count() == 1; }, 30000));
    // The start notice is kept by the service for those who join later.
    ASSERT_TRUE(teacher.carrier->sendStreamByChannel(
        "class", MsgChannelManager::classNoticeText("start", "app1", "c1_7", "t1", "3", "Maths"), "", "1", false));
    ASSERT_TRUE(waitUntil([&] { return serverSaw("stream", "t1"); }, 10000));

    // The student: the manager's page carrier, joining after the start.
    user->setId("s1");
    user->setType("student");
    PageClient student(manager()->getJsChannel());
    ASSERT_TRUE(student.loadLocalPage());
    // The released files go once the page has loaded.
    EXPECT_TRUE(waitUntil([] {
        for (const QString &name : kPageFiles) {
            if (QFile::exists(getLocalAssetsDir() + "/" + name))
                return false;
        }
        return true;
    }));
    ChannelSignals *channelSignals = manager()->getChannelSignals();
    QSignalSpy studentLogin(channelSignals, &ChannelSignals::streamLogInSuccess);
    QSignalSpy comming(channelSignals, &ChannelSignals::streamComming);
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_classStarted);
    QSignalSpy ended(NotificationCenter::instance(), &NotificationCenter::signal_classEnd);
    QSignalSpy lost(channelSignals, &ChannelSignals::streamDisconnect);
    manager()->enterRoom();
    manager()->sendStreamMsg("{\"api\":\"early\"}"); // cached until the login
    ASSERT_EQ(manager()->currentChannel(), manager()->getJsChannel());
    ASSERT_TRUE(waitUntil([&] { return studentLogin.count() == 1; }, 30000));
    // The history brought the start notice.
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }, 10000));
    EXPECT_EQ(currentClass()->getStatus(), 2);
    ASSERT_TRUE(waitUntil([&] { return teacherGot.count() == 1; }, 10000));
    EXPECT_EQ(teacherGot.at(0).at(1).toString(), "{\"api\":\"early\"}");
    EXPECT_EQ(teacherGot.at(0).at(2).toString(), "s1"); // the sender as the service names it

    // Live messages, with text that must arrive untouched.
    const QString tricky = "{\"api\":\"chat\",\"text\":\"it's \\\"quoted\\\"\\nand \\\\ more\"}";
    teacher.carrier->sendStreamByChannel("stream", tricky, "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return comming.count() == 1; }, 10000));
    EXPECT_EQ(comming.at(0).at(0).toString(), tricky);
    EXPECT_EQ(comming.at(0).at(1).toString(), "t1");
    manager()->sendStreamMsg("{\"api\":\"answer\",\"name\":\"O'Brien\"}", "t1");
    ASSERT_TRUE(waitUntil([&] { return teacherGot.count() == 2; }, 10000));
    EXPECT_EQ(teacherGot.at(1).at(1).toString(), "{\"api\":\"answer\",\"name\":\"O'Brien\"}");

    // A delivery the service repeats reaches the student once.
    server.control({{"action", "duplicate"}, {"count", 1}});
    teacher.carrier->sendStreamByChannel("stream", "{\"api\":\"twice\"}", "", "0", false);
    teacher.carrier->sendStreamByChannel("stream", "{\"api\":\"marker\",\"n\":1}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return comming.count() >= 3; }, 10000));
    EXPECT_EQ(comming.at(2).at(0).toString(), "{\"api\":\"marker\",\"n\":1}"); // the copy never came between
    ASSERT_EQ(comming.count(), 3);
    comming.removeLast();

    // Member list requests and server pushes reach the student's listeners.
    QSignalSpy kicked(NotificationCenter::instance(), &NotificationCenter::signal_kickOtherOff);
    manager()->sendOnlineMembeListReq(0, 10);
    // The reply is kept by the user manager whatever the list's login state.
    ASSERT_TRUE(waitUntil([&] { return UserManager::instance()->getOnlineMemberData().contains("\"t1\""); }, 10000));
    server.control({{"action", "push"}, {"event", "kick_off"}, {"userid", "s1"}, {"data", QJsonObject{{"uid", "s9"}}}});
    ASSERT_TRUE(waitUntil([&] { return kicked.count() == 1; }, 10000));
    EXPECT_EQ(kicked.at(0).at(0).toString(), "s9");

    // The student's socket drops; what the teacher sends meanwhile is replayed after the rejoin.
    server.control({{"action", "drop"}, {"userid", "s1"}});
    ASSERT_TRUE(waitUntil([&] { return lost.count() == 1; }, 20000));
    for (int i = 1; i <= 3; ++i)
        teacher.carrier->sendStreamByChannel("stream", QStringLiteral("{\"api\":\"missed\",\"n\":%1}").arg(i), "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return studentLogin.count() == 2; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return comming.count() == 5; }, 20000));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(comming.at(i + 1).at(0).toString(), QStringLiteral("{\"api\":\"missed\",\"n\":%1}").arg(i));
    EXPECT_TRUE(serverSaw("cache_message", "s1"));

    teacher.carrier->sendStreamByChannel("class", MsgChannelManager::classNoticeText("end", "app1", "c1_7", "t1"), "", "1",
                                         false);
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }, 10000));
    EXPECT_EQ(currentClass()->getStatus(), 3);
    EXPECT_TRUE(currentClass()->getActualEndTime().isValid());
    // Class notices are not classroom messages: the next one to arrive is the marker sent after.
    teacher.carrier->sendStreamByChannel("stream", "{\"api\":\"marker\",\"n\":2}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return comming.count() >= 6; }, 10000));
    EXPECT_EQ(comming.at(5).at(0).toString(), "{\"api\":\"marker\",\"n\":2}");
    EXPECT_EQ(comming.count(), 6);

    manager()->leaveRoom();
    teacher.carrier->reset();
    // Both logins went through the log without the user's token.
    EXPECT_TRUE(log.contains("channellog:LogIn: user:"));
    EXPECT_FALSE(log.contains("\"tok\"")) << log.text().toStdString();
}

TEST_F(PageCarrierTest, AnUnacknowledgedMessageIsSentAgainWithItsUuid)
{
    joinClass("teacher", "t1", 2);
    PageClient client(nullptr);
    ASSERT_NO_FATAL_FAILURE(logIn(client, ShortAckTimes));
    server.control({{"action", "withhold"}, {"event", "stream"}, {"count", 1}});
    qortest::LogCapture log;
    client.carrier->sendStreamByChannel("stream", "{\"api\":\"once more\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return log.contains("channellog:report self health:resend messages withou ack"); },
                          30000));
    QStringList uuids;
    ASSERT_TRUE(waitUntil(
        [&] {
            uuids.clear();
            for (const QJsonValue &e : server.state().value("events").toArray()) {
                const QJsonObject o = e.toObject();
                if (o.value("event") == "stream")
                    uuids.append(o.value("data").toObject().value("uuid").toString());
            }
            return uuids.size() == 2;
        },
        10000));
    EXPECT_EQ(uuids[0], uuids[1]);
    EXPECT_TRUE(uuids[0].startsWith("t1_1_0_")) << uuids[0].toStdString();
    client.carrier->reset();
}

// The uuids of the "stream" sends the server saw, in order.
QStringList streamUuids(qortest::SignallingServer &server)
{
    QStringList uuids;
    for (const QJsonValue &e : server.state().value("events").toArray()) {
        const QJsonObject o = e.toObject();
        if (o.value("event") == "stream")
            uuids.append(o.value("data").toObject().value("uuid").toString());
    }
    return uuids;
}

// Whether the page wrote a log line holding the text (a bare carrier only signals its lines).
bool pageLogged(const QSignalSpy &lines, const QString &text)
{
    for (const QList<QVariant> &line : lines) {
        if (line.at(1).toString().contains(text))
            return true;
    }
    return false;
}

// Messages sent back to back, within one turn of the event loop and across turns, while the
// socket is still taking the earlier ones: each arrives once and in order, every one is
// acknowledged (none is sent again) and the page logs no resend.
TEST_F(PageCarrierTest, MessagesSentBackToBackArriveOnceInOrderAndNoneIsSentAgain)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(1));
    QSignalSpy got(student->carrier, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy pageLog(teacher->carrier, &MsgChannelBase::signal_onRecordLog);

    constexpr int kBurst = 60;
    const auto text = [](int n) { return QStringLiteral("{\"api\":\"burst\",\"n\":%1}").arg(n); };
    for (int n = 0; n < kBurst; ++n)
        teacher->carrier->sendStreamByChannel("stream", text(n), "", "0", true);
    for (int n = kBurst; n < 3 * kBurst; ++n) {
        teacher->carrier->sendStreamByChannel("stream", text(n), "", "0", true);
        if (n % 3 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return got.count() >= 3 * kBurst; }, 20000)) << got.count();
    // A marker on the same path: a copy of an earlier message would arrive before it.
    teacher->carrier->sendStreamByChannel("stream", text(3 * kBurst), "", "0", true);
    ASSERT_TRUE(waitUntil([&] { return got.count() > 3 * kBurst && got.last().at(1).toString() == text(3 * kBurst); },
                          20000))
        << got.count();
    ASSERT_EQ(got.count(), 3 * kBurst + 1);
    for (int n = 0; n <= 3 * kBurst; ++n)
        EXPECT_EQ(got.at(n).at(1).toString(), text(n));
    const QStringList uuids = streamUuids(server);
    EXPECT_EQ(uuids.size(), 3 * kBurst + 1);
    EXPECT_EQ(QSet<QString>(uuids.begin(), uuids.end()).size(), 3 * kBurst + 1);
    EXPECT_FALSE(pageLogged(pageLog, "resend"));
    teacher->carrier->reset();
    student->carrier->reset();
}

// Only code 0 acknowledges: a message answered with another code is kept and sent again with
// its uuid, as the native carrier does, and arrives once the server takes it.
TEST_F(PageCarrierTest, AMessageAnsweredWithAnErrorCodeIsKeptAndSentAgain)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(2, ShortAckTimes));
    QSignalSpy got(student->carrier, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy pageLog(teacher->carrier, &MsgChannelBase::signal_onRecordLog);
    // The error is answered before the relay: the first send does not reach the student.
    server.control({{"action", "ackError"}, {"event", "stream"}, {"code", 7}, {"count", 2}});
    teacher->carrier->sendStreamByChannel("stream", "{\"api\":\"refused twice\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return got.count() >= 1; }, 30000));
    EXPECT_EQ(got.at(0).at(1).toString(), "{\"api\":\"refused twice\"}");
    EXPECT_TRUE(pageLogged(pageLog, "stream ack error: code=7"));
    const QStringList uuids = streamUuids(server);
    ASSERT_EQ(uuids.size(), 3);
    EXPECT_EQ(uuids.count(uuids[0]), 3);
    // Acknowledged at last: nothing more of it goes out.
    teacher->carrier->sendStreamByChannel("stream", "{\"api\":\"marker\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return got.count() >= 2; }, 10000));
    // A probe refused once is sent again by a check at least the resend wait after it, which would
    // have sent the earlier messages again too, had one of them been left waiting.
    server.control({{"action", "ackError"}, {"event", "stream"}, {"code", 7}, {"count", 1}});
    teacher->carrier->sendStreamByChannel("stream", "{\"api\":\"probe\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return got.count() >= 3; }, 30000));
    EXPECT_EQ(got.count(), 3);
    EXPECT_EQ(got.at(2).at(1).toString(), "{\"api\":\"probe\"}");
    const QStringList all = streamUuids(server);
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.count(uuids[0]), 3);
    EXPECT_EQ(all.count(all[3]), 1); // the marker
    EXPECT_EQ(all.count(all[4]), 2); // the probe
    teacher->carrier->reset();
    student->carrier->reset();
}

// What the page cannot read gets a log line, as on the native carrier, and the page goes on:
// a "stream" text that is not JSON, packets of an unknown type, with a cut payload and with a
// bad attachment count (the parser throws out of the socket's handler), and an error packet of
// the namespace.
TEST_F(PageCarrierTest, UnreadableInputIsLoggedAndThePageGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(2));
    QSignalSpy got(student->carrier, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy pageLog(student->carrier, &MsgChannelBase::signal_onRecordLog);
    const struct
    {
        QJsonObject control;
        QString logged;
    } cases[] = {
        {{{"action", "push"}, {"event", "stream"}, {"userid", "s1"}, {"data", "not json {"}},
         "recv stream message not JSON, dropped: not json {"},
        {{{"action", "raw"}, {"userid", "s1"}, {"packet", "9/control,[\"stream\"]"}},
         "malformed packet dropped (parser error: unknown packet type 9): 9/control,[\"stream\"]"},
        {{{"action", "raw"}, {"userid", "s1"}, {"packet", "4/control,\"refused here\""}}, "socket error: refused here"},
        {{{"action", "raw"}, {"userid", "s1"}, {"packet", "2/control,[\"stream\",\"{"}},
         "malformed packet dropped (parser error: invalid payload): 2/control,[\"stream\",\"{"},
        {{{"action", "raw"}, {"userid", "s1"}, {"packet", "5a-/control,[\"stream\"]"}},
         "malformed packet dropped (Illegal attachments): 5a-/control,[\"stream\"]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        server.control(c.control);
        EXPECT_TRUE(waitUntil([&] { return pageLogged(pageLog, c.logged); }, 10000));
    }
    // Still in the room and reading: the next message arrives, and only it.
    teacher->carrier->sendStreamByChannel("stream", "{\"api\":\"after\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return got.count() >= 1; }, 10000));
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(got.at(0).at(1).toString(), "{\"api\":\"after\"}");
    teacher->carrier->reset();
    student->carrier->reset();
}

TEST_F(PageCarrierTest, AMessageNeverAcknowledgedIsGivenUpAfterFiveSends)
{
    joinClass("teacher", "t1", 2);
    PageClient client(nullptr);
    ASSERT_NO_FATAL_FAILURE(logIn(client, ShortAckTimes));
    QSignalSpy pageLog(client.carrier, &MsgChannelBase::signal_onRecordLog);
    server.control({{"action", "withhold"}, {"event", "stream"}, {"count", 5}});
    client.carrier->sendStreamByChannel("stream", "{\"api\":\"lost\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return pageLogged(pageLog, "message unacknowledged after 5 sends, dropped"); },
                          100000));
    // Given up: the next message goes out alone and nothing of the first one follows it.
    client.carrier->sendStreamByChannel("stream", "{\"api\":\"marker\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return streamUuids(server).size() >= 6; }, 10000));
    const QStringList uuids = streamUuids(server);
    ASSERT_EQ(uuids.size(), 6);
    EXPECT_EQ(uuids.count(uuids[0]), 5);
    client.carrier->reset();
}

// Missed messages asked for after a dropped socket: while the server fails the request, what
// arrives is held back; after the failures it is handed on.
TEST_F(PageCarrierTest, HeldBackMessagesAreHandedOnWhenTheMissedOnesCannotBeHad)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(2));
    QSignalSpy studentLogin(student->carrier, &MsgChannelBase::signal_loginResponse);
    QSignalSpy studentGot(student->carrier, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy pageLog(student->carrier, &MsgChannelBase::signal_onRecordLog);
    server.control({{"action", "ackError"}, {"event", "cache_message"}, {"code", 1}, {"count", 10}});
    server.control({{"action", "drop"}, {"userid", "s1"}});
    ASSERT_TRUE(waitUntil([&] { return studentLogin.count() == 1; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return pageLogged(pageLog, "request cache msg ret failed!"); }, 20000));
    teacher->carrier->sendStreamByChannel("stream", "{\"api\":\"held\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return studentGot.count() == 1; }, 30000));
    EXPECT_EQ(studentGot.at(0).at(1).toString(), "{\"api\":\"held\"}");
    EXPECT_TRUE(pageLogged(pageLog, "request cache msg given up (3 failures), handing on 1 held messages"));
    student->carrier->reset();
    teacher->carrier->reset();
}

// A join the room refuses on the first login is tried once more; refused again, the page reports
// the failed login, and the carrier moves on to the secure address.
TEST_F(PageCarrierTest, AJoinRefusedTwiceOnTheFirstLoginIsReportedAsAFailedLogin)
{
    joinClass("teacher", "t1", 1);
    PageClient client(nullptr);
    ASSERT_TRUE(client.loadLocalPage());
    ASSERT_TRUE(client.carrier->serverAddress().startsWith("http://"));
    server.control({{"action", "ackError"}, {"event", "join_room"}, {"code", 1}, {"count", 2}});
    QSignalSpy login(client.carrier, &MsgChannelBase::signal_loginResponse);
    QSignalSpy pageLog(client.carrier, &MsgChannelBase::signal_onRecordLog);
    client.carrier->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return client.carrier->serverAddress().startsWith("https://"); }, 30000));
    EXPECT_TRUE(pageLogged(pageLog, "re-enter room, attempt 1"));
    EXPECT_TRUE(pageLogged(pageLog, "login failed"));
    EXPECT_EQ(login.count(), 0);
    int joins = 0;
    for (const QJsonValue &e : server.state().value("events").toArray()) {
        const QJsonObject o = e.toObject();
        if (o.value("event") == "join_room" && o.value("userid") == "t1")
            ++joins;
    }
    EXPECT_EQ(joins, 2);
    client.carrier->reset();
}

// After a reconnection, what the server replays is handed on before the live messages that
// arrived while the request for it was unanswered, whatever their order on the wire.
TEST_F(PageCarrierTest, AfterAReconnectionReplayedMessagesComeBeforeTheLiveOnesHeldMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(2));
    QSignalSpy studentLogin(student->carrier, &MsgChannelBase::signal_loginResponse);
    QSignalSpy studentGot(student->carrier, &MsgChannelBase::signal_onReciveStream);
    server.control({{"action", "withhold"}, {"event", "cache_message"}, {"count", -1}});
    server.control({{"action", "drop"}, {"userid", "s1"}});
    ASSERT_TRUE(waitUntil([&] { return studentLogin.count() == 1; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return serverSaw("cache_message", "s1"); }, 10000));
    const auto stream = [](const QString &api, const QString &uuid, int cache) {
        const QJsonObject item{{"mtype", "stream"}, {"message", QStringLiteral("{\"api\":\"%1\"}").arg(api)},
                               {"userid", "t1"},    {"uuid", uuid},
                               {"index", 0},        {"unixtime", "1"},
                               {"cache", cache}};
        return QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
    };
    server.control(
        {{"action", "push"}, {"event", "stream"}, {"userid", "s1"}, {"data", stream("live", "t1_1_91_1", 0)}});
    server.control(
        {{"action", "push"}, {"event", "stream"}, {"userid", "s1"}, {"data", stream("replayed", "t1_1_90_1", 1)}});
    // The page asks again on its next check, and this time it is answered.
    server.control({{"action", "reset"}});
    ASSERT_TRUE(waitUntil([&] { return studentGot.count() == 2; }, 20000));
    EXPECT_EQ(studentGot.at(0).at(1).toString(), "{\"api\":\"replayed\"}");
    EXPECT_EQ(studentGot.at(1).at(1).toString(), "{\"api\":\"live\"}");
    student->carrier->reset();
    teacher->carrier->reset();
}

// Member notices in a large class: other members' joins, leaves and offline notices reach the
// member list, the member's own leave and offline notice do not; each brings its online count
// but the member's own offline notice.
TEST_F(PageCarrierTest, OnlyOtherMembersNoticesReachTheMemberList)
{
    joinClass("student", "s1", 2);
    context()->setClassMode("largeClass");
    PageClient client(nullptr);
    QSignalSpy states(client.carrier, &MsgChannelBase::signal_onRecvMemberStateChange);
    QSignalSpy counts(client.carrier, &MsgChannelBase::signal_onMemberChanged);
    QSignalSpy pageLog(client.carrier, &MsgChannelBase::signal_onRecordLog);
    ASSERT_NO_FATAL_FAILURE(logIn(client));
    ASSERT_TRUE(waitUntil([&] { return counts.count() == 1; })); // the join's own count
    const struct
    {
        const char *event;
        QJsonObject data;
        QString state; // empty: none
        int count;     // -1: none
    } cases[] = {
        {"leave_room", {{"userid", "s1"}, {"role", "2"}, {"onlinecounts", 4}}, "", 4},
        {"offline", {{"userid", "s1"}, {"role", "2"}, {"onlinecounts", 5}}, "", -1},
        {"leave_room", {{"userid", "t9"}, {"role", 1}, {"onlinecounts", 6}},
         R"({"online":"logout","userid":"t9","role":"1"})", 6},
        {"offline", {{"userid", "a1"}, {"role", "3"}, {"onlinecounts", 7}},
         R"({"online":"offline","userid":"a1","role":"3"})", 7},
        {"join_room", {{"userid", "s2"}, {"username", "Ann"}, {"role", 2}, {"device", 1}, {"onlinecounts", 8}},
         R"({"online":"login","userid":"s2","role":"2","username":"Ann","device":1})", 8},
    };
    int marker = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.event) + " of " + c.data.value("userid").toString().toStdString());
        states.clear();
        counts.clear();
        server.control({{"action", "push"}, {"event", c.event}, {"userid", "s1"}, {"data", c.data}});
        // A count pushed after the notice: once it is in, the notice has been handled.
        ++marker;
        server.control({{"action", "push"},
                        {"event", "online_counts"},
                        {"userid", "s1"},
                        {"data", QJsonObject{{"onlinecounts", marker}}}});
        ASSERT_TRUE(waitUntil([&] { return !counts.isEmpty() && counts.last().at(0).toInt() == marker; }, 10000));
        counts.removeLast();
        ASSERT_EQ(states.count(), c.state.isEmpty() ? 0 : 1);
        if (!c.state.isEmpty())
            EXPECT_EQ(states.at(0).at(0).toString(), c.state);
        ASSERT_EQ(counts.count(), c.count < 0 ? 0 : 1);
        if (c.count >= 0)
            EXPECT_EQ(counts.at(0).at(0).toInt(), c.count);
    }
    EXPECT_TRUE(pageLogged(pageLog, "receive self leaveroom ack"));
    client.carrier->reset();
}

// What the member sends while the page is back on the socket but not yet in the room waits, and
// goes out in the order it was sent once the room is joined again.
TEST_F(PageCarrierTest, WhatIsSentBeforeTheRoomIsJoinedAgainGoesOutInOrder)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(2));
    QSignalSpy studentLogin(student->carrier, &MsgChannelBase::signal_loginResponse);
    QSignalSpy teacherGot(teacher->carrier, &MsgChannelBase::signal_onReciveStream);
    const auto joins = [this] {
        int n = 0;
        for (const QJsonValue &e : server.state().value("events").toArray()) {
            if (e.toObject().value("event") == "join_room" && e.toObject().value("userid") == "s1")
                ++n;
        }
        return n;
    };
    // The rejoin is answered late, so that the page is connected but out of the room meanwhile.
    server.control({{"action", "delay"}, {"event", "join_room"}, {"ms", 3000}, {"count", 1}});
    server.control({{"action", "drop"}, {"userid", "s1"}});
    ASSERT_TRUE(waitUntil([&] { return joins() == 2; }, 30000));
    ASSERT_EQ(studentLogin.count(), 0);
    for (int i = 1; i <= 3; ++i)
        student->carrier->sendStreamByChannel("stream", QStringLiteral("{\"api\":\"waited\",\"n\":%1}").arg(i), "", "0",
                                              false);
    ASSERT_TRUE(waitUntil([&] { return studentLogin.count() == 1; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return teacherGot.count() == 3; }, 10000));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(teacherGot.at(i - 1).at(1).toString(), QStringLiteral("{\"api\":\"waited\",\"n\":%1}").arg(i));
    student->carrier->reset();
    teacher->carrier->reset();
}

// The page joins under the user's own name and avatar, whether the login configuration carries
// them Base64- or percent-encoded.
TEST_F(PageCarrierTest, TheRoomIsJoinedUnderTheDecodedNameAndAvatar)
{
    joinClass("teacher", "t1", 1);
    const struct
    {
        const char *name;
        const char *avatar;
    } cases[] = {
        {"O'Brien", "http://a/p.png"}, // Base64
        {"Zoë Li", ""},                // percent-encoded
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        context()->getCurrentUser()->setName(QString::fromUtf8(c.name));
        context()->getCurrentUser()->setAvatar(c.avatar);
        server.control({{"action", "reset"}});
        PageClient client(nullptr);
        ASSERT_NO_FATAL_FAILURE(logIn(client));
        QJsonObject joined;
        for (const QJsonValue &e : server.state().value("events").toArray()) {
            if (e.toObject().value("event") == "join_room")
                joined = e.toObject().value("data").toObject();
        }
        EXPECT_EQ(joined.value("username").toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(joined.value("avatar").toString(), c.avatar);
        client.carrier->reset();
    }
}

TEST_F(PageCarrierTest, ForgedClassNoticeIsDroppedByThePage)
{
    joinClass("teacher", "t1", 1);
    User *user = context()->getCurrentUser();
    user->setId("s2");
    user->setType("student");
    PageClient impostor(nullptr);
    ASSERT_TRUE(impostor.loadLocalPage());
    QSignalSpy impostorLogin(impostor.carrier, &MsgChannelBase::signal_loginResponse);
    impostor.carrier->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return impostorLogin.count() == 1; }, 30000));

    user->setId("s1");
    PageClient student(manager()->getJsChannel());
    ASSERT_TRUE(student.loadLocalPage());
    QSignalSpy studentLogin(manager()->getChannelSignals(), &ChannelSignals::streamLogInSuccess);
    QSignalSpy comming(manager()->getChannelSignals(), &ChannelSignals::streamComming);
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_classStarted);
    manager()->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return studentLogin.count() == 1; }, 30000));
    // Claims to be the teacher.
    impostor.carrier->sendStreamByChannel(
        "class", MsgChannelManager::classNoticeText("start", "app1", "c1_7", "t1", "3", "x"), "", "0", false);
    impostor.carrier->sendStreamByChannel("stream", "{\"api\":\"after\",\"userid\":\"t1\"}", "", "0", false);
    ASSERT_TRUE(waitUntil([&] { return comming.count() == 1; }, 10000));
    EXPECT_EQ(comming.at(0).at(1).toString(), "s2"); // the service's sender, not the body's claim
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(currentClass()->getStatus(), 1);
    manager()->leaveRoom();
    impostor.carrier->reset();
}

TEST_F(PageCarrierTest, EnteringWhileTheLocalPageLoadsLogsInOnceItHasLoaded)
{
    joinClass();
    WebKitView view;
    MsgChannelByJs *carrier = manager()->getJsChannel();
    carrier->createPage(&view);
    QSignalSpy login(manager()->getChannelSignals(), &ChannelSignals::streamLogInSuccess);
    qortest::LogCapture log;
    carrier->initLocalPage();
    manager()->enterRoom();
    EXPECT_TRUE(log.contains("channellog:enterRoom:local is loading,wait"));
    ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 30000));
    manager()->leaveRoom();
    carrier->releaseView();
}

TEST_F(PageCarrierTest, EnteringBeforeTheLocalPageWasAskedForLoadsItAndLogsInOnceItHasLoaded)
{
    joinClass();
    WebKitView view;
    MsgChannelByJs *carrier = manager()->getJsChannel();
    carrier->createPage(&view);
    QSignalSpy login(manager()->getChannelSignals(), &ChannelSignals::streamLogInSuccess);
    qortest::LogCapture log;
    manager()->enterRoom();
    EXPECT_TRUE(log.contains("channellog:enterRoom:local is loading,wait"));
    EXPECT_FALSE(log.contains("channellog:enterRoom:load remote page"));
    ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 30000));
    manager()->leaveRoom();
    carrier->releaseView();
}

// The page's own tables and decoding, run in the page without a server.
class PageScriptTest : public ChannelFixture
{
};

TEST_F(PageScriptTest, RolesClassTypesNamesAndLogLevels)
{
    joinClass();
    PageClient client(nullptr);
    ASSERT_TRUE(client.loadLocalPage());
    WebKitFrame *frame = client.view.page()->mainFrame();
    const auto eval = [frame](const QString &script) { return frame->evaluateJavaScript(script).toString(); };
    eval(QStringLiteral("ENTRY.setConfigInfo(%1)")
             .arg(MsgChannelByJs::scriptLiteral(R"({"address":"http://a","logmode":0,"user":{"role":"parent","userid":"u"}})")));
    EXPECT_EQ(eval("ENTRY.role"), "4");
    EXPECT_EQ(eval("ENTRY.config.address"), "http://a/");
    const int types[][2] = {{1, 0}, {2, 3}, {3, 1}, {4, 7}, {5, 5}, {6, 5}, {1000, 1000}};
    for (const auto &t : types)
        EXPECT_EQ(eval(QStringLiteral("ENTRY.room = {classmode: %1}; String(ENTRY.getClassTypeInDb())").arg(t[0])),
                  QString::number(t[1]));
    EXPECT_EQ(eval("ENTRY.room = null; String(ENTRY.getClassTypeInDb())"), "1");
    EXPECT_EQ(eval(QStringLiteral("CHANNELUTILS.base64Decode(%1)").arg(MsgChannelByJs::scriptLiteral(base64EncodeText("Zoë O'Brien")))),
              "Zoë O'Brien");
    EXPECT_EQ(eval("CHANNELUTILS.base64Decode('***')"), "");

    QSignalSpy logs(client.carrier, &MsgChannelBase::signal_onRecordLog);
    eval("ENTRY.recordLogToFile('f', 'dropped while logmode is 0'); ENTRY.recordLogToFile('i', 'requestStreamGeometry x');"
         "ENTRY.recordLogToFile('e', 'kept')");
    ASSERT_EQ(logs.count(), 1);
    EXPECT_EQ(logs.at(0), (QList<QVariant>{"e", "kept"}));
    // An entry without room information or user id does not start.
    eval("ENTRY.enterRoom('not json')");
    eval("ENTRY.room = {roomid: 'r'}; ENTRY.config.user.userid = ''; CONTROL.enterRoom()");
    ASSERT_GE(logs.count(), 3);
    EXPECT_EQ(logs.last().at(1).toString(), "enterRoom stopped: empty room id or user id");
}

TEST_F(PageCarrierTest, APageThatNeverAnswersIsLeftForTheServerPagesUntilAllFailed)
{
    joinClass();
    context()->setConfigValue("imPageUrl", "http://127.0.0.1:1/control.html"); // refused at once
    PageClient client(nullptr);
    ASSERT_TRUE(client.loadLocalPage());
    client.view.page()->mainFrame()->evaluateJavaScript("ENTRY.enterRoom = function () {};");
    QSignalSpy failed(client.carrier, &MsgChannelBase::signal_loginFailed);
    qortest::LogCapture log;
    client.carrier->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, MsgChannelByJs::kPageResponseTimeoutMs + 30000));
    EXPECT_EQ(failed.at(0).at(0).toString(), "page-load-all-failed");
    const QString text = log.text();
    EXPECT_TRUE(text.contains("channellog:page is no response"));
    EXPECT_EQ(text.count("channellog:ControlPageLoader :http://127.0.0.1:1/control.html?pcnewarch=1"), 4); // two pages, two attempts each
    EXPECT_TRUE(client.carrier->serverAddress().startsWith("https://"));
    ASSERT_TRUE(waitUntil([&] { return log.contains("already tried to load all pages,but all failed"); }));
    EXPECT_EQ(failed.count(), 1);
    client.carrier->reset();
}

TEST_F(PageCarrierTest, ObjectsAreInjectedOnlyIntoTheControlPage)
{
    joinClass();
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("other.html"), "<html><body></body></html>"));
    PageClient client(nullptr);
    QSignalSpy loaded(client.view.page()->mainFrame(), &WebKitFrame::loadFinished);
    client.view.load(QUrl::fromLocalFile(dir.filePath("other.html")));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }, 20000));
    EXPECT_EQ(client.view.page()->mainFrame()->evaluateJavaScript("typeof controlObj").toString(), "undefined");
    ASSERT_TRUE(client.loadLocalPage());
    EXPECT_EQ(client.view.page()->mainFrame()->evaluateJavaScript("typeof controlObj").toString(), "object");
    EXPECT_EQ(client.view.page()->mainFrame()->evaluateJavaScript("typeof onlinemeber").toString(), "object");

    // The control page's address redirecting elsewhere: the page that arrives is not ours.
    qortest::TestHttpServer http;
    ASSERT_TRUE(http.start());
    http.route("/control.html", qortest::TestHttpServer::Response::redirect(http.url("/elsewhere.html").toUtf8()));
    http.route("/elsewhere.html", qortest::TestHttpServer::Response::ok("<html><body></body></html>", "text/html"));
    context()->setConfigValue("imPageUrl", http.url("/control.html"));
    qortest::LogCapture log;
    QSignalSpy redirected(client.view.page()->mainFrame(), &WebKitFrame::loadFinished);
    client.view.load(QUrl(http.url("/control.html")));
    ASSERT_TRUE(waitUntil([&] { return redirected.count() == 1; }, 20000));
    EXPECT_EQ(client.view.page()->mainFrame()->url().path(), "/elsewhere.html");
    EXPECT_EQ(client.view.page()->mainFrame()->evaluateJavaScript("typeof controlObj").toString(), "undefined");
    EXPECT_TRUE(log.contains("channellog:not the control page, nothing injected:"));
}

TEST_F(PageCarrierTest, AFailedLoginMovesToTheSecureAddressOnceThenGivesUp)
{
    joinClass();
    WebKitView view;
    MsgChannelByJs carrier(nullptr);
    carrier.createPage(&view);
    QSignalSpy failed(&carrier, &MsgChannelBase::signal_loginFailed);
    EXPECT_TRUE(carrier.serverAddress().startsWith("http://"));
    carrier.loginFailed(); // as the page reports it
    qortest::LogCapture log;
    EXPECT_TRUE(waitUntil([&] { return carrier.serverAddress().startsWith("https://"); }));
    ASSERT_TRUE(waitUntil([&] { return log.contains("channellog:reConnect https address"); }));
    EXPECT_EQ(failed.count(), 0);
    carrier.loginFailed();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "server-connect-failed");
    carrier.releaseView();
}

TEST_F(PageCarrierTest, WithoutAViewSendsFailAndResetOnlyLogs)
{
    joinClass();
    MsgChannelByJs carrier(nullptr);
    EXPECT_FALSE(carrier.sendStreamByChannel("stream", "{}", "", "0", false));
    EXPECT_FALSE(carrier.sendRewardByChannel("award_new", "{}", ""));
    qortest::LogCapture log;
    carrier.reset();
    carrier.reset();
    EXPECT_TRUE(log.contains("channellog:reset logout:already reset"));
    WebKitView view;
    carrier.createPage(&view);
    EXPECT_TRUE(carrier.sendStreamByChannel("stream", "{}", "", "0", false));
    EXPECT_FALSE(carrier.sendRewardByChannel("award_new", "{}", "")); // not in the room
    EXPECT_TRUE(log.contains("channellog:sendRewardByChannel:not in room now"));
    carrier.releaseView();
}

// A page that logged in once stays: after leaving, the next entry logs in through it at once,
// without loading a page again.
TEST_F(PageCarrierTest, TheNextEntryAfterALeaveLogsInThroughTheSamePage)
{
    joinClass("teacher", "t1", 1);
    PageClient client(nullptr);
    ASSERT_NO_FATAL_FAILURE(logIn(client));
    client.carrier->reset();
    QSignalSpy loads(client.view.page()->mainFrame(), &WebKitFrame::loadFinished);
    QSignalSpy login(client.carrier, &MsgChannelBase::signal_loginResponse);
    qortest::LogCapture log;
    client.carrier->enterRoom();
    EXPECT_TRUE(log.contains("channellog:enterRoom:page alreay usable,direct logIn!"));
    ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 30000));
    EXPECT_EQ(loads.count(), 0);
    EXPECT_FALSE(log.contains("channellog:loadPage:"));
    EXPECT_TRUE(client.carrier->sendRewardByChannel("award_new", "{}", "")) << "in the room again";
    client.carrier->reset();
}

// A view handed over after the last one was released, its room left, starts afresh: its local
// page, loaded before the entry, is the one the entry logs in on.
TEST_F(PageCarrierTest, ANewViewAfterALeftRoomLogsInOnItsOwnLocalPage)
{
    joinClass("teacher", "t1", 1);
    MsgChannelByJs carrier(nullptr);
    {
        PageClient first(&carrier);
        ASSERT_NO_FATAL_FAILURE(logIn(first));
        carrier.reset();
    }
    PageClient second(&carrier);
    ASSERT_TRUE(second.loadLocalPage());
    QSignalSpy login(&carrier, &MsgChannelBase::signal_loginResponse);
    qortest::LogCapture log;
    carrier.enterRoom();
    EXPECT_TRUE(log.contains("channellog:enterRoom:local page load success,start logIn!"));
    EXPECT_FALSE(log.contains("channellog:enterRoom:load remote page"));
    ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 30000));
    carrier.reset();
}

// A member search goes to the page percent-encoded and its answer comes back decoded: letters
// outside ASCII, an apostrophe and a "%" survive both ways.
TEST_F(PageCarrierTest, AMemberSearchCarriesAnyTextThereAndBack)
{
    joinClass("teacher", "t1", 1);
    context()->getCurrentUser()->setName("Zoë O'Brien %41");
    PageClient client(nullptr);
    ASSERT_NO_FATAL_FAILURE(logIn(client));
    QSignalSpy results(client.carrier, &MsgChannelBase::signal_onRecvSearchResultData);
    const struct
    {
        QString text;
        bool found;
    } cases[] = {{"Zoë O'B", true}, {"n %41", true}, {"n A", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const int before = results.count();
        client.carrier->sendLargeClassMemberSearchReq(c.text);
        ASSERT_TRUE(waitUntil([&] { return results.count() == before + 1; }, 10000));
        const QString answer = results.last().at(0).toString();
        const QJsonObject result = QJsonDocument::fromJson(answer.toUtf8()).object();
        EXPECT_EQ(result.value("searchField").toString(), c.text) << answer.toStdString();
        const QJsonArray list = result.value("list").toArray();
        ASSERT_EQ(list.size(), c.found ? 1 : 0) << answer.toStdString();
        if (c.found)
            EXPECT_EQ(list.at(0).toObject().value("username").toString(), "Zoë O'Brien %41");
    }
    client.carrier->reset();
}

// An experience lesson sends nothing, and the sends report that as done even without a page.
TEST_F(PageCarrierTest, DuringAnExperienceLessonSendsReportDoneWithoutSending)
{
    joinClass("student", "u1", 1, 2);
    ASSERT_TRUE(currentClass()->isExperienceLesson());
    MsgChannelByJs carrier(nullptr);
    EXPECT_TRUE(carrier.sendStreamByChannel("stream", "{}", "", "0", false));
    EXPECT_TRUE(carrier.sendRewardByChannel("award_new", "{}", ""));
}

// The low-priority path (the students' answers to the teacher's pings) carries the sender the
// service names: the classroom session takes an answer only from the student it is about.
TEST_F(PageCarrierTest, ALowPriorityMessageComesWithItsSender)
{
    joinClass("teacher", "t1", 1);
    User *user = context()->getCurrentUser();
    PageClient other(nullptr);
    ASSERT_TRUE(other.loadLocalPage());
    QSignalSpy otherLogin(other.carrier, &MsgChannelBase::signal_loginResponse);
    other.carrier->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return otherLogin.count() == 1; }, 30000));

    user->setId("s1");
    user->setType("student");
    PageClient own(manager()->getJsChannel());
    ASSERT_TRUE(own.loadLocalPage());
    ChannelSignals *channelSignals = manager()->getChannelSignals();
    QSignalSpy login(channelSignals, &ChannelSignals::streamLogInSuccess);
    QSignalSpy comming(channelSignals, &ChannelSignals::streamComming);
    manager()->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 30000));

    const QString ack = "{\"api\":\"streamTalkerAck\",\"actorId\":\"t1\",\"talking\":1,\"version\":\"1.0\"}";
    other.carrier->sendLowQualityMsg("streamtalker", ack, "");
    ASSERT_TRUE(waitUntil([&] { return comming.count() == 1; }, 10000));
    EXPECT_EQ(comming.at(0).at(0).toString(), ack);
    EXPECT_EQ(comming.at(0).at(1).toString(), "t1");
    // Other kinds on that path are not classroom messages: the next to arrive is the marker.
    other.carrier->sendLowQualityMsg("other", "{\"api\":\"x\"}", "");
    other.carrier->sendLowQualityMsg("netquality", "{\"api\":\"marker\"}", "");
    ASSERT_TRUE(waitUntil([&] { return comming.count() >= 2; }, 10000));
    EXPECT_EQ(comming.at(1).at(0).toString(), "{\"api\":\"marker\"}");
    EXPECT_EQ(comming.at(1).at(1).toString(), "t1");

    manager()->leaveRoom();
    other.carrier->reset();
}

// A class notice's time is shown by the control channel only when the page serves it alone; a
// page that also carries the chat leaves that to the chat.
TEST_F(PageCarrierTest, AClassNoticeIsShownOnlyByAControlOnlyPage)
{
    ASSERT_NO_FATAL_FAILURE(logInTeacherAndStudent(1));
    QSignalSpy got(student->carrier, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy shown(student->carrier, &MsgChannelBase::signal_onDisplayClassOperate);
    const struct
    {
        int channelType;
        int shownCount;
    } cases[] = {{1, 1}, {0, 0}};
    int expectedGot = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channelType);
        shown.clear();
        student->view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("ENTRY.channeltype = %1").arg(c.channelType));
        ASSERT_TRUE(teacher->carrier->sendStreamByChannel(
            "class", MsgChannelManager::classNoticeText("start", "app1", "c1_7", "t1", "3", "Maths"), "", "0", false));
        ASSERT_TRUE(teacher->carrier->sendStreamByChannel("stream", "{\"api\":\"marker\"}", "", "0", false));
        expectedGot += 2;
        ASSERT_TRUE(waitUntil([&] { return got.count() == expectedGot; }, 10000));
        ASSERT_EQ(shown.count(), c.shownCount);
        if (c.shownCount)
            EXPECT_EQ(shown.at(0).at(0).toString(), "start");
    }
    student->carrier->reset();
    teacher->carrier->reset();
}

} // namespace

// The page takes the login but the room never answers: 75 s after the attempt began the carrier
// gives up with "channel-login-timeout", not before.
TEST_F(PageCarrierTest, ALoginTheRoomNeverAnswersFailsAfterSeventyFiveSeconds)
{
    joinClass("teacher", "t1", 1);
    PageClient client(nullptr);
    ASSERT_TRUE(client.loadLocalPage());
    client.view.page()->mainFrame()->evaluateJavaScript(
        "ENTRY.enterRoom = function () { controlObj.onStartConnect(); };");
    QSignalSpy failed(client.carrier, &MsgChannelBase::signal_loginFailed);
    QSignalSpy started(client.carrier, &MsgChannelBase::signal_startConnect);
    QElapsedTimer clock;
    clock.start();
    client.carrier->enterRoom();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, MsgChannelByJs::kLoginWaitTimeoutMs + 30000));
    // A coarse timer, as the carrier's waits are, may end up to 5 % of its interval early.
    EXPECT_GE(clock.elapsed(), MsgChannelByJs::kLoginWaitTimeoutMs * 95 / 100);
    EXPECT_EQ(started.count(), 1) << "the page answered: its own time-out did not end the wait";
    EXPECT_EQ(failed.at(0).at(0).toString(), "channel-login-timeout");
    client.carrier->reset();
}

// A login answer the page gives after the carrier left the room does not bring it back in.
TEST_F(PageCarrierTest, ALoginAnswerAfterTheResetDoesNotEnterTheRoom)
{
    joinClass("teacher", "t1", 1);
    PageClient client(nullptr);
    ASSERT_NO_FATAL_FAILURE(logIn(client));
    client.carrier->reset();
    QSignalSpy login(client.carrier, &MsgChannelBase::signal_loginResponse);
    qortest::LogCapture log;
    client.carrier->loginResponse(); // late, as the page may still call it
    EXPECT_TRUE(log.contains("channellog:control loginResponse already logout"));
    EXPECT_EQ(login.count(), 0);
    EXPECT_FALSE(client.carrier->sendRewardByChannel("award_new", "{}", "")) << "not in the room";
}

// A failure of the visit that was left, still waiting on its short delay, neither reconnects nor
// reloads the page of the next visit entered at once.
TEST_F(PageCarrierTest, AFailureDueAfterTheResetLeavesTheNextVisitAlone)
{
    struct Case
    {
        const char *name;
        std::function<void(MsgChannelByJs *)> fail;
        QString dropped;
        QString stale;
    };
    const Case cases[] = {
        {"login failed", [](MsgChannelByJs *c) { c->loginFailed(); },
         "channellog:dealConnectServerFailed dropped:the room was left since", "channellog:reConnect https address"},
        {"page load failed",
         [](MsgChannelByJs *c) { // as the loader reports a failed load
             ASSERT_TRUE(QMetaObject::invokeMethod(c, "pageLoadFinished", Qt::DirectConnection, Q_ARG(bool, false),
                                                   Q_ARG(bool, false)));
         },
         "channellog:reLoadPageDelay dropped:the room was left since", "channellog:dealLoadPageFailed"},
    };
    joinClass("teacher", "t1", 1);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        PageClient client(nullptr);
        ASSERT_NO_FATAL_FAILURE(logIn(client));
        qortest::LogCapture log;
        QSignalSpy loads(client.view.page()->mainFrame(), &WebKitFrame::loadFinished);
        QSignalSpy login(client.carrier, &MsgChannelBase::signal_loginResponse);
        QSignalSpy failed(client.carrier, &MsgChannelBase::signal_loginFailed);
        item.fail(client.carrier);
        client.carrier->reset();
        client.carrier->enterRoom();
        ASSERT_TRUE(waitUntil([&] { return login.count() == 1 && log.contains(item.dropped); }, 30000));
        EXPECT_FALSE(log.contains(item.stale));
        EXPECT_TRUE(client.carrier->serverAddress().startsWith("http://"));
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(failed.count(), 0);
        EXPECT_TRUE(client.carrier->sendRewardByChannel("award_new", "{}", "")) << "still in the room";
        client.carrier->reset();
    }
}

// A page whose certificate does not verify is not loaded: the request is aborted before it is sent.
TEST_F(PageCarrierTest, APageOfAnUnknownCertificateIsAborted)
{
    joinClass();
    qortest::TestHttpServer secure;
    const qortest::TestCertificate certificate = qortest::TestCertificate::create();
    ASSERT_FALSE(certificate.isNull());
    secure.route(QStringLiteral("/control.html"),
                 qortest::TestHttpServer::Response::ok("<html><body></body></html>", "text/html"));
    ASSERT_TRUE(secure.start(certificate.certificate, certificate.key));
    PageClient client(nullptr);
    qortest::LogCapture log;
    QSignalSpy loaded(client.view.page()->mainFrame(), &WebKitFrame::loadFinished);
    client.view.load(QUrl(secure.url(QStringLiteral("/control.html"))));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 1; }, 30000));
    EXPECT_FALSE(loaded.last().at(0).toBool());
    EXPECT_TRUE(log.contains("MsgChannelByJs::handleSslErrors: "));
    EXPECT_TRUE(log.contains("ssl error: "));
    EXPECT_EQ(secure.requestCount(QStringLiteral("/control.html")), 0);
}

// The page's self-health counts go out in one resend report when the server's cached count
// comes, and start again from nothing; its free text is reported as it is.
TEST_F(PageCarrierTest, TheSelfHealthCountsAreReportedOnceWithTheServersCachedCount)
{
    joinClass();
    ReportBeacons beacons;
    MsgChannelByJs carrier(nullptr);
    carrier.onSelfHealthReport("resendcount", R"({"count":3,"unconfirmcount":2})");
    carrier.onSelfHealthReport("servercachedcount", R"({"count":5})");
    carrier.onSelfHealthReport("servercachedcount", R"({"count":1})");
    carrier.onSelfHealthReport("unknown", R"({"count":9})");
    ASSERT_TRUE(waitUntil([&] { return beacons.with("opt", "channel_resend").size() == 2; }, 10000));
    const QList<qortest::Beacon> resends = beacons.with("opt", "channel_resend");
    const auto counts = [](const qortest::Beacon &b) {
        return QStringList{b.value("count"), b.value("uccount"), b.value("cachecount")};
    };
    EXPECT_EQ(counts(resends.at(0)), QStringList({"3", "2", "5"}));
    EXPECT_EQ(counts(resends.at(1)), QStringList({"0", "0", "1"}));

    qortest::LogCapture log;
    carrier.onSelfHealthReport("report", "socket slow 3");
    EXPECT_TRUE(log.contains("channellog:report self health:socket slow 3"));
}

// The carrier's own room flag, set by the page's calls; no signalling peer is needed.
class PageCarrierRoomFlagTest : public ChannelFixture
{
};

// The page's self-health reports alone; no signalling peer is needed.
class PageCarrierHealthReportTest : public ChannelFixture
{
};

// A self-health report whose data is no JSON object is logged and counts nothing, and the
// counts go on from there.
TEST_F(PageCarrierHealthReportTest, AnUnreadableReportIsLoggedAndCountsNothing)
{
    joinClass();
    ReportBeacons beacons;
    MsgChannelByJs carrier(nullptr);
    qortest::LogCapture log;
    const struct
    {
        const char *type;
        const char *data;
        bool logged;
    } reports[] = {
        {"resendcount", R"({"count":3,"unconfirmcount":2})", false},
        {"servercachedcount", "{broken", true},
        {"resendcount", "[1,2]", true},
        {"servercachedcount", R"({"count":4})", false},
    };
    for (const auto &r : reports) {
        carrier.onSelfHealthReport(r.type, r.data);
        EXPECT_EQ(log.contains(QStringLiteral("channellog:self health report %1 is no JSON object:%2").arg(r.type, r.data)),
                  r.logged)
            << r.type << " " << r.data;
    }
    ASSERT_TRUE(waitUntil([&] { return beacons.with("opt", "channel_resend").size() == 2; }, 10000));
    const QList<qortest::Beacon> resends = beacons.with("opt", "channel_resend");
    const auto counts = [](const qortest::Beacon &b) {
        return QStringList{b.value("count"), b.value("uccount"), b.value("cachecount")};
    };
    EXPECT_EQ(counts(resends.at(0)), QStringList({"3", "2", "0"}));
    EXPECT_EQ(counts(resends.at(1)), QStringList({"0", "0", "4"}));
}

// A "force_exit" push takes the carrier out of the room before anyone hears of it, so that what
// the push's receivers send at once (a reward, a member request) is refused; other pushes leave
// the room as it is.
TEST_F(PageCarrierRoomFlagTest, AForceExitPushLeavesTheRoomBeforeItIsRaised)
{
    joinClass();
    const struct
    {
        const char *type;
        bool stillInRoom;
    } cases[] = {{"award", true}, {"room_expired", true}, {"force_exit", false}};
    for (const auto &c : cases) {
        WebKitView view;
        MsgChannelByJs carrier(nullptr);
        carrier.createPage(&view);
        carrier.loginResponse(); // as the page reports the room entered
        ASSERT_TRUE(carrier.sendRewardByChannel("award_new", "{}", "")) << c.type;
        QList<bool> rewardSent;
        QObject::connect(&carrier, &MsgChannelBase::signal_onServerPushMessage, &carrier,
                         [&] { rewardSent << carrier.sendRewardByChannel("award_new", "{}", ""); });
        carrier.onServerPushMessage(c.type, "{}");
        EXPECT_EQ(rewardSent, QList<bool>{c.stillInRoom}) << c.type;
        carrier.releaseView();
    }
}
