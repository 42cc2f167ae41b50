// The core video's overlay hidden and shown by the class boards, and its control bar.
#include "SeatFixture.h"

#include "view/common/FrameBase.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

using namespace seattest;

namespace {

class CoreVideoOverlayTest : public SeatFixture
{
protected:
    void SetUp() override
    {
        SeatFixture::SetUp();
        enterAs("teacher");
    }
};

TEST_F(CoreVideoOverlayTest, TheOverlayHidesAndShowsWithTheSeatAndANewSeatKeepsTheChoice)
{
    CoreVideoFrame core(mainWindow.get());
    core.resize(320, 180);
    core.show();
    VideoHolder holder;
    core.createPreviewFrame(&holder);
    VideoForegroundFrame *overlay = core.previewFrame()->foregroundFrame();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    core.setOverlayVisible(false);
    EXPECT_FALSE(core.isOverlayVisible());
    EXPECT_FALSE(overlay->isVisible());
    // Shown again with its seat, the overlay stays hidden.
    core.hide();
    core.show();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(core.previewFrame()->isVisible());
    // A seat made while hidden starts hidden, and still has its own window.
    core.createPreviewFrame(&holder);
    ASSERT_NE(core.window(), nullptr);
    EXPECT_FALSE(core.previewFrame()->foregroundFrame()->isVisible());
    core.setOverlayVisible(true);
    EXPECT_TRUE(core.previewFrame()->foregroundFrame()->isVisible());
}

TEST_F(CoreVideoOverlayTest, TheControlWidgetIsTheSeatsPrimaryBarAndNullWithoutASeat)
{
    CoreVideoFrame core(mainWindow.get());
    EXPECT_EQ(core.controlWidget(), nullptr);
    core.show();
    VideoHolder holder;
    core.createPreviewFrame(&holder);
    EXPECT_EQ(core.controlWidget(), core.primaryBar());
    ASSERT_NE(core.controlWidget(), nullptr);
    core.clear();
    EXPECT_EQ(core.controlWidget(), nullptr);
}

} // namespace
