#pragma once
// The side panel beside the course area that shows the note document's drawing area of the
// class's whiteboard room. It owns no whiteboard: it picks which area is shown, where and at
// which scroll position; the strokes travel through the room. A document asked for before the
// room has entered waits for the first successful enter. With the class ended no widgets are
// built and every call does nothing. Main thread only.
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
class QVBoxLayout;
class VirovovuContext;
class VirovovuRoom;

class NoteBoardPanel : public QFrame
{
    Q_OBJECT
public:
    // Title bar and separator: every size ratio of the note board leaves them out.
    static constexpr int kHeaderHeight = 45;

    explicit NoteBoardPanel(QWidget *parent);

    virtual void setCurrentDoc(const QString &docId, int pageIndex);
    virtual void initUI();
    virtual void setPanelSize(int height, int width, int boardWidth, int boardHeight);
    virtual void setScrollPosition(int x, int y);
    virtual void setScrollScale(float scale);
    virtual void hideCloseButton();
    virtual void showCloseButton();
    virtual VirovovuContext *virovovuContext();
    virtual void setDrawEnabled(bool enabled);
    virtual void saveCurrentPage();
    virtual void loadCurrentPage();

    void setVirovovuRoom(const QSharedPointer<VirovovuRoom> &room);
    void updateDrawArea();
    void activateVirovovuFrame();
    QString getCurrentDocId() const { return currentDocId; }
    int getCurrentPageIndex() const { return currentPageIndex; }
    QString getPendingDocId() const { return pendingDocId; }
    int drawBoardHeight() const;
    int canvasWidth() const { return panelWidth - 6; }
    int horizontalScrollPosition() const { return 0; }
    int verticalScrollPosition() const;
    void setContainerRect(int x, int y, int w, int h);
    QRect relativeRect() const;
    QRect panelGeometry() const { return geometry(); }
    bool isDrawEnabled() const { return drawEnabled; }
    QFrame *drawBoardFrame() const { return drawBoard; }
    QScrollBar *scrollBar() const { return verticalScrollBar; }

signals:
    void onNoteCurrentDocChanged(QString docid);
    void signal_hide();
    // Without a target: everybody.
    void signal_syncNoteBordPos(QString toUserid = QString());
    void signal_newNotePage(int type);
    // The note's document became the room's drawing context: the room's tool bar, which the
    // class board owns, follows it.
    void signal_contextActivated(VirovovuRoom *room, const QString &docId);

public slots:
    void onCloseBtn();
    void onAnimationFinished();
    virtual void onOpenNote(QString studentID);
    virtual void onNarrowDisappear();
    virtual void reset();

private slots:
    void onVirovovuRoomEnterComplete(int code);
    void slot_scrollVBarValueChanged(int value);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    // Builds the widget tree; nothing once the class has ended.
    bool buildWidgets();
    // The steps both role panels share before attaching the area: false when nothing more is to
    // be done (no document, or the room not entered yet).
    bool applyDocument(const QString &docId, int pageIndex);
    // Attaches and sizes the current document's area, drawing w wide, and shows the page; false
    // when there is no context or no page to show.
    bool attachCurrent(int drawWidth);
    static bool classEnded();
    static bool classExists();

    bool roomEntered = false;
    QString currentDocId;
    int currentPageIndex = -1;
    QString pendingDocId;
    int pendingPageIndex = -1;
    QSharedPointer<VirovovuRoom> room;
    QPointer<QPushButton> closeButton;
    QPointer<QFrame> drawBoard;
    QPointer<QFrame> titleBar;
    QPointer<QScrollBar> verticalScrollBar;
    QVBoxLayout *mainLayout = nullptr;
    int panelWidth = 0;
    int panelHeight = 0;
    bool animating = false;
    bool drawEnabled = false;
    QPointer<QScrollArea> scrollArea;
    QRect containerRect;
};
