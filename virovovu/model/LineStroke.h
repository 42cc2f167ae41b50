#pragma once
// The straight line (pen type 3): a two-point stroke from the drag start to its end. The arrow
// derives from it.
#include "model/Stroke.h"

class LineStroke : public Stroke
{
public:
    LineStroke(BrushDataPtr record, PageData *pageData);

    void moveBy(int dx, int dy, bool finished) override;
    bool hitTest(const Point &pos) const override;
    void resize(const ResizeParam &param) override;
    QRect boundingRect() const override { return m_rect; }
    void draw(IVirovovu *view, int reserved, int layer) override;
    QRect compoundStoke(BrushDataPtr next, bool paint) override;
    bool intersects(const QRect &area) const override;
    void setData(BrushDataPtr record) override;
    void updateGeometry() override;
    int kind() const override { return 3; }
    bool containsPoint(const Point &pos) const override { return hitTest(pos); }

protected:
    // Without a record of its own: for the arrow, which adopts the record itself.
    explicit LineStroke(PageData *pageData) : Stroke(pageData) {}
    // Adopts the record for both kinds: stores it and takes the base points.
    void adopt(BrushDataPtr record);
    // The shaft, scaled: first and last record points.
    Point shaftStart() const;
    Point shaftEnd() const;
    // Replaces the record's points with [p0, p1] through reset.
    void setEnds(const Point &p0, const Point &p1);
    // The warning when a drag step carries no point.
    virtual const char *nullPointWarning() const { return "LineStroke compoundStoke null point"; }
};
