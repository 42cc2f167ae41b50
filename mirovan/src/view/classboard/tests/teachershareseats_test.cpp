// What the teacher's screen share covers: the newer share front end shows the seats in its own
// strip, so the class's seats are hidden for the share and shown again when it ends; the class's
// tools close when the share starts.
#include "TeacherBoardFixture.h"

#include "view/sharescreenview/ScreenshareManager.h"
#include "view/sharescreenview/ScreenshareVideoView.h"
#include "view/sharescreenview/SeatRenderFrame.h"
#include "modules/reward/ClassReward.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/classreward/PreviewRewardPlayer.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/tests/SeatFixture.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"

#include <gtest/gtest.h>

#include <string>

using namespace teacherboardtest;

namespace {

// The seats are judged by widget, so a test can keep the list from before a share and ask the same
// widgets again later.
class TeacherShareSeatsTest : public TeacherBoardFixture
{
protected:
    // The seat widgets of the container that are not hidden.
    QList<PreviewFrame *> shownSeats() const
    {
        // Uses isHidden and not isVisible: a widget is also not visible when one of its parents is
        // not shown, while isHidden tells whether the seat itself was hidden. A missing container
        // gives an empty list.
        QList<PreviewFrame *> shown;
        ActorsPreviewFrame *seats = board()->actorsPreviewFrame();
        if (!seats)
            return shown;
        for (PreviewFrame *frame : seats->findChildren<PreviewFrame *>())
            if (!frame->isHidden())
                shown.append(frame);
        return shown;
    }
};

} // namespace

TEST_F(TeacherShareSeatsTest, TheNewerFrontEndHidesTheSeatsForTheShareAndTheEndShowsThemAgain)
{
    // Both categories go through the same steps, each with a class of its own; the trace names the
    // category in a failure message.
    for (const char *category : {"1vs1", "smallClass"}) {
        SCOPED_TRACE(category);
        // A fatal failure inside the helper returns from the helper alone; this wrapper makes it
        // stop the test as well.
        ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, category));
        ASSERT_TRUE(context()->isNewScreenShare());
        const QList<PreviewFrame *> before = shownSeats();
        // Without a seat at the start, the check that none is shown during the share would pass
        // without proving anything.
        ASSERT_FALSE(before.isEmpty());

        answerShareDialogWithStart();
        emit board()->floatExploreFrame()->signal_shareScreen();
        ASSERT_TRUE(board()->isScreenSharing());
        EXPECT_TRUE(shownSeats().isEmpty());

        // Ends the share through the board's own reset, called by name and directly, so the seats
        // can be checked right after it.
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));
        ASSERT_FALSE(board()->isScreenSharing());
        for (PreviewFrame *frame : before)
            EXPECT_FALSE(frame->isHidden());
        // The client is stopped and a fresh one taken before the next category joins; the widgets
        // in the list must not be used after this point.
        stopClient();
        fresh();
    }
}

// The older front end has no strip of its own for the seats, so they must stay shown for the whole
// share.
TEST_F(TeacherShareSeatsTest, TheOlderFrontEndLeavesTheSeatsShown)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, "1vs1"));
    context()->setConfigValue(QStringLiteral("newScreenshare"), QStringLiteral("0"));
    board()->applyScreenShareOptions();
    ASSERT_FALSE(context()->isNewScreenShare());
    const QList<PreviewFrame *> before = shownSeats();
    ASSERT_FALSE(before.isEmpty());

    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    for (PreviewFrame *frame : before)
        EXPECT_FALSE(frame->isHidden());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));
    EXPECT_FALSE(board()->isScreenSharing());
}

TEST_F(TeacherShareSeatsTest, StartingAShareClosesTheClasssTimer)
{
    // Closing the timer must not depend on the front end, so the same steps run with either one.
    // The older one is switched on after the join and confirmed by the assertion on the context.
    for (const bool newFrontEnd : {true, false}) {
        SCOPED_TRACE(newFrontEnd ? "newer front end" : "older front end");
        ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}));
        if (!newFrontEnd) {
            context()->setConfigValue(QStringLiteral("newScreenshare"), QStringLiteral("0"));
            board()->applyScreenShareOptions();
        }
        ASSERT_EQ(context()->isNewScreenShare(), newFrontEnd);
        TeacherTimerDialog *timer = board()->timerController()->open();
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isVisible());
        // Cleared after the timer was opened, so the close command found below belongs to the
        // share.
        sent.clear();

        // Just the newer front end asks for a source; the older one starts without a dialog.
        if (newFrontEnd)
            answerShareDialogWithStart();
        emit board()->floatExploreFrame()->signal_shareScreen();
        ASSERT_TRUE(board()->isScreenSharing());
        // Either a deleted dialog or a hidden one counts as closed.
        EXPECT_TRUE(!board()->timerController()->dialog() || !board()->timerController()->dialog()->isVisible());
        // The students' timers close with it.
        EXPECT_FALSE(commands("timer", QStringLiteral("close")).isEmpty());
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));
        stopClient();
        fresh();
    }
}

TEST_F(TeacherShareSeatsTest, TheLargeClassDocumentsRefreshButtonGoesForTheShareAndComesBack)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({}, "largeClass"));
    QWidget *refresh = board()->slideRefreshFrame();
    ASSERT_NE(refresh, nullptr);
    // The class shows its documents: their refresh button is up, as after a restored window.
    ASSERT_EQ(board()->contentMode(), 2);
    // Brings the refresh button up. Without this the button might be hidden from the start, and
    // its hiding by the share would not be shown.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "restoreChildWindow", Qt::DirectConnection));
    ASSERT_FALSE(refresh->isHidden());

    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    EXPECT_TRUE(refresh->isHidden());
    // The ordinary end of a share, not a full reset, must bring the button back.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onSharedScreenCancelled", Qt::DirectConnection));
    ASSERT_FALSE(board()->isScreenSharing());
    EXPECT_FALSE(refresh->isHidden());
}

// A reward given while sharing plays on the rewarded student's seat of the share's strip, not in
// the hidden class windows; with the older share front end nothing plays.
TEST_F(TeacherShareSeatsTest, ARewardWhileSharingPlaysOnTheShareStripsSeat)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, "smallClass"));
    User *user = UserManager::instance()->getUserById(QStringLiteral("s1"));
    ASSERT_NE(user, nullptr);
    // Stands in for the student's remote stream, so that s1 has a seat with a player in the class
    // before the strip is built.
    seattest::ScriptedPlayer player(QStringLiteral("stream-s1"));
    ASSERT_NE(board()->actorsPreviewFrame()->addActorPreview(user, &player, VideoSourceRemotePlayer,
                                                             StreamTypeVideoAudio),
              nullptr);
    context()->setSdkScreenShare(true); // the strip shows seats on the SDK's share
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    ScreenshareManager *share = board()->screenshareManager();
    ASSERT_NE(share, nullptr);
    ASSERT_NE(share->seatStrip(), nullptr);
    SeatRenderFrame *seat = share->seatStrip()->seatForUser(QStringLiteral("s1"));
    ASSERT_NE(seat, nullptr);
    ClassRewardPlayers *players = board()->rewardPlayers();
    ASSERT_NE(players, nullptr);

    // The same reward is fired three times in this test: during a newer share, during an older one
    // and outside a share. Just the place where it plays may differ.
    emit context()->getClassReward()->onRewardFired({QStringLiteral("s1")}, 1, QStringLiteral("1"));
    // Exactly one player on the overlay of the seat of s1: the reward is neither missed nor played
    // twice.
    EXPECT_EQ(seat->overlay()->findChildren<PreviewRewardPlayer *>().size(), 1);
    EXPECT_FALSE(players->isMade()) << "the class windows' players stay unmade while sharing";
    // Ends the newer share, so the front end is switched between two shares and not during one.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));

    // The older front end: no strip, and the players over the hidden class windows stay quiet.
    context()->setConfigValue(QStringLiteral("newScreenshare"), QStringLiteral("0"));
    board()->applyScreenShareOptions();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    emit context()->getClassReward()->onRewardFired({QStringLiteral("s1")}, 1, QStringLiteral("1"));
    // Still unmade after two rewards, which makes the last check meaningful: the players are made
    // by the reward that comes after the share.
    EXPECT_FALSE(players->isMade());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));
    // Outside a share the class windows play it.
    emit context()->getClassReward()->onRewardFired({QStringLiteral("s1")}, 1, QStringLiteral("1"));
    EXPECT_TRUE(players->isMade());
}
