/*
 * Plays one media at a time through a player slot of the ZEGO SDK. The SDK is set up by the first
 * player that needs it and shut down when the last slot is returned; index_ names the slot, and -1
 * means the player has none and its operations do nothing in the SDK. SDK events arrive at a
 * callback object, which turns them into signals of the player, and the slots connected to these
 * update state and position. Positions are not reported by the SDK here but read by a timer that
 * runs from start to end.
 */
#include "adapter/mediaplayer/ZegoMediaPlayer.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/streamcontext/StreamContext.h"
#include "logtext/LoggedMessage.h"
#include "utils/standardpath/StandardPath.h"

#include <QDebug>
#include <QDir>
#include <QSet>
#include <QTimerEvent>

namespace {
QSet<int> &indexPool()
{
    // Shared by all players of the process; a number in it is a slot in use.
    static QSet<int> pool;
    return pool;
}
bool s_sdkInitialised = false;
const int kSignKeyBytes = 32;
} // namespace

void ZegoMediaPlayerEventWithIndexCallback::OnPlayStart(int)
{
    // Emitting a signal instead of calling the slot lets Qt choose the thread: a callback on
    // another thread than the player's is queued to the player's own.
    if (player_)
        emit player_->signal_corePlayStart();
}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayError(int code, int)
{
    if (player_)
        emit player_->signal_corePlayError(code);
}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayEnd(int)
{
    if (player_)
        emit player_->signal_corePlayEnd();
}

void ZegoMediaPlayerEventWithIndexCallback::OnSeekComplete(int code, long timestampMs, int)
{
    if (player_)
        emit player_->signal_corePlaySeekFinished(code, timestampMs);
}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayStop(int)
{
    // A stop takes the same way as an end. onCorePlayEnd() passes the state of that moment to
    // reportPlayEnd(), which is StoppedState if stop() has already finished.
    if (player_)
        emit player_->signal_corePlayEnd();
}

bool ZegoMediaPlayer::initSDK()
{
    // When the stream context already runs on this SDK, it is used as it is. s_sdkInitialised
    // stays false then, so uninitSDK() will not shut down an SDK that the stream context set up.
    if ((StreamContext::isInitialized() && adapterHost().currentStreamService() == QLatin1String("zego")) ||
        s_sdkInitialised) {
        qInfo() << "ZegoMediaPlayer initSDK ok";
        return true;
    }
    ClientContext *context = ClientContext::instance();
    if (!context) {
        qWarning() << "ZegoMediaPlayer initSDK fail, appId or signKey is empty";
        return false;
    }
    QString appId = context->getConfigValue(QStringLiteral("zegorecordappid"));
    QString signKey = context->getConfigValue(QStringLiteral("zegorecordsignkey"));
    // If either value is missing, both are taken from the stream settings, so an id is never
    // combined with the key of another pair. This applies only when the stream service is this
    // SDK's.
    if ((appId.isEmpty() || signKey.isEmpty()) &&
        context->getConfigValue(QStringLiteral("streamService")) == QLatin1String("zego")) {
        appId = context->getConfigValue(QStringLiteral("streamSdkAppId"));
        signKey = context->getConfigValue(QStringLiteral("streamSdkSignKey"));
    }
    if (appId.isEmpty() || signKey.isEmpty()) {
        qWarning() << "ZegoMediaPlayer initSDK fail, appId or signKey is empty";
        return false;
    }
    // The SDK reads 32 bytes of key: a key of another length would hand it bytes that are no key.
    const QByteArray key = QByteArray::fromBase64(signKey.toLatin1());
    // 32 bytes are 44 characters in Base64 with padding. Checking the decoded size also catches a
    // damaged key, because decoding skips invalid characters without an error.
    if (key.size() != kSignKeyBytes) {
        qWarning() << "ZegoMediaPlayer initSDK fail, the sign key does not decode to 32 bytes";
        return false;
    }
    ZEGO::AV::SetBusinessType(2);
    const QString logFolder = QDir(getDataLocationPath()).filePath(QStringLiteral("zegolog/"));
    ZEGO::AV::SetLogLevel(4, logFolder.toLocal8Bit().constData(), 5242880ULL, nullptr);
    if (!ZEGO::AV::InitSDK(appId.toUInt(), reinterpret_cast<const unsigned char *>(key.constData()), kSignKeyBytes)) {
        qWarning() << "ZegoMediaPlayer initSDK fail, ZEGO::AV::InitSDK fail";
        return false;
    }
    ZEGO::AV::SetUseTestEnv(false);
    // Set only after a successful start, so a failed one is tried again by the next player.
    s_sdkInitialised = true;
    qInfo() << "ZegoMediaPlayer ZEGO::AV::InitSDK ok";
    qInfo() << "ZegoMediaPlayer initSDK ok";
    return true;
}

void ZegoMediaPlayer::uninitSDK()
{
    if (!s_sdkInitialised)
        return;
    // On failure the flag stays set: the SDK counts as running, a new player uses it at once, and
    // the next shutdown tries again.
    if (!ZEGO::AV::UninitSDK()) {
        qWarning() << "ZegoMediaPlayer uninitSDK fail, ZEGO::AV::UninitSDK fail";
        return;
    }
    s_sdkInitialised = false;
    qInfo() << "ZegoMediaPlayer ZEGO::AV::UninitSDK ok";
}

int ZegoMediaPlayer::getPlayerIndex()
{
    // The lowest free number of 0 to 3 is taken: with 0 and 2 in use the answer is 1. A fifth
    // player at the same time gets -1.
    for (int i = 0; i < 4; ++i) {
        if (!indexPool().contains(i)) {
            indexPool().insert(i);
            qInfo() << "ZegoMediaPlayer get player index:" << i;
            return i;
        }
    }
    return -1;
}

ZegoMediaPlayer::ZegoMediaPlayer()
{
    // Both early returns leave an object without a callback or connections. It can still be
    // called, since the methods test index_ before they use the SDK.
    if (!initSDK()) {
        qWarning() << "ZegoMediaPlayer fail, initSdk fail";
        return;
    }
    index_ = getPlayerIndex();
    if (index_ == -1) {
        qWarning() << "ZegoMediaPlayer fail, get player index fail";
        return;
    }
    ZEGO::MEDIAPLAYER::InitWithType(1, index_);
    eventCallback_ = new ZegoMediaPlayerEventWithIndexCallback(this);
    ZEGO::MEDIAPLAYER::SetEventWithIndexCallback(eventCallback_, index_);
    qInfo() << "ZegoMediaPlayer ok";
    connect(this, &ZegoMediaPlayer::signal_corePlayStart, this, &ZegoMediaPlayer::onCorePlayStart);
    connect(this, &ZegoMediaPlayer::signal_corePlayEnd, this, &ZegoMediaPlayer::onCorePlayEnd);
    connect(this, &ZegoMediaPlayer::signal_corePlayError, this, &ZegoMediaPlayer::onCorePlayError);
    connect(this, &ZegoMediaPlayer::signal_corePlaySeekFinished, this, &ZegoMediaPlayer::onCorePlayFinished);
}

ZegoMediaPlayer::~ZegoMediaPlayer()
{
    if (index_ != -1) {
        ZEGO::MEDIAPLAYER::Stop(index_);
        // The SDK must forget the callback object, and this object as receiver of video data,
        // before either is destroyed. Only then is the slot given back, and the SDK is shut down
        // when no other player holds one.
        ZEGO::MEDIAPLAYER::SetEventWithIndexCallback(nullptr, index_);
        if (videoOutput_)
            ZEGO::MEDIAPLAYER::SetVideoDataWithIndexCallback(nullptr, ZEGO::MEDIAPLAYER::PIXEL_FORMAT_BGRA32, index_);
        indexPool().remove(index_);
        if (indexPool().isEmpty())
            uninitSDK();
    }
    qInfo() << "~ZegoMediaPlayer";
    delete eventCallback_;
    if (positionTimer_)
        killTimer(positionTimer_);
}

void ZegoMediaPlayer::setCanvas(QWidget *canvas)
{
    qInfo() << "ZegoMediaPlayer::setCanvas(QWidget *canvas): " << canvas;
    if (canvas_ == canvas)
        return;
    canvas_ = canvas;
    // A null canvas takes the view away from the SDK, so that it does not go on drawing into a
    // window that is no longer meant for it.
    if (index_ != -1)
        ZEGO::MEDIAPLAYER::SetView(canvas ? reinterpret_cast<void *>(canvas->winId()) : nullptr, index_);
}

void ZegoMediaPlayer::setMute(bool mute)
{
    // Muting is volume 0 in the SDK. volume_ is left alone, so unmuting can send volume() again.
    if (index_ != -1)
        ZEGO::MEDIAPLAYER::SetVolume(mute ? 0 : volume(), index_);
    qInfo() << "setMute " << mute;
}

void ZegoMediaPlayer::setPlaylistIndex(int index)
{
    playlist_.setCurrentIndex(index);
    // Choosing an index starts the entry at once, even when it is the current one already.
    // addToPlaylist() only notes the file and leaves the start to play().
    openFile(playlist_.currentMedia());
}

void ZegoMediaPlayer::clearPlaylist()
{
    playlist_.clear();
    // With no current file a following play() returns without doing anything.
    currentFile_.clear();
}

void ZegoMediaPlayer::addToPlaylist(const QStringList &fileNames)
{
    qInfo().noquote() << "ZegoMediaPlayer::addToPlaylist(const QStringList &fileNames): "
                      << loggedMessage(fileNames);
    clearPlaylist();
    if (fileNames.isEmpty())
        return;
    // Only the first name is kept; the others are ignored.
    playlist_.addMedia(fileNames.first());
    playlist_.setCurrentIndex(0);
    currentFile_ = fileNames.first();
}

void ZegoMediaPlayer::openFile(const QString &path)
{
    currentFile_ = path;
    // An empty path still replaces the current file, but nothing is started.
    if (path.isEmpty() || index_ == -1)
        return;
    qInfo().noquote() << "ZegoMediaPlayer::openFile " << loggedMessage(path);
    ZEGO::MEDIAPLAYER::Start(path.toUtf8().constData(), false, index_);
}

void ZegoMediaPlayer::play()
{
    qInfo().noquote() << "ZegoMediaPlayer::play(): " << loggedMessage(currentFile_);
    if (currentFile_.isEmpty() || state_ == QMediaPlayer::PlayingState || index_ == -1)
        return;
    // From the stopped state the file is started from scratch; otherwise it is paused here, and
    // Resume goes on at the same place.
    if (state_ == QMediaPlayer::StoppedState)
        openFile(currentFile_);
    else
        ZEGO::MEDIAPLAYER::Resume(index_);
    setState(QMediaPlayer::PlayingState);
}

void ZegoMediaPlayer::pause()
{
    if (state_ != QMediaPlayer::PlayingState || index_ == -1)
        return;
    ZEGO::MEDIAPLAYER::Pause(index_);
    setState(QMediaPlayer::PausedState);
}

void ZegoMediaPlayer::stop()
{
    if (state_ == QMediaPlayer::StoppedState || index_ == -1)
        return;
    ZEGO::MEDIAPLAYER::Stop(index_);
    // Must come before reset(), which writes StoppedState directly: afterwards changeState() would
    // find no difference between the old state and the new one.
    setState(QMediaPlayer::StoppedState);
    reset();
}

void ZegoMediaPlayer::seek(qint64 position)
{
    if (index_ == -1)
        return;
    ZEGO::MEDIAPLAYER::SeekTo(long(position), index_);
    qInfo() << "ZegoMediaPlayer::seek position=" << position;
}

void ZegoMediaPlayer::setNotifyInterval(int milliseconds)
{
    if (milliseconds == notifyInterval_)
        return;
    // An interval of 40 becomes 100. A running Qt timer cannot be given a new interval through its
    // id, so it is ended and started again; without one, the value is used at the next start.
    notifyInterval_ = qMax(100, milliseconds);
    if (positionTimer_) {
        killTimer(positionTimer_);
        positionTimer_ = startTimer(notifyInterval_, Qt::CoarseTimer);
    }
}

void ZegoMediaPlayer::enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format)
{
    if ((enable == videoOutput_ && format == videoFormat_) || index_ == -1)
        return;
    videoOutput_ = enable;
    videoFormat_ = format;
    // The format is cast by number, so the values of MediaPlayer::PixelFormat must stay equal to
    // those of the SDK's enum. With nullptr the SDK stops delivering frames to this object.
    ZEGO::MEDIAPLAYER::SetVideoDataWithIndexCallback(
        enable ? this : nullptr, ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoPixelFormat(format), index_);
    qInfo() << "ZegoMediaPlayer::enableOutputVideoData " << enable << format;
}

void ZegoMediaPlayer::setVolume(int volume)
{
    qInfo() << "ZegoMediaPlayer::setVolume:" << volume;
    volume_ = volume;
    if (index_ != -1)
        ZEGO::MEDIAPLAYER::SetVolume(volume, index_);
}

void ZegoMediaPlayer::OnPlayVideoData(const char *data, int, const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format,
                                      int)
{
    // The signal carries the SDK's own pointer, not a copy of the frame. The data length is not
    // passed on, so receivers work it out from width, height and format.
    if (videoOutput_)
        emit signal_outputVideoData(data, format.width, format.height, videoFormat_);
}

void ZegoMediaPlayer::OnPlayVideoData2(const char **data, int *,
                                       const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format, int)
{
    // This form delivers an array of planes, of which the first is passed on; a packed format such
    // as BGRA32 has its whole picture there.
    if (videoOutput_ && data)
        emit signal_outputVideoData(data[0], format.width, format.height, videoFormat_);
}

void ZegoMediaPlayer::setState(QMediaPlayer::State state)
{
    qInfo() << "ZegoMediaPlayer::setState(QMediaPlayer::State state): " << state << ", oldState = " << state_;
    changeState(state_, state);
}

void ZegoMediaPlayer::reset()
{
    qInfo() << "ZegoMediaPlayer::reset()";
    duration_ = position_ = startPosition_ = 0;
    started_ = false;
    // Written directly, without changeState(), so callers that want the change handled do that
    // before they call this.
    state_ = QMediaPlayer::StoppedState;
}

void ZegoMediaPlayer::onCorePlayStart()
{
    qInfo() << "ZegoMediaPlayer::onCorePlayStart";
    duration_ = int(ZEGO::MEDIAPLAYER::GetDuration(index_));
    emit signal_durationChanged(duration_);
    // True for the first start after a reset. A further start event refreshes the duration but
    // neither reports loading again nor jumps back to the start position.
    if (!started_) {
        emit signal_loaded();
        if (startPosition_ > 0)
            ZEGO::MEDIAPLAYER::SeekTo(startPosition_, index_);
    }
    // One timer is enough: a repeated start keeps the running one, and 0 stands for none.
    if (!positionTimer_)
        positionTimer_ = startTimer(notifyInterval_, Qt::CoarseTimer);
    started_ = true;
}

void ZegoMediaPlayer::timerEvent(QTimerEvent *event)
{
    // Timers of the base classes arrive here too and are handed on. position_ is refreshed while
    // paused as well, but listeners hear of it only during play.
    if (event->timerId() != positionTimer_)
        return MediaPlayer::timerEvent(event);
    position_ = int(ZEGO::MEDIAPLAYER::GetCurrentDuration(index_));
    if (state_ == QMediaPlayer::PlayingState)
        emit signal_positionChanged(position_);
}

void ZegoMediaPlayer::onCorePlayEnd()
{
    qInfo() << "ZegoMediaPlayer::onCorePlayEnd";
    // Ended first, so no later tick can replace the final position with a value read from a
    // finished player.
    if (positionTimer_) {
        killTimer(positionTimer_);
        positionTimer_ = 0;
    }
    qInfo().noquote() << "ZegoMediaPlayer::playEnd(): " << loggedMessage(currentFile_);
    // The last report is the full duration, such as 60000 for a minute, since the last tick may
    // lie up to one interval before the end. It has to precede reset(), which sets duration_ to 0.
    emit signal_positionChanged(duration_);
    const QMediaPlayer::State previous = state_;
    state_ = QMediaPlayer::StoppedState;
    reportPlayEnd(previous);
    reset();
}

void ZegoMediaPlayer::onCorePlayError(int code)
{
    qInfo() << "ZegoMediaPlayer::onCorePlayError:" << code;
    // The code goes out without a text, and the state is left as it is.
    emit signal_error(code, QString());
}

void ZegoMediaPlayer::onCorePlayFinished(int code, long position)
{
    // The result of a seek is only logged; the new position reaches listeners with the next timer
    // tick during play.
    qInfo() << "ZegoMediaPlayer::onCorePlayFinished" << code << position;
}
