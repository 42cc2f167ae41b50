/*
 * Caches short pen segments as small premultiplied images, so that a repeated segment is blended
 * rather than stroked again. A caller gets a stamp from find, which renders and stores it on a
 * miss, gets the painter's image from directTarget, and passes both to blend. Stamps are grouped
 * by pen and keyed by the vector between end points, and all pens share one byte budget from which
 * the least recently used are dropped. A stamp pointer is therefore good only until the next find
 * or setBudget, either of which may free it.
 */
#include "view/SegmentStamps.h"

#include <QPaintEngine>
#include <QPainter>

#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect inkBounds(const QImage &image)
{
    // The edges start inverted, so the first inked pixel sets all four; right stays -1 when there
    // is none and a null rectangle results. Rows are visited downwards, so bottom needs no
    // comparison.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = y;
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Source-over of premultiplied pixels, rounded as the painter's own blending rounds: each channel
// of the destination times (255 - source alpha), (c * a + (c * a >> 8) + 0x80) >> 8, plus the
// source. A transparent source leaves the destination as it is, an opaque one replaces it.
inline QRgb sourceOver(QRgb d, QRgb s)
{
    // Red and blue, then alpha and green, are computed in pairs within one 32-bit word. A product
    // is at most 255 * 255 = 65025, and the rounding terms bring it to 65407, so nothing carries
    // into the neighbour. For example, a channel of 200 under source alpha 128 gives 200 * 127 =
    // 25400, then (25400 + 99 + 128) >> 8 = 100.
    const quint32 a = 255 - (s >> 24);
    quint32 rb = (d & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 ag = ((d >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    // Channels cannot overflow while the source is premultiplied: its channel is at most its
    // alpha, and the destination's share at most 255 minus that alpha.
    return s + (ag | rb);
}

void sourceOverSpan(QRgb *dest, const QRgb *source, int length)
{
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time, the same arithmetic in 16-bit lanes.
    const __m128i rbMask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i full = _mm_set1_epi16(0xff);
    for (; x + 4 <= length; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + x));
        __m128i a = _mm_srli_epi32(s, 24);
        // Copies each pixel's alpha into both of its 16-bit lanes before subtracting from 255, so
        // one multiply scales two channels.
        a = _mm_sub_epi16(full, _mm_or_si128(a, _mm_slli_epi32(a, 16)));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dest + x));
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, rbMask), a);
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), a);
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        ag = _mm_andnot_si128(rbMask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + x), _mm_add_epi8(s, _mm_or_si128(ag, rb)));
    }
#endif
    // Takes the last zero to three pixels, or the whole span without SSE2.
    for (; x < length; ++x)
        dest[x] = sourceOver(dest[x], source[x]);
}

} // namespace

// Gives the image under the painter when its pixels can be written directly, or null when the
// caller has to paint through the painter. Even a plain translation is refused, because blend
// works in image pixels. The painter's clip is not examined here; blend receives clipping as
// arguments.
QImage *SegmentStamps::directTarget(QPainter *painter)
{
    QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    // A shared image would be copied by bits(), away from what the painter paints on.
    if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached()
        || image->devicePixelRatio() != 1.0 || painter->opacity() != 1.0
        || painter->deviceTransform().type() != QTransform::TxNone)
        return nullptr;
    return image;
}

// Here `at` is the pixel that the stamp's upper left ink pixel lands on: for a segment starting at
// p, p plus the top left of stamp.bounds. False means nothing was written because the image is
// shared; true also covers a stamp that is empty or lies wholly outside the clip.
bool SegmentStamps::blend(QImage &target, const Stamp &stamp, const QPoint &at, const QRect &clip, const ClipBands &bands)
{
    if (!target.isDetached())
        return false;
    QRect area = QRect(at, stamp.bounds.size()) & target.rect();
    if (!clip.isNull())
        area &= clip;
    if (area.isEmpty())
        return true;
    // The check at the top ensures that bits() does not detach here, so writes reach the pixels
    // the painter uses.
    uchar *bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const int width = target.width();
    const uchar *inkBits = stamp.ink.constBits();
    const qsizetype inkStride = stamp.ink.bytesPerLine();
    const auto part = [&](int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            const int row = y - at.y();
            const int inkLast = at.x() + stamp.rows[size_t(row)].second;
            // Each row is narrowed to its own ink, which skips the transparent corners around a
            // slanted segment.
            const int first = qMax(left, at.x() + stamp.rows[size_t(row)].first);
            const int last = qMin(right, inkLast);
            if (first > last)
                continue;
            int length = last - first + 1;
            // Past the row's ink the stamp is transparent and leaves the layer as it is.
            const int whole = (length + 3) & ~3;
            // Rounding up to a multiple of four avoids the slower single-pixel tail: 5 pixels
            // become 8. It needs the span to reach the row's last ink, so that the extra source
            // pixels are transparent and harmless even beyond the clip, and the longer span to end
            // within the image row.
            if (last == inkLast && first + whole <= width)
                length = whole;
            sourceOverSpan(reinterpret_cast<QRgb *>(bits + y * stride) + first,
                reinterpret_cast<const QRgb *>(inkBits + row * inkStride) + (first - at.x()), length);
        }
    };
    // Empty bands mean that no region limits the drawing, not that everything is clipped away.
    if (bands.isEmpty())
        part(area.left(), area.top(), area.right(), area.bottom());
    else
        bands.forEachPart(area, part);
    return true;
}

void SegmentStamps::setBudget(qint64 bytes)
{
    m_budget = bytes;
    // With no current pen any pen may be evicted, so a smaller budget takes effect at once.
    makeRoom(nullptr, 0);
}

SegmentStamps::PenStamps *SegmentStamps::pen(const Pen &pen)
{
    const quint64 key = penKey(pen);
    // Runs of segments usually share a pen, so the last entry is remembered and the lookup
    // skipped. This relies on the container keeping its elements in place when others are added.
    if (!m_last || key != m_lastKey) {
        auto found = m_pens.find(key);
        if (found == m_pens.end())
            found = m_pens.emplace(key, PenStamps()).first;
        m_last = &found->second;
        m_lastKey = key;
    }
    m_last->lastUse = ++m_clock;
    return m_last;
}

// Evicts whole pens, oldest use first, until `extra` more bytes fit. With a budget of 100, 90 in
// use and 20 wanted, dropping a pen of 30 leaves 60 and ends the loop. The current pen is passed
// over because the caller still holds its pointer.
void SegmentStamps::makeRoom(PenStamps *current, qint64 extra)
{
    while (m_bytes + extra > m_budget) {
        auto oldest = m_pens.end();
        for (auto it = m_pens.begin(); it != m_pens.end(); ++it)
            if (&it->second != current && (oldest == m_pens.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m_pens.end())
            break;
        // The remembered pointer would dangle once its entry is erased.
        if (&oldest->second == m_last)
            m_last = nullptr;
        m_bytes -= oldest->second.bytes;
        m_pens.erase(oldest);
    }
    // No other pen is left to drop, so the current one gives up its stamps but keeps its entry.
    if (current && m_bytes + extra > m_budget) {
        current->byVector.clear();
        m_bytes -= current->bytes;
        current->bytes = 0;
    }
}

// Only the offset between the points matters: (10, 10) to (13, 8) shares its stamp with (0, 0) to
// (3, -2). Null means that the segment is not cacheable and must be drawn another way.
const SegmentStamps::Stamp *SegmentStamps::find(const Pen &pen, const QPoint &from, const QPoint &to, Stroker stroke)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    if (pen.type != PenPen || pen.size < 1 || pen.size > MaxPenSize || std::abs(dx) > MaxSpan || std::abs(dy) > MaxSpan || m_budget <= 0)
        return nullptr;
    PenStamps *stamps = this->pen(pen);
    const quint32 vector = vectorKey(dx, dy);
    const auto found = stamps->byVector.find(vector);
    if (found != stamps->byVector.end())
        return &found->second;
    // Round caps, joins and antialiasing stay well within the pen and two pixels of the end
    // points; the ink is cut out afterwards.
    const int margin = pen.size + 2;
    // Shifts the start so that a segment running left or up stays on the canvas. With size 4 and
    // offset (-5, 3) the margin is 6, the canvas 18 by 16, the start (11, 6) and the end (6, 9).
    const QPoint start(margin + qMax(0, -dx), margin + qMax(0, -dy));
    QImage canvas(std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter onCanvas(&canvas);
        stroke(&onCanvas, pen, start, start + QPoint(dx, dy));
    }
    Stamp made;
    const QRect ink = inkBounds(canvas);
    if (!ink.isEmpty()) {
        // Bounds are kept relative to the start point, so they hold wherever the segment is
        // placed.
        made.bounds = ink.translated(-start);
        // Pixels copied from beyond the canvas are transparent.
        made.ink = canvas.copy(ink.adjusted(0, 0, Padding, 0));
        made.rows.reserve(size_t(ink.height()));
        for (int y = 0; y < ink.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(made.ink.constScanLine(y));
            short first = 0;
            short last = short(ink.width() - 1);
            // Both scans stop when they meet, so every row keeps a valid range of at least one
            // pixel.
            while (first < last && line[first] == 0)
                ++first;
            while (last > first && line[last] == 0)
                --last;
            made.rows.emplace_back(first, last);
        }
    }
    const qint64 bytes = made.ink.sizeInBytes() + qint64(made.rows.size() * sizeof(made.rows[0])) + EntryBytes;
    // Room is made before the stamp is counted, and may empty this pen's own stamps, so the sizes
    // are added only afterwards.
    makeRoom(stamps, bytes);
    if (m_bytes + bytes > m_budget)
        return nullptr; // larger than the whole budget
    stamps->bytes += bytes;
    m_bytes += bytes;
    return &stamps->byVector.emplace(vector, std::move(made)).first->second;
}
