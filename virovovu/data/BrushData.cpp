#include "data/BrushData.h"

#include "data/StreamBounds.h"
#include "interface/LibrarySettings.h"
#include "interface/VirovovuLog.h"

#include <QDataStream>
#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

namespace {

// Binary size of one point: x, y, extra.
constexpr int PointWireSize = 6;

// Marks a record the reader cannot use, and the stream with it, so that a caller that reads
// several records in a row stops here instead of reading the rest out of step.
void refuse(QDataStream &in, BrushData *brush)
{
    brush->setPointCount(BrushData::Refused);
    if (in.status() == QDataStream::Ok)
        in.setStatus(QDataStream::ReadCorruptData);
}

// The legacy form after the point count: points as far as the stream holds them, then the rest;
// what lies past the stream's end keeps its value.
void readLegacyTail(QDataStream &in, BrushData *brush, quint32 n)
{
    QList<Point> points;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
        Point p;
        in >> p.x >> p.y >> p.extra;
        if (in.status() != QDataStream::Ok)
            break;
        points.append(p);
    }
    brush->appendPoints(points);
    if (in.status() != QDataStream::Ok || in.atEnd())
        return;

    quint8 flags = brush->flags();
    QString imageUrl = brush->imageUrl();
    bool remote = brush->remote(), uploaded = brush->uploaded();
    in >> flags >> imageUrl >> remote >> uploaded;
    if (in.status() != QDataStream::Ok)
        return;
    brush->setFlags(flags);
    brush->setImageUrl(imageUrl);
    brush->setRemote(remote);
    brush->setUploaded(uploaded);

    qint8 hasText = 0;
    in >> hasText;
    if (in.status() != QDataStream::Ok)
        return;
    TextDrawable text = brush->text();
    if (hasText == 1) {
        qint8 textSize = 0;
        qint32 xHeight = 0;
        in >> text.text >> text.family >> textSize >> xHeight;
        if (in.status() != QDataStream::Ok)
            return;
        text.size = char(textSize);
        text.xHeight = xHeight;
    } else {
        text.text = QString();
    }
    brush->setText(text);
}

} // namespace

const char *penTypeName(int type)
{
    switch (type) {
    case PenSelect: return "Select";
    case PenPen: return "Pen";
    case PenLaser: return "Laser";
    case PenLine: return "Line";
    case PenLineArrow: return "LineArrow";
    case PenTriangle: return "Triangle";
    case PenRect: return "Rect";
    case PenEllipse: return "Ellipse";
    case PenImage: return "Image";
    case PenText: return "Text";
    case PenEraser: return "Eraser";
    case PenDoc: return "Doc";
    default: return "Unknow";
    }
}

int fontXHeight(const QString &family, int pointSize)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return TextDrawable::DefaultXHeight;
    return QFontMetrics(QFont(family, pointSize, -1, false)).xHeight();
}

void BrushData::appendPoint(const Point &p)
{
    m_points.append(p);
    m_pointCount = m_points.size();
}

void BrushData::appendPoints(const QList<Point> &list)
{
    m_points.append(list);
    m_pointCount = m_points.size();
}

void BrushData::clearPoints()
{
    m_points.clear();
}

void BrushData::reset()
{
    m_points.clear();
    m_action = ActionRemove;
    m_pointCount = 0;
    m_index = 0;
    m_offset = 0;
}

Point BrushData::lastPoint() const
{
    return m_points.isEmpty() ? Point() : m_points.last();
}

void BrushData::setFirstPoint(int x, int y)
{
    if (m_points.isEmpty())
        return;
    Point &first = m_points.first();
    first.x = qint16(x);
    first.y = qint16(y);
}

void BrushData::setFlag(int bits, bool on)
{
    if (on)
        m_flags = uchar(m_flags | bits);
    else
        m_flags = uchar(m_flags & ~bits);
}

void BrushData::updateTextPosition(int maxWidth)
{
    const QString &text = m_text.text;
    if (text.isEmpty())
        return;

    const QFont font(m_text.family, int(static_cast<signed char>(m_text.size)), -1, false);
    const QFontMetrics metrics(font);
    const int lineSpacing = metrics.lineSpacing();

    QList<Point> positions;
    if (m_points.isEmpty()) {
        VLOG("warning : textstroke miss position point.");
        positions.append(Point(0, 0));
    } else {
        positions.append(m_points.first());
    }

    int x = 0;
    int y = 0;
    for (int i = 1; i < text.size(); ++i) {
        const QChar prev = text.at(i - 1);
        const QChar c = text.at(i);
        if (prev == QLatin1Char('\n')) {
            x = 0;
            y += lineSpacing;
        } else if (c == QLatin1Char('\n')) {
            x += metrics.horizontalAdvance(prev);
        } else {
            const int w = x + metrics.horizontalAdvance(prev);
            if (w + metrics.horizontalAdvance(c) > maxWidth) {
                x = 0;
                y += lineSpacing;
            } else {
                x = w;
            }
        }
        positions.append(Point(x, y));
    }
    // The legacy layout gives the font's height as the size entry.
    const bool legacy = LibrarySettings::instance()->variant.legacyStrokeForm;
    positions.append(Point(metrics.maxWidth(), legacy ? metrics.height() : lineSpacing));
    positions.append(Point(TextEndMark, TextEndMark));

    m_points = positions;
    m_pointCount = m_points.size();
}

int BrushData::sizeEstimate() const
{
    return 62 + 12 * m_points.size() + m_docId.size() + m_imageUrl.size() + m_text.text.size()
        + m_text.family.size();
}

bool BrushData::operator==(const BrushData &o) const
{
    return m_userId == o.m_userId && m_docId.isNull() == o.m_docId.isNull() && m_docId == o.m_docId
        && m_pageId == o.m_pageId && m_strokeId == o.m_strokeId && m_action == o.m_action
        && m_areaWidth == o.m_areaWidth && m_areaHeight == o.m_areaHeight && m_width == o.m_width
        && m_height == o.m_height && m_pen == o.m_pen && m_pointCount == o.m_pointCount
        && m_points == o.m_points && m_flags == o.m_flags && m_imageUrl.isNull() == o.m_imageUrl.isNull()
        && m_imageUrl == o.m_imageUrl && m_text == o.m_text && m_remote == o.m_remote
        && m_uploaded == o.m_uploaded && m_redisId == o.m_redisId && m_index == o.m_index
        && m_offset == o.m_offset;
}

QDataStream &operator<<(QDataStream &out, const BrushData *brush)
{
    out << qint32(brush->userId()) << qint32(brush->strokeId()) << brush->docId()
        << qint32(brush->pointCount()) << qint32(brush->action()) << qint32(brush->pageId());
    const Pen &pen = brush->pen();
    out << quint32(pen.color) << qint32(pen.size) << qint32(pen.type);
    out << qint16(brush->areaWidth()) << qint16(brush->areaHeight()) << qint16(brush->width())
        << qint16(brush->height());
    const QList<Point> &points = brush->points();
    out << quint32(points.size());
    for (const Point &p : points)
        out << p.x << p.y << p.extra;
    out << quint8(brush->flags()) << brush->imageUrl() << brush->remote() << brush->uploaded();
    const TextDrawable &text = brush->text();
    if (text.text.isEmpty()) {
        out << qint8(0);
    } else {
        out << qint8(1) << text.text << text.family << qint8(text.size);
        if (LibrarySettings::instance()->variant.legacyStrokeForm)
            out << qint32(text.xHeight);
    }
    return out;
}

QDataStream &operator>>(QDataStream &in, BrushData *brush)
{
    qint32 userId = 0, strokeId = 0, pointCount = 0, action = 0, pageId = 0;
    QString docId;
    in >> userId >> strokeId >> docId >> pointCount >> action >> pageId;
    brush->setUserId(userId);
    brush->setStrokeId(strokeId);
    brush->setDocId(docId);
    brush->setPointCount(pointCount);
    brush->setAction(action);
    brush->setPageId(pageId);

    quint32 color = 0;
    qint32 size = 0, type = 0;
    in >> color >> size >> type;
    Pen pen;
    pen.color = color;
    pen.size = uchar(size & 0xFF);
    pen.type = type;
    brush->setPen(pen);

    qint16 areaWidth = 0, areaHeight = 0, width = 0, height = 0;
    in >> areaWidth >> areaHeight >> width >> height;
    brush->setAreaWidth(areaWidth);
    brush->setAreaHeight(areaHeight);
    brush->setWidth(width);
    brush->setHeight(height);

    quint32 n = 0;
    in >> n;
    const bool legacy = LibrarySettings::instance()->variant.legacyStrokeForm;
    if (legacy) {
        readLegacyTail(in, brush, n);
        return in;
    }
    if (in.status() != QDataStream::Ok) {
        qWarning("BrushData: record ends before its points");
        refuse(in, brush);
        return in;
    }
    if (n > BrushData::MaxPoints) {
        VLOG("to much points :%d  %d", int(n), pointCount);
        refuse(in, brush);
        return in;
    }
    if (!countFits(in, n, PointWireSize)) {
        qWarning("BrushData: %u points announced, more than the record holds", n);
        refuse(in, brush);
        return in;
    }
    QList<Point> points;
    points.reserve(int(n));
    for (quint32 i = 0; i < n; ++i) {
        Point p;
        in >> p.x >> p.y >> p.extra;
        points.append(p);
    }
    brush->appendPoints(points);

    quint8 flags = 0;
    QString imageUrl;
    bool remote = false, uploaded = true;
    in >> flags >> imageUrl >> remote >> uploaded;
    brush->setFlags(flags);
    brush->setImageUrl(imageUrl);
    brush->setRemote(remote);
    brush->setUploaded(uploaded);

    qint8 hasText = 0;
    in >> hasText;
    TextDrawable text = brush->text();
    if (hasText == 1) {
        qint8 textSize = 0;
        in >> text.text >> text.family >> textSize;
        text.size = char(textSize);
    } else {
        text.text = QString();
    }
    brush->setText(text);

    if (in.status() != QDataStream::Ok) {
        qWarning("BrushData: record ends early");
        refuse(in, brush);
    }
    return in;
}
