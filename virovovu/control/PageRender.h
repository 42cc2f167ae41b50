#pragma once
// One whiteboard page of one drawing area: its strokes and undo stack, painted through the area's
// drawing widget on two layers (2 base, 4 top, 6 both). The page applies the room's strokes and
// commands, reads and writes its strokes, renders itself into a picture, stamps and sends its new
// records and offers the local cursor position to the room.
#include "control/StrokeIndex.h"
#include "data/BrushData.h"
#include "data/CmdData.h"
#include "interface/VirovovuRoomInterface.h"
#include "model/AnchorFactory.h"
#include "model/IAuthor.h"
#include "model/Stroke.h"
#include "model/StrokeFactory.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSet>
#include <QSharedPointer>

#include <map>
#include <memory>

class DrawCommand;
class IManager;
class IVirovovu;
class LayerCache;
class PageData;
class QDataStream;
class QMimeData;
class QUndoStack;
class RoomData;
class TextChangedCommand;
struct MouseAction;
struct MouseMoveData;
class BoardBackend;

// Timing of one stroke, reported by the teacher's client.
struct DrawReport
{
    explicit DrawReport(const char *tag);
    // Milliseconds since the record was made, on the monotonic clock: a change of the wall
    // clock during a lesson does not bend the reported times.
    int sinceBase() const;

    int start = 0;
    int end = 0;
    QString tag;
    QRgb color = 0;
    int size = 0;
    qint64 baseTime = 0;
};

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
    // m_pressMode values.
    enum PressMode { PressNone = 0, PressMove = 1, PressResize = 2, PressErase = 3, PressNew = 4 };
    // A drag starts once the pointer is more than this many pixels from the press point.
    static constexpr int DragThreshold = 5;
    // Size of a picture placed on the page before its own size is known.
    static constexpr int PictureWidth = 160;
    static constexpr int PictureHeight = 90;
    // MIME type that marks clipboard content the library put there itself.
    static const char ClipboardMarker[];
    static void markOwnClipboardData(QMimeData *data);
    static bool isOwnClipboardData(const QMimeData *data);

    explicit PageRender(IManager *owner);
    ~PageRender() override;

    void setView(IVirovovu *view);
    IVirovovu *view() const { return m_view; }

    // Painting (each opens and closes the view's painting itself).
    void repaint(const QRect *rect);
    void repaintStrokes(const QList<StrokePtr> *strokes, const QRect *rect, int layer);
    void redrawBaseLayer(const QList<StrokePtr> *except);
    // The lifted strokes, no longer in progress, go back on the base layer where they are now.
    // Since their lift the base layer has shown everything but them, so only their rectangles
    // change there; the top layer is left to the caller.
    void repaintDropped(const QList<StrokePtr> &dropped);
    void drawStrokes(const QRect *rect);
    void drawSelectionFrames(const QRect *rect);
    void requestUpdate(const QRect *rect);
    // Repaints `rect` (null: everywhere) after `stroke` became live or grew: the same pixels as
    // repaint(rect), drawn over the base layer when nothing shown there lies above it and the
    // stroke has not been painted there yet, or only where its saved underlay still holds.
    void repaintAdded(const StrokePtr &stroke, const QRect *rect);
    // Repaints `rect` after `stroke` stopped showing: the same pixels as repaint(rect); the base
    // layer's pixels from before the stroke was drawn over it go back when they are still true.
    void repaintRemoved(const StrokePtr &stroke, const QRect *rect);
    // The page has just been shown: the base layer it kept when it was last hidden goes back when
    // nothing has changed since, and only the top layer is painted; otherwise everything is.
    void repaintShown();
    // Where hidden pages keep their base layers; none: nothing is kept.
    void setLayerCache(LayerCache *cache);
    bool hasKeptLayer() const { return !m_keptBase.isNull(); }
    // Forgets the kept base layer (the cache's budget, or a change the copy does not show).
    void dropKeptLayer();
    const StrokeIndex &strokeIndex() const { return m_index; }
    // Renders the strokes, without frames or band, into out.
    bool capture(QPixmap *out);

    bool hasStrokes() const { return !m_strokes.isEmpty(); }
    void clearSelection();
    void takeSelection(QRect *out);
    void selectionRect(QRect *out) const;
    void updateGeometry();
    void refreshSelection();
    void resetPage();
    const QMap<StrokePtr, IAuthorPtr> &selection() const { return m_selection; }
    // Removes the stroke from the selection, without repainting.
    void deselectStroke(const StrokePtr &stroke);
    // Takes the stroke off the page for good.
    void removeStroke(const StrokePtr &stroke);
    // The page becomes the shown page or stops being it.
    void activate();
    void deactivate();

    // Local input, by the room's current pen type; always true.
    bool onMouseEvent(const MouseAction &event);
    void deleteSelected();
    void deleteOwnStroke(int strokeId);
    void clearPage();
    // Ends a text edit without recording it.
    void abandonTextEdit();

    // Pictures, clipboard, tools.
    int drawImage(QString url);
    void updateImageurl(int id, QString url, bool uploadResult);
    void insertImage(const QString &path, bool upload);
    void copyImageDataToClipboard();
    bool tryPasteImageFromClipboard();
    void showRemoteCursor(MouseMoveData *info);
    void updateSmartEraserCursor(bool pressed);
    void onCmdClicked(Virovovu::CmdType command);
    void clearUserCache();
    void refreshIfPending();
    void startDrawReport(bool own, const Pen &pen);
    void finishDrawReport(bool own);

    // Stamps a new stroke record of this page: stroke id, author, pen, area and page, drawn.
    void initBrushData(BrushDataPtr record);
    void sendStroke(BrushDataPtr record);
    // A text stroke already sent whose text changed.
    void sendStrokeUpdate(BrushDataPtr record);
    void sendCommand(CmdData *command);
    // True when the room takes each stroke once, whole, when it is finished.
    bool sendsWholeStrokes() const;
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
    // Strokes and commands of an offline room's replay for a page that is not shown: only the
    // model changes; the geometry is rebuilt when the page is shown again.
    void applyRemoteStroke(BrushDataPtr record);
    void applyRemoteCommand(CmdData *command);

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
    bool isDrawEnabled() const { return m_drawEnabled; }
    const StrokePtr &currentStroke() const { return m_currentStroke; }
    DrawCommand *drawCommand() const { return m_drawCommand; }

signals:
    void signal_mouseMoveData(Point &p);

private slots:
    void strokeInRectNeedPaint(Stroke *, const QRect &rect);
    void sendMouseMoveData(Point &p);
    void changeEnbaleDraw(bool candraw);
    void changePermi(Virovovu::Permission);
    void roomReconnected();
    void onTextEditCompeleted(QString text, QRect textBoudingRect);
    void onTextEditChanged(QString text, QRect textBoundingRect, bool appended);
    void onTextEditStarted(QString text, QRect textBoudingRect);
    void onTextEditMouseRelease(QPoint &pos);
    void onStrokeRepaint();
    void onPenChanged(const Pen &);

private:
    // Free-hand pen, eraser and selection.
    void onDrawPen(Point &point, int action);
    // The point lies where the free-hand stroke being drawn ends.
    bool repeatsLastPenPoint(const Point &point) const;
    // Where the room limits a stroke's message, a free-hand stroke that `next` would take past
    // it ends at its last point and a new one starts there.
    void splitPenStrokeBefore(const Point &next);
    void onDrawSmartEraser(Point &point, int action);
    void eraseAt(Point &point, const Pen &pen);
    void selectForEraser(QRect square);
    void onSelectTool(const MouseAction &event);
    void onSelectPress(const Point &point);
    void onSelectMove(const Point &point);
    void onSelectRelease(const Point &point);
    bool hitOwnStroke(const Point &point);
    bool hitHandle(const Point &point);
    bool hitDeleteHandle(const Point &point);
    void moveSelection(int dx, int dy, bool finish);
    void resizeSelection(int dx, int dy, bool finish);
    void bandSelect(const Point &point, bool finish);
    void onShapeDragMove(const Point &point);
    void onCursorMousePressSelectForText(const Point &point);
    void onCursorMouseMoveSelectForText(const Point &point);
    void onCursorMouseReleaseSelectForText(const Point &point);
    bool editTextAt(const Point &point);
    bool editCurrentText(const Point &point);
    bool isEditableTextAt(const Point &point);
    // Lines, shapes and text.
    void onDrawLine(const Point &point, int action);
    void onDrawLineArrow(const Point &point, int action);
    void onDrawGeometric(const Point &point, int action, int defaultWidth, int defaultHeight);
    void onDrawRect(const Point &point, int action);
    void onDrawTriangle(const Point &point, int action);
    void onDrawEllipse(const Point &point, int action);
    void onDrawText(const Point &point, int action);
    // Shared steps of the tools.
    bool isOwnLive(const StrokePtr &stroke) const;
    // A frame from the anchor factory for the stroke, attached to it.
    IAuthorPtr makeFrame(const StrokePtr &stroke) const;
    // Repaints the top layer inside the rectangle and shows it.
    void repaintTop(const QRect &rect);
    // Empties the selection and repaints where it was.
    void dropSelection();
    bool isCurrentText() const;
    // Opens the text for editing in the view's editor.
    void openTextEditor(const StrokePtr &text);
    // The pointer is more than the drag threshold away from the press point.
    bool dragDistanceReached(const Point &point) const;
    void followSmartPen(const Point &point);
    DrawReport &drawReport(bool own) { return own ? m_ownDrawReport : m_remoteDrawReport; }
    // The room while the owner lives and the room synchronises; null otherwise.
    BoardBackend *syncBackend() const;
    // The room and its network, whether or not it synchronises.
    BoardBackend *backend() const;
    // Waits for the view's base layer when it does not exist yet; true when painting must wait.
    bool deferUntilCanvas();
    void setLiftPending();
    // The first stroke, bottom to top, of the author with the stroke id.
    StrokePtr findStroke(int userId, int strokeId) const;
    // The same, top to bottom.
    StrokePtr findLastStroke(int userId, int strokeId) const;
    // Takes every stroke that is not live off the page for good.
    void removeStrokesNotLive();
    // Changes of m_strokes, which the index follows.
    void addStroke(const StrokePtr &stroke);
    void dropStroke(const StrokePtr &stroke);
    void clearStrokes();
    template <typename Predicate>
    void dropStrokesIf(Predicate predicate)
    {
        for (auto it = m_strokes.begin(); it != m_strokes.end();) {
            if (predicate(*it)) {
                m_index.remove(it->data());
                forgetUnderlay(it->data());
                it = m_strokes.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The in-progress strokes' objects, for lookups by the index's pointers.
    QSet<const Stroke *> inProgressObjects() const;
    // Draws the stroke on the layer; a base-layer paint is noted in the index.
    void drawStroke(Stroke *stroke, int layer);
    // Where the stroke's pixels can be, drawn where it is now.
    static QRegion footprint(const Stroke *stroke);
    // Where the base layer can show the stroke.
    QRegion shownOnBase(const Stroke *stroke) const;
    // Paints the base layer again inside the region, without the skipped strokes; false when it
    // is not painted now (hidden page, no canvas yet).
    bool repaintBase(const QRegion &region, const QSet<const Stroke *> &skipped);
    // A paint asked for while hidden: the kept base layer no longer shows the page.
    void paintSkippedWhileHidden();
    // The base layer changes inside `rect` (null: anywhere): the pixels saved there are no longer
    // what lies under their strokes.
    void baseChanging(const QRect *rect);
    void forgetUnderlay(const Stroke *stroke);
    // Stamps the record as a new stroke starting at the point and makes its stroke; null, with
    // the log line, when the factory makes none. A valid size becomes the record's.
    StrokePtr beginStroke(const BrushDataPtr &record, const Point &point, const QSize &size = QSize());
    // Connects a picture's repaint requests to this page.
    void attachPicture(const StrokePtr &stroke, bool connectRepaint);
    // Reads a page stream into m_strokes; the local cache keeps pictures on the page.
    void readStream(QDataStream &stream, bool fromLocalCache);
    // The next own stroke id stays above every own stroke the page holds.
    void raiseStrokeCounter(const BrushData &record);
    // A remote free-hand stroke moves its author's cursor and times the remote draw report.
    void followRemoteDrawing(const BrushData &record);
    // The first record after a pull of a free-hand stroke that was being drawn starts with the
    // points the pull already held: those are left out.
    void dropPulledOverlap(const StrokePtr &stroke, BrushData &record);
    int localUserId() const;

    QList<StrokePtr> m_strokes;
    // Follows m_strokes; declared after it, so that it goes first.
    StrokeIndex m_index;
    QSet<StrokePtr> m_inProgress;
    // Free-hand strokes taken from the last pull, until their next record.
    QSet<StrokePtr> m_pulled;
    QMap<StrokePtr, IAuthorPtr> m_selection;
    QRect m_lastTextRect;
    QRect m_lastPictureRect;
    StrokeFactory m_strokeFactory;
    int m_hitHandle = IAuthor::HitNothing;
    AnchorFactory m_anchorFactory;
    QPointer<IManager> m_owner;
    IVirovovu *m_view = nullptr;
    PageData *m_pageData = nullptr;
    // Guarded: the room, which owns it, may be released while the area still shows this page.
    QPointer<RoomData> m_roomData;
    QElapsedTimer m_penClock;
    // Message size of the free-hand stroke being drawn, where the room limits it.
    int m_penStrokeBytes = 0;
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
    DrawCommand *m_drawCommand = nullptr; // owned while set
    std::unique_ptr<TextChangedCommand> m_pendingTextCommand;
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
    DrawReport m_ownDrawReport{"t"};
    DrawReport m_remoteDrawReport{"s"};
    // The base layer's pixels under the strokes drawn over it last, oldest first.
    struct Underlay
    {
        const Stroke *stroke = nullptr;
        QRect rect;
        QPixmap pixels;
    };
    static constexpr int MaxUnderlays = 8;
    QList<Underlay> m_underlays;
    QPointer<LayerCache> m_layerCache;
    // The base layer as it was when the page was last hidden; null when none or no longer true.
    QPixmap m_keptBase;
};
