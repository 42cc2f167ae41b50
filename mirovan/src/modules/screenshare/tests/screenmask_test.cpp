// The main window's message mask: a window of its own over its parent, shaded grey, with the
// message in the middle.
#include "modules/screenshare/ScreenMask.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <gtest/gtest.h>

TEST(ScreenMaskTest, AWindowOfItsOwnShadedGreyWithTheMessageInTheMiddle)
{
    // Declared before the mask, so that the mask is destroyed first; in the other order the parent
    // would delete a child that lives on the stack.
    QWidget parent;
    ScreenMask mask(&parent);
    EXPECT_TRUE(mask.isWindow());
    EXPECT_EQ(mask.parentWidget(), &parent);
    mask.setText(QStringLiteral("On refreshing classroom..."));
    mask.resize(400, 300);
    mask.show();
    EXPECT_EQ(mask.message(), "On refreshing classroom...");

    const QImage image = mask.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Close to the corner there is only shade; the label is far off in the middle.
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_NEAR(corner.red(), 100, 2);
    EXPECT_NEAR(corner.green(), 100, 2);
    EXPECT_NEAR(corner.blue(), 100, 2);
    EXPECT_NEAR(corner.alpha(), 200, 2);

    auto *label = mask.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "On refreshing classroom...");
    // Both centres in the mask's coordinates; two pixels of leeway cover the rounding of odd and
    // even sizes.
    const QPoint offset = label->mapTo(&mask, label->rect().center()) - mask.rect().center();
    EXPECT_LE(offset.manhattanLength(), 2);
}
