#pragma once
// The teacher's responder: opens the dialog, starts a question for the class, takes the first
// valid answer and announces the result. The teacher's class board creates one (parent: the
// board) and calls:
//   init()                              from the responder tool button (while in the room),
//   processMessage(command, senderId)   for every ImSession::signal_onRecievedResponderCmd of
//                                       version "1.0", with the sender the server names,
//   close()                             when it resets, the teacher leaves, or its tools close.
#include <QObject>
#include <QPointer>

class ResponderView;
class QWidget;

class ResponderController : public QObject
{
    Q_OBJECT
public:
    explicit ResponderController(QObject *parent = nullptr);

    // anchor: the board's tool anchor; host: the dialog's parent (the main window's host widget).
    void setHost(QWidget *host, QWidget *anchor);
    void init();
    // An "answer" counts only from the student it names, once per question; the name shown is
    // the member list's.
    void processMessage(const QString &command, const QString &senderId);
    void close();

    ResponderView *view() const { return view_; }
    int questionId() const { return questionId_; }

public slots:
    void slot_onStartResponder();
    void slot_onResponerTimeout();

private:
    QPointer<ResponderView> view_;
    QPointer<QWidget> host_;
    QPointer<QWidget> anchor_;
    int questionId_ = 0;
    bool answered_ = false;
};
