// The core video's own seat window, which is no child widget, comes and goes with the frame even
// when only a parent of the frame is hidden or shown.
#include "SeatFixture.h"

#include "view/common/FrameBase.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QWidget>

using namespace seattest;

namespace {

class CoreVideoWindowTest : public SeatFixture
{
protected:
    void SetUp() override
    {
        SeatFixture::SetUp();
        enterAs("teacher");
    }
};

TEST_F(CoreVideoWindowTest, TheSeatWindowFollowsTheVisibilityOfTheFramesParents)
{
    QWidget board(mainWindow.get());
    board.resize(400, 300);
    board.show();
    auto *core = new CoreVideoFrame(&board);
    core->setGeometry(10, 10, 320, 180);
    core->show();
    VideoHolder holder;
    core->createPreviewFrame(&holder);
    FrameBase *window = core->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(core->mapToGlobal(QPoint(0, 0)), core->size()));

    board.hide();
    EXPECT_FALSE(window->isVisible());
    // Shown on its own inside the hidden parent, the frame stays unseen and so does the window.
    core->hide();
    core->show();
    EXPECT_FALSE(window->isVisible());
    board.show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(core->mapToGlobal(QPoint(0, 0)), core->size()));
    // The frame hidden by itself hides the window; the parent shown again leaves both hidden.
    core->hide();
    EXPECT_FALSE(window->isVisible());
    board.hide();
    board.show();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
