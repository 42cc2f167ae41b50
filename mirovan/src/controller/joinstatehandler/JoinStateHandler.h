/*
 * Records for each join whether it was started, has finished and succeeded, and derives one
 * overall result from those flags. A start call opens a join and the matching finished call closes
 * it. Media and whiteboard joins also remember their start time, which timer checks compare with
 * the clock in Timing. The ids of open toasts are kept as well, so that a later success can close
 * them.
 */
#pragma once
// Follows the joins of a class (media room, signalling channel, whiteboard room and the teacher's
// document recovery), times out the media and whiteboard joins, and announces one overall result
// through NotificationCenter::signal_stop_join_waiting.
#include "adapter/imsession/NotificationCenter.h"
#include "utils/SafeSingleton.h"

#include <QDateTime>
#include <QObject>
#include <functional>

class JoinStateHandler : public QObject, public SafeSingleton<JoinStateHandler>
{
    Q_OBJECT
public:
    void startShowWaitingTip();
    void startAvJoin();
    void startVirovovuJoin();
    void startChannelJoin();
    void startRecoverDoc();
    void avJoinFinished(bool ok);
    void channelJoinFinished(bool ok);
    void virovovuJoinFinished(bool ok);
    void recoverDocFinished(bool ok);
    void reset();

    void startAVCheckTimeOutTimer();
    void stopAVCheckTimer();
    void startVirovovuCheckTimer();
    void stopVirovovuCheckTimer();
    void notifyResult(eJoinStateResult result);

    // The clock and the timer periods, replaceable so that tests need not wait for real time.
    struct Timing
    {
        // Wall-clock time, so a change of the system clock also moves the measured wait.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        int checkIntervalMs = 2000;
        int recoverFailedMs = 3000;
        int recoverWaitMs = 10000;
    };
    // Copies the whole struct, so setTiming({}) brings the defaults back.
    void setTiming(const Timing &timing) { m_timing = timing; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class SafeSingleton<JoinStateHandler>;
    JoinStateHandler() = default;
    ~JoinStateHandler() override;

    // A whiteboard that was never started counts as ready, so media and channel alone can make a
    // success.
    bool isVirovovuReady() const { return !m_virovovuStarted || m_virovovuOk; }
    // All three flags are needed: a join under way is not done yet, and a finish without a start
    // is no failure.
    bool isAvFailed() const { return m_avStarted && m_avDone && !m_avOk; }
    bool isChannelFailed() const { return m_channelStarted && m_channelDone && !m_channelOk; }
    bool isVirovovuFailed() const { return m_virovovuStarted && m_virovovuDone && !m_virovovuOk; }
    void checkIsAllConnectSuccess();
    void checkConnectFailed(eJoinStateResult code);
    void checkRecoverDocAfterConnectSuccess();
    void startOnce(int &timerId, int intervalMs);
    void stopTimer(int &timerId);
    void closeTip(int &tipId);

    Timing m_timing;
    QDateTime m_virovovuJoinStartTime;
    QDateTime m_avJoinStartTime;
    bool m_avStarted = false;
    bool m_channelStarted = false;
    bool m_virovovuStarted = false;
    bool m_docRecoverStarted = false;
    bool m_channelOk = false;
    bool m_virovovuOk = false;
    bool m_avOk = false;
    bool m_docRecoverOk = false;
    bool m_docRecoverDone = false;
    bool m_channelDone = false;
    bool m_virovovuDone = false;
    bool m_avDone = false;
    // Timer ids start at 0, which QObject::startTimer returns only when it could not start a
    // timer.
    int m_avCheckTimer = 0;
    int m_virovovuCheckTimer = 0;
    int m_recoverFailedTimer = 0;
    int m_recoverWaitTimer = 0;
    int m_waitingTipId = 0;
    int m_channelFailTipId = 0;
    int m_virovovuFailTipId = 0;
};
