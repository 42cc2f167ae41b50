#pragma once
// The isosceles triangle (pen type 5), kind 7: apex at the top middle of the shape's box, base
// along its bottom edge.
#include "model/ShapeStroke.h"

class TriangleStroke : public ShapeStroke
{
public:
    TriangleStroke(BrushDataPtr record, PageData *pageData);

    bool hitTest(const Point &pos) const override;
    void draw(IVirovovu *view, int reserved, int layer) override;
    bool intersects(const QRect &area) const override;
    void updateGeometry() override;
    int kind() const override { return 7; }
    bool containsPoint(const Point &pos) const override { return hitTest(pos); }

protected:
    int minimumSize() const override { return m_data->pen().size + 2; }
    int baseRectMargin() const override { return m_data->pen().size; }

private:
    // Apex, base left, base right in view coordinates.
    QList<Point> corners() const;
};
