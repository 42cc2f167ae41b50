/*
 * Turns a text record into bounds, character positions or a picture, and paints from them. setData
 * and moveBy lead to updateGeometry, which branches on hasCharLayout: it either scales the
 * positions into m_viewPoints or renders a picture at record size. draw takes the same branch and
 * uses what that step left, so updateGeometry has to run after a change of record or scale. Moving
 * or zooming reuses the picture, since neither counts as a change against m_lastRendered.
 */
#include "model/TextStroke.h"

#include "interface/VirovovuLog.h"
#include "view/IVirovovu.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int BoxFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

// Qt replaces a point size of 0 or less with a default of its own, so the size is held at 1 or
// more.
QFont textFont(const QString &family, int size)
{
    return QFont(family, std::max(size, 1));
}

} // namespace

TextStroke::TextStroke(BrushDataPtr record, PageData *pageData)
    : Stroke(pageData)
{
    TextStroke::setData(std::move(record));
}

void TextStroke::setData(BrushDataPtr record)
{
    m_data = std::move(record);
    if (!m_data)
        return;
    m_basePoints = m_data->points();
    m_restPoints = m_basePoints;
    m_shapeWidth = m_data->width();
    m_shapeHeight = m_data->height();
    if (!m_basePoints.isEmpty()) {
        const Point &origin = m_basePoints.first();
        m_baseRect = QRect(origin.x, origin.y, m_data->width(), m_data->height());
    }
    updateGeometry();
}

// A text of 3 characters needs 5 points here. The size test comes first and guarantees at least 2
// points, so last() is not reached on an empty list. m_data must not be null.
bool TextStroke::hasCharLayout() const
{
    const QList<Point> &points = m_data->points();
    return points.size() == m_data->text().text.size() + 2 && points.last().x == BrushData::TextEndMark
        && points.last().y == BrushData::TextEndMark;
}

void TextStroke::updateGeometry()
{
    if (!m_data)
        return;
    const float s = scaleFactor();
    m_viewPoints.clear();
    const QList<Point> &points = m_data->points();
    if (points.isEmpty()) {
        setBounds(QRect(0, 0, 0, 0));
        return;
    }
    const Point &origin = points.first();
    setBounds(QRect(int(float(origin.x) * s), int(float(origin.y) * s), int(float(m_data->width()) * s),
        int(float(m_data->height()) * s)));
    if (hasCharLayout()) {
        m_viewPoints.append(Point(0, 0));
        const int last = points.size() - 1;
        for (int i = 1; i <= last; ++i) {
            const Point &p = points.at(i);
            // The last two points stay unscaled: fontSizeForLineHeight applies the scale to the
            // metrics point itself, and the end mark is no position. For 3 characters (last = 4),
            // points 1 and 2 are scaled, 3 and 4 are copied.
            m_viewPoints.append(i >= last - 1 ? Point(p.x, p.y) : truncated(float(p.x) * s, float(p.y) * s));
        }
        return;
    }
    if (renderChangeKind() == 2)
        renderTextPicture();
}

// Also remembers the current record, so a second call for it returns 0. As m_lastRendered then
// points to that same record, a change made in place, as by moveBy, is not seen; new content needs
// another record passed to setData.
int TextStroke::renderChangeKind()
{
    int kind = 2;
    if (m_lastRendered) {
        const BrushData &a = *m_data;
        const BrushData &b = *m_lastRendered;
        const bool changed = a.width() != b.width() || a.height() != b.height() || a.areaHeight() != b.areaHeight()
            || a.areaWidth() != b.areaWidth() || a.text().text != b.text().text || a.text().size != b.text().size
            || a.text().family != b.text().family || a.pen().color != b.pen().color || a.pen().size != b.pen().size;
        if (!changed) {
            const Point pa = a.points().value(0);
            const Point pb = b.points().value(0);
            kind = (pa.x != pb.x || pa.y != pb.y) ? 1 : 0;
        }
    }
    m_lastRendered = m_data;
    return kind;
}

void TextStroke::renderTextPicture()
{
    const int width = m_data->width();
    const int height = m_data->height();
    // Both limits count: 8192 x 2048 is exactly MaxBoxPixels and passes, 8192 x 2049 does not.
    if (width > MaxBoxSide || height > MaxBoxSide || qint64(width) * height > MaxBoxPixels) {
        VLOG("text box %d x %d is too large to render", width, height);
        m_picture.reset();
        return;
    }
    m_picture = QSharedPointer<QImage>::create(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32);
    if (m_picture->isNull())
        return; // an empty box has nothing to show
    m_picture->fill(QColor(0, 0, 0, 0));
    const TextDrawable &text = m_data->text();
    QPainter painter(m_picture.data());
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(m_data->pen().color)));
    QFont font = textFont(text.family, fontSizeForBox(text.text, text.family, text.size, width, height));
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width, height), BoxFlags, text.text);
}

int TextStroke::fontSizeForBox(const QString &text, const QString &family, int size, int width, int height)
{
    // A peer's record may carry a size below 1, at which no font can be measured.
    size = std::max(size, 1);
    QRect bounds = QFontMetrics(textFont(family, size)).boundingRect(QRect(0, 0, width, height), BoxFlags, text);
    // Leaves two units of slack: a 100 x 40 box accepts bounds up to 102 x 42.
    while (bounds.width() > width + 2 || bounds.height() > height + 2) {
        if (size <= 1)
            break;
        --size;
        bounds = QFontMetrics(textFont(family, size)).boundingRect(QRect(0, 0, width, height), BoxFlags, text);
    }
    return std::max(size, 1);
}

// Shrinks the font until it is no taller than the target or, if it already fits, grows it. A
// spacing of 20 at scale 1.5 gives a target of 30.
int TextStroke::fontSizeForLineHeight(int lineHeight, const QString &family, int size) const
{
    const float target = float(lineHeight) * scaleFactor();
    const auto heightAt = [&family](int points) { return QFontMetrics(textFont(family, points)).height(); };
    // From below 1 the shrinking loop would never meet its stop at 1.
    size = std::max(size, 1);
    const int start = size;
    while (target < float(heightAt(size))) {
        if (size == 1)
            break;
        --size;
    }
    if (size != start)
        return size;
    // Bounded, so that a peer's line spacing cannot make this loop run on. Stopped by the bound,
    // the size reached still stays below the line spacing, so it is the one taken.
    while (target > float(heightAt(size))) {
        if (size >= MaxFontSize)
            return size;
        ++size;
    }
    // Growth stopped at the first size to reach the target, so the one before it is the largest
    // below. Without growth the starting size is kept.
    return size != start ? size - 1 : size;
}

void TextStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    if (!isDrawable(view))
        return;
    if (!hasCharLayout()) {
        if (!m_picture || m_picture->isNull())
            return;
        const QImage scaled =
            m_picture->scaled(m_rect.width(), m_rect.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        view->drawImage(m_rect, scaled, layer);
        return;
    }
    const int n = m_data->text().text.size();
    if (n < 1 || m_viewPoints.size() < n + 2)
        return;
    // Characters take indexes 0 to n - 1, so index n is the metrics point, whose y is the unscaled
    // line spacing.
    const int lineHeight = m_viewPoints.at(n).y;
    TextDrawable glyph = m_data->text();
    glyph.size = char(fontSizeForLineHeight(lineHeight, glyph.family, m_data->text().size));
    const QFontMetrics metrics(textFont(glyph.family, glyph.size));
    const QString text = m_data->text().text;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QRect r(m_rect.x() + m_viewPoints.at(i).x, m_rect.y() + m_viewPoints.at(i).y,
            metrics.horizontalAdvance(c), metrics.height());
        glyph.text = QString(c);
        view->drawText(m_data->pen(), glyph, r, nullptr, layer);
    }
    const int height = m_viewPoints.at(n - 1).y + metrics.height();
    setBounds(QRect(m_rect.topLeft(), QSize(m_rect.width(), height)));
    m_data->setHeight(short(height));
}

// dx and dy count from the start of the drag: with rest x 100, calls with 5 and then 12 give 105
// and 112, not 117. Only the finished call moves the rest point, from which the next drag counts.
void TextStroke::moveBy(int dx, int dy, bool finished)
{
    if (!m_pageData || !m_data || m_restPoints.isEmpty())
        return;
    const Point &rest = m_restPoints.first();
    m_data->setFirstPoint(rest.x + dx, rest.y + dy);
    updateGeometry();
    if (finished) {
        Point &moved = m_restPoints.first();
        moved.x = qint16(moved.x + dx);
        moved.y = qint16(moved.y + dy);
    }
}

QRect TextStroke::compoundStoke(BrushDataPtr next, bool /*paint*/)
{
    if (!next)
        return m_rect;
    // Read before setData replaces m_data; -1 means there is no id to carry over.
    const int remembered = m_data ? m_data->strokeId() : -1;
    // A new version of the text is still the stroke a store knows by its index.
    if (m_data && next->redisId() < 0)
        next->setRedisId(m_data->redisId());
    setData(next);
    if (remembered != -1)
        next->setStrokeId(remembered);
    updateGeometry();
    return m_rect;
}
