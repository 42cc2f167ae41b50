#pragma once
// The main window's central widget for one class: it builds, by the user's role and the class
// mode, one class board, one seat container, the explore frames and the class title bar, waits
// for the board to be ready, and relays the board's leave request through the signalling session
// to the main window. Created anew for every class; everything it builds goes with it.
#include "model/ClassEntry.h"
#include "model/LeaveFrom.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QFrame>
#include <QPointer>

class ActorsPreviewFrame;
class ClassBoard;
class ClassEntry;
class ExploreFrame;
class FloatExploreFrame;
class RyClassBoardHeaderBar;

class ClassRoomPage : public QFrame
{
    Q_OBJECT
public:
    explicit ClassRoomPage(QWidget *mainWindow);
    ~ClassRoomPage() override;

    void setup();
    bool isReady() const { return ready_; }
    void reset();
    void showFullScreen();
    void showNormal();
    void setStreamOpened(bool opened);
    void setFloatExploreFrameEnabled(bool enabled);

    ClassBoard *classBoard() const { return classBoard_; }
    RyClassBoardHeaderBar *headerBar() const { return headerBar_; }
    ActorsPreviewFrame *actorsPreviewFrame() const { return actorsPreviewFrame_; }
    ExploreFrame *exploreFrame() const { return exploreFrame_; }
    FloatExploreFrame *floatExploreFrame() const { return floatExploreFrame_; }
    int leaveReason() const { return leaveReason_; }

signals:
    void signal_leaveClassRoom(eLeaveFrom reason);
    void signal_classRoomReady();
    void signal_newcomerGuid();

public slots:
    void leave(const ClassEntry *classEntry, eLeaveFrom reason);
    void classStarted(const ClassEntry *classEntry);
    void classEnd(const ClassEntry *classEntry);
    void dockFloatExploreFrame();

private slots:
    void classBoardReady();
    void exploreFrameWidthChanged();
    void leftImSession();
    void userDeleted(QString userId);
    void onClassStatusUpdated(const ClassEntry *classEntry);
    void onWindowMoved();

private:
    ClassBoard *createClassBoard(bool largeGroup, bool sameCity);
    void createExploreFrames(bool largeGroup, QWidget *content);
    ActorsPreviewFrame *createActorsPreviewFrame(bool largeGroup);
    void connectTeacherTools();

    ExploreFrame *exploreFrame_ = nullptr;
    FloatExploreFrame *floatExploreFrame_ = nullptr;
    RyClassBoardHeaderBar *headerBar_ = nullptr;
    ClassBoard *classBoard_ = nullptr;
    // Created without parent; the board's or the explore frame's layout then parents it.
    QPointer<ActorsPreviewFrame> actorsPreviewFrame_;
    int classMode_ = 0;
    QString smallClassMode_;
    bool ready_ = false;
    int leaveReason_ = LeaveFromNormal;
};
