#pragma once
// Lets a dialog wait, in a local event loop, for the main window's open modal dialog to close.
#include <QDialog>
#include <QEvent>
#include <QEventLoop>

// Ends a local event loop when the watched dialog is hidden.
class HideWatcher : public QObject
{
public:
    HideWatcher(QObject *watched, QEventLoop *loop)
        : loop_(loop)
    {
        watched->installEventFilter(this);
    }

    // A dialog registered with the main window blocks others only while it is open: one that has
    // closed but whose exec() has not returned yet (a caller waiting inside its loop) no longer does.
    static bool isOpen(const QDialog *dialog) { return dialog && dialog->isVisible(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            loop_->quit();
        return false;
    }

private:
    QEventLoop *loop_;
};
