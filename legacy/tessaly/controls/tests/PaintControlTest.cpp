// The annotation surface: stroke simplification and shape corners, drawing and erasing by
// synthesised mouse input, scaling between zones read back by pixels, and the checks on objects
// from other members.
#include "SkinWindow.h"

#include "app/CGlobalContext.h"
#include "controls/ControlHelpers.h"
#include "common/CLogger.h"

#include "duilib/UIManager.h"
#include "gdi/Gdi.h"
#include "win/Monitor.h"
#include "win/Window.h"

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace DuiLib;
using namespace tessaly;

namespace {

PaintPen penOf(std::uint32_t colour, std::int32_t width, std::uint32_t id = 0)
{
    PaintPen pen;
    pen.colour = colour;
    pen.width = width;
    pen.id = id;
    return pen;
}

PaintStroke strokeOf(std::initializer_list<std::pair<int, int>> points, int kind = 1, int zw = 400, int zh = 300)
{
    PaintStroke s;
    s.shapeKind = std::uint8_t(kind);
    s.zoneWidth = std::uint16_t(zw);
    s.zoneHeight = std::uint16_t(zh);
    for (const auto &p : points)
        s.addPoint(PaintStroke::packPoint(std::int16_t(p.first), std::int16_t(p.second)));
    return s;
}

QList<QPair<int, int>> pointsOf(const PaintStroke &s)
{
    QList<QPair<int, int>> out;
    for (std::uint32_t v : s.points)
        out.append({PaintStroke::pointX(v), PaintStroke::pointY(v)});
    return out;
}

TEST(StrokeShapes, SimplificationKeepsOnlyTurns)
{
    PaintStroke run = strokeOf({});
    for (int x = 10; x <= 50; ++x)
        run.addPoint(PaintStroke::packPoint(std::int16_t(x), 10));
    const PaintStroke straight = simplifyStroke(run, RECT{5, 5, 405, 305});
    EXPECT_EQ(pointsOf(straight), (QList<QPair<int, int>>{{5, 5}, {45, 5}}));
    EXPECT_EQ(straight.minX, 5);
    EXPECT_EQ(straight.maxX, 45);

    const struct
    {
        const char *what;
        PaintStroke in;
        QList<QPair<int, int>> out;
    } cases[] = {
        {"right then back left keeps the turn", strokeOf({{10, 10}, {20, 10}, {30, 10}, {20, 10}, {15, 10}}),
         {{10, 10}, {30, 10}, {15, 10}}},
        {"down then back up keeps the turn", strokeOf({{10, 10}, {10, 20}, {10, 30}, {10, 25}}),
         {{10, 10}, {10, 30}, {10, 25}}},
        {"a diagonal reversing on its slope loses the turn", strokeOf({{0, 0}, {10, 10}, {20, 20}, {15, 15}}),
         {{0, 0}, {15, 15}}},
        {"repeated points go", strokeOf({{0, 0}, {0, 0}, {5, 9}, {5, 9}}), {{0, 0}, {5, 9}}},
        {"a single point stays", strokeOf({{3, 4}}), {{3, 4}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pointsOf(simplifyStroke(c.in, RECT{0, 0, 0, 0})), c.out) << c.what;
}

TEST(StrokeShapes, CornersFollowTheKind)
{
    POINT c[5]{};
    EXPECT_EQ(shapeCorners(4, POINT{100, 80}, POINT{60, 20}, c), 4);
    const QList<QPair<int, int>> triangle{{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
    EXPECT_EQ(triangle, (QList<QPair<int, int>>{{80, 20}, {100, 80}, {60, 80}, {80, 20}}));
    EXPECT_EQ(shapeCorners(5, POINT{0, 0}, POINT{20, 10}, c), 5);
    EXPECT_EQ(c[1].x, 20);
    EXPECT_EQ(c[1].y, 5);
    EXPECT_EQ(shapeCorners(9, POINT{0, 0}, POINT{20, 10}, c), 0);
}

const char kSkin[] = R"(<Window size="800,600"><VerticalLayout bkcolor="#FFFFFFFF">
  <PaintControl name="surface"/>
</VerticalLayout></Window>)";

class PaintControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGlobalContext::instance()->userInfo().userId = 42;
        ASSERT_NE(wnd.open(), 0u);
        surface = wnd.find<CPaintControlUI>("surface");
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    void drag(std::initializer_list<std::pair<int, int>> path)
    {
        auto it = path.begin();
        mouse(wnd, WM_LBUTTONDOWN, it->first, it->second, MK_LBUTTON);
        for (++it; it != path.end(); ++it)
            mouse(wnd, WM_MOUSEMOVE, it->first, it->second, MK_LBUTTON);
        const auto last = *(path.end() - 1);
        mouse(wnd, WM_LBUTTONUP, last.first, last.second);
    }
    // The strokes reported and freed, as the tab window does.
    QList<PaintStroke> reported(duitest::NotificationRecorder &rec)
    {
        QList<PaintStroke> out;
        for (const auto &e : rec.entries) {
            if (e.type == "paintobjchanged" && e.wParam == 1) {
                auto *s = reinterpret_cast<PaintStroke *>(e.lParam);
                out.append(*s);
                delete s;
            }
        }
        return out;
    }
    QRgb px(int x, int y) { return duitest::grab(wnd).pixel(x, y) & 0xFFFFFF; }

    // The page of the test below with its eight owners' pens of the given widths.
    void checkLinesDrawnInParts(const std::vector<int> &widths)
    {
        std::vector<PaintObject> all;
        std::uint32_t id = 1;
        const DWORD colours[] = {0xFF000000, 0xC0FF0000, 0x800000FF, 0xFF00A000};
        for (std::uint32_t owner = 1; owner <= 8; ++owner) {
            PaintPen pen;
            pen.width = widths[owner - 1];
            pen.colour = colours[owner % 4];
            pen.id = id++;
            all.emplace_back(PaintObject::FreehandPen, owner, pen);
        }
        auto add = [&](std::uint32_t owner, PaintStroke s) {
            s.id = id++;
            all.emplace_back(owner, s);
        };
        for (int i = 0; i < 96; ++i) {
            PaintStroke s = strokeOf({});
            for (int p = 0; p < 20; ++p) {
                const int x = i % 2 ? (i * 7 + p * 13) % 400 : (i * 37 + p * 91) % 400;
                const int y = i % 3 ? (i * 11 + p * 5) % 300 : (i * 53 + p * 29) % 300;
                s.addPoint(PaintStroke::packPoint(std::int16_t(x), std::int16_t(y)));
            }
            add(std::uint32_t(1 + i % 8), s);
        }
        add(5, strokeOf({{20, 20}, {380, 30}, {370, 280}, {30, 270}, {20, 20}})); // closed
        PaintStroke ring = strokeOf({});
        for (int a = 0; a < 350; a += 25)
            ring.addPoint(PaintStroke::packPoint(std::int16_t(200 + 150 * std::cos(a * M_PI / 180)),
                                                 std::int16_t(150 + 120 * std::sin(a * M_PI / 180))));
        add(6, ring);
        add(7, strokeOf({{10, 150}, {10, 150}, {390, 160}, {390, 160}, {200, 10}}));
        add(2, strokeOf({{0, 0}, {400, 300}}));
        add(3, strokeOf({{400, 0}, {0, 300}, {0, 300}}));
        add(8, strokeOf({{205, 140}, {205, 140}}));
        const std::size_t closed = 8 + 96;

        auto listOf = [&](const std::vector<std::size_t> &erased) {
            std::vector<const PaintObject *> out;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (std::find(erased.begin(), erased.end(), i) == erased.end())
                    out.push_back(&all[i]);
            return out;
        };
        // In id order one more at a time: each line drawn whole over the picture by one painter.
        auto drawnWhole = [&](const std::vector<const PaintObject *> &list) {
            surface->clearPaintObjects();
            std::vector<const PaintObject *> growing;
            for (const PaintObject *o : list) {
                growing.push_back(o);
                surface->setPaintObjects(growing);
                duitest::grab(wnd);
            }
            return duitest::grab(wnd);
        };

        const std::vector<const PaintObject *> page = listOf({});
        const QImage whole = drawnWhole(page);
        surface->clearPaintObjects();
        surface->setPaintObjects(page);
        EXPECT_TRUE(duitest::grab(wnd) == whole) << "the page drawn in bands";

        const struct
        {
            const char *what;
            std::vector<std::size_t> erased;
        } steps[] = {
            {"lines across the page erased", {8, 9, 10, 17, 40, 77}},
            {"the closed line and the ring erased", {closed, closed + 1}},
            {"the repeated points and the diagonals erased", {closed + 2, closed + 3, closed + 4, closed + 5}},
            {"one line of each pen erased", {11, 20, 29, 38, 47, 56, 65, 74}},
        };
        for (const auto &step : steps) {
            surface->clearPaintObjects();
            surface->setPaintObjects(page);
            duitest::grab(wnd);
            const std::vector<const PaintObject *> less = listOf(step.erased);
            surface->setPaintObjects(less);
            const QImage changed = duitest::grab(wnd);
            const QImage expected = drawnWhole(less);
            EXPECT_TRUE(changed == expected) << step.what;
            EXPECT_FALSE(expected == whole) << step.what << " changed nothing drawn";
        }
    }

    SkinWindow wnd{QString::fromUtf8(kSkin)};
    CPaintControlUI *surface = nullptr;
};

TEST_F(PaintControlTest, APenDragIsStoredSimplifiedAndReportedAndAClickIsNot)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    drag({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}});
    drag({{70, 70}});
    const QList<PaintStroke> strokes = reported(rec);
    ASSERT_EQ(strokes.size(), 1);
    EXPECT_EQ(pointsOf(strokes[0]), (QList<QPair<int, int>>{{10, 10}, {50, 10}}));
    EXPECT_EQ(strokes[0].zoneWidth, 800);
    EXPECT_EQ(strokes[0].zoneHeight, 600);
    const std::vector<PaintObject> kept = surface->paintObjects();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].owner(), 42u);
    EXPECT_EQ(px(30, 10), 0x000000u); // drawn with the default black pen
}

TEST_F(PaintControlTest, AShapeDragReportsItsCornersRelativeToTheZoneAndAClickIsNot)
{
    surface->setTool(ToolShape);
    surface->setShapeKind(4);
    duitest::NotificationRecorder rec(wnd.paintManager());
    drag({{100, 80}, {80, 50}, {60, 20}});
    drag({{300, 200}});
    const QList<PaintStroke> strokes = reported(rec);
    ASSERT_EQ(strokes.size(), 1);
    EXPECT_EQ(strokes[0].shapeKind, 4);
    EXPECT_EQ(pointsOf(strokes[0]), (QList<QPair<int, int>>{{80, 20}, {100, 80}, {60, 80}, {80, 20}}));
    EXPECT_EQ(surface->paintObjects().size(), 1u);
}

TEST_F(PaintControlTest, ToolsOutsideOneToFiveAreIgnoredAndTheTextToolReportsTheClick)
{
    surface->setTool(ToolText);
    surface->setTool(0);
    surface->setTool(6);
    EXPECT_EQ(surface->tool(), ToolText);
    duitest::NotificationRecorder rec(wnd.paintManager());
    mouse(wnd, WM_LBUTTONDOWN, 33, 44, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, 33, 44);
    ASSERT_EQ(rec.summary().filter("texttool").size(), 1);
    for (const auto &e : rec.entries) {
        if (e.type == "texttool") {
            auto *click = reinterpret_cast<TextToolClick *>(e.lParam);
            EXPECT_EQ(click->x, 33);
            EXPECT_EQ(click->y, 44);
            EXPECT_EQ(click->zone.right, 800);
            delete click;
        }
    }
}

TEST_F(PaintControlTest, StoredStrokesAreScaledToTheZoneAndZeroZonesOrShortShapesAreNotDrawn)
{
    const PaintPen red = penOf(0xFFFF0000, 4);
    const PaintObject pen(PaintObject::FreehandPen, 7, red);
    const PaintObject line(7, strokeOf({{50, 50}, {150, 50}}));                 // 400 x 300 zone
    const PaintObject flat(7, strokeOf({{50, 200}, {150, 200}}, 1, 0, 300));     // zero width
    const PaintObject low(7, strokeOf({{50, 250}, {150, 250}}, 1, 400, 0));      // zero height
    const PaintObject shortRect(7, strokeOf({{10, 100}, {90, 100}}, 2));         // two points for a rectangle
    surface->setPaintObjects({&pen, &line, &flat, &low, &shortRect, nullptr});
    const QImage shot = duitest::grab(wnd);
    EXPECT_EQ(shot.pixel(200, 100) & 0xFFFFFF, 0xFF0000u); // (100, 50) doubled
    EXPECT_EQ(shot.pixel(100, 100) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);   // not at the unscaled place
    for (int x = 0; x < 800; x += 7) {
        EXPECT_EQ(shot.pixel(x, 400) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(shot.pixel(x, 500) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(shot.pixel(x, 200) & 0xFFFFFF, 0xFFFFFFu);
    }
}

// A stroke of a shape kind this client does not know stays in the page's list, drawn as nothing.
TEST_F(PaintControlTest, AStrokeOfAnUnknownShapeKindIsKeptButNotDrawn)
{
    const PaintObject pen(PaintObject::FreehandPen, 7, penOf(0xFFFF0000, 4));
    for (int kind : {0, 6, 9}) {
        SCOPED_TRACE(kind);
        const PaintObject odd(7, strokeOf({{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}}, kind));
        surface->setPaintObjects({&pen, &odd});
        ASSERT_EQ(surface->paintObjects().size(), 2u);
        EXPECT_EQ(surface->paintObjects()[1].stroke()->shapeKind, kind);
        const QImage shot = duitest::grab(wnd);
        EXPECT_EQ(shot.pixel(200, 100) & 0xFFFFFF, 0xFFFFFFu);
    }
}

// Finished objects are painted from a picture the surface keeps: a replaced list, a stroke just
// finished (in the pen then in force) and a removed one must all show on the next paint.
TEST_F(PaintControlTest, ThePaintedObjectsFollowEveryChangeOfTheList)
{
    const PaintPen red = penOf(0xFFFF0000, 4);
    const PaintObject pen(PaintObject::FreehandPen, 42, red);
    const PaintObject first(42, strokeOf({{50, 50}, {150, 50}}));
    const PaintObject second(42, strokeOf({{50, 150}, {150, 150}}));
    surface->setPaintObjects({&pen, &first});
    EXPECT_EQ(px(200, 100), 0xFF0000u);
    surface->setPaintObjects({&pen, &second});
    EXPECT_EQ(px(200, 100), 0xFFFFFFu);
    EXPECT_EQ(px(200, 300), 0xFF0000u);

    duitest::NotificationRecorder rec(wnd.paintManager());
    drag({{100, 500}, {200, 500}, {300, 500}});
    ASSERT_EQ(reported(rec).size(), 1);
    EXPECT_EQ(px(200, 500), 0xFF0000u);
    EXPECT_EQ(px(200, 300), 0xFF0000u);

    surface->clearPaintObjects();
    EXPECT_EQ(px(200, 300), 0xFFFFFFu);
    EXPECT_EQ(px(200, 500), 0xFFFFFFu);
}

// A page handed in whole is drawn in bands of rows, and a list handed in again after an erase or
// a late stroke is drawn again only where it differs from the one before: each picture must be
// the one the same strokes give drawn one after the other, pixel for pixel, where strokes of
// other pens and shapes cross.
TEST_F(PaintControlTest, AChangedListPaintsAsTheSameListDrawnAfresh)
{
    const PaintPen wide = penOf(0xC0FF0000, 7, 1);
    const PaintPen blue = penOf(0xFF0000FF, 3, 2);
    std::vector<PaintObject> all{PaintObject(PaintObject::FreehandPen, 42, wide),
                                 PaintObject(PaintObject::ShapePen, 7, blue)};
    for (int i = 0; i < 80; ++i) {
        PaintStroke s = strokeOf({{(i * 37) % 400, (i * 53) % 300},
                                  {(i * 91 + 150) % 400, (i * 29 + 80) % 300},
                                  {(i * 13 + 60) % 400, (i * 71 + 10) % 300},
                                  {(i * 57 + 30) % 400, (i * 17 + 200) % 300}},
                                 i % 5 == 3 ? 2 + i % 4 : 1);
        s.id = std::uint32_t(10 + i * 2);
        all.emplace_back(i % 3 ? 42 : 7, s);
    }
    PaintStroke late = strokeOf({{0, 0}, {400, 300}, {0, 300}});
    late.id = 31; // between two others
    const PaintObject lateStroke(42, late);
    auto listOf = [&](std::initializer_list<int> erased, bool withLate) {
        std::vector<const PaintObject *> out;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (std::find(erased.begin(), erased.end(), int(i)) == erased.end())
                out.push_back(&all[i]);
        if (withLate)
            out.push_back(&lateStroke);
        return out;
    };
    // Handed in one more at a time, each object is drawn over the picture on its own.
    std::vector<const PaintObject *> growing;
    for (const PaintObject &o : all) {
        growing.push_back(&o);
        surface->setPaintObjects(growing);
        duitest::grab(wnd);
    }
    const QImage oneByOne = duitest::grab(wnd);
    surface->clearPaintObjects();
    surface->setPaintObjects(growing);
    EXPECT_TRUE(duitest::grab(wnd) == oneByOne) << "the page drawn in bands";

    const struct
    {
        const char *what;
        std::vector<const PaintObject *> list;
    } steps[] = {
        {"the page", listOf({}, false)},
        {"two strokes erased apart", listOf({7, 22}, false)},
        {"the last erased too", listOf({7, 22, 81}, false)},
        {"the three back", listOf({}, false)},
        {"a late stroke among the others", listOf({}, true)},
        {"a shape erased", listOf({5}, true)},
        {"the pen erased", listOf({0, 5}, true)},
    };
    QImage before;
    for (const auto &step : steps) {
        surface->setPaintObjects(step.list);
        const QImage changed = duitest::grab(wnd);
        surface->clearPaintObjects();
        surface->setPaintObjects(step.list);
        const QImage afresh = duitest::grab(wnd);
        EXPECT_TRUE(changed == afresh) << step.what;
        EXPECT_FALSE(afresh == before) << step.what << " changed nothing drawn";
        before = afresh;
    }
}

// Parts drawn apart are given only the runs of a line's segments that reach them. Lines as the
// benchmark's, twenty points stepping over the page and wrapping back across it, in pens of every
// width from the cosmetic one up, translucent and opaque, with a closed line, a ring, repeated
// points and lines through one another: the page drawn in bands and again after each erase must
// be, pixel for pixel, the one that each line drawn whole by one painter over the picture gives.
// Pages with pens thinner than two pixels are drawn whole.
TEST_F(PaintControlTest, LinesDrawnInPartsPaintAsEachDrawnWhole)
{
    const std::vector<int> wide{2, 3, 4, 6, 10, 14, 5, 24};
    const std::vector<int> thin{2, 0, 4, 1, 10, 14, 5, 24};
    for (const std::vector<int> *widths : {&wide, &thin}) {
        SCOPED_TRACE(widths == &wide ? "pens of two pixels and more" : "with thinner pens");
        checkLinesDrawnInParts(*widths);
    }
}


TEST_F(PaintControlTest, PensApplyInListOrder)
{
    const PaintPen green = penOf(0xFF00FF00, 6, 5);
    PaintStroke before = strokeOf({{50, 50}, {150, 50}});
    before.id = 2;
    PaintStroke after = strokeOf({{50, 100}, {150, 100}});
    after.id = 9;
    const PaintObject a(7, before), pen(PaintObject::FreehandPen, 7, green), b(7, after);
    surface->setPaintObjects({&b, &pen, &a}); // sorted by id: before, pen, after
    const QImage shot = duitest::grab(wnd);
    EXPECT_EQ(shot.pixel(200, 100) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shot.pixel(200, 200) & 0xFFFFFF, 0x00FF00u);
}

// Doubled into the 800 x 600 zone the line runs from (100, 100) to (300, 100) with a pen of 14:
// it stops at its end points and does not reach half the pen's width past them.
TEST_F(PaintControlTest, ALineEndsFlatAtItsEndPoints)
{
    const PaintPen wide = penOf(0xFFFF0000, 14);
    const PaintObject pen(PaintObject::FreehandPen, 7, wide);
    const PaintObject line(7, strokeOf({{50, 50}, {150, 50}}));
    surface->setPaintObjects({&pen, &line});
    const QImage shot = duitest::grab(wnd);
    EXPECT_EQ(shot.pixel(104, 100) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(296, 100) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(96, 100) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(304, 100) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PaintControlTest, TheEraserReportsOnlyOwnObjects)
{
    PaintStroke own = strokeOf({{50, 50}, {150, 50}}, 1, 800, 600);
    own.id = 11;
    PaintStroke other = strokeOf({{50, 100}, {150, 100}}, 1, 800, 600);
    other.id = 12;
    const PaintObject mine(42, own), theirs(7, other), nobody(0, other);
    surface->setPaintObjects({&mine, &theirs, &nobody});
    surface->setTool(ToolEraser);
    duitest::NotificationRecorder rec(wnd.paintManager());
    drag({{95, 95}, {96, 96}, {97, 97}});
    EXPECT_TRUE(rec.summary().filter("paintobjchanged").isEmpty());
    drag({{95, 45}, {96, 46}});
    QList<LPARAM> ids;
    for (const auto &e : rec.entries)
        if (e.type == "paintobjchanged" && e.wParam == 2)
            ids.append(e.lParam);
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids.first(), 11);
}

// The eraser's hit is drawn highlighted while its notification is handled (a window may paint
// then); once the hit is let go the page paints to its own pixels again, and the list handed in
// without the stroke paints as that list drawn afresh.
TEST_F(PaintControlTest, TheErasersHighlightLeavesThePageAsItWas)
{
    std::vector<PaintObject> all;
    for (int i = 0; i < 80; ++i) {
        PaintStroke s = strokeOf({{(i * 37) % 400, (i * 53) % 300},
                                  {(i * 91 + 150) % 400, (i * 29 + 80) % 300},
                                  {(i * 13 + 60) % 400, (i * 71 + 10) % 300}});
        s.id = std::uint32_t(10 + i);
        all.emplace_back(7, s); // another member's: never hit
    }
    PaintStroke target = strokeOf({{50, 50}, {150, 50}});
    target.id = 500; // above the others
    all.emplace_back(42, target);
    std::vector<const PaintObject *> page;
    for (const PaintObject &o : all)
        page.push_back(&o);
    surface->setPaintObjects(page);
    const QImage before = duitest::grab(wnd);

    struct Painter : DuiLib::INotifyUI
    {
        explicit Painter(SkinWindow &w) : wnd(w) { wnd.paintManager().AddNotifier(this); }
        ~Painter() override { wnd.paintManager().RemoveNotifier(this); }
        void Notify(DuiLib::TNotifyUI &msg) override
        {
            if (msg.sType.toQString() == QLatin1String("paintobjchanged") && msg.wParam == 2) {
                erased.append(std::uint32_t(msg.lParam));
                shots.append(duitest::grab(wnd));
            }
        }
        SkinWindow &wnd;
        QList<std::uint32_t> erased;
        QList<QImage> shots;
    } painter(wnd);
    surface->setTool(ToolEraser);
    drag({{195, 95}, {196, 96}});
    ASSERT_EQ(painter.erased, QList<std::uint32_t>{500u});
    EXPECT_EQ(painter.shots.first().pixel(200, 100) & 0xFFFFFF, 0x999999u);
    EXPECT_TRUE(duitest::grab(wnd) == before);

    page.pop_back();
    surface->setPaintObjects(page);
    const QImage changed = duitest::grab(wnd);
    surface->clearPaintObjects();
    surface->setPaintObjects(page);
    EXPECT_TRUE(changed == duitest::grab(wnd));
    EXPECT_FALSE(changed == before);
}

// Drawn in 300 x 300 and shown in 800 x 600, the vertical run at x 10 lies at 26 truncated (26.67
// rounds to 27): the eraser's box must reach 26, one pixel short of where it would hit if rounded.
TEST_F(PaintControlTest, TheErasersSegmentEndsAreTruncatedToTheZone)
{
    PaintStroke hook = strokeOf({{0, 30}, {10, 30}, {10, 120}, {100, 120}}, 1, 300, 300);
    hook.id = 5;
    const PaintObject mine(42, hook);
    surface->setPaintObjects({&mine});
    surface->setTool(ToolEraser);
    const struct
    {
        int x;
        bool hit;
    } cases[] = {
        {16, true},  // the box's right edge on 26
        {26, true},  // its left edge on 26
        {27, false}, // its left edge on 27: a hit only if rounded
    };
    for (const auto &c : cases) {
        duitest::NotificationRecorder rec(wnd.paintManager());
        drag({{c.x + 1, 100}, {c.x, 100}});
        EXPECT_EQ(rec.summary().filter("paintobjchanged").size(), c.hit ? 1 : 0) << "box at x " << c.x;
    }
}

TEST_F(PaintControlTest, AnEllipseIsErasedNearItsOutlineOnly)
{
    PaintStroke ellipse = strokeOf({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}, 3, 800, 600);
    ellipse.id = 3;
    const PaintObject mine(42, ellipse);
    surface->setPaintObjects({&mine});
    surface->setTool(ToolEraser);
    duitest::NotificationRecorder rec(wnd.paintManager());
    drag({{195, 195}, {196, 196}}); // centre
    EXPECT_TRUE(rec.summary().filter("paintobjchanged").isEmpty());
    drag({{295, 195}, {294, 196}}); // the right edge (box centre 300, 200)
    EXPECT_EQ(rec.summary().filter("paintobjchanged").size(), 1);
}

TEST_F(PaintControlTest, GarbageFromOtherMembersIsSkippedAndNotesWithoutZoneAreNotDrawn)
{
    // More points than one message holds.
    PaintStroke tooLong = strokeOf({});
    for (int i = 0; i <= 0x10000; ++i)
        tooLong.addPoint(PaintStroke::packPoint(std::int16_t(i % 400), 1));
    TextNote longNote;
    longNote.text = CString(QString(5000, QLatin1Char('x')));
    longNote.zoneWidth = 400;
    longNote.zoneHeight = 300;
    longNote.right = 100;
    longNote.bottom = 50;
    TextNote zeroNote;
    zeroNote.text = CString(QStringLiteral("abc"));
    zeroNote.right = 100;
    zeroNote.bottom = 50;
    TextNote goodNote = zeroNote;
    goodNote.zoneWidth = 800;
    goodNote.zoneHeight = 600;
    goodNote.left = 300;
    goodNote.top = 300;
    goodNote.right = 500;
    goodNote.bottom = 360;
    goodNote.colourIndex = 9; // out of range: black, logged
    const PaintObject a(7, tooLong), b(7, longNote), c(7, zeroNote), d(7, goodNote), e;
    surface->setPaintObjects({&a, &b, &c, &d, &e});
    ASSERT_EQ(surface->paintObjects().size(), 2u);
    const QImage shot = duitest::grab(wnd);
    int dark = 0;
    for (int y = 300; y < 360; ++y)
        for (int x = 300; x < 500; ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

// A note shown in a zone larger than its own, one text height tall and too wide for the zone at
// its scaled size: the font shrinks until its one line fits across the zone, also once the smaller
// font would leave room for two lines in the note's rectangle.
TEST_F(PaintControlTest, AScaledNoteTooWideForTheZoneShrinksUntilItsLineFits)
{
    TextNote note;
    QString words;
    for (int i = 0; i < 16; ++i)
        words += QStringLiteral("annotate ");
    note.text = CString(words.trimmed());
    note.zoneWidth = 400;
    note.zoneHeight = 300;
    note.left = 10;
    note.top = 10;
    note.right = 60;
    note.bottom = 30; // shown at 20, 20 to 120, 60: forty pixels, below two lines of 48 pixels
    note.colourIndex = 4;
    const PaintObject shown(7, note);
    surface->setPaintObjects({&shown});
    const QImage shot = duitest::grab(wnd);
    int left = shot.width();
    int right = -1;
    int top = shot.height();
    int bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    EXPECT_GE(left, 20);
    EXPECT_GT(right, 400) << "one line across the zone, not wrapped in the note's width";
    EXPECT_LT(right, 800);
    EXPECT_GE(top, 20) << "one line within the note's rows";
    EXPECT_LE(bottom, 60);
}

// A note written on Windows breaks its lines with CR (or CR LF): each break starts a new line, as
// a LF does, whether the note is drawn at its own size or scaled.
TEST_F(PaintControlTest, ACarriageReturnInANoteBreaksTheLine)
{
    const struct
    {
        const char *what;
        int zoneWidth;
        int zoneHeight;
    } cases[] = {{"unscaled", 800, 600}, {"scaled", 400, 300}};
    for (const auto &c : cases) {
        auto drawn = [&](const QString &text) {
            TextNote note;
            note.text = CString(text);
            note.zoneWidth = std::uint16_t(c.zoneWidth);
            note.zoneHeight = std::uint16_t(c.zoneHeight);
            note.left = 10;
            note.top = 10;
            note.right = std::int16_t(c.zoneWidth / 2);
            note.bottom = std::int16_t(c.zoneHeight / 2);
            note.colourIndex = 4;
            const PaintObject shown(7, note);
            surface->setPaintObjects({&shown});
            return duitest::grab(wnd);
        };
        const QImage broken = drawn(QStringLiteral("top\nbottom"));
        EXPECT_TRUE(drawn(QStringLiteral("top\rbottom")) == broken) << c.what;
        EXPECT_TRUE(drawn(QStringLiteral("top\r\nbottom")) == broken) << c.what;
        EXPECT_FALSE(drawn(QStringLiteral("top bottom")) == broken) << c.what << ": the break drew nothing";
    }
}

TEST_F(PaintControlTest, FallbackDrawingStillDrawsTheLine)
{
    surface->setGdiplusFailed(true);
    const PaintObject line(7, strokeOf({{50, 50}, {150, 50}}));
    surface->setPaintObjects({&line});
    EXPECT_EQ(px(200, 100), 0x000000u);
}

TEST_F(PaintControlTest, FallbackDrawingTakesThePensStyleAndTheColourAdjustment)
{
    surface->setGdiplusFailed(true);
    // The line's pixels along y = 100 (zone 400 x 300 drawn 2:1), black or red counted by kind.
    auto along = [&](const PaintPen &pen, int *red, int *gaps) {
        const PaintObject setting(PaintObject::FreehandPen, 7, pen);
        const PaintObject line(7, strokeOf({{20, 50}, {180, 50}}));
        surface->setPaintObjects({&setting, &line});
        const QImage shot = duitest::grab(wnd);
        *red = *gaps = 0;
        for (int x = 60; x < 340; ++x) {
            const QColor c(shot.pixel(x, 100));
            *red += c.red() > 100 && c.green() < 60 && c.blue() < 60;
            *gaps += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
        return QColor(shot.pixel(200, 100));
    };
    PaintPen pen = penOf(0xFFFF0000, 1);
    const struct
    {
        const char *what;
        int style;
        int width;
        bool adjusted;
        bool dashed;
        int redOfMiddle; // the red channel at the line's middle, -1 unchecked
    } cases[] = {
        {"solid", 0, 1, false, false, 255},
        {"dashed", 1, 1, false, true, -1},
        {"dotted", 2, 1, false, true, -1},
        {"dashed but wide is solid", 1, 3, false, false, 255},
        {"half the lightness", 0, 1, true, false, 128},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pen.style = c.style;
        pen.width = c.width;
        surface->SetColorHSL(c.adjusted);
        CPaintManagerUI::SetHSL(c.adjusted, 180, 100, 50);
        int red = 0;
        int gaps = 0;
        const QColor middle = along(pen, &red, &gaps);
        if (c.dashed) {
            EXPECT_GT(gaps, 20);
            EXPECT_GT(red, 20);
        } else {
            EXPECT_EQ(gaps, 0);
        }
        if (c.redOfMiddle >= 0)
            EXPECT_NEAR(middle.red(), c.redOfMiddle, 2);
    }
    CPaintManagerUI::SetHSL(false, 180, 100, 100);
    surface->SetColorHSL(false);
}

// Without GDI+ the line being drawn and the shape being dragged take the same fallback as the
// stored strokes: a dashed own pen shows dashed along the row at y = 100 while the button is held.
TEST_F(PaintControlTest, FallbackDrawingAlsoDrawsTheLineAndTheShapeBeingDrawn)
{
    surface->setGdiplusFailed(true);
    PaintPen dashed = penOf(0xFFFF0000, 1);
    dashed.style = 1;
    const PaintObject freehand(PaintObject::FreehandPen, 42, dashed), shapes(PaintObject::ShapePen, 42, dashed);
    surface->setPaintObjects({&freehand, &shapes});
    auto event = [&](int type, int x, int y) {
        TEventUI e;
        e.Type = type;
        e.ptMouse = POINT{x, y};
        surface->Event(e);
    };
    const struct
    {
        const char *what;
        int tool;
    } cases[] = {{"free-hand line", ToolPen}, {"rectangle", ToolShape}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        surface->setTool(c.tool);
        surface->setShapeKind(2);
        // A double click begins the line without the cursor-sampling timer.
        event(c.tool == ToolPen ? UIEVENT_DBLCLICK : UIEVENT_BUTTONDOWN, 60, 100);
        event(UIEVENT_MOUSEMOVE, 340, c.tool == ToolPen ? 100 : 200);
        ASSERT_TRUE(surface->isDrawing());
        const QImage shot = duitest::grab(wnd);
        int red = 0;
        int gaps = 0;
        for (int x = 70; x < 330; ++x) {
            const QColor px(shot.pixel(x, 100));
            red += px.red() > 100 && px.green() < 60 && px.blue() < 60;
            gaps += px.red() > 200 && px.green() > 200 && px.blue() > 200;
        }
        EXPECT_GT(red, 20);
        EXPECT_GT(gaps, 20);
        event(UIEVENT_BUTTONUP, 340, 300);
        surface->clearPaintObjects();
        surface->setPaintObjects({&freehand, &shapes});
    }
}

TEST_F(PaintControlTest, AStoredStrokeWithAZeroZoneIsNotDrawnAndLoggedOncePerPoint)
{
    const QString logPath = QString::fromStdWString(CLogger::instance().logPath());
    const qint64 start = QFile(logPath).size();
    PaintStroke three = strokeOf({{50, 50}, {100, 50}, {150, 50}}, 1, 0, 300);
    three.id = 31;
    PaintStroke five = strokeOf({{50, 60}, {70, 60}, {90, 60}, {110, 60}, {130, 60}}, 1, 0, 300);
    five.id = 51;
    const PaintObject a(7, three), b(7, five);
    surface->setPaintObjects({&a, &b});
    const QImage shot = duitest::grab(wnd);
    for (int x = 100; x < 300; x += 10)
        EXPECT_EQ(shot.pixel(x, 100) & 0xFFFFFF, 0xFFFFFFu);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(start);
    const QString added = QString::fromUtf8(log.readAll());
    // However often the page was painted, each paint logs a line a point.
    const int perThree = added.count("Error : stroke zone is zero, width=0, height=300,id=31\n");
    const int perFive = added.count("Error : stroke zone is zero, width=0, height=300,id=51\n");
    EXPECT_GT(perThree, 0) << added.toStdString();
    EXPECT_EQ(perThree * 5, perFive * 3);
}

TEST_F(PaintControlTest, HoveringGivesATeacherTheModeTipAndLeavesOthersTips)
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const QString tip = uiText(83, L"");
    const struct
    {
        int role;
        int mode;
        QString expected;
    } cases[] = {
        {3, 1, tip},
        {128, 0, tip},
        {3, 2, QString()},     // emptied while the mode is 2
        {128, 2, QString()},
        {1, 1, QStringLiteral("kept")}, // not a teacher: the tip stays as it was
        {5, 2, QStringLiteral("kept")},
    };
    for (const auto &c : cases) {
        ctx->setUserRole(c.role);
        ctx->roomInfo().publishMode = std::uint8_t(c.mode);
        surface->SetToolTip(L"kept");
        TEventUI hover;
        hover.Type = UIEVENT_MOUSEHOVER;
        hover.pSender = surface;
        surface->DoEvent(hover);
        EXPECT_EQ(QString::fromWCharArray(surface->GetToolTip().GetData()), c.expected)
            << "role " << c.role << ", mode " << c.mode;
    }
    ctx->setUserRole(0);
    ctx->roomInfo().publishMode = 0;
}

TEST_F(PaintControlTest, TheCursorFollowsTheTool)
{
    // Over the surface the window asks which cursor to show, as a mouse move does.
    const RECT r = surface->GetPos();
    POINT over{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(wnd, &over);
    legacy::setCursorPosForTesting(over);
    ::SetFocus(wnd);
    QWidget *host = legacy::hostWidget(wnd);
    ASSERT_NE(host, nullptr);
    const struct
    {
        int tool;
        Qt::CursorShape shape;
        QPoint hotSpot;
    } cases[] = {
        {ToolPen, Qt::BitmapCursor, {1, 30}},   // the drawing cursor, 130
        {ToolShape, Qt::BitmapCursor, {1, 30}},
        {ToolEraser, Qt::BitmapCursor, {16, 16}}, // the eraser, 129
        {ToolMouse, Qt::ArrowCursor, {}},
    };
    for (const auto &c : cases) {
        surface->setTool(c.tool);
        host->setCursor(Qt::WaitCursor);
        EXPECT_EQ(::SendMessageW(wnd, WM_SETCURSOR, WPARAM(HWND(wnd)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
        EXPECT_EQ(host->cursor().shape(), c.shape) << "tool " << c.tool;
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_EQ(host->cursor().hotSpot(), c.hotSpot) << "tool " << c.tool;
            EXPECT_EQ(host->cursor().pixmap().size(), QSize(32, 32));
        }
    }
    legacy::setCursorPosForTesting(POINT{-1, -1});
}

// A layout that keeps the mouse events its children leave to their base control (which passes
// them up to the parent).
class MouseEventLog : public DuiLib::CVerticalLayoutUI
{
public:
    void DoEvent(TEventUI &event) override
    {
        if (event.Type == UIEVENT_MOUSEMOVE || event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_BUTTONUP ||
            event.Type == UIEVENT_DBLCLICK)
            types.append(event.Type);
        CVerticalLayoutUI::DoEvent(event);
    }
    QList<int> types;
};

TEST(PaintControlEvents, EventsNoToolHandlesGoToTheBaseControl)
{
    CGlobalContext::instance()->userInfo().userId = 42;
    SkinWindow wnd{QStringLiteral(R"(<Window size="800,600"><MouseEventLog name="log">
      <PaintControl name="surface"/></MouseEventLog></Window>)")};
    wnd.extraFactory = [](const QString &tag) -> CControlUI * {
        return tag == QLatin1String("mouseeventlog") ? new MouseEventLog : nullptr;
    };
    ASSERT_NE(wnd.open(), 0u);
    auto *log = wnd.find<MouseEventLog>("log");
    auto *surface = wnd.find<CPaintControlUI>("surface");
    ASSERT_NE(log, nullptr);
    ASSERT_NE(surface, nullptr);
    const int move = UIEVENT_MOUSEMOVE, down = UIEVENT_BUTTONDOWN, up = UIEVENT_BUTTONUP, dbl = UIEVENT_DBLCLICK;
    const struct
    {
        int tool;
        QList<int> passedUp;
    } cases[] = {
        {ToolMouse, {move, down, move, up, dbl, up}}, // draws nothing: everything goes up
        {ToolPen, {move}},                            // a move with no button held
        {ToolEraser, {move}},
        {ToolText, {move, move, up, dbl, up}},        // only the press reports the click
        {ToolShape, {move, dbl, up}},                 // a double click begins no shape
    };
    for (const auto &c : cases) {
        surface->setTool(c.tool);
        log->types.clear();
        duitest::NotificationRecorder rec(wnd.paintManager());
        mouse(wnd, WM_MOUSEMOVE, 100, 100);
        mouse(wnd, WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        mouse(wnd, WM_MOUSEMOVE, 140, 120, MK_LBUTTON);
        mouse(wnd, WM_LBUTTONUP, 140, 120);
        mouse(wnd, WM_LBUTTONDBLCLK, 200, 200, MK_LBUTTON);
        mouse(wnd, WM_LBUTTONUP, 200, 200);
        EXPECT_EQ(log->types, c.passedUp) << "tool " << c.tool;
        for (const auto &e : rec.entries) {
            if (e.type == "paintobjchanged" && e.wParam == 1)
                delete reinterpret_cast<PaintStroke *>(e.lParam);
            else if (e.type == "texttool")
                delete reinterpret_cast<TextToolClick *>(e.lParam);
        }
    }
    ::DestroyWindow(wnd);
    duitest::settle();
}

// A control painted before the surface that draws a GDI rectangle, which leaves the DC's brush
// (white) on the shared painter.
class GdiRectangle : public DuiLib::CControlUI
{
public:
    void PaintText(HDC hDC) override { ::Rectangle(hDC, m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom); }
};

// The shape being dragged is an outline over the page whatever an earlier control left on the
// painter: the objects inside it stay visible.
TEST(PaintControlShapes, TheShapeBeingDrawnIsNotFilled)
{
    CGlobalContext::instance()->userInfo().userId = 42;
    SkinWindow wnd{QStringLiteral(R"(<Window size="800,600"><VerticalLayout bkcolor="#FFFFFFFF">
      <GdiRectangle height="10"/><PaintControl name="surface"/></VerticalLayout></Window>)")};
    wnd.extraFactory = [](const QString &tag) -> CControlUI * {
        return tag == QLatin1String("gdirectangle") ? new GdiRectangle : nullptr;
    };
    ASSERT_NE(wnd.open(), 0u);
    auto *surface = wnd.find<CPaintControlUI>("surface");
    ASSERT_NE(surface, nullptr);
    const RECT zone = surface->GetPos();
    const int zw = zone.right - zone.left, zh = zone.bottom - zone.top;
    PaintPen wide = penOf(0xFF000000, 14, 1);
    PaintStroke line = strokeOf({{50, 190}, {350, 190}}, 1, zw, zh);
    line.id = 2;
    const PaintObject pen(PaintObject::FreehandPen, 42, wide), stroke(42, line);
    surface->setPaintObjects({&pen, &stroke});
    ASSERT_EQ(duitest::grab(wnd).pixel(200, zone.top + 190) & 0xFFFFFF, 0x000000u) << "the line under the shape";
    for (int kind = 2; kind <= 5; ++kind) {
        surface->setTool(ToolShape);
        surface->setShapeKind(kind);
        mouse(wnd, WM_LBUTTONDOWN, 100, zone.top + 100, MK_LBUTTON);
        mouse(wnd, WM_MOUSEMOVE, 300, zone.top + 300, MK_LBUTTON);
        const QImage shot = duitest::grab(wnd);
        EXPECT_EQ(shot.pixel(200, zone.top + 190) & 0xFFFFFF, 0x000000u) << "kind " << kind;
        duitest::NotificationRecorder rec(wnd.paintManager());
        mouse(wnd, WM_LBUTTONUP, 300, zone.top + 300);
        for (const auto &e : rec.entries)
            if (e.type == "paintobjchanged" && e.wParam == 1)
                delete reinterpret_cast<PaintStroke *>(e.lParam);
        surface->setPaintObjects({&pen, &stroke});
    }
    ::DestroyWindow(wnd);
    duitest::settle();
}

} // namespace
