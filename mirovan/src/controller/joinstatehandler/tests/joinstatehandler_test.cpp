// The join state handler: the overall result of the media, channel, whiteboard and document
// recovery joins, the time-outs on a controllable clock, and the waiting and failure toasts.
#include "controller/joinstatehandler/JoinStateHandler.h"

#include "controller/connectstatehandler/ConnectStateHandler.h"
#include "model/ClassEntry.h"
#include "mirovan/ReportBeacons.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "view/common/toasttip/TipBarBase.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLabel>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace contexttest;

namespace {

// Drives the process-wide handler with a hand-moved clock and records the signals it causes. The
// handler outlives each test, so SetUp and TearDown both reset it; flags left by one test would
// otherwise change the results of the next.
class JoinStateHandlerTest : public ContextFixture
{
protected:
    JoinStateHandler *handler = JoinStateHandler::instance();
    std::unique_ptr<MainWindow> mainWindow;
    // Stands still until a test assigns it, so no join times out by itself however slowly the test
    // runs.
    QDateTime clock = QDateTime::fromString("2024-03-05 09:00:00", "yyyy-MM-dd hh:mm:ss");
    QList<int> results;
    QList<bool> disconnects;
    QList<QVariantMap> reports;
    QList<QMetaObject::Connection> connections;
    // Counts the handler's reads of the clock, which is how runChecks knows that a check has taken
    // place.
    int clockReads = 0;

    void SetUp() override
    {
        ContextFixture::SetUp();
        FrequencyFilter::instance()->clear();
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->resize(1000, 600);
        // Toasts appear once a class board has attached the manager to its window.
        ToastTipManager::instance()->attach(mainWindow.get(), 0, 0);
        ToastTipManager::instance()->setReady();
        JoinStateHandler::Timing timing;
        timing.now = [this] {
            ++clockReads;
            return clock;
        };
        // Milliseconds in place of the default 2, 3 and 10 seconds, so the tests that wait for
        // real timers stay short.
        timing.checkIntervalMs = 5;
        timing.recoverFailedMs = 30;
        timing.recoverWaitMs = 40;
        handler->setTiming(timing);
        handler->reset();
        ConnectStateHandler::instance()->reset();
        NotificationCenter *center = NotificationCenter::instance();
        // These lambdas have no context object, so Qt would not drop them when the fixture goes.
        // Their handles are kept for TearDown.
        connections << QObject::connect(center, &NotificationCenter::signal_stop_join_waiting,
                                        [this](eJoinStateResult code) { results.append(code); })
                    << QObject::connect(center, &NotificationCenter::signal_net_disconnect,
                                        [this](bool down) { disconnects.append(down); })
                    << QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage,
                                        [this](const QString &mUrl) { reports.append(beaconFields(mUrl)); });
        start();
        signIn(QStringLiteral("teacher"));
        // Status 0 is a class in which joins are followed; a later test sets status 3 and expects
        // silence.
        enterClass({{"id", "c1"}, {"status", 0}});
    }
    void TearDown() override
    {
        // Dropped before the resets below. Some tests connect lambdas that capture their own local
        // lists, and those lists are gone by now.
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        handler->reset();
        // The injected clock captures this fixture, so the handler must not keep it once the
        // fixture is destroyed.
        handler->setTiming({});
        ConnectStateHandler::instance()->reset();
        ToastTipManager::instance()->reset();
        mainWindow.reset();
        ContextFixture::TearDown();
    }

    // Lets the running join checks read the clock twice more.
    void runChecks()
    {
        // After two more reads at least one check has run to its end with the clock as the test
        // last set it. A failed ASSERT in this helper returns from the helper only, not from the
        // calling test.
        const int until = clockReads + 2;
        ASSERT_TRUE(qortest::waitUntil([&] { return clockReads >= until; }));
    }
    // Waits until the handler's timers have all stopped, after which no late result can come.
    void timersStopped()
    {
        // Asks the dispatcher of the current thread, so it relies on the handler living in the
        // test's thread.
        ASSERT_TRUE(qortest::waitUntil(
            [this] { return QAbstractEventDispatcher::instance()->registeredTimers(handler).isEmpty(); }));
    }

    // The texts of the open toasts, top to bottom.
    QStringList toasts() const
    {
        // A toast closed through deleteLater stays a child of the window until its deferred delete
        // is delivered, and would still be counted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<TipBarBase *> tips = mainWindow->findChildren<TipBarBase *>();
        // Uses isHidden because the child of a window that is not shown is invisible without being
        // hidden; isVisible would then miss open toasts.
        tips.erase(std::remove_if(tips.begin(), tips.end(), [](TipBarBase *tip) { return tip->isHidden(); }),
                   tips.end());
        // findChildren does not follow the screen position, so the order from top to bottom has to
        // be made here.
        std::sort(tips.begin(), tips.end(), [](TipBarBase *a, TipBarBase *b) { return a->y() < b->y(); });
        QStringList texts;
        for (TipBarBase *tip : tips) {
            QString shown;
            // The last label with text wins. A toast without any text still adds an empty entry,
            // so the number of toasts stays right.
            for (QLabel *label : tip->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    shown = label->text();
            }
            texts.append(shown);
        }
        return texts;
    }
    static QString text(const char *key)
    {
        const QString shown = UISettings::instance()->getString(key);
        // A key without a string stands for itself, so two missing strings do not compare as
        // equal.
        return shown.isEmpty() ? QString::fromLatin1(key) : shown;
    }
};

// One value for each handler call, so a scenario can be written as a plain list of steps.
enum Step { AvStart, ChannelStart, VirovovuStart, RecoverStart, AvOk, AvFail, ChannelOk, ChannelFail, VirovovuOk,
            VirovovuFail, RecoverOk, RecoverFail };

void run(JoinStateHandler *handler, Step step)
{
    switch (step) {
    case AvStart: handler->startAvJoin(); break;
    case ChannelStart: handler->startChannelJoin(); break;
    case VirovovuStart: handler->startVirovovuJoin(); break;
    case RecoverStart: handler->startRecoverDoc(); break;
    case AvOk: handler->avJoinFinished(true); break;
    case AvFail: handler->avJoinFinished(false); break;
    case ChannelOk: handler->channelJoinFinished(true); break;
    case ChannelFail: handler->channelJoinFinished(false); break;
    case VirovovuOk: handler->virovovuJoinFinished(true); break;
    case VirovovuFail: handler->virovovuJoinFinished(false); break;
    case RecoverOk: handler->recoverDocFinished(true); break;
    case RecoverFail: handler->recoverDocFinished(false); break;
    }
}

// Compares the results right after the last step, without running the event loop, so only what the
// calls announce directly is counted. That is why failed document recovery lists just 6 here,
// while the success that follows by timer has its own test.
TEST_F(JoinStateHandlerTest, ResultsOfTheJoinsInOrder)
{
    struct Case
    {
        const char *name;
        QList<Step> steps;
        QList<int> results;
    };
    // The codes as the cases use them: 0 success, 1 media, 2 channel, 3 whiteboard, 6 document
    // recovery. When both channel and whiteboard fail, the order picks the second code: channel
    // first gives 2 and then 4, whiteboard first gives 3 and then 5. A media failure gives 1
    // whatever the channel did before.
    const Case cases[] = {
        {"media and channel without whiteboard", {AvStart, ChannelStart, AvOk, ChannelOk}, {0}},
        {"the whiteboard counts once started", {AvStart, ChannelStart, VirovovuStart, AvOk, ChannelOk}, {}},
        {"all three", {AvStart, ChannelStart, VirovovuStart, AvOk, ChannelOk, VirovovuOk}, {0}},
        {"a repeated success announces nothing more", {AvStart, ChannelStart, AvOk, ChannelOk, AvOk, ChannelOk}, {0}},
        {"media failed", {AvStart, ChannelStart, AvFail}, {1}},
        {"channel failed", {AvStart, ChannelStart, ChannelFail}, {2}},
        {"whiteboard failed", {VirovovuStart, VirovovuFail}, {3}},
        {"channel then whiteboard", {ChannelStart, VirovovuStart, ChannelFail, VirovovuFail}, {2, 4}},
        {"whiteboard then channel", {ChannelStart, VirovovuStart, VirovovuFail, ChannelFail}, {3, 5}},
        {"media wins over the channel", {AvStart, ChannelStart, ChannelFail, AvFail}, {2, 1}},
        {"media failure stays first", {AvStart, ChannelStart, AvFail, ChannelFail}, {1, 1}},
        {"a later success moves on", {AvStart, ChannelStart, AvOk, ChannelFail, ChannelOk}, {2, 0}},
        {"a failure after success is overridden", {AvStart, ChannelStart, AvOk, ChannelOk, AvFail}, {0}},
        {"document recovery succeeded", {RecoverStart, AvStart, ChannelStart, AvOk, ChannelOk, RecoverOk}, {0}},
        {"document recovery done first", {RecoverStart, RecoverOk, AvStart, ChannelStart, AvOk, ChannelOk}, {0}},
        {"document recovery failed", {RecoverStart, AvStart, ChannelStart, AvOk, ChannelOk, RecoverFail}, {6}},
        {"finishes without a start", {ChannelFail, VirovovuFail}, {}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Without this the started and ok flags of one case would carry over; the first case ends
        // in full success.
        handler->reset();
        results.clear();
        for (Step step : item.steps)
            run(handler, step);
        EXPECT_EQ(results, item.results);
    }
}

// A failed recovery delays the success but does not prevent it: 6 comes at once, and 0 follows
// from a timer.
TEST_F(JoinStateHandlerTest, DocumentRecoveryFailureIsFollowedBySuccess)
{
    QList<bool> operate;
    connections << QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_enable_user_operate,
                                    [&](bool on) { operate.append(on); });
    for (Step step : {RecoverStart, AvStart, ChannelStart, AvOk, ChannelOk, RecoverFail})
        run(handler, step);
    EXPECT_EQ(results, QList<int>({6}));
    // Both changes have been signalled by the time the steps return, so user operation is enabled
    // again before the final success arrives.
    EXPECT_EQ(operate, QList<bool>({false, true}));
    // Searches the whole list, since the joins may send other reports before or after this one.
    bool reported = false;
    for (const QVariantMap &fields : reports)
        reported = reported || (fields.value("module") == "common" && fields.value("code") == "8");
    EXPECT_TRUE(reported);
    ASSERT_TRUE(qortest::waitUntil([this] { return results.size() == 2; }));
    EXPECT_EQ(results, QList<int>({6, 0}));
}

// Neither recovery step is run, so a timer has to supply the missing answer. The outcome is then
// the same as for a reported failure, 6 followed by 0.
TEST_F(JoinStateHandlerTest, UnansweredDocumentRecoveryCountsAsFailed)
{
    for (Step step : {RecoverStart, AvStart, ChannelStart, AvOk, ChannelOk})
        run(handler, step);
    // Media and channel are both joined here, yet the success is held back while the recovery is
    // still open.
    EXPECT_TRUE(results.isEmpty());
    ASSERT_TRUE(qortest::waitUntil([this] { return results.size() == 2; }));
    EXPECT_EQ(results, QList<int>({6, 0}));
}

// A join times out once more whole seconds than the limit have passed. For media with a limit of
// 30, neither 30 s nor 30.999 s is enough and 31 s is; for the whiteboard with 50 it takes 51 s.
TEST_F(JoinStateHandlerTest, JoinsTimeOutAfterWholeSeconds)
{
    struct Case
    {
        const char *name;
        Step start;
        int limitSeconds;
        int code;
    };
    const Case cases[] = {
        {"media", AvStart, 30, 1},
        {"whiteboard", VirovovuStart, 50, 3},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        handler->reset();
        results.clear();
        reports.clear();
        const QDateTime begin = clock;
        run(handler, item.start);
        clock = begin.addSecs(item.limitSeconds);
        // The clock has to be read at this value before the next jump, or the boundary would pass
        // untested.
        runChecks();
        EXPECT_TRUE(results.isEmpty());
        // For media this is 30 * 1000 + 999 = 30999 ms, which still counts as 30 whole seconds.
        clock = begin.addMSecs(item.limitSeconds * 1000 + 999);
        runChecks();
        EXPECT_TRUE(results.isEmpty());
        clock = begin.addSecs(item.limitSeconds + 1);
        ASSERT_TRUE(qortest::waitUntil([this] { return !results.isEmpty(); }));
        // One time-out, one result: the check timer stops.
        timersStopped();
        EXPECT_EQ(results, QList<int>({item.code}));
        EXPECT_FALSE(reports.isEmpty());
        clock = begin;
    }
    // Each case clears the list first, so this looks at the report of the whiteboard, the last
    // case.
    EXPECT_EQ(reports.last().value("message"), "timeout");
}

TEST_F(JoinStateHandlerTest, ASucceededJoinDoesNotTimeOut)
{
    run(handler, AvStart);
    run(handler, VirovovuStart);
    run(handler, AvOk);
    run(handler, VirovovuOk);
    // Well past both limits, 30 and 50 seconds, so a check still running would report a time-out.
    clock = clock.addSecs(120);
    timersStopped();
    // There is no success either, because the channel was never joined.
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(JoinStateHandlerTest, NothingHappensOutsideAWaitingOrRunningClass)
{
    // Changes the status of the class entered in SetUp, so the handler finds a current class but
    // one it must not act on.
    context()->getCurrentClass()->setStatus(3);
    QList<int> waiting;
    connections << QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_start_join_waiting,
                                    [&] { waiting.append(1); });
    handler->startShowWaitingTip();
    for (Step step : {AvStart, ChannelStart, VirovovuStart, ChannelFail, VirovovuFail, AvFail, RecoverStart})
        run(handler, step);
    // If one of the starts had set a check going, this jump would make it time out and leave a
    // result.
    clock = clock.addSecs(120);
    timersStopped();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(waiting.isEmpty());
    EXPECT_TRUE(toasts().isEmpty());

    // The second half has no current class at all, and a start and a failure must be just as
    // silent.
    context()->clearCurentClass();
    run(handler, AvStart);
    run(handler, AvFail);
    EXPECT_TRUE(results.isEmpty());
}

// Follows one toast through its life: the waiting text gives way to the channel failure, then to
// the media failure, and full success closes it.
TEST_F(JoinStateHandlerTest, WaitingToastShowsTheFailureAndClosesOnSuccess)
{
    handler->startShowWaitingTip();
    EXPECT_EQ(toasts(), QStringList{text("waitingconnect")});
    run(handler, AvStart);
    run(handler, ChannelStart);
    run(handler, ChannelFail);
    EXPECT_EQ(toasts(), QStringList{text("channelconnectfailed")});
    run(handler, AvFail);
    // Still a single entry: the media failure takes the place of the channel text and does not
    // open a second toast.
    EXPECT_EQ(toasts(), QStringList{text("streamInitFailed")});
    run(handler, AvOk);
    // Media has recovered but the channel is still failed, so no new result is announced yet.
    EXPECT_EQ(results, QList<int>({2, 1}));
    run(handler, ChannelOk);
    EXPECT_EQ(results, QList<int>({2, 1, 0}));
    EXPECT_TRUE(toasts().isEmpty());

    // Full success starts the reconnect watch.
    ConnectStateHandler::instance()->onVirovovuDisconnect();
    EXPECT_EQ(disconnects, QList<bool>({true}));
}

// When channel and whiteboard both fail, the second failure gets a toast of its own below the
// first, and the success of that second join closes only this one.
TEST_F(JoinStateHandlerTest, DoubleFailureToastClosesWhenThatJoinSucceeds)
{
    handler->startShowWaitingTip();
    for (Step step : {ChannelStart, VirovovuStart, ChannelFail, VirovovuFail})
        run(handler, step);
    EXPECT_EQ(toasts(), QStringList({text("channelconnectfailed"), text("virovovuconnectfailed")}));
    run(handler, VirovovuOk);
    EXPECT_EQ(toasts(), QStringList({text("channelconnectfailed")}));

    // The reset forgets the toast ids but leaves the toasts open, so the channel text of the first
    // half stays on screen.
    handler->reset();
    for (Step step : {ChannelStart, VirovovuStart, VirovovuFail, ChannelFail})
        run(handler, step);
    const QStringList before = toasts();
    // One is left from the first half and one was opened for the channel as the second failure.
    EXPECT_EQ(before.count(text("channelconnectfailed")), 2);
    run(handler, ChannelOk);
    // Only the newer toast is closed; the handler no longer holds the id of the older one.
    EXPECT_EQ(toasts().count(text("channelconnectfailed")), 1);
}

TEST_F(JoinStateHandlerTest, ResetLeavesTheToastsAndStopsTheTimers)
{
    handler->startShowWaitingTip();
    run(handler, AvStart);
    handler->reset();
    EXPECT_EQ(toasts(), QStringList{text("waitingconnect")});
    // The media join was started before the reset, so a check that survived it would time out now.
    clock = clock.addSecs(120);
    timersStopped();
    EXPECT_TRUE(results.isEmpty());
    // Success after the reset no longer knows the waiting toast.
    for (Step step : {AvStart, ChannelStart, AvOk, ChannelOk})
        run(handler, step);
    EXPECT_EQ(results, QList<int>({0}));
    EXPECT_EQ(toasts(), QStringList{text("waitingconnect")});
}

} // namespace
