#pragma once
// The free-hand stroke: a polyline of recorded pen points, painted segment by segment while it
// is drawn. The same class carries the laser pointer (pen type 2), which only moves the view's
// laser pointer.
#include "model/Stroke.h"

class BrushStroke : public Stroke
{
public:
    BrushStroke(BrushDataPtr record, PageData *pageData);

    void moveBy(int dx, int dy, bool finished) override;
    bool hitTest(const Point &pos) const override;
    void resize(const ResizeParam &param) override;
    QRect boundingRect() const override { return m_rect; }
    void draw(IVirovovu *view, int reserved, int layer) override;
    QRect compoundStoke(BrushDataPtr next, bool paint) override;
    bool intersects(const QRect &area) const override;
    void setData(BrushDataPtr record) override;
    void updateGeometry() override;
    int kind() const override { return 0; }
    bool containsPoint(const Point &pos) const override { return hitTest(pos); }
};
