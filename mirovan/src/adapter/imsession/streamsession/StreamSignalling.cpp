/*
 * Hands out the signalling object that stream messages leave through: an installed replacement if
 * there is one, otherwise one shared adapter over DefaultImSession. The adapter keeps no session
 * pointer but looks the instance up on each call that needs it, so it follows a session that
 * appears later. Until then sessionInfo() is empty, both state checks are false and the three
 * sends drop their message silently.
 */
#include "adapter/imsession/streamsession/StreamSignalling.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/ImMessageBase.h"

namespace {

// The classroom session's routes; before the session exists it is closed and sends nothing.
class ClassroomSignalling : public StreamSignalling
{
public:
    SessionInfo sessionInfo() const override
    {
        const DefaultImSession *session = DefaultImSession::instance();
        if (!session)
            return {};
        // The order must match the fields of SessionInfo: all four are QString, so a swap would
        // still compile.
        return {session->actorId(), session->actorName(), session->actorType(), session->appId()};
    }
    bool isOpen() const override
    {
        const DefaultImSession *session = DefaultImSession::instance();
        return session && session->isOpen();
    }
    bool canSendStream() const override
    {
        const DefaultImSession *session = DefaultImSession::instance();
        return session && session->canSendStreamMessage();
    }
    QString smallClassTarget() const override { return DefaultImSession::smallClassTarget(); }
    void sendToUser(const QString &message, const QString &target) override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->sendStreamMessage(message, target, false);
    }
    void sendToUserBoth(const QString &message, const QString &target) override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->sendStreamMessageBoth(message, target);
    }
    void sendLowQuality(const QString &type, const QString &message, const QString &target) override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->sendLowQualityMsg(type, message, target);
    }
    QVariantMap stampEnvelope(const QString &groupKey, const QString &receiver) override
    {
        ByPassMsgBase envelope;
        // The stamp has to precede the conversion, or the map would lack the stamped values.
        ChannelWithBypassAgent::instance()->stampMessage(&envelope, groupKey, receiver);
        QVariantMap members;
        envelope.toVariantMap(members);
        return members;
    }
};

StreamSignalling *installed = nullptr;

} // namespace

StreamSignalling *StreamSignalling::current()
{
    static ClassroomSignalling classroom;
    return installed ? installed : &classroom;
}

void StreamSignalling::install(StreamSignalling *signalling)
{
    // Only the pointer is stored, so null must be installed before the object is destroyed, or
    // current() would return a dangling pointer.
    installed = signalling;
}
