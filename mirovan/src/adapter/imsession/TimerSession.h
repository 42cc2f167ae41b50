#pragma once
// The class timer's "timer" commands and the state request of a client that came back.
// Received commands reach the timer dialogs through ImSession::signal_onRecievedTimerCmd.
#include <QObject>
#include <QString>

class TimerSession : public QObject
{
    Q_OBJECT
public:
    virtual int nextTimerIndex() = 0;
    virtual void sendTimerStart(int index, int seconds, const QString &target) = 0;
    virtual void sendTimerPause(int index, const QString &target) = 0;
    virtual void sendTimerContinue(int index, const QString &target) = 0;
    virtual void sendTimerReset(int index, const QString &target) = 0;
    virtual void sendTimerClose(int index, const QString &target) = 0;
    virtual void sendTimerRestart(int index, const QString &target) = 0;
    virtual void sendTimerSync(int index, int seconds, const QString &state, const QString &target) = 0;
    virtual void requestTimerSync(const QString &target) = 0;
    virtual bool isEnabled() const { return true; }
};
