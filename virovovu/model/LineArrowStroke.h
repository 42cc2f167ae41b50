#pragma once
// The arrow (pen type 4): a line with a head computed at its end point; only the shaft is hit.
#include "model/LineStroke.h"

class LineArrowStroke : public LineStroke
{
public:
    LineArrowStroke(BrushDataPtr record, PageData *pageData);

    void resize(const ResizeParam &param) override;
    QRect boundingRect() const override;
    void draw(IVirovovu *view, int reserved, int layer) override;
    void setData(BrushDataPtr record) override;
    void updateGeometry() override;
    int kind() const override { return 2; }

protected:
    const char *nullPointWarning() const override { return "LineArrowStroke compoundStoke null point"; }
};
