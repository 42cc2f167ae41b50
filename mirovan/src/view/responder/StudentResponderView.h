#pragma once
// The student's responder overlay over the classroom window: a 3-2-1 count-down, then the
// answer button until it is clicked, the result arrives or the question's time runs out.
#include <QStringList>
#include <QWidget>

class QPushButton;

class StudentResponderView : public QWidget
{
    Q_OBJECT
public:
    explicit StudentResponderView(QWidget *parent = nullptr);

    void initUi();
    void startCountdown();
    void startAnswerTimer(int seconds);
    // 0 to 2 count down "3", "2", "1"; 3 the enabled answer button; 4 answered.
    void setViewState(int state);
    int viewState() const { return viewState_; }
    QPushButton *answerButton() const { return answer_; }
    void closeView();

signals:
    void signal_clickAnswer();

public slots:
    void slot_onClickAnswer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QStringList normalImages_;
    QStringList hoverImages_;
    QPushButton *answer_ = nullptr;
    int countdownTimerId_ = 0;
    int answerTimerId_ = 0;
    int answerSeconds_ = 0;
    int step_ = 0;
    int viewState_ = 0;
};
