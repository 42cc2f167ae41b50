#pragma once
// Process-wide classroom signalling session.
#include "adapter/imsession/ImSession.h"

#include <functional>

class DefaultImSession : public ImSession
{
    Q_OBJECT
public:
    // Creates the session once; it lives until the process ends.
    static void createInstance();
    static DefaultImSession *instance();

    void sendUserState(const QString &actorId, const QString &states, const QString &receiver) override;

    // No channel is wired yet: a message that would go out is handed to this observer (tests
    // watch it); an empty observer drops it.
    using SendObserver = std::function<void(const QString &message, const QString &receiver)>;
    void setSendObserver(SendObserver observer) { m_sendObserver = std::move(observer); }

private:
    DefaultImSession() = default;
    void send(const QString &message, const QString &receiver);

    SendObserver m_sendObserver;
};
