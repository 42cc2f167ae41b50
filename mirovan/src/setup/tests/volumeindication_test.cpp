// The level bars, read back by pixels.
#include "setup/VolumeIndication.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

const QColor kLit(95, 162, 238);
const QColor kUnlit(210, 214, 217);

// The colour of each bar's first column in the widget's picture.
QList<QColor> barColours(VolumeIndication &bars, int first, int step)
{
    const QImage picture = bars.grab().toImage();
    QList<QColor> colours;
    for (int x = first; x < picture.width(); x += step)
        colours << QColor(picture.pixel(x, picture.height() / 2));
    return colours;
}

} // namespace

TEST(VolumeIndicationTest, LightsTheFirstBarsInProportionToTheLevel)
{
    VolumeIndication bars;
    bars.resize(40, 10);
    bars.show();
    EXPECT_EQ(bars.barCount(), 11);
    struct Case
    {
        int level;
        int lit;
    };
    // The count is rounded down: 11 bars at level 50 make 5.5, so 5 are lit.
    for (const Case &c : QList<Case>{{0, 0}, {50, 5}, {100, 11}}) {
        bars.setLevel(c.level);
        EXPECT_EQ(bars.litCount(), c.lit) << c.level;
        const QList<QColor> colours = barColours(bars, 0, 4);
        // Samples are taken at x = 0, 4 and so on to 36, which makes ten. At level 100 eleven bars
        // count as lit, so all ten samples must be lit.
        ASSERT_EQ(colours.size(), 10);  // the eleventh line lies on the right edge, outside
        for (int i = 0; i < colours.size(); ++i)
            EXPECT_EQ(colours.at(i), i < c.lit ? kLit : kUnlit) << c.level << " bar " << i;
    }
}

TEST(VolumeIndicationTest, WideBarsUseTheColoursSet)
{
    VolumeIndication bars;
    bars.setStyle(1);
    bars.setColors(Qt::red, Qt::darkGray);
    bars.resize(40, 10);
    bars.show();
    EXPECT_EQ(bars.barCount(), 6);
    bars.setLevel(50);
    // Samples fall at x = 2, 11, 20, 29 and 38. Level 50 lights 3 of 6 bars, so the sample at 20
    // is the last lit one and the one at 29 the first unlit; checking these two pins the boundary.
    const QList<QColor> colours = barColours(bars, 2, 9);
    ASSERT_GE(colours.size(), 4);
    EXPECT_EQ(colours.at(0), QColor(Qt::red));
    EXPECT_EQ(colours.at(2), QColor(Qt::red));
    EXPECT_EQ(colours.at(3), QColor(Qt::darkGray));
}
