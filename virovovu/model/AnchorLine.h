#pragma once
// The two handles of a line or an arrow: 4 on its start and 6 on its end, each pushed outwards
// along the line by half the pen width; no frame.
#include "model/IAuthor.h"

#include <QMap>

class AnchorLine : public IAuthor
{
public:
    explicit AnchorLine(const QRect &frame) : IAuthor(frame) {}

    void setView(IVirovovu *view) override { m_view = view; }
    void invalidate() override { m_dirty = true; }
    void draw(IVirovovu *view) override;
    int hitTest(const Point &pos) override;
    QRect outerRect() override { return m_rect.adjusted(-10, -10, 10, 10); }
    void moveBy(int dx, int dy, bool finished) override;
    void resize(ResizeParam &param) override;
    void setStroke(StrokePtr stroke) override;
    StrokePtr stroke() override { return m_stroke; }
    QRect update() override;

    const QMap<int, QRect> &handles() const { return m_handles; }

private:
    void layoutHandles();

    QMap<int, QRect> m_handles;
    StrokePtr m_stroke;
    IVirovovu *m_view = nullptr;
    bool m_dirty = false;
    bool m_refreshed = false;
};
