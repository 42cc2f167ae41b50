/*
 * Carries stream announcements between the clients of a class over the signalling session. On the
 * way out, a start or stop is written as a small JSON text and sent to everybody. On the way in,
 * processReceivedMessage picks out these two kinds, checks the sender's right to the stream and
 * turns them into signals; other messages go to the default session. The class keeps no state of
 * its own, so a message is judged by its content and sender alone.
 */
#include "adapter/zegoadapter/ZegoStreamSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "logtext/LoggedMessage.h"
#include "model/UserManager.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// Used both to send and to recognise the messages, so all clients of a class must agree on these
// texts.
const QString kPublishApi = QStringLiteral("zego_publishStream");
const QString kStopApi = QStringLiteral("zego_stopPublishStream");

} // namespace

// The three values are filled in by one arg call, which replaces them in a single pass: a channel
// id containing %3 stays as it is and does not swallow the stream id.
QString ZegoStreamSession::publishMessage(const QString &api, const QString &channelId, const QString &streamId)
{
    // The values are escaped: ids with quotes or backslashes cannot break the message.
    return QStringLiteral("{\"api\":\"%1\", \"channelId\": \"%2\", \"streamId\": \"%3\"}")
        .arg(escapeJsonString(api), escapeJsonString(channelId), escapeJsonString(streamId));
}

void ZegoStreamSession::sendToEverybody(const QString &api, const QString &channelId, const QString &streamId,
                                        const char *caller)
{
    const QString message = publishMessage(api, channelId, streamId);
    // The empty second argument addresses everybody. Without a session nothing is sent, though the
    // text is still logged.
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendStreamMessage(message, QString(), false);
    qDebug().noquote() << QLatin1String(caller) + message;
}

void ZegoStreamSession::publishStream(const QString &channelId, const QString &streamId)
{
    sendToEverybody(kPublishApi, channelId, streamId, "ZegoStreamSession::publishStream: ");
}

void ZegoStreamSession::stopPublishStream(const QString &channelId, const QString &streamId)
{
    sendToEverybody(kStopApi, channelId, streamId, "ZegoStreamSession::stopPublishStream: ");
}

void ZegoStreamSession::processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId)
{
    Json json(record);
    const QString api = json.getString(QStringLiteral("api"));
    if (api != kPublishApi && api != kStopApi) {
        DefaultStreamSession::processReceivedMessage(message, record, senderId);
        return;
    }
    const QString channelId = json.getString(QStringLiteral("channelId"));
    const QString streamId = json.getString(QStringLiteral("streamId"));
    // Only the stream's user, the teacher or an assistant may start or stop a stream's players
    // (anyone else could stop them class-wide); an "audio_" companion belongs to the user of the
    // stream it accompanies.
    const QString owner = StreamContext::getUserIdFromStreamId(streamId);
    // An empty sender is tested apart, because it would equal the owner of an id from which no
    // user can be read. Example: a stop of s1_1 sent by the student s2 is dropped, while the same
    // from s1 or the teacher passes.
    if ((senderId.isEmpty() || owner != senderId) && !UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << QStringLiteral("[ERROR] ZegoStreamSession::processReceivedMessage: \"%1\" of %2 "
                                               "from \"%3\" dropped: neither its user nor the teacher")
                                    .arg(api, loggedMessage(streamId), loggedMessage(senderId));
        return;
    }
    // Both kinds are signalled, but just the start is also reported.
    if (api == kPublishApi) {
        emit signal_streamPublished(channelId, streamId);
        reportChannelRecvKey(ReportEvent::zegoPublish, streamId,
                             QStringLiteral("channelid-") + channelId + QStringLiteral(",streamid-") + streamId);
    } else {
        emit signal_streamStopped(channelId, streamId);
    }
}

// The base class runs first, so slots of signal_userJoined find its work done. The signal passes
// on the id without the type.
void ZegoStreamSession::resetTeacherTalkState(const QString &actorId, const QString &actorType)
{
    DefaultStreamSession::resetTeacherTalkState(actorId, actorType);
    emit signal_userJoined(actorId);
}
