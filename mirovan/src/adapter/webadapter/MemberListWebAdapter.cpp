#include "adapter/webadapter/MemberListWebAdapter.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/utility/Utility.h"
#include "view/chatviews/OnlineListCommunicator.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

OnlineListCommunicator *communicator()
{
    return MsgChannelManager::instance()->getOnlineListCommunicator();
}

QHash<QString, bool> &experiencePermissions()
{
    static QHash<QString, bool> permissions;
    return permissions;
}

// A command value as text: the page writes flags and numbers either way.
QString jsonText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString();
}

} // namespace

MemberListWebAdapter::MemberListWebAdapter(QWebView *view, const QString &name) : WebAdapter(view, name)
{
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &MemberListWebAdapter::onRefreshStudentList);
    m_refreshTimer->start();
}

void MemberListWebAdapter::storeExperienceChatPermission(const QString &classId, bool allowed)
{
    experiencePermissions().insert(classId, allowed);
}

bool MemberListWebAdapter::experienceChatPermission(const QString &classId, bool &allowed)
{
    auto it = experiencePermissions().constFind(classId);
    if (it == experiencePermissions().constEnd())
        return false;
    allowed = *it;
    return true;
}

void MemberListWebAdapter::getUserList()
{
    if (OnlineListCommunicator *list = communicator())
        list->sendOnlineMemberListReq(0, OnlineListCommunicator::kOnlinePageSize);
    emit signal_readyToRefresh();
}

void MemberListWebAdapter::onRefreshStudentList()
{
    if (OnlineListCommunicator *list = communicator())
        list->sendOnlineMemberListReq(0, OnlineListCommunicator::kOnlinePageSize);
}

void MemberListWebAdapter::searchMembers(QString searchStr)
{
    if (OnlineListCommunicator *list = communicator())
        list->sendSearchMembersReq(searchStr);
}

void MemberListWebAdapter::setMsgAuth(QString cmd)
{
    const QJsonObject command = QJsonDocument::fromJson(cmd.toUtf8()).object();
    const bool toAll = jsonText(command.value(QStringLiteral("toAll"))) == QLatin1String("true");
    const QString target = toAll ? QStringLiteral("0") : jsonText(command.value(QStringLiteral("uid")));
    const QString operation = jsonText(command.value(QStringLiteral("mute"))) == QLatin1String("false")
                                  ? QStringLiteral("disable")
                                  : QStringLiteral("enable");
    qInfo().noquote() << "MemberListWebAdapter::setMsgAuth:" << target << operation;
    if (target.isEmpty())
        return;
    OnlineListCommunicator *list = communicator();
    ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    if (entry && entry->isExperienceLesson()) {
        // No chat server in an experience lesson: the result is at once, and kept for the class.
        if (target == QLatin1String("0"))
            storeExperienceChatPermission(entry->getClassUniqueId(), operation == QLatin1String("disable"));
        if (list)
            emit list->sigUnspeakOpResult(target, operation, 1);
        return;
    }
    if (list)
        list->unspeakOperate(target, operation);
}

void MemberListWebAdapter::setAudioAndVideoAuth(QString cmd)
{
    const QJsonObject command = QJsonDocument::fromJson(cmd.toUtf8()).object();
    const QString uid = jsonText(command.value(QStringLiteral("uid")));
    const int type = jsonText(command.value(QStringLiteral("type"))).toInt();
    if (uid.isEmpty())
        return;
    emit NotificationCenter::instance()->signal_controlUserStream(uid, type > 0 ? StreamTypeVideoAudio : StreamTypeNone);
}

void MemberListWebAdapter::enableStreamTalk(bool enabled)
{
    emit NotificationCenter::instance()->signal_enableStreamTalk(enabled);
    // Where the talk-switch report goes once reporting has it.
    qInfo().noquote() << "MemberListWebAdapter::enableStreamTalk:" << enabled;
}

void MemberListWebAdapter::updateUserStreamAuthorization(QString userId, StreamType type)
{
    evaluateJavaScript(QStringLiteral("window.stuList.setAudioAndVedioInfo(JSON.stringify({'uid':'%1', 'type':%2}))")
                           .arg(escapeScriptText(userId), QString::number(int(type))));
    if (type == StreamTypeNone)
        m_pendingTalkRequests.remove(userId);
    else
        m_pendingTalkRequests.insert(userId, QDateTime::currentDateTime());
}

void MemberListWebAdapter::updateUserHandupState(QString userId, bool handup)
{
    evaluateJavaScript(QStringLiteral("window.stuList.setStudentHandupStatus(JSON.stringify({'uid':'%1', 'handup':'%2'}))")
                           .arg(escapeScriptText(userId), handup ? QStringLiteral("true") : QStringLiteral("false")));
}

void MemberListWebAdapter::notifyStreamTalk(bool enabled)
{
    evaluateJavaScript(QStringLiteral("window.stuList.notifyStreamTalk(%1)").arg(enabled ? "true" : "false"));
}
