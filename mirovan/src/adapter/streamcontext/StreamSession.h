#pragma once
// The stream session of the current media context: the stream messages between the clients.
#include "adapter/streamcontext/StreamTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class StreamSession : public QObject
{
    Q_OBJECT
public:
    // The current session; created on first use, never deleted.
    static StreamSession *instance();

    // Asks the target user for the geometry of a seat's stream.
    void requestStreamGeometry(const QString &actorId, StreamType streamType, const QString &streamUrl,
                               const QString &targetUserId);

    // No channel is wired yet: a message that would go out is handed to this observer (tests
    // watch it); an empty observer drops it.
    using SendObserver = std::function<void(const QString &message, const QString &receiver)>;
    void setSendObserver(SendObserver observer) { m_sendObserver = std::move(observer); }

signals:
    // The whole received stream message whose "api" is "floatstream"; senderId is the member who
    // sent it, as the channel names it.
    void signal_floatstream(const QString &message, const QString &senderId = QString());

private:
    StreamSession() = default;

    SendObserver m_sendObserver;
};
