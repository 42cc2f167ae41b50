#pragma once
// The stream session of the RTC mode: the default session with the two RTC publish messages.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

class RtcStreamSession : public DefaultStreamSession
{
    Q_OBJECT
public:
    RtcStreamSession() = default;

    void processReceivedMessage(const QString &message, const QString &senderId = QString()) override;
    void resumePublishStream(const QString &streamUrl);
    void stopPublishStream(const QString &streamUrl);

signals:
    void signal_streamPublished(QString streamUrl);
    void signal_streamStopped(QString streamUrl);
};
