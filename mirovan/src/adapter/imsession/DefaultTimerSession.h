#pragma once
// Process-wide session of the classroom timers over signalling.
#include <QObject>

class DefaultTimerSession : public QObject
{
    Q_OBJECT
public:
    // Creates the session once; it lives until the process ends.
    static void createInstance();
    static DefaultTimerSession *instance();

private:
    DefaultTimerSession() = default;
};
