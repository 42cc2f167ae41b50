#pragma once
// Answers the next modal dialog a test opens: the action runs once the dialog is shown and its
// own event loop turns, and the dialog stays open until the action closes it.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <functional>
#include <utility>

namespace dialogtest {

class NextModalDialog : public QObject
{
public:
    explicit NextModalDialog(std::function<void(QWidget *)> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal())
            return false;
        qApp->removeEventFilter(this);
        setParent(dialog);
        // Shown from inside exec: the zero timer is handled by the loop exec starts next, so the
        // action may close the dialog.
        QTimer::singleShot(0, dialog, [dialog, action = m_action] { action(dialog); });
        return false;
    }

private:
    std::function<void(QWidget *)> m_action;
};

inline void onNextModalDialog(std::function<void(QWidget *)> action)
{
    new NextModalDialog(std::move(action));
}

} // namespace dialogtest
