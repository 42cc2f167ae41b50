#include "data/BrushData.h"

#include "data/StreamBounds.h"
#include "interface/LibrarySettings.h"
#include "interface/VirovovuLog.h"

#include <QDataStream>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtEndian>

namespace {

// Binary size of one point: x, y, extra.
constexpr int PointWireSize = 6;
// Points packed per device call; bounds the buffer whatever count a record announces.
constexpr int PointChunk = 2048;

// Fixed-width fields in the stream's byte order, packed into one buffer so that a run of
// fields costs one device call instead of one per field.
class FieldWriter
{
public:
    FieldWriter(const QDataStream &out, char *data)
        : m_big(out.byteOrder() == QDataStream::BigEndian), m_p(reinterpret_cast<uchar *>(data))
    {
    }

    template<typename T> FieldWriter &put(T v)
    {
        if (m_big)
            qToBigEndian<T>(v, m_p);
        else
            qToLittleEndian<T>(v, m_p);
        m_p += sizeof(T);
        return *this;
    }

private:
    bool m_big;
    uchar *m_p;
};

// Takes fields out of a buffer as the stream would have read them: a field the buffer holds
// only in part reads as zero, and so does everything after it.
class FieldReader
{
public:
    FieldReader(const QDataStream &in, const char *data, int size)
        : m_big(in.byteOrder() == QDataStream::BigEndian), m_data(reinterpret_cast<const uchar *>(data)),
          m_size(size)
    {
    }

    template<typename T> T take()
    {
        if (m_size - m_pos < int(sizeof(T))) {
            m_pos = m_size;
            return T(0);
        }
        const T v = m_big ? qFromBigEndian<T>(m_data + m_pos) : qFromLittleEndian<T>(m_data + m_pos);
        m_pos += int(sizeof(T));
        return v;
    }

    // Sets `v` only when the buffer holds the whole field.
    template<typename T> bool takeInto(T &v)
    {
        if (m_size - m_pos < int(sizeof(T))) {
            m_pos = m_size;
            return false;
        }
        v = take<T>();
        return true;
    }

private:
    bool m_big;
    const uchar *m_data;
    int m_size;
    int m_pos = 0;
};

// Reads `len` bytes, marking the stream past its end when fewer are there; returns how many
// were read.
int readBlock(QDataStream &in, char *data, int len)
{
    const int got = qMax(in.readRawData(data, len), 0);
    if (got < len && in.status() == QDataStream::Ok)
        in.setStatus(QDataStream::ReadPastEnd);
    return got;
}

void writePoints(QDataStream &out, const QList<Point> &points)
{
    char buffer[PointChunk * PointWireSize];
    for (int first = 0; first < points.size(); first += PointChunk) {
        const int count = qMin(PointChunk, points.size() - first);
        FieldWriter w(out, buffer);
        for (int i = first; i < first + count; ++i) {
            const Point &p = points.at(i);
            w.put(p.x).put(p.y).put(p.extra);
        }
        out.writeRawData(buffer, count * PointWireSize);
    }
}

// Reads up to `n` points. `stopShort`: keep only the whole points the stream holds (the legacy
// form); otherwise a point cut short reads as zeros, as field-by-field reading gave.
QList<Point> readPoints(QDataStream &in, quint32 n, bool stopShort)
{
    QList<Point> points;
    if (!stopShort)
        points.reserve(int(n));
    char buffer[PointChunk * PointWireSize];
    quint32 left = n;
    while (left > 0) {
        const int count = int(qMin<quint32>(left, PointChunk));
        // The legacy form ends its points where the stream ends; only a point cut short is an error.
        if (stopShort && in.atEnd())
            break;
        const int got = stopShort ? qMax(in.readRawData(buffer, count * PointWireSize), 0)
                                  : readBlock(in, buffer, count * PointWireSize);
        if (stopShort && got % PointWireSize != 0 && in.status() == QDataStream::Ok)
            in.setStatus(QDataStream::ReadPastEnd);
        const int whole = stopShort ? got / PointWireSize : count;
        FieldReader r(in, buffer, got);
        for (int i = 0; i < whole; ++i) {
            Point p;
            p.x = r.take<qint16>();
            p.y = r.take<qint16>();
            p.extra = r.take<qint16>();
            points.append(p);
        }
        left -= quint32(count);
        if (got < count * PointWireSize) {
            if (!stopShort) {
                for (; left > 0; --left)
                    points.append(Point());
            }
            break;
        }
    }
    return points;
}

// Marks a record the reader cannot use, and the stream with it, so that a caller that reads
// several records in a row stops here instead of reading the rest out of step.
void refuse(QDataStream &in, BrushData *brush)
{
    brush->setPointCount(BrushData::Refused);
    if (in.status() == QDataStream::Ok)
        in.setStatus(QDataStream::ReadCorruptData);
}

// The legacy form: every value read whole is set as it comes; what lies past the stream's end
// keeps its value. The points read replace those the record held, as far as the stream holds
// them; each point appended sets `pointCount`, so with none read it keeps the count announced.
void readLegacy(QDataStream &in, BrushData *brush)
{
    char ids[8];
    FieldReader idFields(in, ids, readBlock(in, ids, sizeof ids));
    qint32 value = 0;
    if (idFields.takeInto(value))
        brush->setUserId(value);
    if (idFields.takeInto(value))
        brush->setStrokeId(value);
    if (in.status() != QDataStream::Ok)
        return;
    QString docId;
    in >> docId;
    if (in.status() != QDataStream::Ok)
        return;
    brush->setDocId(docId);

    char header[36];
    FieldReader f(in, header, readBlock(in, header, sizeof header));
    if (f.takeInto(value))
        brush->setPointCount(value);
    if (f.takeInto(value))
        brush->setAction(value);
    if (f.takeInto(value))
        brush->setPageId(value);
    // A new stroke's pen takes what is read; the eraser size is not in the form.
    Pen pen;
    quint32 color = 0;
    if (f.takeInto(color))
        pen.color = color;
    if (f.takeInto(value))
        pen.size = uchar(value & 0xFF);
    if (f.takeInto(value))
        pen.type = value;
    brush->setPen(pen);
    qint16 size = 0;
    if (f.takeInto(size))
        brush->setAreaWidth(size);
    if (f.takeInto(size))
        brush->setAreaHeight(size);
    if (f.takeInto(size))
        brush->setWidth(size);
    if (f.takeInto(size))
        brush->setHeight(size);
    quint32 n = 0;
    if (!f.takeInto(n))
        return;

    brush->clearPoints();
    if (in.atEnd())
        return;
    const QList<Point> points = readPoints(in, n, true);
    if (!points.isEmpty())
        brush->appendPoints(points);
    if (in.status() != QDataStream::Ok || in.atEnd())
        return;

    char byte = 0;
    if (readBlock(in, &byte, 1) < 1)
        return;
    brush->setFlags(quint8(byte));
    QString imageUrl;
    in >> imageUrl;
    if (in.status() != QDataStream::Ok)
        return;
    brush->setImageUrl(imageUrl);
    if (readBlock(in, &byte, 1) < 1)
        return;
    brush->setRemote(byte != 0);
    if (readBlock(in, &byte, 1) < 1)
        return;
    brush->setUploaded(byte != 0);

    if (readBlock(in, &byte, 1) < 1)
        return;
    TextDrawable text = brush->text();
    if (byte != 1) {
        text.text = QString();
        brush->setText(text);
        return;
    }
    QString read;
    in >> read;
    if (in.status() != QDataStream::Ok)
        return;
    // A stroke's text keeps at most its first 16,384 characters, wherever it comes from.
    text.text = read.left(TextDrawable::MaxTypedLength);
    in >> read;
    if (in.status() == QDataStream::Ok) {
        text.family = read;
        if (readBlock(in, &byte, 1) == 1) {
            text.size = byte;
            char xHeight[4];
            FieldReader(in, xHeight, readBlock(in, xHeight, sizeof xHeight)).takeInto(text.xHeight);
        }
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

// Each run of fixed fields between two strings goes as one block; the bytes are those of writing
// field by field.
QDataStream &operator<<(QDataStream &out, const BrushData *brush)
{
    char ids[8];
    FieldWriter(out, ids).put(qint32(brush->userId())).put(qint32(brush->strokeId()));
    out.writeRawData(ids, sizeof ids);
    out << brush->docId();

    const Pen &pen = brush->pen();
    const QList<Point> &points = brush->points();
    char header[36];
    FieldWriter(out, header)
        .put(qint32(brush->pointCount())).put(qint32(brush->action())).put(qint32(brush->pageId()))
        .put(quint32(pen.color)).put(qint32(pen.size)).put(qint32(pen.type))
        .put(qint16(brush->areaWidth())).put(qint16(brush->areaHeight()))
        .put(qint16(brush->width())).put(qint16(brush->height()))
        .put(quint32(points.size()));
    out.writeRawData(header, sizeof header);
    writePoints(out, points);

    const char flags = char(quint8(brush->flags()));
    out.writeRawData(&flags, 1);
    out << brush->imageUrl();
    const TextDrawable &text = brush->text();
    const bool hasText = !text.text.isEmpty();
    const char states[3] = {char(brush->remote() ? 1 : 0), char(brush->uploaded() ? 1 : 0),
                            char(hasText ? 1 : 0)};
    out.writeRawData(states, sizeof states);
    if (hasText) {
        out << text.text << text.family;
        char sizes[5];
        FieldWriter(out, sizes).put(qint8(text.size)).put(qint32(text.xHeight));
        const bool legacy = LibrarySettings::instance()->variant.legacyStrokeForm;
        out.writeRawData(sizes, legacy ? 5 : 1);
    }
    return out;
}

QDataStream &operator>>(QDataStream &in, BrushData *brush)
{
    if (LibrarySettings::instance()->variant.legacyStrokeForm) {
        readLegacy(in, brush);
        return in;
    }
    char ids[8];
    FieldReader idFields(in, ids, readBlock(in, ids, sizeof ids));
    const qint32 userId = idFields.take<qint32>();
    const qint32 strokeId = idFields.take<qint32>();
    QString docId;
    in >> docId;
    char header[36];
    FieldReader f(in, header, readBlock(in, header, sizeof header));
    const qint32 pointCount = f.take<qint32>();
    brush->setUserId(userId);
    brush->setStrokeId(strokeId);
    brush->setDocId(docId);
    brush->setPointCount(pointCount);
    brush->setAction(f.take<qint32>());
    brush->setPageId(f.take<qint32>());

    Pen pen;
    pen.color = f.take<quint32>();
    pen.size = uchar(f.take<qint32>() & 0xFF);
    pen.type = f.take<qint32>();
    brush->setPen(pen);

    brush->setAreaWidth(f.take<qint16>());
    brush->setAreaHeight(f.take<qint16>());
    brush->setWidth(f.take<qint16>());
    brush->setHeight(f.take<qint16>());

    const quint32 n = f.take<quint32>();
    if (in.status() != QDataStream::Ok) {
        VLOG("record ends before its points");
        refuse(in, brush);
        return in;
    }
    if (n > BrushData::MaxPoints) {
        VLOG("to much points :%d  %d", int(n), pointCount);
        refuse(in, brush);
        return in;
    }
    if (!countFits(in, n, PointWireSize)) {
        VLOG("%u points announced, more than the record holds", n);
        refuse(in, brush);
        return in;
    }
    // Each point read is appended and sets `pointCount`; with none it keeps the count announced.
    if (n > 0)
        brush->appendPoints(readPoints(in, n, false));

    char flags = 0;
    readBlock(in, &flags, 1);
    QString imageUrl;
    in >> imageUrl;
    char states[3];
    FieldReader s(in, states, readBlock(in, states, sizeof states));
    brush->setFlags(quint8(flags));
    brush->setImageUrl(imageUrl);
    brush->setRemote(s.take<qint8>() != 0);
    brush->setUploaded(s.take<qint8>() != 0);

    TextDrawable text = brush->text();
    if (s.take<qint8>() == 1) {
        in >> text.text >> text.family;
        char size = 0;
        readBlock(in, &size, 1);
        text.size = size;
    } else {
        text.text = QString();
    }
    brush->setText(text);

    if (in.status() != QDataStream::Ok) {
        VLOG("record ends early");
        refuse(in, brush);
    } else if (brush->isRefused()) {
        // A record without points keeps the count it announces; the refusal mark refuses it here,
        // so that the stream tells a caller reading several records to stop.
        VLOG("record announces the refused point count");
        refuse(in, brush);
    }
    return in;
}
