// The Agora channel of the stream room: join with the configured token and the user's numeric
// uid, leave, the join parked while a leave runs, the SDK's channel results and server
// recording.
#include "adapter/agoraadapter/AgoraStreamContext.h"

#include "adapter/agoraadapter/AgoraEngineEventHandler.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QTimer>

using namespace agora::rtc;

namespace {

const QString &kJoinRet = ReportEvent::avJoinRet;
const QString &kCode = KeyTipCode::media1000;

// Status is 0 for a join or rejoin that worked and 1 for one that failed or was given up; the
// message tells the cases apart, such as "firstjoin" or "retry to max count".
void reportJoinResult(int status, const QString &message)
{
    reportKeyEventWithLevel(kJoinRet, kCode, kJoinRet, status, message);
}

// An empty channel id tells the session that the join failed: joinChannel passes one on its
// failure paths, while onJoinChannelSuccess passes the real id. Without a session nothing is
// emitted.
void enteredStreamRoom(const QString &channelId)
{
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_enteredStreamRoom(channelId);
}

void leftStreamRoom()
{
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_leftStreamRoom(QString());
}

} // namespace

// m_inRoom is set before joinChannel, which takes it back when the engine is missing or refuses
// the join.
void AgoraStreamContext::onEnterRoom(const QString &roomId)
{
    qDebug().noquote() << "AgoraStreamContext::enterRoom:" + roomId;
    m_inRoom = true;
    joinChannel(roomId);
}

// The room flag and the parked id are cleared before the leave starts, so neither onLeftChannel
// nor a poll that is still due can start a join for a room the user has left.
void AgoraStreamContext::onLeftRoom(const QString &roomId)
{
    qDebug().noquote() << "AgoraStreamContext::leaveRoom:" + roomId;
    m_inRoom = false;
    m_pendingChannelId.clear();
    leaveChannel();
}

// Connects the channel reports for one join and keeps the handles. Each call must be paired with
// disconnectChannelSignals before the next, or every slot would run twice per report; the joined
// and joining checks in joinChannel see to that.
void AgoraStreamContext::connectChannelSignals()
{
    if (!m_eventHandler)
        return;
    AgoraSignalObject *relay = m_eventHandler->signalObject();
    m_channelConnections
        << connect(relay, &AgoraSignalObject::signal_joinChannelSuccess, this, &AgoraStreamContext::onJoinChannelSuccess)
        << connect(relay, &AgoraSignalObject::signal_leftChannel, this, &AgoraStreamContext::onLeftChannel)
        << connect(relay, &AgoraSignalObject::signal_remoteVideoDecoded, this, &AgoraStreamContext::onRemoteVideoDecoded)
        << connect(relay, &AgoraSignalObject::signal_localVideoDisplayed, this,
                   &AgoraStreamContext::onLocalVideoDisplayed)
        << connect(relay, &AgoraSignalObject::signal_streamQuality, this, &AgoraStreamContext::onStreamQuality)
        << connect(relay, &AgoraSignalObject::signal_reJoinChannelSuccess, this,
                   &AgoraStreamContext::onReJoinChannelSuccess)
        << connect(relay, &AgoraSignalObject::signal_connectionlost, this, &AgoraStreamContext::onConnectionlost)
        << connect(relay, &AgoraSignalObject::signal_onUserJoined, this, &AgoraStreamContext::onUserjoin)
        << connect(relay, &AgoraSignalObject::signal_onUserOffline, this, &AgoraStreamContext::onUserOffline)
        << connect(relay, &AgoraSignalObject::signal_publishQosUpdated, this, &AgoraStreamContext::onPublishQosUpdated)
        << connect(relay, &AgoraSignalObject::signal_playQosUpdated, this, &AgoraStreamContext::onPlayQosUpdated);
}

// This also runs from onLeftChannel, itself a slot of one of these connections; Qt allows a
// connection to be cut while its slot is running.
void AgoraStreamContext::disconnectChannelSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_channelConnections))
        disconnect(connection);
    m_channelConnections.clear();
}

// Starts a join and returns before it is complete: the engine's result only says whether the
// request was accepted, and onJoinChannelSuccess completes it. The order of the checks matters,
// because m_joinedChannel stays set during a leave; testing it before m_leavingChannel would drop
// the request instead of parking it.
void AgoraStreamContext::joinChannel(const QString &channelId)
{
    qDebug().noquote() << "AgoraStreamContext::joinChannel:" + channelId;
    _resetStreamQos();
    if (channelId.isEmpty()) {
        reportJoinResult(1, QStringLiteral("channelId is empty"));
        return;
    }
    // The tests must end before the join, as _startEchoTest refuses even to stop once
    // m_joinedChannel is set.
    _stopDeviceTest();
    if (m_leavingChannel) {
        // Parked even while still joined, so a join asked for during any leave is not lost: it runs
        // once the leave is confirmed (onLeftChannel), and the poll watches a leave that never is.
        qDebug() << "--leaving channel, pending call joinChannel later";
        // One poll at a time, so a leave that never ends gives one fatal error, not one per request.
        m_pendingChannelId = channelId;
        if (!m_retryScheduled) {
            m_retryCount = 0;
            m_retryScheduled = true;
            QTimer::singleShot(joinRetryIntervalMs, this, &AgoraStreamContext::retryCall);
        }
        return;
    }
    // The channel id is not compared here, so a request for another channel is dropped too until
    // the present one is left.
    if (m_joinedChannel || m_joiningChannel) {
        qDebug().noquote() << QStringLiteral("-- joinedChannel=%1, joiningChannel=%2").arg(m_joinedChannel).arg(m_joiningChannel);
        return;
    }
    // The uid is the user id read as a decimal; any other user id joins as 0, for which the
    // engine assigns one.
    uid_t uid = 0;
    if (!parseUid(getMediaUserId(), &uid)) {
        qWarning().noquote() << "--the user id is not a numeric uid, joining with uid 0:" + getMediaUserId();
        // Set again so that the value does not depend on what parseUid leaves behind when it
        // fails.
        uid = 0;
    }
    if (!m_engine) {
        qCritical() << "--join failed: no engine";
        m_inRoom = false;
        enteredStreamRoom(QString());
        return;
    }
    // The flag and the connections come before the engine call, because onJoinChannelSuccess
    // ignores a success that finds m_joiningChannel unset.
    m_joiningChannel = true;
    connectChannelSignals();
    // The mirror setting is not read again here: applying it would restart a showing camera preview.
    const VideoEncoderConfiguration config = encoderConfiguration(m_width, m_height, m_fps, m_bitrate, m_mirrorEnabled);
    m_engine->setVideoEncoderConfiguration(config);
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::setVideoEncoderConfiguration width:%1,heigh:%2,fps:%3,bitrate:%4")
                              .arg(config.dimensions.width)
                              .arg(config.dimensions.height)
                              .arg(int(config.frameRate))
                              .arg(config.bitrate);
    enableLocalVideo(m_localVideoEnabled);
    if (!m_localAudioEnabled)
        muteLocalAudioStream(true);
    // Without sending, the user joins as a receiver with both streams muted. resetChannelState
    // clears the flag, so sending is not carried over from one channel to the next.
    if (!m_sendEnabled) {
        muteLocalAudioStream(true);
        muteLocalVideoStream(true);
    }
    // The dynamic key is preferred and the vendor key stands in when it is empty. The byte arrays
    // are named so that the pointers taken from them stay valid during the call.
    const QByteArray token = (m_dynamicKey.isEmpty() ? m_vendorKey : m_dynamicKey).toUtf8();
    const QByteArray channel = channelId.toUtf8();
    const int result = m_engine->joinChannel(token.constData(), channel.constData(), "", uid);
    // The report names the channel only: no key or token.
    reportKeyEvent(ReportEvent::avJoin, kCode, ReportEvent::avJoin, ReportModule::agora, channelId);
    // A non-zero result means the join was refused at once, so the flags and connections made
    // above are undone here.
    if (result != 0) {
        qDebug() << "--join failed:" << result;
        m_joiningChannel = false;
        m_inRoom = false;
        disconnectChannelSignals();
        reportJoinResult(1, QStringLiteral("firstjoin"));
        enteredStreamRoom(QString());
        return;
    }
    qDebug() << "-- waiting to join channel";
}

void AgoraStreamContext::onJoinChannelSuccess(const QString &channelId)
{
    qDebug() << "AgoraStreamContext::onJoinChannelSuccess";
    // A join parked during the leave outlives a late join success: the leave confirmation runs it.
    if (!m_leavingChannel)
        m_pendingChannelId.clear();
    // leaveChannel clears m_joiningChannel, so a success that arrives after the user asked to
    // leave stops here and does not mark the channel as joined.
    if (!m_joiningChannel) {
        qDebug() << "-- leaving channel before join channel success callback";
        return;
    }
    m_joiningChannel = false;
    m_joinedChannel = true;
    enteredStreamRoom(channelId);
    reportJoinResult(0, QStringLiteral("firstjoin"));
}

void AgoraStreamContext::leaveChannel()
{
    qDebug() << "AgoraStreamContext::leaveChannel";
    if (m_leavingChannel) {
        qDebug() << "--has being leave channel, cannot leave channel again";
        return;
    }
    // With nothing to leave, the left signal is still sent, so the session gets its answer in this
    // case too.
    if (!m_joinedChannel && !m_joiningChannel) {
        qDebug().noquote() << QStringLiteral("-- joinedChannel=%1, joiningChannel=%2").arg(m_joinedChannel).arg(m_joiningChannel);
        leftStreamRoom();
        return;
    }
    // Only the joining flag falls now; m_joinedChannel stays until resetChannelState, when the
    // leave is confirmed or has failed.
    m_joiningChannel = false;
    m_leavingChannel = true;
    _resetStreamQos();
    const int result = m_engine ? m_engine->leaveChannel() : -ERR_NOT_INITIALIZED;
    // A leave that fails at once, or has no engine to run on, is treated as finished: the state is
    // reset and the session is told, so m_leavingChannel cannot stay set and park later joins.
    if (result != 0) {
        qDebug() << "--leave failed:" << result;
        m_leavingChannel = false;
        disconnectChannelSignals();
        resetChannelState();
        leftStreamRoom();
        return;
    }
    qDebug() << "--waiting to leave channel";
}

void AgoraStreamContext::onLeftChannel()
{
    qDebug() << "AgoraStreamContext::onLeftChannel";
    // Copied first, because resetChannelState clears the parked id.
    const QString parked = m_pendingChannelId;
    disconnectChannelSignals();
    resetChannelState();
    leftStreamRoom();
    // A join asked for during the leave runs now rather than being lost.
    if (m_inRoom && !parked.isEmpty()) {
        // m_leavingChannel is false by now, so this join goes on to the engine instead of being
        // parked again. A poll still due finds the parked id empty and ends its chain.
        m_retryCount = 0;
        joinChannel(parked);
    }
}

// Leaves m_inRoom alone, since onLeftChannel reads it afterwards to decide on the parked join, and
// leaves the connections to the callers.
void AgoraStreamContext::resetChannelState()
{
    m_leavingChannel = false;
    m_joinedChannel = false;
    m_joiningChannel = false;
    m_sendEnabled = false;
    m_pendingChannelId.clear();
    m_decodedUsers.clear();
}

void AgoraStreamContext::retryCall()
{
    qDebug() << "AgoraStreamContext::retryCall";
    // The timer that led here has fired, so the flag falls first; the branch that wants another
    // poll sets it again.
    m_retryScheduled = false;
    if (!m_inRoom || m_pendingChannelId.isEmpty()) {
        m_retryCount = 0;
        return;
    }
    if (m_leavingChannel) {
        ++m_retryCount;
        // With a limit of 10, polls 1 to 10 each schedule another one and the eleventh, at count
        // 11, gives up. The parked id is kept then, so a late leave confirmation can still run the
        // join.
        if (m_retryCount <= kMaxJoinRetries) {
            m_retryScheduled = true;
            QTimer::singleShot(joinRetryIntervalMs, this, &AgoraStreamContext::retryCall);
            return;
        }
        reportJoinResult(1, QStringLiteral("retry to max count"));
        if (StreamSession *session = StreamSession::instance())
            emit session->signal_streamFatalError();
        return;
    }
    m_retryCount = 0;
    qDebug().noquote() << "--rejoin channel:" + m_pendingChannelId;
    joinChannel(m_pendingChannelId);
}

// Only reported: the joined state was never taken back when the connection dropped, so there is
// nothing to restore.
void AgoraStreamContext::onReJoinChannelSuccess(const QString &channelId)
{
    reportJoinResult(0, QStringLiteral("rejoin:") + channelId);
}

void AgoraStreamContext::onConnectionlost()
{
    reportKeyEvent(ReportEvent::avDisconnect, kCode, QString(), ReportModule::agora, QString());
}

void AgoraStreamContext::onEngineWarning(int warn, QString msg)
{
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::onEngineWarning:code=%1, msg=%2").arg(warn).arg(msg);
    // Only the timeout is reported, and m_joiningChannel stays set, so a success that comes later
    // still counts.
    if (warn == WARN_OPEN_CHANNEL_TIMEOUT)
        reportKeyTip(ReportModule::media, KeyTipCode::media1006, QStringLiteral("agora-join-timeout:106"));
}

// True means that both keys and the engine were there and the request was made; the engine's own
// result is not read.
bool AgoraStreamContext::_startServerRecording()
{
    if (m_recordingKey.isEmpty() || m_dynamicKey.isEmpty() || !m_engine)
        return false;
    qInfo() << "AgoraStreamContext::_startServerRecording";
    m_engine->startRecordingService(m_recordingKey.toLatin1().constData(), 1);
    return true;
}

bool AgoraStreamContext::_stopServerRecording()
{
    if (m_recordingKey.isEmpty() || m_dynamicKey.isEmpty() || !m_engine)
        return false;
    qInfo() << "AgoraStreamContext::_stopServerRecording";
    m_engine->stopRecordingService();
    return true;
}
