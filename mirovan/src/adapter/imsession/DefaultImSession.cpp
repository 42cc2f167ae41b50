/*
 * Runs one client's part in a class session: it opens, joins, starts and leaves, sends or holds
 * back its own messages, and routes received ones by their "api" text. Stream messages come from
 * ChannelWithBypassAgent through onMessageReceived to processReceivedMessage, which checks the
 * sender and then raises a signal, calls a handler or passes the text to a registered tool.
 * Control messages take a separate path that ends in the reward signals. The expected order is
 * createInstance, open, join, then startSession and classStarted, whose flags decide which
 * held-back messages go out; leave clears this state again.
 */
#include "adapter/imsession/DefaultImSession.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/ImSessionToolBase.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/SessionSingleton.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/UserManager.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <cmath>

namespace {

// The stream messages too frequent for the log unless debug logging is on.
bool isFrequentApi(const QString &api)
{
    return api == QLatin1String("updateStreamQuality") || api == QLatin1String("requestStreamGeometry") ||
           api == QLatin1String("updateStreamDeviceStatus");
}

// The channel key report of a received api, of kind "msg_recv"; the reporting side keeps the
// message's first 300 characters.
void reportReceivedApi(const QString &event, const QString &api, const QString &message)
{
    reportChannelKey(event, QStringLiteral("msg_recv"), api, message);
}

// "color" as an unsigned 32-bit value: a text as a decimal number, a number modulo 2^32, since
// some senders write the colour as a signed number; 0 when absent or not finite.
QRgb receivedColor(const QJsonObject &record)
{
    const QJsonValue value = record.value(QStringLiteral("color"));
    // Only decimal digits are read here: a text such as "#ff0000" or "-1" fails to convert and
    // gives 0. The wrapping below is for JSON numbers alone.
    if (value.isString())
        return value.toString().toUInt(nullptr, 10);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return 0;
    constexpr double kRange = 4294967296.0;
    // -65536 becomes 4294901760, which is 0xFFFF0000, and 4294967301 becomes 5. fmod keeps the
    // sign of its input, hence the added range for negative values; without it the conversion to
    // an unsigned integer would be undefined.
    double wrapped = std::fmod(std::trunc(value.toDouble()), kRange);
    if (wrapped < 0)
        wrapped += kRange;
    return QRgb(quint32(wrapped));
}

bool isClassTeacher(const QString &userId)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // The empty check matters for a class entry that has no teacher id: an empty user id would
    // otherwise equal it and pass as the teacher.
    return entry && !userId.isEmpty() && entry->getTeacherId() == userId;
}

bool isCurrentUserTeacher()
{
    // Asks for the local user's role only, whereas isClassTeacher() compares an id with the
    // teacher named by the current class.
    const User *user = UserManager::instance()->getCurrentUser();
    return user && user->isTeacher();
}

} // namespace

void DefaultImSession::createInstance()
{
    // A repeated call keeps the existing session, so receivers already connected to it stay
    // connected.
    if (SessionSingleton<DefaultImSession>::get())
        return;
    qDebug() << "DefaultImSession::createInstance";
    // Receivers may connect queued to the signals with these argument types.
    qRegisterMetaType<QRgb>("QRgb");
    qRegisterMetaType<QHash<QString, int>>("QHash<QString,int>");
    qRegisterMetaType<QList<QString>>("QList<QString>");
    SessionSingleton<DefaultImSession>::create();
}

DefaultImSession *DefaultImSession::instance()
{
    return SessionSingleton<DefaultImSession>::get();
}

DefaultImSession::~DefaultImSession() = default;

// Gives the member a message should go to, or an empty text for no single target. In mode 3, and
// in mode 4 when "smallClassMode" is "partial", a student's messages go to the teacher alone; the
// teacher himself and the other modes get the empty text. A missing current user is treated like a
// student.
QString DefaultImSession::smallClassTarget()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry)
        return QString();
    User *user = context->getCurrentUser();
    const bool teacher = user && user->isTeacher();
    const int mode = context->getClassMode();
    if (mode == 3 && !teacher)
        return entry->getTeacherId();
    if (mode == 4 && context->getConfigValue(QStringLiteral("smallClassMode")) == QLatin1String("partial") && !teacher)
        return entry->getTeacherId();
    return QString();
}

void DefaultImSession::open(const QString &configJson)
{
    qDebug().noquote() << "DefaultImSession::open:" + configJson;
    // A second open must stop here, otherwise the signals would be connected twice and each
    // received message handled twice.
    if (isOpen()) {
        qDebug() << "--session has opened";
        return;
    }
    if (ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals()) {
        qDebug() << "DefaultImSession::open: message from msgchannel";
        mConnections << connect(channel, &ChannelSignals::controlMessageReceived, this,
                                &DefaultImSession::onControlMessageReceived);
    }
    mConnections << connect(ChannelWithBypassAgent::instance(), &ChannelWithBypassAgent::signal_receiveStreamMsg, this,
                            &DefaultImSession::onMessageReceived);
    mIsOpen = true;
    ClientContext *context = ClientContext::instance();
    // Read once per open: a change of the setting while the session is open takes effect after the
    // next close and open.
    mDebugLog = context && context->getConfigValue(QStringLiteral("enableDebugLog")) == QLatin1String("true");
}

void DefaultImSession::close()
{
    qDebug() << "DefaultImSession::close";
    // Called directly, so it has returned, its wait for the channel included, before the
    // connections go. It must also come before mIsOpen is cleared, because leave() on a session
    // that is not open sends nothing and reports an empty room.
    QMetaObject::invokeMethod(this, "leave", Qt::DirectConnection);
    for (const QMetaObject::Connection &connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
    mIsOpen = false;
}

// Returns true once the local state is joined, even if the join message could not be sent yet;
// false means the session was not open or was already in a room, and nothing changed.
bool DefaultImSession::join(const QString &actorId, const QString &actorName, const QString &actorType,
                            const QString &appId, const QString &roomId)
{
    if (!isOpen()) {
        qDebug() << "DefaultImSession::join: session is not open";
        return false;
    }
    if (isJoined()) {
        qDebug() << "DefaultImSession::join: session have joined";
        return false;
    }
    ClientContext *context = ClientContext::instance();
    // Sending normally waits for classStarted(); this setting turns it on from the moment of
    // joining. mClassStarted stays as it is, so messages held back for the start of class still
    // wait.
    mSendEnabled = context && context->getConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass")) ==
                                  QLatin1String("true");
    ImSession::join(actorId, actorName, actorType, appId, roomId);
    mRequestId = 0;
    const QString message = joinMessage();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // In an experience lesson, or without a current class, the join is neither sent nor kept, yet
    // signal_joined is still raised below.
    if (entry && !entry->isExperienceLesson()) {
        if (canSendStreamMessage()) {
            send(message, smallClassTarget(), false);
            qDebug().noquote() << "DefaultImSession::join:" + message;
        } else {
            // Kept for sendPendingMessages(), which sends it ahead of everything else held back.
            // The target is worked out again at that time, not stored here.
            mPendingJoinMsg = message;
        }
    }
    emit signal_joined(roomId);
    return true;
}

bool DefaultImSession::rejoin(const QString &targetUserId)
{
    if (!isOpen()) {
        qDebug() << "DefaultImSession::rejoin: session is not open";
        return false;
    }
    if (!isJoined()) {
        qDebug() << "DefaultImSession::rejoin: session have not joined";
        return false;
    }
    // Unlike join(), nothing is kept for later: if sending is not possible now, the caller gets
    // false and has to try again.
    if (!canSendStreamMessage())
        return false;
    const QString message = rejoinMessage();
    send(message, targetUserId, false);
    qDebug().noquote() << "DefaultImSession::rejoin:" + message + ", target:" + loggedMessage(targetUserId);
    return true;
}

// Raises signal_left on every path, so a caller waiting for it is not left hanging. The room id is
// empty when there was no session or room to leave. When a leave message was sent, the call takes
// about half a second and handles events meanwhile.
void DefaultImSession::leave()
{
    qDebug() << "DefaultImSession::leave";
    if (!isOpen()) {
        qDebug() << "--session is not open";
        emit signal_left(QString());
        return;
    }
    if (!isJoined()) {
        qDebug() << "--session has left";
        emit signal_left(QString());
        return;
    }
    if (StreamSession *stream = StreamSession::instance())
        stream->reset();
    bool leaveSent = false;
    if (canSendStreamMessage()) {
        // Built and sent while the ids and flags of the joined state are still in place, since the
        // lines below wipe them.
        const QString message = leaveMessage();
        const QString target = smallClassTarget();
        send(message, target, false);
        qDebug().noquote() << "DefaultImSession::send leave msg: " + message + ",targetid:" + loggedMessage(target);
        leaveSent = true;
    }
    mPendingJoinMsg.clear();
    mStarted = false;
    mSendEnabled = false;
    mClassStarted = false;
    mReceiveStopped = false;
    // Copied first, because joining with empty ids on the next line is what clears the room, and
    // signal_left has to name the room that was left.
    const QString roomId = mRoomId;
    ImSession::join(QString(), QString(), QString(), QString(), QString());
    mStateMsgs.clear();
    mPendingClassMsgs.clear();
    mPendingStreamMsgs.clear();
    // Tools are dropped together with the room, so each has to register again to receive messages
    // in the next one.
    mToolSessions.clear();
    if (leaveSent) {
        // Keeps the event loop running so the channel can still carry the "leave".
        QElapsedTimer elapsed;
        elapsed.start();
        // The outer loop makes up for an early return: if the inner loop ends after 480 ms,
        // another one runs for the remaining 20. Messages may arrive meanwhile, but mStarted is
        // already false, so they are not dispatched to handlers or tools.
        while (elapsed.elapsed() < 500) {
            QEventLoop loop;
            QTimer::singleShot(int(500 - elapsed.elapsed()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    emit signal_left(roomId);
}

void DefaultImSession::registerToolSession(ImSessionToolBase *tool)
{
    if (!tool || tool->apiName().isEmpty())
        return;
    // The api name is the routing key for dispatchToToolSession(), so one name leads to one tool,
    // and registering another under the same name replaces the first. A tool with an empty name
    // could not be reached and is ignored.
    mToolSessions.insert(tool->apiName(), tool);
}

void DefaultImSession::unregisterToolSession(ImSessionToolBase *tool)
{
    if (!tool || tool->apiName().isEmpty())
        return;
    // The entry is found by name, so the tool must still report the api name it was registered
    // with.
    mToolSessions.remove(tool->apiName());
}

// Turns sending on or off with the state of the class, and has effect only after join(). The flags
// are set first, because both the sending check and sendPendingMessages() run on the new state.
void DefaultImSession::classStarted(bool started)
{
    qDebug() << "DefaultImSession::enableSend:" << started;
    if (!isOpen()) {
        qDebug() << "--session is not open";
        return;
    }
    if (!isJoined()) {
        qDebug() << "--session has not joined";
        return;
    }
    mSendEnabled = started;
    mClassStarted = started;
    if (canSendStreamMessage())
        sendPendingMessages();
    // Told in both directions, and with the outcome of the full sending check rather than with the
    // argument, as the two may differ.
    if (StreamSession *stream = StreamSession::instance())
        stream->onEnableSend(canSendStreamMessage());
}

void DefaultImSession::startSession()
{
    qDebug() << "DefaultImSession::startSession";
    // Works once per room: later calls return here until leave() clears mStarted, so
    // signal_sessionStarted is not repeated.
    if (!isOpen() || mStarted)
        return;
    // Must be set before the pending messages are sent, because sendPendingMessages() releases the
    // stream messages only when it finds this flag. From here on received messages are dispatched
    // as well.
    mStarted = true;
    if (canSendStreamMessage())
        sendPendingMessages();
    ClientContext *context = ClientContext::instance();
    // In mode 3 a joining member is not sent the class state by onUserJoin(), so the stored state
    // messages go out once here, with no single target.
    if (canSendStreamMessage() && context && context->getClassMode() == 3)
        resendStateMessages(QString());
    if (StreamSession *stream = StreamSession::instance())
        stream->onEnableSend(canSendStreamMessage());
    emit signal_sessionStarted();
}

void DefaultImSession::stopReceiving()
{
    // Blocks processReceivedMessage() until leave() clears the flag. The raw
    // signal_messageReceived and the control messages do not look at it and continue.
    mReceiveStopped = true;
}

// Sends what was held back in a fixed order: the join first, then stream messages if the session
// has started, then document commands and class messages if the class has. A group whose flag is
// not set yet stays queued, so the method can be called again at each change of state.
void DefaultImSession::sendPendingMessages()
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    if (!mPendingJoinMsg.isEmpty()) {
        send(mPendingJoinMsg, smallClassTarget(), false);
        qDebug().noquote() << "join:" + mPendingJoinMsg;
        mPendingJoinMsg.clear();
    }
    if (mStarted) {
        // The list is taken out before the loop, so a message queued again during a send lands in
        // the fresh list instead of changing the one being walked through.
        const Pending pending = std::exchange(mPendingStreamMsgs, {});
        for (const auto &item : pending)
            send(item.first, item.second, false);
    }
    if (mClassStarted) {
        // Document commands held by their own session go out ahead of the class messages kept
        // here.
        if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
            docs->sendPendingDocCmds();
        const Pending pending = std::exchange(mPendingClassMsgs, {});
        for (const auto &item : pending)
            send(item.first, item.second, false);
    }
}

void DefaultImSession::onMessageReceived(const QString &message, const QString &senderId)
{
    if (isCurrentExperienceLesson())
        return;
    // After the start, the handlers run first and the raw text is announced afterwards, so a
    // listener to signal_messageReceived finds the session's state already updated. Before the
    // start everything is dropped except one case below.
    if (mStarted) {
        processReceivedMessage(message, senderId);
        emit signal_messageReceived(message, senderId);
        return;
    }
    Json json(message);
    // The exception is a teacher's join that names a stream service: a client has to learn the
    // service before its own session starts, so it is passed on as signal_streamServiceSync. A
    // join lacking the id or the service is ignored.
    if (json.getString(QStringLiteral("api")) != QLatin1String("join"))
        return;
    const QString actorType = json.getString(QStringLiteral("actorType"));
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString service = json.getString(QStringLiteral("streamService"));
    if (actorType != QLatin1String("teacher") || actorId.isEmpty() || service.isEmpty())
        return;
    // The body's role is the sender's own claim: only the teacher or an assistant, as the carrier
    // names them, may switch the media service.
    if (!UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "DefaultImSession::onMessageReceived: join not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId) + ", actorId=" + loggedMessage(actorId);
        return;
    }
    emit signal_streamServiceSync(actorId, service);
}

// Works in three stages: parse once, drop what the sender may not say, then route by api. A
// message refused by a sender check reaches neither a handler nor a tool nor the stream session.
// New apis that act on the whole class belong in the teacher-only set, since the routing below
// does not look at roles again.
void DefaultImSession::processReceivedMessage(const QString &message, const QString &senderId)
{
    if (mReceiveStopped || !mStarted || isCurrentExperienceLesson())
        return;
    // Handed out synchronously below; the previous value comes back for a nested hand-out.
    const QString outerSender = std::exchange(mDispatchingSender, senderId);
    const auto restoreSender = qScopeGuard([this, outerSender] { mDispatchingSender = outerSender; });
    // Parsed here once; every handler below reads this record.
    const QJsonObject record = Json(message).object();
    Json json(record);
    const QString api = json.getString(QStringLiteral("api"));
    // Only the log line depends on this; the frequent apis are processed like the others.
    if (!isFrequentApi(api) || mDebugLog)
        qDebug().noquote() << "DefaultImSession::processReceivedMessage:" + loggedMessage(message);

    // The apis announced as their "command" text and "version".
    using CommandSignal = void (ImSession::*)(const QString &, const QString &);
    static const QHash<QString, CommandSignal> commandSignals = {
        {QStringLiteral("timer"), &ImSession::signal_onRecievedTimerCmd},
        {QStringLiteral("signIn"), &ImSession::signal_largeClassSignIn},
        {QStringLiteral("signOut"), &ImSession::signal_largeClassSignOut},
    };
    const auto commandSignal = commandSignals.constFind(api);
    // Those that students send too: the receiver checks the sender, named here.
    using SentCommandSignal = void (ImSession::*)(const QString &, const QString &, const QString &);
    static const QHash<QString, SentCommandSignal> sentCommandSignals = {
        {QStringLiteral("onlineDoc"), &ImSession::signal_onRecivedOnlineDocCmd},
        {QStringLiteral("responder"), &ImSession::signal_onRecievedResponderCmd},
        {QStringLiteral("dice"), &ImSession::signal_onRecievedDiceCmd},
        {QStringLiteral("onlineRead"), &ImSession::signal_onRecievedOnlineReadCmd},
    };
    const auto sentCommandSignal = sentCommandSignals.constFind(api);

    // Commands that change this client for the whole class come only from the teacher or an
    // assistant, as the carrier names the sender; a command whose sender is unknown is dropped too.
    // Students send "responder", "onlineTest" and "redPacket" messages themselves (answers,
    // reports), so those are not listed.
    static const QSet<QString> teacherOnlyApis = {
        QStringLiteral("setVirovovuColor"), QStringLiteral("setSlideVisible"), QStringLiteral("workingspace"),
        QStringLiteral("streamctrl"),       QStringLiteral("streamsync"),      QStringLiteral("signIn"),
        QStringLiteral("signOut"),          QStringLiteral("timer"),           QStringLiteral("gatherMode"),
        QStringLiteral("dice"),             QStringLiteral("randomrollcall"),
        QStringLiteral("group"),            QStringLiteral("onlineRead"),
    };
    if (teacherOnlyApis.contains(api) && !UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "DefaultImSession::processReceivedMessage: not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId) + ", api=" + loggedMessage(api);
        return;
    }

    // Documents and floating seats follow the teacher: on any other member's client the
    // document commands come only from the teacher or an assistant (the teacher's client takes
    // the students' requests).
    if (api == QLatin1String("onlineDoc") && !isCurrentUserTeacher() &&
        !UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "DefaultImSession::processReceivedMessage: onlineDoc not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId);
        return;
    }

    // A member speaks for himself: a join, its answer and a leave count only from the member they
    // name, as the carrier names the sender; one in the teacher's name only from the class's
    // teacher (a new teacher's join goes on to the boards, which ask the business service).
    if (api == QLatin1String("join") || api == QLatin1String("joinAck") || api == QLatin1String("leave")) {
        const QString actorId = json.getString(QStringLiteral("actorId"));
        // The empty check is needed besides the comparison: with a carrier that names nobody and a
        // body without "actorId", both texts would be empty and would match.
        if (senderId.isEmpty() || actorId != senderId) {
            qWarning().noquote() << "DefaultImSession::processReceivedMessage: " + loggedMessage(api) + " of " + loggedMessage(actorId) +
                                        " not from that member, dropped: sender=" + loggedMessage(senderId);
            return;
        }
        if (api == QLatin1String("leave") && json.getString(QStringLiteral("actorType")) == QLatin1String("teacher") &&
            !isClassTeacher(senderId)) {
            qWarning().noquote() << "DefaultImSession::processReceivedMessage: teacher leave not from the class's teacher, dropped: sender=" +
                                        loggedMessage(senderId);
            return;
        }
    }

    if (api == QLatin1String("join")) {
        // actorId has been matched with the carrier's sender above, so the join, leave and answer
        // handlers can take it from the record as the real sender.
        onUserJoin(message, record);
    } else if (api == QLatin1String("leave")) {
        onUserLeave(message, record);
    } else if (api == QLatin1String("joinAck")) {
        onUserJoinAck(message, record);
    } else if (api == QLatin1String("setVirovovuColor")) {
        emit signal_onSetVirovovuColor(receivedColor(record));
    } else if (api == QLatin1String("setSlideVisible")) {
        // Any number other than 0 shows the slide.
        emit signal_onSetSlideVisible(json.getInt(QStringLiteral("visible")) != 0);
    } else if (commandSignal != commandSignals.constEnd()) {
        const QString version = json.getString(QStringLiteral("version"));
        emit(this->*commandSignal.value())(json.getString(QStringLiteral("command")), version);
    } else if (sentCommandSignal != sentCommandSignals.constEnd()) {
        const QString version = json.getString(QStringLiteral("version"));
        // The table holds pointers to signals, so one branch serves all its apis; adding an api
        // with the same arguments takes only a new table row.
        emit(this->*sentCommandSignal.value())(json.getString(QStringLiteral("command")), version, senderId);
    } else if (api == QLatin1String("onlineTest")) {
        const QString version = json.getString(QStringLiteral("version"));
        emit signal_onRecivedOnlineTestCmd(json.getString(QStringLiteral("command")), version, senderId);
        reportReceivedApi(QStringLiteral("question_interaction"), api, message);
    } else if (api == QLatin1String("workingspace")) {
        const int width = json.getInt(QStringLiteral("width"));
        emit signal_workingSpace(width, json.getInt(QStringLiteral("height")));
    } else if (api == QLatin1String("userState")) {
        const QString actorId = json.getString(QStringLiteral("actorId"));
        // Both ids are passed on, since the state may be reported under an actorId that is not the
        // sender; nothing here compares the two.
        emit signal_onReceivedUserState(actorId, json.getString(QStringLiteral("states")), senderId);
    } else if (api == QLatin1String("reqsyncstate")) {
        const QString version = json.getString(QStringLiteral("version"));
        processSyncStateMessage(json.getString(QStringLiteral("command")), version, senderId);
    } else if (api == QLatin1String("streamctrl")) {
        processStreamControl(message, record, QStringLiteral("stream_control"));
    } else if (api == QLatin1String("streamsync")) {
        processStreamControl(message, record, QStringLiteral("stream_sync"));
    } else if (api == QLatin1String("redPacket")) {
        processRedPacket(message, record, senderId);
    } else if (api == QLatin1String("group")) {
        // The group manager's own name for this operation, as the manager defines it.
        SmallClassGroupManager::instance()->parseGroupMessage(record);
    } else {
        // Whatever no branch above knows goes to the tool registered for that api. An api handled
        // above therefore never reaches a tool of the same name by this way.
        dispatchToToolSession(api, message, senderId);
    }

    // The stream session sees each message that passed the checks, also those already handled
    // above, and picks its own out of them. It comes last, so it works on the state the handlers
    // left.
    if (StreamSession *stream = StreamSession::instance())
        stream->processReceivedMessage(message, record, senderId);
}

// Serves "streamctrl" and "streamsync", which differ only in the report name.
void DefaultImSession::processStreamControl(const QString &message, const QJsonObject &record, const QString &report)
{
    // From the record parsed as UTF-8, not a Latin-1 copy: such a copy of accented text is no JSON.
    const QJsonValue command = record.value(QStringLiteral("command"));
    // {"command":{"status":true}} shows the main stream. A command that is not an object, or a
    // status that is missing or not a boolean, counts as false and hides it.
    const bool status = command.toObject().value(QStringLiteral("status")).toBool(false);
    emit signal_onSetMainStreamVisible(status);
    Json json(record);
    const QString commandText = json.getString(QStringLiteral("command"));
    qDebug().noquote() << "=== command:" + loggedMessage(commandText) + " version:" +
                              loggedMessage(json.getString(QStringLiteral("version"))) +
                              " status:" + (status ? QStringLiteral("true") : QStringLiteral("false"));
    reportReceivedApi(report, record.value(QStringLiteral("api")).toString(), message);
}

void DefaultImSession::processRedPacket(const QString &message, const QJsonObject &record, const QString &senderId)
{
    // The receivers take a text, so the nested object is written out again as compact JSON. A
    // command that is missing or not an object becomes "{}".
    const QString command = QString::fromUtf8(
        QJsonDocument(record.value(QStringLiteral("command")).toObject()).toJson(QJsonDocument::Compact));
    const QString version = Json(record).getString(QStringLiteral("version"));
    emit signal_onRecievedRedPacketCmd(command, version, senderId);
    qDebug().noquote() << "=== command:" + loggedMessage(command) + " version:" + loggedMessage(version);
    reportReceivedApi(QStringLiteral("redpacket_interaction"), QStringLiteral("redPacket"), message);
}

// Answers a member who has come in, then announces him. In mode 4 a student gets the
// acknowledgement, the streams and the state messages; in mode 3 the acknowledgement and the
// streams; a teacher in mode 3 or 1000 gets none of these. The signals and tools follow in every
// case, also when sending is off.
void DefaultImSession::onUserJoin(const QString &message, const QJsonObject &record)
{
    Json json(record);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorType = json.getString(QStringLiteral("actorType"));
    const QString actorName = json.getString(QStringLiteral("actorName"));
    // A join marked "for":"reset" is an ordinary join whose flag is handed to the stream session
    // along with the request to send the streams again.
    const bool reset = json.getString(QStringLiteral("for")) == QLatin1String("reset");
    ClientContext *context = ClientContext::instance();
    const bool teacher = actorType == QLatin1String("teacher");
    // Anybody may call himself a teacher: the teacher's presence follows only the class's teacher.
    if (teacher && context && isClassTeacher(actorId))
        context->setTeacherOnlineState(true, QString());
    if (mSendEnabled) {
        // Without a context the mode counts as 0, which takes the ordinary branch:
        // acknowledgement, streams and state.
        const int mode = context ? context->getClassMode() : 0;
        if (!(teacher && (mode == 3 || mode == 1000))) {
            send(joinAckMessage(), actorId, false);
            if (mode != 3)
                syncStateToUser(actorId, reset);
            else
                syncStreamsToLargeClassJoiner(actorId, reset);
        }
        // Only the class's teacher's return lifts the mutes the teacher set: a self-named teacher
        // is passed on with no type, so his join still reaches the stream session.
        if (StreamSession *stream = StreamSession::instance())
            stream->resetTeacherTalkState(actorId, teacher && !isClassTeacher(actorId) ? QString() : actorType);
    }
    // Also heard by ChannelWithBypassAgent, which then forgets the message indices of this member,
    // so his numbering may start again at any value.
    emit signal_userJoined(message);
    // Asked after the boards heard the join: one of them may have taken a new teacher from the
    // business service.
    const bool classTeacher = teacher && isClassTeacher(actorId);
    if (classTeacher)
        emit signal_teacherJoined(message);
    // Anybody may call himself a teacher: the tools hear only the class's teacher as one.
    if (!teacher || classTeacher)
        notifyToolsUserJoined(actorId, actorName, actorType);
    reportChannelRecvKey(QStringLiteral("join"), actorId,
                         QStringLiteral("user-") + actorId + (reset ? QStringLiteral(",reset") : QString()));
}

// Takes note of a member who was already present and answered our join. Nothing is sent back: an
// answer to the answer would set two clients replying to each other without end.
void DefaultImSession::onUserJoinAck(const QString &message, const QJsonObject &record)
{
    Json json(record);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorType = json.getString(QStringLiteral("actorType"));
    const QString actorName = json.getString(QStringLiteral("actorName"));
    emit signal_userJoinedAck(message);
    // Anybody may call himself a teacher: only the class's teacher answers as the teacher, to the
    // tools too.
    const bool teacher = actorType == QLatin1String("teacher");
    const bool classTeacher = teacher && isClassTeacher(actorId);
    if (classTeacher)
        emit signal_teacherJoinedAck(message);
    if (!teacher || classTeacher)
        notifyToolsUserJoined(actorId, actorName, actorType);
}

void DefaultImSession::onUserLeave(const QString &message, const QJsonObject &record)
{
    Json json(record);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorType = json.getString(QStringLiteral("actorType"));
    // The role is the one written in the message. It can be relied on here because
    // processReceivedMessage() has already refused a teacher's leave that does not come from the
    // class's teacher.
    if (actorType == QLatin1String("teacher")) {
        if (ClientContext *context = ClientContext::instance())
            context->setTeacherOnlineState(false, QStringLiteral("logout"));
    }
    // Named as the stream session defines it.
    if (StreamSession *stream = StreamSession::instance())
        stream->removeUserStreams(actorId);
    emit signal_userLeft(message);
    notifyToolsUserLeft(actorId, actorType);
    reportChannelRecvKey(QStringLiteral("leave"), actorId, QStringLiteral("user-") + actorId);
}

// Answers a member who asks for the current state. The requester is set only for the "sync"
// command outside mode 3; in other cases it stays empty, and the tools are then not asked either.
void DefaultImSession::processSyncStateMessage(const QString &command, const QString &version,
                                               const QString &senderId)
{
    qDebug().noquote() << "DefaultImSession::processSyncStateMessage, msg=" + loggedMessage(command);
    // Raised although the session answers itself: the teacher's timer answers the requester from it.
    emit signal_onRecievedSyncStateRequest(command, version, senderId);
    Json json(command);
    QString requester;
    ClientContext *context = ClientContext::instance();
    if (json.getString(QStringLiteral("cmd")) == QLatin1String("sync") && context && context->getClassMode() != 3) {
        // The answer goes to the member the server names; the ids in the body only count when
        // the carrier names nobody.
        requester = senderId;
        // Tried in the order carrier, "from", "userid". With sender "7" and a body saying
        // "from":"9", the answer goes to 7.
        if (requester.isEmpty())
            requester = json.getString(QStringLiteral("from"));
        if (requester.isEmpty())
            requester = json.getString(QStringLiteral("userid"));
        // An empty target would send the states to the whole class instead of the one asking.
        if (requester.isEmpty())
            qWarning() << "[ERROR] DefaultImSession::processSyncStateMessage: a sync request naming no requester, "
                          "not answered";
        else if (StreamSession *stream = StreamSession::instance()) // named as the stream session defines it
            stream->resendStreamStates(requester);
    }
    notifyToolsSyncRequest(requester);
}

// Handles what the signalling channel sends outside the stream messages. The stream session gets
// every type once the session has started; type 2 is also read here, as a list of awards under
// "data".
void DefaultImSession::onControlMessageReceived(int type, const QString &message)
{
    if (!mStarted || isCurrentExperienceLesson())
        return;
    qDebug().noquote() << "DefaultImSession::onControlMessageReceived:" + loggedMessage(message);
    // Named as the stream session defines it.
    if (StreamSession *stream = StreamSession::instance())
        stream->processControlMessage(type, message);
    if (type != 2)
        return;
    QHash<QString, int> counts;
    QList<QString> ids;
    // These two are overwritten by each entry, so the closing signal carries the values of the
    // last accepted one: entries with currentcnt 1 and 3 give 3. The counts per user are kept
    // separately in the hash.
    int awardNumber = 0;
    QString animationId;
    const QVariantList data = Json(message).getArray(QStringLiteral("data"));
    for (const QVariant &item : data) {
        // Entries that are no JSON object are skipped one by one, so a single odd entry does not
        // cost the others their award.
        if (item.type() != QVariant::Map)
            continue;
        // A user id is a text or a number; any other value would name a user by its JSON text.
        const QVariant target = item.toMap().value(QStringLiteral("targetid"));
        // The type is checked before anything is converted to text. An entry without a targetid is
        // not refused here; it passes on.
        const int kind = target.userType();
        if (target.isValid() && kind != QMetaType::QString && kind != QMetaType::Double && kind != QMetaType::Int &&
            kind != QMetaType::LongLong && kind != QMetaType::UInt && kind != QMetaType::ULongLong) {
            qWarning().noquote() << "[ERROR] DefaultImSession::onControlMessageReceived: an award whose targetid is no id, refused";
            continue;
        }
        Json entry(QString::fromUtf8(QJsonDocument::fromVariant(item).toJson(QJsonDocument::Compact)));
        const QString targetId = entry.getString(QStringLiteral("targetid"));
        const int rcnt = entry.getInt(QStringLiteral("rcnt"));
        const int allrcnt = entry.getInt(QStringLiteral("allrcnt"));
        const int currentcnt = entry.getInt(QStringLiteral("currentcnt"));
        qDebug().noquote() << "DefaultImSession::Reward,targetid=" + loggedMessage(targetId) +
                                  ",allcnt=" + QString::number(allrcnt) + ",cur class rcnt=" + QString::number(rcnt) +
                                  ",cur cnt=" + QString::number(currentcnt);
        ids.append(targetId);
        // If a user appears twice, the hash keeps his last count while the list holds his id
        // twice, so the two can differ in size.
        counts.insert(targetId, rcnt);
        awardNumber = currentcnt;
        animationId = entry.getString(QStringLiteral("animation_id"));
        emit signal_rewardCountChanged(targetId, currentcnt, rcnt);
        SmallClassGroupManager::instance()->addStudentReward(targetId, currentcnt, rcnt);
        // The ranking is kept per user, so an award that names nobody is left out of this
        // notification, though the signals around it include it.
        if (!targetId.isEmpty())
            emit NotificationCenter::instance()->signal_studentRankUpdatedScore(targetId, rcnt);
    }
    // Raised once per message after all entries, even when none was accepted; the hash and the
    // list are then empty.
    emit signal_classRewardCountChanged(counts, ids, awardNumber, animationId);
}

// Brings one member up to date, the streams first and the stored state messages after them. The
// reset flag concerns only the streams.
void DefaultImSession::syncStateToUser(const QString &actorId, bool reset)
{
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    // Named as the stream session defines it.
    if (StreamSession *stream = StreamSession::instance())
        stream->resendStreams(actorId, reset);
    resendStateMessages(actorId);
}

void DefaultImSession::syncStreamsToLargeClassJoiner(const QString &actorId, bool reset)
{
    // A large class keeps its class state to itself, but a student who enters a running class
    // learns of the streams only here: nobody announces them again while they play.
    if (!isOpen() || isCurrentExperienceLesson())
        return;
    // The same call as in syncStateToUser(), without the state messages that follow there.
    if (StreamSession *stream = StreamSession::instance())
        stream->resendStreams(actorId, reset);
}

// Sends the stored messages again word for word, to one member or, with an empty target as
// startSession() passes it, to no one in particular.
void DefaultImSession::resendStateMessages(const QString &targetUserId)
{
    if (isCurrentExperienceLesson())
        return;
    for (const QString &message : qAsConst(mStateMsgs))
        send(message, targetUserId, false);
}

// value() gives null for an api nobody registered, and the message is then announced as unknown.
// That signal carries no sender, but mDispatchingSender still holds him while it is being handled.
void DefaultImSession::dispatchToToolSession(const QString &api, const QString &message, const QString &senderId)
{
    if (ImSessionToolBase *tool = mToolSessions.value(api))
        tool->postRecvMessage(message, senderId);
    else
        emit signal_onRecievedUnKnownCmd(api, message);
}

void DefaultImSession::notifyToolsUserJoined(const QString &actorId, const QString &actorName, const QString &actorType)
{
    // Presence goes to all registered tools, whatever api they stand for, unlike messages, which
    // go to a single one.
    for (ImSessionToolBase *tool : qAsConst(mToolSessions))
        tool->notifyUserJoined(actorId, actorName, actorType);
}

void DefaultImSession::notifyToolsUserLeft(const QString &actorId, const QString &actorType)
{
    for (ImSessionToolBase *tool : qAsConst(mToolSessions))
        tool->notifyUserLeft(actorId, actorType);
}

void DefaultImSession::notifyToolsSyncRequest(const QString &requesterId)
{
    // processSyncStateMessage() calls this in every case and leaves the id empty when there is
    // nobody to answer; tools are thus asked only with a real target.
    if (requesterId.isEmpty())
        return;
    for (ImSessionToolBase *tool : qAsConst(mToolSessions))
        tool->notifySyncStateRequest(requesterId);
}
