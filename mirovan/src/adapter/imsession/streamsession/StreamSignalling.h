#pragma once
// The classroom session as the stream session uses it: the session texts, its state and the
// three routes of stream messages. The classroom session is the one in use; tests install
// their own in its place.
#include <QString>
#include <QVariantMap>

class StreamSignalling
{
public:
    // The own actor and the app, as the classroom session was told before its join.
    struct SessionInfo
    {
        QString actorId;
        QString actorName;
        QString actorType;
        QString appId;
    };

    virtual ~StreamSignalling() = default;

    virtual SessionInfo sessionInfo() const = 0;
    virtual bool isOpen() const = 0;
    // The class and the classroom session have both started.
    virtual bool canSendStream() const = 0;
    // The teacher's id where stream messages go only to the teacher; empty for everybody.
    virtual QString smallClassTarget() const = 0;

    // To one user over the signalling carrier; an empty target is everybody.
    virtual void sendToUser(const QString &message, const QString &target) = 0;
    // Over the carrier and the media side channel at once.
    virtual void sendToUserBoth(const QString &message, const QString &target) = 0;
    // The low-quality path ("netquality", "streamtalker"), dropped before the carrier's login.
    virtual void sendLowQuality(const QString &type, const QString &message, const QString &target) = 0;
    // The five envelope members of the next message of the group, for the receiver.
    virtual QVariantMap stampEnvelope(const QString &groupKey, const QString &receiver) = 0;

    // The installed one, else the classroom session's.
    static StreamSignalling *current();
    // Null puts the classroom session's back. Not owned.
    static void install(StreamSignalling *signalling);
};
