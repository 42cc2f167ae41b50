#pragma once
// Measures how long the current user speaks during a class, from the volume levels of the
// user's own stream, and hands the seconds to the plug-in context every 20 s.
#include "model/StreamTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class UserState;

class SpeakingTimeHandler : public QObject
{
    Q_OBJECT
public:
    // What the handler measures with and reports to; tests put their own clock and sink in.
    struct Environment
    {
        std::function<qint64()> nowSeconds;  // wall clock, seconds since 1970
        std::function<void(int)> report;     // the seconds spoken since the last report
        int reportIntervalMs = 20000;
    };
    // The wall clock and the plug-in context of ClientContext.
    static Environment defaultEnvironment();

    explicit SpeakingTimeHandler(QObject *parent = nullptr);
    SpeakingTimeHandler(Environment environment, QObject *parent);

    // The class is in progress: follow the current user's volume and report periodically.
    void start();
    // Any other class status: closes the open span and stops reporting.
    void stop();
    // Forgets what was not reported yet.
    void reset();

public slots:
    void slot_streamVolumedChanged(QString userId, StreamVolumeLevel level);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void closeSpan();
    void stopTimer();

    Environment m_environment;
    int m_timerId = 0;
    qint32 m_accumulated = 0; // seconds of closed spans not reported yet
    bool m_running = false;
    qint64 m_spanStart = 0;   // start of the open span, 0 when none
    QPointer<UserState> m_state; // the current user's state while started
};
