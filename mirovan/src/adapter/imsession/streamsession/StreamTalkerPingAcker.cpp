/*
 * Answers the pings meant for one user, each accepted ping also refilling the countdown.
 */
#include "adapter/imsession/streamsession/StreamTalkerPingAcker.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/imsession/streamsession/StreamSession.h"

StreamTalkerPingAcker::StreamTalkerPingAcker(const QString &userId)
    : StreamTalkerCountdown(userId)
{
    if (StreamSession *session = StreamSession::instance())
        connect(session, &StreamSession::signal_pingStreamTalker, this, &StreamTalkerPingAcker::onPing);
}

void StreamTalkerPingAcker::start()
{
    startCountdown();
}

void StreamTalkerPingAcker::onPing(QString actorId)
{
    // After a refill to 12, further pings go unanswered until a tick lowers the count to 11.
    if (actorId != m_userId || m_ticksLeft == kAnsweredTicks)
        return;
    m_ticksLeft = kAnsweredTicks;
    if (StreamSession *session = StreamSession::instance())
        session->streamTalkerAck(m_userId, adapterHost().isStreamTalking());
}
