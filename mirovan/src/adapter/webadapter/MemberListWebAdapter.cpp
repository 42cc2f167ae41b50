/*
 * Carries commands from the member list page to the online-list communicator and the notification
 * centre, and runs scripts against window.stuList to bring client events back to the page. A talk
 * invitation crosses both directions: setAudioAndVideoAuth notes the student and the time in
 * m_pendingTalkRequests, and updateUserStreamAuthorization later takes the entry out to report the
 * outcome and the waiting time. Mute commands go to the communicator, except in an experience
 * lesson, where the result is signalled locally and a whole-class permission is kept in a table
 * shared by the process. The tips of the talk flow pass through reportTalkTip, which both signals
 * and reports them.
 */
#include "adapter/webadapter/MemberListWebAdapter.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QTimer>

namespace {

// Looked up afresh for each request instead of being held in a member. The callers here test the
// result for null and then send nothing.
OnlineListCommunicator *communicator()
{
    return MsgChannelManager::instance()->getOnlineListCommunicator();
}

// The table is created on first use and belongs to no adapter, so a stored permission outlives the
// adapter that wrote it. Nothing here removes entries: a class keeps its last value until the
// process ends.
QHash<QString, bool> &experiencePermissions()
{
    static QHash<QString, bool> permissions;
    return permissions;
}

} // namespace

MemberListWebAdapter::MemberListWebAdapter(WebKitView *view, const QString &name) : WebAdapter(view, name)
{
    // The timer is the adapter's child and goes with it. It repeats, and its first tick comes a
    // full interval after construction, so an earlier list has to be asked for through
    // getUserList.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &MemberListWebAdapter::onRefreshStudentList);
    m_refreshTimer->start();
}

void MemberListWebAdapter::storeExperienceChatPermission(const QString &classId, bool allowed)
{
    experiencePermissions().insert(classId, allowed);
}

// The return value says whether something is stored, and the permission itself comes out through
// allowed. On false, allowed is left untouched, so a caller has to check the result or preset the
// variable.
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
    qDebug() << "MemberListWebAdapter::getUserList";
    if (OnlineListCommunicator *list = communicator())
        list->sendOnlineMemberListReq(0, OnlineListCommunicator::kOnlinePageSize);
    // Emitted even when there was no communicator to send through, so a listener cannot take it as
    // proof that a list has arrived.
    emit signal_readyToRefresh();
}

void MemberListWebAdapter::onRefreshStudentList()
{
    if (OnlineListCommunicator *list = communicator())
        list->sendOnlineMemberListReq(0, OnlineListCommunicator::kOnlinePageSize);
}

void MemberListWebAdapter::searchMembers(QString searchStr)
{
    qDebug().noquote() << "MemberListWebAdapter::searchMembers:" << loggedMessage(searchStr);
    if (OnlineListCommunicator *list = communicator())
        list->sendSearchMembersReq(percentDecodeText(searchStr));
}

void MemberListWebAdapter::setMsgAuth(QString cmd)
{
    qDebug().noquote() << "MemberListWebAdapter::setMsgAuth cmd - " + loggedMessage(cmd);
    // The page writes flags and ids either as texts or as JSON values; both read as the same text.
    Json command(cmd);
    const QString toAll = command.getString(QStringLiteral("toAll"));
    const QString uid = command.getString(QStringLiteral("uid"));
    const QString mute = command.getString(QStringLiteral("mute"));
    // Exactly "false" lifts the mute, and any other text sets it. In the same way only toAll
    // "true" addresses the whole class, as target "0". For example, toAll "true" with mute "false"
    // becomes target "0" and operation "disable".
    const QString operation = mute == QLatin1String("false") ? QStringLiteral("disable") : QStringLiteral("enable");
    const QString target = toAll == QLatin1String("true") ? QStringLiteral("0") : uid;
    OnlineListCommunicator *list = communicator();
    if (!list)
        return;
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    // Without a current class or user the command takes the communicator's path below. Here only a
    // whole-class command is stored, and since "disable" lifts the mute it is stored as true.
    if (entry && context->getCurrentUser() && entry->isExperienceLesson()) {
        // No chat server in an experience lesson: the result is at once, and kept for the class. The
        // local store keeps nothing of it, so it is kept in memory for the member list's reload instead.
        if (target == QLatin1String("0"))
            storeExperienceChatPermission(entry->getClassUniqueId(), operation == QLatin1String("disable"));
        emit list->sigUnspeakOpResult(target, operation, 1);
        return;
    }
    list->unspeakOperate(target, operation);
    qDebug().noquote() << "-- unspeak opt " + loggedMessage(target) << operation;
}

// The pending table decides which tip is reported. With nothing pending for student 7, type 1
// records an invitation and reports 1010; a second command for 7 before any result, whatever its
// type, removes the entry and reports 1012. The stream control signal carries the requested type
// in both cases.
void MemberListWebAdapter::setAudioAndVideoAuth(QString cmd)
{
    if (cmd.isEmpty())
        return;
    SensorsReportManager::instance()->track(QStringLiteral("PC_Lianmai_Click"));
    qDebug().noquote() << "MemberListWebAdapter::setAudioAndVideoAuth:" << loggedMessage(cmd);
    Json command(cmd);
    const QString uid = command.getString(QStringLiteral("uid"));
    const int requested = command.getInt(QStringLiteral("type"));
    // A negative type names no stream: it ends the talk as 0 does, never reaching the stream control.
    const StreamType type = requested > 0 ? StreamTypeVideoAudio : StreamTypeNone;
    // After the page's call has returned.
    QTimer::singleShot(0, this, [uid, type] { emit NotificationCenter::instance()->signal_controlUserStream(uid, type); });
    const QString typeText = QString::number(int(type));
    // An invitation without a result ends with the next command for the same student.
    if (m_pendingTalkRequests.remove(uid) == 0 && type != StreamTypeNone) {
        m_pendingTalkRequests.insert(uid, QDateTime::currentDateTime());
        reportTalkTip(QStringLiteral("1010"), QStringLiteral("lianmaiStu"),
                      {{QStringLiteral("guestid"), uid}, {QStringLiteral("way"), QStringLiteral("manual")},
                       {QStringLiteral("type"), typeText}},
                      QStringLiteral("lianmaiStu:%1,type:%2").arg(uid, typeText), 0);
        return;
    }
    // Reached with a type of 0 or below, or when an invitation for this student was still pending.
    reportTalkTip(QStringLiteral("1012"), QStringLiteral("end_lianmaiStu"),
                  {{QStringLiteral("guestid"), uid}, {QStringLiteral("reason"), QStringLiteral("1")},
                   {QStringLiteral("type"), typeText}},
                  QStringLiteral("end_lianmaiStu:%1,type:%2").arg(uid, typeText), 0);
}

// Pending invitations stay as they are when talking is switched off; clearPendingTalkRequests is
// the separate call that drops them.
void MemberListWebAdapter::enableStreamTalk(bool enabled)
{
    qDebug() << "MemberListWebAdapter::enableStreamTalk:enabled=" << enabled;
    emit NotificationCenter::instance()->signal_enableStreamTalk(enabled);
    const QString state = enabled ? QStringLiteral("on") : QStringLiteral("off");
    reportTalkTip(QStringLiteral("1009"), QStringLiteral("lianmai_switch"), {{QStringLiteral("btn_name"), state}},
                  QStringLiteral("lianmai_switch:") + state, 0);
}

void MemberListWebAdapter::updateUserStreamAuthorization(QString userId, StreamType type)
{
    qDebug().noquote() << "MemberListWebAdapter::updateUserStreamAuthorization:userId=" + loggedMessage(userId) +
                              ", streamType=" + QString::number(int(type));
    // The id is escaped because it stands inside a quoted script text. Both values go through a
    // single arg call, so a "%2" within the id is not taken for a place marker.
    evaluateJavaScript(QStringLiteral("window.stuList.setAudioAndVedioInfo(JSON.stringify({'uid':'%1', 'type':%2}))")
                           .arg(escapeScriptText(userId), QString::number(int(type))));
    // The page hears of each change, but the tips below answer only an invitation that is still
    // pending.
    const auto invited = m_pendingTalkRequests.constFind(userId);
    if (invited == m_pendingTalkRequests.constEnd())
        return;
    // In milliseconds. The time must be read before the removal, which invalidates the iterator.
    const qint64 duration = invited.value().msecsTo(QDateTime::currentDateTime());
    m_pendingTalkRequests.remove(userId);
    const bool failed = type == StreamTypeNone;
    const QString typeText = QString::number(int(type));
    reportTalkTip(QStringLiteral("1011"), QStringLiteral("lianmaiStu_ret"),
                  {{QStringLiteral("guestid"), userId}, {QStringLiteral("way"), QStringLiteral("manual")},
                   {QStringLiteral("duration"), QString::number(duration)}, {QStringLiteral("type"), typeText}},
                  QStringLiteral("lianmaiStu_ret:%1,type:%2").arg(userId, typeText), failed ? 1 : 0);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Lianmai_Status_Click"),
        {{QStringLiteral("lianmai_status"), failed ? QStringLiteral("fail") : QStringLiteral("success")}});
}

void MemberListWebAdapter::reportTalkTip(const QString &code, const QString &event, const QMap<QString, QString> &params,
                                         const QString &message, int failed)
{
    // Listeners of the signal get the failed flag as one more parameter, while reportUserOpt takes
    // it as an argument of its own and receives the params unchanged.
    QMap<QString, QString> reported = params;
    reported.insert(QStringLiteral("failed"), QString::number(failed));
    emit signal_talkReported(code, event, reported, message);
    reportUserOpt(QStringLiteral("media"), code, event, params, message, failed);
}

void MemberListWebAdapter::updateUserHandupState(QString userId, bool handup)
{
    qDebug().noquote() << "MemberListWebAdapter::updateUserHandupState:userId=" + loggedMessage(userId) + ", handup="
                       << handup;
    // The state goes over as the quoted text 'true' or 'false', unlike notifyStreamTalk, which
    // passes a bare script boolean.
    evaluateJavaScript(QStringLiteral("window.stuList.setStudentHandupStatus(JSON.stringify({'uid':'%1', 'handup':'%2'}))")
                           .arg(escapeScriptText(userId), handup ? QStringLiteral("true") : QStringLiteral("false")));
}

void MemberListWebAdapter::notifyStreamTalk(bool enabled)
{
    evaluateJavaScript(QStringLiteral("window.stuList.notifyStreamTalk(%1)").arg(enabled ? "true" : "false"));
}
