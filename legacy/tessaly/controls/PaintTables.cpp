/*
 * Holds the annotation size tables and the geometry and checks for paint objects. simplifyStroke
 * thins a stroke by looking at three points at a time, with dropCandidate deciding whether the
 * middle one matters. shapeCorners and scaleCoordinate turn stored or dragged positions into
 * points to draw, and isUsablePaintObject turns away objects with missing or oversized data.
 */
#include "controls/PaintTables.h"

#include "common/CLogger.h"

namespace tessaly {

const int kPenWidths[5] = {2, 4, 6, 10, 14};
const int kTextSkinFonts[3] = {4, 5, 6};
const int kTextPointSizes[3] = {24, 36, 48};

namespace {

struct P
{
    int x;
    int y;
    bool operator==(const P &o) const { return x == o.x && y == o.y; }
};

P unpack(std::uint32_t v)
{
    return P{PaintStroke::pointX(v), PaintStroke::pointY(v)};
}

bool between(int v, int a, int b)
{
    // Strict on both sides and in either direction, so a point equal to an end does not count as
    // between.
    return (v > a && v < b) || (v < a && v > b);
}

// Whether r can go between q and s without changing the line.
bool dropCandidate(const P &q, const P &r, const P &s, bool &keep)
{
    if (r == q || r == s)
        return true;
    // Out and straight back: for (0,0), (5,0), (0,0) the middle point is the tip of the line and
    // has to stay.
    if (s == q) {
        keep = true;
        return false;
    }
    // On a vertical line the middle point goes only if it lies between the others. With y running
    // 0, 5, 3 the line turns at 5, so that point is kept.
    if (q.x == r.x && r.x == s.x)
        return between(r.y, q.y, s.y);
    if (q.y == r.y && r.y == s.y)
        return between(r.x, q.x, s.x);
    if (q.x != r.x && r.x != s.x) {
        // The slopes must match exactly. For (0,0), (1,2), (3,6) both are 2 and the middle point
        // is dropped. The test above keeps both divisors from being 0.
        const float a = float(q.y - r.y) / float(q.x - r.x);
        const float b = float(r.y - s.y) / float(r.x - s.x);
        return a == b;
    }
    return false;
}

} // namespace

PaintStroke simplifyStroke(const PaintStroke &stroke, const RECT &offset)
{
    if (stroke.points.size() < 2)
        return stroke;
    PaintStroke out;
    out.shapeKind = stroke.shapeKind;
    out.id = stroke.id;
    out.zoneWidth = stroke.zoneWidth;
    out.zoneHeight = stroke.zoneHeight;
    std::vector<P> kept{unpack(stroke.points[0])};
    std::size_t candidate = 1;
    for (std::size_t next = 2; next < stroke.points.size(); ++next) {
        // The comparison is with the last point kept, not the last one read, so a long straight
        // run shrinks to its two ends.
        const P q = kept.back();
        const P r = unpack(stroke.points[candidate]);
        const P s = unpack(stroke.points[next]);
        bool keep = false;
        if (!dropCandidate(q, r, s, keep) || keep)
            kept.push_back(r);
        candidate = next;
    }
    // The loop never decides on the final candidate. It is added here unless it equals the last
    // kept point, so a stroke of two equal points becomes one point.
    const P last = unpack(stroke.points[candidate]);
    if (!(last == kept.back()))
        kept.push_back(last);
    const bool shift = offset.right > offset.left && offset.bottom > offset.top;
    for (const P &p : kept)
        out.addPoint(PaintStroke::packPoint(std::int16_t(p.x), std::int16_t(p.y)));
    // The points and the bounds move by the same amount and so stay in step. An offset rectangle
    // without area means no shift, even if its left or top is not 0.
    if (shift) {
        for (std::uint32_t &v : out.points)
            v = PaintStroke::packPoint(std::int16_t(PaintStroke::pointX(v) - offset.left),
                                       std::int16_t(PaintStroke::pointY(v) - offset.top));
        out.minX = std::int16_t(out.minX - offset.left);
        out.maxX = std::int16_t(out.maxX - offset.left);
        out.minY = std::int16_t(out.minY - offset.top);
        out.maxY = std::int16_t(out.maxY - offset.top);
    }
    return out;
}

int shapeCorners(int kind, POINT a, POINT c, POINT corners[5])
{
    // The drag may go in any direction. From (10,20) to (4,9) gives left 4, top 9, right 10,
    // bottom 20 and cx 7, so a triangle runs (7,9), (10,20), (4,20) and back to (7,9). The first
    // corner is repeated to close the outline.
    const int left = std::min(a.x, c.x);
    const int top = std::min(a.y, c.y);
    const int w = std::abs(int(c.x - a.x));
    const int h = std::abs(int(c.y - a.y));
    const int right = left + w;
    const int bottom = top + h;
    const int cx = left + w / 2;
    const int my = top + h / 2;
    switch (kind) {
    case 2:
    case 3:
        corners[0] = {left, top};
        corners[1] = {right, top};
        corners[2] = {right, bottom};
        corners[3] = {left, bottom};
        corners[4] = {left, top};
        return 5;
    case 4:
        corners[0] = {cx, top};
        corners[1] = {right, bottom};
        corners[2] = {left, bottom};
        corners[3] = {cx, top};
        return 4;
    case 5:
        corners[0] = {cx, top};
        corners[1] = {right, my};
        corners[2] = {cx, bottom};
        corners[3] = {left, my};
        corners[4] = {cx, top};
        return 5;
    default:
        return 0;
    }
}

int scaleCoordinate(int value, int zoneSize, int size)
{
    // zoneSize must not be 0. Example: 50 in a zone of 200 shown at 301 is 75.25, plus 0.5 is
    // 75.75, cut to 75. size is taken modulo 65536.
    return int(float(value) / float(zoneSize) * float(std::uint16_t(size)) + 0.5f);
}

bool isUsablePaintObject(const PaintObject &object)
{
    constexpr std::size_t kMaxPoints = 0x10000;
    constexpr int kMaxText = 4096;
    switch (object.kind()) {
    case PaintObject::Stroke: {
        const PaintStroke *s = object.stroke();
        // A shape kind this client does not know is kept and drawn as nothing.
        if (!s || s->points.size() > kMaxPoints) {
            CLogger::instance().logf(L"Error : skipped a paint stroke: kind %d, %d points", s ? s->shapeKind : -1,
                                     s ? int(s->points.size()) : -1);
            return false;
        }
        return true;
    }
    case PaintObject::FreehandPen:
    case PaintObject::ShapePen:
        return object.pen() != nullptr;
    case PaintObject::Note: {
        const TextNote *n = object.note();
        if (!n || n->length() > kMaxText) {
            CLogger::instance().logf(L"Error : skipped a text note of %d characters", n ? n->length() : -1);
            return false;
        }
        return true;
    }
    default:
        CLogger::instance().logf(L"Error : skipped a paint object of kind %d", int(object.kind()));
        return false;
    }
}

} // namespace tessaly
