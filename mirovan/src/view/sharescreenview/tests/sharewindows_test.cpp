// What a share hides of a joined class page and brings back at its end: the main window, the
// explore column, the floating tool bar (kept on top while a full-screen share hides the class)
// and, in the small class, the flexible seat container's floating seats.
#include "view/tests/MainWindowFixture.h"

#include "ShareCaptures.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "view/sharescreenview/ScreenshareVideoView.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/previewframe/tests/SeatFixture.h"

#include <gtest/gtest.h>

namespace {

// Opens a class page as a teacher and holds the share manager of the test. Each test calls
// openPage first and then creates the manager, so that the windows to be hidden already exist when
// the share starts.
class ShareWindowsTest : public mainwindowtest::MainWindowFixture
{
protected:
    void openPage(const char *category)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
        QJsonObject entry = classJson();
        // Replaces the category of the stock class entry; this is what selects the one-to-one or
        // the small class page.
        entry.insert("category", category);
        enterClass(entry);
        window()->setupClassRoomPage();
        window()->show();
        classPage = window()->classRoomPage();
        // A failure here leaves only this helper, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(classPage, nullptr);
        classPage->floatExploreFrame()->show();
    }
    void TearDown() override
    {
        // The manager goes first, while the windows it has to bring back still exist; the base
        // class takes those down.
        manager.reset();
        MainWindowFixture::TearDown();
    }

    ClassRoomPage *classPage = nullptr;
    sharetest::RecordingScreenCapture capture;
    std::unique_ptr<ScreenshareManager> manager;
};

} // namespace

TEST_F(ShareWindowsTest, AFullScreenShareHidesTheClassWindowsAndTheEndBringsThemBack)
{
    ASSERT_NO_FATAL_FAILURE(openPage("1vs1"));
    ASSERT_NE(classPage->exploreFrame(), nullptr);
    FloatExploreFrame *toolBar = classPage->floatExploreFrame();
    manager = std::make_unique<ScreenshareManager>(nullptr);
    manager->start(&capture);
    EXPECT_FALSE(window()->isVisible());
    // isHidden() is asked because a child of the hidden main window would be invisible anyway;
    // this shows that the column itself was hidden.
    EXPECT_TRUE(classPage->exploreFrame()->isHidden());
    EXPECT_TRUE(toolBar->isHidden());
    // The bar already carries the on-top flag while hidden, so it will stand above the shared
    // screen once shown. The flag must be gone after stop().
    EXPECT_TRUE(toolBar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    manager->stop();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isFullScreen());
    EXPECT_FALSE(classPage->exploreFrame()->isHidden());
    EXPECT_FALSE(toolBar->isHidden());
    EXPECT_FALSE(toolBar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(ShareWindowsTest, InTheSmallClassTheFlexibleSeatsKeepMovedOutSeatsHiddenUntilTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(openPage("smallClass"));
    // The cast gives null for another kind of seat container, so the check below also proves that
    // the small class uses the flexible one.
    auto *seats = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(classPage->actorsPreviewFrame());
    ASSERT_NE(seats, nullptr);
    manager = std::make_unique<ScreenshareManager>(nullptr);
    manager->start(&capture);
    EXPECT_FALSE(seats->isSeatStripShown());
    manager->stop();
    EXPECT_TRUE(seats->isSeatStripShown());
}

TEST_F(ShareWindowsTest, AShareDeletedWithoutItsEndStillGivesTheStudentsStreamBack)
{
    ASSERT_NO_FATAL_FAILURE(openPage("1vs1"));
    context()->setSdkScreenShare(true);
    User *student = UserManager::instance()->addOrUpdateUser(QStringLiteral("s1"), QStringLiteral("Sam"),
                                                             QStringLiteral("student"), QString(), QString());
    UserManager::instance()->getOrCreateUserState(QStringLiteral("s1"))->setOnline(true);
    seattest::ScriptedPlayer player;
    PreviewVideoHolder *holder =
        classPage->actorsPreviewFrame()->addActorPreview(student, &player, VideoSourceRemotePlayer, StreamTypeVideoAudio);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->previewFrame(), nullptr);
    manager = std::make_unique<ScreenshareManager>(nullptr);
    manager->start(&capture);
    ASSERT_NE(manager->seatStrip(), nullptr);
    ASSERT_EQ(manager->seatStrip()->entryIds(), QStringList{"s1"});
    // During the share the student's video is drawn in the share's seat strip and no longer in the
    // class seat.
    EXPECT_NE(player.videoFrame(), holder->previewFrame()->renderWindow());
    // Destroyed without stop(): the destructor alone has to point the player back to the seat's
    // own render window.
    manager.reset();
    EXPECT_EQ(player.videoFrame(), holder->previewFrame()->renderWindow());
}
