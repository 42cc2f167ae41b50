#pragma once
// The rectangle (pen type 6), kind 4.
#include "model/ShapeStroke.h"

class RectStroke : public ShapeStroke
{
public:
    RectStroke(BrushDataPtr record, PageData *pageData);

    bool hitTest(const Point &pos) const override;
    void draw(IVirovovu *view, int reserved, int layer) override;
    bool intersects(const QRect &area) const override;
    void updateGeometry() override;
    int kind() const override { return 4; }
    bool containsPoint(const Point &pos) const override { return hitTest(pos); }

protected:
    int minimumSize() const override { return m_data->pen().size + 2; }

private:
    // Corners in view coordinates: top left, top right, bottom left, bottom right.
    QList<Point> corners() const;
};
