#pragma once
// The ellipse (pen type 7), kind 1. Unlike the other kinds it contains every point inside its
// outline, which the eraser tests.
#include "model/ShapeStroke.h"

class QPainterPath;

class EllipseStroke : public ShapeStroke
{
public:
    EllipseStroke(BrushDataPtr record, PageData *pageData);

    bool hitTest(const Point &pos) const override;
    void draw(IVirovovu *view, int reserved, int layer) override;
    bool intersects(const QRect &area) const override;
    void updateGeometry() override;
    int kind() const override { return 1; }
    bool containsPoint(const Point &pos) const override;

protected:
    int minimumSize() const override { return penMargin(); }

private:
    // The ellipse about the view centre with the record's half sides, scaled, grown by `grow`.
    QPainterPath outline(float grow) const;
};
