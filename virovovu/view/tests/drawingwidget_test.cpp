/*
 * Exercises the drawing widget through its public calls and synthetic input, and reads the outcome
 * back from layer pixels, recorded mouse actions, signals and log lines. The fixture wires a
 * widget to a real registry but puts a recorder where the dispatcher sends its actions. Tests that
 * look at pixels or positions show the widget first, because the canvas gets its size from the
 * widget's. Painting into the base or top layer is bracketed by a clip call and endPaint, while
 * user layers are drawn without it. The last tests need no fixture: font scaling, the view manager
 * and the reference-counted upload callback.
 */
#include "TestSupport.h"
#include "interface/PageData.h"
#include "user/EventDispatcher.h"
#include "user/GlobalManager.h"
#include "user/RoomData.h"
#include "view/LaserWidget.h"
#include "view/UploadImageCallback.h"
#include "view/ViewManager.h"
#include "view/VirovovuArea.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>

// This program's malloc_trim comes before the C library's: it counts the widget's trims.
std::atomic<int> trims{0};

// Stays outside the unnamed namespace: it has to be the very function malloc.h declares, with
// external linkage, or calls from the widget's code would not reach it.
int malloc_trim(size_t pad) noexcept
{
    ++trims;
    using Trim = int (*)(size_t);
    // RTLD_NEXT starts the lookup after this program, so it finds the C library's function;
    // calling malloc_trim by name here would recurse without end. The static keeps the lookup to
    // one.
    static const auto real = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
    // When no further definition is found the call still counts, and 0 reports that no memory was
    // returned.
    return real ? real(pad) : 0;
}

namespace {

// Stands in for the receiver of the dispatcher's mouse actions. It keeps a copy of each in order
// of arrival, so a test can check both the sequence and the details afterwards.
class RecordingTarget : public MouseActionTarget
{
public:
    void dispatchMouseEvent(const MouseAction &action) override { actions.append(action); }
    // Reduces the recording to its action codes, so that one comparison checks order and number
    // together.
    QList<int> kinds() const
    {
        QList<int> out;
        for (const MouseAction &a : actions)
            out.append(a.action);
        return out;
    }
    QList<MouseAction> actions;
};

// Fields other than type, colour and width keep the defaults of Pen. The width is narrowed to
// uchar, so values above 255 wrap: 300 would become 44.
Pen penOf(int type, QRgb color = 0xFFFF0000, int size = 3)
{
    Pen pen;
    pen.type = type;
    pen.color = color;
    pen.size = uchar(size);
    return pen;
}

// A pixel counts as ink above alpha 1: the canvas background is white of alpha 1.
bool inked(const QPixmap &pixmap, int x, int y)
{
    // Both a cleared pixel (alpha 0) and the untouched fill (alpha 1) count as blank. The point
    // has to lie inside the pixmap, as QImage::pixel has no defined result elsewhere.
    return qAlpha(pixmap.toImage().pixel(x, y)) > 1;
}

// A drawing widget wired to its area's registry the way the area object does it.
class DrawingWidgetTest : public ::testing::Test
{
protected:
    // The widget is attached last, since attachManager takes the area's state and the room's pen
    // from the registry, which needs its data by then. The view is created without a parent, so
    // the fixture's unique_ptr is its sole owner.
    void SetUp() override
    {
        registry.setRoomData(&data);
        registry.setPageData(&page);
        registry.attachManagers();
        registry.getEventDispatcher()->setTarget(&target);
        data.setRole(Virovovu::RoleTeacher);
        data.setPermi(Virovovu::PermissionReadWrite);
        auto *views = static_cast<ViewManager *>(registry.getManager(GlobalManager::ViewManagerId));
        area.reset(static_cast<VirovovuArea *>(views->createView(nullptr, ViewManager::DrawingView)));
        area->attachManager(&registry);
    }
    void showAt(int width, int height)
    {
        // The canvas becomes the widget's size plus CanvasMargin each way, so 200 x 100 gives 328
        // x 228. Processing events lets the pending resize and show work finish before the test
        // goes on.
        area->resize(width, height);
        area->show();
        QCoreApplication::processEvents();
    }
    // A move event straight to the widget, with the buttons held.
    void moveMouse(const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // A move has no button of its own, so the held ones go in the buttons argument. sendEvent
        // delivers before it returns, so the resulting action is already recorded.
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(area.get(), &move);
    }

    // Members are destroyed in reverse order: the widget goes first, while the target, registry,
    // page and room data it was wired to still exist. Keep the area last.
    RoomData data;
    PageData page;
    GlobalManager registry;
    RecordingTarget target;
    std::unique_ptr<VirovovuArea> area;
};

} // namespace

TEST_F(DrawingWidgetTest, DrawingOutsideThePaintingPhaseIsRefused)
{
    showAt(200, 100);
    // The capture has to exist before the call whose message it should collect. The expected texts
    // match the logged spelling letter for letter.
    qortest::LogCapture log;
    area->drawLine(penOf(PenPen), Point(10, 10), Point(20, 20), IVirovovu::BaseLayer);
    EXPECT_TRUE(log.contains(QStringLiteral("VirovovuArea::clipImage must call befor VirovovuArea::drawLine")));
    EXPECT_FALSE(inked(area->baseLayer(), 15, 15));
    QPainterPath path;
    path.addRect(0, 0, 10, 10);
    area->drawPath(penOf(PenRect), path, IVirovovu::TopLayer);
    EXPECT_TRUE(log.contains(QStringLiteral("VirovovuArea::clipImage must call befor VirovovuArea::drawPath")));
}

TEST_F(DrawingWidgetTest, SegmentWithEqualEndsIsOnePointOnTheChosenLayer)
{
    // The dot is 4 wide, so it covers (50, 40) but not (56, 40), six pixels away. It goes to the
    // base layer and the line to the top one, and the checks make sure neither lands on the other.
    showAt(200, 100);
    area->clipImage(nullptr);
    area->drawLine(penOf(PenPen, 0xFF0000FF, 4), Point(50, 40), Point(50, 40), IVirovovu::BaseLayer);
    area->drawLine(penOf(PenLine), Point(10, 80), Point(60, 80), IVirovovu::TopLayer);
    area->endPaint();
    EXPECT_TRUE(inked(area->baseLayer(), 50, 40));
    EXPECT_FALSE(inked(area->baseLayer(), 56, 40));
    EXPECT_FALSE(inked(area->topLayer(), 50, 40));
    EXPECT_TRUE(inked(area->topLayer(), 30, 80));

    // endPaint closed the first phase, so the clear needs one of its own. The part spans x 0 to
    // 39, which erases the line at x 30 and leaves it at x 50.
    area->clipImage(nullptr);
    QRect part(0, 70, 40, 20);
    area->clear(&part, IVirovovu::TopLayer);
    area->endPaint();
    EXPECT_FALSE(inked(area->topLayer(), 30, 80));
    EXPECT_TRUE(inked(area->topLayer(), 50, 80));

    QPixmap capture;
    area->renderTo(&capture);
    // A capture is as wide as the widget, not the canvas, but covers the whole canvas height: 200
    // x 228 here.
    EXPECT_EQ(capture.size(), QSize(200, area->canvasHeight()));
    EXPECT_TRUE(inked(capture, 50, 40));
}

// The capture as its nearly transparent ground, the base layer and the top layer (as it shows)
// make it.
QImage composed(const VirovovuArea &area)
{
    // The layers are wider than the widget, so drawing them at (0, 0) crops them on the right as a
    // capture does. User layers are left out, so this matches a capture only while there are none.
    QPixmap out(area.width(), area.canvasHeight());
    out.fill(QColor(255, 255, 255, 1));
    QPainter painter(&out);
    painter.drawPixmap(0, 0, area.baseLayer());
    painter.drawPixmap(0, 0, area.topLayer());
    painter.end();
    return out.toImage();
}

TEST_F(DrawingWidgetTest, TheTopLayerExistsOnlyWhileSomethingIsOnItAndShowsTheSameBlank)
{
    showAt(200, 100);
    const QSize canvas = area->baseLayer().size();
    EXPECT_FALSE(area->topLayerExists());
    // Never cleared, the blank layer holds its fill everywhere, and a capture draws it.
    EXPECT_EQ(area->topLayer().size(), canvas);
    EXPECT_EQ(qAlpha(area->topLayer().toImage().pixel(10, 10)), 1);
    QPixmap capture;
    area->renderTo(&capture);
    EXPECT_TRUE(capture.toImage() == composed(*area));

    area->clipImage(nullptr);
    area->drawLine(penOf(PenLine), Point(10, 30), Point(60, 30), IVirovovu::TopLayer);
    area->endPaint();
    ASSERT_TRUE(area->topLayerExists());
    EXPECT_TRUE(inked(area->topLayer(), 30, 30));
    EXPECT_EQ(qAlpha(area->topLayer().toImage().pixel(150, 80)), 1);

    // Clearing a part that misses the line keeps it; clearing where it is lets the layer go.
    QRect elsewhere(100, 50, 50, 40);
    area->clipImage(&elsewhere);
    area->clear(&elsewhere, IVirovovu::TopLayer);
    area->endPaint();
    EXPECT_TRUE(area->topLayerExists());
    // Covers x 0 to 79 and y 20 to 39, which takes in the whole 3 wide line from (10, 30) to (60,
    // 30); a smaller part could leave ink behind and keep the layer alive.
    QRect line(0, 20, 80, 20);
    area->clipImage(&line);
    area->clear(&line, IVirovovu::TopLayer);
    area->endPaint();
    EXPECT_FALSE(area->topLayerExists());
    const QImage blank = area->topLayer().toImage();
    EXPECT_EQ(qAlpha(blank.pixel(30, 30)), 0);   // cleared
    EXPECT_EQ(qAlpha(blank.pixel(120, 60)), 0);  // cleared before
    EXPECT_EQ(qAlpha(blank.pixel(150, 10)), 1);  // never cleared
    capture = QPixmap();
    area->renderTo(&capture);
    EXPECT_TRUE(capture.toImage() == composed(*area));

    // A clip narrower than the clear clears only inside it, on the layer that does not exist.
    QRect narrow(0, 0, 20, 10);
    area->clipImage(&narrow);
    // A null rectangle asks for the whole layer, so only the 20 x 10 clip limits it: (10, 5) is
    // cleared and (30, 5) keeps its fill.
    area->clear(nullptr, IVirovovu::TopLayer);
    area->endPaint();
    EXPECT_EQ(qAlpha(area->topLayer().toImage().pixel(10, 5)), 0);
    EXPECT_EQ(qAlpha(area->topLayer().toImage().pixel(30, 5)), 1);

    // Drawn again, it comes back with those pixels; grown, its new parts hold the fill.
    area->clipImage(nullptr);
    area->drawDashRect(line, IVirovovu::TopLayer);
    area->endPaint();
    ASSERT_TRUE(area->topLayerExists());
    EXPECT_TRUE(area->topLayer().toImage().copy(QRect(QPoint(0, 0), canvas)).pixel(120, 60) == blank.pixel(120, 60));
    area->clipImage(nullptr);
    area->clear(nullptr, IVirovovu::TopLayer);
    area->endPaint();
    EXPECT_FALSE(area->topLayerExists());
    // Growing must keep what is known about the blank layer: (10, 10) stays cleared, while a point
    // 10 pixels into the 50 new columns has the fill.
    area->updateCanvasArea(canvas.width() + 50, canvas.height() + 30);
    EXPECT_FALSE(area->topLayerExists());
    EXPECT_EQ(area->topLayer().size(), QSize(canvas.width() + 50, canvas.height() + 30));
    EXPECT_EQ(qAlpha(area->topLayer().toImage().pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(area->topLayer().toImage().pixel(canvas.width() + 10, 10)), 1);
    capture = QPixmap();
    area->renderTo(&capture);
    EXPECT_TRUE(capture.toImage() == composed(*area));
}

TEST_F(DrawingWidgetTest, CanvasGrowsWithAMarginAndNeverNarrows)
{
    // The page is told through this signal that its canvas is ready. waitForCanvas returns true
    // while there is none yet, and the signal must not repeat when the canvas grows later.
    QSignalSpy loaded(&data, &RoomData::paintImageLoaded);
    EXPECT_TRUE(area->waitForCanvas());
    showAt(100, 100);
    EXPECT_EQ(area->baseLayer().size(), QSize(228, 228));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(area->waitForCanvas());

    // A widget of 1000 x 700 fits in 1100 x 800, so nothing changes. At 1200 it is too wide, and
    // both sides are then recomputed with the margin: 1328 x 828, although the height alone still
    // fitted.
    area->updateCanvasArea(1100, 800);
    area->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->baseLayer().size(), QSize(1100, 800));
    area->resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->baseLayer().size(), QSize(1328, 828));
    EXPECT_EQ(area->topLayer().size(), QSize(1328, 828));
    EXPECT_EQ(loaded.count(), 1); // the page that waited was told once

    // The width stays at 1328 because 500 is smaller, but the height follows the request down to
    // 600.
    area->updateCanvasArea(500, 600);
    EXPECT_EQ(area->baseLayer().size(), QSize(1328, 600));
    EXPECT_EQ(area->canvasHeight(), 600);
}

TEST_F(DrawingWidgetTest, ScrollingStopsAtTheCanvasEnd)
{
    showAt(200, 100); // canvas 328 x 228
    EXPECT_FALSE(area->scrollTo(-1));
    EXPECT_TRUE(area->scrollTo(50));
    EXPECT_EQ(area->scrollOffset(), 50);
    // A target past the end is clamped rather than refused: a 228 high canvas in a 100 high widget
    // scrolls by at most 128.
    area->scrollTo(10000);
    EXPECT_EQ(area->scrollOffset(), 228 - 100);
}

TEST_F(DrawingWidgetTest, MouseInputBecomesActionsInCanvasCoordinates)
{
    showAt(200, 100);
    // With an offset of 40 the press at y 10 is reported at y 50 and the release at y 30 at y 70;
    // x is unchanged.
    area->scrollTo(40);
    QTest::mousePress(area.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    moveMouse(QPoint(20, 30), Qt::LeftButton);
    QTest::mouseRelease(area.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(target.kinds(), (QList<int>{MousePress, MouseMove, MouseRelease}));
    ASSERT_EQ(target.actions.size(), 3);
    EXPECT_EQ(target.actions.at(1).buttons, int(Qt::LeftButton));
    EXPECT_EQ(target.actions.first().action, MousePress);
    EXPECT_EQ(target.actions.first().point, Point(10, 50));
    EXPECT_EQ(target.actions.first().button, int(Qt::LeftButton));
    EXPECT_EQ(target.actions.last().action, MouseRelease);
    EXPECT_EQ(target.actions.last().point, Point(20, 70));

    target.actions.clear();
    QTest::mousePress(area.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(area.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(target.actions.isEmpty());
}

TEST_F(DrawingWidgetTest, DisabledDrawingTakesNoInputAndShowsTheArrow)
{
    showAt(200, 100);
    data.setDrawEnabled(false);
    EXPECT_FALSE(area->isDrawEnabled());
    EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(area.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(target.actions.isEmpty());
}

TEST_F(DrawingWidgetTest, SmartPenOwnsThePointerUntilAMousePress)
{
    showAt(200, 100);
    area->smartpenDownEvent(5, 6);
    area->smartpenDrawEvent(7, 8);
    EXPECT_TRUE(area->isSmartPenWriting());
    // This mouse move leaves no action, since the pen is still writing. The release that ends the
    // stroke carries the pen's last point (7, 8), not the mouse's (30, 30).
    moveMouse(QPoint(30, 30));
    EXPECT_EQ(target.kinds(), (QList<int>{MousePress, MouseMove}));
    // A right press ends writing and closes the stroke, without a press of its own.
    QTest::mousePress(area.get(), Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_FALSE(area->isSmartPenWriting());
    EXPECT_EQ(target.kinds(), (QList<int>{MousePress, MouseMove, MouseRelease}));
    EXPECT_EQ(target.actions.last().point, Point(7, 8));
}

TEST_F(DrawingWidgetTest, LaserFollowsTheMouseOnlyWithMouseMoveSync)
{
    showAt(200, 100);
    LaserWidget *laser = area->laserWidget();
    ASSERT_NE(laser, nullptr);
    EXPECT_TRUE(laser->isHidden());
    EXPECT_TRUE(laser->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(laser->size(), QSize(31, 31));

    area->moveLaser(Point(100, 200));
    // The pointer picture hangs by its bottom left corner: 31 high, it sits at y 200 - 31 = 169
    // for a point at y 200. The pixmap cursor's hot spot below uses the same corner.
    EXPECT_EQ(laser->pos(), QPoint(100, 169));
    EXPECT_TRUE(laser->isVisible());

    data.setPen(penOf(PenLaser));
    EXPECT_TRUE(laser->isHidden());
    EXPECT_TRUE(area->isLaserMode());
    EXPECT_EQ(area->cursor().shape(), Qt::BlankCursor);
    moveMouse(QPoint(40, 60));
    EXPECT_EQ(laser->pos(), QPoint(40, 29));

    data.setMouseMoveSync(false);
    data.setPen(penOf(PenLaser));
    EXPECT_FALSE(area->isLaserMode());
    EXPECT_TRUE(laser->isHidden());
    EXPECT_EQ(area->toolCursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(area->toolCursor().hotSpot(), QPoint(0, area->toolCursor().pixmap().height()));
}

TEST_F(DrawingWidgetTest, CursorFollowsThePen)
{
    showAt(200, 100);
    qortest::LogCapture log;
    area->onPenChange(penOf(PenNone));
    EXPECT_TRUE(log.contains(QStringLiteral("Pen type is invilade")));
    data.setPen(penOf(PenRect));
    EXPECT_EQ(area->cursor().shape(), Qt::CrossCursor);
    data.setPen(penOf(PenText));
    EXPECT_EQ(area->cursor().shape(), Qt::IBeamCursor);
    Pen eraser = penOf(PenEraser);
    eraser.eraserSize = 6;
    data.setPen(eraser);
    EXPECT_EQ(area->toolCursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(area->toolCursor().pixmap().size(), QPixmap(QStringLiteral(":/ico/images/ico_smart_eraser2.png")).size());
    // Without tracking Qt sends moves only while a button is held, and the laser could not follow
    // a hovering mouse.
    EXPECT_TRUE(area->hasMouseTracking());
}

TEST_F(DrawingWidgetTest, UserLayersPaintInTheOrderOfFirstUse)
{
    showAt(200, 100);
    area->drawUserLine(penOf(PenPen), Point(10, 10), Point(30, 10), 7, 1, nullptr);
    ASSERT_NE(area->userLayer(7), nullptr);
    // A user layer is as wide as the widget and as high as the canvas, so 200 rather than 328
    // wide.
    EXPECT_EQ(area->userLayer(7)->size(), QSize(200, 228));
    EXPECT_TRUE(inked(*area->userLayer(7), 20, 10));

    // A blank layer goes; the user's next stroke makes a fresh one, blank but for that stroke.
    area->drawUserLine(penOf(PenPen), Point(0, 0), Point(0, 0), 7, IVirovovu::ClearUserMode, nullptr);
    EXPECT_EQ(area->userLayer(7), nullptr);
    area->drawUserLine(penOf(PenPen), Point(10, 50), Point(30, 50), 7, 1, nullptr);
    ASSERT_NE(area->userLayer(7), nullptr);
    EXPECT_EQ(area->userLayer(7)->size(), QSize(200, 228));
    EXPECT_TRUE(inked(*area->userLayer(7), 20, 50));
    EXPECT_FALSE(inked(*area->userLayer(7), 20, 10));

    qortest::LogCapture log;
    area->drawUserLine(penOf(PenPen), Point(10, 10), Point(30, 10), 8, 1, nullptr);
    area->clearUserCache();
    EXPECT_TRUE(log.contains(QStringLiteral("*****clear all user cache.")));
    EXPECT_EQ(area->userLayer(7), nullptr);
    EXPECT_EQ(area->userLayer(8), nullptr);
    area->destoryUserCache();
    EXPECT_EQ(area->userLayer(8), nullptr);
}

// The layers freed by a burst of stroke ends go back to the system in one trim, once the burst is
// over; none is trimmed at the stroke end itself.
TEST_F(DrawingWidgetTest, FreedLayersGoBackInOneTrimAfterTheBurst)
{
    showAt(200, 100);
    const int before = trims;
    for (int user : {7, 8, 9}) {
        area->drawUserLine(penOf(PenPen), Point(10, 10), Point(30, 10), user, 1, nullptr);
        area->drawUserLine(penOf(PenPen), Point(30, 10), Point(30, 10), user, IVirovovu::ClearUserMode, nullptr);
        ASSERT_EQ(area->userLayer(user), nullptr);
    }
    area->drawUserLine(penOf(PenPen), Point(10, 10), Point(30, 10), 7, 1, nullptr);
    area->clearUserCache();
    // The event loop has not run since the first layer was freed, so a trim counted here would
    // have been made directly at a stroke end.
    EXPECT_EQ(trims, before);
    ASSERT_TRUE(qortest::waitUntil([&] { return trims > before; }, 10000));
    EXPECT_EQ(trims, before + 1);
}

TEST(DrawingWidgetFonts, FontSizeFollowsTheScreenDpi)
{
    struct Case
    {
        int size, dpi, expected;
    };
    // The expected sizes are not the plain ratio of 96 to the DPI: 12 at 144 would give 8 and 12
    // at 72 would give 16, but 9 and 17 are wanted.
    const Case cases[] = {{12, 96, 12}, {12, 120, 9}, {12, 144, 9}, {15, 192, 8}, {16, 192, 8}, {12, 72, 17}};
    for (const Case &c : cases)
        EXPECT_EQ(VirovovuArea::scaleFontSizeForDpi(c.size, c.dpi), c.expected) << c.size << " at " << c.dpi;
}

TEST(ViewManagerTest, MakesViewsByKindAndForgetsDeletedOnes)
{
    ViewManager views;
    QWidget parent;
    EXPECT_EQ(views.createView(&parent, 5), nullptr);
    EXPECT_EQ(views.getView(5), nullptr);
    QObject *laser = views.createView(&parent, ViewManager::LaserView);
    EXPECT_EQ(laser->parent(), &parent);
    QObject *drawing = views.createView(&parent, ViewManager::DrawingView);
    EXPECT_EQ(drawing->parent(), nullptr);
    delete drawing;
    EXPECT_EQ(views.getView(ViewManager::DrawingView), nullptr);

    QPointer<QObject> guard(laser);
    views.releaseResources();
    EXPECT_EQ(views.getView(ViewManager::LaserView), nullptr);
    // releaseResources forgets the view at once but leaves its destruction to a deferred delete,
    // which is delivered explicitly here because no event loop is running to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(UploadImageCallbackTest, LivesFromTheWidgetsReferenceToTheHostsLastRelease)
{
    auto *callback = new UploadImageCallback(QPointer<VirovovuArea>(), 3);
    EXPECT_EQ(callback->AddRef(), 1); // the widget's
    EXPECT_EQ(callback->AddRef(), 2); // the host's
    void *out = nullptr;
    EXPECT_TRUE(callback->QueryInterface(Virovovu::IID_RoomUploadImageCallback, &out));
    EXPECT_EQ(out, static_cast<Virovovu::IRoomUploadImageCallback *>(callback));
    EXPECT_FALSE(callback->QueryInterface(Virovovu::IID_Area, &out));
    // The count goes from 2 to 1, so the successful QueryInterface above added no reference. The
    // last Release returns -1, and the callback must not be touched after it.
    EXPECT_EQ(callback->Release(), 1);
    qortest::LogCapture log;
    callback->done(false, QStringLiteral("disk full"), QString()); // the widget is gone: dropped
    EXPECT_TRUE(log.contains(QStringLiteral("errorMsg : disk full")));
    EXPECT_EQ(callback->Release(), -1);
}
