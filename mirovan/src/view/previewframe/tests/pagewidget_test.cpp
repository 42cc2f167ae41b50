/*
 * Checks the preview page arrows and the layout switch button as real widgets parented to the
 * fixture's main window. Each test builds its widget on the stack, calls initButton, then reads
 * back size, style sheet, text or rendered pixels. Clicks go through the inner button, and a
 * signal spy confirms that the outer widget passes on exactly one.
 */
#include "SeatFixture.h"

#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/SmallclassChangeLayoutBtn.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace seattest;

namespace {

class PageWidgetTest : public SeatFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so each test body starts already entered as a teacher in
        // smallClass.
        SeatFixture::SetUp();
        enterAs("teacher", "smallClass");
    }
};

TEST_F(PageWidgetTest, AnArrowTakesItsPicturesSizeAndKeepsItWhenAPictureDoesNotLoad)
{
    PreviewPageWidget arrow(mainWindow.get());
    arrow.initButton(true);
    // Kept before the failing load so the later comparison shows that a missing picture changes
    // neither size nor style.
    const QSize size = arrow.size();
    EXPECT_EQ(size, QPixmap(":/icon/images/preview/preview_page_left").size());
    EXPECT_TRUE(arrow.button()->styleSheet().contains("preview_page_left"));
    EXPECT_FALSE(arrow.setImage(":/icon/images/no-such-picture"));
    EXPECT_EQ(arrow.size(), size);
    EXPECT_TRUE(arrow.button()->styleSheet().contains("preview_page_left"));
    EXPECT_TRUE(arrow.setImage(":/icon/images/floatpreview_drag.png"));
    EXPECT_EQ(arrow.size(), QSize(20, 20));
    // The spy counts only emissions after its construction, so it must exist before the click.
    QSignalSpy clicks(&arrow, &PreviewPageWidget::signal_pageClick);
    arrow.button()->click();
    EXPECT_EQ(clicks.count(), 1);

    PreviewPageWidget32 bar(mainWindow.get());
    bar.initButton(false);
    EXPECT_EQ(bar.width(), 17);
    EXPECT_TRUE(bar.button()->styleSheet().contains("page_right_press"));
    EXPECT_TRUE(bar.styleSheet().contains("border-top-right-radius"));
}

TEST_F(PageWidgetTest, AnArrowDrawsNothingButItsPicture)
{
    PreviewPageWidget arrow(mainWindow.get());
    arrow.initButton(false);
    const QImage picture = QPixmap(":/icon/images/preview/preview_page_right").toImage();
    // A negative x means not found yet; the scan keeps the first match of each kind.
    QPoint clear(-1, -1), solid(-1, -1);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(picture.pixel(x, y));
            if (alpha == 0 && clear.x() < 0)
                clear = QPoint(x, y);
            if (alpha == 255 && solid.x() < 0)
                solid = QPoint(x, y);
        }
    // Fatal checks, because reading pixel (-1, -1) below would be out of range.
    ASSERT_GE(clear.x(), 0);
    ASSERT_GE(solid.x(), 0);
    QImage shot(arrow.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; clearing it means any alpha at the clear point came
    // from the widget.
    shot.fill(Qt::transparent);
    arrow.render(&shot);
    EXPECT_EQ(qAlpha(shot.pixel(clear)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(solid)), 255);
}

TEST_F(PageWidgetTest, TheLayoutButtonShowsTheLayoutAClickSwitchesTo)
{
    SmallclassChangeLayoutBtn layout(mainWindow.get());
    layout.setLayoutText(false); // nothing before the button exists
    layout.initButton(50, 60, true);
    EXPECT_EQ(layout.size(), QSize(50, 60));
    EXPECT_EQ(layout.button()->text(), "6\nStudents");
    // The flag true gave 6, and false now gives 16.
    layout.setLayoutText(false);
    EXPECT_EQ(layout.button()->text(), "16\nStudents");
    EXPECT_TRUE(layout.button()->styleSheet().contains("border-bottom:1px"));
    QSignalSpy clicks(&layout, &SmallclassChangeLayoutBtn::signal_pageClick);
    layout.button()->click();
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
