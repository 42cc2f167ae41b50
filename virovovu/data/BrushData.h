#pragma once
// One stroke: the model of a stroke inside a page, the body of a stroke message, an element of a
// stroke package and of a saved page. Its binary form is shared with peers and saved pages.
#include "data/DrawTypes.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class QDataStream;
namespace net {
class MessageSender;
}

class BrushData
{
public:
    // Most points a record may announce; a larger count refuses the record.
    static constexpr quint32 MaxPoints = 100000;
    // `pointCount` of a record the reader refused.
    static constexpr int Refused = -404;
    // Size of the binary form of a default record.
    static constexpr int MinWireSize = 56;
    // End mark of a text's character positions.
    static constexpr int TextEndMark = 29999;

    BrushData() = default;

    int userId() const { return m_userId; }
    void setUserId(int v) { m_userId = v; }
    const QString &docId() const { return m_docId; }
    void setDocId(const QString &v) { m_docId = v; }
    int pageId() const { return m_pageId; }
    void setPageId(int v) { m_pageId = v; }
    int strokeId() const { return m_strokeId; }
    void setStrokeId(int v) { m_strokeId = v; }
    int action() const { return m_action; }
    void setAction(int v) { m_action = v; }
    short areaWidth() const { return m_areaWidth; }
    void setAreaWidth(short v) { m_areaWidth = v; }
    short areaHeight() const { return m_areaHeight; }
    void setAreaHeight(short v) { m_areaHeight = v; }
    short width() const { return m_width; }
    void setWidth(short v) { m_width = v; }
    short height() const { return m_height; }
    void setHeight(short v) { m_height = v; }
    const Pen &pen() const { return m_pen; }
    void setPen(const Pen &v) { m_pen = v; }
    int pointCount() const { return m_pointCount; }
    void setPointCount(int v) { m_pointCount = v; }
    const QList<Point> &points() const { return m_points; }
    // Replaces the points; `pointCount` follows.
    void setPoints(const QList<Point> &v)
    {
        m_points = v;
        m_pointCount = m_points.size();
    }
    uchar flags() const { return m_flags; }
    void setFlags(uchar v) { m_flags = v; }
    const QString &imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &v) { m_imageUrl = v; }
    const TextDrawable &text() const { return m_text; }
    void setText(const TextDrawable &v) { m_text = v; }
    bool remote() const { return m_remote; }
    void setRemote(bool v) { m_remote = v; }
    bool uploaded() const { return m_uploaded; }
    void setUploaded(bool v) { m_uploaded = v; }
    // The index under which a service that stores strokes keeps this one; -1 until it says.
    int redisId() const { return m_redisId; }
    void setRedisId(int v) { m_redisId = v; }
    // Carried for a service that stores strokes; neither is in the binary form.
    int index() const { return m_index; }
    void setIndex(int v) { m_index = v; }
    int offset() const { return m_offset; }
    void setOffset(int v) { m_offset = v; }

    // True when the record was refused by the reader (too many points, or it ended early).
    bool isRefused() const { return m_pointCount == Refused; }

    void appendPoint(const Point &p);
    void appendPoints(const QList<Point> &list);
    // Empties the points; `pointCount` is left as it is.
    void clearPoints();
    // Empties the points and sets `action`, `pointCount`, `index` and `offset` to 0.
    void reset();
    // The last point, or (0, 0, 0) when there is none.
    Point lastPoint() const;
    // Moves the first point, keeping its `extra`; nothing when there is no point.
    void setFirstPoint(int x, int y);

    // True when `flags` has any of the bits.
    bool testFlag(int bits) const { return (m_flags & bits) != 0; }
    void setFlag(int bits, bool on);
    // Drawn, neither deleted nor cleared: only such a stroke is painted, hit or selected.
    bool isLive() const { return testFlag(FlagDrawn) && !testFlag(FlagDeleted | FlagCleared); }

    // Lays out one position per character of the text so that every receiver paints the
    // characters where the author's text box placed them.
    void updateTextPosition(int maxWidth);
    // Estimated size of the binary form, used to cut stroke packages.
    int sizeEstimate() const;

    // Sends a copy of the record as a stroke message (command type 0).
    void sendTo(net::MessageSender *sender) const;

    bool operator==(const BrushData &o) const;
    bool operator!=(const BrushData &o) const { return !(*this == o); }

private:
    int m_userId = 0;
    QString m_docId = QStringLiteral("");
    int m_pageId = 0;
    int m_strokeId = 0;
    int m_action = ActionRemove;
    short m_areaWidth = 0;
    short m_areaHeight = 0;
    short m_width = 0;
    short m_height = 0;
    Pen m_pen;
    int m_pointCount = 0;
    QList<Point> m_points;
    uchar m_flags = 0;
    QString m_imageUrl;
    TextDrawable m_text;
    bool m_remote = false;
    bool m_uploaded = true;
    int m_redisId = -1;
    int m_index = 0;
    int m_offset = 0;
};

using BrushDataPtr = QSharedPointer<BrushData>;

// Writes the binary form. In the legacy form (LibrarySettings' variant) a text ends with its
// x-height.
QDataStream &operator<<(QDataStream &out, const BrushData *brush);
// Reads the binary form into an existing record; the points are appended to those it holds.
// A refused record has `pointCount` -404 and leaves the stream's status not Ok, so that a
// caller reading several records stops at it: more than 100,000 points announced, more points
// than bytes remain, or a record that ends early. The legacy form takes any announced count and
// reads points as far as the stream holds them, in place of those the record held; a record that
// ends early takes every value read whole and keeps what it held for the rest.
QDataStream &operator>>(QDataStream &in, BrushData *brush);

