/*
 * Runs the command exchange of a remote device check. On the checking side, checkDevices() sends a
 * request, remembers the user as pending and starts a timer; an answer, a close or the time-out
 * ends that wait, and an acceptance creates the RemoteDeviceController. On the checked side, a
 * request is noted and signalled, and acceptCheck() or rejectCheck() sends the answer. Incoming
 * commands are dropped until start() is called. Those this class doesn't know are passed to the
 * controller whose partner sent them.
 */
#include "setup/RemoteDeviceCheckSession.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceController.h"
#include "utils/json/Json.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimerEvent>

namespace {

RemoteDeviceCheckSession *session = nullptr; // lives until the process ends

// Only the teacher or an assistant may ask for a check: a device command is obeyed from them alone.
bool mayRequest(const QString &actorType)
{
    return actorType == QLatin1String("teacher") || actorType == QLatin1String("assistant");
}

} // namespace

void RemoteDeviceCheckSession::createInstance()
{
    if (session)
        return;
    qDebug() << "RemoteDeviceCheckSession::createInstance";
    session = new RemoteDeviceCheckSession();
    // An initialisation that happened earlier won't be signalled again, so its stream session is
    // connected here.
    if (StreamContext::isInitialized())
        session->onStreamContextInitialized();
    // Connected in both cases: a later initialisation brings a new stream session, whose
    // commands would otherwise never arrive.
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed, session,
            &RemoteDeviceCheckSession::onStreamContextInitialized);
}

RemoteDeviceCheckSession *RemoteDeviceCheckSession::instance()
{
    return session;
}

RemoteDeviceCheckSession::~RemoteDeviceCheckSession()
{
    stopRequestTimer();
}

void RemoteDeviceCheckSession::onStreamContextInitialized()
{
    // The unique connection keeps commands from arriving twice when the same stream session is
    // still in place at a later initialisation.
    if (StreamSession *stream = StreamSession::instance())
        connect(stream, &StreamSession::signal_deviceCheckCommand, this, &RemoteDeviceCheckSession::onDeviceCheckCommand,
                Qt::UniqueConnection);
}

void RemoteDeviceCheckSession::start()
{
    if (started)
        return;
    started = true;
    commandQueue.clear();
}

void RemoteDeviceCheckSession::stop()
{
    if (!started)
        return;
    // Cleared first, so commands that arrive while the check is being closed are no longer queued.
    started = false;
    closeCheck();
    // An event already posted may still be delivered; it then finds an empty queue and does
    // nothing.
    commandQueue.clear();
}

void RemoteDeviceCheckSession::send(const QString &command, const QString &userId) const
{
    if (StreamSession *stream = StreamSession::instance())
        stream->sendDeviceCheckCommand(command, userId);
}

void RemoteDeviceCheckSession::onDeviceCheckCommand(QString command, QString actorId, QString actorType)
{
    if (!started)
        return;
    // The fields follow CommandRecord's order, not that of the parameters. All three are strings,
    // so the compiler would not notice a swap.
    commandQueue.append({actorId, actorType, command});
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kCommandArrivedEvent)));
}

bool RemoteDeviceCheckSession::event(QEvent *event)
{
    if (event->type() != kCommandArrivedEvent)
        return QObject::event(event);
    // Drains the whole queue: of three commands with three posted events, the first event can
    // handle all three and the others find nothing. The queue is checked again each round because
    // handling a command may lead to stop(), which clears it.
    while (!commandQueue.isEmpty()) {
        const CommandRecord record = commandQueue.takeFirst();
        handleCommand(record.command, record.actorId, record.actorType);
    }
    return true;
}

// Sorts a command by its "cmd" value. The sender is the actorId parameter, given by the channel;
// an "actorId" inside the JSON is just content.
void RemoteDeviceCheckSession::handleCommand(const QString &command, const QString &actorId, const QString &actorType)
{
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    if (cmd == QLatin1String("checkDevices")) {
        if (!mayRequest(actorType)) {
            qWarning().noquote() << "[ERROR] RemoteDeviceCheckSession: a check request from \"" + actorId
                                        + "\" dropped: not the teacher or an assistant";
            return;
        }
        // Already being checked: the answer is a refusal straight away, and no request is
        // signalled.
        if (m_assistantController) {
            send(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 0})"), actorId);
            return;
        }
        // Noted before the signal, because a directly connected slot may accept or reject at once,
        // and that clears the set.
        requestingUserIds.insert(actorId);
        emit signal_deviceCheckRequest(actorId, actorType);
    } else if (cmd == QLatin1String("unmute")) {
        // Stricter than a check request: an unmute from the teacher is dropped too.
        if (actorType != QLatin1String("assistant")) {
            qWarning().noquote() << "[ERROR] RemoteDeviceCheckSession: unmute from \"" + actorId + "\" dropped";
            return;
        }
        const int type = json.getInt(QStringLiteral("type"));
        // The id in the JSON names the user to unmute, not the sender.
        unmuteUser(type, json.getString(QStringLiteral("actorId")));
    } else if (cmd == QLatin1String("checkDevicesAck")) {
        // An empty id matches no request: an empty pendingUserId means none is pending.
        if (actorId.isEmpty() || actorId != pendingUserId)
            return;
        stopRequestTimer();
        // Any result other than 1 counts as a refusal.
        if (json.getInt(QStringLiteral("result")) != 1) {
            // The request is answered; the board's finishCheck(true) then has nothing left to end.
            pendingUserId.clear();
            emit signal_deviceCheckRejected(actorId);
            return;
        }
        if (m_remoteController)
            return;
        // Accepted: no request is pending any more, so a later check of the same user is not
        // cancelled at once by a close sent to the user still named as pending.
        pendingUserId.clear();
        // The controller exists and holds the device list before the signal goes out, so slots can
        // use remoteController() at once.
        m_remoteController = std::make_unique<RemoteDeviceController>(actorId);
        m_remoteController->setRemoteDevices(json.getArray(QStringLiteral("devices")));
        emit signal_deviceCheckAccept(actorId);
    } else if (cmd == QLatin1String("closeCheckDevices")) {
        handleClose(actorId);
    } else if (m_remoteController && m_remoteController->remoteUserId() == actorId) {
        // Everything else belongs to a running check. The command is passed on unparsed, and only
        // to a controller whose partner is the sender; with no match it is ignored.
        m_remoteController->onDeviceCheckCommandReceived(command, actorId, actorType);
    } else if (m_assistantController && m_assistantController->actorId() == actorId) {
        m_assistantController->onDeviceCheckCommandReceived(command, actorId, actorType);
    }
}

// Handles a close sent by the other side. Nothing is sent back, since that side has already ended
// the check.
void RemoteDeviceCheckSession::handleClose(const QString &actorId)
{
    if (m_remoteController && m_remoteController->remoteUserId() == actorId) {
        // Emitted before the reset, so directly connected slots can still reach the controller.
        emit signal_deviceCheckClosed(actorId);
        m_remoteController.reset();
        return;
    }
    if (m_assistantController && m_assistantController->actorId() == actorId) {
        emit signal_deviceCheckClosed(actorId);
        m_assistantController.reset();
        return;
    }
    // The request being asked about was withdrawn, or the checked user closed before answering;
    // a close from any other member is dropped, so nobody else can close this client's prompt.
    if (!actorId.isEmpty() && (requestingUserIds.contains(actorId) || actorId == pendingUserId)) {
        // The board's one prompt closes on this signal, whichever request it shows.
        if (requestingUserIds.contains(actorId))
            requestingUserIds.clear();
        if (actorId == pendingUserId) {
            // The request is over: no time-out may send a close back later.
            stopRequestTimer();
            pendingUserId.clear();
        }
        emit signal_deviceCheckClosed(actorId);
        return;
    }
    qWarning().noquote() << "[ERROR] RemoteDeviceCheckSession: closeCheckDevices from \"" + actorId
                                + "\" dropped: no check with that member";
}

// Type 1 turns the user's video back on and type 2 the audio; other values are ignored, as is the
// whole command when there is no current class.
void RemoteDeviceCheckSession::unmuteUser(int type, const QString &userId)
{
    DeviceController *devices = DeviceController::ofCurrentClass();
    if (!devices)
        return;
    if (type == 1)
        devices->muteVideo(false, userId, true);
    else if (type == 2)
        devices->muteAudio(false, userId, true, false);
}

bool RemoteDeviceCheckSession::checkDevices(const QString &userId)
{
    if (m_remoteController)
        return false;
    send(QStringLiteral(R"({"cmd": "checkDevices"})"), userId);
    finishCheck(false);
    // Set after finishCheck(), which empties this field.
    pendingUserId = userId;
    // 20 seconds times 1000 gives 20000 ms. A coarse timer may be off by about 5 percent, so the
    // time-out comes after roughly 19 to 21 seconds.
    requestTimerId = startTimer(requestTimeoutSeconds() * 1000, Qt::CoarseTimer);
    return true;
}

void RemoteDeviceCheckSession::stopRequestTimer()
{
    if (requestTimerId > 0) {
        killTimer(requestTimerId);
        // Zero means no timer is running; timerEvent() and later calls rely on it.
        requestTimerId = 0;
    }
}

// Ends a request that is still waiting, not a check that is already running. With silent true the
// user is not told; with nothing pending only the timer is stopped.
void RemoteDeviceCheckSession::finishCheck(bool silent)
{
    stopRequestTimer();
    if (pendingUserId.isEmpty())
        return;
    if (!silent)
        send(QStringLiteral(R"({"cmd": "closeCheckDevices"})"), pendingUserId);
    // Cleared after the send, which still needs the id.
    pendingUserId.clear();
}

void RemoteDeviceCheckSession::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != requestTimerId || requestTimerId == 0)
        return;
    // Also kills the timer, which would otherwise fire again every 20 seconds. The signal follows,
    // so a slot finds no pending user and can start a new request.
    finishCheck(false);
    emit signal_deviceCheckRequestTimeout();
}

void RemoteDeviceCheckSession::acceptCheck(const QString &assistantId, const QString &assistantType)
{
    if (m_assistantController)
        return;
    // Accepting one request drops the others from the set as well, and no answer is sent to them.
    requestingUserIds.clear();
    // Created before the answer, because the device list in the answer comes from it. That text is
    // inserted unquoted and must already be a JSON array.
    m_assistantController = std::make_unique<AssistantDeviceCheckController>(assistantId, assistantType);
    send(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 1, "devices": %1})")
             .arg(m_assistantController->devicesArray()),
         assistantId);
}

void RemoteDeviceCheckSession::rejectCheck(const QString &assistantId)
{
    // While a check runs, handleCommand() refuses new requests itself, so there is none to reject
    // here.
    if (m_assistantController)
        return;
    requestingUserIds.clear();
    send(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 0})"), assistantId);
}

// Ends a check from this side. It emits no signal_deviceCheckClosed, which reports a close by the
// other side.
void RemoteDeviceCheckSession::closeCheck()
{
    if (m_remoteController) {
        // Sent before the reset, because the partner's id is held by the controller.
        send(QStringLiteral(R"({"cmd": "closeCheckDevices"})"), m_remoteController->remoteUserId());
        m_remoteController.reset();
        pendingUserId.clear();
    } else if (m_assistantController) {
        send(QStringLiteral(R"({"cmd": "closeCheckDevices"})"), m_assistantController->actorId());
        m_assistantController.reset();
    }
}
