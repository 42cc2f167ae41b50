/*
 * Drives a libvlc player whose events arrive as slots that keep the state, the position and the
 * duration. Opening a path only prepares the media; play() starts it, and innerProcessOnStart()
 * completes the start once there is a picture, or at once when there is no video track. A timer
 * samples the position separately from the core's events, so that missing events are noticed too.
 * Recovery runs over startPosition_: a reopen stores the place there and the next start seeks to
 * it. The flags timeout_, abnormalEnd_ and autoMute_ carry a recovery from one event to the next.
 */
#include "adapter/mediaplayer/VLCMediaPlayer.h"

#include "logtext/LoggedMessage.h"
#include "utils/windows/winhelper.h"

#include <VlcQt.h>

#include <QDebug>

namespace {

// The canvas as VLC's video output: its window id, 0 once the canvas is gone.
class VlcVideoWidget : public VlcVideoDelegate
{
public:
    explicit VlcVideoWidget(QWidget *canvas) : canvas_(canvas) {}
    // A widget without a native window gets one through winId(). The id is asked for at each
    // request, so a canvas destroyed in between is answered with 0 and not with a stale id.
    quint32 request() override { return canvas_ ? quint32(canvas_->winId()) : 0; }
    void release() override {}

private:
    QPointer<QWidget> canvas_;
};

std::function<bool()> s_networkCheck;

} // namespace

void VLCMediaPlayer::setNetworkCheckForTests(std::function<bool()> check)
{
    s_networkCheck = std::move(check);
}

bool VLCMediaPlayer::networkReachable()
{
    if (s_networkCheck)
        return s_networkCheck();
    bool connected = false;
    // A return value of 0 means the query itself worked, and only then does connected hold an
    // answer; otherwise a real connection is tried.
    if (winhelper::isConnectedToInternet(connected) == 0)
        return connected;
    return winhelper::checkInternetConnection();
}

VLCMediaPlayer::VLCMediaPlayer()
{
    qDebug() << "VLCMediaPlayer::createCorePlayer()";
    qunsetenv("VLC_ARGS");
    qputenv("VLC_ARGS", qgetenv("VLC_ARGS") + " " + "--packetizer-mpegvideo-sync-iframe --avcodec-hw=any");
    instance_ = new VlcInstance(VlcCommon::args(), this);
    instance_->setLogLevel(Vlc::DisabledLevel);
    if (!instance_->status()) {
        // Deleting it makes the QPointer null, which is what isValid() tests. core_ stays null as
        // well, so the methods that use the core have to check it.
        delete instance_;
    } else {
        core_ = new VlcMediaPlayer(instance_);
        connect(core_, &VlcMediaPlayer::lengthChanged, this, &VLCMediaPlayer::onDurationChanged);
        connect(core_, &VlcMediaPlayer::timeChanged, this, &VLCMediaPlayer::onPositionChanged);
        connect(core_, &VlcMediaPlayer::opening, this, &VLCMediaPlayer::onOpening);
        connect(core_, &VlcMediaPlayer::playing, this, &VLCMediaPlayer::onPlaying);
        connect(core_, &VlcMediaPlayer::paused, this, &VLCMediaPlayer::onPaused);
        connect(core_, &VlcMediaPlayer::end, this, &VLCMediaPlayer::onEnd);
        connect(core_, &VlcMediaPlayer::stopped, this, &VLCMediaPlayer::onStopped);
        connect(core_, &VlcMediaPlayer::error, this, &VLCMediaPlayer::onError);
        connect(core_, &VlcMediaPlayer::vout, this, &VLCMediaPlayer::onVout);
        connect(core_, &VlcMediaPlayer::buffering, this, &VLCMediaPlayer::onBuffering);
        connect(core_, &VlcMediaPlayer::positionChanged, this, &VLCMediaPlayer::onFloatPositionChanged);
    }
    connect(this, &VLCMediaPlayer::signal_positionChanged2, this, &VLCMediaPlayer::onPositionChanged2);
    samplingTimer_ = new QTimer(this);
    connect(samplingTimer_, &QTimer::timeout, this, &VLCMediaPlayer::onPositionChangeTimeOut);
    samplingTimer_->start(1000);
}

VLCMediaPlayer::~VLCMediaPlayer()
{
    qDebug() << "VLCMediaPlayer::destroyTimers()";
    samplingTimer_->stop();
    delete samplingTimer_;
    if (core_) {
        // The events are cut off before the stop, so no slot runs during destruction. The output
        // is fetched while the core still exists and deleted after it, and the instance goes last
        // because the core was built on it.
        disconnect(core_, nullptr, this, nullptr);
        if (core_->state() == Vlc::Playing)
            core_->stop();
        delete core_->currentMedia();
        VlcVideoDelegate *output = core_->videoWidget();
        core_->setVideoWidget(nullptr);
        delete core_;
        delete output;
        delete instance_;
        qDebug() << "VLCMediaPlayer::destroyCorePlayer()";
    }
}

void VLCMediaPlayer::setCanvas(QWidget *canvas)
{
    qDebug().noquote() << "VLCMediaPlayer::setCanvas" << canvas << loggedMessage(currentFile_);
    if (canvas_ == canvas)
        return;
    // The output of a canvas destroyed since is released as well.
    if (core_ && core_->videoWidget()) {
        VlcVideoDelegate *output = core_->videoWidget();
        // The core must give up the output before it is deleted, or it would hold a pointer to a
        // deleted object. The output belongs to this class, so each change of canvas deletes the
        // old one and makes a new one.
        core_->setVideoWidget(nullptr);
        delete output;
    }
    canvas_ = canvas;
    if (canvas_ && core_)
        core_->setVideoWidget(new VlcVideoWidget(canvas_));
}

void VLCMediaPlayer::setMute(bool mute)
{
    qDebug().noquote() << "VLCMediaPlayer::setMute" << mute << loggedMessage(currentFile_);
    // A mute asked for during a stall is kept: the stall's own unmute would otherwise undo it.
    autoMute_ = false;
    mute_ = mute;
    applyMute();
}

void VLCMediaPlayer::applyMute()
{
    if (core_)
        core_->audio()->setMute(mute_);
}

void VLCMediaPlayer::setPlaylistIndex(int index)
{
    qDebug() << "VLCMediaPlayer::setPlaylistIndex" << index;
    playlist_.setCurrentIndex(index);
    openFile(playlist_.currentMedia());
}

void VLCMediaPlayer::clearPlaylist()
{
    qDebug().noquote() << "VLCMediaPlayer::clearPlaylist" << loggedMessage(currentFile_);
    playlist_.clear();
}

void VLCMediaPlayer::addToPlaylist(const QStringList &fileNames)
{
    qDebug().noquote() << "VLCMediaPlayer::addToPlaylist" << loggedMessage(fileNames);
    // Clearing the list leaves currentFile_ alone, so giving the same first entry again reopens
    // nothing: openFile() returns early for a path that is already current.
    clearPlaylist();
    for (const QString &name : fileNames)
        playlist_.addMedia(name);
    if (playlist_.mediaCount() > 0)
        playlist_.setCurrentIndex(0);
    openFile(playlist_.currentMedia());
}

void VLCMediaPlayer::openFile(const QString &path)
{
    qDebug().noquote() << "VLCMediaPlayer::openFile(const QString &file): file: " << loggedMessage(path)
                       << ", current file: " << loggedMessage(currentFile_);
    if (path.isEmpty() || path == currentFile_ || !core_)
        return;
    currentFile_ = path;
    started_ = mute_ = timeout_ = abnormalEnd_ = false;
    // stop() acts only when something was playing or paused, and then clears the start position
    // too. One set before opening therefore survives only from the stopped state. The old media is
    // deleted after the stop, when it is no longer being played.
    stop();
    delete core_->currentMedia();
    // libvlc keeps its own reference: a later play would otherwise start the media just deleted.
    core_->openOnly(nullptr);
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        core_->openOnly(new VlcMedia(path, false, instance_));
        return;
    }
    qDebug().noquote() << "VLCMediaPlayer::openFile(const QString &file): can not play local file now, file: "
                       << loggedMessage(path);
}

void VLCMediaPlayer::reopenFile()
{
    if (!core_)
        return;
    if (VlcMedia *media = core_->currentMedia()) {
        // The media object is used again, so its path need not be read anew. open() also starts
        // playback, unlike the openOnly() used in openFile(). Callers that want to go on at a
        // certain place set startPosition_ before they come here.
        if (state_ != QMediaPlayer::StoppedState)
            core_->stop();
        core_->open(media);
    } else {
        core_->play();
    }
}

void VLCMediaPlayer::play()
{
    qDebug().noquote() << "VLCMediaPlayer::play" << loggedMessage(currentFile_);
    if (state_ == QMediaPlayer::PlayingState || !core_)
        return;
    // A paused media goes on where it is; from the stopped state it is opened again and starts
    // through innerProcessOnStart().
    if (state_ == QMediaPlayer::PausedState)
        core_->play();
    else
        reopenFile();
    setState(QMediaPlayer::PlayingState);
}

void VLCMediaPlayer::pause()
{
    qDebug().noquote() << "VLCMediaPlayer::pause" << loggedMessage(currentFile_);
    if (state_ != QMediaPlayer::PlayingState || !core_)
        return;
    core_->pause();
    setState(QMediaPlayer::PausedState);
}

void VLCMediaPlayer::stop()
{
    qDebug().noquote() << "VLCMediaPlayer::stop" << loggedMessage(currentFile_);
    if (state_ == QMediaPlayer::StoppedState || !core_)
        return;
    core_->stop();
    resetPlayState();
    setState(QMediaPlayer::StoppedState);
}

void VLCMediaPlayer::seek(qint64 position)
{
    qDebug() << "VLCMediaPlayer::seek" << position;
    if (!core_)
        return;
    // Before the start the core may have nothing to move in, so the place is also kept as the
    // start position and applied when playback begins. One already set is not overwritten.
    if (!started_ && startPosition_ == 0)
        startPosition_ = toEngineTime(position);
    core_->setTime(toEngineTime(position));
}

void VLCMediaPlayer::setStartPosition(qint64 position)
{
    qDebug().noquote() << "VLCMediaPlayer::setStartPosition" << position << loggedMessage(currentFile_);
    EngineMediaPlayer::setStartPosition(position);
}

void VLCMediaPlayer::setNotifyInterval(int milliseconds)
{
    qDebug() << "VLCMediaPlayer::setNotifyInterval" << milliseconds;
    // Values below 100 are raised, so 40 is stored as 100. The sampling timer is not touched and
    // stays at 1000 ms, which the stall count relies on.
    notifyInterval_ = qMax(100, milliseconds);
}

void VLCMediaPlayer::setPlaybackRate(double rate)
{
    qDebug() << "VLCMediaPlayer::setPlaybackRate" << rate;
    if (core_)
        core_->setPlaybackRate(float(rate));
}

void VLCMediaPlayer::setVolume(int volume)
{
    qDebug().noquote() << "VLCMediaPlayer::setVolume" << volume << loggedMessage(currentFile_);
    if (core_)
        core_->audio()->setVolume(volume);
}

int VLCMediaPlayer::volume()
{
    return core_ ? core_->audio()->volume() : 0;
}

void VLCMediaPlayer::setState(QMediaPlayer::State state)
{
    qDebug() << "VLCMediaPlayer::setState(QMediaPlayer::State state): " << state << ", oldState = " << state_;
    changeState(state_, state);
}

void VLCMediaPlayer::resetPlayState()
{
    duration_ = position_ = startPosition_ = 0;
    // Set to 0 along with position_, so the next sample of a stopped player does not look like
    // movement.
    lastSample_ = 0;
    unchangedSamples_ = 0;
    started_ = false;
}

void VLCMediaPlayer::innerProcessOnStart()
{
    // Runs again after each reopen, and after further video outputs. started_ limits the loaded
    // signal to the first time and must be set before the seek below: seek() would otherwise treat
    // the media as not yet started.
    if (!started_) {
        started_ = true;
        emit signal_loaded();
    }
    if (startPosition_ > 0) {
        seek(startPosition_);
        startPosition_ = 0;
    }
    if (timeout_) {
        // A start after a timeout or an early end tells listeners that the error is over.
        timeout_ = false;
        emit signal_errorResumed(-1);
    }
    abnormalEnd_ = false;
}

void VLCMediaPlayer::onDurationChanged(int duration)
{
    if (duration <= 0)
        return;
    duration_ = duration;
    // A start position past the end is pulled back: 70000 becomes 60000 when the length turns out
    // to be 60000.
    if (startPosition_ > duration_)
        startPosition_ = duration_;
    emit signal_durationChanged(duration);
}

void VLCMediaPlayer::onPositionChanged(int position)
{
    position_ = position;
    emit signal_positionChanged(position);
    // Movement ends the mute that the stall set. A mute asked for by the user has autoMute_ false
    // and stays.
    if (autoMute_ && position >= 1) {
        setMute(false);
        autoMute_ = false;
    }
}

void VLCMediaPlayer::onOpening()
{
    qDebug().noquote() << "VLCMediaPlayer::onOpening" << loggedMessage(currentFile_);
}

void VLCMediaPlayer::onPlaying()
{
    qDebug().noquote() << "VLCMediaPlayer::onPlaying" << loggedMessage(currentFile_);
    state_ = QMediaPlayer::PlayingState;
    // Track -1 means no video track, so no onVout() is to be expected and the start is completed
    // here.
    if (core_ && core_->video()->track() == -1)
        innerProcessOnStart();
    // openFile() clears mute_ without telling the core, so the wish is handed over once playback
    // runs. During a stall's own mute this waits for movement.
    if (!autoMute_)
        applyMute();
}

void VLCMediaPlayer::onPaused()
{
    state_ = QMediaPlayer::PausedState;
}

void VLCMediaPlayer::onStopped()
{
    state_ = QMediaPlayer::StoppedState;
}

void VLCMediaPlayer::onEnd()
{
    // At duration 60000 an end at 50000 is early, since 53000 is less than 60000; an end at 57000
    // is a normal one. A start position still pending means the reopened media never got going, so
    // a second end then counts as final and does not loop.
    if (position_ + 3000 < duration_ && startPosition_ == 0) {
        qDebug() << "VLCMediaPlayer::onEnd(): Abnormal End";
        abnormalEnd_ = true;
        timeout_ = true;
        startPosition_ = position_;
        if (core_ && core_->currentMedia())
            core_->open(core_->currentMedia());
        return;
    }
    // The final position is told while position and duration still hold their values.
    emit signal_positionChanged(duration_);
    resetPlayState();
    // Kept because state_ is overwritten before the report, which needs the state the media ended
    // in.
    const QMediaPlayer::State previous = state_;
    state_ = QMediaPlayer::StoppedState;
    reportPlayEnd(previous);
}

void VLCMediaPlayer::onError()
{
    qDebug().noquote() << "VLCMediaPlayer::onError(): " << loggedMessage(currentFile_);
    // The timer is bound to this object, so nothing runs if the engine is gone by then. Without a
    // network no error is told; abnormalEnd_ instead lets the stall check go on in the stopped
    // state until it can reopen.
    QTimer::singleShot(500, this, [this] {
        if (networkReachable()) {
            setState(QMediaPlayer::StoppedState);
            emit signal_error(-1, QStringLiteral("Unknown Error"));
        } else {
            abnormalEnd_ = true;
        }
    });
}

void VLCMediaPlayer::onVout(int count)
{
    if (count > 0)
        innerProcessOnStart();
}

void VLCMediaPlayer::onPositionChangeTimeOut()
{
    emit signal_positionChanged2(position_);
}

void VLCMediaPlayer::onPositionChanged2(qint64 p)
{
    if (p != lastSample_) {
        lastSample_ = p;
        if (unchangedSamples_ > 2)
            emit signal_errorResumed(-1);
        unchangedSamples_ = 0;
        if (timeout_) {
            timeout_ = false;
            emit signal_errorResumed(-1);
        }
        return;
    }
    // A paused or properly stopped player stands still on purpose and must not count as stalled.
    if (state_ == QMediaPlayer::PausedState || (state_ == QMediaPlayer::StoppedState && !abnormalEnd_))
        return;
    // The eleventh equal sample gets through, about eleven seconds at one sample a second. The
    // counter is set back at the end, so while the stall lasts the next attempt comes after
    // another eleven.
    if (++unchangedSamples_ <= 10)
        return;
    qDebug() << "VLCMediaPlayer::onPositionChanged2(qint64 position): timeout";
    timeout_ = true;
    if (networkReachable()) {
        qDebug() << "VLCMediaPlayer::onPositionChanged2(qint64 position): network resumed";
        emit signal_networkResumed();
        // A place still waiting to be applied is kept, because position_ may not have reached it
        // yet.
        if (startPosition_ == 0)
            startPosition_ = position_;
        reopenFile();
    } else if (!mute_ && !autoMute_) {
        // setMute() clears autoMute_, so the flag has to be set after the call. The outer test
        // leaves a user's mute unmarked, and movement will not undo it.
        setMute(true);
        autoMute_ = true;
    }
    unchangedSamples_ = 0;
}

void VLCMediaPlayer::onBuffering(int)
{
}

void VLCMediaPlayer::onFloatPositionChanged(float)
{
}
