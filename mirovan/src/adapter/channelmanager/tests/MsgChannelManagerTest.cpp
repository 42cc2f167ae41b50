// The channel manager over the native carrier on a fake channel that calls back from its own
// thread: carrier choice, the cache until login, re-login, failures, class notices and pushes.
#include "ChannelTestSupport.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"

#include "TestSupport.h"
#include "tests/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

using channeltest::ChannelFixture;
using qortest::waitUntil;

// The helpers play the library's side: each drives the fake from its network thread, then waits on
// the test thread until the manager has emitted the matching signal. A failed ASSERT inside a
// helper returns from that helper only, so tests wrap drain() in ASSERT_NO_FATAL_FAILURE to stop
// as well. The usual order is joinClass(), enter(), login(); what is sent before login() waits in
// the manager's cache.
class MsgChannelManagerTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the fake is looked up after it. Whatever it
        // recorded until now is wiped, so exact counts in the tests cover only the test's own
        // calls.
        ChannelFixture::SetUp();
        if (managerFake())
            managerFake()->clearCalls();
    }

    FakeChannel *fake() const { return managerFake(); }

    void login()
    {
        // The spy has to exist before the network call, or a signal emitted early would be missed.
        // Being local it starts from zero each time, so a test can log in again after drop() and
        // still wait for exactly one signal.
        QSignalSpy logins(manager()->getChannelSignals(), &ChannelSignals::streamLogInSuccess);
        fake()->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->loginResponse(); });
        ASSERT_TRUE(waitUntil([&] { return logins.count() == 1; }));
    }

    void drop()
    {
        // Only the connection is lost here, the room stays entered: a test calls login() straight
        // after this, without another enter().
        QSignalSpy lost(manager()->getChannelSignals(), &ChannelSignals::streamDisconnect);
        fake()->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->disconnect(); });
        ASSERT_TRUE(waitUntil([&] { return lost.count() == 1; }));
    }

    // A message with the sender the server named.
    void receive(const QString &type, const QString &message, const QString &sender = QStringLiteral("t1"))
    {
        // The UTF-8 buffers are locals captured by reference. That holds because
        // fromNetworkThread() returns only once the call is over, so they outlive the pointers
        // passed to the listener.
        const QByteArray t = type.toUtf8();
        const QByteArray m = message.toUtf8();
        const QByteArray s = sender.toUtf8();
        fake()->fromNetworkThread([&](MsgChannelNotifyFrom *n, OnlineMembersNotify *) { n->onReciveStreamFrom(t, m, s); });
    }

    // A line reads type, text, target, save flag, no-server-cache flag. So "send stream|x||0|1" is
    // a stream message to no particular target, not saved, and with the server cache turned off.
    QStringList sends() const { return fake()->callsStartingWith("send "); }

    // Sends a stream message after what came before on the carrier's path and waits for it:
    // everything earlier was handled by then.
    void drain()
    {
        // The marker is itself a streamComming, so a test that spies on that signal has to count
        // it too. The wait is for exactly one, which means that ordinary stream messages sent
        // earlier must have been handled before this is called.
        QSignalSpy comming(manager()->getChannelSignals(), &ChannelSignals::streamComming);
        receive("stream", "{\"api\":\"marker\"}");
        ASSERT_TRUE(waitUntil([&] { return comming.count() == 1; }));
    }
    // The same through a path whose work the manager defers to a later turn of the event loop.
    void drainDeferred()
    {
        // Low-quality messages also come out as streamComming, so one of them can serve as the
        // marker for work that drain() would overtake.
        QSignalSpy comming(manager()->getChannelSignals(), &ChannelSignals::streamComming);
        fake()->fromNetworkThread(
            [](MsgChannelNotify *n, OnlineMembersNotify *) { n->onReciveLowQualityMsg("netquality", "{}"); });
        ASSERT_TRUE(waitUntil([&] { return comming.count() == 1; }));
    }
};

TEST_F(MsgChannelManagerTest, ImSdkTypeZeroPicksThePageCarrierAnyOtherTheNative)
{
    joinClass();
    const struct
    {
        // A null value means the setting is not written at all. That case has to stay first: a
        // value written by one round remains in the context for the following ones.
        const char *value;
        // Only the exact text "0" picks the page carrier. "00" has the same numeric value but goes
        // to the native one, so the setting is matched as text and not as a number.
        bool page;
    } cases[] = {{nullptr, false}, {"0", true}, {"1", false}, {"00", false}, {"", false}};
    for (const auto &c : cases) {
        if (c.value)
            context()->setConfigValue("imSdkType", c.value);
        // The setting is written before entering and the carrier is read after it; leaving at the
        // end of the round lets the next one enter afresh.
        enter();
        const bool page = manager()->currentChannel() == manager()->getJsChannel();
        EXPECT_EQ(page, c.page) << (c.value ? c.value : "absent");
        manager()->leaveRoom();
    }
}

TEST_F(MsgChannelManagerTest, MessagesBeforeLoginGoOutInOrderBeforeTheLoginSignal)
{
    joinClass();
    enter();
    manager()->sendStreamMsg("{\"api\":\"a\"}");
    manager()->sendStreamMsg("{\"api\":\"lost\"}", QString(), true); // no server cache: dropped
    manager()->sendStreamMsg("{\"api\":\"b\"}", "u9");
    // A null text is not worth a place in the cache: it is neither kept nor sent.
    manager()->sendStreamMsg(QString());
    manager()->makeClassStartMsg("app1", "c1_7", "3", "Maths", "u1");
    EXPECT_TRUE(sends().isEmpty());
    // Five calls were made and three wait: "a", "b" and the class notice. The one flagged for no
    // server cache and the null text are gone.
    EXPECT_EQ(manager()->cachedMessageCount(), 3);

    // Starts at -1 so that a signal that never came can be told from one that came before anything
    // was sent.
    int sentAtLogin = -1;
    QObject scope; // the connection ends with the test
    // The lambda reads the number of sends at the moment the signal is emitted. Were the cache
    // flushed after the signal, it would see fewer than 3 even though the final list looked right.
    QObject::connect(manager()->getChannelSignals(), &ChannelSignals::streamLogInSuccess, &scope,
                     [&] { sentAtLogin = sends().size(); });
    login();
    EXPECT_EQ(sentAtLogin, 3);
    const QStringList out = sends();
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0], "send stream|{\"api\":\"a\"}||0|0");
    EXPECT_EQ(out[1], "send stream|{\"api\":\"b\"}|u9|0|0");
    EXPECT_TRUE(out[2].startsWith("send class|{")) << out[2].toStdString();
    // The class notice goes out with the save flag set, unlike the stream messages above it, which
    // end in 0|0.
    EXPECT_TRUE(out[2].endsWith("||1|0")) << out[2].toStdString();
    EXPECT_EQ(manager()->cachedMessageCount(), 0);

    // Logged in: straight through, the no-server-cache flag kept.
    manager()->sendStreamMsg("{\"api\":\"c\"}", QString(), true);
    EXPECT_EQ(sends().last(), "send stream|{\"api\":\"c\"}||0|1");
}

TEST_F(MsgChannelManagerTest, ClassNoticeTextIsJsonWhateverTheValuesHold)
{
    // Quotes and backslashes in the values would break a text put together without escaping. It
    // would then parse to an empty object, and each comparison below would fail.
    const QString text = MsgChannelManager::classNoticeText("start", "a\"pp", "r\\1", "u\"1", "3", "Tom's \"class\"");
    const QJsonObject notice = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(notice.value("appid").toString(), "a\"pp");
    EXPECT_EQ(notice.value("roomId").toString(), "r\\1");
    EXPECT_EQ(notice.value("userId").toString(), "u\"1");
    EXPECT_EQ(notice.value("cmdtype").toString(), "start");
    EXPECT_EQ(notice.value("classType").toString(), "3");
    EXPECT_EQ(notice.value("className").toString(), "Tom's \"class\"");
    // Without a class type and name the two keys are left out, not written empty.
    // QJsonObject::keys() returns its list sorted, hence the alphabetical order expected here.
    const QJsonObject end = QJsonDocument::fromJson(MsgChannelManager::classNoticeText("end", "a", "r", "u").toUtf8()).object();
    EXPECT_EQ(end.keys(), (QStringList{"appid", "cmdtype", "roomId", "userId"}));
}

TEST_F(MsgChannelManagerTest, ReloginSendsWhatWaitedAndCountsAsReconnection)
{
    joinClass();
    enter();
    QSignalSpy reconnected(NotificationCenter::instance(), &NotificationCenter::signal_networkReconnected);
    login();
    // The first login of a room is not a reconnection; only one that follows a drop is announced
    // as such.
    EXPECT_EQ(reconnected.count(), 0);
    drop();
    EXPECT_FALSE(manager()->isLogin());
    // With the connection lost, sending falls back to the same cache as before the first login.
    manager()->sendStreamMsg("{\"api\":\"during\"}");
    EXPECT_TRUE(sends().isEmpty());
    int sentAtLogin = -1;
    QObject scope; // the connection ends with the test
    QObject::connect(manager()->getChannelSignals(), &ChannelSignals::streamLogInSuccess, &scope,
                     [&] { sentAtLogin = sends().size(); });
    login();
    // The waiting message was already out when the login signal came, so a re-login keeps the same
    // order as a first login: cache first, signal second.
    EXPECT_EQ(sentAtLogin, 1);
    // The notice may come later than the login signal that login() waits for, so it gets a wait of
    // its own.
    EXPECT_TRUE(waitUntil([&] { return reconnected.count() == 1; }));
}

TEST_F(MsgChannelManagerTest, LoginFailureSwitchesTheServerLineOnlyBeforeAnySuccess)
{
    joinClass();
    HostUrlCenter *table = HostUrlCenter::instance();
    // The table is a shared instance that outlives the test, so the line is put on the main
    // address here and again at the end; otherwise the outcome would depend on what ran before,
    // and later tests would start on the backup.
    table->changeLineManually("imserverUrl", false);
    enter();
    manager()->sendStreamMsg("{\"api\":\"kept\"}");
    // The failure is emitted on the carrier object itself, so neither the fake nor its network
    // thread takes part.
    emit manager()->currentChannel()->signal_loginFailed("server-connect-failed-2");
    EXPECT_TRUE(waitUntil([&] { return table->isUsingBackup("imserverUrl"); }));
    EXPECT_EQ(StateLocalSaver::getDataBindUser("key_use_https_channel"), "false");
    EXPECT_EQ(manager()->cachedMessageCount(), 1); // a failure keeps the cache
    login();
    EXPECT_EQ(sends().size(), 1);

    emit manager()->currentChannel()->signal_loginFailed("server-connect-failed-2");
    // There is no signal to wait for when nothing should happen. The turns of the event loop give
    // a deferred switch the chance to run before the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(table->isUsingBackup("imserverUrl")); // not switched back
    table->changeLineManually("imserverUrl", false);
}

TEST_F(MsgChannelManagerTest, LeavingDropsTheCacheAndWhatIsSentBeforeEnteringWaitsForTheLogin)
{
    joinClass();
    enter();
    manager()->sendStreamMsg("{\"api\":\"old\"}");
    manager()->leaveRoom();
    manager()->leaveRoom(); // the second does nothing
    // Two calls to leaveRoom() on the manager reach the library as one.
    EXPECT_EQ(fake()->callsStartingWith("leaveRoom").size(), 1);
    EXPECT_EQ(manager()->cachedMessageCount(), 0);

    // The classroom session joins before the board enters the room: its "join" must not be lost.
    manager()->sendStreamMsg("{\"api\":\"join\"}");
    manager()->sendStreamMsg("{\"api\":\"lost\"}", QString(), true);
    manager()->makeClassEndMsg("app1", "c1_7", "u1");
    // The "join" and the class notice wait; the message flagged for no server cache is dropped
    // here just as it is inside the room.
    EXPECT_EQ(manager()->cachedMessageCount(), 2);
    EXPECT_TRUE(sends().isEmpty());
    enter();
    EXPECT_EQ(manager()->cachedMessageCount(), 2); // entering keeps them
    login();
    const QStringList out = sends();
    // The size also shows that "old", cached before leaving, did not come back with the new login.
    ASSERT_EQ(out.size(), 2) << out.join("\n").toStdString();
    EXPECT_EQ(out[0], "send stream|{\"api\":\"join\"}||0|0");
    EXPECT_TRUE(out[1].startsWith("send class|{")) << out[1].toStdString();
    EXPECT_TRUE(out[1].endsWith("||1|0")) << out[1].toStdString();
}

TEST_F(MsgChannelManagerTest, ClassNoticesCountOnlyFromTheTeacherOfThisClassAndApp)
{
    // The student u1 joins a class with status 1. In the checks below a start notice that counts
    // moves it to 2, and an end notice to 3.
    joinClass("student", "u1", 1);
    enter();
    login();
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_classStarted);
    // The sender is the one the server names; the notice's own "userId" is only a claim.
    const struct
    {
        // Each row breaks one condition or more: a sender who is not the teacher, another app,
        // another room. The last two claim t1 in the text, but the server names u5 or nobody, so
        // they are refused as well.
        QString appid, roomId, userId, sender;
    } ignored[] = {{"app1", "c1_7", "u1", "u1"}, {"app2", "c1_7", "t1", "t1"}, {"app1", "c2_7", "t1", "t1"},
                   {"app1", "c1_7", "u5", "u5"}, {"app1", "c1_7", "", ""},     {"app1", "c1_7", "t1", "u5"},
                   {"app1", "c1_7", "t1", ""}};
    for (const auto &c : ignored) {
        receive("class", MsgChannelManager::classNoticeText("start", c.appid, c.roomId, c.userId, "3", "x"), c.sender);
        // The status is 1 before the notice is handled too, so checking it without draining first
        // would prove nothing.
        ASSERT_NO_FATAL_FAILURE(drain());
        EXPECT_EQ(currentClass()->getStatus(), 1) << c.userId.toStdString() << " from " << c.sender.toStdString();
    }
    // A text that does not parse must leave no trace: the valid notice right behind it still has
    // to start the class.
    receive("class", "not json");
    receive("class", MsgChannelManager::classNoticeText("start", "app1", "c1_7", "t1", "3", "x"));
    EXPECT_TRUE(waitUntil([&] { return started.count() == 1; }));
    // The same start again, with the class already at status 2: it must not be announced a second
    // time.
    receive("class", MsgChannelManager::classNoticeText("start", "app1", "c1_7", "t1", "3", "x"));
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(currentClass()->getStatus(), 2);

    QSignalSpy ended(NotificationCenter::instance(), &NotificationCenter::signal_classEnd);
    receive("class", MsgChannelManager::classNoticeText("end", "app1", "c1_7", "t1"));
    EXPECT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(currentClass()->getStatus(), 3);
    // For a student the end notice also fills in the actual end time; the assistant's case further
    // down expects the opposite.
    EXPECT_TRUE(currentClass()->getActualEndTime().isValid());
}

// A signalling library with only the plain listener names no sender: its notices are judged by
// the class, app and teacher checks alone, not dropped for the missing name.
TEST_F(MsgChannelManagerTest, ClassNoticesFromALibraryThatNamesNoSenderStillCount)
{
    joinClass("student", "u1", 1);
    enter();
    login();
    // Goes through onReciveStream(), which carries no sender, where receive() uses
    // onReciveStreamFrom(). This differs from an empty sender on the extended call, which gets a
    // notice refused.
    const auto plain = [this](const QString &message) {
        const QByteArray m = message.toUtf8();
        fake()->fromNetworkThread([&](MsgChannelNotify *n, OnlineMembersNotify *) { n->onReciveStream("class", m); });
    };
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_classStarted);
    const struct
    {
        // With no sender to compare, the notice's own "userId" has to be the teacher's, next to
        // the right app and room. Each row here fails exactly one of the three.
        QString appid, roomId, userId;
    } ignored[] = {{"app1", "c1_7", "u1"}, {"app1", "c1_7", "u5"}, {"app1", "c1_7", ""}, {"app2", "c1_7", "t1"},
                   {"app1", "c2_7", "t1"}};
    for (const auto &c : ignored) {
        plain(MsgChannelManager::classNoticeText("start", c.appid, c.roomId, c.userId, "3", "x"));
        ASSERT_NO_FATAL_FAILURE(drain());
        EXPECT_EQ(currentClass()->getStatus(), 1) << c.appid.toStdString() << " " << c.roomId.toStdString() << " "
                                                  << c.userId.toStdString();
    }
    EXPECT_EQ(started.count(), 0);
    plain(MsgChannelManager::classNoticeText("start", "app1", "c1_7", "t1", "3", "x"));
    // An ASSERT, because the end notice below is meant to act on a class that has started.
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }));
    EXPECT_EQ(currentClass()->getStatus(), 2);

    QSignalSpy ended(NotificationCenter::instance(), &NotificationCenter::signal_classEnd);
    plain(MsgChannelManager::classNoticeText("end", "app1", "c1_7", "t1"));
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(currentClass()->getStatus(), 3);
}

TEST_F(MsgChannelManagerTest, ClassEndReceivedByTheAssistantKeepsTheEndTime)
{
    joinClass("assistant", "a1", 2);
    enter();
    login();
    QSignalSpy ended(NotificationCenter::instance(), &NotificationCenter::signal_classEnd);
    receive("class", MsgChannelManager::classNoticeText("end", "app1", "c1_7", "t1"));
    EXPECT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    // The assistant is told of the end like the others, but the notice leaves the actual end time
    // unset.
    EXPECT_FALSE(currentClass()->getActualEndTime().isValid());
}

TEST_F(MsgChannelManagerTest, OtherMessagesLeaveAsStreamComming)
{
    joinClass();
    enter();
    login();
    QSignalSpy comming(manager()->getChannelSignals(), &ChannelSignals::streamComming);
    receive("stream", "{\"api\":\"x\"}");
    // Neither a message without a type nor one without a text is passed on, so of these three only
    // the first comes out.
    receive("", "{\"api\":\"y\"}");
    receive("stream", "");
    // The first message has to be in before drain() sets up its own spy, or that spy could count
    // it together with the marker and miss its exact count of one.
    ASSERT_TRUE(waitUntil([&] { return comming.count() >= 1; }));
    ASSERT_NO_FATAL_FAILURE(drain());
    ASSERT_EQ(comming.count(), 2); // the message and the marker
    EXPECT_EQ(comming.at(0).at(0).toString(), "{\"api\":\"x\"}");
    EXPECT_EQ(comming.at(0).at(1).toString(), "t1");
}

// The library reports the key notices once per history check, after every login: each report of
// a missing notice resends it, however often the connection came back.
TEST_F(MsgChannelManagerTest, KeyNoticeIsResentAtEveryReportOfItMissing)
{
    // The status of 2 matters: a missing "startClass" is resent for a class that is under way.
    joinClass("teacher", "t1", 2);
    enter();
    login();
    constexpr int kReports = 6;
    for (int i = 0; i < kReports; ++i) {
        fake()->fromNetworkThread(
            [](MsgChannelNotify *n, OnlineMembersNotify *) { n->onKeyMessageSent("startClass", "false"); });
    }
    fake()->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->onKeyMessageSent("startClass", "true"); });
    fake()->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->onKeyMessageSent("endClass", "false"); });
    // This wait ends as soon as the sixth resend is seen. The deferred drain after it lets any
    // surplus arrive, so the exact count below can catch both too few and too many.
    EXPECT_TRUE(waitUntil([&] { return sends().size() >= kReports; }));
    ASSERT_NO_FATAL_FAILURE(drainDeferred());
    const QStringList out = sends();
    EXPECT_EQ(out.size(), kReports); // a sent one is not resent, and "endClass" needs status 3
    for (const QString &line : out)
        EXPECT_TRUE(line.contains("\"cmdtype\":\"start\"")) << line.toStdString();
}

TEST_F(MsgChannelManagerTest, AwardRepeatsAreDroppedAndPushesLeaveTheRoom)
{
    joinClass();
    enter();
    login();
    QSignalSpy control(manager()->getChannelSignals(), &ChannelSignals::controlMessageReceived);
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    QSignalSpy kicked(NotificationCenter::instance(), &NotificationCenter::signal_kickOtherOff);
    const auto push = [&](const char *type, const char *message) {
        fake()->fromNetworkThread([&](MsgChannelNotify *n, OnlineMembersNotify *) { n->onServerPushMessage(type, message); });
    };
    // Three award pushes, the second with the same text as the first, give two control signals: a
    // repeat is recognised by its content, and a different text passes.
    push("award", "{\"n\":1}");
    push("award", "{\"n\":1}");
    push("award", "{\"n\":2}");
    push("kick_off", "{\"uid\":\"u7\"}");
    push("room_expired", "");
    // The pushes come out through three different signals, so the wait covers all of them before
    // any argument is read.
    EXPECT_TRUE(waitUntil([&] { return control.count() == 2 && kicked.count() == 1 && leave.count() == 1; }));
    EXPECT_EQ(control.at(0).at(0).toInt(), 2);
    EXPECT_EQ(kicked.at(0).at(0).toString(), "u7");
    // The second argument carries the reason for leaving, and each kind of push has its own:
    // "room_expired" here, "force_exit" below.
    EXPECT_EQ(leave.at(0).at(1).value<eLeaveFrom>(), LeaveFromRoomExpired);
    push("force_exit", "");
    EXPECT_TRUE(waitUntil([&] { return leave.count() == 2; }));
    EXPECT_EQ(leave.at(1).at(1).value<eLeaveFrom>(), LeaveFromForceExit);
    EXPECT_FALSE(manager()->isLogin());
}

TEST_F(MsgChannelManagerTest, ExperienceLessonSendsCachesAndRequestsNothing)
{
    joinClass("student", "u1", 1, 2);
    enter();
    manager()->sendStreamMsg("{\"api\":\"a\"}");
    manager()->makeClassStartMsg("app1", "c1", "3", "x", "u1");
    // Checked before the login: the messages were refused when they were sent, not held back and
    // thrown away later.
    EXPECT_EQ(manager()->cachedMessageCount(), 0);
    login();
    // Being logged in changes nothing for this kind of lesson: the stream message, the member
    // request and the reward must all leave no call on the fake.
    manager()->sendStreamMsg("{\"api\":\"b\"}");
    manager()->sendOnlineMembeListReq(0, 10);
    manager()->sendClassReward("c1", "{}");
    EXPECT_TRUE(sends().isEmpty());
    EXPECT_TRUE(fake()->callsStartingWith("members").isEmpty());
    EXPECT_TRUE(fake()->callsStartingWith("award").isEmpty());
}

TEST_F(MsgChannelManagerTest, AnUploadedPictureIsInsertedOnlyFromAWebAddress)
{
    joinClass();
    enter();
    login();
    QSignalSpy inserted(NotificationCenter::instance(), &NotificationCenter::signal_virovovuInsertRemoteImage);
    // The upload names its room, so the id is taken from the joined class to make the address the
    // only thing that varies.
    const QString room = currentClass()->getClassUniqueId();
    const auto upload = [&](const QString &url) {
        QJsonObject json {{"provider", "dablo"}, {"userid", "u1"}, {"roomid", room}, {"url", url}};
        emit manager()->currentChannel()->signal_onScanQRCodeUpload(
            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    };
    LogCapture log;
    // Covers other schemes, a web scheme without a host, a bare file name and an empty text.
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "http://", "ftp://h/p.png", "p.png", ""})
        upload(QString::fromLatin1(bad));
    upload("https://img.example/p.png");
    // The good address is uploaded last. Had one of the earlier ones been let through, it would be
    // the first entry of the spy, and the count or the comparison below would show it.
    ASSERT_TRUE(waitUntil([&] { return inserted.count() == 1; }));
    EXPECT_EQ(inserted.at(0).at(0).toString(), "https://img.example/p.png");
    EXPECT_TRUE(log.contains("not a web address, dropped:file:///etc/passwd"));
    // The scheme is matched without regard to case, so an upper-case "HTTP" is accepted too.
    upload("HTTP://img.example/q.png");
    ASSERT_TRUE(waitUntil([&] { return inserted.count() == 2; }));
}

TEST_F(MsgChannelManagerTest, CarrierEventsReachTheMainThreadAndOutOfRoomAreIgnored)
{
    joinClass();
    enter();
    login();
    QSignalSpy members(NotificationCenter::instance(), &NotificationCenter::signal_memberCountChanged);
    QThread *seen = nullptr;
    QObject scope;
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_memberCountChanged, &scope,
                     [&](int) { seen = QThread::currentThread(); });
    LogCapture log;
    fake()->fromNetworkThread([](MsgChannelNotify *, OnlineMembersNotify *m) { m->onMemberChanged(5); });
    ASSERT_TRUE(waitUntil([&] { return members.count() == 1; }));
    EXPECT_EQ(members.at(0).at(0).toInt(), 5);
    EXPECT_EQ(seen, QThread::currentThread());
    // Joining the matches and comparing the whole text checks two things at once: the value logged
    // and that it was logged only once.
    EXPECT_EQ(log.messagesWith("channellog:onMemberChanged:").join("\n").toStdString(), "channellog:onMemberChanged:5");

    manager()->leaveRoom();
    QSignalSpy comming(manager()->getChannelSignals(), &ChannelSignals::streamComming);
    // After leaving, the carrier object still exists and can still emit; it is the manager that
    // has to ignore it.
    emit manager()->currentChannel()->signal_onReciveStream("stream", "{}", "t1", true);
    emit manager()->currentChannel()->signal_onMemberChanged(6);
    // Out of the room no marker passes the carrier's path: a tick queued after what the manager
    // would have deferred fires after it.
    bool ticked = false;
    QTimer::singleShot(0, &scope, [&] { ticked = true; });
    ASSERT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_EQ(comming.count(), 0);
    // Still the single change to 5 from before leaving; the 6 must not be announced.
    EXPECT_EQ(members.count(), 1);
}

} // namespace

namespace {

TEST_F(MsgChannelManagerTest, ALongWaitForTheLoginLosesNoMessage)
{
    // A carrier that takes long to log in while the class goes on: every message, the last class
    // notice too, leaves at the login, in order.
    constexpr int kWaiting = 6000;
    joinClass();
    enter();
    for (int i = 0; i < kWaiting; ++i)
        manager()->sendStreamMsg(QStringLiteral("{\"n\":%1}").arg(i));
    manager()->makeClassEndMsg("app1", "c1_7", "u1");
    // Messages 0 to 5999 and the class notice make 6001 waiting entries, so the cache neither
    // refuses new ones nor pushes out old ones at this size.
    EXPECT_EQ(manager()->cachedMessageCount(), kWaiting + 1);
    login();
    const QStringList out = sends();
    // An ASSERT, as the entries are indexed next. With the size right, number 0 at the front, 5999
    // at index 5999 and the notice last show that nothing was cut from either end.
    ASSERT_EQ(out.size(), kWaiting + 1);
    EXPECT_EQ(out.first(), "send stream|{\"n\":0}||0|0");
    EXPECT_EQ(out[kWaiting - 1], QStringLiteral("send stream|{\"n\":%1}||0|0").arg(kWaiting - 1));
    EXPECT_TRUE(out.last().startsWith("send class|{")) << out.last().toStdString();
    EXPECT_EQ(manager()->cachedMessageCount(), 0);
}

} // namespace
