#include "adapter/qormediaadapter/rtc/RtcStreamSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "utils/json/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Built with a JSON writer, so a URL with quotes or backslashes cannot break the message.
QString rtcMessage(const char *api, const QString &streamUrl)
{
    const QJsonObject message{{QStringLiteral("api"), QLatin1String(api)}, {QStringLiteral("streamUrl"), streamUrl}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void sendToEverybody(const QString &message)
{
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendToUser(message, QString());
}

} // namespace

void RtcStreamSession::processReceivedMessage(const QString &message, const QString &senderId)
{
    Json json(message);
    const QString api = json.getString(QStringLiteral("api"));
    if (api == QLatin1String("rtc_resumePublishStream"))
        emit signal_streamPublished(json.getString(QStringLiteral("streamUrl")));
    else if (api == QLatin1String("rtc_stopPublishStream"))
        emit signal_streamStopped(json.getString(QStringLiteral("streamUrl")));
    else
        DefaultStreamSession::processReceivedMessage(message, senderId);
}

void RtcStreamSession::resumePublishStream(const QString &streamUrl)
{
    sendToEverybody(rtcMessage("rtc_resumePublishStream", streamUrl));
}

void RtcStreamSession::stopPublishStream(const QString &streamUrl)
{
    sendToEverybody(rtcMessage("rtc_stopPublishStream", streamUrl));
}
