#pragma once
// What the shared whiteboard model and view need of their room and its network: the room's
// online, entered and sync state, the host's delegate and tips, the pulls of stored strokes and
// the sends of strokes, commands, cursors and reports. Each whiteboard library's room implements
// it over its own service; the pages and views never name a room or a message class.
#include "data/DrawTypes.h"
#include "interface/VirovovuRoomInterface.h"

#include <QString>

class BrushData;
class CmdData;
struct MouseMoveData;

class BoardBackend
{
public:
    virtual ~BoardBackend() = default;

    virtual bool isOnline() const = 0;
    virtual bool isEntered() const = 0;
    virtual bool isSyncEnabled() = 0;
    // Remote cursors show their users' names.
    virtual bool getRoomFlag() = 0;
    // Hands out the host's delegate with a reference for the caller; false without one.
    virtual bool getDelegate(Virovovu::IRoomDelegate **out) = 0;
    virtual void showTips(const QString &text) = 0;

    // Asks for the stored strokes of a page that may be out of date.
    virtual void requestStaticStrokes(const QString &areaId, int pageId) = 0;
    // Asks the server to have the page's strokes pulled again by the others.
    virtual void resendStaticDataOnNetReconnecting(const QString &pageTypeId, int pageId) = 0;
    // A page was shown; `empty` when it holds no stroke. A service that stores strokes per page
    // may pull them here.
    virtual void pageShown(const QString &areaId, int pageId, bool empty) = 0;

    // A stroke record of the page: a new stroke, or a step of one being drawn.
    virtual void sendStroke(const BrushData &record) = 0;
    // A stroke already sent whose text changed (typing, undo or redo of a text change).
    virtual void sendStrokeUpdate(const BrushData &record) = 0;
    virtual void sendCommand(const CmdData &command) = 0;
    virtual void sendCursor(const QString &pageTypeId, const MouseMoveData &data) = 0;
    virtual void sendReport(const QString &text) = 0;

    // True when the service takes each stroke once, whole, when it is finished (and a text when
    // its editing ends) rather than step by step while it is drawn.
    virtual bool sendsWholeStrokes() const = 0;
    // Largest message a free-hand stroke may make, in bytes; 0 for no limit. Input that would
    // pass it ends the stroke at the last point that fits and goes on in a new one.
    virtual int strokeByteLimit() const = 0;
    // Size of a stroke's message, and what one more point adds to it.
    virtual int strokeWireBytes(const BrushData &record) const = 0;
    virtual int pointWireBytes(const Point &point) const = 0;
};
