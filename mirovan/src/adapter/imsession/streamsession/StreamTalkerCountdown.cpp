/*
 * Runs the tick timer for both sides of a stream talk: subclasses start it and refill m_ticksLeft,
 * and timerEvent() counts down to the loss signal.
 */
#include "adapter/imsession/streamsession/StreamTalkerCountdown.h"

#include <QTimerEvent>

namespace {
constexpr int kTickMs = 1000;
}

StreamTalkerCountdown::StreamTalkerCountdown(const QString &userId)
    : QObject(nullptr)
    , m_userId(userId)
{
}

StreamTalkerCountdown::~StreamTalkerCountdown()
{
    stopCountdown();
}

bool StreamTalkerCountdown::startCountdown()
{
    if (m_timerId > 0)
        return false;
    m_ticksLeft = kStartTicks;
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
    return true;
}

void StreamTalkerCountdown::stopCountdown()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void StreamTalkerCountdown::timerEvent(QTimerEvent *event)
{
    if (m_timerId <= 0 || event->timerId() != m_timerId)
        return;
    // Starting from 10 with no refill, the tenth tick reaches 0 and reports the loss.
    if (--m_ticksLeft > 0)
        return;
    // Stopped before the signal, so a directly connected slot already sees isCounting() false.
    stopCountdown();
    emit signal_pingTimeout(m_userId);
}
