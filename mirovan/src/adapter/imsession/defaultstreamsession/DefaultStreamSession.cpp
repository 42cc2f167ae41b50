#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSessionMemento.h"
#include "adapter/imsession/streamsession/StreamSignalling.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// The quality messages of a session: at most one per window of this many seconds.
constexpr qint64 kQualityWindowSecs = 30;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

int classMode()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 0;
}

} // namespace

bool DefaultStreamSession::passesCommonGuard()
{
    return signalling()->isOpen() && !isCurrentExperienceLesson();
}

// Every message is written by the JSON writer rather than pasted into a format text, so no value
// (a name, a URL, a reason) can add or change members; receivers read members, not spacing.
void DefaultStreamSession::sendToUser(const QVariantMap &message, const QString &target, const char *caller)
{
    if (!mCanSendStream)
        return;
    const QString text = Json::mapToString(message);
    qDebug().noquote() << QStringLiteral("DefaultStreamSession::%1:").arg(QLatin1String(caller)) + loggedMessage(text);
    signalling()->sendToUser(text, target);
}

void DefaultStreamSession::sendLowQuality(const QString &type, const QVariantMap &message, const QString &target,
                                          const char *caller)
{
    if (!mCanSendStream)
        return;
    const QString text = Json::mapToString(message);
    qDebug().noquote() << QStringLiteral("DefaultStreamSession::%1:").arg(QLatin1String(caller)) + loggedMessage(text);
    signalling()->sendLowQuality(type, text, target);
}

qint64 DefaultStreamSession::nowSecs() const
{
    return QDateTime::currentSecsSinceEpoch();
}

void DefaultStreamSession::reset()
{
    const QStringList urls = streamSessionMemento->mLocalStreams.keys();
    for (const QString &url : urls)
        removeStream(url);
    streamSessionMemento->clear();
    mInStreamRoom = false;
    mCanSendStream = false;
    mStreamRoomId.clear();
    if (classMode() == 3)
        emit signal_enableSendStream(false);
}

void DefaultStreamSession::enterStreamRoom(const QString &roomId)
{
    if (!passesCommonGuard() || mInStreamRoom)
        return;
    qDebug().noquote() << "DefaultStreamSession::enterStreamRoom:" + loggedMessage(roomId);
    mInStreamRoom = true;
    m_qualityCount = 0;
    m_qualityWindowStart = 0;
    mCanSendStream = signalling()->canSendStream();
    emit signal_joinRoom(roomId);
    if (mCanSendStream)
        emit signal_enableSendStream(true);
}

void DefaultStreamSession::leaveStreamRoom(const QString &roomId)
{
    if (!passesCommonGuard() || !mInStreamRoom)
        return;
    emit signal_leaveRoom(roomId);
    mInStreamRoom = false;
    qDebug().noquote() << "DefaultStreamSession::leaveStreamRoom:" + loggedMessage(roomId);
}

void DefaultStreamSession::addStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode)
{
    if (!passesCommonGuard())
        return;
    if (streamSessionMemento->mLocalStreams.contains(streamUrl)) {
        qDebug() << "DefaultStreamSession::addStream: stream has added";
        return;
    }
    const StreamSignalling::SessionInfo own = signalling()->sessionInfo();
    QVariantMap message = addStreamMembers(own.appId, mStreamRoomId, own.actorId, streamUrl, streamType, playMode,
                                           own.actorType, own.actorName);
    ClientContext *context = ClientContext::instance();
    message.insert(QStringLiteral("streamService"), context ? context->getStreamService() : QString());
    message.insert(QStringLiteral("newScreenShare"), flag(context && context->isNewScreenShare()));
    streamSessionMemento->mLocalStreams.insert(streamUrl, Json::mapToString(message));
    sendToUser(message, messageTarget(), "addStream");
}

void DefaultStreamSession::addLargeClassStream(const QString &streamUrl, const QString &screenStreamUrl,
                                               const QString &teacherStreamUrl, const QString &h5MixStreamUrl)
{
    if (!passesCommonGuard())
        return;
    const StreamSignalling::SessionInfo own = signalling()->sessionInfo();
    QVariantMap message = addStreamMembers(own.appId, mStreamRoomId, own.actorId, streamUrl, 7, 1, own.actorType,
                                           own.actorName);
    message.insert(QStringLiteral("screenStreamUrl"), screenStreamUrl);
    message.insert(QStringLiteral("teacherStreamUrl"), teacherStreamUrl);
    message.insert(QStringLiteral("h5MixStreamUrl"), h5MixStreamUrl);
    streamSessionMemento->mLocalStreams.insert(streamUrl, Json::mapToString(message));
    sendToUser(message, messageTarget(), "addLargeClassStream");
}

void DefaultStreamSession::repushStream(const QString &streamUrl)
{
    if (!passesCommonGuard())
        return;
    sendToUser({{QStringLiteral("api"), QStringLiteral("repushStream")},
                {QStringLiteral("streamUrl"), streamUrl},
                {QStringLiteral("version"), 1}},
               messageTarget(), "repushStream");
}

void DefaultStreamSession::removeStream(const QString &streamUrl)
{
    if (!passesCommonGuard())
        return;
    if (streamSessionMemento->mLocalStreams.remove(streamUrl) == 0) {
        qDebug() << "DefaultStreamSession::removeStream: stream has removed";
        return;
    }
    sendToUser({{QStringLiteral("api"), QStringLiteral("removeStream")}, {QStringLiteral("streamUrl"), streamUrl}},
               messageTarget(), "removeStream");
    streamSessionMemento->removeStreamDeviceStatus(streamUrl);
}

void DefaultStreamSession::changeStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode)
{
    if (!passesCommonGuard())
        return;
    if (!streamSessionMemento->mLocalStreams.contains(streamUrl)) {
        addStream(streamUrl, streamType, playMode);
        return;
    }
    const StreamSignalling::SessionInfo own = signalling()->sessionInfo();
    streamSessionMemento->mLocalStreams.insert(
        streamUrl, Json::mapToString(addStreamMembers(own.appId, mStreamRoomId, own.actorId, streamUrl, streamType,
                                                      playMode, own.actorType, own.actorName)));
    sendToUser({{QStringLiteral("api"), QStringLiteral("changeStream")},
                {QStringLiteral("streamUrl"), streamUrl},
                {QStringLiteral("streamType"), QString::number(streamType)},
                {QStringLiteral("playMode"), QString::number(playMode)}},
               messageTarget(), "changeStream");
}

void DefaultStreamSession::addPlayerStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode,
                                           const QString &actorId, const QString &actorName,
                                           const QString &actorType)
{
    if (!passesCommonGuard())
        return;
    if (streamSessionMemento->mLocalStreams.contains(streamUrl)) {
        qDebug() << "DefaultStreamSession::addPlayerStream: stream has added";
        return;
    }
    const QVariantMap message = addStreamMembers(signalling()->sessionInfo().appId, mStreamRoomId, actorId,
                                                 streamUrl, streamType, playMode, actorType, actorName);
    streamSessionMemento->mLocalStreams.insert(streamUrl, Json::mapToString(message));
    sendToUser(message, messageTarget(), "addPlayerStream");
}

void DefaultStreamSession::changePlayerStream(const QString &streamUrl, StreamType streamType,
                                              StreamPlayMode playMode, const QString &actorId,
                                              const QString &actorName, const QString &actorType,
                                              bool addWhenMissing)
{
    if (!passesCommonGuard())
        return;
    if (streamSessionMemento->mLocalStreams.contains(streamUrl)) {
        streamSessionMemento->mLocalStreams.insert(
            streamUrl, Json::mapToString(addStreamMembers(signalling()->sessionInfo().appId, mStreamRoomId, actorId,
                                                          streamUrl, streamType, playMode, actorType, actorName)));
    } else if (addWhenMissing) {
        addPlayerStream(streamUrl, streamType, playMode, actorId, actorName, actorType);
        return;
    }
    sendToUser({{QStringLiteral("api"), QStringLiteral("changeStream")},
                {QStringLiteral("streamUrl"), streamUrl},
                {QStringLiteral("streamType"), QString::number(streamType)},
                {QStringLiteral("playMode"), QString::number(playMode)}},
               messageTarget(), "changePlayerStream");
}

void DefaultStreamSession::authorizeStream(const QString &actorId, StreamType streamType, bool prompt,
                                           const QString &targetUserId)
{
    if (!passesCommonGuard())
        return;
    sendToUser({{QStringLiteral("api"), QStringLiteral("authorizeStream")},
                {QStringLiteral("actorId"), actorId},
                {QStringLiteral("streamType"), int(streamType)},
                {QStringLiteral("prompt"), prompt ? 1 : 0},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               targetUserId.isEmpty() ? actorId : targetUserId, "authorizeStream");
}

void DefaultStreamSession::storeDeviceStatus(const QString &actorId, const QString &streamUrl, StreamType streamType,
                                             StreamDeviceStatus status)
{
    const QVariantMap message = {{QStringLiteral("api"), QStringLiteral("updateStreamDeviceStatus")},
                                 {QStringLiteral("appId"), signalling()->sessionInfo().appId},
                                 {QStringLiteral("roomId"), mStreamRoomId},
                                 {QStringLiteral("actorId"), actorId},
                                 {QStringLiteral("streamUrl"), streamUrl},
                                 {QStringLiteral("streamType"), QString::number(streamType)},
                                 {QStringLiteral("status"), QString::number(status)},
                                 {QStringLiteral("version"), 1}};
    const QString key = StreamSessionMemento::deviceStatusKey(streamUrl, streamType);
    if (status == StreamDeviceStatusNormal)
        streamSessionMemento->mDeviceStatusMsgs.remove(key);
    else
        streamSessionMemento->mDeviceStatusMsgs.insert(key, Json::mapToString(message));
    sendToUser(message, messageTarget(), "updateStreamDeviceStatus");
}

void DefaultStreamSession::updateStreamDeviceStatus(const QString &streamUrl, StreamType streamType,
                                                    StreamDeviceStatus status)
{
    if (!passesCommonGuard())
        return;
    if (classMode() != 3 && !streamSessionMemento->mLocalStreams.contains(streamUrl))
        return;
    storeDeviceStatus(signalling()->sessionInfo().actorId, streamUrl, streamType, status);
}

void DefaultStreamSession::updatePlayerStreamDeviceStatus(const QString &actorId, const QString &streamUrl,
                                                          StreamType streamType, StreamDeviceStatus status)
{
    if (!passesCommonGuard())
        return;
    if (!streamSessionMemento->mLocalStreams.contains(streamUrl)) {
        qDebug() << "DefaultStreamSession::updatePlayerStreamDeviceStatus: stream has removed";
        return;
    }
    storeDeviceStatus(actorId, streamUrl, streamType, status);
}

void DefaultStreamSession::requestStreamGeometry(const QString &actorId, StreamType streamType,
                                                 const QString &streamUrl, const QString &targetUserId)
{
    if (!passesCommonGuard())
        return;
    sendToUser({{QStringLiteral("api"), QStringLiteral("requestStreamGeometry")},
                {QStringLiteral("actorId"), actorId},
                {QStringLiteral("streamType"), int(streamType)},
                {QStringLiteral("streamUrl"), streamUrl},
                {QStringLiteral("from"), signalling()->sessionInfo().actorId},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               targetUserId, "requestStreamGeometry");
}

void DefaultStreamSession::updateStreamQuality(const QString &streamUrl, int quality, const QString &qosJson)
{
    if (!passesCommonGuard() || !mCanSendStream || !streamSessionMemento->mLocalStreams.contains(streamUrl))
        return;
    if (m_qualityCount == 0) {
        // The QoS goes in as a JSON object, so a broken text can never inject members.
        const QJsonDocument qos = QJsonDocument::fromJson(qosJson.toUtf8());
        ClientContext *context = ClientContext::instance();
        const User *user = context ? context->getCurrentUser() : nullptr;
        const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
        if (!qos.isObject()) {
            qWarning().noquote() << "[ERROR] DefaultStreamSession::updateStreamQuality: the QoS is no JSON object:"
                                 << loggedMessage(qosJson);
        } else if (user && entry) {
            const QVariantMap message = {{QStringLiteral("api"), QStringLiteral("updateStreamQuality")},
                                         {QStringLiteral("streamUrl"), streamUrl},
                                         {QStringLiteral("quality"), QString::number(quality)},
                                         {QStringLiteral("qos"), qos.object().toVariantMap()},
                                         {QStringLiteral("version"), 1}};
            if (user->isTeacher()) {
                sendLowQuality(QStringLiteral("netquality"), message, QString(), "updateStreamQuality");
            } else if (user->isStudent()) {
                sendLowQuality(QStringLiteral("netquality"), message, entry->getTeacherId(), "updateStreamQuality");
                const QStringList assistants = UserManager::instance()->getAssistantIds();
                for (const QString &assistant : assistants)
                    sendLowQuality(QStringLiteral("netquality"), message, assistant, "updateStreamQuality");
            }
        }
    }
    const qint64 now = nowSecs();
    if (m_qualityWindowStart == 0)
        m_qualityWindowStart = now;
    ++m_qualityCount;
    if (now - m_qualityWindowStart >= kQualityWindowSecs) {
        m_qualityCount = 0;
        m_qualityWindowStart = now;
    }
}

void DefaultStreamSession::muteAudio(const QString &actorId, bool muted, bool forAll)
{
    if (!passesCommonGuard() || actorId.isEmpty())
        return;
    ClientContext *context = ClientContext::instance();
    if (!context || !context->getCurrentUser())
        return;
    // Stamped whether or not it goes out: a dropped command takes its place in the group's order.
    QVariantMap message = signalling()->stampEnvelope(QStringLiteral("muteAudio"), actorId);
    message.insert(QStringLiteral("api"), QStringLiteral("muteAudio"));
    message.insert(QStringLiteral("actorId"), actorId);
    message.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    message.insert(QStringLiteral("muted"), muted ? 1 : 0);
    message.insert(QStringLiteral("forAll"), forAll ? 1 : 0);
    if (!mCanSendStream)
        return;
    const QString text = Json::mapToString(message);
    qDebug().noquote() << "DefaultStreamSession::muteAudio:" + loggedMessage(text);
    signalling()->sendToUserBoth(text, actorId);
}

void DefaultStreamSession::muteRemoteVideo(const QString &actorId, bool muted)
{
    if (!passesCommonGuard() || actorId.isEmpty())
        return;
    QHash<QString, bool> &mutedByMe = streamSessionMemento->mVideoMutedActors;
    if (mutedByMe.contains(actorId) && mutedByMe.value(actorId) == muted)
        qDebug().noquote() << "DefaultStreamSession::muteRemoteVideo: video cache " + loggedMessage(actorId) << muted;
    mutedByMe.insert(actorId, muted);
    QVariantMap message = signalling()->stampEnvelope(QStringLiteral("muteVideo"), actorId);
    message.insert(QStringLiteral("api"), QStringLiteral("muteVideo"));
    message.insert(QStringLiteral("actorId"), actorId);
    message.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    message.insert(QStringLiteral("muted"), muted ? 1 : 0);
    if (!mCanSendStream)
        return;
    const QString text = Json::mapToString(message);
    qDebug().noquote() << "DefaultStreamSession::muteRemoteVideo:" + loggedMessage(text);
    signalling()->sendToUserBoth(text, actorId);
}

void DefaultStreamSession::sendVolumeIndication(const QString &actorId, int volume, const QString &targetUserId)
{
    if (!passesCommonGuard())
        return;
    sendLowQuality(QStringLiteral("netquality"),
                   {{QStringLiteral("api"), QStringLiteral("volumeIndication")},
                    {QStringLiteral("actorId"), actorId},
                    {QStringLiteral("volume"), volume},
                    {QStringLiteral("version"), QStringLiteral("1.0")}},
                   targetUserId, "sendVolumeIndication");
}

bool DefaultStreamSession::isSendEnabled() const
{
    return mCanSendStream;
}

void DefaultStreamSession::sendVideoAspectRatio(const QString &streamId, int width, int height)
{
    if (!passesCommonGuard())
        return;
    // "videoApsectRatio" (sic) is the name the receivers know.
    sendToUser({{QStringLiteral("api"), QStringLiteral("videoApsectRatio")},
                {QStringLiteral("streamId"), streamId},
                {QStringLiteral("width"), width},
                {QStringLiteral("height"), height},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               QString(), "sendVideoAspectRatio");
}

void DefaultStreamSession::enableTalk(bool enabled, const QString &targetUserId)
{
    if (!passesCommonGuard())
        return;
    sendToUser({{QStringLiteral("api"), QStringLiteral("enableTalk")},
                {QStringLiteral("enabled"), enabled ? 1 : 0},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               targetUserId, "enableTalk");
}

void DefaultStreamSession::rejectTalk(const QString &reason)
{
    if (!passesCommonGuard())
        return;
    const StreamSignalling::SessionInfo own = signalling()->sessionInfo();
    // Written through the JSON writer: a quote in the own name cannot break the text.
    sendToUser({{QStringLiteral("api"), QStringLiteral("rejectTalk")},
                {QStringLiteral("reason"), reason},
                {QStringLiteral("actorId"), own.actorId},
                {QStringLiteral("actorName"), own.actorName},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               messageTarget(), "rejectTalk");
}

void DefaultStreamSession::pingStreamTalker(const QString &actorId)
{
    if (!passesCommonGuard())
        return;
    sendLowQuality(QStringLiteral("streamtalker"),
                   {{QStringLiteral("api"), QStringLiteral("pingStreamTalker")},
                    {QStringLiteral("actorId"), actorId},
                    {QStringLiteral("version"), QStringLiteral("1.0")}},
                   actorId, "pingStreamTalker");
}

void DefaultStreamSession::streamTalkerAck(const QString &actorId, bool talking)
{
    if (!passesCommonGuard())
        return;
    sendLowQuality(QStringLiteral("streamtalker"),
                   {{QStringLiteral("api"), QStringLiteral("streamTalkerAck")},
                    {QStringLiteral("actorId"), actorId},
                    {QStringLiteral("talking"), talking ? 1 : 0},
                    {QStringLiteral("version"), QStringLiteral("1.0")}},
                   messageTarget(), "streamTalkerAck");
}

void DefaultStreamSession::notifyChangeStreamService(const QString &serviceName, const QString &targetUserId)
{
    sendServiceChange(QStringLiteral("notifyChangeStreamService"), serviceName, targetUserId);
}

void DefaultStreamSession::notifyChangeStreamServiceAck(const QString &serviceName, const QString &targetUserId)
{
    sendServiceChange(QStringLiteral("notifyChangeStreamServiceAck"), serviceName, targetUserId);
}

void DefaultStreamSession::sendServiceChange(const QString &api, const QString &serviceName,
                                             const QString &targetUserId)
{
    if (!passesCommonGuard())
        return;
    sendToUser({{QStringLiteral("api"), api},
                {QStringLiteral("serviceName"), serviceName},
                {QStringLiteral("fromActorId"), signalling()->sessionInfo().actorId},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               targetUserId, "notifyChangeStreamService");
}

void DefaultStreamSession::sendDeviceCheckCommand(const QString &commandJson, const QString &targetUserId)
{
    if (!passesCommonGuard())
        return;
    // The command goes in as a JSON value, so a broken text can never inject members.
    QJsonValue command;
    if (!Json::parseValue(commandJson.toUtf8(), &command)) {
        qWarning().noquote() << "[ERROR] DefaultStreamSession::sendDeviceCheckCommand: the command is no JSON value:"
                             << loggedMessage(commandJson);
        return;
    }
    const StreamSignalling::SessionInfo own = signalling()->sessionInfo();
    sendToUser({{QStringLiteral("api"), QStringLiteral("checkDevices")},
                {QStringLiteral("command"), command.toVariant()},
                {QStringLiteral("actorId"), own.actorId},
                {QStringLiteral("actorType"), own.actorType},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               targetUserId, "sendDeviceCheckCommand");
}

void DefaultStreamSession::sendInteractiveCommand(const QString &cmd, const QString &id, const QString &content,
                                                  int time, int begin)
{
    if (!passesCommonGuard())
        return;
    const QVariantMap command = {{QStringLiteral("cmd"), cmd},
                                 {QStringLiteral("id"), id},
                                 {QStringLiteral("args"), QVariantMap{{QStringLiteral("content"), content},
                                                                      {QStringLiteral("time"), QString::number(time)},
                                                                      {QStringLiteral("begin"), begin}}}};
    sendToUser({{QStringLiteral("api"), QStringLiteral("onlineRead")},
                {QStringLiteral("command"), command},
                {QStringLiteral("version"), QStringLiteral("1.0")}},
               QString(), "sendInteractiveCommand");
}

void DefaultStreamSession::sendMirrorCommand(bool mirror)
{
    if (isCurrentExperienceLesson())
        return;
    const QString text =
        Json::mapToString({{QStringLiteral("api"), QStringLiteral("bmirror")}, {QStringLiteral("value"), mirror ? 1 : 0}});
    qDebug().noquote() << "DefaultStreamSession::sendMirrorCommand:" + text;
    signalling()->sendToUser(text, QString());
}

void DefaultStreamSession::removeStreamSessionMemoment(const QString &streamUrl)
{
    if (isCurrentExperienceLesson())
        return;
    if (streamSessionMemento->mLocalStreams.remove(streamUrl) == 0) {
        // removeStream's line on purpose: both withdraw a local stream, and the log names one event.
        qDebug() << "DefaultStreamSession::removeStream: stream has removed";
        return;
    }
    streamSessionMemento->removeStreamDeviceStatus(streamUrl);
}
