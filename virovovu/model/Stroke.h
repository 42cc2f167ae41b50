#pragma once
// Base of the nine stroke kinds: one stroke record with its geometry scaled to the current size
// of the drawing area, painted, hit-tested, moved and resized through twelve virtual operations.
// Strokes never paint themselves: they call the drawing operations of the view.
#include "data/BrushData.h"
#include "model/ResizeParam.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QSharedPointer>

#include <functional>

class IVirovovu;
class PageData;
class Stroke;

// Told whenever a stroke's view rectangle changes (a page's spatial index of its strokes).
class StrokeBoundsListener
{
public:
    virtual void strokeBoundsChanged(Stroke *stroke) = 0;

protected:
    ~StrokeBoundsListener() = default;
};

class Stroke : public QObject
{
    Q_OBJECT
public:
    ~Stroke() override;

    // Places the stroke at its resting position + (dx, dy), record units; finished makes the
    // new place the resting position.
    virtual void moveBy(int dx, int dy, bool finished) = 0;
    // Click test, view coordinates.
    virtual bool hitTest(const Point &pos) const = 0;
    // Scales the adopted geometry about the param's fixed point to its target size.
    virtual void resize(const ResizeParam &param) = 0;
    virtual QRect boundingRect() const = 0;
    // Paints the whole stroke through the view on `layer`; `reserved` is not read.
    virtual void draw(IVirovovu *view, int reserved, int layer) = 0;
    // Takes the next state of a stroke being drawn; returns the rectangle that changed.
    virtual QRect compoundStoke(BrushDataPtr next, bool paint) = 0;
    // True when the outline meets the area, view coordinates.
    virtual bool intersects(const QRect &area) const = 0;
    // Adopts a record: its points become the base of moves and resizes.
    virtual void setData(BrushDataPtr record) = 0;
    // Rebuilds the view geometry from the record at the current scale.
    virtual void updateGeometry() = 0;
    // Class number: 0 free hand, 1 ellipse, 2 arrow, 3 line, 4 rectangle, 5 text, 6 picture,
    // 7 triangle (not the pen type).
    virtual int kind() const = 0;
    // Whether pos lies on or inside the stroke.
    virtual bool containsPoint(const Point &pos) const = 0;
    // The view used for incremental painting while the stroke is drawn.
    virtual void setView(IVirovovu *view);
    // Two more after the twelve above, which keep their slots; the selection frames take them
    // when a resize gesture starts.
    // What a resize measures the current geometry by, in record units and laid out as
    // `baseRect` is for the adopted geometry: the frame the handles' fixed points come from,
    // and the size inside it that a resize's newWidth and newHeight stand for. A frame and a
    // size taken before a resize turn it back exactly.
    virtual QRect resizeFrame() const;
    virtual QSizeF resizeExtent() const;

    // Null, or the one listener told of every change of the view rectangle.
    void setBoundsListener(StrokeBoundsListener *listener) { m_boundsListener = listener; }
    StrokeBoundsListener *boundsListener() const { return m_boundsListener; }

    const BrushDataPtr &data() const { return m_data; }
    PageData *pageData() const { return m_pageData; }
    const QList<Point> &viewPoints() const { return m_viewPoints; }
    const QRect &baseRect() const { return m_baseRect; }
    QSize shapeSize() const { return QSize(m_shapeWidth, m_shapeHeight); }

    // Current area width over the record's, or exactly 1 within 2 pixels. A record that
    // carries no area width (0) is taken as made at the current width.
    float scaleFactor() const;
    // Half the pen width plus 2.
    int penMargin() const;
    // Multiplies x and y of every point by scaleFactor, truncating.
    void scalePoints(QList<Point> &points) const;
    Point scaled(const Point &p) const;

signals:
    void signal_orignalRectChanged(const QRect &rect);
    void signal_strokeInRectNeedPaint(Stroke *stroke, const QRect &rect);

protected:
    explicit Stroke(PageData *pageData);
    // Present, with a record that is drawn and neither deleted nor cleared.
    bool isDrawable(const IVirovovu *view) const { return m_data && view && m_data->isLive(); }
    // Every change of m_rect goes through here, so that the listener follows it.
    void setBounds(const QRect &rect);
    // Whole-number point with truncation toward zero, kept in 16 bits.
    static Point truncated(float x, float y) { return Point(int(x), int(y)); }

    IVirovovu *m_view = nullptr;
    BrushDataPtr m_data;
    PageData *m_pageData = nullptr;
    QRect m_rect;
    QRect m_baseRect;
    QList<Point> m_basePoints;
    QList<Point> m_restPoints;
    qint16 m_shapeWidth = 0;
    qint16 m_shapeHeight = 0;
    QList<Point> m_viewPoints;

private:
    StrokeBoundsListener *m_boundsListener = nullptr;
};

using StrokePtr = QSharedPointer<Stroke>;

// Strokes as map keys are ordered by their object addresses.
inline bool operator<(const StrokePtr &a, const StrokePtr &b)
{
    return std::less<const Stroke *>()(a.data(), b.data());
}
