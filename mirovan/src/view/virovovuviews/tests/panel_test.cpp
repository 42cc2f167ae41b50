// The whiteboard panel of a board whose whiteboard is not set up (no room): a screen share
// shown and ended over it leaves the panel taking its sizes as before.
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QFrame>
#include <gtest/gtest.h>

TEST(WhiteBoardPanelTest, AShareWithoutARoomLeavesTheDrawAreaToTheNextResize)
{
    WhiteBoardPanel panel(nullptr);
    QFrame layer;
    panel.startScreenshare(&layer, nullptr);
    panel.stopScreenshare(QStringLiteral("penButton"));
    EXPECT_FALSE(panel.isSharing());
    panel.resize(640, 480, QRect(10, 20, 600, 400));
    EXPECT_EQ(panel.drawArea(), QRect(10, 20, 600, 400));
}
