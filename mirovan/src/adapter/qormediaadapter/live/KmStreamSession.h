#pragma once
// The stream session of the live mode: the default session with the two live-mode publish
// messages.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

class KmStreamSession : public DefaultStreamSession
{
    Q_OBJECT
public:
    KmStreamSession() = default;

    void processReceivedMessage(const QString &message, const QString &senderId = QString()) override;
    void resumePublishStream(const QString &streamUrl);
    void stopPublishStream(const QString &streamUrl);

signals:
    void signal_streamPublished(QString streamUrl);
    void signal_streamStopped(QString streamUrl);
};
