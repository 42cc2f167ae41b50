#include "adapter/qormediaadapter/live/KmStreamSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "utils/json/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written with a JSON writer: a URL with quotes or backslashes cannot break the message.
void sendToEverybody(const char *api, const QString &streamUrl)
{
    DefaultImSession *session = DefaultImSession::instance();
    if (!session)
        return;
    const QJsonObject message{{QStringLiteral("api"), QLatin1String(api)}, {QStringLiteral("streamUrl"), streamUrl}};
    session->sendToUser(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString());
}

} // namespace

void KmStreamSession::processReceivedMessage(const QString &message, const QString &senderId)
{
    Json json(message);
    const QString api = json.getString(QStringLiteral("api"));
    if (api == QLatin1String("km_resumePublishStream"))
        emit signal_streamPublished(json.getString(QStringLiteral("streamUrl")));
    else if (api == QLatin1String("km_stopPublishStream"))
        emit signal_streamStopped(json.getString(QStringLiteral("streamUrl")));
    else
        StreamSession::processReceivedMessage(message, senderId);
}

void KmStreamSession::resumePublishStream(const QString &streamUrl)
{
    sendToEverybody("km_resumePublishStream", streamUrl);
}

void KmStreamSession::stopPublishStream(const QString &streamUrl)
{
    sendToEverybody("km_stopPublishStream", streamUrl);
}
