/*
 * Frames a selected picture with four corner handles and a delete icon, and follows the stroke's
 * signal so that the frame moves along when the picture's rectangle changes.
 */
#include "model/AnchorTexture.h"

#include "view/IVirovovu.h"

#include <QImage>

namespace {

const QImage &deleteIcon()
{
    static const QImage icon(QStringLiteral(":/ico/images/icon_delete.png"));
    return icon;
}

} // namespace

AnchorTexture::AnchorTexture(const QRect &frame)
    : AuthorRect(frame)
{
    // The AuthorRect constructor cannot reach this class's layout, so it is run here.
    AnchorTexture::layoutHandles();
}

void AnchorTexture::layoutHandles()
{
    const QRect &r = m_rect;
    m_handles.clear();
    m_handles.insert(0, handleAt(r.left(), r.top()));
    m_handles.insert(1, handleAt(r.right(), r.top()));
    m_handles.insert(2, handleAt(r.left(), r.bottom()));
    m_handles.insert(3, handleAt(r.right(), r.bottom()));
    // With right 200 and top 50, the icon covers x 166 to 189 and y 60 to 83.
    m_deleteRect = QRect(r.right() - 34, r.top() + 10, 24, 24);
}

int AnchorTexture::minimumSide() const
{
    // Needs a stroke to be set; a margin of 5 gives 46.
    return 2 * m_stroke->penMargin() + 36;
}

void AnchorTexture::setStroke(StrokePtr stroke)
{
    // Must come before the base class replaces m_stroke, or the old stroke would go on moving this
    // frame.
    if (m_stroke)
        disconnect(m_stroke.data(), &Stroke::signal_orignalRectChanged, this, &AnchorTexture::orignalRectChanged);
    AuthorRect::setStroke(std::move(stroke));
    if (m_stroke)
        connect(m_stroke.data(), &Stroke::signal_orignalRectChanged, this, &AnchorTexture::orignalRectChanged);
}

void AnchorTexture::draw(IVirovovu *view)
{
    drawFrame(view);
    m_refreshed = false;
    if (!view)
        return;
    if (m_rect.contains(m_deleteRect))
        view->drawImage(m_deleteRect, deleteIcon(), Layer);
    else
        m_deleteRect = QRect();
}

int AnchorTexture::hitTest(const Point &pos)
{
    if (!m_view)
        return HitNothing;
    if (m_deleteRect.contains(QPoint(pos.x, pos.y))) {
        m_view->setCursorShape(Qt::ArrowCursor);
        return HitDelete;
    }
    return AuthorRect::hitTest(pos);
}

void AnchorTexture::orignalRectChanged(const QRect &rect)
{
    setStart(rect);
}
