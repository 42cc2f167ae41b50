#pragma once
// The stream session of both QorMedia modes: the default session with the mode's two publish
// messages, "<mode>_resumePublishStream" and "<mode>_stopPublishStream", carrying the stream URL.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

class QorStreamSession : public DefaultStreamSession
{
    Q_OBJECT
public:
    using StreamSession::processReceivedMessage;
    void processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId) override;
    void resumePublishStream(const QString &streamUrl);
    void stopPublishStream(const QString &streamUrl);

signals:
    void signal_streamPublished(QString streamUrl);
    void signal_streamStopped(QString streamUrl);

protected:
    // mode prefixes the two message names ("km", "rtc").
    explicit QorStreamSession(const QString &mode);

private:
    const QString m_resumeApi;
    const QString m_stopApi;
};
