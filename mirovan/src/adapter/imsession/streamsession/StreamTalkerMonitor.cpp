/*
 * Keeps a ping and answer loop going with one user: start() sends the first ping, a positive
 * answer refills the ticks and schedules the next ping, and a negative one ends the countdown and
 * asks for the stream to be changed.
 */
#include "adapter/imsession/streamsession/StreamTalkerMonitor.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"

#include <QTimer>

StreamTalkerMonitor::StreamTalkerMonitor(const QString &userId)
    : StreamTalkerCountdown(userId)
{
    if (StreamSession *session = StreamSession::instance())
        connect(session, &StreamSession::signal_streamTalkerAck, this, &StreamTalkerMonitor::onPingAck);
}

void StreamTalkerMonitor::start()
{
    if (isCounting())
        return;
    ping();
    startCountdown();
}

void StreamTalkerMonitor::ping()
{
    if (StreamSession *session = StreamSession::instance())
        session->pingStreamTalker(m_userId);
}

void StreamTalkerMonitor::onPingAck(QString userId, bool talking)
{
    if (userId != m_userId)
        return;
    if (talking) {
        // One re-ping per tick, however many answers arrive in it.
        if (m_ticksLeft == kAnsweredTicks)
            return;
        // The next tick lowers 12 to 11, and from then on another answer counts again.
        m_ticksLeft = kAnsweredTicks;
        QTimer::singleShot(kRepingDelayMs, this, &StreamTalkerMonitor::ping);
        return;
    }
    m_ticksLeft = 0;
    stopCountdown();
    emit NotificationCenter::instance()->signal_controlUserStream(m_userId, StreamType(0));
}
