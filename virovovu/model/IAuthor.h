#pragma once
// A selection anchor: the frame around a selected stroke with the handles the user drags to
// resize it; a drag inside the frame moves it. The anchor turns the drag into the stroke's move
// or resize and follows the stroke's new bounding rectangle. Rectangles are view coordinates.
#include "model/ResizeParam.h"
#include "model/Stroke.h"

#include <QRect>

class IVirovovu;

class IAuthor
{
public:
    // Hit codes besides the handle indices 0 to 7.
    enum { HitDelete = 8, HitTextBorder = 5, HitNothing = 100 };
    // Layer the anchors paint on.
    static constexpr int Layer = 4;

    explicit IAuthor(const QRect &frame) : m_rect(frame) {}
    virtual ~IAuthor();
    IAuthor(const IAuthor &) = delete;
    IAuthor &operator=(const IAuthor &) = delete;

    virtual void setView(IVirovovu *) {}
    // Makes the next update take the current frame as the start of the next gesture.
    virtual void invalidate() = 0;
    virtual void draw(IVirovovu *view) = 0;
    // The handle under pos (setting the view's cursor), 8 the delete button, 5 a text border,
    // 100 nothing.
    virtual int hitTest(const Point &pos) = 0;
    // The frame with room for the handles: what a repaint of the anchor covers.
    virtual QRect outerRect() = 0;
    // Moves the stroke by the total drag offset, record units.
    virtual void moveBy(int dx, int dy, bool finished) = 0;
    // Resizes the stroke by the drag offset in the param; clamped offsets are written back.
    virtual void resize(ResizeParam &param) = 0;
    virtual void setStroke(StrokePtr stroke) = 0;
    virtual StrokePtr stroke() = 0;
    // Follows the stroke's bounding rectangle; returns the frame.
    virtual QRect update() { return QRect(); }

    const QRect &rect() const { return m_rect; }

protected:
    // A handle: the 9 x 9 square centred on (x, y).
    static QRect handleAt(int x, int y) { return QRect(x - 4, y - 4, 9, 9); }

    QRect m_rect;
};

using IAuthorPtr = QSharedPointer<IAuthor>;
