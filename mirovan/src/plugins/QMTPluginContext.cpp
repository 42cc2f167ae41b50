/*
 * Moves lesson events between the classroom session, the online list, the courseware and the
 * teacher logic. Incoming JSON is unpacked here and reaches m_teacherLogic as plain strings and
 * numbers, or leaves as a signal when it is an interactive command; outgoing commands are checked,
 * wrapped and sent through DefaultImSession. The online list is connected from construction on,
 * before setClassBoard can have created m_teacherLogic, so the methods that forward to it test it
 * first. A command whose text is malformed parses to an empty object and then fails the comparison
 * of its "cmd" or "api" key.
 */
#include "plugins/QMTPluginContext.h"

#include "plugins/QMT/QMTKVRDocJSSDK.h"

#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "plugins/QMT/QMTLessonBoard.h"
#include "plugins/QMT/QMTTeacherClassBoard.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A value that is not an object comes out as "{}", because toObject() then yields an empty object.
QString objectText(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// parseObject cannot tell broken text from "{}", so the parse error is checked here; "[1]" parses
// without error but fails isObject().
bool isJsonObjectText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

} // namespace

QMTPluginContext::QMTPluginContext(QObject *parent) : PluginContext(parent)
{
    MsgChannelManager *channels = MsgChannelManager::instance();
    OnlineListCommunicator *online = channels ? channels->getOnlineListCommunicator() : nullptr;
    // Without the list communicator no member events arrive, but the calls made by the board still
    // work.
    if (!online)
        return;
    connect(online, &OnlineListCommunicator::recvOnlineMembers, this, &QMTPluginContext::onRecvOnlineMembers);
    connect(online, &OnlineListCommunicator::signal_StudentEnterRoom, this, &QMTPluginContext::onMemberEnterRoom);
    connect(online, &OnlineListCommunicator::signal_StudentOffline, this, &QMTPluginContext::onMemberOffline);
}

// Defined here because the unique_ptr needs the complete QMTTeacherClassBoard, which the header
// only declares.
QMTPluginContext::~QMTPluginContext() = default;

// For null or a board of another type the cast yields null, and an existing m_teacherLogic stays
// in place.
void QMTPluginContext::setClassBoard(QWidget *board)
{
    PluginContext::setClassBoard(board);
    // Only the teacher's board serves the lesson.
    if (dynamic_cast<QMTLessonBoard *>(board)) {
        // The old logic and its class data go before the new board's logic is made.
        m_teacherLogic.reset();
        // Assignment alone would build the new logic while the old one still lived, hence the
        // reset before it.
        m_teacherLogic = std::make_unique<QMTTeacherClassBoard>(this, board);
    }
}

// Dropping the earlier connection first keeps a second attach from delivering each message twice;
// a null session leaves the context disconnected.
void QMTPluginContext::attachStreamSession(StreamSession *session)
{
    PluginContext::attachStreamSession(session);
    // The classroom session hands out every received message with the sender the carrier names;
    // the stream session sees the same messages but not as one signal.
    disconnect(m_sessionConnection);
    DefaultImSession *classroom = DefaultImSession::instance();
    if (session && classroom)
        m_sessionConnection =
            connect(classroom, &ImSession::signal_messageReceived, this, &QMTPluginContext::onMessageReceived);
}

void QMTPluginContext::onDocPrivateMessage(QString msg, QString body)
{
    if (!m_teacherLogic)
        return;
    // The id must be a JSON number: {"tid":5} gives 5, while {"tid":"5"} or a missing key gives 0.
    const int tid = parseObject(body).value(QStringLiteral("tid")).toInt();
    if (msg == QLatin1String("start.test"))
        m_teacherLogic->onTestStarted(tid);
    else if (msg == QLatin1String("stop.test"))
        m_teacherLogic->onTestStopped(tid);
}

void QMTPluginContext::onJoinClassRoom(ClassEntry *entry)
{
    if (m_teacherLogic && entry)
        m_teacherLogic->joinClassRoom(entry);
}

// Does not depend on m_teacherLogic, so it works the same on clients that have none.
void QMTPluginContext::checkRoomStatus(ClassEntry *entry)
{
    if (!entry)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    if (entry->getStatus() == 2)
        emit hub->signal_startClassReq(entry);
    else
        emit hub->signal_classStatusUpdated(entry);
}

void QMTPluginContext::onUserJoined(User *user)
{
    if (m_teacherLogic && user)
        m_teacherLogic->onStudentJoined(user->getId());
}

void QMTPluginContext::onClassStarted(ClassEntry *entry)
{
    if (m_teacherLogic)
        m_teacherLogic->onClassStarted(entry);
}

void QMTPluginContext::onOnlineDocCmd(QString cmd, QString)
{
    const QJsonObject command = parseObject(cmd);
    if (command.value(QStringLiteral("cmd")).toString() != QLatin1String("docSendMessage"))
        return;
    // A command that gets through looks like
    // {"cmd":"docSendMessage","docID":"d1","content":{"msg":"m","body":{}}}; a body that is not an
    // object is passed on as "{}".
    const QJsonObject content = command.value(QStringLiteral("content")).toObject();
    const QString docId = command.value(QStringLiteral("docID")).toString();
    if (!content.contains(QStringLiteral("msg")) || !content.contains(QStringLiteral("body")) || docId.isEmpty())
        return;
    if (!m_teacherLogic)
        return;
    // The board hands the command on while the session hands out the received message, so the
    // session still names its sender.
    const DefaultImSession *session = DefaultImSession::instance();
    // Without a session the sender is an empty string, never a name taken from the command itself.
    m_teacherLogic->onDocSendMessage(docId, content.value(QStringLiteral("msg")).toString(),
                                     objectText(content.value(QStringLiteral("body"))),
                                     session ? session->senderOfCurrentMessage() : QString());
}

// Joined as text because QJsonObject would sort the command's own keys; {"b":1,"a":2} keeps its
// order this way. The caller must pass valid JSON, since nothing is escaped.
QString QMTPluginContext::interactiveMessage(const QString &cmd)
{
    return QStringLiteral("{\"api\":\"interactiveCmd\",\"command\":") + cmd +
           QStringLiteral(",\"version\":\"1.0\"}");
}

void QMTPluginContext::sendInteractiveCmd(const QString &cmd, const QString &targetUserId)
{
    // The command goes in unchanged, so it must be one JSON object of its own.
    if (!isJsonObjectText(cmd)) {
        qWarning().noquote() << "QMTPluginContext::sendInteractiveCmd: not a JSON object, dropped: " + cmd;
        return;
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside cmd is not replaced
    // by the user id.
    qDebug().noquote()
        << QStringLiteral("send interactive lesson command, cmd=%1, targetUserId=%2").arg(cmd, targetUserId);
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendRawMessage(interactiveMessage(cmd), targetUserId);
}

void QMTPluginContext::requestMemberList()
{
    MsgChannelManager *channels = MsgChannelManager::instance();
    if (OnlineListCommunicator *online = channels ? channels->getOnlineListCommunicator() : nullptr)
        online->sendMemberListReq();
}

void QMTPluginContext::onMessageReceived(QString message, QString senderId)
{
    const QJsonObject json = parseObject(message);
    if (json.value(QStringLiteral("api")).toString() != QLatin1String("interactiveCmd"))
        return;
    const QJsonValue command = json.value(QStringLiteral("command"));
    // The command may come as an object or as a string holding JSON text; both leave here as text,
    // and a missing one as an empty string.
    const QString text = command.isObject() ? objectText(command) : command.toVariant().toString();
    emit signal_onRecivedInteractiveCmd(text, json.value(QStringLiteral("version")).toString(), senderId);
}

void QMTPluginContext::onRecvOnlineMembers(QVector<OnlineMemberItem> members)
{
    if (m_teacherLogic)
        m_teacherLogic->onRecivedMemberList(members);
}

void QMTPluginContext::onMemberEnterRoom(OnlineMemberItem member)
{
    if (m_teacherLogic)
        m_teacherLogic->onMemberEnterRoom(member);
}

void QMTPluginContext::onMemberOffline(QString uid, bool isLogout)
{
    if (m_teacherLogic)
        m_teacherLogic->onMemberOffline(uid, isLogout);
}

KVRDocJSSDK *QMTPluginContext::createDocJSSDK(WebKitView *view, SlideAdapter *adapter)
{
    return new QMTKVRDocJSSDK(this, view, adapter);
}
