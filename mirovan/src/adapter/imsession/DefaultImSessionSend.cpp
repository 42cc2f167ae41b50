// The sending side of the classroom session: gates, queues and the messages it builds. Every
// text value placed in a template is escaped, so a quote in a name or an id cannot break the
// message or add members; embedded commands must themselves be JSON.
#include "adapter/imsession/DefaultImSession.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "logtext/LoggedMessage.h"
#include "model/SmallClassGroupManager.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Messages kept for later beyond this are dropped: a class that never starts must not grow them
// without end.
constexpr int kMaxPendingMessages = 1000;

// Whether the text is one JSON value (an object, a quoted text, a number...).
bool isJsonValue(const QString &text)
{
    return Json::parseValue(text.toUtf8());
}

QString esc(const QString &text)
{
    return escapeJsonString(text);
}

// Replaces %1..%n in one pass, so a value that itself holds "%2" stays as it is.
QString fill(const QString &templ, const QStringList &values)
{
    QString out;
    out.reserve(templ.size() + 64);
    for (int i = 0; i < templ.size(); ++i) {
        if (templ.at(i) == QLatin1Char('%') && i + 1 < templ.size() && templ.at(i + 1).isDigit()) {
            int end = i + 1;
            while (end < templ.size() && templ.at(end).isDigit())
                ++end;
            const int number = templ.midRef(i + 1, end - i - 1).toInt();
            if (number >= 1 && number <= values.size()) {
                out += values.at(number - 1);
                i = end - 1;
                continue;
            }
        }
        out += templ.at(i);
    }
    return out;
}

// Builds a message around an embedded JSON text; an invalid one is logged and nothing is built,
// so peers never get a message that is not JSON.
QString withEmbedded(const QString &templ, const QString &embedded, const char *operation)
{
    if (!isJsonValue(embedded)) {
        qWarning().noquote() << QString::fromLatin1(operation) + ": not JSON, dropped:" + embedded;
        return QString();
    }
    return fill(templ, {embedded});
}

} // namespace

void DefaultImSession::send(const QString &message, const QString &targetUserId, bool noServerCache)
{
    if (!isOpen() || isCurrentExperienceLesson() || message.isEmpty())
        return;
    if (mSendObserver) {
        mSendObserver(message, targetUserId);
        return;
    }
    MsgChannelManager::instance()->sendStreamMsg(message, targetUserId, noServerCache);
}

void DefaultImSession::sendBoth(const QString &message, const QString &targetUserId)
{
    if (isCurrentExperienceLesson())
        return;
    send(message, targetUserId, false);
    // Parented to the session rather than left unowned, so Qt ownership deletes it with the session.
    if (!mBypassManager)
        mBypassManager = new ByPassChannelManager(this);
    mBypassManager->send(message);
}

void DefaultImSession::sendAfterJoin(const QString &message, const QString &targetUserId)
{
    if (isJoined() && mSendEnabled && !isCurrentExperienceLesson())
        send(message, targetUserId, false);
}

void DefaultImSession::sendBothAfterJoin(const QString &message, const QString &targetUserId)
{
    if (isJoined() && mSendEnabled && !isCurrentExperienceLesson())
        sendBoth(message, targetUserId);
}

void DefaultImSession::sendStreamMessage(const QString &message, const QString &targetUserId, bool noServerCache)
{
    if (isJoined() && mStarted && !isCurrentExperienceLesson())
        send(message, targetUserId, noServerCache);
}

void DefaultImSession::sendOrQueueStreamMessage(const QString &message, const QString &targetUserId)
{
    if (isCurrentExperienceLesson())
        return;
    if (isJoined() && mStarted)
        send(message, targetUserId, false);
    else
        enqueue(mPendingStreamMsgs, message, targetUserId);
}

void DefaultImSession::sendRawMessage(const QString &message, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson() || message.isEmpty())
        return;
    if (isJoined())
        send(message, targetUserId, false);
    else
        enqueue(mPendingStreamMsgs, message, targetUserId);
}

void DefaultImSession::sendStreamMessageBoth(const QString &message, const QString &targetUserId)
{
    if (isJoined() && mStarted && !isCurrentExperienceLesson())
        sendBoth(message, targetUserId);
}

void DefaultImSession::sendClassMessage(const QString &message, const QString &targetUserId)
{
    if (isOpen() && !isCurrentExperienceLesson() && canSendClassMessage())
        send(message, targetUserId, false);
}

void DefaultImSession::sendOrQueueClassMessage(const QString &message, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    if (canSendClassMessage())
        send(message, targetUserId, false);
    else
        enqueue(mPendingClassMsgs, message, targetUserId);
}

void DefaultImSession::sendOrQueueClassMessageBoth(const QString &message, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    if (canSendClassMessage())
        sendBoth(message, targetUserId);
    else
        enqueue(mPendingClassMsgs, message, targetUserId);
}

void DefaultImSession::sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId)
{
    if (isJoined() && mStarted && !isCurrentExperienceLesson())
        MsgChannelManager::instance()->sendLowQualityMsg(type, message, targetUserId);
}

void DefaultImSession::sendToUser(const QString &message, const QString &targetUserId)
{
    if (isJoined() && mStarted && !targetUserId.isEmpty() && !isCurrentExperienceLesson())
        send(message, targetUserId, false);
}

void DefaultImSession::sendOrQueueBuiltClassMessage(const QString &message, const QString &targetUserId,
                                                    const QString &stateApi)
{
    if (message.isEmpty())
        return;
    if (canSendClassMessage())
        send(message, targetUserId, false);
    else
        enqueue(mPendingClassMsgs, message, targetUserId, stateApi);
}

void DefaultImSession::enqueue(Pending &pending, const QString &message, const QString &targetUserId,
                               const QString &stateApi)
{
    if (!stateApi.isEmpty()) {
        for (auto &item : pending) {
            if (item.second == targetUserId && Json(item.first).getString(QStringLiteral("api")) == stateApi) {
                item.first = message;
                return;
            }
        }
    }
    if (pending.size() >= kMaxPendingMessages) {
        qWarning().noquote() << "DefaultImSession: the queue of unsent messages is full, dropped:" + message.left(300);
        return;
    }
    pending.append({message, targetUserId});
}

void DefaultImSession::sendVirovovuColor(const QString &targetUserId, QRgb color)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    // Written unsigned, not signed: the receiver reads the colour back as an unsigned 32-bit number.
    sendOrQueueBuiltClassMessage(
        QStringLiteral("{\"api\":\"setVirovovuColor\", \"color\": %1, \"version\": 1}").arg(quint32(color)),
        targetUserId, QStringLiteral("setVirovovuColor"));
}

void DefaultImSession::sendSlideVisible(bool visible)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    sendOrQueueBuiltClassMessage(QStringLiteral("{\"api\":\"setSlideVisible\", \"visible\": %1}").arg(visible ? 1 : 0),
                                 QString(), QStringLiteral("setSlideVisible"));
}

void DefaultImSession::sendOnlineDocCmd(const QString &command, const QString &targetUserId, bool direct)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    qDebug().noquote()
        << QStringLiteral("send online document command, cmd=%1, targetUserId=%2").arg(command, loggedMessage(targetUserId));
    const QString message =
        withEmbedded(QStringLiteral("{\"api\":\"onlineDoc\", \"command\": %1, \"version\": \"1.0\"}"), command,
                     "DefaultImSession::sendOnlineDocCmd");
    if (message.isEmpty())
        return;
    if (canSendClassMessage())
        send(message, targetUserId, direct);
    else if (!direct)
        enqueue(mPendingClassMsgs, message, targetUserId);
}

void DefaultImSession::sendOnlineTestCmd(const QString &command, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    qDebug().noquote()
        << QStringLiteral("send online test command, cmd=%1, targetUserId=%2").arg(command, loggedMessage(targetUserId));
    sendOrQueueBuiltClassMessage(
        withEmbedded(QStringLiteral("{\"api\":\"onlineTest\", \"command\": %1, \"version\": \"1.0\"}"), command,
                     "DefaultImSession::sendOnlineTestCmd"),
        targetUserId);
}

void DefaultImSession::sendOnlineDocCmdDirect(const QString &command, const QString &targetUserId)
{
    if (isCurrentExperienceLesson())
        return;
    qDebug().noquote()
        << QStringLiteral("send online document command, cmd=%1, targetUserId=%2").arg(command, loggedMessage(targetUserId));
    const QString message =
        withEmbedded(QStringLiteral("{\"api\":\"onlineDoc\", \"command\": %1, \"version\": \"1.0\"}"), command,
                     "DefaultImSession::sendOnlineDocCmdDirect");
    if (message.isEmpty())
        return;
    if (mStarted)
        send(message, targetUserId, false);
    else
        enqueue(mPendingClassMsgs, message, targetUserId);
}

void DefaultImSession::sendWorkingspace(int width, int height)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    const QString message =
        QStringLiteral("{\"api\":\"workingspace\", \"width\": %1, \"height\": %2, \"version\": \"1.0\"}")
            .arg(width)
            .arg(height);
    qDebug().noquote() << "DefaultImSession::sendWorkingsapce: width=" + QString::number(width) +
                              ",height=" + QString::number(height);
    mStateMsgs.insert(QStringLiteral("workingspace"), message);
    if (canSendStreamMessage())
        send(message, QString(), false);
    else
        enqueue(mPendingClassMsgs, message, QString(), QStringLiteral("workingspace"));
}

void DefaultImSession::sendUserState(const QString &actorId, const QString &states, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson() || !canSendStreamMessage())
        return;
    if (!isJsonValue(states)) {
        qWarning().noquote() << "DefaultImSession::sendUserState: not JSON, dropped:" + states;
        return;
    }
    const QString message =
        fill(QStringLiteral("{\"api\":\"userState\", \"actorId\": \"%1\",  \"states\": %2, \"version\": \"1.0\"}"),
             {esc(actorId), states});
    qDebug().noquote() << "DefaultImSession::sendUserState:" + message;
    ClientContext *context = ClientContext::instance();
    const bool largeClass = context && context->getClassMode() == 3;
    send(message, targetUserId.isEmpty() && largeClass ? smallClassTarget() : targetUserId, false);
}

void DefaultImSession::sendTimerCmd(const QString &command, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson() || !canSendStreamMessage())
        return;
    qDebug().noquote()
        << QStringLiteral("DefaultImSession::sendTimerCmd: cmd=%1, targetUserId=%2").arg(command, loggedMessage(targetUserId));
    send(withEmbedded(QStringLiteral("{\"api\":\"timer\", \"command\": %1, \"version\": \"1.0\"}"), command,
                      "DefaultImSession::sendTimerCmd"),
         targetUserId, false);
}

void DefaultImSession::sendResponderCmd(const QString &command, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson() || !canSendStreamMessage())
        return;
    qDebug().noquote()
        << QStringLiteral("DefaultImSession::sendResponderCmd: cmd=%1, targetUserId=%2").arg(command, loggedMessage(targetUserId));
    send(withEmbedded(QStringLiteral("{\"api\":\"responder\", \"command\": %1, \"version\": \"1.0\"}"), command,
                      "DefaultImSession::sendResponderCmd"),
         targetUserId, false);
}

void DefaultImSession::sendSyncStateRequest(const QString &command, const QString &targetUserId)
{
    if (!isOpen() || isCurrentExperienceLesson() || !canSendStreamMessage())
        return;
    qDebug().noquote()
        << QStringLiteral("DefaultImSession::sendSyncStateRequest: cmd=%1, targetUserId=%2").arg(command, loggedMessage(targetUserId));
    send(withEmbedded(QStringLiteral("{\"api\":\"reqsyncstate\", \"command\": %1, \"version\": \"1.0\"}"), command,
                      "DefaultImSession::sendSyncStateRequest"),
         targetUserId, false);
}

void DefaultImSession::sendLargeClassSignIn(const QString &teacherId, const QString &signInId, int duration)
{
    if (!isOpen() || isCurrentExperienceLesson() || !mStarted)
        return;
    const QString command =
        fill(QStringLiteral("{\"cmd\":\"start\",\"id\":\"%1\",\"teacherId\":\"%2\",\"duration\":%3}"),
             {esc(signInId), esc(teacherId), QString::number(duration)});
    const QString message =
        fill(QStringLiteral("{\"api\":\"signIn\", \"command\": %1, \"version\": \"1.0\"}"), {command});
    qDebug().noquote() << "DefaultImSession::sendLargeClassSignIn: msg=" + message;
    send(message, QString(), false);
}

void DefaultImSession::sendLargeClassSignOut(const QString &teacherId, const QString &signInId, int duration)
{
    if (!isOpen() || isCurrentExperienceLesson() || !mStarted)
        return;
    const QString command =
        fill(QStringLiteral("{\"cmd\":\"finish\",\"id\":\"%1\",\"teacherId\":\"%2\",\"duration\":%3}"),
             {esc(signInId), esc(teacherId), QString::number(duration)});
    const QString message =
        fill(QStringLiteral("{\"api\":\"signOut\", \"command\": %1, \"version\": \"1.0\"}"), {command});
    qDebug().noquote() << "DefaultImSession::sendLargeClassSignOut: msg=" + message;
    send(message, QString(), false);
}

void DefaultImSession::sendSmallClassGroupInfo(bool first)
{
    if (!isOpen() || isCurrentExperienceLesson() || !mStarted)
        return;
    QJsonArray data;
    for (const SmallClassGroup *group : SmallClassGroupManager::instance()->groups()) {
        QJsonArray users;
        for (const QString &id : group->members)
            users.append(id.toLongLong());
        data.append(QJsonObject{{QStringLiteral("group_id"), group->groupId.toLongLong()},
                                {QStringLiteral("group_name"), group->groupName},
                                {QStringLiteral("group_users"), users},
                                {QStringLiteral("total_num"), group->totalNum}});
    }
    const QJsonObject object{{QStringLiteral("api"), QStringLiteral("group")},
                             {QStringLiteral("first"), first ? QStringLiteral("true") : QStringLiteral("false")},
                             {QStringLiteral("version"), QStringLiteral("1.0")},
                             {QStringLiteral("data"), data}};
    const QString message = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    qDebug().noquote() << "DefaultImSession::sendSmallClassGroupInfo: msg=" + message;
    send(message, QString(), false);
}

QString DefaultImSession::groupIdText() const
{
    ClientContext *context = ClientContext::instance();
    const QString groupId = context ? context->groupId() : QString();
    return groupId.isEmpty() ? QString() : mRoomId + QLatin1Char('_') + groupId;
}

QStringList DefaultImSession::joinValues() const
{
    ClientContext *context = ClientContext::instance();
    return {esc(mActorId),
            esc(mActorName),
            esc(mActorType),
            esc(mAppId),
            esc(mRoomId),
            esc(context ? context->getStreamService() : QString()),
            esc(context ? context->getSupportedStreamServices() : QString()),
            esc(groupIdText()),
            esc(context ? context->groupName() : QString()),
            QStringLiteral("windows"),
            QString::number(mActorType == QLatin1String("teacher") ? 2 : 4)};
}

QString DefaultImSession::joinMessage() const
{
    return fill(QStringLiteral("{\"api\":\"join\", \"actorId\": \"%1\", \"actorName\": \"%2\", \"actorType\": \"%3\", "
                               "\"appId\": \"%4\", \"roomId\": \"%5\", \"streamService\": \"%6\",  "
                               "\"supportStreamServices\": \"%7\", \"groupId\": \"%8\", \"groupName\": \"%9\",  "
                               "\"canTalk\": 1,  \"clientType\": \"%10\",  \"version\": %11 }"),
                joinValues());
}

QString DefaultImSession::rejoinMessage() const
{
    ClientContext *context = ClientContext::instance();
    return fill(QStringLiteral("{\"api\":\"join\", \"actorId\": \"%1\", \"actorName\": \"%2\", \"actorType\": \"%3\", "
                               "\"appId\": \"%4\", \"roomId\": \"%5\", \"groupId\": \"%6\", \"groupName\": \"%7\", "
                               "\"for\": \"rejoin\", \"version\": 1, \"canTalk\": 1 }"),
                {esc(mActorId), esc(mActorName), esc(mActorType), esc(mAppId), esc(mRoomId), esc(groupIdText()),
                 esc(context ? context->groupName() : QString())});
}

QString DefaultImSession::joinAckMessage() const
{
    return fill(
        QStringLiteral("{\"api\":\"joinAck\", \"actorId\": \"%1\", \"actorName\": \"%2\", \"actorType\": \"%3\", "
                       "\"appId\": \"%4\", \"roomId\": \"%5\", \"streamService\": \"%6\", "
                       "\"supportStreamServices\": \"%7\",  \"groupId\": \"%8\", \"groupName\": \"%9\",  "
                       "\"clientType\": \"%10\",  \"version\": %11 }"),
        joinValues());
}

QString DefaultImSession::leaveMessage() const
{
    return fill(QStringLiteral("{\"api\":\"leave\", \"actorId\": \"%1\", \"appId\": \"%2\", \"roomId\": \"%3\", "
                               "\"version\": 1, \"actorType\": \"%4\"}"),
                {esc(mActorId), esc(mAppId), esc(mRoomId), esc(mActorType)});
}
