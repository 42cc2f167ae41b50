#pragma once
// The process-wide timer session; timer indices run from 1 for the whole process.
#include "adapter/imsession/TimerSession.h"

#include <functional>

class JsonObjectWriter;

template <typename T> class SessionSingleton;

class DefaultTimerSession : public TimerSession
{
    Q_OBJECT
public:
    // The only creator; the session lives until the process ends.
    static void createInstance();
    // Null before createInstance; never creates.
    static DefaultTimerSession *instance();

    int nextTimerIndex() override { return mNextIndex++; }
    void sendTimerStart(int index, int seconds, const QString &target) override;
    void sendTimerPause(int index, const QString &target) override;
    void sendTimerContinue(int index, const QString &target) override;
    void sendTimerReset(int index, const QString &target) override;
    void sendTimerClose(int index, const QString &target) override;
    void sendTimerRestart(int index, const QString &target) override;
    void sendTimerSync(int index, int seconds, const QString &state, const QString &target) override;
    void requestTimerSync(const QString &target) override;

private:
    friend class SessionSingleton<DefaultTimerSession>;
    DefaultTimerSession() = default;
    // "cmd", "index", then the caller's members, then "userid" and "roomid".
    void send(const QString &cmd, int index, const std::function<void(JsonObjectWriter &)> &members,
              const QString &target);
    void sendClose(int index, const QString &cause, const QString &target);

    int mNextIndex = 1;
};
