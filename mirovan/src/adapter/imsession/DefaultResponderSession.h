#pragma once
// The process-wide responder session; question ids run from 1 for the whole process.
#include "adapter/imsession/ResponderSession.h"

template <typename T> class SessionSingleton;

class DefaultResponderSession : public ResponderSession
{
    Q_OBJECT
public:
    // The only creator; the session lives until the process ends.
    static void createInstance();
    // Null before createInstance; never creates.
    static DefaultResponderSession *instance();

    int nextResponderId() override { return mNextId++; }
    void startResponder(int id, int answerSeconds, const QString &target) override;
    void closeResponder(int id, const QString &target) override;
    void sendResponderResult(int id, const QString &winnerId, const QString &winnerName, const QString &useTime,
                             const QString &target) override;
    void answerResponder(int id, const QString &target) override;

private:
    friend class SessionSingleton<DefaultResponderSession>;
    DefaultResponderSession() = default;
    void send(const QString &command, const QString &target);

    int mNextId = 1;
};
