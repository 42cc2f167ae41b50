#include "view/dialog/background/BackgroundDialog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(BackgroundDialog, IsAFramelessTranslucentToolWindowWithItsForm)
{
    BackgroundDialog dialog;
    EXPECT_EQ(dialog.objectName(), "BackgroundDialog");
    EXPECT_EQ(dialog.size(), QSize(560, 292));
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.windowFlags(), Qt::Tool | Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(dialog.autoFillBackground());
}

TEST(BackgroundDialog, PaintsTheNinePatchOverItsWholeSize)
{
    BackgroundDialog dialog;
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(picture.pixelColor(280, 146), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(550, 146), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0); // the rounded corner
}

TEST(BackgroundDialog, TooSmallForThePicturePaintsNothingAndLogs)
{
    BackgroundDialog dialog;
    dialog.resize(8, 8);
    qortest::LogCapture log;
    const QImage picture = dialog.grab().toImage();
    EXPECT_TRUE(log.contains("BackgroundDialog::paintEvent:"));
    EXPECT_EQ(picture.pixelColor(4, 4).alpha(), 0);
}

} // namespace
