// The TRTC room of the stream room: entry, exit, the join parked while a leave runs, and the
// SDK's results.
#include "adapter/trtcadapter/TRtcStreamContext.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/MirrorAnalytics.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <media/trtc/TRTCCloud.h>

#include <QDebug>
#include <QTimer>

namespace {

const QString &kJoinRet = ReportEvent::avJoinRet;
const QString &kCode = KeyTipCode::media1000;

// Status 0 goes with a successful entry and 1 with a failed one; the extra text tells the failures
// apart, such as an empty channel id, an exhausted poll or a refused entry.
void reportJoinResult(int status, const QString &extra)
{
    reportKeyEventWithLevel(kJoinRet, kCode, kJoinRet, status, extra);
}

} // namespace

// m_inRoom must be set before joinChannel: a join parked there is run later by retryCall or
// onLogOutRoom only while this flag holds.
void TRtcStreamContext::onEnterRoom(const QString &roomId)
{
    zegoMediaLog("TRTC TRtcStreamContext::onEnterRoom, roomId=%s", roomId.toUtf8().constData());
    m_inRoom = true;
    joinChannel(roomId);
}

// Dropping the parked id cancels a join still waiting for an earlier leave. A poll timer that is
// already armed is not stopped; retryCall finds nothing to do and lets it end.
void TRtcStreamContext::onLeftRoom(const QString &roomId)
{
    zegoMediaLog("TRTC TRtcStreamContext::onLeftRoom, roomId=%s", roomId.toUtf8().constData());
    m_inRoom = false;
    m_pendingJoinChannelId.clear();
    leaveChannel();
}

void TRtcStreamContext::enableStreamSend(bool enabled)
{
    zegoMediaLog("TRTC TRtcStreamContext::enableStreamSend, enable=%d", int(enabled));
}

// Starts an entry only when no leave, join or joined channel stands in the way. The leave check
// comes before the joined check because m_joinedChannel stays true until onLogOutRoom, and a join
// asked for in that time would otherwise be dropped as a duplicate.
void TRtcStreamContext::joinChannel(const QString &channelId)
{
    zegoMediaLog("TRTC TRtcStreamContext::joinChannel, channelId=%s, joinedChannel=%d, joiningChannel=%d",
                 channelId.toUtf8().constData(), int(m_joinedChannel), int(m_joiningChannel));
    _resetStreamQos();
    if (channelId.isEmpty()) {
        reportJoinResult(1, QStringLiteral("channelId is empty"));
        return;
    }
    _stopDeviceTest();
    if (m_leavingChannel) {
        // Parked even while still joined, so a join asked for during any leave is not lost: it
        // runs once the exit ends (onLogOutRoom).
        qDebug() << "--leaving channel, pending call joinChannel later";
        // One poll at a time, so a leave that never ends gives one fatal error, not one per request.
        m_pendingJoinChannelId = channelId;
        // The newest request wins: asking for A and then B during one leave joins B, while the
        // timer and its count go on from the first request.
        if (!m_retryScheduled) {
            m_retryCallCount = 0;
            m_retryScheduled = true;
            QTimer::singleShot(joinRetryIntervalMs, this, &TRtcStreamContext::retryCall);
        }
        return;
    }
    if (m_joinedChannel || m_joiningChannel) {
        qDebug().noquote() << QStringLiteral("-- joinedChannel=%1, joiningChannel=%2")
                                  .arg(m_joinedChannel)
                                  .arg(m_joiningChannel);
        return;
    }
    if (!m_tRtcEngine) {
        // A context whose engine start failed stays current without an engine to enter with.
        qWarning() << "--no engine, cannot join channel" << channelId;
        return;
    }
    // Set before enterRoom, because onLogInRoom takes a positive result as an entry only while
    // this flag is set.
    m_joiningChannel = true;
    m_currentChannelId = channelId;
    m_tRtcEngine->setAudioQuality(1);
    TRTCNetworkQosParam qos;
    qos.preference = 2;
    qos.controlMode = 1;
    m_tRtcEngine->setNetworkQosParam(qos);
    // TRTCParams holds bare char pointers, so these arrays need names that live until enterRoom
    // has been called. Calling constData() on a temporary would leave the pointers dangling.
    const QByteArray userId = getMediaUserId().toUtf8();
    const QByteArray userSig = m_userSig.toUtf8();
    const QByteArray business = businessInfo(channelId);
    TRTCParams params;
    params.sdkAppId = std::uint32_t(m_appId);
    params.userId = userId.constData();
    params.userSig = userSig.constData();
    // The numeric room id is the same for each channel; what varies with the channel is the
    // business info built from channelId.
    params.roomId = 0xFFFFFFFFu;
    params.role = 0;
    params.privilegeFlags = 20;
    params.businessInfo = business.constData();
    if (_supportsVolumeIndication())
        _enableAudioVolumeIndication(true);
    m_tRtcEngine->startLocalAudio();
    zegoMediaLog("TRTC set startLocalAudio");
    // Audio starts muted, so entering the room does not by itself send the microphone; a later
    // unmute has to do that.
    m_tRtcEngine->muteLocalAudio(true);
    zegoMediaLog("TRTC set muteLocalAudio, mute=true");
    _applyMirrorSetting();
    _setCaptureRotation(cameraRotation());
    trackMirrorSettings();
    m_tRtcEngine->setDefaultStreamRecvMode(true, false);
    zegoMediaLog("TRTC set setDefaultStreamRecvMode");
    m_tRtcEngine->enterRoom(params, 0);
    zegoMediaLog("TRTC set enterRoom");
    reportKeyEvent(ReportEvent::avJoin, kCode, ReportEvent::avJoin, ReportModule::trtc,
                   getMediaUserId() + QLatin1Char(',') + channelId);
}

// One tick of the poll for a parked join. It ends when the room was left or nothing is parked,
// joins when the leave is over, and otherwise counts up. With a limit of 5, ticks one to four
// would arm the timer again and the fifth would raise the fatal error.
void TRtcStreamContext::retryCall()
{
    zegoMediaLog("TRTC TRtcStreamContext::retryCall, retryCallCount=%d, pendingJoinChannelId=%s", m_retryCallCount,
                 m_pendingJoinChannelId.toUtf8().constData());
    // Cleared first because this timer has fired: a joinChannel call that parks again must be able
    // to arm a new one.
    m_retryScheduled = false;
    // This is also the usual end after a finished leave, since onLogOutRoom empties the parked id
    // and makes the join itself.
    if (!m_inRoom || m_pendingJoinChannelId.isEmpty()) {
        m_retryCallCount = 0;
        return;
    }
    if (!m_leavingChannel) {
        m_retryCallCount = 0;
        joinChannel(m_pendingJoinChannelId);
        return;
    }
    ++m_retryCallCount;
    if (m_retryCallCount < kMaxJoinRetries) {
        m_retryScheduled = true;
        QTimer::singleShot(joinRetryIntervalMs, this, &TRtcStreamContext::retryCall);
        return;
    }
    // The parked id is not cleared here, so an exit result that comes after the last tick can
    // still run the join.
    reportJoinResult(1, QStringLiteral("retry to max count"));
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_streamFatalError();
}

// Only starts the exit. m_joinedChannel and the current channel id stay until onLogOutRoom resets
// them, and m_leavingChannel makes joins park in the meantime.
void TRtcStreamContext::leaveChannel()
{
    zegoMediaLog("TRTC TRtcStreamContext::leaveChannel, leavingChannel=%d, joinedChannel=%d, joiningChannel=%d",
                 int(m_leavingChannel), int(m_joinedChannel), int(m_joiningChannel));
    if (m_leavingChannel) {
        qDebug() << "--has being leave channel, cannot leave channel again";
        return;
    }
    if (!m_joinedChannel && !m_joiningChannel) {
        qDebug().noquote() << QStringLiteral("-- joinedChannel=%1, joiningChannel=%2")
                                  .arg(m_joinedChannel)
                                  .arg(m_joiningChannel);
        // No exit is requested, so no exit result will follow; the signal is sent here for those
        // waiting for the leave to end.
        if (StreamSession *session = StreamSession::instance())
            emit session->signal_leftStreamRoom(QString());
        return;
    }
    // With this flag down, an enter result that arrives after the leave began is recognised as
    // late by onLogInRoom and does not mark the channel joined.
    m_joiningChannel = false;
    m_leavingChannel = true;
    _resetStreamQos();
    if (m_tRtcEngine)
        m_tRtcEngine->exitRoom();
    zegoMediaLog("TRTC set exitRoom");
}

// A positive value means the room was entered; zero or a negative value is a failure. Listeners
// get the channel id on success and an empty string on failure, through the same signal.
void TRtcStreamContext::onLogInRoom(int reason)
{
    if (m_eventHandler)
        m_eventHandler->clearTables();
    StreamSession *session = StreamSession::instance();
    if (reason > 0) {
        // A join parked during the leave outlives a late enter result: the exit result runs it.
        if (!m_leavingChannel)
            m_pendingJoinChannelId.clear();
        if (!m_joiningChannel) {
            qDebug() << "-- leaving channel before join channel success callback";
            return;
        }
        m_joiningChannel = false;
        m_joinedChannel = true;
        if (session)
            emit session->signal_enteredStreamRoom(m_currentChannelId);
        reportJoinResult(0, QStringLiteral("firstjoin"));
        return;
    }
    qDebug() << "--join failed:" << reason;
    m_joiningChannel = false;
    m_inRoom = false;
    reportJoinResult(1, QStringLiteral("firstjoin"));
    if (session)
        emit session->signal_enteredStreamRoom(QString());
}

void TRtcStreamContext::onLogOutRoom(int reason)
{
    qDebug() << "TRtcStreamContext::onLeaveChannel, reason=" << reason;
    if (m_eventHandler)
        m_eventHandler->clearTables();
    // A copy is needed: resetChannelState clears the member, and joinChannel takes its argument by
    // reference.
    const QString parked = m_pendingJoinChannelId;
    // Must come before the join below, which would park again while m_leavingChannel is set. The
    // left signal also goes out before that join, so listeners see the old room end first.
    resetChannelState();
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_leftStreamRoom(QString());
    // A join asked for during the leave runs now rather than being lost.
    if (m_inRoom && !parked.isEmpty()) {
        m_retryCallCount = 0;
        joinChannel(parked);
    }
}

// Leaves m_inRoom and the retry state alone: onLogOutRoom still needs m_inRoom afterwards to
// decide whether the parked join runs.
void TRtcStreamContext::resetChannelState()
{
    m_leavingChannel = false;
    m_joinedChannel = false;
    m_joiningChannel = false;
    m_pendingJoinChannelId.clear();
    m_currentChannelId.clear();
    m_streamAvailability.clear();
}

void TRtcStreamContext::onConnectionLost()
{
    reportKeyEvent(ReportEvent::avDisconnect, kCode, QString(), ReportModule::trtc, QString());
}
