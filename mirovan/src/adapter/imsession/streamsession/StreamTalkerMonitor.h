#pragma once
// The teacher's watch on a talking student: pings him every two seconds over stream messages
// and reports him lost when no answer comes, or stops his stream when he no longer talks.
#include "adapter/imsession/streamsession/StreamTalkerCountdown.h"

class StreamTalkerMonitor : public StreamTalkerCountdown
{
    Q_OBJECT
public:
    // How long after a positive answer the talker is pinged again.
    static constexpr int kRepingDelayMs = 2000;

    explicit StreamTalkerMonitor(const QString &userId);

    void start();

public slots:
    void ping();
    void onPingAck(QString userId, bool talking);
};
