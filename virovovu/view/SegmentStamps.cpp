#include "view/SegmentStamps.h"

#include <QPainter>

#include <cstdlib>

namespace {

constexpr qint64 TableBytes = qint64(sizeof(std::unique_ptr<SegmentStamps::Stamp>)) * (2 * SegmentStamps::MaxSpan + 1)
    * (2 * SegmentStamps::MaxSpan + 1);

// The smallest rectangle holding every pixel that is not fully transparent.
QRect inkBounds(const QImage &image)
{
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

} // namespace

void SegmentStamps::setBudget(qint64 bytes)
{
    m_budget = bytes;
    makeRoom(nullptr, 0);
}

SegmentStamps::PenStamps *SegmentStamps::pen(const Pen &pen)
{
    const quint64 key = penKey(pen);
    if (!m_last || key != m_lastKey) {
        auto found = m_pens.find(key);
        if (found == m_pens.end()) {
            makeRoom(nullptr, TableBytes);
            found = m_pens.emplace(key, PenStamps()).first;
            found->second.bytes = TableBytes;
            m_bytes += TableBytes;
        }
        m_last = &found->second;
        m_lastKey = key;
    }
    m_last->lastUse = ++m_clock;
    return m_last;
}

void SegmentStamps::makeRoom(PenStamps *current, qint64 extra)
{
    while (m_bytes + extra > m_budget) {
        auto oldest = m_pens.end();
        for (auto it = m_pens.begin(); it != m_pens.end(); ++it)
            if (&it->second != current && (oldest == m_pens.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m_pens.end())
            break;
        if (&oldest->second == m_last)
            m_last = nullptr;
        m_bytes -= oldest->second.bytes;
        m_pens.erase(oldest);
    }
    if (current && m_bytes + extra > m_budget) {
        for (std::unique_ptr<Stamp> &stamp : current->byVector)
            stamp.reset();
        m_bytes -= current->bytes - TableBytes;
        current->bytes = TableBytes;
    }
}

const SegmentStamps::Stamp *SegmentStamps::find(const Pen &pen, const QPoint &from, const QPoint &to, Stroker stroke)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    if (pen.type != PenPen || pen.size < 1 || std::abs(dx) > MaxSpan || std::abs(dy) > MaxSpan || m_budget <= 0)
        return nullptr;
    PenStamps *stamps = this->pen(pen);
    std::unique_ptr<Stamp> &slot = stamps->byVector[size_t((dx + MaxSpan) * Side + dy + MaxSpan)];
    if (slot)
        return slot.get();
    // Round caps, joins and antialiasing stay well within the pen and two pixels of the end
    // points; the ink is cut out afterwards.
    const int margin = pen.size + 2;
    const QPoint start(margin + qMax(0, -dx), margin + qMax(0, -dy));
    QImage canvas(std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter onCanvas(&canvas);
        stroke(&onCanvas, pen, start, start + QPoint(dx, dy));
    }
    auto made = std::make_unique<Stamp>();
    const QRect ink = inkBounds(canvas);
    if (!ink.isEmpty()) {
        made->ink = canvas.copy(ink);
        made->offset = ink.topLeft() - start;
    }
    const qint64 bytes = made->ink.sizeInBytes();
    makeRoom(stamps, bytes);
    if (m_bytes + bytes > m_budget)
        return nullptr; // larger than the whole budget
    stamps->bytes += bytes;
    m_bytes += bytes;
    slot = std::move(made);
    return slot.get();
}
