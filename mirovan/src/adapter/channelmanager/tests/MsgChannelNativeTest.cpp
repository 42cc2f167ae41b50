// The native carrier: its listener calls become carrier signals on the main thread, the retry
// ladder of a failed first login, and a real login through the signalling library.
#include "ChannelTestSupport.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/channelnative/MsgChannelNativeNotify.h"

#include "SignallingServer.h"
#include "TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using channeltest::ChannelFixture;
using qortest::LogCapture;
using qortest::waitUntil;

// Drives a MsgChannelNative against a FakeChannel from two sides. Calls on the carrier show up as
// text lines in the fake's call list, and listener calls made through fromNetworkThread come back
// as carrier signals, log lines or further calls on the fake. The answers are asynchronous, so
// spies and log captures are set up before the trigger and the test then waits on a condition.
// That something does not happen is shown by waiting for a later event that must come after it.
// Two tests swap the library functions and then build a carrier of their own.
class MsgChannelNativeTest : public ChannelFixture
{
protected:
    // The order matters: the class is joined and the host line set before the carrier is built,
    // and the fake is looked up only once the carrier exists. If no fake is current, the fatal
    // assertion keeps the test body from running with a null pointer.
    void SetUp() override
    {
        ChannelFixture::SetUp();
        joinClass();
        HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
        carrier = std::make_unique<MsgChannelNative>(nullptr);
        fake = FakeChannel::current();
        ASSERT_NE(fake, nullptr);
    }

    // The carrier goes before the base fixture is torn down. HostUrlCenter is shared by the whole
    // process, so the line is set back here as well; otherwise a test that moved to another line
    // would leave that choice to whatever runs next.
    void TearDown() override
    {
        carrier.reset();
        HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
        ChannelFixture::TearDown();
    }

    // Reports a failed login the way the library would, off the main thread. The carrier's
    // reaction comes later, so callers wait for its effect instead of checking straight after. In
    // these tests code 2 is final, while code 3 is retried.
    void failLogin(int code)
    {
        fake->fromNetworkThread([code](MsgChannelNotify *n, OnlineMembersNotify *) { n->loginFailed(code); });
    }

    std::unique_ptr<MsgChannelNative> carrier;
    // Not owned here; set anew for each test after the carrier is built.
    FakeChannel *fake = nullptr;
};

// Each send becomes one recorded line with its arguments joined by "|" and a bool written as 1 or
// 0: the first call, with "u2", "1" and true, ends in "|u2|1|1". The whole list is compared, so
// the order counts and an extra call fails the test. The accented letters show that text outside
// ASCII gets through.
TEST_F(MsgChannelNativeTest, SendsMapOntoTheChannel)
{
    EXPECT_TRUE(carrier->sendStreamByChannel("stream", "{\"api\":\"é\"}", "u2", "1", true));
    EXPECT_TRUE(carrier->sendStreamByChannel("class", "{}", "", "0", false));
    EXPECT_TRUE(carrier->sendRewardByChannel("award_new", "{\"n\":1}", ""));
    carrier->sendLowQualityMsg("netquality", "{}", "u3");
    carrier->sendOnlineMembeListReq(0, 50);
    carrier->sendLargeClassMemberSearchReq("Zoë");
    EXPECT_EQ(fake->calls(), (QStringList{"send stream|{\"api\":\"é\"}|u2|1|1", "send class|{}||0|0",
                                         "award award_new|{\"n\":1}|", "netstate netquality|{}|u3", "members 0|50",
                                         "search Zoë"}));
}

TEST_F(MsgChannelNativeTest, WithoutAChannelObjectSendsFailAndLog)
{
    // The null functions must be in place before the next line builds the carrier, which then has
    // no channel object to send through.
    MsgChannelNative::setLibrary({nullptr, nullptr});
    MsgChannelNative bare(nullptr);
    LogCapture log;
    EXPECT_FALSE(bare.sendStreamByChannel("stream", "{}", "", "0", false));
    EXPECT_FALSE(bare.sendRewardByChannel("award_new", "{}", ""));
    // These three return nothing; it is enough that they get through without a channel object.
    bare.sendLowQualityMsg("netquality", "{}", "");
    bare.enterRoom();
    bare.reset();
    EXPECT_TRUE(log.contains("channellog::MsgChannelNative::sendStreamByChannel:mChannelInner is empty"));
    EXPECT_TRUE(log.contains("channellog::MsgChannelNative::sendRewardByChannel:mChannelInner is empty"));
}

TEST_F(MsgChannelNativeTest, EnterRoomUsesTheSecureAddressOnceItWorkedAndLogsNoSecret)
{
    LogCapture log;
    carrier->enterRoom();
    ASSERT_EQ(fake->callsStartingWith("enterRoom").size(), 1);
    // Drops the 10 characters of "enterRoom " and leaves the configuration text alone.
    const QString config = fake->callsStartingWith("enterRoom ").first().mid(10);
    EXPECT_TRUE(config.contains("\"address\":\"http://127.0.0.1:9/\"")) << config.toStdString();
    EXPECT_TRUE(config.contains("\"token\":\"tok\""));
    EXPECT_TRUE(config.contains("\"senderListener\":2")) << config.toStdString();  // our listener is the extended one, second version
    EXPECT_TRUE(log.contains("channellog::connect with http address:http://127.0.0.1:9/"));
    // The closing quote is part of the search: it finds the token's value, tok", but not the
    // harmless key "token", which would otherwise fail the check.
    EXPECT_FALSE(log.contains("tok\"")) << log.text().toStdString();

    // A login over the secure address is remembered for the user.
    StateLocalSaver::saveDataBindUser("key_use_https_channel", "true", true);
    // The address is chosen on entry, so the room has to be left and entered again before the
    // saved flag shows. The first entry stays in the fake's list, which is why the last one is
    // read below.
    carrier->reset();
    carrier->enterRoom();
    EXPECT_TRUE(carrier->usesSecureAddress());
    EXPECT_TRUE(fake->callsStartingWith("enterRoom ").last().contains("\"address\":\"https://127.0.0.1:9/\""));
    EXPECT_TRUE(log.contains("channellog::connect with https address:https://127.0.0.1:9/"));
}

// Without a server address the configuration is empty; it still goes to the library, which
// refuses it, and the log shows it empty.
TEST_F(MsgChannelNativeTest, AnEmptyConfigurationIsPassedOnAndLoggedEmpty)
{
    // Both addresses are cleared, so that the backup cannot stand in for the missing main one.
    context()->setConfigValue("imserverUrl", "");
    context()->setConfigValue("imserverUrlbackup", "");
    LogCapture log;
    carrier->enterRoom();
    EXPECT_EQ(fake->callsStartingWith("enterRoom"), QStringList{"enterRoom "});
    // The matching lines are joined and compared as a whole, so there must be exactly one and it
    // must end right after the colon.
    EXPECT_EQ(log.messagesWith("MsgChannelNative::enterRoom:").join("\n").toStdString(),
              "channellog::MsgChannelNative::enterRoom:");
}

// Only a login over the secure address makes the user's next entry start there.
TEST_F(MsgChannelNativeTest, ALoginOverTheSecureAddressIsRememberedForTheUser)
{
    carrier->enterRoom();
    int handled = 0;
    // Connected after the carrier's own slot, so it runs once that slot has.
    QObject::connect(carrier.get(), &MsgChannelNative::signal_innerLoginResponse, carrier.get(), [&] { ++handled; });
    // Takes the total number of logins handled so far, not the number to add: the first call waits
    // for 1, the second for 2. Once it returns true, the carrier's own slot has run and the saved
    // flag can be read.
    auto logIn = [&](int count) {
        fake->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->loginResponse(); });
        return waitUntil([&] { return handled == count; });
    };
    ASSERT_TRUE(logIn(1));
    // The first login went over the plain address, so nothing may be saved yet.
    EXPECT_EQ(StateLocalSaver::getDataBindUser("key_use_https_channel"), "");

    // A retried failure is what moves the carrier to the secure address; the move comes after a
    // delay, hence the wait before the second login.
    failLogin(3);
    ASSERT_TRUE(waitUntil([&] { return carrier->usesSecureAddress(); }, 10000));
    ASSERT_TRUE(logIn(2));
    EXPECT_EQ(StateLocalSaver::getDataBindUser("key_use_https_channel"), "true");
}

TEST_F(MsgChannelNativeTest, ListenerCallsArriveOnTheMainThread)
{
    QSignalSpy display(carrier.get(), &MsgChannelBase::signal_onDisplayClassOperate);
    QSignalSpy stream(carrier.get(), &MsgChannelBase::signal_onReciveStream);
    QSignalSpy pong(carrier.get(), &MsgChannelBase::signal_onPong);
    QSignalSpy search(carrier.get(), &MsgChannelBase::signal_onRecvSearchResultData);
    QThread *seen = nullptr;
    QObject::connect(carrier.get(), &MsgChannelBase::signal_onReciveStream, carrier.get(),
                     [&] { seen = QThread::currentThread(); });
    // The listener is taken as MsgChannelNotifyFrom here because onReciveStreamFrom, the call that
    // names a sender, is needed beside the plain onReciveStream.
    fake->fromNetworkThread([](MsgChannelNotifyFrom *n, OnlineMembersNotify *m) {
        n->onDisplayClassOperate("start", "1700000000.25");
        n->onDisplayClassOperate("end", "1700000001");
        n->onReciveStream("stream", nullptr);
        n->onReciveStreamFrom("stream", "{}", "t1");
        n->onPong(37);
        m->onRecvSearchResult("[1]");
    });
    ASSERT_TRUE(waitUntil([&] { return display.count() == 2 && stream.count() == 2 && pong.count() == 1; }));
    // The time is cut to whole seconds: "1700000000.25" arrives as "1700000000", while
    // "1700000001", which has no fraction, stays as it was.
    EXPECT_EQ(display.at(0).at(1).toString(), "1700000000");
    EXPECT_EQ(display.at(1).at(1).toString(), "1700000001");
    // The null text passed to onReciveStream arrives as an empty string.
    EXPECT_EQ(stream.at(0).at(1).toString(), "");
    EXPECT_EQ(stream.at(0).at(2).toString(), "");  // a host call without a sender names none
    EXPECT_FALSE(stream.at(0).at(3).toBool());     // and says it cannot
    EXPECT_EQ(stream.at(1).at(2).toString(), "t1");
    EXPECT_TRUE(stream.at(1).at(3).toBool());
    EXPECT_EQ(pong.at(0).at(0).toString(), "37");
    EXPECT_TRUE(waitUntil([&] { return search.count() == 1 && seen; }));
    EXPECT_EQ(seen, QThread::currentThread());
}

// A number in a channel log line follows its label directly, so the line reads as one value.
TEST_F(MsgChannelNativeTest, LoggedNumbersFollowTheirLabels)
{
    carrier->enterRoom();
    QSignalSpy failed(carrier.get(), &MsgChannelBase::signal_loginFailed);
    LogCapture log;
    fake->fromNetworkThread([](MsgChannelNotifyFrom *n, OnlineMembersNotify *m) {
        n->onPong(37);
        m->onMemberChanged(5);
        // Sent last, with a final code, so that its failure signal can end the wait without a
        // retry delay.
        n->loginFailed(2);
    });
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    const struct
    {
        const char *label;
        const char *line;
    } cases[] = {
        {"::onPong:", "channellog::MsgChannelNofify::onPong:37"},
        {"::onMemberChanged:", "channellog::MsgChannelNofify::onMemberChanged:5"},
        {"MsgChannelNofify::loginFailed:", "channellog::MsgChannelNofify::loginFailed:2"},
        {"slot_onInnerLoginFailed:code:", "channellog::slot_onInnerLoginFailed:code:2"},
        {"channellog::server-connect-failed:", "channellog::server-connect-failed:2"},
    };
    // Joining all matches also catches a line written twice, and a space after the label would
    // differ too: "onPong: 37" is not "onPong:37".
    for (const auto &c : cases)
        EXPECT_EQ(log.messagesWith(c.label).join("\n").toStdString(), c.line);
}

TEST_F(MsgChannelNativeTest, FinalFailureCodesGiveUpAtOnce)
{
    carrier->enterRoom();
    QSignalSpy failed(carrier.get(), &MsgChannelBase::signal_loginFailed);
    // A final code is reported without a retry, with the code appended to the reason: 2 gives
    // "server-connect-failed-2".
    failLogin(2);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "server-connect-failed-2");
    // A retried failure's reconnection to another address, due after any the final one could
    // have scheduled, marks the wait.
    context()->setConfigValue("imserverUrl", "http://127.0.0.3:9/");
    failLogin(3);
    ASSERT_TRUE(waitUntil([&] { return fake->callsStartingWith("reconnect").contains("reconnect https://127.0.0.3:9/"); },
                          MsgChannelNative::kReconnectDelayMs + 10000));
    // Exactly one reconnection, the one code 3 asked for; a second entry would mean that the final
    // failure had scheduled its own.
    EXPECT_EQ(fake->callsStartingWith("reconnect"), QStringList{"reconnect https://127.0.0.3:9/"});
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(MsgChannelNativeTest, FailedFirstLoginTriesSecureAddressThenOtherLinesThenGivesUp)
{
    carrier->enterRoom();
    QSignalSpy failed(carrier.get(), &MsgChannelBase::signal_loginFailed);
    const QString lines[] = {"https://127.0.0.1:9/", "https://127.0.0.2:9/", "https://127.0.0.1:9/"};
    for (int i = 0; i < MsgChannelNative::kMaxLoginRetries; ++i) {
        failLogin(3);
        // Each reconnection is awaited before the next failure is sent, so every failure meets the
        // ladder one step further on.
        ASSERT_TRUE(waitUntil([&] { return fake->callsStartingWith("reconnect").size() == i + 1; }, 10000)) << i;
        EXPECT_EQ(fake->callsStartingWith("reconnect").last(), "reconnect " + lines[i]);
        EXPECT_EQ(failed.count(), 0);
    }
    // The retries are used up, so this failure is reported instead of starting another
    // reconnection. The reason text is matched letter for letter, odd spelling included.
    failLogin(3);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "server-connect-failed-try-excedd-maxcount");
}

TEST_F(MsgChannelNativeTest, AfterOneLoginFailuresAlwaysReconnectAndResetCancelsAWaitingOne)
{
    carrier->enterRoom();
    // One successful login lifts the retry limit for this visit.
    fake->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->loginResponse(); });
    QSignalSpy failed(carrier.get(), &MsgChannelBase::signal_loginFailed);
    // Five failures in a row, more than the ladder of a first login allows, and each must bring
    // its own reconnection.
    for (int i = 0; i < 5; ++i)
        failLogin(3);
    ASSERT_TRUE(waitUntil([&] { return fake->callsStartingWith("reconnect").size() == 5; }, 10000));
    EXPECT_EQ(failed.count(), 0);

    LogCapture log;
    failLogin(3);
    // This log line shows that the sixth failure was handled and its reconnection is now waiting;
    // resetting any earlier would leave nothing to cancel.
    ASSERT_TRUE(waitUntil([&] { return log.text().count("channellog::connect-failed:reconnect") == 1; }, 10000));
    carrier->reset();
    carrier->enterRoom(); // a new visit: the old visit's reconnection must not run in it
    // The new visit's own reconnection, due after the old one would have been, marks the wait.
    failLogin(3);
    ASSERT_TRUE(waitUntil([&] { return log.text().count("channellog::reconnect with https address:") == 1; },
                          MsgChannelNative::kReconnectDelayMs + 10000));
    // Five from the first visit and one from the second. A seventh would be the cancelled one
    // running after all.
    EXPECT_EQ(fake->callsStartingWith("reconnect").size(), 6);
}

TEST_F(MsgChannelNativeTest, TheWatchdogReportsABacklogFromTheFirstLoginOn)
{
    constexpr int kIntervalMs = 200;
    // Shortens the period before the login that starts the watchdog, so the report comes within
    // the test's wait.
    carrier->setWatchdogIntervalMs(kIntervalMs);
    carrier->enterRoom();
    fake->backlog = 2;
    LogCapture log;
    fake->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->loginResponse(); });
    EXPECT_TRUE(waitUntil([&] { return log.contains("channellog::send without ack exceed 500"); }, 20000));
    // Looking at the timers registered for the carrier gives the answer at once, without waiting
    // for a report that should not come.
    carrier->reset();
    // Stopped by reset: no watchdog period is left to report a backlog.
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(carrier.get()).isEmpty());
}

// The carrier through the real signalling library and the Node peer.
TEST_F(MsgChannelNativeTest, LogsInAndRelaysThroughTheSignallingLibrary)
{
    QString why;
    // The Node peer may not be available on every machine; the test is then skipped with the
    // reason, not failed.
    if (!qortest::SignallingServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    qortest::SignallingServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    context()->setConfigValue("imserverUrl", server.address());
    context()->setConfigValue("imserverUrlbackup", "");
    // Puts in the real library's functions before the carrier below is built; the fixture's own
    // carrier was built earlier.
    MsgChannelNative::setLibrary({&createChannelInterface, &releaseChannelInterface});
    MsgChannelNative real(nullptr);
    // Both spies are in place before the entry, so a quick answer cannot be missed.
    QSignalSpy login(&real, &MsgChannelBase::signal_loginResponse);
    QSignalSpy pushes(&real, &MsgChannelBase::signal_onServerPushMessage);
    real.enterRoom();
    ASSERT_TRUE(waitUntil([&] { return login.count() == 1; }, 20000));
    ASSERT_TRUE(real.sendStreamByChannel("stream", "{\"api\":\"hello\"}", "", "0", false));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QJsonValue &e : server.state().value("events").toArray()) {
                const QJsonObject event = e.toObject();
                // A JSON document holds only an object or an array at its top, so the value is
                // wrapped in an array to be turned into text whatever its type.
                const QByteArray data = QJsonDocument(QJsonArray{event.value("data")}).toJson(QJsonDocument::Compact);
                if (event.value("event") == "stream" && data.contains("hello"))
                    return true;
            }
            return false;
        },
        10000))
        << QJsonDocument(server.state()).toJson().toStdString();
    // A message the body says is the teacher's arrives with the sender the server names.
    QSignalSpy streams(&real, &MsgChannelBase::signal_onReciveStream);
    // The two senders differ on purpose: the body claims "t1" while the record's userid is "s7".
    // The signal must carry the body unchanged and name "s7".
    const QJsonObject record{{"message", "{\"senderId\":\"t1\"}"}, {"mtype", "stream"}, {"userid", "s7"},
                             {"uuid", "x1"}, {"unixtime", "1"}, {"role", "2"}};
    // The record is pushed as JSON text inside the data field, not as a nested object.
    server.control({{"action", "push"},
                    {"event", "stream"},
                    {"userid", "u1"},
                    {"data", QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))}});
    ASSERT_TRUE(waitUntil([&] { return streams.count() == 1; }, 10000));
    EXPECT_EQ(streams.at(0).at(1).toString(), "{\"senderId\":\"t1\"}");
    EXPECT_EQ(streams.at(0).at(2).toString(), "s7");
    server.control({{"action", "push"}, {"event", "force_exit"}, {"userid", "u1"}, {"data", QJsonObject()}});
    ASSERT_TRUE(waitUntil([&] { return pushes.count() == 1; }, 10000));
    EXPECT_EQ(pushes.at(0).at(0).toString(), "force_exit");
    // Leaves the room while the server, declared before the carrier and so destroyed after it, is
    // still running.
    real.reset();
}

} // namespace
