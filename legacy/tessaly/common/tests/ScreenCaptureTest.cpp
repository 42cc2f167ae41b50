// The screen-rectangle capture: clamped to the virtual screen, nothing for an empty rectangle.
#include "common/Utilities.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tessaly;

TEST(ScreenCapture, TheRectangleIsClampedToTheVirtualScreen)
{
    // A window over the whole screen gives the capture something to read.
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint);
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    // One known solid colour lets a single pixel show later that the picture really came from the
    // screen.
    palette.setColor(QPalette::Window, QColor(0x20, 0x80, 0xC0));
    cover.setPalette(palette);
    cover.setGeometry(screen);
    cover.show();
    // Without the wait the capture could read whatever lay there before the window was drawn.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));

    const int w = screen.width() - screen.x();
    const int h = screen.height() - screen.y();
    // Sizes are those left after clamping: {-30, -40, 50, 60} loses its part below 0 and gives 50
    // x 60, and a rectangle from w - 40 to w + 500 keeps 40 columns. A rectangle with no area,
    // before or after clamping, gives a null picture.
    const struct {
        const char *name;
        RECT rect;
        QSize size; // empty: no picture
    } cases[] = {
        {"inside", {10, 20, 110, 70}, {100, 50}},
        {"left and top below 0", {-30, -40, 50, 60}, {50, 60}},
        {"past the right and bottom", {w - 40, h - 30, w + 500, h + 500}, {40, 30}},
        {"empty", {50, 50, 50, 90}, {}},
        {"upside down", {50, 90, 80, 60}, {}},
        {"wholly past the screen", {w + 10, 0, w + 60, 40}, {}},
    };
    for (const auto &c : cases) {
        const QPixmap picture = captureScreenBitmap(c.rect);
        if (c.size.isEmpty()) {
            EXPECT_TRUE(picture.isNull()) << c.name;
            continue;
        }
        // ASSERT and not EXPECT, since the size and pixel checks below mean nothing on a null
        // picture.
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(picture.size(), c.size) << c.name;
        EXPECT_EQ(picture.toImage().pixelColor(0, 0), QColor(0x20, 0x80, 0xC0)) << c.name;
    }
}
