#pragma once
// The countdown both sides of a stream talk run: ticks of one second, refilled by each answer;
// when it runs out the partner counts as lost.
#include <QObject>
#include <QString>

class StreamTalkerCountdown : public QObject
{
    Q_OBJECT
public:
    ~StreamTalkerCountdown() override;

    bool isCounting() const { return m_timerId > 0; }
    int ticksLeft() const { return m_ticksLeft; }

signals:
    void signal_pingTimeout(QString userId);

protected:
    // Ticks at start, and after an answer (the second value also marks an answer in this tick).
    static constexpr int kStartTicks = 10;
    static constexpr int kAnsweredTicks = 12;

    explicit StreamTalkerCountdown(const QString &userId);
    // Starts the countdown unless one runs; false when one ran already.
    bool startCountdown();
    void stopCountdown();
    void timerEvent(QTimerEvent *event) override;
    int countdownTimerId() const { return m_timerId; }

    const QString m_userId;
    int m_timerId = 0;
    int m_ticksLeft = 0;
};
