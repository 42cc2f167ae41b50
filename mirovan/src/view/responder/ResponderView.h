#pragma once
// The teacher's responder dialog: idle with a start button, "answering" for the 10 seconds of a
// question, then the winner's name or "nobody answered" with a button for the next question.
#include "view/common/basedragview/BaseDragFrame.h"

class QLabel;
class QPushButton;

class ResponderView : public BaseDragFrame
{
    Q_OBJECT
public:
    enum State { Idle = 0, Responser_Process = 1 };
    static constexpr int kDurationSeconds = 10;

    explicit ResponderView(QWidget *parent = nullptr);
    ~ResponderView() override;

    void initContent(QWidget *content) override;
    // Shows the winner; only with a name while a question runs.
    void firstStudentAck(const QString &username);
    void dealResponderTimeOut();

    int state() const { return state_; }
    qint64 startTime() const { return startTime_; }
    QString title() const;
    QString hint() const;
    QPushButton *optionButton() const { return option_; }

signals:
    void signal_startResponder();
    void signal_responderTimeOut();

public slots:
    void slot_onClickOptBtn(bool);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showResult(const QString &hint);

    QLabel *title_ = nullptr;
    QLabel *hint_ = nullptr;
    QPushButton *option_ = nullptr;
    qint64 startTime_ = 0;
    int questionTimerId_ = 0;
    int state_ = Idle;
};
