#include "adapter/qormediaadapter/QorStreamSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "utils/json/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written with a JSON writer: a URL with quotes or backslashes cannot break the message.
void sendToEverybody(const QString &api, const QString &streamUrl)
{
    DefaultImSession *session = DefaultImSession::instance();
    if (!session)
        return;
    const QJsonObject message{{QStringLiteral("api"), api}, {QStringLiteral("streamUrl"), streamUrl}};
    // The stream route, where an empty target is the whole class; sendToUser needs one user.
    session->sendStreamMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString(),
                               false);
}

} // namespace

QorStreamSession::QorStreamSession(const QString &mode)
    : m_resumeApi(mode + QLatin1String("_resumePublishStream"))
    , m_stopApi(mode + QLatin1String("_stopPublishStream"))
{
}

void QorStreamSession::processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId)
{
    Json json(record);
    const QString api = json.getString(QStringLiteral("api"));
    if (api == m_resumeApi)
        emit signal_streamPublished(json.getString(QStringLiteral("streamUrl")));
    else if (api == m_stopApi)
        emit signal_streamStopped(json.getString(QStringLiteral("streamUrl")));
    else
        DefaultStreamSession::processReceivedMessage(message, record, senderId);
}

void QorStreamSession::resumePublishStream(const QString &streamUrl)
{
    sendToEverybody(m_resumeApi, streamUrl);
}

void QorStreamSession::stopPublishStream(const QString &streamUrl)
{
    sendToEverybody(m_stopApi, streamUrl);
}
