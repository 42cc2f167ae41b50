// The ZEGO context's side of the media room: channel login and logout, announcements of the
// own publications, players started and stopped by announcements, the companion audio of a
// screen share, quality and QoS, the volume tick and the connection reports.
#include "adapter/zegoadapter/ZegoStreamContext.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/zegoadapter/ZegoCallback.h"
#include "adapter/zegoadapter/ZegoCameraCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoErrors.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoPlayerAdapter.h"
#include "adapter/zegoadapter/ZegoPlayerAdapterEx.h"
#include "adapter/zegoadapter/ZegoScreenCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoStreamSession.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "report/modules/PublishStateReporter.h"
#include "report/modules/StreamEventReporter.h"

#include <media/zego/ZegoAVKit.h>

#include <QDebug>
#include <QMap>
#include <QTimerEvent>

namespace {

constexpr int kLargeClassMode = 3;
constexpr int kVolumeTickMs = 300;
// Marks the companion audio of a screen share. A share published as t1_2 is announced as
// audio_t1_2, and playStream and stopPlayStream hand ids with this prefix to the one audio player
// instead of looking for a seat.
const QString kAudioPrefix = QStringLiteral("audio_");

// Read anew from the client context at each call, apart from the member m_forLargeClass that
// userJoined tests. Without a client the class counts as not large.
bool isLargeClassMode()
{
    ClientContext *client = ClientContext::instance();
    return client && client->getClassMode() == kLargeClassMode;
}

// Gives an empty id without a client or a signed-in user; loginChannel passes it on as it is.
QString currentUserId()
{
    ClientContext *client = ClientContext::instance();
    const User *user = client ? client->getCurrentUser() : nullptr;
    return user ? user->getId() : QString();
}

// Null when there is no session or the current one is of another class, so callers test it before
// they announce anything.
ZegoStreamSession *zegoSession()
{
    return qobject_cast<ZegoStreamSession *>(StreamSession::instance());
}

} // namespace

void ZegoStreamContext::onEnterRoom(const QString &roomId)
{
    qDebug().noquote() << "ZegoStreamContext::onEnterRoom:" + roomId;
    zegoMediaLog("ZEGO ZegoStreamContext::onEnterRoom, roomId=%s", roomId.toUtf8().constData());
    startSdkMsgChannel();
    // The room is recorded before the login is tried: if an earlier login is still unanswered,
    // loginChannel returns without a request, and onLoginChannel later finds the wanted room in
    // m_roomId.
    m_inRoom = true;
    m_roomId = roomId;
    loginChannel(roomId);
}

// Sends at most one request at a time. The outcome arrives in onLoginChannel, unless the SDK
// refuses the call at once, which is settled here. An empty id is reported as a failed join and
// changes neither flag.
void ZegoStreamContext::loginChannel(const QString &channelId)
{
    qDebug().noquote() << "ZegoStreamContext::loginChannel:" + channelId;
    zegoMediaLog("ZEGO ZegoStreamContext::loginChannel, channelId=%s, joinedChannel=%d, joiningChannel=%d",
                 channelId.toUtf8().constData(), int(m_joinedChannel), int(m_joiningChannel));
    _resetStreamQos();
    if (channelId.isEmpty()) {
        reportKeyEventWithLevel(ReportEvent::avJoinRet, KeyTipCode::media1000, ReportEvent::avJoinRet, 1,
                                QStringLiteral("classidempty"), QString());
        return;
    }
    if (m_joinedChannel || m_joiningChannel)
        return;
    // Held until the answer or a refusal, it turns further logins away at the guard above.
    // m_loginChannelId keeps the room asked for, since m_roomId may change before the answer
    // comes.
    m_joiningChannel = true;
    m_loginChannelId = channelId;
    reportKeyEvent(ReportEvent::avJoin, KeyTipCode::media1000, ReportEvent::avJoin, ReportModule::zego,
                   QString());
    // Kept in a named variable because constData() points into it and is used twice; the temporary
    // made from channelId lives until the call's statement ends.
    const QByteArray user = currentUserId().toUtf8();
    const bool accepted =
        ZEGO::AV::LoginChannel(user.constData(), user.constData(), channelId.toUtf8().constData(), 1);
    zegoMediaLog("ZEGO set ZEGO::AV::LoginChannel, ret=%d", int(accepted));
    // Without a class control there is no camera rotation to ask for.
    if (adapterHost().hasClassControl())
        _setCaptureRotation(adapterHost().cameraRotation());
    // True means just that the request was taken. m_joiningChannel stays set and nothing is
    // signalled until onLoginChannel runs.
    if (accepted) {
        qDebug() << "-- waiting to login channel";
        return;
    }
    qDebug() << "--login channel failed";
    reportKeyEventWithLevel(ReportEvent::avJoinRet, KeyTipCode::media1000, ReportEvent::avJoinRet, 1,
                            QStringLiteral("ret-false"), QString());
    // A refused request is over here, so the flag must fall or the guard would block later logins.
    // The empty id in the signal means failure, as in onLoginChannel; a successful login carries
    // the channel id.
    m_joiningChannel = false;
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_enteredStreamRoom(QString());
}

// Sorts the answer in a fixed order: first one for a room since replaced by another, then an
// error, then a room left with none entered after it, and last the normal success. Leaving a room
// and entering the same one again during the login matches m_roomId, so that answer counts as the
// present room's.
void ZegoStreamContext::onLoginChannel(const QString &channelId, int errorCode)
{
    qDebug().noquote() << "ZegoStreamContext:onLoginChannel:" + channelId;
    zegoMediaLog("ZEGO ZegoStreamContext::onLoginChannel, channelId=%s, errorCode=%d", channelId.toUtf8().constData(),
                 errorCode);
    // Cleared before anything else, because the loginChannel call below would otherwise return at
    // its own guard.
    m_joiningChannel = false;
    // Example: room A is logging in, is left, and B is entered. loginChannel(B) returned early, so
    // m_loginChannelId is still A while m_roomId is B, and this branch moves on to B.
    if (m_inRoom && m_loginChannelId != m_roomId) {
        // The room was left during the login and another entered, whose login waited for this
        // answer: a late login is undone, then the room entered now logs in.
        qWarning().noquote() << "ZegoStreamContext::onLoginChannel: answer for a room left during the login, "
                                "logging in to " + loggedMessage(m_roomId);
        if (errorCode == 0) {
            const bool accepted = ZEGO::AV::LogoutChannel();
            zegoMediaLog("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(accepted));
        }
        loginChannel(m_roomId);
        return;
    }
    StreamSession *session = StreamSession::instance();
    if (errorCode != 0) {
        reportKeyEventWithLevel(ReportEvent::avJoinRet, KeyTipCode::media1000, ReportEvent::avJoinRet, 1,
                                QStringLiteral("zego:") + QString::number(errorCode), QString());
        // After a failed login the context counts as outside the room, which silences the quality,
        // QoS and volume handlers until onEnterRoom sets the flag again.
        m_inRoom = false;
        qDebug() << "zego login failed: error code=" << errorCode;
        if (session)
            emit session->signal_enteredStreamRoom(QString());
        return;
    }
    if (!m_inRoom) {
        // The room was left while the login ran: the late login is undone, not kept.
        qWarning().noquote() << "ZegoStreamContext::onLoginChannel: room left during the login, logging out of "
                                    + channelId;
        const bool accepted = ZEGO::AV::LogoutChannel();
        zegoMediaLog("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(accepted));
        return;
    }
    qDebug() << "ZegoStreamContext login success";
    // Both members are set before signal_enteredStreamRoom, so slots that run inside the emit
    // already see the joined state, and announcements are compared with the right m_channelId.
    m_joinedChannel = true;
    m_channelId = channelId;
    initSpeakerDevice();
    if (StreamContext::supportsSystemVolume()) {
        ZEGO::AV::SetPlayVolume(100, -1);
        zegoMediaLog("ZEGO set ZEGO::AV::SetPlayVolume, value=%d", 100);
    }
    if (session)
        emit session->signal_enteredStreamRoom(channelId);
    reportKeyEventWithLevel(ReportEvent::avJoinRet, KeyTipCode::media1000, ReportEvent::avJoinRet, 0,
                            QString(), QString());
}

void ZegoStreamContext::onLeftRoom(const QString &roomId)
{
    qDebug().noquote() << "ZegoStreamContext::leaveRoom:" + roomId;
    zegoMediaLog("ZEGO ZegoStreamContext::onLeftRoom, roomId=%s", roomId.toUtf8().constData());
    // Cleared before logoutChannel, which cannot undo a login still running. When its answer
    // comes, onLoginChannel sees the flag down and logs out then.
    m_inRoom = false;
    m_roomId.clear();
    logoutChannel();
    stopSdkMsgChannel();
}

void ZegoStreamContext::logoutChannel()
{
    qDebug() << "ZegoStreamContext::logoutChannel";
    // Nothing can be logged out yet: either no channel was joined or the login is unanswered.
    // Listeners still get signal_leftStreamRoom, and m_joiningChannel is left set so that the
    // pending answer is recognised.
    if (!m_joinedChannel || m_joiningChannel) {
        onLogoutChannel();
        return;
    }
    // The audio player belongs to this channel session. The pointer is nulled because timerEvent
    // reads it and playStream creates a new player when it finds none.
    delete m_audioPlayer;
    m_audioPlayer = nullptr;
    stopSpeakerVolumeNotify(m_currentSpeakerId);
    m_speakerTestStream.clear();
    _resetStreamQos();
    const bool accepted = ZEGO::AV::LogoutChannel();
    zegoMediaLog("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(accepted));
    // An accepted logout is treated as complete at once: onLogoutChannel is called directly to
    // clear the state and tell the listeners.
    if (accepted) {
        onLogoutChannel();
        qDebug() << "-- waiting to logout channel";
        return;
    }
    // A refused logout still ends the joined state, so a later loginChannel is not turned away;
    // the signal then carries an empty id.
    m_joinedChannel = false;
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_leftStreamRoom(QString());
}

void ZegoStreamContext::onLogoutChannel()
{
    qDebug() << "ZegoStreamContext::onLogoutChannel";
    zegoMediaLog("ZEGO ZegoStreamContext::onLogoutChannel");
    m_joinedChannel = false;
    // Copied before clearing so that the signal can name the channel left, while slots already
    // find the context without one. The id is empty if no channel had been joined.
    const QString channel = m_channelId;
    m_channelId.clear();
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_leftStreamRoom(channel);
    else
        qCritical() << "ZegoStreamContext-onLogoutChannel-ZegoStreamContext-getStreamSession-is-null";
}

// State 0 means the publication runs, 1 is passed over, and other values are handled as error
// codes. Success announces the stream to the class, which makes the other clients start their
// players; in large class mode neither the announcement nor its withdrawal is sent.
void ZegoStreamContext::onPublishStateUpdated(const QString &streamId, int state, int index)
{
    qDebug().noquote() << QStringLiteral("ZegoStreamContext::onPublishStateUpdated: index=%1,streamId=%2,state=%3")
                              .arg(QString::number(index), streamId, QString::number(state));
    zegoMediaLog("ZEGO ZegoStreamContext::onPublishStateUpdated, streamId=%s, state=%d, index=%d",
                 streamId.toUtf8().constData(), state, index);
    ZegoStreamSession *session = zegoSession();
    const auto reporter = ReportContext::instance()->getPublishStateReporter(QStringLiteral("zego"), streamId);
    if (state == 0) {
        if (!isLargeClassMode() && session)
            session->publishStream(m_channelId, streamId);
        if (reporter)
            reporter->reportPublishStarted();
        return;
    }
    if (state == 1)
        return;
    const QString message = zegoErrorText(state);
    qDebug().noquote() << "ZegoStreamContext::onPublishStateUpdated error, errorCode=" + QString::number(state)
                              + "error msg=" + message;
    zegoMediaLog("ZEGO ZegoStreamContext::onPublishStateUpdated, errorCode=%d, errorMsg=%s", state,
                 message.toUtf8().constData());
    // For these codes the class is told to stop playing the stream before signal_streamFatalError
    // goes out. Other codes are just logged and reported, and the announcement stands.
    if (isRetryableZegoError(state)) {
        qDebug() << "ZegoStreamContext::onPublishStateUpdated fatal error";
        if (!isLargeClassMode() && session)
            session->stopPublishStream(m_channelId, streamId);
        if (StreamSession *current = StreamSession::instance())
            emit current->signal_streamFatalError();
    }
    if (reporter)
        reporter->onPublishError(state);
}

void ZegoStreamContext::onPlayStateUpdated(const QString &, const QString &streamId, int state)
{
    qDebug().noquote() << "ZegoStreamContext::onPlayStateUpdated: streamid=" + streamId
                              + ",state=" + QString::number(state);
}

// Slots may be empty, hence the null test. The first player holding the stream wins; null means
// that no seat shows it.
ZegoPlayerAdapter *ZegoStreamContext::playerOf(const QString &streamId) const
{
    for (ZegoPlayerAdapter *player : m_players)
        if (player && player->stream() == streamId)
            return player;
    return nullptr;
}

void ZegoStreamContext::playStream(const QString &channelId, const QString &streamId)
{
    // The ids come with another client's announcement.
    const QString loggedChannel = loggedMessage(channelId);
    const QString loggedStream = loggedMessage(streamId);
    qDebug().noquote() << "ZegoStreamContext::playStream: channelId=" + loggedChannel + ", streamId=" + loggedStream;
    zegoMediaLog("ZEGO ZegoStreamContext::playStream, channelId=%s, streamId=%s", loggedChannel.toUtf8().constData(),
                 loggedStream.toUtf8().constData());
    // Outside a channel the own id is empty too: an announcement without one matches no channel.
    if (channelId.isEmpty() || channelId != m_channelId) {
        qDebug() << "--channel not match";
        return;
    }
    if (streamId.startsWith(kAudioPrefix)) {
        // Created at the first share and then reused: a later announcement points the same player
        // at the new stream, so one companion plays at a time.
        if (!m_audioPlayer)
            m_audioPlayer = StreamContext::createPlayerAdapter();
        if (m_audioPlayer) {
            m_audioPlayer->setStream(streamId, StreamTypeAudio);
            m_audioPlayer->play();
        }
        return;
    }
    // An announcement creates no seat player. It starts the one already set to this stream, and
    // without such a player nothing happens.
    if (ZegoPlayerAdapter *player = playerOf(streamId))
        player->doPlay();
}

void ZegoStreamContext::stopPlayStream(const QString &channelId, const QString &streamId)
{
    const QString loggedChannel = loggedMessage(channelId);
    const QString loggedStream = loggedMessage(streamId);
    qDebug().noquote() << "ZegoStreamContext::stopPlayStream: channelId=" + loggedChannel + ",streamId=" + loggedStream;
    zegoMediaLog("ZEGO ZegoStreamContext::stopPlayStream, channelId=%s, streamId=%s",
                 loggedChannel.toUtf8().constData(), loggedStream.toUtf8().constData());
    // The same match as in playStream, so a withdrawal meant for another channel leaves the
    // players here alone.
    if (channelId.isEmpty() || channelId != m_channelId)
        return;
    if (streamId.startsWith(kAudioPrefix)) {
        // The one audio player follows the latest share: a stale withdrawal of another leaves it.
        stopAudioStream(streamId);
        return;
    }
    if (ZegoPlayerAdapter *player = playerOf(streamId))
        player->stop();
}

// The capture object may outlive a share, so its existence alone is not enough.
bool ZegoStreamContext::screenShareRunning() const
{
    return m_screenCapture && !m_screenCapture->isStopped();
}

// A newcomer missed the announcement made when the share began, so it is repeated to that user
// alone. With the share stream t1_2 the message names audio_t1_2.
void ZegoStreamContext::userJoined(const QString &userId)
{
    if (!screenShareRunning() || m_forLargeClass)
        return;
    qDebug().noquote() << "ZegoStreamContext::userJoined: " + loggedMessage(userId);
    // This api name must stay equal to kPublishApi in ZegoStreamSession.cpp, or receivers would
    // hand the message to the default session.
    const QString message = ZegoStreamSession::publishMessage(QStringLiteral("zego_publishStream"), m_channelId,
                                                              kAudioPrefix + m_screenCapture->publishStreamId());
    qDebug().noquote() << "--send message:" + message;
    sendToUser(message, userId);
}

// Without a session the message is dropped. An empty userId would make this the same call as the
// one ZegoStreamSession uses to reach everybody, so callers must pass a real id.
void ZegoStreamContext::sendToUser(const QString &message, const QString &userId)
{
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendStreamMessage(message, userId, false);
}

void ZegoStreamContext::onPublishQualityUpdated(const QString &, StreamQuality quality, int index)
{
    // An unchanged quality ends here, so setLocalStreamQuality runs on changes and not at each
    // callback.
    if (!m_inRoom || quality == m_streamQuality)
        return;
    qDebug() << "ZegoStreamContext: onPublishQualityUpdated: " << quality;
    // While a screen is shared, the main channel's figures are ignored so that they do not
    // overwrite those of the share.
    if (screenShareRunning() && index == ZEGO::AV::PUBLISH_CHN_MAIN)
        return;
    setLocalStreamQuality(quality);
}

void ZegoStreamContext::onPublishQosUpdated(const QString &streamUrl, const QString &qosJson, int index)
{
    // During a share just the auxiliary channel counts; without one, each index is accepted.
    if (!m_inRoom || (screenShareRunning() && index != ZEGO::AV::PUBLISH_CHN_AUX))
        return;
    // Holds the latest text for each URL, a new one replacing the old.
    m_streamQosTexts.insert(streamUrl, qosJson);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(streamUrl, qosJson);
}

void ZegoStreamContext::onPlayQosUpdated(const QString &streamUrl, const QString &qosJson)
{
    if (!m_inRoom)
        return;
    m_downStreamQosTexts.insert(streamUrl, qosJson);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(streamUrl, qosJson);
}

// A negative m_volumeTimer means off. Enabling twice keeps the first timer, and disabling twice
// does nothing. A coarse timer may drift by about 5 percent, so ticks come some 285 to 315 ms
// apart.
bool ZegoStreamContext::_enableAudioVolumeIndication(bool enable)
{
    if (enable && m_volumeTimer < 0)
        m_volumeTimer = startTimer(kVolumeTickMs, Qt::CoarseTimer);
    else if (!enable && m_volumeTimer >= 0) {
        killTimer(m_volumeTimer);
        m_volumeTimer = -1;
    }
    zegoMediaLog("ZEGO ZegoStreamContext::_enableAudioVolumeIndication, enable=%d", int(enable));
    return true;
}

void ZegoStreamContext::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_volumeTimer) {
        StreamContext::timerEvent(event);
        return;
    }
    // The timer keeps running outside a room; its ticks are simply skipped.
    if (!m_inRoom)
        return;
    // The companion audio of a screen share plays on the audio player's index (its borrowed
    // one in a class of many seats).
    auto *audioPlayer = qobject_cast<ZegoPlayerAdapter *>(m_audioPlayer);
    // The cast above gives null for a borrowing player, so its inner player is taken here.
    if (auto *borrowing = qobject_cast<ZegoPlayerAdapterEx *>(m_audioPlayer))
        audioPlayer = borrowing->inner();
    QMap<QObject *, StreamVolumeLevel> levels;
    // The slot number doubles as the SDK's play index, so a player must sit in the slot whose
    // index it plays on.
    for (int i = 0; i < kPlayerSlots; ++i) {
        ZegoPlayerAdapter *player = m_players[std::size_t(i)];
        if (!player || !player->isPlaying())
            continue;
        double level = ZEGO::AV::GetRemoteSoundLevel(i);
        // A shared picture has its sound in the companion stream. With the share in slot 1 and the
        // audio player on index 3, the level of index 3 is shown for the share.
        if ((player->streamMedia() & StreamTypeImage) && audioPlayer)
            level = ZEGO::AV::GetRemoteSoundLevel(audioPlayer->playerIndex());
        // A wrapped player is reported under its outer one, so that each level is keyed by the
        // outer object where there is one.
        QObject *key = player->outerPlayer() ? static_cast<QObject *>(player->outerPlayer()) : player;
        levels.insert(key, toVolumeLevel(level));
    }
    if (!levels.isEmpty())
        emit StreamContextSignal::instance()->signal_streamVolumedChanged(levels);
    const StreamVolumeLevel capture = toVolumeLevel(ZEGO::AV::GetCaptureSoundLevel());
    // There is one capture level, and it goes to one receiver: a running camera comes first, and
    // the share gets it just when no camera runs.
    if (m_cameraCapture && !m_cameraCapture->isStopped())
        emit m_cameraCapture->signal_volumeIndicationChanged(capture);
    else if (screenShareRunning())
        emit m_screenCapture->signal_volumeIndicationChanged(capture);
}

void ZegoStreamContext::onVideoAvailable(const QString &streamId, bool isAvail)
{
    // An empty id stands for the own camera, so this test comes before the lookup among the
    // players.
    if (m_cameraCapture && (streamId.isEmpty() || streamId == m_cameraCapture->publishStreamId())) {
        m_cameraCapture->setPaintOnScreen(isAvail);
        return;
    }
    if (m_screenCapture && streamId == m_screenCapture->publishStreamId())
        return;
    if (ZegoPlayerAdapter *player = playerOf(streamId))
        player->setPaintOnScreen(isAvail);
}

// A broken connection is just reported; the joined state and the players stay as they are.
void ZegoStreamContext::onDisconnect()
{
    eventReporter()->onDisconnect();
}

void ZegoStreamContext::onReconnect()
{
    eventReporter()->onReconnect();
}
