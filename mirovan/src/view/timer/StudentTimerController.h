#pragma once
// The student board's side of the timer: keeps at most one read-only dialog that follows the
// teacher's "timer" commands. The student's class board creates it (parent: the board) and calls:
//   processTimerCmd(command, version)  for every ImSession::signal_onRecievedTimerCmd (the
//                                      classroom session has already dropped senders other
//                                      than the teacher and assistants),
//   requestSync()                      when its signalling session resumes outside class mode 3,
//   closeDialog()                      when it resets or tears down its tools.
#include <QObject>
#include <QPointer>

class StudentTimerDialog;
class QWidget;

class StudentTimerController : public QObject
{
    Q_OBJECT
public:
    explicit StudentTimerController(QObject *parent = nullptr);

    void setHost(QWidget *host, QWidget *anchor);
    void processTimerCmd(const QString &command, const QString &version);
    // Asks the class teacher, when present, for the current timer.
    void requestSync();
    void closeDialog();
    StudentTimerDialog *dialog() const { return dialog_; }

private:
    StudentTimerDialog *createDialog(int index);

    QPointer<StudentTimerDialog> dialog_;
    QPointer<QWidget> host_;
    QPointer<QWidget> anchor_;
};
