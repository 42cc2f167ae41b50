// The annotation surface against plain QPainter paths (500 and 5,000 strokes drawn in a 400 x 300
// zone, painted scaled at 800 x 600: a repaint, the first paint of a page, a pen point taken and
// painted; an eraser hit test per move), and the member list against a QListWidget (1,000 and
// 5,000 members). "budget_%" is a run's share of its budget: a 16 ms frame for painting and
// erasing, 1 ms for a pen point, 100 ms for the member list.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "controls/CImagePaintControlUI.h"
#include "controls/CPaintControlUI.h"
#include "controls/CTQRoomListUI.h"

#include "app/CGlobalContext.h"
#include "win/Window.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <vector>

namespace {

using namespace tessaly;

// The limits are in seconds, the unit in which the runs add up their time for budget().
constexpr double kFrameSeconds = 0.016;
constexpr double kListSeconds = 0.100;
constexpr double kPointSeconds = 0.001;

// Makes strokes of 20 points with ids from 1. They depend on nothing but the index, so the surface
// and the plain paths draw the same shapes.
std::vector<PaintObject> strokes(int count)
{
    std::vector<PaintObject> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        PaintStroke s;
        s.shapeKind = 1;
        s.zoneWidth = 400;
        s.zoneHeight = 300;
        s.id = std::uint32_t(i + 1);
        // The remainders keep the points inside the 400 x 300 zone, and a stroke that wraps gets a
        // long segment across it: for i = 50 the points p = 3 and p = 4 are (389, 265) and (2,
        // 270).
        for (int p = 0; p < 20; ++p)
            s.addPoint(PaintStroke::packPoint(std::int16_t((i * 7 + p * 13) % 400), std::int16_t((i * 11 + p * 5) % 300)));
        // 42 is also the user id Page signs in with; change the two together.
        out.emplace_back(42, s);
    }
    return out;
}

void budget(benchmark::State &state, double seconds, double limit)
{
    // The average time of an iteration as a percentage of the limit: 0.8 s over 100 iterations is
    // 8 ms, which is 50 % of a 16 ms frame.
    state.counters["budget_%"] = seconds / double(state.iterations()) / limit * 100.0;
}

// The benchmark's strokes and an 800 x 600 surface, signed in as their owner.
struct Page
{
    explicit Page(int count) : objects(strokes(count))
    {
        CGlobalContext::instance()->userInfo().userId = 42;
        for (const PaintObject &o : objects)
            list.push_back(&o);
        // Twice the strokes' zone in both directions, which is why the plain paths multiply their
        // points by 2.0.
        surface.SetPos(RECT{0, 0, 800, 600}, false);
    }
    // The list points into this vector. It is const and never grows, so the pointers hold as long
    // as the page. Members are destroyed in reverse order, so the surface goes before the strokes
    // it was handed.
    const std::vector<PaintObject> objects;
    std::vector<const PaintObject *> list;
    CPaintControlUI surface;
};

// One paint of the whole surface into the picture, timed.
double paintSurface(CPaintControlUI &surface, QImage &image, const QRect &box)
{
    // The clock covers opening the painter, the white fill and the DC as well as the drawing, as
    // BM_PlainPaths does with its own fill and painter.
    const auto t0 = std::chrono::steady_clock::now();
    QPainter painter(&image);
    // Confines the fill and the surface's drawing to the box, so a small box leaves the rest of
    // the picture as it was.
    painter.setClipRect(box);
    painter.fillRect(box, Qt::white);
    HDC dc = createPainterDC(&painter);
    // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past them: a
    // box 800 wide has right() = 799 and needs 800 here.
    surface.DoPaint(dc, RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1});
    // The DC was made over the painter, so it goes while the painter is still active.
    deletePainterDC(dc);
    painter.end();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The page's objects handed in and painted once, as a window first shows them; the image they
// were painted into.
QImage shownPage(Page &page)
{
    page.surface.setPaintObjects(page.list);
    // A new QImage holds undefined pixels; the paint below covers the whole of it, starting with
    // white.
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    paintSurface(page.surface, image, QRect(0, 0, 800, 600));
    return image;
}

// A repaint of the page with its strokes in place (the finished strokes come from the surface's
// cached picture, made by the first paint, which BM_SurfaceFirstPaint measures).
void BM_SurfacePaint(benchmark::State &state)
{
    Page page(int(state.range(0)));
    CPaintControlUI &surface = page.surface;
    // The first paint happens here, ahead of the loop, so no timed round pays for it.
    QImage image = shownPage(page);
    const QRect all(0, 0, 800, 600);
    double total = 0;
    for (auto _ : state)
        total += paintSurface(surface, image, all);
    budget(state, total, kFrameSeconds);
}

// The first paint after the page's objects were handed in: every stroke drawn. The surface is
// emptied first (not timed), since the same list handed in again draws nothing.
void BM_SurfaceFirstPaint(benchmark::State &state)
{
    Page page(int(state.range(0)));
    CPaintControlUI &surface = page.surface;
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        // Two clocks run here: the library's, which is paused, and the one behind `total`, which
        // starts after the clearing. Both leave the clearing out.
        state.PauseTiming();
        surface.clearPaintObjects();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        surface.setPaintObjects(page.list);
        // paintSurface() times itself, so its result is added to the time of handing the list in
        // instead of being measured twice.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() +
                 paintSurface(surface, image, QRect(0, 0, 800, 600));
    }
    budget(state, total, kFrameSeconds);
}

// An erase as the window sees it: the page's list handed in again without one stroke, then a
// paint of the whole surface. The stroke comes back (not timed) before the next erase.
void BM_SurfaceErasePaint(benchmark::State &state)
{
    Page page(int(state.range(0)));
    CPaintControlUI &surface = page.surface;
    QImage image = shownPage(page);
    const QRect all(0, 0, 800, 600);
    std::vector<const PaintObject *> less;
    double total = 0;
    std::size_t erased = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from the full list again, so exactly one stroke is absent in any round. Copying
        // and erasing in the vector of pointers are not timed.
        less = page.list;
        // With 500 strokes the index goes 419, 338, 257 and so on. 7919 shares no factor with 500
        // or 5,000, so all places are visited before one comes again.
        erased = (erased + 7919) % less.size(); // strokes all over the list
        less.erase(less.begin() + std::ptrdiff_t(erased));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        surface.setPaintObjects(less);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() +
                 paintSurface(surface, image, all);
        state.PauseTiming();
        // The stroke is put back and also painted, so that the next round starts from a finished
        // picture and its time holds the work of one erase.
        surface.setPaintObjects(page.list);
        paintSurface(surface, image, all);
        state.ResumeTiming();
    }
    budget(state, total, kFrameSeconds);
}

// A pen move over the page's strokes: the point taken and the box the stroke being drawn
// invalidated painted again, as the window does. A stroke ends after 50 points (not timed) and
// joins the finished ones.
void BM_SurfaceNewPoint(benchmark::State &state)
{
    Page page(int(state.range(0)));
    CPaintControlUI &surface = page.surface;
    surface.setPaintObjects(page.list);
    surface.setTool(ToolPen);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    paintSurface(surface, image, QRect(0, 0, 800, 600));
    // One event serves the whole run: a move counts on from the last ptMouse, and the button-up is
    // sent with the position of the last move.
    DuiLib::TEventUI event;
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        // True for i = 0, 50, 100 and so on. The first time there is no stroke to end, so just the
        // button-down is sent.
        if (i % 50 == 0) {
            state.PauseTiming();
            if (i > 0) {
                event.Type = DuiLib::UIEVENT_BUTTONUP;
                surface.DoEvent(event);
                // Painting the whole surface here keeps the drawing that the finished stroke
                // brings with it out of the next timed point.
                paintSurface(surface, image, QRect(0, 0, 800, 600));
            }
            event.Type = DuiLib::UIEVENT_BUTTONDOWN;
            // The start moves right by one pixel per stroke, from x = 100 to 499, then begins
            // again.
            event.ptMouse = POINT{100 + (i / 50) % 400, 100};
            surface.DoEvent(event);
            state.ResumeTiming();
        }
        ++i;
        const auto t0 = std::chrono::steady_clock::now();
        event.Type = DuiLib::UIEVENT_MOUSEMOVE;
        // i was raised just above, so odd moves go down 2 and even ones up 1. Over 50 moves a
        // stroke gains 150 in x and 25 in y, so even one starting at 499 ends at (649, 125),
        // inside the surface.
        event.ptMouse = POINT{event.ptMouse.x + 3, event.ptMouse.y + (i % 2 ? 2 : -1)};
        surface.DoEvent(event);
        // Read after the event, since the move just taken can widen the stroke's bounds.
        const PaintStroke &s = surface.currentStroke();
        // The box spans the whole stroke so far with 5 pixels around it, so it grows until the
        // stroke ends. Bounds of 100 to 103 in x give 95 to 108, 14 pixels wide.
        const QRect box(QPoint(s.minX - 5, s.minY - 5), QPoint(s.maxX + 5, s.maxY + 5));
        paintSurface(surface, image, box);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kPointSeconds);
}

void BM_PlainPaths(benchmark::State &state)
{
    const std::vector<PaintObject> objects = strokes(int(state.range(0)));
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Filled before the painter opens on the image, and inside the timed part, as the white
        // fill is in paintSurface().
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const PaintObject &o : objects) {
            const PaintStroke &s = *o.stroke();
            // Takes the first point without asking whether there is one; strokes() gives every
            // stroke 20.
            QPainterPath path(QPointF(PaintStroke::pointX(s.points[0]) * 2.0, PaintStroke::pointY(s.points[0]) * 2.0));
            for (std::size_t i = 1; i < s.points.size(); ++i)
                path.lineTo(PaintStroke::pointX(s.points[i]) * 2.0, PaintStroke::pointY(s.points[i]) * 2.0);
            painter.drawPath(path);
        }
        // Ended before the clock is read, so that the painter's closing work counts too.
        painter.end();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kFrameSeconds);
}

void BM_EraserMove(benchmark::State &state)
{
    Page page(int(state.range(0)));
    CPaintControlUI &surface = page.surface;
    surface.setPaintObjects(page.list);
    surface.setTool(ToolEraser);
    DuiLib::TEventUI down;
    down.Type = DuiLib::UIEVENT_BUTTONDOWN;
    // Sent once before the loop, so all the timed moves come with the button held down.
    surface.DoEvent(down);
    DuiLib::TEventUI move;
    move.Type = DuiLib::UIEVENT_MOUSEMOVE;
    double total = 0;
    int x = 0;
    for (auto _ : state) {
        // x runs from -50 to -89 and begins again, so two moves in a row never have the same
        // position.
        move.ptMouse = POINT{-50 - (x++ % 40), -50}; // outside every stroke: the whole list is walked
        const auto t0 = std::chrono::steady_clock::now();
        surface.DoEvent(move);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kFrameSeconds);
}

void BM_PathHitTest(benchmark::State &state)
{
    const std::vector<PaintObject> objects = strokes(int(state.range(0)));
    // The paths are built once, before the loop, so the rounds time the search alone.
    std::vector<QPainterPath> paths;
    for (const PaintObject &o : objects) {
        const PaintStroke &s = *o.stroke();
        QPainterPath path(QPointF(PaintStroke::pointX(s.points[0]) * 2.0, PaintStroke::pointY(s.points[0]) * 2.0));
        for (std::size_t i = 1; i < s.points.size(); ++i)
            path.lineTo(PaintStroke::pointX(s.points[i]) * 2.0, PaintStroke::pointY(s.points[i]) * 2.0);
        paths.push_back(path);
    }
    double total = 0;
    int x = 0;
    for (auto _ : state) {
        // The box reaches no further right than x = -40, while the paths lie at 0 and above. The
        // test of the bounding rectangle therefore fails for all of them, the costlier
        // intersects() is not reached, and the whole list is walked as in BM_EraserMove.
        const QRectF box(-50 - (x++ % 40), -50, 10, 10);
        const auto t0 = std::chrono::steady_clock::now();
        bool hit = false;
        for (const QPainterPath &p : paths)
            if (p.controlPointRect().intersects(box) && p.intersects(box)) {
                hit = true;
                break;
            }
        benchmark::DoNotOptimize(hit);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kFrameSeconds);
}

// The slide surface at 1920 x 1080 loads its picture on every paint; beside it the same picture
// drawn from a cached QPixmap.
QString slideFile()
{
    // The static is set on the first call, so the picture is drawn and saved once per run and both
    // slide benchmarks read the same file.
    static const QString path = [] {
        QImage slide(1600, 900, QImage::Format_RGB32);
        slide.fill(QColor(40, 90, 160));
        QPainter p(&slide);
        p.fillRect(100, 100, 1400, 700, QColor(230, 230, 230));
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString file = QDir::temp().filePath(QStringLiteral("bench_legacyannot_slide.png"));
        slide.save(file);
        return file;
    }();
    return path;
}

void BM_SlidePaint(benchmark::State &state)
{
    CImagePaintControlUI surface;
    surface.SetPos(RECT{0, 0, 1920, 1080}, false);
    surface.setStatus(10, 100);
    surface.setSlideImage(slideFile(), false);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter painter(&image);
        HDC dc = createPainterDC(&painter);
        surface.DoPaint(dc, RECT{0, 0, 1920, 1080});
        deletePainterDC(dc);
        painter.end();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kFrameSeconds);
}

void BM_CachedPixmap(benchmark::State &state)
{
    // Loaded before the loop, so the rounds time nothing but drawing; this is the difference from
    // BM_SlidePaint.
    const QPixmap pixmap(slideFile());
    const RECT fit = CImagePaintControlUI::fitImage(pixmap.width(), pixmap.height(), RECT{0, 0, 1920, 1080});
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // A RECT's right and bottom lie one past the last pixel, so the differences are the width
        // and height without adding 1.
        painter.drawPixmap(QRect(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top), pixmap);
        painter.end();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kFrameSeconds);
}

std::vector<UserInfo> members(int count)
{
    std::vector<UserInfo> out;
    // Sized first and then filled in place by index.
    out.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        out[std::size_t(i)].userId = std::uint32_t(i + 1);
        // Every tenth member, starting with the first, gets the other role: 100 of 1,000. Ids
        // count from 1 but names from 0, so user0 has id 1.
        out[std::size_t(i)].role = std::uint8_t(i % 10 == 0 ? 130 : 1);
        out[std::size_t(i)].userName = CString(QStringLiteral("user%1").arg(i));
        out[std::size_t(i)].screenName = CString(QStringLiteral("学生%1").arg(i));
    }
    return out;
}

void BM_MemberListFill(benchmark::State &state)
{
    std::vector<UserInfo> users = members(int(state.range(0)));
    // These point into `users`, which must not be resized while they are in use.
    std::vector<UserInfo *> pointers;
    for (UserInfo &u : users)
        pointers.push_back(&u);
    double total = 0;
    for (auto _ : state) {
        // A new list per round, built before the clock starts and destroyed after it is read, so
        // the time holds the fill and the search.
        CTQRoomListUI list;
        const auto t0 = std::chrono::steady_clock::now();
        list.setUsers(pointers);
        std::vector<UserInfo *> found;
        list.filterUsers(L"99", found);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kListSeconds);
}

void BM_ListWidgetFill(benchmark::State &state)
{
    const std::vector<UserInfo> users = members(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        QListWidget list;
        const auto t0 = std::chrono::steady_clock::now();
        for (const UserInfo &u : users)
            list.addItem(u.screenName.toQString());
        // With 1,000 members 19 names contain "99" (99, 199 and so on to 899, and 990 to 999);
        // with 5,000 there are 95.
        const QList<QListWidgetItem *> found = list.findItems(QStringLiteral("99"), Qt::MatchContains);
        benchmark::DoNotOptimize(found.size());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total, kListSeconds);
}

// The argument becomes part of the name, as in "BM_SurfacePaint/500", and the rows in main() must
// spell it the same way.
BENCHMARK(BM_SurfacePaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFirstPaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceErasePaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceNewPoint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPaths)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
// The unit changes how the library prints its times; "budget_%" comes from seconds and is not
// touched by it.
BENCHMARK(BM_EraserMove)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathHitTest)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlidePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedPixmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberListFill)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWidgetFill)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    // Created before the runs, since QPixmap and the widgets need a running application object.
    QApplication app(argc, argv);
    return qorbench::runWithRatios({
        {"BM_SurfacePaint/500", "BM_PlainPaths/500", "", "budget: 16 ms frame"},
        {"BM_SurfacePaint/5000", "BM_PlainPaths/5000", "", "budget: 16 ms frame, goal a quarter"},
        {"BM_SurfaceFirstPaint/500", "BM_PlainPaths/500", "", "every stroke drawn once"},
        {"BM_SurfaceFirstPaint/5000", "BM_PlainPaths/5000", "", "every stroke drawn once"},
        {"BM_SurfaceErasePaint/500", "BM_PlainPaths/500", "", "budget: 16 ms frame, goal a quarter"},
        {"BM_SurfaceErasePaint/5000", "BM_PlainPaths/5000", "", "budget: 16 ms frame, goal a quarter"},
        {"BM_SurfaceNewPoint/500", "BM_PlainPaths/500", "", "budget: 1 ms a point"},
        {"BM_SurfaceNewPoint/5000", "BM_PlainPaths/5000", "", "budget: 1 ms a point"},
        {"BM_EraserMove/500", "BM_PathHitTest/500", "", "budget: 16 ms frame per move"},
        {"BM_EraserMove/5000", "BM_PathHitTest/5000", "", "budget: 16 ms frame per move"},
        {"BM_SlidePaint", "BM_CachedPixmap", "", "budget: 16 ms frame"},
        {"BM_MemberListFill/1000", "BM_ListWidgetFill/1000", "", "budget: 100 ms"},
        {"BM_MemberListFill/5000", "BM_ListWidgetFill/5000", "", "budget: 100 ms"},
    });
}
