/*
 * Turns drags on a selection frame into moves and resizes of its stroke, then takes the stroke's
 * new bounding rectangle back as the frame. Each resize measures from the start rectangle and the
 * stroke's resize frame and extent, which setStart captures together. They are captured again when
 * update finds m_dirty set, as it is after a finished step or an invalidate. A draw clears
 * m_refreshed, so the next draw updates first unless something has updated in between.
 */
#include "model/AuthorRect.h"

#include "view/IVirovovu.h"

IAuthor::~IAuthor() = default;

namespace {

int cursorForHandle(int handle)
{
    switch (handle) {
    case 0:
    case 3: return Qt::SizeFDiagCursor;
    case 1:
    case 2: return Qt::SizeBDiagCursor;
    case 4:
    case 6: return Qt::SizeHorCursor;
    default: return Qt::SizeVerCursor;
    }
}

} // namespace

AuthorRect::AuthorRect(const QRect &frame)
    : IAuthor(frame)
    , m_startRect(frame)
{
    // No override in a subclass is reached from a constructor, so a subclass with other handles
    // has to lay them out itself.
    AuthorRect::layoutHandles();
}

void AuthorRect::layoutHandles()
{
    const QRect &r = m_rect;
    // QRect counts its right edge inside: left 10 and width 21 give right 30 and midX 20, so
    // handle 5 covers x 16 to 24.
    const int midX = r.left() + r.width() / 2;
    const int midY = r.top() + r.height() / 2;
    m_handles.clear();
    m_handles.insert(0, handleAt(r.left(), r.top()));
    m_handles.insert(1, handleAt(r.right(), r.top()));
    m_handles.insert(2, handleAt(r.left(), r.bottom()));
    m_handles.insert(3, handleAt(r.right(), r.bottom()));
    m_handles.insert(4, handleAt(r.left(), midY));
    m_handles.insert(5, handleAt(midX, r.top()));
    m_handles.insert(6, handleAt(r.right(), midY));
    m_handles.insert(7, handleAt(midX, r.bottom()));
}

int AuthorRect::minimumSide() const
{
    // Room for the pen on both sides and two units between them: a margin of 3 gives 8. Needs a
    // stroke; resize checks for one first.
    return 2 * m_stroke->penMargin() + 2;
}

QRect AuthorRect::update()
{
    if (m_stroke) {
        const QRect b = m_stroke->boundingRect();
        if (b != m_rect) {
            m_rect = b;
            layoutHandles();
        }
    }
    // Comes after the frame has followed the stroke, so that the next gesture starts from where
    // this one left it.
    if (m_dirty) {
        setStart(m_rect);
        m_dirty = false;
    }
    m_refreshed = true;
    return m_rect;
}

void AuthorRect::setStroke(StrokePtr stroke)
{
    m_stroke = std::move(stroke);
    // The start rectangle stays, but the resize frame and extent must come from the new stroke.
    setStart(m_startRect);
}

void AuthorRect::setStart(const QRect &frame)
{
    m_startRect = frame;
    if (m_stroke) {
        m_startFrame = m_stroke->resizeFrame();
        m_startExtent = m_stroke->resizeExtent();
    }
}

void AuthorRect::invalidate()
{
    m_dirty = true;
    update();
}

void AuthorRect::drawFrame(IVirovovu *view)
{
    if (!m_refreshed)
        update();
    m_view = view;
    if (!view)
        return;
    view->drawDashRect(m_rect, Layer);
    for (auto it = m_handles.begin(); it != m_handles.end(); ++it)
        view->drawAnchorRect(it.value(), Layer);
}

void AuthorRect::draw(IVirovovu *view)
{
    drawFrame(view);
    m_refreshed = false;
}

int AuthorRect::hitTest(const Point &pos)
{
    // The cursor is set through the view, so no handle answers before a draw or setView has
    // supplied one.
    if (!m_view)
        return HitNothing;
    const QPoint p(pos.x, pos.y);
    for (auto it = m_handles.constBegin(); it != m_handles.constEnd(); ++it) {
        if (it.value().contains(p)) {
            m_view->setCursorShape(cursorForHandle(it.key()));
            return it.key();
        }
    }
    return HitNothing;
}

void AuthorRect::moveBy(int dx, int dy, bool finished)
{
    // Set before update, which consumes it. An unfinished step leaves the start frame alone.
    m_dirty = finished;
    if (m_stroke)
        m_stroke->moveBy(dx, dy, finished);
    update();
}

void AuthorRect::resize(ResizeParam &param)
{
    if (!m_stroke || !m_stroke->data())
        return;
    QRect r = m_startRect;
    const int a = m_stroke->penMargin();
    const int minimum = minimumSide();
    const int h = param.handle;
    // The offset is clamped in the param itself, so the stroke sees the clamped value too. With
    // width 100, minimum 8 and dx 95, dx becomes 92 and the frame keeps width 8.
    if (h == 0 || h == 2 || h == 4) {
        if (r.width() - param.dx < minimum)
            param.dx = r.width() - minimum;
        r.setLeft(m_startRect.left() + param.dx);
    } else if (h == 1 || h == 3 || h == 6) {
        if (r.width() + param.dx < minimum)
            param.dx = minimum - r.width();
        r.setRight(m_startRect.right() + param.dx);
    }
    if (h == 0 || h == 1 || h == 5) {
        if (r.height() - param.dy < minimum)
            param.dy = r.height() - minimum;
        r.setTop(m_startRect.top() + param.dy);
    } else if (h == 2 || h == 3 || h == 7) {
        if (r.height() + param.dy < minimum)
            param.dy = minimum - r.height();
        r.setBottom(m_startRect.bottom() + param.dy);
    }

    // Sizes go by how far the dragged edges moved from the start; the fixed point comes from the
    // stroke's own frame, whose edges opposite the handle do not move. Not (frame - pen) / scale:
    // a shape's frame also holds its pen margin, so that would grow it at a drag of zero, and the
    // undo (old size) would not return the stroke to where it was.
    float s = m_stroke->scaleFactor();
    if (s <= 0.0f)
        s = 1.0f; // an area of no width yet: offsets stay as they are
    // The edge movement is divided by the scale: extent 50, frame 20 wider and scale 2 give 60.
    param.newWidth = float(m_startExtent.width()) + float(r.width() - m_startRect.width()) / s;
    param.newHeight = float(m_startExtent.height()) + float(r.height() - m_startRect.height()) / s;
    param.fixedPoint = fixedPointFor(h, m_startFrame, a);
    param.oldWidth = float(m_startExtent.width());
    param.oldHeight = float(m_startExtent.height());

    m_dirty = param.finished;
    m_stroke->resize(param);
    update();
}

void AnchorText::draw(IVirovovu *view)
{
    if (!m_refreshed)
        update();
    m_view = view;
    // Each draw makes the text's current bounds the start of the next gesture.
    invalidate();
    if (view)
        view->drawDashRect(m_rect, Layer);
    m_refreshed = false;
}

int AnchorText::hitTest(const Point &pos)
{
    if (!m_stroke)
        return HitNothing;
    const QRect b = m_stroke->boundingRect();
    const QPoint p(pos.x, pos.y);
    // Only a band 4 wide outside the bounds answers: with the left edge at 10, x from 6 to 9 hits
    // and 10 does not.
    return b.adjusted(-4, -4, 4, 4).contains(p) && !b.contains(p) ? int(HitTextBorder) : int(HitNothing);
}
