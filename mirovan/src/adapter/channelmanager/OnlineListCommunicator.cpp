/*
 * Turns calls from the member list into requests on the classroom channel, and turns the JSON that
 * comes back into typed signals. A list request passes through beginRequest, which either lets it
 * go or holds it for the next login. Replies then collect in m_pendingMembers until the range is
 * full, and deliverPending emits them on a later turn of the event loop. Member state changes take
 * a separate path, split by role into assistant, teacher and everyone else. The mute slots mostly
 * pass their arguments on as signals, and successful operations are also reported.
 */
#include "adapter/channelmanager/OnlineListCommunicator.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "model/UserManager.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace {

bool webDebug()
{
    // Only the exact text "true" turns on the extra logging; "1" or "True" leaves it off.
    return ClientContext::instance()->getConfigValue(QStringLiteral("enableWebDebug")) == QLatin1String("true");
}

// A number, or a text of decimal digits; anything else is the default.
int intOf(const QJsonValue &value, int fallback = 0)
{
    // A fraction is not rounded: toInt returns the fallback for 2.5. In the text branch "12" gives
    // 12 and "12a" gives the fallback.
    if (value.isDouble())
        return value.toInt(fallback);
    if (value.isString()) {
        bool ok = false;
        const int n = value.toString().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

// A text, or a whole number written out; anything else is empty.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Goes through qint64 because QString::number on a double keeps six significant digits:
    // 1234567 would become "1.23457e+06" and no longer match as an id.
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return QString();
}

// True only for 1 or the text "1".
bool flagOf(const QJsonValue &value)
{
    return (value.isDouble() && value.toDouble() == 1) || (value.isString() && value.toString() == QLatin1String("1"));
}

// Text that is not a JSON object yields an empty object, so callers need no error branch and their
// lookups fall back to defaults.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

OnlineMemberItem OnlineMemberItem::fromJson(const QJsonObject &object, const QString &idKey)
{
    // The id, name and avatar are taken only from JSON texts, while the numbers and flags also
    // accept their text form. A missing key leaves an empty text, 0 or false.
    OnlineMemberItem item;
    item.userId = object.value(idKey).toString();
    item.userName = object.value(QStringLiteral("username")).toString();
    item.avatar = object.value(QStringLiteral("avatar")).toString();
    item.device = intOf(object.value(QStringLiteral("device")));
    item.talkNum = intOf(object.value(QStringLiteral("talkNum")));
    item.canTalk = flagOf(object.value(QStringLiteral("canTalk")));
    item.handup = flagOf(object.value(QStringLiteral("handup")));
    return item;
}

OnlineListCommunicator::OnlineListCommunicator(QObject *parent) : CommunicatorBase(parent)
{
    // Registration lets both types be carried as signal arguments over queued connections.
    qRegisterMetaType<OnlineMemberItem>();
    qRegisterMetaType<QVector<OnlineMemberItem>>();
}

bool OnlineListCommunicator::beginRequest()
{
    // Set before the login check, so that a request made while logged out also counts as interest
    // in the list when onLoginStateChanged handles a later logout.
    m_requested = true;
    if (!loginState()) {
        m_pendingRequest = true;
        return false;
    }
    // Members left over from an unfinished range would otherwise count towards the new one and
    // complete it too early.
    m_pendingMembers.clear();
    m_pendingRequest = false;
    return true;
}

void OnlineListCommunicator::sendOnlineMemberListReq(int from, int to)
{
    if (!beginRequest())
        return;
    MsgChannelManager::instance()->sendOnlineMembeListReq(from, to);
    if (webDebug())
        qDebug().noquote() << "OnlineListCommunicator:sendOnlineMemberListReq";
}

void OnlineListCommunicator::sendMemberListReq()
{
    // The view is tested first, so without one nothing is marked as requested or held for the
    // login.
    if (!attachView() || !beginRequest())
        return;
    attachView()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("CONTROL.getOnlineList()"));
    qDebug().noquote() << "OnlineListCommunicator:sendMemberListReq";
}

void OnlineListCommunicator::sendSearchMembersReq(const QString &text)
{
    // Unlike a list request, a search made while logged out is dropped and not repeated after the
    // login.
    if (!loginState()) {
        qDebug().noquote() << "OnlineListCommunicator::sendSearchMembersReq:not login yet";
        return;
    }
    MsgChannelManager::instance()->sendLargeClassMemberSearchReq(text);
}

void OnlineListCommunicator::unspeakOperate(const QString &targetId, const QString &unspeak)
{
    adapterHost().chatUnspeakOperate(targetId, unspeak);
}

void OnlineListCommunicator::reset()
{
    CommunicatorBase::reset();
    // With both flags down, a later logout and login do not fetch the list again until someone
    // asks for it.
    m_pendingRequest = false;
    m_requested = false;
    m_pendingMembers.clear();
}

void OnlineListCommunicator::onLoginStateChanged(bool state)
{
    if (state) {
        // Whatever range was held, the first page, 0 to 50, is asked for. loginState() must
        // already be true here, or beginRequest simply holds the request again.
        if (m_pendingRequest)
            sendOnlineMemberListReq(0, kOnlinePageSize);
    } else if (m_requested) {
        // Once a list has been asked for, each logout arms a reload, so the next login refreshes
        // it.
        m_pendingRequest = true;
    }
}

void OnlineListCommunicator::slot_onRecvOnlineMemberData(QString dataArray)
{
    if (webDebug())
        qDebug().noquote() << "OnlineListCommunicator:onRecvOnlinMemberData" << loggedMessage(dataArray);
    // The raw reply reaches UserManager even after a logout; only the steps below depend on the
    // login.
    UserManager::instance()->setOnlineMemberData(dataArray);
    if (!loginState()) {
        qDebug().noquote() << "OnlineListCommunicator::onRecvOnlineMemberData error,already logout";
        return;
    }
    const QJsonObject reply = objectOf(dataArray);
    // Who is an assistant (and so may command the class) rests on the server's member roles only.
    for (const QJsonValue &member : reply.value(QStringLiteral("list")).toArray()) {
        const QJsonObject entry = member.toObject();
        // textOf lets ids and roles sent as numbers through as text, where toString() would give
        // an empty one.
        UserManager::instance()->noteServerMember(textOf(entry.value(QStringLiteral("userid"))),
                                                  textOf(entry.value(QStringLiteral("role"))), true);
    }
    adapterHost().setOnlineStudentCount(intOf(reply.value(QStringLiteral("onlinestudents"))));
    const int from = intOf(reply.value(QStringLiteral("from")), 0);
    const int to = intOf(reply.value(QStringLiteral("to")), kOnlinePageSize);
    // The end is exclusive: 50 to 100 expects 50 members. A reply without bounds counts as 0 to
    // 50.
    const int expected = to - from;
    for (const QJsonValue &element : reply.value(QStringLiteral("data")).toArray()) {
        // Each element is a text that itself holds JSON, hence the second parse. Elements that do
        // not parse to an object are skipped and do not count towards the expected size.
        const QJsonDocument member = QJsonDocument::fromJson(element.toString().toUtf8());
        if (!member.isObject())
            continue;
        m_pendingMembers.append(OnlineMemberItem::fromJson(member.object(), QStringLiteral("uid")));
    }
    const QString unspeakList = reply.value(QStringLiteral("unspeakList")).toString();
    // Members add up across replies: for 0 to 50, a first reply with 30 waits here and 20 more
    // trigger the delivery, with the mute list of that last reply.
    if (m_pendingMembers.size() < expected) {
        if (webDebug())
            qDebug().noquote() << "OnlineListCommunicator::onRecvOnlineMemberData:list empty";
        return;
    }
    // Listeners never get the list inside the slot that received the reply.
    QTimer::singleShot(0, this, [this, unspeakList] { deliverPending(unspeakList); });
}

void OnlineListCommunicator::deliverPending(const QString &unspeakList)
{
    QVector<OnlineMemberItem> members;
    // Emptied before the emit, so delivered members are not counted again and a listener may start
    // a new request from its slot.
    members.swap(m_pendingMembers);
    emit signal_recvOnlineMembersList(members, unspeakList);
}

void OnlineListCommunicator::slot_onRecvSearchResultData(QString dataArray)
{
    if (webDebug())
        qDebug().noquote() << "OnlineListCommunicator:slot_onRecvSearchResultData" << loggedMessage(dataArray);
    if (loginState())
        emit signal_recvSearchResult(dataArray);
    else
        qDebug().noquote() << "OnlineListCommunicator::slot_onRecvSearchResultData error,already logout";
}

void OnlineListCommunicator::slot_onRecvMemberStateChange(QString userdata)
{
    const QJsonObject change = objectOf(userdata);
    const QString online = change.value(QStringLiteral("online")).toString();
    const QString role = change.value(QStringLiteral("role")).toString();
    // The server's word on an assistant arriving or leaving, as for the member list above.
    UserManager::instance()->noteServerMember(change.value(QStringLiteral("userid")).toString(), role,
                                              online == QLatin1String("login"));
    // The role was already recorded above; assistants raise no student signals.
    if (role == QLatin1String("assistant"))
        return;
    if (role == QLatin1String("teacher")) {
        dealTeacherStateChange(online);
        return;
    }
    const QString userId = change.value(QStringLiteral("userid")).toString();
    if (online == QLatin1String("login")) {
        qDebug().noquote() << "OnlineListCommunicator: login" << loggedMessage(userdata);
        emit signal_StudentEnterRoom(OnlineMemberItem::fromJson(change, QStringLiteral("userid")));
    } else if (online == QLatin1String("logout")) {
        qDebug().noquote() << "OnlineListCommunicator: logout" << loggedMessage(userdata);
        // The flag separates a logout (true) from a dropped connection reported as "offline"
        // (false).
        emit signal_StudentOffline(userId, true);
    } else if (online == QLatin1String("offline")) {
        qDebug().noquote() << "OnlineListCommunicator: offline" << loggedMessage(userdata);
        emit signal_StudentOffline(userId, false);
    }
}

void OnlineListCommunicator::dealTeacherStateChange(const QString &state)
{
    qDebug().noquote() << "OnlineListCommunicator:teacher state change:" << loggedMessage(state);
    // The state text goes along as the reason for being away and is empty on login. Other states
    // leave the teacher's state unchanged.
    if (state == QLatin1String("offline") || state == QLatin1String("logout"))
        ClientContext::instance()->setTeacherOnlineState(false, state);
    else if (state == QLatin1String("login"))
        ClientContext::instance()->setTeacherOnlineState(true, QString());
}

void OnlineListCommunicator::onUnspeakList(QString unspeaklist)
{
    emit sigUnspeakList(unspeaklist);
}

void OnlineListCommunicator::onUnspeakResult(QString targetid, QString unspeak, int result)
{
    emit sigUnspeakOpResult(targetid, unspeak, result);
    // Listeners hear of each result, but only result 1 goes on to reporting, where target "0"
    // counts as muting the whole class.
    if (result != 1)
        return;
    // A "key_tip" with parameters; reportKeyTipWithParams is reporting's user-operation beacon.
    if (targetid == QLatin1String("0")) {
        reportKeyTipParams(ReportModule::common, KeyTipCode::common20, QStringLiteral("mute_all"),
                           {{QStringLiteral("Mute"), unspeak}}, 0, QStringLiteral("mute_all"));
    } else {
        reportKeyTipParams(ReportModule::common, KeyTipCode::common19, QString(),
                           {{QStringLiteral("Mute"), unspeak}, {QStringLiteral("studentid"), targetid}}, 0,
                           QStringLiteral("mute_single"));
    }
}

void OnlineListCommunicator::onUnspeakNotify(QString targetid, QString unspeak)
{
    emit sigUnspeakNotify(targetid, unspeak);
}

void OnlineListCommunicator::onSelfUnspeakNotify(QString unspeak)
{
    // "enable" refers to the mute, so it signals true for prohibited; any other text than these
    // two is ignored.
    if (unspeak == QLatin1String("enable"))
        emit sigSelfUnspeakStateNotify(true);
    else if (unspeak == QLatin1String("disable"))
        emit sigSelfUnspeakStateNotify(false);
}

void OnlineListCommunicator::onChatLogInSuccess(int state)
{
    Q_UNUSED(state)
}
