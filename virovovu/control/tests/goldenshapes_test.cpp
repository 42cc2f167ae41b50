// Shapes painted through the drawing widget compared with reference pictures. Set
// QOR_UPDATE_GOLDENS=1 to write the references again after a deliberate change of the drawing.
#include "PageTestSupport.h"

#include "view/VirovovuArea.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The path lies in the source tree, so an update run overwrites the references there.
QString goldenPath(const QString &name)
{
    return QStringLiteral(QOR_SOURCE_DIR "/virovovu/control/tests/golden/%1.png").arg(name);
}

// Pixels whose colour differs by more than `tolerance` in a channel; alpha 1 or less counts as
// background on both sides.
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    // The loops follow the size of `a` alone, so the caller must make sure both images are equally
    // large.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            const bool backA = ca.alpha() <= 1;
            const bool backB = cb.alpha() <= 1;
            if (backA && backB)
                continue;
            // A pixel that is background on one side only counts whatever the tolerance: alpha 1
            // against alpha 2 differs.
            if (backA != backB || qAbs(ca.red() - cb.red()) > tolerance || qAbs(ca.green() - cb.green()) > tolerance
                || qAbs(ca.blue() - cb.blue()) > tolerance || qAbs(ca.alpha() - cb.alpha()) > tolerance)
                ++differing;
        }
    }
    return differing;
}

} // namespace

class GoldenShapesTest : public ::testing::Test, public PageFixture
{
};

TEST_F(GoldenShapesTest, ShapesMatchTheirReferences)
{
    struct Case {
        const char *name;
        int penType;
        QList<Point> points;
        int width, height;
    };
    const Case cases[] = {
        {"rect", PenRect, {Point(80, 60)}, 100, 60},
        {"ellipse", PenEllipse, {Point(80, 60)}, 100, 60},
        {"triangle", PenTriangle, {Point(80, 60)}, 100, 60},
        {"line", PenLine, {Point(20, 20), Point(140, 100)}, 0, 0},
        {"arrow", PenLineArrow, {Point(20, 100), Point(140, 20)}, 0, 0},
        {"freehand", PenPen, {Point(20, 60), Point(50, 20), Point(80, 100), Point(110, 20), Point(140, 60)}, 0, 0},
    };
    const bool update = qEnvironmentVariableIntValue("QOR_UPDATE_GOLDENS") == 1;
    for (const Case &c : cases) {
        // A new widget and page for each case keep earlier shapes out of the picture. The page is
        // declared after the widget and so is destroyed before it.
        VirovovuArea area;
        area.updateCanvasArea(160, 120);
        PageRender shapePage(&owner);
        shapePage.setView(&area);
        BrushDataPtr r = makeRecord(c.penType, c.points, 4, 800, c.width, c.height);
        r->setAction(ActionEnd);
        // User 7 is not the fixture's local user 5, so the shape arrives as someone else's stroke.
        r->setUserId(7);
        shapePage.receiveStroke(r);
        QPixmap out;
        ASSERT_TRUE(shapePage.capture(&out)) << c.name;
        // Both sides are brought to the same pixel format, and the capture is cut to the 160 x 120
        // canvas.
        const QImage image = out.toImage().convertToFormat(QImage::Format_ARGB32).copy(0, 0, 160, 120);
        if (update) {
            QDir().mkpath(QFileInfo(goldenPath(c.name)).path());
            ASSERT_TRUE(image.save(goldenPath(c.name))) << c.name;
            // An update run compares nothing; it fails only if capturing or saving does.
            continue;
        }
        const QImage golden = QImage(goldenPath(c.name)).convertToFormat(QImage::Format_ARGB32);
        // A missing reference loads as a null image of size 0 x 0 and fails here, which ends the
        // remaining cases too.
        ASSERT_EQ(golden.size(), image.size()) << c.name;
        // A channel may be off by 24 without counting, and up to 8 of the 19200 pixels may differ
        // by more.
        EXPECT_LE(differingPixels(image, golden, 24), 8) << c.name;
    }
}
