// The lesson replay of an ended class: the address request after the class-over mask, the
// answers for this class only, the channel chosen for the address, the large-class file names,
// a replay that waits for a minimised window, an expired replay leaving the class, the report of
// a failed address request and the one report of the wait until the replay loaded.
#include "view/tests/MainWindowFixture.h"

#include "mirovan/ReportBeacons.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/replayer/CPlayPosRecorder.h"
#include "view/replayer/Replayer.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace mainwindowtest;

namespace {

// The using-declarations open two ClassBoard members to the test body, so a test can build its own
// board, hand it a class and feed it an answer directly instead of going through the main window's
// page.
class ReplayBoard : public TeacherClassBoard
{
public:
    using TeacherClassBoard::TeacherClassBoard;
    using ClassBoard::replayVideoSuccessFromServerVideo;
    using ClassBoard::setCurrentClass;
};

// The first vodUrls entry equals replayServerUrl and the second does not. An address on /a
// therefore means the configured server was kept, while one on /b means a channel was chosen.
const char kStudentIni[] = R"({"appId":"app1","streamService":"rtc","startMode":"isolated",)"
                           R"("enableStudentRecord":"true","replayServerUrl":"http://127.0.0.1:9/a",)"
                           R"("vodUrls":"http://127.0.0.1:9/a;http://127.0.0.1:9/b"})";

// The tests play the server's part by emitting the signals of join, and read the outcome from the
// recorded requests, the toasts, the board and the configuration.
class ReplayTest : public MainWindowFixture
{
protected:
    // A student joining a class that ended before.
    ClassBoard *joinEndedClass(const char *appIni = kStudentIni)
    {
        startClient(appIni, "student");
        // Status 3 goes into both the join reply and the class entry, so the two sources agree
        // that the class is over.
        join->joinReply.status = 3;
        enterClass(classJson("c1", 3));
        // A gtest ASSERT cannot be used in a function that returns a value, so failure is passed
        // on as nullptr and each caller has to check it before touching the board.
        if (!joinAndWait())
            return nullptr;
        return window()->classRoomPage()->classBoard();
    }
    // The board's class with the replay view playing its replay.
    ClassBoard *replayEndedClass()
    {
        ClassBoard *board = joinEndedClass();
        // The request comes from a delayed step after the join, hence the long limit. The null
        // check stands first so that a failed join does not spend that time waiting.
        if (!board || !qortest::waitUntil([&] { return !join->replayRequests.isEmpty(); }, 20000))
            return nullptr;
        // The board is examined right after the emit, without a wait, so this relies on the answer
        // being handled synchronously.
        emit join->signal_getServerReplayVideoStatusSuccess("c1", "rec/77");
        return board->replayer() ? board : nullptr;
    }
};

} // namespace

TEST_F(ReplayTest, AnEndedClassAsksForItsReplayAndPlaysItOnTheChosenChannel)
{
    ClassBoard *board = joinEndedClass();
    ASSERT_NE(board, nullptr);
    // Set after the join and before the answer. Since replayServerUrl is /a, the /b address
    // expected below shows that this value was used.
    context()->setRuntimeValue("lastPlaybackChannelUrl", "http://127.0.0.1:9/b");
    EXPECT_EQ(board->maskTitle(), UISettings::instance()->getString("classOver"));
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("replayvediopreparing"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !join->replayRequests.isEmpty(); }, 20000));
    // The request carries the unique id and then the token, whereas the answers below name the
    // class as "c1". The two ids are not interchangeable.
    EXPECT_EQ(join->replayRequests.first(),
              (QStringList {context()->getCurrentClass()->getClassUniqueId(), context()->getCurrentUser()->getToken()}));

    // The spy exists before either answer, so the single signal counted at the end also shows that
    // the answer for "c2" announced nothing.
    QSignalSpy ready(NotificationCenter::instance(), &NotificationCenter::signal_classReplayReady);
    // Another class's answer changes nothing.
    emit join->signal_getServerReplayVideoStatusSuccess("c2", "rec/1");
    EXPECT_EQ(board->replayer(), nullptr);
    emit join->signal_getServerReplayVideoStatusSuccess("c1", "rec/77");
    ASSERT_NE(board->replayer(), nullptr);
    EXPECT_EQ(board->replayUrls(), QStringList {"http://127.0.0.1:9/b/rec/77.mp4"});
    // Choosing a channel also rewrites the configured server, so later readers of replayServerUrl
    // see /b and no longer the /a of the ini text.
    EXPECT_EQ(context()->getConfigValue("replayServerUrl"), "http://127.0.0.1:9/b");
    EXPECT_EQ(board->replayer()->classId(), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(board->replayer()->geometry(), board->rect());
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("replayvediopreparing"));
    EXPECT_EQ(ready.size(), 1);

    // Another channel: the same file on the new base, told to the replay view too.
    QSignalSpy channels(board, &ClassBoard::signal_playbackChannelChanged);
    emit NotificationCenter::instance()->signal_vodUrlChanged("http://127.0.0.1:9/a");
    // This has to be fatal, because first() below needs a non-empty list.
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(board->replayUrls(), QStringList {"http://127.0.0.1:9/a/rec/77.mp4"});
    EXPECT_EQ(channels.first().first().toStringList(), board->replayUrls());
    // The switch is stored under the same key that was set by hand above, which is where the board
    // finds its channel when an address arrives.
    EXPECT_EQ(context()->getRuntimeValue("lastPlaybackChannelUrl"), "http://127.0.0.1:9/a");

    // A class without video masks the content; the class is found by its unique id.
    emit board->replayer()->signal_noReplayVideo(context()->getCurrentClass());
    EXPECT_EQ(board->maskTitle(), UISettings::instance()->getString("classNoReplayVideo"));
}

TEST_F(ReplayTest, TheReplayToastsAndTheExpiryTipShowTheirOwnTextsInBothLanguages)
{
    UISettings *ui = UISettings::instance();
    ui->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
    ui->loadStrings(QStringLiteral(":/json/scripts/mutable-string-ch.json"), QStringLiteral("ch"));
    ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
    ui->loadStrings(QStringLiteral(":/json/scripts/mutable-string-en.json"), QStringLiteral("en"));
    // The expected texts are spelled out here rather than read from the tables, so an exchanged
    // key or language shows up as a failure.
    struct Case {
        const char *key;
        const char *chinese;
        const char *english;
    } cases[] = {{"replayvediopreparing", "视频正在缓冲中，请稍候...", "Video is buffering, please wait..."},
                 {"loadingStream", "视频正在整理，请稍后查看",
                  "Video is finishing. You can leave the classroom and check later"},
                 {"playbackVideoExpired", "本节课回放视频已过期", "This lesson playback video has expired"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ui->getString(c.key, QStringLiteral("ch")), QString::fromUtf8(c.chinese));
        EXPECT_EQ(ui->getString(c.key, QStringLiteral("en")), QString::fromUtf8(c.english));
    }
}

// The mask frame's geometry is in screen coordinates, so it does not travel with the window as a
// child widget would and has to be placed again after each move.
TEST_F(ReplayTest, TheReplaysMaskFollowsTheMovedWindow)
{
    ClassBoard *board = joinEndedClass();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return !join->replayRequests.isEmpty(); }, 20000));
    emit join->signal_getServerReplayVideoStatusSuccess("c1", "rec/77");
    ReplayerSpace::Replayer *replay = board->replayer();
    ASSERT_NE(replay, nullptr);
    ASSERT_NE(replay->maskFrame(), nullptr);
    const QPoint before = replay->mapToGlobal(QPoint(0, 0));
    window()->move(window()->pos() + QPoint(37, 23));
    // The window system may apply a move later than the call, so the new position is awaited
    // before the mask is compared with it.
    ASSERT_TRUE(qortest::waitUntil([&] { return replay->mapToGlobal(QPoint(0, 0)) != before; }));
    // Emitted by hand, so the check does not depend on when the window itself reports the move.
    emit window()->signal_windowMoved();
    EXPECT_EQ(replay->maskFrame()->geometry(), QRect(replay->mapToGlobal(QPoint(0, 0)), replay->size()));
}

TEST_F(ReplayTest, AChannelTheListDoesNotOfferLeavesTheReplayServer)
{
    ClassBoard *board = joinEndedClass();
    ASSERT_NE(board, nullptr);
    // The list offers only /a and /b. A remembered /c is passed over, the address keeps the /a
    // base and the configured server stays unchanged.
    context()->setRuntimeValue("lastPlaybackChannelUrl", "http://127.0.0.1:9/c");
    ASSERT_TRUE(qortest::waitUntil([&] { return !join->replayRequests.isEmpty(); }, 20000));
    emit join->signal_getServerReplayVideoStatusSuccess("c1", "rec/5");
    EXPECT_EQ(board->replayUrls(), QStringList {"http://127.0.0.1:9/a/rec/5.mp4"});
    EXPECT_EQ(context()->getConfigValue("replayServerUrl"), "http://127.0.0.1:9/a");
}

TEST_F(ReplayTest, WithoutServerRecordingNothingIsAskedAndNoToastShows)
{
    // This ini text has no enableStudentRecord, replay server or channel list, so the board has no
    // replay to expect.
    ClassBoard *board = joinEndedClass(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})");
    ASSERT_NE(board, nullptr);
    qortest::LogCapture log;
    EXPECT_FALSE(board->isReplayExpected());
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("replayvediopreparing"));
    // The delayed step runs and asks for nothing.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::replayVideoReady"); }, 20000));
    // Checked only after the step has logged its name: an empty list now means that it declined to
    // ask, not that it has yet to run.
    EXPECT_TRUE(join->replayRequests.isEmpty());
}

TEST_F(ReplayTest, AReplayForAMinimisedWindowWaitsUntilItIsMaximisedAgain)
{
    ClassBoard *board = joinEndedClass();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return !join->replayRequests.isEmpty(); }, 20000));
    window()->showMinimized();
    // Without a window that is really minimised the answer would open the replay at once, so the
    // test stops here if the platform ignored the request.
    ASSERT_TRUE(window()->isMinimized());
    emit join->signal_getServerReplayVideoStatusSuccess("c1", "rec/9");
    EXPECT_TRUE(board->isReplayPostponed());
    EXPECT_EQ(board->replayer(), nullptr);
    // Only the view is held back. The address is already worked out while the window is minimised,
    // so the later opening needs no second answer.
    EXPECT_EQ(board->replayUrls(), QStringList {"http://127.0.0.1:9/a/rec/9.mp4"});
    window()->showMaximized();
    // The state signal is emitted by hand, so the opening of the postponed replay can be checked
    // at once instead of after the window system's own event.
    emit window()->signal_windowStateChanged(Qt::WindowMaximized);
    ASSERT_NE(board->replayer(), nullptr);
    EXPECT_FALSE(board->isReplayPostponed());
    EXPECT_EQ(board->replayer()->classId(), context()->getCurrentClass()->getClassUniqueId());
}

TEST_F(ReplayTest, AnExpiredReplayTellsTheStudentAndLeavesTheClass)
{
    ClassBoard *board = joinEndedClass();
    ASSERT_NE(board, nullptr);
    QSignalSpy leaves(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    emit join->signal_replayVideoExpired();
    ASSERT_TRUE(qortest::waitUntil([&] { return !leaves.isEmpty(); }, 20000));
    // Index 1 is the second argument of signal_leaveRoom. The wait above guarantees that first()
    // has an entry to read.
    EXPECT_EQ(leaves.first().at(1).toInt(), 0);
    // The tip may be one of several collected texts, so they are joined and searched; on failure
    // the whole collection is printed.
    EXPECT_TRUE(answerer->texts.join('\n').contains(UISettings::instance()->getString("playbackVideoExpired")))
        << answerer->texts.join('\n').toStdString();
}

TEST_F(ReplayTest, LargeClassFilesNameTheAppClassTeacherAndRecordKind)
{
    struct Case {
        int recordMode;
        const char *largeBase;
        const char *expectedBase;
        const char *kind;
    } cases[] = {{0, "http://127.0.0.1:9/large", "http://127.0.0.1:9/large", "1"},
                 {4, "http://127.0.0.1:9/large", "http://127.0.0.1:9/large", "7"},
                 // Without a large-class base the chosen channel is the replay server.
                 {0, "", "http://127.0.0.1:9/b", "1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recordMode);
        startClient(kStudentIni, "teacher");
        context()->setConfigValue("normalLargeClassReplayUrl", c.largeBase);
        // The remembered channel is /b in each round, so the first two cases also show that a
        // large-class base takes precedence over it.
        context()->setRuntimeValue("lastPlaybackChannelUrl", "http://127.0.0.1:9/b");
        QJsonObject entry = classJson("c7", 3);
        entry.insert("type", "3");
        entry.insert("teacherId", "t9");
        entry.insert("record_mode", c.recordMode);
        enterClass(entry);
        context()->setClassMode("largeClass");
        auto board = std::make_unique<ReplayBoard>(nullptr);
        board->setup();
        board->setCurrentClass(context()->getCurrentClass());
        // The file argument is empty, so nothing in the expected address can come from the answer.
        board->replayVideoSuccessFromServerVideo("c7", QString());
        const ClassEntry *current = context()->getCurrentClass();
        EXPECT_EQ(board->replayUrls().join(' '), QStringLiteral("%1/vod/lmv/app1_%2_%3_%4.mp4")
                                                     .arg(c.expectedBase, current->getClassUniqueId(),
                                                          current->getTeacherId(), c.kind));
        // The expected address above uses the same getter, so a wrong teacher id would match
        // itself there. This line ties it to the "t9" of the entry.
        EXPECT_EQ(current->getTeacherId(), "t9");
        // The board goes before the client it was set up on is stopped, and fresh() then readies
        // the fixture for the next round.
        board.reset();
        stopClient();
        fresh();
    }
}

TEST_F(ReplayTest, AFailedAddressIsReportedAndTheToastWaitsForAnAddress)
{
    ClassBoard *board = joinEndedClass();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return !join->replayRequests.isEmpty(); }, 20000));

    ReportBeacons beacons;
    emit join->signal_getServerReplayVideoStatusFailed("api-status-wrong:0");
    const QList<qortest::Beacon> failed = beacons.with("code", "2006");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().value("module"), "replay");
    // The extra text travels percent-encoded and is decoded before comparing. It is a fixed prefix
    // followed by the reason exactly as the signal gave it.
    EXPECT_EQ(QUrl::fromPercentEncoding(failed.first().value("extra").toUtf8()),
              "getReplyUrlFailedFromServer-api-status-wrong:0");
    // The toast stays until an address arrives.
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("replayvediopreparing"));
    EXPECT_EQ(board->replayer(), nullptr);
}

TEST_F(ReplayTest, OnlyTheFirstLoadOfTheBoardsReplayReportsTheWait)
{
    ClassBoard *board = replayEndedClass();
    ASSERT_NE(board, nullptr);
    ReportBeacons beacons;
    const QString uniqueId = context()->getCurrentClass()->getClassUniqueId();
    // The view reports the unique id of what it loaded. One that is not the board's class must
    // neither send the report nor use up the single one allowed.
    emit board->replayer()->signal_loaded("c2");
    EXPECT_TRUE(beacons.with("subopt", "wait_replay_time").isEmpty());
    emit board->replayer()->signal_loaded(uniqueId);
    // A later wait has another text, which the reports' repeat filter would let through.
    const qint64 firstLoad = QDateTime::currentMSecsSinceEpoch();
    // The extra text ends in the duration, so two loads in the same millisecond would be equal and
    // the filter could hide a second report. With a first load at 1000 the wait ends at 1002 at
    // the earliest, leaving only the board's own rule to keep the count at one.
    ASSERT_TRUE(qortest::waitUntil([&] { return QDateTime::currentMSecsSinceEpoch() > firstLoad + 1; }));
    emit board->replayer()->signal_loaded(uniqueId);
    const QList<qortest::Beacon> waits = beacons.with("subopt", "wait_replay_time");
    ASSERT_EQ(waits.size(), 1);
    EXPECT_EQ(waits.first().value("code"), "1036");
    bool numeric = false;
    const int duration = waits.first().value("duration").toInt(&numeric);
    // toInt() yields 0 for text that is no number, and 0 would pass the range check below, so the
    // conversion is checked first.
    ASSERT_TRUE(numeric) << waits.first().value("duration").toStdString();
    EXPECT_GE(duration, 0);
    // A duration counted from a start that was never set would be close to the full epoch time and
    // far above this bound.
    EXPECT_LE(duration, 3600000);
    EXPECT_EQ(QUrl::fromPercentEncoding(waits.first().value("extra").toUtf8()),
              QStringLiteral("wait_replay_time_%1").arg(duration));
}

TEST_F(ReplayTest, LeavingAnEndedClassKeepsTheReplaysPlaceBeforeTheLeaveIsAnnounced)
{
    ClassBoard *board = replayEndedClass();
    ASSERT_NE(board, nullptr);
    const PlayPosRecord playing = board->replayer()->playRecord();
    ASSERT_TRUE(playing.isValid());
    // Whatever was kept before is not what the leave keeps.
    CPlayPosRecorder::instance()->setRecord(playing.key, PlayPosRecord());
    auto kept = std::make_shared<PlayPosRecord>();
    QObject::connect(board, &ClassBoard::signal_leave, board,
                     [kept, key = playing.key] { *kept = CPlayPosRecorder::instance()->getRecord(key); });
    board->exitClassRoom(LeaveFromNormal);
    EXPECT_EQ(kept->key, playing.key);
    EXPECT_EQ(kept->urls, playing.urls);
}
