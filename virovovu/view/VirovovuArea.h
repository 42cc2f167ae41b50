#pragma once
// The widget of one drawing area: it sits in the host's frame over the document, turns mouse and
// smart-pen input into mouse actions for the event dispatcher, owns the layers everything on the
// page is painted into (base, one per user, top) and picks the cursor of the current pen.
#include "data/DrawTypes.h"
#include "interface/VirovovuRoomInterface.h"
#include "user/IBaseView.h"
#include "view/IVirovovu.h"
#include "view/SegmentStamps.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class LaserWidget;
class PageManager;
class PageRender;
class TextEditor;
class UserCursor;
class PageData;
class RoomData;
class ViewManager;
struct MouseAction;

class VirovovuArea : public QWidget, public IVirovovu, public IBaseView
{
    Q_OBJECT
public:
    // Extra canvas beyond the widget in both directions when it grows.
    static constexpr int CanvasMargin = 128;
    // Largest picture file the host is asked to upload.
    static constexpr qint64 MaxUploadBytes = 4 * 1024 * 1024;

    VirovovuArea();
    ~VirovovuArea() override;

    // IVirovovu
    void drawLine(const Pen &pen, const Point &from, const Point &to, int layers) override;
    void drawUserLine(const Pen &pen, const Point &from, const Point &to, int userId, int mode,
                      QRect *clip) override;
    void reserved(int, int, int) override {}
    void moveLaser(const Point &p) override;
    void drawPath(const Pen &pen, QPainterPath &path, int layers) override;
    void drawUserPath(const Pen &pen, QPainterPath &path, int userId, int mode, QRect *clip) override;
    void drawImage(const QRect &target, const QImage &image, int layers) override;
    void drawImage(QImage *image, int layers) override;
    void insertImage(const QString &path, bool upload) override;
    void drawText(const Pen &pen, const TextDrawable &text, const QRect &rect, QRect *bounding,
                  int layers) override;
    void startTextEdit(const Point &p, const QString &text) override;
    Point beginTextEdit(const Point &p, const QString &text) override;
    void finishTextEdit() override;
    void drawDashRect(QRect &rect, int layers) override;
    void drawAnchorRect(QRect &rect, int layers) override;
    void updateRect(QRect *rect) override;
    void setCursorPixmap(const QPixmap &pixmap) override;
    void setCursorShape(int shape) override;
    void clipImage(QRect *clip) override;
    // Opens painting clipped to the region (not empty); segments wholly outside it are not stroked.
    void clipRegion(const QRegion &region);
    void endPaint() override;
    bool waitForCanvas() override;
    void visibleCenter(Point &out) override;
    void updateUserCursor(const MouseMoveData *data, int width, int height) override;
    void cancelTextEdit() override;
    bool scrollTo(int y) override;
    int scrollOffset() override { return m_scrollOffset; }
    void updateCanvasArea(int width, int height) override;
    void renderTo(QPixmap *out) override;

    // IBaseView: takes the area's state, follows the room's pen and drawing switch and makes the
    // laser pointer.
    void attachManager(GlobalManager *manager) override;

    void setAreaCallback(Virovovu::IAreaCallBack *callback) { m_areaCallback = callback; }
    // While false, Ctrl+C and Ctrl+V do nothing in the widget.
    void setClipboardKeysEnabled(bool enabled) { m_clipboardKeys = enabled; }
    bool clipboardKeysEnabled() const { return m_clipboardKeys; }
    // Blanks every user layer: each goes, until its user draws again.
    void clearUserCache();
    // Deletes every user layer.
    void destoryUserCache();
    // Resizes keeping the content at (0, 0); new parts are white of alpha 1.
    void resizeImage(QPixmap *pixmap, const QSize &size);
    // A font size for the widget's screen DPI.
    int scaleFontSize(int size);
    static int scaleFontSizeForDpi(int size, int dpi);
    // The room's font size for new texts.
    int currentFontSize() const;
    bool isSmartPenWriting() const { return m_smartPenWriting; }
    // The in-place editor exists and is open.
    bool isTextEditing() const;
    TextEditor *textEditor() const { return m_textEditor; }
    // The live cursor of a remote user, or null.
    UserCursor *userCursor(const QString &userId) const;
    int pendingPictureId() const { return m_pendingPictureId; }
    // Connects the smart pen's pad again; true when it is open afterwards.
    bool smartpenReconnect();
    // The host's upload finished.
    void onImageUploaded(bool ok, int pictureId, const QString &url);

    bool isDrawEnabled() const { return m_drawEnabled; }
    bool isLaserMode() const { return m_laserMode; }
    bool isPaintingOpen() const { return m_paintingOpen; }
    int canvasHeight() const { return m_canvasHeight; }
    const QPixmap &baseLayer() const { return *m_baseLayer; }
    // Puts a base layer back that a page kept while it was hidden (outside painting).
    void setBaseLayer(const QPixmap &layer);
    // Puts saved pixels back on the base layer at a canvas point, replacing what is there
    // (outside painting).
    void putBaseLayerPart(const QPoint &at, const QPixmap &part);
    // The top layer as it shows (a blank one that does not exist as its pixels would be).
    QPixmap topLayer() const;
    bool topLayerExists() const { return !m_topLayer->isNull(); }
    const QPixmap *userLayer(int userId) const { return m_userLayers.value(userId, nullptr); }
    const QCursor &toolCursor() const { return m_toolCursor; }
    // The stamps the widget paints free-hand segments from (their memory, their budget).
    SegmentStamps &segmentStamps() { return m_stamps; }
    LaserWidget *laserWidget() const { return m_laser; }

signals:
    void signal_textEditStarted(QString text, QRect textBoundingRect);
    void signal_textEditCompeleted(QString text, QRect textBoundingRect);
    void signal_textEditChanged(QString text, QRect textBoundingRect, bool appended);
    void signal_textEditMouseRelease(QPoint &pos);
    void signal_imageLoaded();
    void signal_smartpenConnect(QString devName);
    void signal_smartpenConnectFailed();
    void signal_smartpenDisconnect(QString devName);
    void signal_T8SActivateSucceed();
    void signal_T8SActivateFailed();
    void signal_cannotWriteBrforeT8SActivate();

public slots:
    void onPenChange(Pen pen);
    void clear(QRect *rect, int place) override;
    void onEnableDraw(bool enable);
    void onCmdClicked(Virovovu::eCmdType type);
    void textEditorFocusOut();
    void onTextMouseRelease(QPoint &pos);
    void smartpenDownEvent(int x, int y);
    void smartpenDrawEvent(int x, int y);
    void smartpenUpEvent(int x, int y);
    void smartpenCursorMoveEvent(int x, int y);
    void smartpenDisconnect(QString devName);
    void slot_onConnect(QString devName);
    void slot_onConnectFailed();
    void slot_onDisconnect(QString devName);
    void slot_onT8SActivateSucceed();
    void slot_onT8SActivateFailed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void imageUploadOss(QString fileName);
    void imageUpload(QString fileName);
    // The picture the user picks in the picture dialog; empty when cancelled.
    QString choosePicture();
    void textEditorTextChanged(bool appended);

private:
    PageManager *pageManager() const;
    // The render of the page data's current page, or null.
    PageRender *currentPage() const;
    void ensureTextEditor();
    // The room's pen becomes the picture tool and a picture stroke without an address is made.
    void startPicture();
    // The painter of the layer the bits select, or null (with the log line) when painting is
    // not open or that layer does not exist yet; what it draws reaches no further than `extent`.
    QPainter *layerPainter(int layers, const char *operation, const QRect &extent);
    // The top layer's painter opened on the layer, made when it does not exist; false without a
    // canvas.
    bool openTopLayer();
    // The blank top layer's pixels: transparent, with the fill where it was never cleared.
    QPixmap blankTopLayer() const;
    void resizeTopLayer(const QSize &size);
    // Draws the top layer's `source` part into `target` (the same size).
    void drawTopLayer(QPainter &painter, const QRect &target, const QRect &source) const;
    // Canvas height, or the base layer's height while it is 0.
    int effectiveCanvasHeight() const;
    void dispatch(int action, const QPoint &widgetPos, Qt::MouseButton button, Qt::MouseButtons buttons);
    void dispatchAction(const MouseAction &action);
    void finishPendingDraw();
    // Applies the tool cursor while drawing is enabled.
    void showToolCursor();
    // Ready painter on a user's layer, growing or creating it as needed.
    QPixmap *prepareUserLayer(int userId);
    void releaseUserLayer(int userId);
    // Gives freed layers' memory back to the system once the burst of strokes is over.
    void returnFreedLayers();
    // A call that sets painter state of its own: the next line sets its style again.
    void forgetLineStyles();
    // One segment with the painter's line style, clipped to `clip` (null: not clipped): from its
    // stamp where it has one.
    void drawSegment(QPainter *painter, const Pen &pen, const Point &from, const Point &to, const QRect &clip);
    // What reaches no further than `extent` shows inside the open painting's clip.
    bool isInPaintClip(const QRect &extent) const;

    QPainter m_basePainter;
    QPainter m_topPainter;
    // Guarded: the room, which owns it, may be released before the area is uninitialised.
    QPointer<RoomData> m_roomData;
    PageData *m_pageData = nullptr;
    std::unique_ptr<QPixmap> m_baseLayer;
    // The top layer holds only what is lifted off the base (strokes being drawn, moved or typed,
    // the selection frames, the band), so it is mostly blank, and a blank layer is a whole canvas
    // of memory: it is made when something is drawn on it and goes when it is blank again. Null
    // while it does not exist; m_topSize is its size all the same and m_topNearly where it still
    // holds its fill (white of alpha 1); m_topInk: where it may hold more than that, with
    // m_phaseInk: where the open painting phase drew on it.
    std::unique_ptr<QPixmap> m_topLayer;
    QSize m_topSize;
    QRegion m_topNearly;
    QRegion m_topInk;
    QRect m_phaseInk;
    LaserWidget *m_laser = nullptr; // a child of this widget
    bool m_laserMode = false;
    ViewManager *m_viewManager = nullptr;
    bool m_drawEnabled = true;
    QCursor m_toolCursor{Qt::ArrowCursor};
    bool m_paintingOpen = false;
    // The clip of the open painting phase; null when unclipped. Segments wholly outside it are
    // not stroked.
    QRect m_paintClip;
    // The clip of the open painting phase when it is more than one rectangle; empty otherwise.
    ClipBands m_paintBands;
    // The painting phase was opened with a clip (m_paintClip), and its region when it has one.
    bool m_paintClipped = false;
    QRegion m_paintRegion;
    // The layers' images while stamps may be blended straight into them; null otherwise.
    QImage *m_baseTarget = nullptr;
    QImage *m_topTarget = nullptr;
    // The pen whose line style each painter holds, while no other call has changed its state.
    std::optional<Pen> m_baseLineStyle;
    std::optional<Pen> m_topLineStyle;
    // Shared by every layer and page the widget paints.
    SegmentStamps m_stamps;
    bool m_smartPenWriting = false;
    QList<QPixmap *> m_userLayerOrder;
    QMap<int, QPixmap *> m_userLayers; // owned
    int m_scrollOffset = 0;
    int m_canvasHeight = 0;
    Virovovu::IAreaCallBack *m_areaCallback = nullptr; // not owned
    bool m_clipboardKeys = true;
    TextEditor *m_textEditor = nullptr; // a child, made on first use
    QMap<QString, QPointer<UserCursor>> m_userCursors;
    int m_pendingPictureId = 0;
    // Runs the one trim pending for the layers freed so far; m_trimBurst: since the first of them.
    QTimer m_trimTimer;
    QElapsedTimer m_trimBurst;
};
