#pragma once
// The stream session of the ZEGO engine: the default session plus "zego_publishStream" and
// "zego_stopPublishStream", which start and stop the class's players at once, and the joins
// that let a running screen share announce its audio stream to the newcomer.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

class ZegoStreamSession : public DefaultStreamSession
{
    Q_OBJECT
public:
    // The announcement texts (JSON-escaped values).
    static QString publishMessage(const QString &api, const QString &channelId, const QString &streamId);

    void publishStream(const QString &channelId, const QString &streamId);
    void stopPublishStream(const QString &channelId, const QString &streamId);
    using StreamSession::processReceivedMessage;
    void processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId) override;
    void resetTeacherTalkState(const QString &actorId, const QString &actorType) override;

signals:
    void signal_streamPublished(const QString &channelId, const QString &streamId);
    void signal_streamStopped(QString channelId, QString streamId);
    void signal_userJoined(QString userId);

private:
    void sendToEverybody(const QString &api, const QString &channelId, const QString &streamId, const char *caller);
};
