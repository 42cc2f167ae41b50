#pragma once
// The teacher's timer: sets the time with the digit arrows, starts, pauses, continues, resets and
// restarts it, sends each step to the class and keeps the running timer in the local data so that
// a restarted client can restore it.
#include "view/timer/TimerDialog.h"

class TeacherTimerDialog : public TimerDialog
{
    Q_OBJECT
public:
    explicit TeacherTimerDialog(QWidget *parent = nullptr);
    ~TeacherTimerDialog() override;

    void initFrame() override;
    bool start() override;
    void pause() override;
    void stop() override;
    void reset() override;
    // Closing the frame's close box: stops and tells the class.
    void onCloseClicked() override;
    // The board closes its tools: stops, tells the class and closes the dialog.
    void closeTimer() override;

    void saveState();
    void clearState();
    // "timer_<class unique id>_<institution id>_<user id>".
    static QString stateKey();
    bool isSyncTimerRunning() const { return syncTimerId_ != 0; }

    QPushButton *startButton() const { return startButton_; }
    QPushButton *pauseButton() const { return pauseButton_; }
    QPushButton *resetButton() const { return resetButton_; }
    QPushButton *restartButton() const { return restartButton_; }

public slots:
    void onStartButtonClicked(bool);
    void onPauseContinueButtonClicked(bool);
    void onResetButtonClicked(bool);
    void onRestartButtonClicked(bool);

protected:
    void initContent(QWidget *content) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void showRunningButtons(const QString &pauseKey);
    void showStoppedButtons();
    void killSyncTimer();

    int syncTimerId_ = 0;
};
