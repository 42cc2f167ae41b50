#pragma once
// What the three closed shapes share: the record holds the shape's centre as its one point and
// its full size in `width` and `height`; the outline is computed from these on every update.
#include "model/Stroke.h"

class ShapeStroke : public Stroke
{
public:
    void moveBy(int dx, int dy, bool finished) override;
    void resize(const ResizeParam &param) override;
    QRect boundingRect() const override { return m_rect; }
    QRect compoundStoke(BrushDataPtr next, bool paint) override;
    void setData(BrushDataPtr record) override;
    QRect resizeFrame() const override;
    QSizeF resizeExtent() const override;

protected:
    explicit ShapeStroke(PageData *pageData) : Stroke(pageData) {}
    // Smallest side a drag gives the shape.
    virtual int minimumSize() const = 0;
    // How far `baseRect` reaches beyond the shape's box.
    virtual int baseRectMargin() const { return penMargin(); }
    // The centre and size of the record, unscaled.
    Point centre() const { return m_data->points().first(); }
    bool hasCentre() const { return m_data && !m_data->points().isEmpty(); }
};
