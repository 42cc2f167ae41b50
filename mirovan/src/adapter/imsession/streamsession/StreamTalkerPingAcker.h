#pragma once
// The talking student's side: answers the teacher's pings for its own user and reports the
// teacher lost when no ping comes for a while.
#include "adapter/imsession/streamsession/StreamTalkerCountdown.h"

class StreamTalkerPingAcker : public StreamTalkerCountdown
{
    Q_OBJECT
public:
    explicit StreamTalkerPingAcker(const QString &userId);

    void start();

public slots:
    void onPing(QString actorId);
};
