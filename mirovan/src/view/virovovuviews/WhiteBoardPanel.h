#pragma once
// The transparent panel over a class board's document area that shows, inside itself, the
// whiteboard area of the document on screen. It keeps the current document and page, defers a
// document change until the room has entered, hides the previous document's area, places the
// drawing rectangle, forwards page, scroll and wheel movements, and swaps in the whiteboard layer
// of a screen share and back. The student board uses SlaveWhiteboardPanel. Main thread only.
#include "docmanager/DocWhiteboard.h"

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class ScrollBarFrame;
class VirovovuFrame;
class VirovovuRoom;

// A transparent child filling the panel that reports clicks, wheel steps and keys.
class WhiteBoardOverlayFrame : public QFrame
{
    Q_OBJECT
public:
    explicit WhiteBoardOverlayFrame(QWidget *parent);

signals:
    void signal_clicked(QPoint pos);
    void signal_wheelScrolled(int steps);
    void signal_keyed(int keyCode);

protected:
    bool event(QEvent *e) override;
};

class WhiteBoardPanel : public QFrame, public DocWhiteboard
{
    Q_OBJECT
public:
    static const QString kScreenshareDoc;

    explicit WhiteBoardPanel(QWidget *parent);

public slots:
    virtual void onVirovovuRoomEnterComplete(int code);
    virtual void onVirovovuNotifyShowDoc(QString docid, int pageid);

public:
    virtual void hideWhiteBoard();
    virtual void showWhiteBoard();
    void setCurrentDoc(const QString &docId, int pageIndex) override;
    virtual void setCurrentDocOnRecvMsg(const QString &docId, int pageIndex);
    virtual void showPage(const QString &docId, int pageIndex);
    virtual void reset();
    virtual void initUI();
    virtual bool isReady();

    void setVirovovuRoom(const QSharedPointer<VirovovuRoom> &room);
    QSharedPointer<VirovovuRoom> virovovuRoom() const override { return room_; }
    QWidget *panelWidget() override { return this; }
    QRect drawAreaRect() const override { return drawArea_; }
    void setVirovovuMode(bool mode);
    void setVirovovuStatus(bool on);
    void setDrawAuthorized(bool authorized);
    void setDrawBlocked(bool blocked);
    bool isDrawAuthorized() const { return drawAuthorized_; }
    void resize(int width, int height, const QRect &drawArea);
    QRect drawArea() const { return drawArea_; }
    void removeVirovovuWithDocId(const QString &docId) override;
    void closeAllVirovovus();
    void setScrollBarFrame(ScrollBarFrame *frame);
    QString currentDocId() const { return currentDoc_; }
    int currentPage() const { return currentPage_; }
    QString pendingDocId() const { return pendingDoc_; }
    void notifyCurrentDocId() { emit onVirovovuCurrentDocIdChanged(currentDoc_); }
    void startScreenshare(QFrame *shareFrame, VirovovuFrame *shareToolBar);
    void stopScreenshare(const QString &buttonName);
    // The class board's bar is kept only while a share is shown.
    bool isSharing() const { return savedToolBar_ != nullptr; }
    bool isClassStarted() const;
    // The two switches of drawing over the document; both off is the document mode.
    bool isVirovovuOn() const { return virovovuStatus_; }
    bool isVirovovuModeOn() const { return virovovuMode_; }
    void setPenColor(const QColor &color);
    WhiteBoardOverlayFrame *overlay() const { return overlay_; }

signals:
    void onVirovovuStatusChanged(bool enabled);
    void onVirovovuCurrentDocIdChanged(QString docid);

public slots:
    void updateVirovovuCanvasArea(QString docId, int width, int height);
    void updateVirovovuScrollOffset(QString docId, int offset);
    void slot_handleWheelEventFromCourse(QEvent *e);
    void overlayClicked();
    void overlayWheelScrolled(int steps);
    void overlayKeyed(int keyCode);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void hideCurrentDoc(const QString &nextDoc);
    void scrollByWheel(QEvent *e);

    WhiteBoardOverlayFrame *overlay_ = nullptr;
    QPointer<ScrollBarFrame> scrollBarFrame_;
    QRect drawArea_;
    QString pendingDoc_;
    int pendingPage_ = -1;
    QString receivedDoc_;
    int receivedPage_ = -1;
    QString currentDoc_;
    int currentPage_ = -1;
    QSharedPointer<VirovovuRoom> room_;
    bool virovovuStatus_ = false;
    bool virovovuMode_ = false;
    bool visible_ = false;
    VirovovuFrame *savedToolBar_ = nullptr;
    QString savedDoc_;
    int savedPage_ = -1;
    bool drawAuthorized_ = false;
    bool drawBlocked_ = false;
};

// The student board's panel: also remembers the last page it was asked to show.
class SlaveWhiteboardPanel : public WhiteBoardPanel
{
    Q_OBJECT
public:
    explicit SlaveWhiteboardPanel(QWidget *parent);

    void showPage(const QString &docId, int pageIndex) override;
    void reset() override;
    QString lastShownDoc() const { return lastShownDoc_; }
    int lastShownPage() const { return lastShownPage_; }

private:
    QString lastShownDoc_;
    int lastShownPage_ = -1;
};
