#pragma once
// The teacher board's side of the timer: opens the one teacher dialog, keeps late joiners and
// state requests in step with it, and restores a timer that was running when the client ended.
// The teacher's class board creates it (parent: the board) and calls:
//   open()                    from the timer tool button,
//   onUserJoined(id)          when a user joins a class that has not ended,
//   onSyncStateRequest(id)    for a state request, with the sender the server names,
//   syncToAll()               when its own signalling session resumes,
//   restore()                 once it has entered the media room (deferred to the event loop),
//   closeTimer()              when it closes its tools (screen sharing, class end).
#include <QObject>
#include <QPointer>

class TeacherTimerDialog;
class QWidget;

class TeacherTimerController : public QObject
{
    Q_OBJECT
public:
    explicit TeacherTimerController(QObject *parent = nullptr);

    // host: the dialog's parent (the main window's host widget); anchor: the board's tool anchor.
    void setHost(QWidget *host, QWidget *anchor);
    // Creates and shows the dialog with a new index; an open dialog is left as it is.
    TeacherTimerDialog *open();
    TeacherTimerDialog *dialog() const { return dialog_; }

    // "sync" of the current timer to one user (empty: all): running "start", paused "pause",
    // stopped "close" (nothing in class mode 3); without a dialog "close" with index 0.
    void syncTo(const QString &target);
    void syncToAll() { syncTo(QString()); }
    void onUserJoined(const QString &userId);
    void onSyncStateRequest(const QString &requesterId);
    // Reads the saved timer; a running one resumes with the time left, an expired one is closed.
    // A resumed dialog lies in the board (this controller's parent widget), not on the host.
    void restore();
    void closeTimer();

private slots:
    void onPeriodicSync();

private:
    // A new dialog under the session's next index, a child of parent (the host when null).
    TeacherTimerDialog *createDialog(QWidget *parent = nullptr);

    QPointer<TeacherTimerDialog> dialog_;
    QPointer<QWidget> host_;
    QPointer<QWidget> anchor_;
};
