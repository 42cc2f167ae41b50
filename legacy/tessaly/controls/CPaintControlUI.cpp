#include "controls/CPaintControlUI.h"

#include "controls/ControlHelpers.h"
#include "controls/DrawingPool.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "gdi/GdiPlus.h"
#include "win/Monitor.h"
#include "win/Window.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <numeric>

namespace tessaly {

using namespace DuiLib;

namespace {

QColor argb(DWORD c)
{
    return QColor::fromRgba(c);
}

bool spanInside(int a0, int a1, int b0, int b1)
{
    return a0 > b0 && a1 < b1;
}

bool spansOverlap(int a0, int a1, int b0, int b1)
{
    return a0 < b1 && b0 < a1;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool strictlyInside(int x, int y, const RECT &r)
{
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

// Strict overlap: one span strictly inside the other on one axis with the other axis overlapping,
// or a corner of one strictly inside the other.
bool rectsOverlap(const RECT &a, const RECT &b)
{
    if ((spanInside(a.left, a.right, b.left, b.right) || spanInside(b.left, b.right, a.left, a.right)) &&
        spansOverlap(a.top, a.bottom, b.top, b.bottom))
        return true;
    if ((spanInside(a.top, a.bottom, b.top, b.bottom) || spanInside(b.top, b.bottom, a.top, a.bottom)) &&
        spansOverlap(a.left, a.right, b.left, b.right))
        return true;
    const RECT *pairs[2][2] = {{&a, &b}, {&b, &a}};
    for (auto &p : pairs) {
        const RECT &x = *p[0];
        const RECT &y = *p[1];
        if (strictlyInside(x.left, x.top, y) || strictlyInside(x.right, x.top, y) || strictlyInside(x.left, x.bottom, y) ||
            strictlyInside(x.right, x.bottom, y))
            return true;
    }
    return false;
}

QPointF scaled(std::int16_t x, std::int16_t y, const PaintStroke &s, const RECT &zone)
{
    return QPointF(zone.left + scaleCoordinate(x, s.zoneWidth, zone.right - zone.left),
                   zone.top + scaleCoordinate(y, s.zoneHeight, zone.bottom - zone.top));
}

QPointF scaled(std::uint32_t packed, const PaintStroke &s, const RECT &zone)
{
    return scaled(PaintStroke::pointX(packed), PaintStroke::pointY(packed), s, zone);
}

// The pixels a line between two points touches with a pen margin pixels wide either side.
QRect lineBox(const QPointF &a, const QPointF &b, int margin)
{
    return QRectF(a, b).normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

bool sameObject(const PaintObject &a, const PaintObject &b)
{
    if (a.kind() != b.kind() || a.owner() != b.owner())
        return false;
    if (const PaintStroke *s = a.stroke()) {
        const PaintStroke *t = b.stroke();
        return t && s->shapeKind == t->shapeKind && s->id == t->id && s->zoneWidth == t->zoneWidth &&
               s->zoneHeight == t->zoneHeight && s->minX == t->minX && s->minY == t->minY && s->maxX == t->maxX &&
               s->maxY == t->maxY && s->points == t->points;
    }
    if (const PaintPen *p = a.pen()) {
        const PaintPen *q = b.pen();
        return q && p->colour == q->colour && p->style == q->style && p->width == q->width && p->id == q->id;
    }
    if (const TextNote *n = a.note()) {
        const TextNote *m = b.note();
        return m && n->id == m->id && n->left == m->left && n->top == m->top && n->right == m->right &&
               n->bottom == m->bottom && n->zoneWidth == m->zoneWidth && n->zoneHeight == m->zoneHeight &&
               n->text == m->text && n->sizeIndex == m->sizeIndex && n->colourIndex == m->colourIndex &&
               n->extra == m->extra;
    }
    return !b.stroke() && !b.pen() && !b.note();
}

// The fewest points each shape kind needs to be drawn.
std::size_t pointsNeeded(int kind)
{
    switch (kind) {
    case 1:
        return 2;
    case 2:
    case 3:
        return 3;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return SIZE_MAX;
    }
}

// Qt draws pens narrower than this with its one-pixel line drawer, whose pixels depend on the
// device's bounds: pages with such pens are drawn by one painter over the whole picture.
constexpr int kPartedPenWidth = 2;

// Whether the segment between the points comes into the box (Liang-Barsky).
bool segmentMeets(const QPointF &a, const QPointF &b, const QRectF &box)
{
    qreal t0 = 0;
    qreal t1 = 1;
    auto within = [&](qreal towards, qreal room) {
        if (towards == 0)
            return room >= 0;
        const qreal t = room / towards;
        if (towards < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const qreal dx = b.x() - a.x();
    const qreal dy = b.y() - a.y();
    return within(-dx, a.x() - box.left()) && within(dx, box.right() - a.x()) && within(-dy, a.y() - box.top()) &&
           within(dy, box.bottom() - a.y());
}

// A free-hand line as one path for the painter. Qt's antialiased fill walks each segment of the
// outline in full for every band of rows it rasterises, however little of it lies on the device,
// so a picture drawn in parts would pay a line's whole length in each part: a painter that only
// moves gets the runs of segments that come within the pen's reach of its device (two pixels
// more for the antialiasing) as the subpaths of one path, whose winding union is the line's. A
// segment left out lies, with its joins and the runs' new caps at its ends, wholly off the
// device, so every pixel there is the one the whole line gives. A line that ends where it starts
// is stroked as closed, joined at that point: it is drawn whole.
QPainterPath linePath(const std::vector<QPointF> &pts, const QPainter &p, qreal width)
{
    QPainterPath path(pts[0]);
    const QPaintDevice *device = p.device();
    const QTransform t = p.combinedTransform();
    if (!device || t.type() > QTransform::TxTranslate || width < kPartedPenWidth || pts.front() == pts.back()) {
        for (std::size_t i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i]);
        return path;
    }
    // Never less than the device's size in the painter's units, in pixels or not.
    const qreal scale = std::min<qreal>(device->devicePixelRatioF(), 1);
    const qreal reach = std::max<qreal>(width, 1) / 2 + 2;
    const QRectF area(-t.dx() - reach, -t.dy() - reach, device->width() / scale + 2 * reach,
                      device->height() / scale + 2 * reach);
    path = QPainterPath();
    bool open = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        if (!segmentMeets(pts[i], pts[i + 1], area)) {
            open = false;
            continue;
        }
        if (!open)
            path.moveTo(pts[i]);
        path.lineTo(pts[i + 1]);
        open = true;
    }
    return path;
}

// At most sixteen threads draw a picture's parts: past that each stroke's cost in every band (its
// outline's lines walked again) outgrows what another band saves.
int drawingThreads()
{
    return std::min(QThread::idealThreadCount(), 16);
}

} // namespace

CPaintControlUI::CPaintControlUI() : m_pool(std::make_unique<DrawingPool>(drawingThreads() - 1))
{
    Gdiplus::GdiplusStartupInput input;
    m_gdiplusStatus = int(Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr));
}

CPaintControlUI::~CPaintControlUI()
{
    clearPaintObjects();
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

LPVOID CPaintControlUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"PaintControl") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

void CPaintControlUI::setTool(int tool)
{
    if (tool >= ToolMouse && tool <= ToolShape)
        m_tool = std::uint8_t(tool);
}

void CPaintControlUI::setPaintObjects(const std::vector<const PaintObject *> &objects)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::list<PaintObject> fresh;
        for (const PaintObject *o : objects) {
            // Malformed objects from other members (more points than a message holds, a text too
            // long to measure at every paint) are logged and left out.
            if (o && isUsablePaintObject(*o))
                fresh.push_back(*o);
        }
        fresh.sort(notationOrder); // std::list::sort is a stable merge sort
        // A page's list comes back whole after every change (an erase, a stroke of anyone's): the
        // picture keeps what both lists share and only the places that differ are drawn again.
        m_selected = nullptr;
        if (m_coverageKept)
            uncover(m_layerSelected);
        else if (m_layerSelected && !addDamage(*m_layerSelected))
            invalidateLayer();
        m_layerSelected = nullptr;
        const std::size_t held = damageLayer(fresh);
        m_objects.swap(fresh);
        m_layerObjects = held;
        m_widestPen = 0;
        m_thinPen = false;
        for (const PaintObject &o : m_objects)
            if (const PaintPen *pen = o.pen()) {
                m_widestPen = std::max(m_widestPen, int(pen->width));
                m_thinPen = m_thinPen || pen->width < kPartedPenWidth;
            }
    }
    Invalidate();
}

void CPaintControlUI::clearPaintObjects()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_selected = nullptr;
        m_layerSelected = nullptr;
        m_objects.clear();
        invalidateLayer();
    }
    emptyCurrent();
}

std::vector<PaintObject> CPaintControlUI::paintObjects() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::vector<PaintObject>(m_objects.begin(), m_objects.end());
}

void CPaintControlUI::emptyCurrent()
{
    m_current = PaintStroke();
}

void CPaintControlUI::beginStroke(std::uint8_t kind, POINT pt, bool withPoint)
{
    const RECT zone = GetDrawZone();
    m_bDrawing = true;
    m_current = PaintStroke();
    m_current.shapeKind = kind;
    m_current.zoneWidth = std::uint16_t(zone.right - zone.left);
    m_current.zoneHeight = std::uint16_t(zone.bottom - zone.top);
    if (withPoint)
        addPoint(pt);
}

void CPaintControlUI::addPoint(POINT pt)
{
    m_current.addPoint(PaintStroke::packPoint(std::int16_t(pt.x), std::int16_t(pt.y)));
    invalidateCurrent();
}

void CPaintControlUI::invalidateCurrent()
{
    if (!m_pManager || m_current.points.empty())
        return;
    const RECT box{m_current.minX - 5, m_current.minY - 5, m_current.maxX + 5, m_current.maxY + 5};
    m_pManager->Invalidate(box);
}

void CPaintControlUI::notifyStroke(const PaintStroke &stroke)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_objects.emplace_back(CGlobalContext::instance()->userId(), stroke);
    }
    if (m_pManager)
        m_pManager->SendNotify(this, L"paintobjchanged", 1, reinterpret_cast<LPARAM>(new PaintStroke(stroke)));
}

void CPaintControlUI::finishFreehand()
{
    const RECT zone = GetDrawZone();
    const PaintStroke result = simplifyStroke(m_current, zone);
    if (result.points.size() > 1) {
        if (result.zoneWidth && result.zoneHeight) {
            notifyStroke(result);
        } else {
            CLogger::instance().logf(
                L"Error : Simplified Paint object, the zone is zero, width=%d, height=%d, before width=%d, height=%d",
                int(result.zoneWidth), int(result.zoneHeight), int(m_current.zoneWidth), int(m_current.zoneHeight));
        }
    }
    invalidateCurrent();
    emptyCurrent();
}

void CPaintControlUI::finishShape()
{
    const RECT zone = GetDrawZone();
    PaintStroke shape;
    shape.shapeKind = m_current.shapeKind;
    shape.id = m_current.id;
    shape.zoneWidth = m_current.zoneWidth;
    shape.zoneHeight = m_current.zoneHeight;
    if (!m_cornersSet) {
        // A click without a drag has only the zeroed corners: stored, it would be a shape at the
        // window's origin that no one drew and the eraser cannot reach. Dropped as a pen click is.
    } else if (shape.zoneWidth && shape.zoneHeight) {
        const int count = shape.shapeKind == 4 ? 4 : 5;
        for (int i = 0; i < count; ++i)
            shape.addPoint(PaintStroke::packPoint(std::int16_t(m_corners[i].x - zone.left),
                                                  std::int16_t(m_corners[i].y - zone.top)));
        notifyStroke(shape);
    } else {
        CLogger::instance().logf(L"Error : Simplified Paint object, the zone is zero, width=%d, height=%d",
                                 int(shape.zoneWidth), int(shape.zoneHeight));
    }
    emptyCurrent();
    Invalidate();
}

void CPaintControlUI::endDrawing()
{
    if (!m_bDrawing)
        return;
    m_bDrawing = false;
    if (m_tool == ToolPen) {
        if (m_pManager)
            m_pManager->KillTimer(this, kSampleTimer);
        finishFreehand();
    } else if (m_tool == ToolShape) {
        finishShape();
    }
}

void CPaintControlUI::dropDrawing()
{
    if (!m_bDrawing)
        return;
    m_bDrawing = false;
    if (m_pManager)
        m_pManager->KillTimer(this, kSampleTimer);
    invalidateCurrent();
    emptyCurrent();
    Invalidate();
}

void CPaintControlUI::DoEvent(TEventUI &event)
{
    const POINT pt = event.ptMouse;
    const RECT zone = GetDrawZone();
    // Each case returns when the tool and state handle the event; the rest (the mouse tool, a
    // move with no button held, a text or shape double click) goes to the base control.
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
        const bool dbl = event.Type == UIEVENT_DBLCLICK;
        if (m_tool == ToolPen) {
            beginStroke(1, pt, true);
            if (!dbl && m_pManager && samplesWhileDrawing())
                m_pManager->SetTimer(this, kSampleTimer, 1);
            return;
        }
        if (m_tool == ToolEraser) {
            m_bErasing = true;
            return;
        }
        if (m_tool == ToolText && !dbl) {
            if (m_pManager) {
                auto *click = new TextToolClick{pt.x, pt.y, zone};
                m_pManager->SendNotify(this, L"texttool", 0, reinterpret_cast<LPARAM>(click));
            }
            return;
        }
        if (m_tool == ToolShape && !dbl) {
            beginStroke(m_shapeKind, pt, false);
            m_anchor = m_point = pt;
            std::fill(std::begin(m_corners), std::end(m_corners), POINT{0, 0});
            m_cornersSet = false;
            return;
        }
        break;
    }
    case UIEVENT_MOUSEMOVE:
        if (m_tool == ToolPen && m_bDrawing) {
            addPoint(pt);
            return;
        }
        if (m_tool == ToolEraser && m_bErasing) {
            if (eraserHit(pt)) {
                if (m_pManager)
                    m_pManager->SendNotify(this, L"paintobjchanged", 2, LPARAM(m_selected->objectId()));
                m_selected = nullptr;
                Invalidate();
            }
            return;
        }
        if (m_tool == ToolShape && m_bDrawing) {
            m_point = pt;
            shapeCorners(m_current.shapeKind, m_anchor, m_point, m_corners);
            m_cornersSet = true;
            Invalidate();
            return;
        }
        break;
    case UIEVENT_TIMER:
        if (event.wParam == kSampleTimer) {
            if (m_tool == ToolPen && m_bDrawing && m_pManager) {
                POINT cursor;
                ::GetCursorPos(&cursor);
                ::ScreenToClient(m_pManager->GetPaintWindow(), &cursor);
                addPoint(cursor);
            }
            return;
        }
        break;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSELEAVE:
        if (m_tool == ToolPen && m_bDrawing) {
            m_bDrawing = false;
            if (m_pManager)
                m_pManager->KillTimer(this, kSampleTimer);
            if (PtInRect(&zone, pt))
                addPoint(pt);
            finishFreehand();
            return;
        }
        if (m_tool == ToolEraser && m_bErasing) {
            m_bErasing = false;
            m_selected = nullptr;
            Invalidate();
            return;
        }
        if (m_tool == ToolShape && m_bDrawing) {
            m_bDrawing = false;
            finishShape();
            return;
        }
        break;
    case UIEVENT_MOUSEHOVER:
        if (isTeacherRole(CGlobalContext::instance()->userRole())) {
            if (CGlobalContext::instance()->roomInfo().publishMode != 2)
                m_sToolTip = uiText(83, L"").toStdWString().c_str();
            else
                m_sToolTip.Empty();
            return;
        }
        break;
    case UIEVENT_SETCURSOR:
        if (m_tool == ToolPen || m_tool == ToolShape)
            ::SetCursor(programCursor(130));
        else if (m_tool == ToolEraser)
            ::SetCursor(programCursor(129));
        else
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

bool CPaintControlUI::eraserHit(POINT pt)
{
    const RECT zone = GetDrawZone();
    const int zw = zone.right - zone.left;
    const int zh = zone.bottom - zone.top;
    const RECT box{pt.x, pt.y, pt.x + 10, pt.y + 10};
    const std::uint32_t own = CGlobalContext::instance()->userId();
    for (const PaintObject &o : m_objects) {
        if (o.owner() != own || own == 0)
            continue;
        if (const TextNote *n = o.note()) {
            // An object of a zero zone cannot be scaled into the zone (division by zero): it never hits.
            if (!n->zoneWidth || !n->zoneHeight)
                continue;
            const RECT r{zone.left + n->left * zw / n->zoneWidth, zone.top + n->top * zh / n->zoneHeight,
                         zone.left + n->right * zw / n->zoneWidth, zone.top + n->bottom * zh / n->zoneHeight};
            if (rectsOverlap(r, box)) {
                m_selected = &o;
                return true;
            }
            continue;
        }
        const PaintStroke *s = o.stroke();
        if (!s || !s->zoneWidth || !s->zoneHeight || s->points.empty())
            continue;
        const RECT bounds{zone.left + s->minX * zw / s->zoneWidth, zone.top + s->minY * zh / s->zoneHeight,
                          zone.left + s->maxX * zw / s->zoneWidth, zone.top + s->maxY * zh / s->zoneHeight};
        if (!rectsOverlap(bounds, box))
            continue;
        bool hit = false;
        if (s->shapeKind == 3 && s->points.size() >= 3) {
            const QPointF a = scaled(s->points[0], *s, zone);
            const QPointF c = scaled(s->points[2], *s, zone);
            const double ha = std::abs(c.x() - a.x()) / 2;
            const double hb = std::abs(c.y() - a.y()) / 2;
            if (ha > 0 && hb > 0) {
                const double dx = (pt.x + 5) - (a.x() + c.x()) / 2;
                const double dy = (pt.y + 5) - (a.y() + c.y()) / 2;
                hit = std::abs(dx * dx / (ha * ha) + dy * dy / (hb * hb) - 1) < 0.1;
            }
        } else {
            // The segment ends are scaled truncated, as the bounding box above, not rounded as drawn.
            const auto zoneX = [&](std::uint32_t v) {
                return int(zone.left + PaintStroke::pointX(v) * zw / s->zoneWidth);
            };
            const auto zoneY = [&](std::uint32_t v) {
                return int(zone.top + PaintStroke::pointY(v) * zh / s->zoneHeight);
            };
            for (std::size_t i = 0; i + 1 < s->points.size() && !hit; ++i) {
                const int x0 = zoneX(s->points[i]), y0 = zoneY(s->points[i]);
                const int x1 = zoneX(s->points[i + 1]), y1 = zoneY(s->points[i + 1]);
                auto inBox = [&](int x, int y) { return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom; };
                if (inBox(x0, y0) || inBox(x1, y1)) {
                    hit = true;
                    break;
                }
                // Each pair of box edges is crossed when the segment spans that pair alone: requiring all
                // four would leave a straight run through the box unerasable between its end points.
                const bool spansX = std::min(x0, x1) <= box.left && std::max(x0, x1) >= box.right;
                const bool spansY = std::min(y0, y1) <= box.top && std::max(y0, y1) >= box.bottom;
                if (spansX && x1 != x0) {
                    for (int ex : {int(box.left), int(box.right)}) {
                        const double y = y0 + double(y1 - y0) * (ex - x0) / (x1 - x0);
                        if (y >= box.top && y <= box.bottom)
                            hit = true;
                    }
                }
                if (!hit && spansY && y1 != y0) {
                    for (int ey : {int(box.top), int(box.bottom)}) {
                        const double x = x0 + double(x1 - x0) * (ey - y0) / (y1 - y0);
                        if (x >= box.left && x <= box.right)
                            hit = true;
                    }
                }
            }
        }
        if (hit) {
            m_selected = &o;
            return true;
        }
    }
    return false;
}

void CPaintControlUI::drawStroke(HDC hDC, const PaintStroke &s, const PaintPen &pen, DWORD colour, const RECT &zone)
{
    if (!s.zoneWidth || !s.zoneHeight) {
        // Every point would divide by the zero zone (a zero height too, which would not be drawable).
        for (std::size_t i = 0; i < s.points.size(); ++i)
            CLogger::instance().logf(L"Error : stroke zone is zero, width=%d, height=%d,id=%lu", int(s.zoneWidth),
                                     int(s.zoneHeight), (unsigned long)s.id);
        return;
    }
    // A shape short of its corners (only received ones are) draws nothing on either path: the
    // cached picture's damage counts it as drawing nothing.
    if (s.points.size() < pointsNeeded(s.shapeKind))
        return;
    // A buffer per call, not one kept by the control: the drawing threads draw strokes at once.
    std::vector<QPointF> pts;
    pts.reserve(s.points.size());
    for (std::uint32_t v : s.points)
        pts.push_back(scaled(v, s, zone));
    if (m_gdiplusStatus != 0) {
        drawFallback(hDC, pts, pen, colour);
        return;
    }
    QPainter *p = painterOfDC(hDC);
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // A line ends flat at its end points, as a GDI+ pen's default caps; only its joins are round.
    p->setPen(QPen(argb(colour), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    const QRectF rect(pts[0], QPointF(pts[2 < pts.size() ? 2 : 0]));
    switch (s.shapeKind) {
    case 1: {
        const QPainterPath path = linePath(pts, *p, pen.width);
        // Qt's own line rasteriser would take a lone flat-capped segment: it fills its stroked
        // outline instead, as every other line is filled, to the bytes of the cached picture.
        if (path.elementCount() == 2 && pen.width >= kPartedPenWidth)
            p->fillPath(QPainterPathStroker(p->pen()).createStroke(path), p->pen().brush());
        else
            p->drawPath(path);
        break;
    }
    case 2:
        p->drawRect(rect);
        break;
    case 3:
        p->drawEllipse(rect);
        break;
    case 4:
        p->drawPolygon(pts.data(), 3);
        break;
    case 5:
        p->drawPolygon(pts.data(), 4);
        break;
    default:
        break;
    }
    p->restore();
}

void CPaintControlUI::drawFallback(HDC hDC, const std::vector<QPointF> &pts, const PaintPen &pen, DWORD colour)
{
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const RECT seg{int(pts[i].x()), int(pts[i].y()), int(pts[i + 1].x()), int(pts[i + 1].y())};
        CRenderEngine::DrawLine(hDC, seg, pen.width, GetAdjustColor(colour), pen.style);
    }
}

void CPaintControlUI::drawCorners(HDC hDC, const PaintPen &pen)
{
    if (m_gdiplusStatus != 0) {
        std::vector<QPointF> pts;
        const int count = m_current.shapeKind == 4 ? 4 : 5;
        for (int i = 0; i < count; ++i)
            pts.emplace_back(m_corners[i].x, m_corners[i].y);
        drawFallback(hDC, pts, pen, pen.colour);
        return;
    }
    QPainter *p = painterOfDC(hDC);
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(argb(pen.colour), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    QPointF c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = QPointF(m_corners[i].x, m_corners[i].y);
    const QRectF rect(c[0], c[2]);
    switch (m_current.shapeKind) {
    case 2:
        p->drawRect(rect);
        break;
    case 3:
        p->drawEllipse(rect);
        break;
    case 4:
        p->drawPolygon(c, 3);
        break;
    case 5:
        p->drawPolygon(c, 4);
        break;
    default:
        break;
    }
    p->restore();
}

void CPaintControlUI::drawNote(HDC hDC, const TextNote &n, DWORD highlight, const RECT &zone)
{
    const int zw = zone.right - zone.left;
    const int zh = zone.bottom - zone.top;
    if (zw <= 0 || zh <= 0 || n.length() <= 0)
        return;
    if (!n.zoneWidth || !n.zoneHeight) {
        // The note's box would divide by its zero zone.
        CLogger::instance().logf(L"Error : text note zone is zero, width=%d, height=%d,id=%lu", int(n.zoneWidth),
                                 int(n.zoneHeight), (unsigned long)n.id);
        return;
    }
    RECT r{zone.left + n.left * zw / n.zoneWidth, zone.top + n.top * zh / n.zoneHeight,
           zone.left + scaleCoordinate(n.right, n.zoneWidth, zw), zone.top + n.bottom * zh / n.zoneHeight};
    DWORD colour = highlight;
    if (!colour) {
        if (n.colourIndex <= 4) {
            colour = kPaintPalette[n.colourIndex];
        } else {
            CLogger::instance().logf(L"Error : invalid text object color index(%d)!", int(n.colourIndex));
            colour = 0xFF000000;
        }
    }
    const QString text = n.text.toQString();
    // Windows' text drawing breaks a line at a CR (a note written there ends its lines so), where
    // Qt's would show a space: the breaks are drawn as LF.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (n.zoneWidth == zw) {
        const int font = n.sizeIndex <= 2 ? kTextSkinFonts[n.sizeIndex] : 0;
        CRenderEngine::DrawText(hDC, m_pManager, r, lines.toStdWString().c_str(), colour, font,
                                DuiLib::DT_WORDBREAK | DuiLib::DT_EDITCONTROL | DuiLib::DT_VCENTER);
        return;
    }
    if (n.sizeIndex > 2)
        return;
    int h = kTextPointSizes[n.sizeIndex] * zh / n.zoneHeight;
    QFont font(QStringLiteral("微软雅黑"));
    const RECT original = r;
    // The text heights the rectangle holds are counted once, at the scaled height: shrinking the
    // font to fit the width does not change which text is fitted.
    QString fitted = text;
    bool widen = h > 1;
    if (widen) {
        font.setPixelSize(h);
        const QFontMetrics fm(font);
        const int held = fm.height() > 0 ? (r.bottom - r.top) / fm.height() : 0;
        if (held >= 2) {
            const QStringList lines = text.split(QLatin1Char('\r'));
            fitted = lines.first();
            for (const QString &l : lines)
                if (fm.horizontalAdvance(l) > fm.horizontalAdvance(fitted))
                    fitted = l;
            if (lines.size() != held) {
                --h;
                r.right += h;
                if (r.right > zone.right) {
                    r.right = zone.right;
                    --h;
                }
                widen = false;
            }
        }
    }
    // Bounded: a text wider than the zone at every height would otherwise shrink the font for ever.
    for (int guard = 0; widen && h > 1 && guard < 200; ++guard) {
        font.setPixelSize(h);
        const int width = QFontMetrics(font).horizontalAdvance(fitted);
        if (r.right - r.left >= width)
            break;
        r.right = r.left + width;
        if (r.right <= zone.right)
            break;
        r = original;
        --h;
    }
    QPainter *p = painterOfDC(hDC);
    if (!p || h <= 0)
        return;
    font.setPixelSize(h);
    p->save();
    p->setFont(font);
    p->setPen(argb(colour));
    p->drawText(toQRect(r), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, lines);
    p->restore();
}

void CPaintControlUI::paintObject(HDC hDC, const PaintObject &o, const RECT &zone, PenMaps &pens)
{
    if (o.owner() == 0)
        return;
    if (o.kind() == PaintObject::Note) {
        drawNote(hDC, *o.note(), &o == m_selected ? 0xFF999999 : 0, zone);
        return;
    }
    PaintPen pen;
    DWORD colour = 0;
    if (strokeLook(o, pens, pen, colour))
        drawStroke(hDC, *o.stroke(), pen, colour, zone);
}

bool CPaintControlUI::strokeLook(const PaintObject &o, PenMaps &pens, PaintPen &pen, DWORD &colour) const
{
    if (o.owner() == 0)
        return false;
    switch (o.kind()) {
    case PaintObject::FreehandPen:
        pens.freehand[o.owner()] = *o.pen();
        return false;
    case PaintObject::ShapePen:
        pens.shapes[o.owner()] = *o.pen();
        return false;
    case PaintObject::Stroke: {
        const PaintStroke &s = *o.stroke();
        if (&o == m_selected) {
            pen = pens.freehand[o.owner()];
            pen.width += 2;
            colour = 0xFF999999;
        } else if (s.shapeKind == 1) {
            pen = pens.freehand[o.owner()];
            colour = pen.colour;
        } else if (s.shapeKind >= 2 && s.shapeKind <= 5) {
            pen = pens.shapes[o.owner()];
            colour = pen.colour;
        } else {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void CPaintControlUI::invalidateLayer()
{
    m_layerStale = true;
    m_layerDamage = QRegion();
    dropCoverage();
}

void CPaintControlUI::dropCoverage()
{
    m_coverageKept = false;
    m_coverage.clear();
    m_covered.clear();
    m_uncovered.clear();
}

void CPaintControlUI::uncover(const PaintObject *object)
{
    if (!object || !m_coverageKept)
        return;
    std::size_t i = 0;
    for (auto it = m_objects.begin(); i < m_covered.size() && it != m_objects.end(); ++it, ++i)
        if (&*it == object) {
            if (m_covered[i]) {
                m_coverage.remove(*m_covered[i]);
                m_uncovered.push_back(std::move(m_covered[i]));
            }
            return;
        }
}

std::size_t CPaintControlUI::damageLayer(const std::list<PaintObject> &fresh)
{
    if (m_layerStale)
        return 0;
    // The picture holds the first m_layerObjects of the list; what the new list shares with them
    // at its start and at its end stays, the objects between are the damage.
    std::vector<const PaintObject *> drawn;
    drawn.reserve(m_layerObjects);
    for (auto it = m_objects.begin(); drawn.size() < m_layerObjects && it != m_objects.end(); ++it)
        drawn.push_back(&*it);
    std::vector<const PaintObject *> next;
    next.reserve(fresh.size());
    for (const PaintObject &o : fresh)
        next.push_back(&o);
    std::size_t head = 0;
    while (head < drawn.size() && head < next.size() && sameObject(*drawn[head], *next[head]))
        ++head;
    if (head == drawn.size())
        return head; // only objects after those drawn: painted over the picture
    std::size_t tail = 0;
    while (tail < drawn.size() - head && tail < next.size() - head &&
           sameObject(*drawn[drawn.size() - 1 - tail], *next[next.size() - 1 - tail]))
        ++tail;
    if (m_coverageKept)
        return keepCoverage(drawn, next, head, tail);
    for (std::size_t i = head; i < drawn.size() - tail; ++i)
        if (!addDamage(*drawn[i])) {
            invalidateLayer();
            return 0;
        }
    for (std::size_t i = head; i < next.size() - tail; ++i)
        if (!addDamage(*next[i])) {
            invalidateLayer();
            return 0;
        }
    return next.size();
}

std::size_t CPaintControlUI::keepCoverage(const std::vector<const PaintObject *> &drawn,
                                         const std::vector<const PaintObject *> &next, std::size_t head, std::size_t tail)
{
    // Only strokes drawn in a zone may come and go while coverage is kept: a pen changes its
    // owner's later strokes, a note is drawn through the skin's fonts.
    const std::size_t removedEnd = drawn.size() - tail;
    const std::size_t addedEnd = next.size() - tail;
    auto kept = [](const PaintObject &o) {
        const PaintStroke *s = o.kind() == PaintObject::Stroke ? o.stroke() : nullptr;
        return s && s->zoneWidth && s->zoneHeight;
    };
    bool keeps = m_covered.size() == drawn.size();
    for (std::size_t i = head; keeps && i < removedEnd; ++i)
        keeps = kept(*drawn[i]);
    for (std::size_t i = head; keeps && i < addedEnd; ++i)
        keeps = kept(*next[i]);
    if (!keeps) {
        invalidateLayer();
        return 0;
    }
    std::vector<std::unique_ptr<ObjectCoverage>> covered(next.size());
    for (std::size_t i = 0; i < head; ++i)
        covered[i] = std::move(m_covered[i]);
    for (std::size_t i = head; i < removedEnd; ++i)
        if (m_covered[i]) {
            m_coverage.remove(*m_covered[i]);
            m_uncovered.push_back(std::move(m_covered[i]));
        }
    for (std::size_t j = 0; j < tail; ++j)
        covered[addedEnd + j] = std::move(m_covered[removedEnd + j]);
    for (std::size_t i = 0; i < covered.size(); ++i)
        if (covered[i])
            covered[i]->order = i; // the kept keep their relative order
    m_covered.swap(covered);
    return next.size();
}

namespace {

// Either side of a line: half the widest pen, the selection's two pixels more, antialiasing. A
// received pen may be of any width: past the bound the margin covers any picture anyway.
int damageMargin(int widestPen)
{
    return (std::clamp(widestPen, PaintPen().width, 1 << 16) + 2) / 2 + 3;
}

} // namespace

bool CPaintControlUI::addDamage(const PaintObject &o)
{
    // A pen changes every later stroke of its owner; a note's text may wrap past its box; thin
    // pens are not drawn in parts.
    const PaintStroke *s = o.stroke();
    if (!s || m_thinPen)
        return false;
    if (!s->zoneWidth || !s->zoneHeight || s->points.size() < pointsNeeded(s->shapeKind))
        return true; // drawn as nothing
    const int margin = damageMargin(m_widestPen);
    if (s->shapeKind == 1) {
        for (std::size_t i = 0; i + 1 < s->points.size(); ++i)
            m_layerDamage += lineBox(scaled(s->points[i], *s, m_layerZone), scaled(s->points[i + 1], *s, m_layerZone), margin);
    } else {
        m_layerDamage += lineBox(scaled(s->minX, s->minY, *s, m_layerZone), scaled(s->maxX, s->maxY, *s, m_layerZone), margin);
    }
    return true;
}

bool CPaintControlUI::touches(const PaintObject &o, const QRect &box) const
{
    const PaintStroke *s = o.stroke();
    if (!s)
        return true;
    if (!s->zoneWidth || !s->zoneHeight || s->points.size() < pointsNeeded(s->shapeKind))
        return false;
    const int margin = damageMargin(m_widestPen);
    if (!lineBox(scaled(s->minX, s->minY, *s, m_layerZone), scaled(s->maxX, s->maxY, *s, m_layerZone), margin).intersects(box))
        return false;
    if (s->shapeKind != 1)
        return true;
    for (std::size_t i = 0; i + 1 < s->points.size(); ++i)
        if (lineBox(scaled(s->points[i], *s, m_layerZone), scaled(s->points[i + 1], *s, m_layerZone), margin).intersects(box))
            return true;
    return false;
}

void CPaintControlUI::repaintDamage(const QFont &font)
{
    // Each damaged box is drawn apart, from transparent, by the objects that reach into it and in
    // their order, then put in place: a picture as small as the box keeps the antialiased fill,
    // which works over the whole device whatever the clip, from walking the strokes' full length.
    const qreal ratio = m_layer.devicePixelRatio();
    const QRegion damage = m_layerDamage.intersected(m_layerArea);
    m_layerDamage = QRegion();
    const std::vector<QRect> boxes(damage.begin(), damage.end());
    std::vector<const PaintObject *> held;
    held.reserve(m_layerObjects);
    for (auto it = m_objects.begin(); held.size() < m_layerObjects && it != m_objects.end(); ++it)
        held.push_back(&*it);
    std::vector<QImage> parts(boxes.size());
    auto drawPart = [&](std::size_t k, const QFont *partFont) {
        const QRect &box = boxes[k];
        QImage part((QSizeF(box.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::transparent);
        QPainter painter(&part);
        painter.translate(-box.topLeft());
        if (partFont)
            painter.setFont(*partFont);
        HDC dc = createPainterDC(&painter);
        PenMaps pens;
        for (const PaintObject *o : held)
            if (touches(*o, box))
                paintObject(dc, *o, m_layerZone, pens);
        deletePainterDC(dc);
        painter.end();
        parts[k] = part;
    };
    if (boxes.size() > 1 && drawableOnThreads(held) && m_pool->threads() > 1) {
        std::atomic<std::size_t> next{0};
        m_pool->run([&] {
            for (std::size_t k = next++; k < boxes.size(); k = next++)
                drawPart(k, nullptr);
        });
    } else {
        for (std::size_t k = 0; k < boxes.size(); ++k)
            drawPart(k, &font);
    }
    QPainter onto(&m_layer);
    onto.setCompositionMode(QPainter::CompositionMode_Source);
    for (std::size_t k = 0; k < boxes.size(); ++k)
        onto.drawImage(boxes[k].topLeft() - m_layerArea.topLeft(), parts[k]);
}

bool CPaintControlUI::paintLayer(QPainter &target, const RECT &zone)
{
    // Under a scaling transform the cached picture would be resampled: such paints draw directly.
    if (target.worldTransform().type() > QTransform::TxTranslate || !target.device())
        return false;
    const QRect area = toQRect(m_rcItem).united(toQRect(zone)).adjusted(-kLayerMargin, -kLayerMargin, kLayerMargin, kLayerMargin);
    const qreal ratio = target.device()->devicePixelRatioF();
    if (m_selected != m_layerSelected) {
        if (m_coverageKept) {
            uncover(m_layerSelected);
            uncover(m_selected);
        } else if ((m_layerSelected && !addDamage(*m_layerSelected)) || (m_selected && !addDamage(*m_selected))) {
            invalidateLayer();
        }
        m_layerSelected = m_selected;
    }
    // Parts drawn apart line up with the picture's pixels only at a whole device pixel ratio.
    if (!m_layerDamage.isEmpty() && ratio != std::floor(ratio))
        invalidateLayer();
    if (m_layerStale || area != m_layerArea || ratio != m_layer.devicePixelRatio() || !sameRect(zone, m_layerZone) ||
        m_gdiplusStatus != m_layerGdiplusStatus) {
        m_layer = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
        m_layer.fill(Qt::transparent);
        m_layerArea = area;
        m_layerZone = zone;
        m_layerSelected = m_selected;
        m_layerGdiplusStatus = m_gdiplusStatus;
        m_layerPens = PenMaps();
        m_layerObjects = 0;
        m_layerStale = false;
        m_layerDamage = QRegion();
        dropCoverage();
    }
    if (m_coverageKept)
        repaintCoverage();
    else if (!m_layerDamage.isEmpty())
        repaintDamage(target.font());
    // Objects appended since the last paint (a finished stroke) are drawn over what is there.
    if (m_layerObjects < m_objects.size() && paintBands(m_layerObjects))
        m_layerObjects = m_objects.size();
    if (m_layerObjects < m_objects.size()) {
        QPainter painter(&m_layer);
        painter.translate(-area.topLeft());
        painter.setFont(target.font());
        HDC dc = createPainterDC(&painter);
        auto it = m_objects.begin();
        std::advance(it, std::ptrdiff_t(m_layerObjects));
        for (; it != m_objects.end(); ++it)
            paintObject(dc, *it, zone, m_layerPens);
        deletePainterDC(dc);
        painter.end();
        m_layerObjects = m_objects.size();
    }
    target.drawImage(area.topLeft(), m_layer);
    return true;
}

bool CPaintControlUI::drawableOnThreads(const std::vector<const PaintObject *> &objects) const
{
    // Notes draw through the skin's fonts and a stroke without zone logs: those stay on this
    // thread, as does the line fallback.
    if (m_gdiplusStatus != 0)
        return false;
    for (const PaintObject *o : objects) {
        const PaintStroke *s = o->stroke();
        if (!o->pen() && !(s && s->zoneWidth && s->zoneHeight))
            return false;
    }
    return true;
}

namespace {

// The premultiplied colour Qt's raster fill writes for a solid colour (through its 16-bit
// premultiplication), the one a kept coverage is composited in.
QRgb filledColour(DWORD colour)
{
    return qPremultiply(QColor::fromRgba(colour).rgba64()).toArgb32();
}

// An 8-bit picture of the layer's width for strokes drawn alone into some of its rows.
struct CoverageRows
{
    CoverageRows(int width, int height, qreal ratio)
        : bytesPerLine((width + 3) & ~3), bits(std::size_t(bytesPerLine) * std::size_t(height)),
          image(bits.data(), width, height, bytesPerLine, QImage::Format_Alpha8)
    {
        image.setDevicePixelRatio(ratio);
    }
    const int bytesPerLine;
    std::vector<std::uint8_t> bits;
    QImage image;
};

} // namespace

void CPaintControlUI::reachOf(const PaintStroke &s, const PaintPen &pen, std::vector<QRect> &boxes) const
{
    // Half the pen, the antialiasing and the rounding of the boxes to pixels.
    const int margin = std::clamp(pen.width, 0, 1 << 16) / 2 + 3;
    const qreal ratio = m_layer.devicePixelRatio();
    auto add = [&](const QRect &box) {
        boxes.push_back(QRectF(QPointF(box.topLeft() - m_layerArea.topLeft()) * ratio, QSizeF(box.size()) * ratio).toAlignedRect());
    };
    if (s.shapeKind == 1) {
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
            add(lineBox(scaled(s.points[i], s, m_layerZone), scaled(s.points[i + 1], s, m_layerZone), margin));
        if (s.points.size() == 1)
            add(lineBox(scaled(s.points[0], s, m_layerZone), scaled(s.points[0], s, m_layerZone), margin));
        return;
    }
    if (s.points.empty())
        return;
    // A shape lies within its corner points.
    QPointF low = scaled(s.points[0], s, m_layerZone);
    QPointF high = low;
    for (std::uint32_t v : s.points) {
        const QPointF p = scaled(v, s, m_layerZone);
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    add(lineBox(low, high, margin));
}

bool CPaintControlUI::outlineOf(const PaintStroke &s, const PaintPen &pen, StrokeOutline &outline) const
{
    // The outline matches the painter for lines of pens of two pixels and more (thinner ones take
    // another path in Qt) drawn at a whole pixel's scale; the rest, and a zone that logs, draw.
    if (s.shapeKind != 1 || pen.width < kPartedPenWidth || !s.zoneWidth || !s.zoneHeight || m_gdiplusStatus != 0 ||
        m_layer.devicePixelRatio() != 1 || s.points.size() < std::max<std::size_t>(2, pointsNeeded(s.shapeKind)))
        return false;
    std::vector<QPointF> pts;
    pts.reserve(s.points.size());
    for (std::uint32_t v : s.points)
        pts.push_back(scaled(v, s, m_layerZone));
    return outline.build(pts, pen.width, -m_layerArea.topLeft());
}

void CPaintControlUI::captureStroke(HDC rowsDC, const PaintStroke &stroke, const PaintPen &pen,
                                    const StrokeOutline *outline, ObjectCoverage &owner, std::size_t band, bool above,
                                    const CaptureRows &rows, std::vector<QRect> &reach, CoverageScratch &scratch,
                                    RasterScratch &raster, std::uint8_t *layerBits)
{
    if (outline)
        outline->fill(rows.bits, rows.bytesPerLine, m_layer.width(), rows.top, rows.height, raster);
    else
        drawStroke(rowsDC, stroke, pen, 0xFF000000, m_layerZone);
    reach.clear();
    reachOf(stroke, pen, reach);
    m_coverage.take(rows.bits, rows.bytesPerLine, rows.top, rows.height, reach, owner, band, above, scratch, layerBits,
                    int(m_layer.bytesPerLine()), outline ? raster.writtenFrom.data() : nullptr,
                    outline ? raster.writtenTo.data() : nullptr);
}

bool CPaintControlUI::paintBands(std::size_t from)
{
    // Bands of rows as pictures of their own share a page's first paint out, each drawing only
    // the strokes that reach it, to the same pixels as one painter. Each stroke is drawn alone in
    // opaque black into an 8-bit band (a line from its outline, filled for the band's rows only,
    // see StrokeOutline; the rest through Qt's antialiased fill, over the whole device whatever
    // the clip), and what it covered is composited in its colour and kept, so that a later erase
    // composites again only the pixels the erased stroke covered.
    constexpr std::size_t kBandedObjects = 64;
    const qreal ratio = m_layer.devicePixelRatio();
    std::vector<const PaintObject *> todo;
    todo.reserve(m_objects.size() - from);
    auto it = m_objects.begin();
    std::advance(it, std::ptrdiff_t(from));
    for (; it != m_objects.end(); ++it)
        todo.push_back(&*it);
    if (m_thinPen || ratio != std::floor(ratio) || !drawableOnThreads(todo)) {
        dropCoverage();
        return false;
    }
    // A page drawn from its start is kept; objects drawn over a picture not kept are drawn the
    // same way and their coverage let go.
    if (from == 0) {
        dropCoverage();
        m_coverageKept = true;
    }
    const bool keep = m_coverageKept && m_covered.size() == from;
    if (!keep)
        dropCoverage();
    if (!keep || from == 0)
        m_coverage.reset(m_layer.width(), m_layer.height());

    // The pens in force are followed in list order here; the bands draw the strokes' lines.
    struct Drawn
    {
        const PaintObject *object;
        PaintPen pen;
        ObjectCoverage *coverage;
        StrokeOutline outline;
        bool outlined;
        std::vector<QRect> reach; // of an outlined line
    };
    std::vector<std::unique_ptr<ObjectCoverage>> coverages(todo.size());
    std::vector<Drawn> drawn;
    drawn.reserve(todo.size());
    for (std::size_t i = 0; i < todo.size(); ++i) {
        coverages[i] = std::make_unique<ObjectCoverage>();
        coverages[i]->order = from + i;
        PaintPen pen;
        DWORD colour = 0;
        if (strokeLook(*todo[i], m_layerPens, pen, colour)) {
            coverages[i]->colour = filledColour(colour);
            drawn.push_back({todo[i], pen, coverages[i].get(), StrokeOutline(), false, {}});
        }
    }
    const int threads = drawn.size() >= kBandedObjects ? m_pool->threads() : 1;
    // Each line is stroked once, on the drawing threads, and its outline filled in every band.
    auto outline = [&](Drawn &d) {
        d.outlined = outlineOf(*d.object->stroke(), d.pen, d.outline);
        if (d.outlined)
            reachOf(*d.object->stroke(), d.pen, d.reach);
    };
    if (threads > 1) {
        std::atomic<std::size_t> next{0};
        m_pool->run([&] {
            for (std::size_t i = next++; i < drawn.size(); i = next++)
                outline(drawn[i]);
        });
    } else {
        for (Drawn &d : drawn)
            outline(d);
    }
    // Bands start on whole logical rows, so that each one's painter moves by whole pixels, and on
    // whole tiles of the coverage.
    const int step = int(ratio);
    const int unit = StrokeCoverage::kTile * step / std::gcd(StrokeCoverage::kTile, step);
    const int rows = m_layer.height();
    // Twice as many bands as threads, taken in turn: rounded to whole tiles, as many bands as
    // threads leave some threads idle and the last band short.
    const int parts = threads > 1 ? 2 * threads : 1;
    const int bandRows = std::max(unit, ((rows + parts - 1) / parts + unit - 1) / unit * unit);
    const int count = (rows + bandRows - 1) / bandRows;
    for (Drawn &d : drawn)
        d.coverage->tiles.resize(std::size_t(count));
    std::uint8_t *const bits = m_layer.bits();
    auto drawBand = [&](int k) {
        const int top = k * bandRows;
        const int height = std::min(bandRows, rows - top);
        CoverageRows band(m_layer.width(), height, ratio);
        const QRect box(m_layerArea.left(), m_layerArea.top() + int(top / ratio), m_layerArea.width(),
                        int(std::ceil(height / ratio)));
        QPainter painter(&band.image);
        painter.translate(-box.topLeft());
        HDC dc = createPainterDC(&painter);
        std::vector<QRect> reach;
        CoverageScratch scratch;
        RasterScratch raster;
        for (const Drawn &d : drawn) {
            if (d.outlined ? d.outline.bounds().bottom() < top || d.outline.bounds().top() >= top + height
                           : !touches(*d.object, box))
                continue;
            if (d.outlined) {
                d.outline.fill(band.bits.data(), band.bytesPerLine, m_layer.width(), top, height, raster);
                m_coverage.take(band.bits.data(), band.bytesPerLine, top, height, d.reach, *d.coverage, std::size_t(k),
                                true, scratch, from == 0 ? nullptr : bits, int(m_layer.bytesPerLine()),
                                raster.writtenFrom.data(), raster.writtenTo.data());
                continue;
            }
            captureStroke(dc, *d.object->stroke(), d.pen, nullptr, *d.coverage, std::size_t(k), true,
                          CaptureRows{band.bits.data(), band.bytesPerLine, top, height}, reach, scratch, raster,
                          from == 0 ? nullptr : bits);
        }
        deletePainterDC(dc);
        // A page drawn from its start is composited from its tiles once all its strokes are in.
        if (from == 0)
            m_coverage.composite(top, height, bits, int(m_layer.bytesPerLine()));
    };
    if (count > 1) {
        std::atomic<int> next{0};
        m_pool->run([&] {
            for (int k = next++; k < count; k = next++)
                drawBand(k);
        });
    } else {
        drawBand(0);
    }
    if (keep) {
        for (std::unique_ptr<ObjectCoverage> &c : coverages)
            m_covered.push_back(std::move(c));
    } else {
        m_coverage.clear();
    }
    return true;
}

void CPaintControlUI::repaintCoverage()
{
    std::vector<const ObjectCoverage *> changed;
    for (const std::unique_ptr<ObjectCoverage> &c : m_uncovered)
        changed.push_back(c.get());
    // Held objects without coverage (new between others, or drawn otherwise now) are drawn alone
    // with the pens in force at their place.
    if (std::find(m_covered.begin(), m_covered.end(), nullptr) != m_covered.end()) {
        const qreal ratio = m_layer.devicePixelRatio();
        CoverageRows all(m_layer.width(), m_layer.height(), ratio);
        QPainter painter(&all.image);
        painter.translate(-m_layerArea.topLeft());
        HDC dc = createPainterDC(&painter);
        std::vector<QRect> reach;
        CoverageScratch scratch;
        RasterScratch raster;
        StrokeOutline outline;
        PenMaps pens;
        std::size_t i = 0;
        for (auto it = m_objects.begin(); i < m_covered.size() && it != m_objects.end(); ++it, ++i) {
            PaintPen pen;
            DWORD colour = 0;
            const bool draws = strokeLook(*it, pens, pen, colour);
            if (m_covered[i])
                continue;
            auto c = std::make_unique<ObjectCoverage>();
            c->order = i;
            if (draws) {
                c->colour = filledColour(colour);
                c->tiles.resize(1);
                const bool outlined = outlineOf(*it->stroke(), pen, outline);
                captureStroke(dc, *it->stroke(), pen, outlined ? &outline : nullptr, *c, 0, false,
                              CaptureRows{all.bits.data(), all.bytesPerLine, 0, m_layer.height()}, reach, scratch,
                              raster, nullptr);
                changed.push_back(c.get());
            }
            m_covered[i] = std::move(c);
        }
        deletePainterDC(dc);
    }
    if (!changed.empty())
        m_coverage.recomposite(changed, m_layer.bits(), int(m_layer.bytesPerLine()));
    m_uncovered.clear();
    for (std::unique_ptr<ObjectCoverage> &c : m_covered)
        if (!c->taken.empty())
            std::vector<std::uint8_t>().swap(c->taken);
}

void CPaintControlUI::paintObjectsIn(HDC hDC, const RECT &zone)
{
    // The finished objects come from a cached picture, redrawn only when they or the geometry
    // changed; only the stroke or shape being drawn is painted anew.
    QPainter *target = painterOfDC(hDC);
    PenMaps direct;
    PenMaps *pens = &direct;
    if (target && paintLayer(*target, zone)) {
        pens = &m_layerPens;
    } else {
        for (const PaintObject &o : m_objects)
            paintObject(hDC, o, zone, direct);
    }
    const std::uint32_t own = CGlobalContext::instance()->userId();
    if (m_current.shapeKind == 1 && m_current.points.size() >= 2) {
        const PaintPen &pen = pens->freehand[own];
        if (m_gdiplusStatus != 0) {
            std::vector<QPointF> pts;
            for (std::uint32_t v : m_current.points)
                pts.emplace_back(PaintStroke::pointX(v), PaintStroke::pointY(v));
            drawFallback(hDC, pts, pen, pen.colour);
        } else if (QPainter *p = painterOfDC(hDC)) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing, true);
            p->setPen(QPen(argb(pen.colour), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            QPainterPath path(QPointF(PaintStroke::pointX(m_current.points[0]), PaintStroke::pointY(m_current.points[0])));
            for (std::size_t i = 1; i < m_current.points.size(); ++i)
                path.lineTo(PaintStroke::pointX(m_current.points[i]), PaintStroke::pointY(m_current.points[i]));
            p->drawPath(path);
            p->restore();
        }
    }
    if (m_current.shapeKind >= 2 && m_current.shapeKind <= 5 && m_bDrawing)
        drawCorners(hDC, pens->shapes[own]);
}

void CPaintControlUI::PaintText(HDC hDC)
{
    paintObjectsIn(hDC, GetDrawZone());
}

} // namespace tessaly
