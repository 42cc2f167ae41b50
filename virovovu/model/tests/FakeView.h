/*
 * Implements the view interface without painting: an overridden call stores its arguments in a
 * list, bumps a counter, or does nothing and gives a fixed answer. A test hands the object to a
 * stroke or an anchor, runs it, then reads the public fields. Recorded calls are sorted into lists
 * by what they draw, so order is kept within a list but not between, say, lines and paths. Entries
 * pile up from call to call, so a test that counts them has to start from an empty list.
 */
#pragma once
// A view that records the drawing calls strokes and anchors make, for checking them without a
// widget.
#include "view/IVirovovu.h"

#include <QImage>
#include <QPixmap>
#include <QRect>

#include <QList>
#include <QPair>
#include <QPainterPath>
#include <QString>

struct FakeView : IVirovovu
{
    // Shared by drawLine() and drawUserLine(): the first leaves userId at -1, the second sets
    // layer to -1, which tells the two apart. The member order matters, since both fill the struct
    // by position.
    struct Line
    {
        Point from, to;
        int layer;
        int userId = -1;
        int mode = 0;
        QRect clip;
    };
    struct Path
    {
        // Held by value, so what the caller does to its path after the call does not change the
        // entry.
        QPainterPath path;
        int layer;
        int userId = -1;
        int mode = 0;
    };
    struct Image
    {
        QRect target;
        QSize size;
        int layer;
    };
    struct Text
    {
        QString text;
        int size;
        QRect rect;
    };

    QList<Line> lines;
    QList<Path> paths;
    QList<Image> images;
    QList<Text> texts;
    QList<QRect> dashRects;
    QList<QRect> anchorRects;
    QList<Point> laser;
    QList<int> cursors;
    // Painting phase and updates: the rectangles given (a null QRect for "everything").
    QList<QRect> clips;
    QList<QPair<QRect, int>> clears;
    int endPaints = 0;
    QList<QRect> updates;
    // waitForCanvas() returns this as it stands, so a test sets it before the call it checks.
    bool canvasMissing = false;
    int renders = 0;
    int cancelledEdits = 0;
    QList<Point> textEditStarts;

    void drawLine(const Pen &, const Point &from, const Point &to, int layers) override { lines.append({from, to, layers}); }
    void drawUserLine(const Pen &, const Point &from, const Point &to, int userId, int mode, QRect *clip) override
    {
        // The clip is copied during the call because the pointer may be to a local of the caller.
        // A null pointer is stored as a null QRect.
        lines.append({from, to, -1, userId, mode, clip ? *clip : QRect()});
    }
    void reserved(int, int, int) override {}
    void moveLaser(const Point &p) override { laser.append(p); }
    void drawPath(const Pen &, QPainterPath &path, int layers) override { paths.append({path, layers}); }
    void drawUserPath(const Pen &, QPainterPath &path, int userId, int mode, QRect *) override
    {
        paths.append({path, -1, userId, mode});
    }
    void drawImage(const QRect &target, const QImage &image, int layers) override
    {
        // Just the size is kept, so a test can check placement and scaling but not pixels.
        images.append({target, image.size(), layers});
    }
    void drawImage(QImage *, int) override {}
    void insertImage(const QString &, bool) override {}
    void drawText(const Pen &, const TextDrawable &text, const QRect &rect, QRect *, int) override
    {
        texts.append({text.text, text.size, rect});
    }
    void startTextEdit(const Point &p, const QString &) override { textEditStarts.append(p); }
    // Gives the point back unchanged and leaves no entry, unlike startTextEdit().
    Point beginTextEdit(const Point &p, const QString &) override { return p; }
    void finishTextEdit() override {}
    void drawDashRect(QRect &rect, int) override { dashRects.append(rect); }
    void drawAnchorRect(QRect &rect, int) override { anchorRects.append(rect); }
    void updateRect(QRect *rect) override { updates.append(rect ? *rect : QRect()); }
    void clear(QRect *rect, int layers) override { clears.append({rect ? *rect : QRect(), layers}); }
    void setCursorPixmap(const QPixmap &) override {}
    void setCursorShape(int shape) override { cursors.append(shape); }
    void clipImage(QRect *clip) override { clips.append(clip ? *clip : QRect()); }
    void endPaint() override { ++endPaints; }
    bool waitForCanvas() override { return canvasMissing; }
    void visibleCenter(Point &) override {}
    void updateUserCursor(const MouseMoveData *, int, int) override {}
    void cancelTextEdit() override { ++cancelledEdits; }
    bool scrollTo(int) override { return false; }
    int scrollOffset() override { return 0; }
    void updateCanvasArea(int, int) override {}
    void renderTo(QPixmap *) override { ++renders; }
    // Forgets every recorded call.
    void reset()
    {
        lines.clear();
        paths.clear();
        images.clear();
        texts.clear();
        dashRects.clear();
        anchorRects.clear();
        clips.clear();
        clears.clear();
        endPaints = 0;
        updates.clear();
    }
};
