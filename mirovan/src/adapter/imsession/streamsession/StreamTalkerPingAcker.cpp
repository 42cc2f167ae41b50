#include "adapter/imsession/streamsession/StreamTalkerPingAcker.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"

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
    if (actorId != m_userId || m_ticksLeft == kAnsweredTicks)
        return;
    m_ticksLeft = kAnsweredTicks;
    ClientContext *context = ClientContext::instance();
    const ClassController *controller = context ? context->getClassController() : nullptr;
    if (StreamSession *session = StreamSession::instance())
        session->streamTalkerAck(m_userId, controller && controller->isStreamTalking());
}
