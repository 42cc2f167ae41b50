#pragma once
// The student's responder: shows the overlay on "start", sends the answer to the class teacher
// and shows the result as a toast. The student's class board creates one (parent: the board)
// and calls:
//   setParentWidget(widget)                  the widget the overlay covers (default: main window),
//   processResponderCmd(command, senderId)   for every ImSession::signal_onRecievedResponderCmd
//                                            of version "1.0", with the sender the server names;
//                                            only the teacher's and assistants' commands count,
//   closeView()                              when it resets or tears down its tools.
#include <QObject>
#include <QPointer>

class StudentResponderView;
class QWidget;

class StudentResponderController : public QObject
{
    Q_OBJECT
public:
    explicit StudentResponderController(QObject *parent = nullptr);

    void setParentWidget(QWidget *widget);
    void processResponderCmd(const QString &command, const QString &senderId);
    void closeView();

    StudentResponderView *view() const { return view_; }
    int questionId() const { return questionId_; }

public slots:
    void slot_onAnswer();

private:
    QPointer<StudentResponderView> view_;
    QPointer<QWidget> parentWidget_;
    int questionId_ = 0;
    int timeout_ = 0;
};
