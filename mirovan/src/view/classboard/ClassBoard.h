#pragma once
// The controller of one class on screen. So far the least the page needs of it: its content
// widget, the seat container and explore frames it is handed, the signalling room's join (it is
// ready once the session has joined the class's room, and then enters the signalling channel)
// and its leave request. Created by the classroom page, destroyed with it.
#include "model/ClassEntry.h"
#include "view/LeaveFrom.h"

#include <QFrame>
#include <QPointer>

class ClassEntry;
class QVBoxLayout;

class ClassBoard : public QFrame
{
    Q_OBJECT
public:
    explicit ClassBoard(QWidget *parent);
    ~ClassBoard() override;

    void setHeaderBar(QWidget *headerBar);
    QWidget *headerBar() const { return headerBar_; }
    // Builds the content widget and opens the signalling session.
    virtual void setup();
    QWidget *contentWidget() const { return contentWidget_; }
    // With place the container goes into the board's top row; otherwise the board only keeps it.
    void setActorsPreviewFrame(QWidget *container, bool place);
    QWidget *actorsPreviewFrame() const { return actorsPreviewFrame_; }
    void attacheExploreFrame(QWidget *exploreFrame, QWidget *floatExploreFrame);
    QWidget *exploreFrame() const { return exploreFrame_; }
    QWidget *floatExploreFrame() const { return floatExploreFrame_; }
    // The whiteboard tool bar; none yet.
    QWidget *virovovuFrame() const { return nullptr; }

    virtual void reset();
    virtual void showFullScreen();
    virtual void showNormal();
    bool isReady() const { return ready_; }
    // The reason of the leave in progress, LeaveFromNone while none is.
    int leaveReason() const { return leaveReason_; }

public slots:
    // Every way out of the class ends here: once per class, the page is asked to leave.
    virtual void exitClassRoom(eLeaveFrom reason);
    virtual void joinClassRoom(QString roomId);

signals:
    void signal_ready();
    void signal_leave(const ClassEntry *classEntry, eLeaveFrom reason);
    void signal_unfinishedClassJoin(const ClassEntry *classEntry);

private slots:
    void onLeaveRoom(const ClassEntry *classEntry, eLeaveFrom reason);

private:
    QVBoxLayout *mainLayout_ = nullptr;
    QWidget *contentWidget_ = nullptr;
    QPointer<QWidget> headerBar_;
    QPointer<QWidget> actorsPreviewFrame_;
    QPointer<QWidget> exploreFrame_;
    QPointer<QWidget> floatExploreFrame_;
    bool ready_ = false;
    int leaveReason_ = LeaveFromNone;
};
