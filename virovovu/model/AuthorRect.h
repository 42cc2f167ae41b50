#pragma once
// The eight-handle frame of free-hand strokes, rectangles, ellipses and triangles; resized about
// the corner or edge opposite the dragged handle.
#include "model/IAuthor.h"

#include <QMap>

class AuthorRect : public IAuthor
{
public:
    explicit AuthorRect(const QRect &frame);

    void setView(IVirovovu *view) override { m_view = view; }
    void invalidate() override;
    void draw(IVirovovu *view) override;
    int hitTest(const Point &pos) override;
    QRect outerRect() override { return m_rect.adjusted(-10, -10, 10, 10); }
    void moveBy(int dx, int dy, bool finished) override;
    void resize(ResizeParam &param) override;
    void setStroke(StrokePtr stroke) override;
    StrokePtr stroke() override { return m_stroke; }
    QRect update() override;

    const QMap<int, QRect> &handles() const { return m_handles; }
    const QRect &startRect() const { return m_startRect; }

protected:
    // Places the handles on the frame.
    virtual void layoutHandles();
    // Smallest frame side a resize leaves.
    virtual int minimumSide() const;
    // Draws the frame and the handles.
    void drawFrame(IVirovovu *view);
    // Makes frame the start of the next gesture, with what the stroke's resize measures then.
    void setStart(const QRect &frame);

    QRect m_startRect;
    // The stroke's resize frame and extent at the start of the gesture: the base that sizes
    // and fixed points are taken from, so that the reverse of a step is exact.
    QRect m_startFrame;
    QSizeF m_startExtent;
    QMap<int, QRect> m_handles;
    StrokePtr m_stroke;
    IVirovovu *m_view = nullptr;
    bool m_refreshed = false;
    bool m_dirty = false;
};

// The frame of a text: drawn without handles; only its border band answers a click.
class AnchorText : public AuthorRect
{
public:
    explicit AnchorText(const QRect &frame) : AuthorRect(frame) {}

    void draw(IVirovovu *view) override;
    int hitTest(const Point &pos) override;
};
