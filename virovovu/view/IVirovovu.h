#pragma once
// The drawing widget's painting interface: the page render and its strokes paint and query the
// view only through it, never with Qt painting state of their own. Layer bits: 2 selects the
// base layer, any value without bit 2 the top layer; clear takes 2 for the base and 4 for the top.
#include "data/DrawTypes.h"

#include <QString>

class QImage;
class QPainterPath;
class QPixmap;
class QRect;
struct MouseMoveData;

class IVirovovu
{
public:
    enum Layer {
        BaseLayer = 2,
        TopLayer = 4,
        BothLayers = BaseLayer | TopLayer,
    };
    // drawUserLine and drawUserPath with this mode empty the user's layer instead of drawing.
    static constexpr int ClearUserMode = 4;

    virtual ~IVirovovu() = default;
    // A point when from equals to, else a line.
    virtual void drawLine(const Pen &pen, const Point &from, const Point &to, int layers) = 0;
    virtual void drawUserLine(const Pen &pen, const Point &from, const Point &to, int userId, int mode,
                              QRect *clip) = 0;
    virtual void reserved(int, int, int) = 0;
    // Shows the laser pointer with its lower left corner on the point.
    virtual void moveLaser(const Point &p) = 0;
    virtual void drawPath(const Pen &pen, QPainterPath &path, int layers) = 0;
    virtual void drawUserPath(const Pen &pen, QPainterPath &path, int userId, int mode, QRect *clip) = 0;
    // The image scaled into target, smoothly.
    virtual void drawImage(const QRect &target, const QImage &image, int layers) = 0;
    // The image unscaled at (0, 0).
    virtual void drawImage(QImage *image, int layers) = 0;
    virtual void insertImage(const QString &path, bool upload) = 0;
    virtual void drawText(const Pen &pen, const TextDrawable &text, const QRect &rect, QRect *bounding,
                          int layers) = 0;
    virtual void startTextEdit(const Point &p, const QString &text) = 0;
    virtual Point beginTextEdit(const Point &p, const QString &text) = 0;
    virtual void finishTextEdit() = 0;
    // The selection frame.
    virtual void drawDashRect(QRect &rect, int layers) = 0;
    // A selection handle: the ellipse inscribed in rect.
    virtual void drawAnchorRect(QRect &rect, int layers) = 0;
    // Schedules a repaint of a canvas rectangle, or of everything when null.
    virtual void updateRect(QRect *rect) = 0;
    // Makes the rectangle (or the whole canvas when null) transparent on the layers.
    virtual void clear(QRect *rect, int layers) = 0;
    virtual void setCursorPixmap(const QPixmap &pixmap) = 0;
    virtual void setCursorShape(int shape) = 0;
    // Opens painting on both layers, clipped when clip is given; drawing needs it open.
    virtual void clipImage(QRect *clip) = 0;
    virtual void endPaint() = 0;
    // True when the canvas does not exist yet: the room state's paintImageLoaded follows once it does.
    virtual bool waitForCanvas() = 0;
    // The centre of the visible band in canvas coordinates.
    virtual void visibleCenter(Point &out) = 0;
    virtual void updateUserCursor(const MouseMoveData *data, int width, int height) = 0;
    virtual void cancelTextEdit() = 0;
    virtual bool scrollTo(int y) = 0;
    // Canvas y shown at the widget's top edge.
    virtual int scrollOffset() = 0;
    // The canvas never narrows; its height follows the argument.
    virtual void updateCanvasArea(int width, int height) = 0;
    // All layers in paint order onto out, which is sized to the canvas.
    virtual void renderTo(QPixmap *out) = 0;
};
