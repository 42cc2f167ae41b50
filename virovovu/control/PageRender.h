#pragma once
// One whiteboard page of one drawing area: its strokes and undo stack, painted through the area's
// drawing widget on two layers (2 base, 4 top, 6 both). The page applies the room's strokes and
// commands, reads and writes its strokes, renders itself into a picture, stamps and sends its new
// records and offers the local cursor position to the room.
#include "data/BrushData.h"
#include "data/CmdData.h"
#include "interface/VirovovuInterface.h"
#include "model/AnchorFactory.h"
#include "model/IAuthor.h"
#include "model/Stroke.h"
#include "model/StrokeFactory.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSharedPointer>

#include <map>
#include <memory>

class IManager;
class IVirovovu;
class PageData;
class QDataStream;
class QMimeData;
class QPixmap;
class QUndoCommand;
class QUndoStack;
class RoomData;
struct MouseMoveData;
namespace net {
class MessageSender;
}

class PageRender : public QObject
{
    Q_OBJECT
public:
    // m_pageState values.
    enum PageState { StateCreated = 0, StateShown = 1, StateHidden = 2, StateDestroying = 4 };
    // Layer bits of the view.
    enum { BaseLayer = 2, TopLayer = 4, BothLayers = 6 };
    // Shortest interval between two cursor positions offered to the room.
    static constexpr int CursorIntervalMs = 100;
    // MIME type that marks clipboard content the library put there itself.
    static const char ClipboardMarker[];
    static void markOwnClipboardData(QMimeData *data);
    static bool isOwnClipboardData(const QMimeData *data);

    explicit PageRender(IManager *owner);
    ~PageRender() override;

    void setView(IVirovovu *view) { m_view = view; }
    IVirovovu *view() const { return m_view; }

    // Painting (each opens and closes the view's painting itself).
    void repaint(const QRect *rect);
    void repaintStrokes(const QList<StrokePtr> *strokes, const QRect *rect, int layer);
    void redrawBaseLayer(const QList<StrokePtr> *except);
    void drawStrokes(const QRect *rect);
    void drawSelectionFrames(const QRect *rect);
    void requestUpdate(const QRect *rect);
    // Renders the strokes, without frames or band, into out.
    bool capture(QPixmap *out);

    bool hasStrokes() const { return !m_strokes.isEmpty(); }
    void clearSelection();
    void takeSelection(QRect *out);
    void selectionRect(QRect *out) const;
    void updateGeometry();
    void refreshSelection();
    void resetPage();

    // Stamps a new stroke record of this page: stroke id, author, pen, area and page, drawn.
    void initBrushData(BrushDataPtr record);
    void sendStroke(BrushDataPtr record);
    void sendCommand(CmdData *command);
    // The input dispatch offers every pointer move here before its tool handles it.
    void offerCursorPosition(Point &point);

    // Strokes and commands from other users on the shown page.
    void receiveStroke(BrushDataPtr record);
    void pushStokeToList(BrushDataPtr record);
    void receiveCommand(CmdData *command);
    // The page stream: a count and the records, bottom to top.
    void serialization(QDataStream &stream);
    void unSerialization(QDataStream &stream);
    // The static strokes fetched from the server.
    void unSerialization(QList<BrushDataPtr> records, bool show);
    // The local page cache.
    void unSerializationFromLocal(QDataStream &stream);
    // The records of a page stream, up to the first it cannot read.
    static QList<BrushDataPtr> readRecords(QDataStream &stream);

    const QList<StrokePtr> &strokes() const { return m_strokes; }
    QUndoStack *undoStack() const { return m_undoStack; }
    int pageState() const { return m_pageState; }
    void setPageState(int state) { m_pageState = state; }
    int strokeCounter() const { return m_strokeCounter; }
    bool isStaticStale() const { return m_staticStale; }
    void setStaticStale(bool stale) { m_staticStale = stale; }
    bool isResendPending() const { return m_resendPending; }
    void setResendPending(bool pending) { m_resendPending = pending; }
    bool isRefreshPending() const { return m_refreshPending; }

signals:
    void signal_mouseMoveData(Point &p);

private slots:
    void strokeInRectNeedPaint(Stroke *stroke, const QRect &rect);
    void sendMouseMoveData(Point &p);
    void roomReconnected();
    void onStrokeRepaint();

private:
    // The room's message sender while the owner lives and the room synchronises, else null.
    net::MessageSender *syncSender() const;
    // Waits for the view's base layer when it does not exist yet; true when painting must wait.
    bool deferUntilCanvas();
    void setLiftPending();
    // The first stroke, bottom to top, of the author with the stroke id.
    StrokePtr findStroke(int userId, int strokeId) const;
    // Connects a picture's repaint requests to this page.
    void attachPicture(const StrokePtr &stroke, bool connectRepaint);
    // Reads a page stream into m_strokes; the local cache keeps pictures on the page.
    void readStream(QDataStream &stream, bool fromLocalCache);
    // The next own stroke id stays above every own stroke the page holds.
    void raiseStrokeCounter(const BrushData &record);
    // A remote free-hand stroke moves its author's cursor.
    void followRemoteCursor(const BrushData &record);
    int localUserId() const;

    QList<StrokePtr> m_strokes;
    QSet<StrokePtr> m_inProgress;
    QMap<StrokePtr, IAuthorPtr> m_selection;
    QRect m_lastTextRect;
    QRect m_lastPictureRect;
    StrokeFactory m_strokeFactory;
    int m_hitHandle = IAuthor::HitNothing;
    AnchorFactory m_anchorFactory;
    QPointer<IManager> m_owner;
    IVirovovu *m_view = nullptr;
    PageData *m_pageData = nullptr;
    RoomData *m_roomData = nullptr;
    QElapsedTimer m_penClock;
    bool m_drawing = false;
    int m_pageState = StateCreated;
    int m_pressMode = 0;
    bool m_dragStarted = false;
    Point m_pressPoint;
    IAuthorPtr m_hitAnchor;
    StrokePtr m_hitStroke;
    QSharedPointer<QRect> m_bandRect;
    StrokePtr m_currentStroke;
    QUndoStack *m_undoStack = nullptr; // owned
    QUndoCommand *m_pendingTextCommand = nullptr;
    int m_strokeCounter = 0;
    QDateTime m_lastCursorSend;
    Point m_textOrigin;
    bool m_drawEnabled = true;
    bool m_staticStale = true;
    bool m_resendPending = false;
    QDateTime m_activationTime;
    bool m_textSignalsConnected = false;
    std::map<QString, std::unique_ptr<MouseMoveData>> m_cursorRecords;
    bool m_remoteTextFresh = true;
    bool m_moveLiftPending = true;
    bool m_resizeLiftPending = true;
    bool m_refreshPending = false;
    int m_lastPenType = PenNone;
};
