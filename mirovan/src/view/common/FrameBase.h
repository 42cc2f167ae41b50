#pragma once
// Base of the client's floating frames, popups, tool dialogs and overlays: a one-call switch to a
// frameless top-level window, hover notifications once per real entry and exit, and membership
// in the FrameManager, which hides top-level frames while the main window is minimised.
#include <QFrame>

class FrameBase : public QFrame
{
public:
    explicit FrameBase(QWidget *parent = nullptr);
    ~FrameBase() override;

    // Makes the frame a frameless window of its own (on top of others when stayOnTop); only such
    // frames are hidden and restored with the main window.
    void setTopLevelWindow(bool topLevel, bool stayOnTop);
    bool isTopLevelWindow() const;

    void setHoverTracking(bool on);
    // For a child that receives hover events itself and passes them on to its frame.
    void forwardEnterEvent(QEvent *event);
    void forwardLeaveEvent(QEvent *event);

    // A top-level frame remembers the visibility asked for and is not shown while the main
    // window is minimised.
    void setVisible(bool visible) override;

    virtual void mouseEnter();
    virtual void mouseLeave();
    // true: applies the remembered visibility again; false: hides the frame but keeps it.
    virtual void restoreVisible(bool restore);
    virtual void frameNotify(bool);
    virtual void showModal();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool mouseInside_ = false;
    bool wantedVisible_ = false;
    bool hoverTracking_ = false;
    bool topLevelWindow_ = false;
    bool stayOnTop_ = false;
};
