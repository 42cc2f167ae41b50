#pragma once
// Abstract base of the classroom's header bar, the part the class board talks to: class-state
// forwarding, the action frame, the start-button position, minimising and leaving.
#include "view/common/widgets/DoubleClickableFrame.h"

#include <QPoint>

class ClassBoardActionFrame;
class ClassEntry;

class ClassBoardHeaderBar : public DoubleClickableFrame
{
    Q_OBJECT
public:
    explicit ClassBoardHeaderBar(QWidget *parent = nullptr);

    // Anchor of the board's network-quality hint; null in the plain bar.
    virtual QWidget *networkStatusButton();
    // Screen point of the bar's own start-class button, (0, 0) without one.
    virtual QPoint startButtonPosition() = 0;
    virtual void setup() = 0;
    virtual void resetup() = 0;
    virtual void reset() = 0;
    virtual void setCurrentClass(const ClassEntry *classEntry) = 0;
    virtual void classStarted(const ClassEntry *classEntry) = 0;
    virtual void classEnd(const ClassEntry *classEntry) = 0;
    virtual void classStatusUpdated(const ClassEntry *classEntry) = 0;
    virtual ClassBoardActionFrame *actionFrame();
    virtual void setRecording(bool recording) = 0;

signals:
    void signal_toggleClass();
    void signal_toggleFullScreen();

protected:
    // Disables the class commands and asks the board to leave (reason 0).
    static void leaveClass();

protected slots:
    // Students and assistants: asks while a class runs (students only), then leaves.
    virtual void exitClassRoom();
    virtual void slot_minimumSize();
};
