/*
 * Plays one media item, given as a list of alternative addresses, through an exchangeable engine,
 * and keeps slider, labels, hint and the snapshot provider's picture in step with it. open() picks
 * an address and an engine, innerOpen() loads the address, and the engine's signals then drive
 * loaded(), positionChanged(), stateChanged() and onError(). Recovery from a load error tries the
 * other engine, then the next address, and at last shows a hint with a retry button. A
 * controllable view announces its state with signal_controlUpdated; one that is not is steered
 * through play(bool, int) and asks for the state with signal_requestSynch. Video frames come in on
 * the decoder's thread, so their target is kept under a mutex.
 */
#include "view/avplayer/AVPlayerBaseView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {
// The 21st report in a row that repeats the last position counts as a stall; the 20 before it are
// passed over.
const int kStallReports = 21;

QString uiText(const QString &key)
{
    return UISettings::instance()->getString(key);
}

bool isLargeClass()
{
    return ClientContext::instance() && ClientContext::instance()->getClassMode() == 3;
}

// Gives an empty text while there is no client context, so comparisons with "true" fail and the
// option counts as off.
QString configValue(const char *key)
{
    return ClientContext::instance() ? ClientContext::instance()->getConfigValue(QLatin1String(key)) : QString();
}
} // namespace

AVPlayerBaseView::AVPlayerBaseView(QWidget *parent, bool controllable)
    : FrameBase(parent)
    , controllable_(controllable)
{
    connect(NotificationCenter::instance(), &NotificationCenter::signal_networkReconnected, this,
            &AVPlayerBaseView::onNetworkReconnected);
}

AVPlayerBaseView::~AVPlayerBaseView()
{
    qInfo() << "AVPlayerBaseView::~AVPlayerBaseView";
    // The frame target is cleared under the mutex before the engine is deleted, so a frame handed
    // over late finds no target.
    connectFrames(false);
    delete corePlayer_;
    corePlayer_ = nullptr;
    if (snapshotProvider_) {
        // The provider's video switch: off takes the video out of the picture and frees its frames.
        snapshotProvider_->setOverlayEnabled(false);
        snapshotProvider_ = nullptr;
    }
}

// ---- opening, engine change and recovery ----

bool AVPlayerBaseView::open(const QString &urls)
{
    // Addresses and engine texts come from outside: logged cut and escaped.
    qInfo().noquote() << "AVPlayerBaseView::open:" << loggedMessage(urls);
    // Empty parts are dropped: "a;;b;" gives the two addresses a and b, and ";" gives none and is
    // refused below.
    const QStringList addresses = urls.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (addresses.isEmpty()) {
        qInfo() << "-- media url is empty";
        return false;
    }
    // Refused before anything changes: taking the new addresses or engine first would leave the
    // media being loaded with another media's addresses, or with no engine playing it.
    if (loading_) {
        qInfo() << "-- is loading, cannot open another new media";
        return false;
    }
    addresses_ = addresses;
    addressIndex_ = preferredUrlIndex();
    createCorePlayer(QStringLiteral("VLC"));
    // Taken from the engine rather than from the name asked for, because effectiveType() may have
    // put another kind in its place. autoHandleError() compares with it to tell whether the engine
    // has been changed already.
    initialPlayerType_ = corePlayer_->playerType();
    bindCanvas();
    return innerOpen(addresses_.at(addressIndex_));
}

// Prefers the first address that contains the host remembered from an earlier successful load.
// Without such a host, without a match or with a single address it is the first one.
int AVPlayerBaseView::preferredUrlIndex() const
{
    if (addresses_.size() < 2 || !ClientContext::instance())
        return 0;
    const QString host = ClientContext::instance()->getRuntimeValue(QStringLiteral("firstVodUrlHost"));
    if (host.isEmpty())
        return 0;
    for (int i = 0; i < addresses_.size(); ++i)
        if (addresses_.at(i).contains(host))
            return i;
    return 0;
}

// Runs from loaded(), so a host is remembered only once media from it has loaded. With fewer than
// two addresses there was no choice to remember.
void AVPlayerBaseView::rememberUrlHost()
{
    if (addresses_.size() < 2 || addressIndex_ < 0 || addressIndex_ >= addresses_.size() || !ClientContext::instance())
        return;
    QStringList labels = QUrl(addresses_.at(addressIndex_)).host(QUrl::FullyDecoded).split(QLatin1Char('.'));
    QString host = labels.join(QLatin1Char('.'));
    // Longer host names keep their last three labels: a.b.c.d is stored as b.c.d, so hosts that
    // differ only in front of that match too, while a.b.c is stored whole.
    if (labels.size() > 3)
        host = QStringLiteral("%1.%2.%3").arg(labels.at(labels.size() - 3), labels.at(labels.size() - 2), labels.last());
    ClientContext::instance()->setRuntimeValue(QStringLiteral("firstVodUrlHost"), host);
}

// In a large class the answer is Zego whatever kind was asked for, unless the backup stream is
// configured.
QString AVPlayerBaseView::effectiveType(const QString &type) const
{
    if (isLargeClass() && configValue("backupMixStream") != QLatin1String("true"))
        return QStringLiteral("Zego");
    return type;
}

// Keeps the engine when it is already of the kind asked for. Otherwise the old one is deleted on
// the spot, so this must not run inside a signal of that engine. The new one gets the signals,
// rate, volume and frame feed again, but no canvas and no media: callers follow with bindCanvas()
// and innerOpen().
void AVPlayerBaseView::createCorePlayer(const QString &type)
{
    if (corePlayer_ && corePlayer_->isPlayerType(type))
        return;
    if (corePlayer_) {
        connectFrames(false);
        corePlayer_->stop();
        delete corePlayer_;
        corePlayer_ = nullptr;
    }
    corePlayer_ = MediaPlayer::createPlayer(effectiveType(type));
    connect(corePlayer_, &MediaPlayer::signal_durationChanged, this, &AVPlayerBaseView::durationChanged);
    connect(corePlayer_, &MediaPlayer::signal_positionChanged, this, &AVPlayerBaseView::positionChanged);
    // Connected after positionChanged(), so listeners hear of a position once the view has taken
    // it in. The play state signal below keeps the same order.
    connect(corePlayer_, &MediaPlayer::signal_positionChanged, this, &AVPlayerBaseView::signal_player_times);
    connect(corePlayer_, &MediaPlayer::signal_loaded, this, &AVPlayerBaseView::loaded);
    connect(corePlayer_, &MediaPlayer::signal_playStateChanged, this, &AVPlayerBaseView::stateChanged);
    connect(corePlayer_, &MediaPlayer::signal_playStateChanged, this, &AVPlayerBaseView::signal_playStateChanged);
    connect(corePlayer_, &MediaPlayer::signal_error, this, &AVPlayerBaseView::onError);
    connect(corePlayer_, &MediaPlayer::signal_playEnd, this, &AVPlayerBaseView::playFinished);
    connect(corePlayer_, &MediaPlayer::signal_errorResumed, this, &AVPlayerBaseView::onErrorResumed);
    if (corePlayer_->needsPreload()) {
        connect(corePlayer_, &MediaPlayer::signal_mediaDownloaded, this, &AVPlayerBaseView::onMediaDownloaded);
        connect(corePlayer_, &MediaPlayer::signal_downloadingMedia, this, &AVPlayerBaseView::onMediaDownloading);
        connect(corePlayer_, &MediaPlayer::signal_mediaDownloadError, this, &AVPlayerBaseView::onMediaDownloadFailed);
    }
    if (playbackRate_ != 1.0f)
        corePlayer_->setPlaybackRate(playbackRate_);
    corePlayer_->setVolume(volume_);
    // A new engine (engine change, reopen) would otherwise stop feeding the provider's picture.
    if (snapshotProvider_) {
        corePlayer_->enableOutputVideoData(true, MediaPlayer::PixelFormatBGRA32);
        connectFrames(true);
    }
}

// Loads one address into the current engine, which must exist. Callers that replace a load still
// under way clear loading_ first, or they would be refused here.
bool AVPlayerBaseView::innerOpen(const QString &address)
{
    qInfo().noquote() << "AVPlayerBaseView::innerOpen:" << loggedMessage(address);
    if (loading_) {
        qInfo() << "-- is loading, cannot open another new media";
        return false;
    }
    // Clears the state of the media before but leaves resumePosition_ alone, which lets a reopen
    // or an engine change go on from the place reached.
    reset();
    if (address.isEmpty()) {
        qInfo() << "-- media url is empty";
        return false;
    }
    QString url = address;
    if (configValue("forceHttpMediaUrl") == QLatin1String("true")) {
        url.replace(QLatin1String("https://"), QLatin1String("http://"));
        qInfo().noquote() << "--force to http media url:" << loggedMessage(url);
    }
    corePlayer_->addToPlaylist(QStringList{url});
    loaded_ = false;
    loading_ = true;
    // A fresh load (resumePosition_ 0) preloads: it plays muted until loaded() pauses it. A reopen
    // at 90000 ms does not preload; it sets seekAfterLoad_ instead, and positionChanged() seeks to
    // second 90 in a controllable view.
    preloading_ = resumePosition_ <= 0;
    opened_ = true;
    seekAfterLoad_ = resumePosition_ > 0;
    // Playing has to wait for the download; loading_ stays set and onMediaDownloaded() starts the
    // engine.
    if (corePlayer_->needsPreload() && !corePlayer_->isPreloaded())
        return true;
    corePlayer_->play();
    // Keeps the preload silent; play() takes the mute off again. A large class is not paused by
    // loaded(), so it is not muted either.
    if (!isLargeClass() && resumePosition_ <= 0)
        corePlayer_->setMute(true);
    return true;
}

// Loads the current address again. The Qt engine is replaced by a new one of its kind, other
// engines are kept.
void AVPlayerBaseView::reopenFile()
{
    if (addressIndex_ < 0 || addressIndex_ >= addresses_.size())
        return;
    const QString address = addresses_.at(addressIndex_);
    // innerOpen() refuses while a load is under way, and the one that failed may still be marked
    // so.
    loading_ = false;
    qCritical().noquote() << "AVPlayerBase::reopenFile:" << loggedMessage(address);
    // After a failed download the engine stays and only the load is repeated. The key must be read
    // before innerOpen(), whose reset() clears it.
    if (hintKey_ != QLatin1String("failedToDownloadMedia")) {
        const QString type = corePlayer_ ? corePlayer_->playerType() : QString();
        if (corePlayer_ && corePlayer_->isPlayerType(QStringLiteral("Qt"))) {
            connectFrames(false);
            // The address walk runs inside the engine's own error report; deleting the engine
            // there pulls its media player out from under the emission.
            corePlayer_->disconnect(this);
            corePlayer_->deleteLater();
            corePlayer_ = nullptr;
        }
        // With the Qt engine put aside above, this builds its successor at once, while the old one
        // lives on, disconnected, until the event loop deletes it.
        if (!corePlayer_)
            createCorePlayer(type);
        bindCanvas();
        updatePlayButton();
    }
    innerOpen(address);
}

void AVPlayerBaseView::onMediaDownloading()
{
    showHint(QStringLiteral("downloadingMedia"), false);
}

// Starts the playing that innerOpen() held back for the download.
void AVPlayerBaseView::onMediaDownloaded()
{
    showHint(QString(), false);
    corePlayer_->play();
}

void AVPlayerBaseView::onMediaDownloadFailed(int, QString)
{
    showHint(QStringLiteral("failedToDownloadMedia"), true);
}

// Codes are those of QMediaPlayer::Error, with -1 for an engine's own failure. Resource and format
// errors go to automatic recovery, a network error offers a retry, and missing access or service
// gives only an "ok" hint.
void AVPlayerBaseView::onError(int errorCode, QString errorMessage)
{
    setStatusInfo(errorMessage);
    if (errorCode == -1) {
        // An engine that downloads first gets a plain file error here; for the others -1 is
        // handled like a resource error, with a change of engine or address.
        if (corePlayer_->needsPreload())
            showHint(QStringLiteral("mediaFileError"), false);
        else
            autoHandleError(QMediaPlayer::ResourceError);
        emit signal_status_error(-1, errorMessage);
        return;
    }
    switch (errorCode) {
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::FormatError:
        autoHandleError(QMediaPlayer::Error(errorCode));
        break;
    case QMediaPlayer::NetworkError:
        showHint(QStringLiteral("mediaNetworkError"), true);
        break;
    case QMediaPlayer::AccessDeniedError:
    case QMediaPlayer::ServiceMissingError:
        showHint(QStringLiteral("mediaFileError"), false);
        break;
    default:
        break;
    }
    // Sent after the recovery, so listeners may already find another engine or address in use.
    if (errorCode != 0)
        emit signal_status_error(errorCode, errorMessage);
}

// Goes one step further with each failure. With VLC as the initial engine and two addresses, the
// first error changes to Qt, a resource error there loads the next address with Qt, and one more
// resource error ends the list and shows the retry hint.
void AVPlayerBaseView::autoHandleError(QMediaPlayer::Error error)
{
    // QMediaPlayer declares its enums the old way, so the stream operator would print a number.
    const QMetaEnum errors = QMediaPlayer::staticMetaObject.enumerator(
        QMediaPlayer::staticMetaObject.indexOfEnumerator("Error"));
    qInfo().noquote() << "AVPlayerBaseView::autoHandleError:" << errors.valueToKey(error);
    const QString type = corePlayer_->playerType();
    if (error == QMediaPlayer::ResourceError && type != initialPlayerType_ && addresses_.size() >= 2) {
        tryNextUrl();
        return;
    }
    // A change is one only when it gives another engine: in a large class without the backup
    // stream, or without a VLC core, both kinds are the same engine and the user retries.
    const QString other = corePlayer_->isPlayerType(QStringLiteral("Qt")) ? QStringLiteral("VLC") : QStringLiteral("QT");
    const QString otherType = effectiveType(other);
    // The Qt engine is requested as "QT" but its availability is looked up as "Qt", hence the
    // translation.
    const bool changes = !corePlayer_->isPlayerType(otherType) && MediaPlayer::engineAvailable(
                             otherType == QLatin1String("QT") ? QStringLiteral("Qt") : otherType);
    if (type == initialPlayerType_ && changes) {
        // The change deletes the engine whose error signal may still be running, so it is put off
        // to the event loop.
        QTimer::singleShot(1, this, &AVPlayerBaseView::onChangeCorePlayer);
        return;
    }
    showHint(QStringLiteral("mediaNetworkError"), true);
    // From now on the failing engine counts as the initial one, so that an error after a retry can
    // change to the other engine again.
    initialPlayerType_ = type;
}

// Gives true when another address is being loaded. At index 1 of 3 it goes on to 2; the next
// failure sets the index to 0, shows the hint and gives false, and a retry then loads address 0.
bool AVPlayerBaseView::tryNextUrl()
{
    if (addresses_.size() < 2)
        return false;
    if (++addressIndex_ >= addresses_.size()) {
        addressIndex_ = 0;
        showHint(QStringLiteral("mediaNetworkError"), true);
        return false;
    }
    reopenFile();
    return true;
}

void AVPlayerBaseView::onChangeCorePlayer()
{
    changeCorePlayerWrapper(true);
}

void AVPlayerBaseView::onChangeCorePlayerByUser()
{
    changeCorePlayerWrapper(false);
}

// Shared by the automatic and the user's change. A second request that comes in while one is being
// carried out is dropped.
void AVPlayerBaseView::changeCorePlayerWrapper(bool autoChange)
{
    qInfo() << "AVPlayerBaseView::onChangeCorePlayer:" << changingPlayer_;
    if (changingPlayer_)
        return;
    changingPlayer_ = true;
    changeCorePlayer(autoChange);
    changingPlayer_ = false;
}

// Changes to VLC when Qt is playing, else to Qt, and loads the current address there. Without a
// valid address nothing is touched.
bool AVPlayerBaseView::changeCorePlayer(bool autoChange)
{
    qInfo() << "AVPlayerBaseView::changeCorePlayer";
    if (addressIndex_ < 0 || addressIndex_ >= addresses_.size())
        return false;
    // The change may interrupt a load, which would make innerOpen() refuse the new one.
    loading_ = false;
    QString from, to;
    if (corePlayer_ && corePlayer_->isPlayerType(QStringLiteral("Qt"))) {
        createCorePlayer(QStringLiteral("VLC"));
        from = QStringLiteral("QT");
        to = QStringLiteral("VLC");
    } else {
        createCorePlayer(QStringLiteral("QT"));
        from = QStringLiteral("VLC");
        to = QStringLiteral("QT");
    }
    reportPlayerChange(autoChange, from, to);
    // The new engine has no canvas yet and needs one before innerOpen() can start it.
    bindCanvas();
    updatePlayButton();
    innerOpen(addresses_.at(addressIndex_));
    return true;
}

void AVPlayerBaseView::reportPlayerChange(bool autoChange, const QString &from, const QString &to)
{
    ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
    const bool inClassroom = entry && entry->getStatus() == 2;
    reportKeyTipParams(QStringLiteral("window_client"), autoChange ? KeyTipCode::media1033 : KeyTipCode::media1034,
                           autoChange ? QStringLiteral("auto_change_player") : QStringLiteral("manual_change_player"),
                           {{QStringLiteral("from_player"), from},
                            {QStringLiteral("to_player"), to},
                            {QStringLiteral("in_classroom"), inClassroom ? QStringLiteral("true") : QStringLiteral("false")}},
                           0, QString());
}

// The hint's button reads either "retry" or "ok", and only its text tells which; the "ok" button
// does nothing here.
void AVPlayerBaseView::onRetry()
{
    qInfo() << "AVPlayerBaseView::onRetry:";
    if (!hintActionButton_ || hintActionButton_->text() != uiText(QStringLiteral("retry")))
        return;
    if (controllable_) {
        // A controllable view loads the address anew. One that is not starts a preload that has
        // stopped once more, or else asks for the state, which comes back through play(bool, int).
        reopenFile();
    } else if (preloading_ && corePlayer_ && corePlayer_->state() == QMediaPlayer::StoppedState) {
        corePlayer_->play();
    } else {
        emit signal_requestSynch();
    }
}

// Brings both sides together again after the engine has recovered by itself. Before loading is
// done there is no state worth sending, and loaded() takes care of it.
void AVPlayerBaseView::onErrorResumed(int errorCode)
{
    setStatusInfo(QStringLiteral("error %1 resumed").arg(errorCode));
    if (!loaded_)
        return;
    if (!controllable_) {
        qInfo() << "-- request synch";
        emit signal_requestSynch();
        return;
    }
    qInfo() << "-- control updated";
    RunTimeState *state = ClientContext::instance() ? ClientContext::instance()->getRunTimeState() : nullptr;
    // Outside the room the update is only marked as due, and onNetworkReconnected() sends it.
    if (state && state->isInRoom())
        emit signal_controlUpdated(corePlayer_->state(), int(corePlayer_->position() / 1000));
    else
        controlUpdatePending_ = true;
}

void AVPlayerBaseView::onNetworkReconnected()
{
    if (!corePlayer_)
        return;
    qInfo() << "AVPlayerBaseView::onNetworkReconnected";
    // Sends the update once, with the state and position of this moment rather than those at the
    // time of the error.
    if (controlUpdatePending_ && controllable_ && loaded_) {
        controlUpdatePending_ = false;
        emit signal_controlUpdated(corePlayer_->state(), int(corePlayer_->position() / 1000));
    }
}

// An empty key takes the hint away. The key is kept even when no hint frame was made, because
// reopenFile() and positionChanged() read it.
void AVPlayerBaseView::showHint(QString hintKey, bool canRetry)
{
    qInfo() << "AVPlayerBaseView::showHint:" << hintKey << ", canRetry=" << canRetry;
    hintKey_ = hintKey;
    if (!hintFrame_)
        return;
    if (hintKey.isEmpty()) {
        hintFrame_->hide();
        return;
    }
    if (hintKey == QLatin1String("loading")) {
        hintActionButton_->hide();
    } else {
        hintActionButton_->setText(uiText(canRetry ? QStringLiteral("retry") : QStringLiteral("ok")));
        hintActionButton_->show();
    }
    hintLabel_->setText(uiText(hintKey));
    hintFrame_->show();
}

// Only the texts "loading" and "loaded" change the hint; others are just logged and kept.
void AVPlayerBaseView::setStatusInfo(const QString &text)
{
    qInfo().noquote() << "player status : " << loggedMessage(text);
    statusText_ = text;
    if (text == QLatin1String("loading"))
        showHint(QStringLiteral("loading"), false);
    else if (text == QLatin1String("loaded"))
        showHint(QString(), false);
}

void AVPlayerBaseView::bufferingProgress(int percent)
{
    setStatusInfo(tr("Buffering %4%").replace(QLatin1String("%4"), QString::number(percent)));
}

// Builds the frame hidden and without a layout; placing the label and button is left to the
// caller. Both exist before hintFrame_ is set, so showHint() needs to test the frame alone.
QWidget *AVPlayerBaseView::createHintFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->hide();
    hintLabel_ = new QLabel(frame);
    hintLabel_->setObjectName(QStringLiteral("hintLabel"));
    hintLabel_->setAttribute(Qt::WA_TranslucentBackground);
    hintLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hintLabel_->setFixedHeight(20);
    hintLabel_->setAlignment(Qt::AlignCenter);
    hintActionButton_ = new QPushButton(frame);
    hintActionButton_->setObjectName(QStringLiteral("hintActionButton"));
    hintActionButton_->setFocusPolicy(Qt::NoFocus);
    hintActionButton_->setStyleSheet(QStringLiteral("background-color:transparent;"));
    hintActionButton_->setCursor(Qt::PointingHandCursor);
    hintActionButton_->setFixedSize(50, 24);
    connect(hintActionButton_, &QPushButton::clicked, this, &AVPlayerBaseView::onRetry);
    hintFrame_ = frame;
    return frame;
}

// ---- playing, progress and peer synchronisation ----

void AVPlayerBaseView::play(bool playing, int position)
{
    qInfo() << "AVPlayerBaseView::play:" << playing << ",position=" << position;
    // Brings this view to a given play state and position in seconds.
    if (!opened_ || !corePlayer_) {
        qInfo() << "-- not open";
        return;
    }
    // The wish is not stored. A view that is not controllable asks for the state again in
    // loaded(), so a play that comes during loading may be dropped. After playFinished() nothing
    // is loading and playing starts the load.
    if (playing && !loaded_) {
        qInfo() << "-- need sync after loaded";
        if (loading_)
            return;
        qInfo() << " -- play to load";
        corePlayer_->play();
        loading_ = true;
        return;
    }
    // A pause needs no action while preloading, since loaded() pauses by itself. An engine found
    // stopped has given up the preload, so it is started again.
    if (!playing && preloading_) {
        if (corePlayer_->state() != QMediaPlayer::StoppedState)
            return;
        qInfo() << "-- preloading failed, replay again";
        corePlayer_->play();
        return;
    }
    qInfo() << "-- player state=" << corePlayer_->state();
    if (playing != (corePlayer_->state() == QMediaPlayer::PlayingState)) {
        qInfo() << "-- toggle play";
        togglePlay();
    }
    if (playing) {
        // Remembered in milliseconds for one check in positionChanged(). For position 30 the
        // target is 30000: a first report of 30400 is accepted, one of 30700 is more than 500 off
        // and asks for the state again.
        seekCheckTarget_ = qint64(position) * 1000;
        seek(position);
    }
}

void AVPlayerBaseView::togglePlay()
{
    if (corePlayer_ && corePlayer_->state() == QMediaPlayer::PlayingState) {
        qInfo() << "AVPlayerBaseView::togglePlay: pause";
        corePlayer_->pause();
    } else {
        qInfo() << "AVPlayerBaseView::togglePlay: play";
        play();
    }
}

// Takes off the mute set for the preload. The start position is sought on each call until it is
// passed or seek() drops it.
void AVPlayerBaseView::play()
{
    if (corePlayer_) {
        corePlayer_->setMute(false);
        corePlayer_->play();
    }
    if (startPosition_ > 0)
        internalSeek(startPosition_);
}

void AVPlayerBaseView::seek(int seconds)
{
    // A seek on purpose overrides the start position; left in place, it would make
    // positionChanged() ignore places before it.
    startPosition_ = 0;
    internalSeek(seconds);
}

// Takes seconds and clamps them to the media: with a duration of 60, a request for 75 goes to 60.
void AVPlayerBaseView::internalSeek(int seconds)
{
    qInfo() << "AVPlayerBaseView::seek:" << seconds;
    if (!corePlayer_)
        return;
    const int target = qBound(0, seconds, durationSeconds_);
    // Set outright, so a seek backwards lowers it too; positionChanged() only ever raises it.
    resumePosition_ = qint64(target) * 1000;
    corePlayer_->seek(qint64(target) * 1000);
    // One millisecond short of the target: after a seek to 30 it is 29999, so a report of exactly
    // 30000 counts as movement and not as a stall.
    lastPosition_ = qint64(target) * 1000 - 1;
    unchangedCount_ = 0;
    if (controllable_)
        emit signal_controlUpdated(corePlayer_->state(), target);
}

void AVPlayerBaseView::advance(int seconds)
{
    if (!corePlayer_)
        return;
    seek(qBound(0, int(corePlayer_->position() / 1000) + seconds, durationSeconds_));
}

// The view keeps seconds, the engine gets milliseconds. Until the position passes it,
// positionChanged() leaves slider and label alone.
void AVPlayerBaseView::setStartPosition(int seconds)
{
    startPosition_ = seconds;
    if (corePlayer_)
        corePlayer_->setStartPosition(qint64(seconds) * 1000);
}

void AVPlayerBaseView::durationChanged(qlonglong duration)
{
    // A known duration is not wiped by a later empty report; only reset() sets it back to 0 for
    // the next media.
    if (duration_ > 0 && duration <= 0)
        return;
    duration_ = duration;
    durationSeconds_ = int(duration / 1000);
    if (slider_)
        slider_->setMaximum(durationSeconds_);
    if (totalLabel_)
        totalLabel_->setText(formatTime(durationSeconds_));
}

// Watches for stalls, checks the last requested seek, and then moves the slider and label. The
// order matters: a repeated position returns before it can clear the hint or touch the resume
// position.
void AVPlayerBaseView::positionChanged(qlonglong position)
{
    if (position == lastPosition_) {
        if (++unchangedCount_ < kStallReports)
            return;
        unchangedCount_ = 0;
        if (controllable_) {
            corePlayer_->pause();
        } else if (loaded_) {
            qInfo() << "AVPlayerBase::PositionChanged: mediaNetworkError";
            corePlayer_->pause();
        }
        // Also shown when an uncontrolled view has not loaded yet; in that case the engine is not
        // paused.
        showHint(QStringLiteral("mediaNetworkError"), true);
        return;
    }
    if (!controllable_ && seekCheckTarget_ >= 0 && corePlayer_->isMediaLoaded()) {
        if (qAbs(position - seekCheckTarget_) > 500) {
            qInfo() << "AVPlayerBase::PositionChanged: request sync due to fail to seek";
            // Waits a second before asking, and the target is cleared below, so one play request
            // causes at most one such question.
            QTimer::singleShot(1000, this, &AVPlayerBaseView::signal_requestSynch);
        }
        seekCheckTarget_ = -1;
    }
    // The position moves again, so whatever the hint complained of is over.
    if (!hintKey_.isEmpty())
        showHint(QString(), false);
    lastPosition_ = position;
    // Between 3 and 20 repeated reports were a hiccup, not a stall. Time was lost, so a
    // controllable view announces its position and another one asks for it.
    if (unchangedCount_ > 2) {
        if (controllable_)
            emit signal_controlUpdated(corePlayer_->state(), int(position / 1000));
        else
            QTimer::singleShot(1000, this, &AVPlayerBaseView::signal_requestSynch);
    }
    unchangedCount_ = 0;
    if (preloading_) {
        qInfo() << "Player::positionChanged:" << position;
        return;
    }
    const int seconds = int(qMin<qint64>(position / 1000, durationSeconds_));
    // Skips places up to the start position except at the very end. With start 30 and duration 60,
    // seconds 29 and 30 change nothing, and 31 drops the start position and is shown.
    if (seconds <= startPosition_ && seconds < durationSeconds_)
        return;
    startPosition_ = 0;
    // The slider is not pulled from under the user's hand while it is being dragged.
    if (slider_ && !slider_->isSliderDown())
        setSliderValue(seconds);
    updatePositionLabel(seconds);
    if (controllable_) {
        if (resumePosition_ > 0 && seekAfterLoad_) {
            // Cleared before the seek, so a position report raised by the seek does not start
            // another one.
            seekAfterLoad_ = false;
            seek(int(resumePosition_ / 1000));
        }
        // Keeps the furthest place reached, so the low positions at the beginning of a reopened
        // media do not overwrite it.
        resumePosition_ = qMax(resumePosition_, lastPosition_);
    }
}

void AVPlayerBaseView::stateChanged(QMediaPlayer::State newState, QMediaPlayer::State oldState)
{
    qInfo() << "AVPlayerBaseView::stateChanged:" << newState << ", oldState=" << oldState;
    // A paused or stopped engine may repeat its position without being stalled.
    if (newState != QMediaPlayer::PlayingState)
        unchangedCount_ = 0;
    // The provider keeps no play state of its own, only whether the video plays.
    if (snapshotProvider_)
        snapshotProvider_->setOverlayLive(newState == QMediaPlayer::PlayingState);
    // The short muted play of a preload stays hidden from the button and from
    // signal_controlUpdated.
    if (preloading_) {
        qInfo() << "-- is preloading";
        return;
    }
    if (newState == oldState)
        return;
    updatePlayButton();
    // Playing again from the end still shows the old position: with duration and position at
    // 60000, the start is announced as second 0 instead of 60.
    int seconds = int(corePlayer_->position() / 1000);
    // Only a known duration counts as reached: with none yet, every position would report 0.
    if (oldState == QMediaPlayer::StoppedState && newState == QMediaPlayer::PlayingState &&
        corePlayer_->position() >= duration_ && duration_ > 0)
        seconds = 0;
    if (controllable_)
        emit signal_controlUpdated(newState, seconds);
}

// Ends the load. Later repeats of the signal are ignored until innerOpen(), reset() or
// playFinished() clears loaded_.
void AVPlayerBaseView::loaded()
{
    qInfo() << "AVPlayerBaseView::loaded";
    if (loaded_)
        return;
    // Stops the preload at the first picture. This comes before preloading_ is cleared, since the
    // condition reads it and stateChanged() uses it to keep this pause to itself.
    if (!isLargeClass() && preloading_ && resumePosition_ <= 0)
        corePlayer_->pause();
    rememberUrlHost();
    loaded_ = true;
    loading_ = false;
    preloading_ = false;
    showHint(QString(), false);
    updatePlayButton();
    if (!controllable_) {
        qInfo() << "-- request synch";
        emit signal_requestSynch();
    }
    emit signal_loaded();
}

// Marks the media as not loaded, so the next play(true, ...) starts the engine to load it again,
// and a reopen begins at the start.
void AVPlayerBaseView::playFinished()
{
    qInfo() << "AVPlayerBaseView::playFinished";
    loaded_ = false;
    seekAfterLoad_ = false;
    resumePosition_ = 0;
}

// Returns to the state before a load. Addresses, rate, volume and resumePosition_ are kept for a
// reopen.
void AVPlayerBaseView::reset()
{
    // Stopped first, so that what the engine reports while stopping is overwritten by the clean
    // values below.
    if (corePlayer_ && corePlayer_->state() != QMediaPlayer::StoppedState)
        corePlayer_->stop();
    duration_ = 0;
    durationSeconds_ = 0;
    loading_ = false;
    preloading_ = false;
    loaded_ = false;
    opened_ = false;
    startPosition_ = 0;
    // No real position is -1, so a first report of 0 counts as movement.
    lastPosition_ = -1;
    unchangedCount_ = 0;
    hintKey_.clear();
    seekAfterLoad_ = false;
    if (corePlayer_)
        corePlayer_->clearPlaylist();
}

// Unloads the media and, unlike hide(), does not emit signal_hidden.
void AVPlayerBaseView::closePlayer()
{
    setVisible(false);
    reset();
}

void AVPlayerBaseView::show()
{
    setVisible(true);
}

// Only pauses: the media stays loaded and can go on after show().
void AVPlayerBaseView::hide()
{
    if (corePlayer_)
        corePlayer_->pause();
    setVisible(false);
    emit signal_hidden();
}

void AVPlayerBaseView::minimize()
{
    hide();
}

void AVPlayerBaseView::slot_closeButtonClicked()
{
    hide();
}

void AVPlayerBaseView::refresh()
{
    qInfo() << "AVPlayerBaseView::refresh";
    if (loaded_) {
        qInfo() << "-- request sync";
        emit signal_requestSynch();
    }
}

void AVPlayerBaseView::setTitle(const QString &title)
{
    title_ = title;
    // The label gets a shortened text, 15 pixels narrower than itself; title_ keeps the full one.
    if (titleLabel_)
        titleLabel_->setText(QFontMetrics(titleLabel_->font()).elidedText(title, Qt::ElideRight, titleLabel_->width() - 15));
}

int AVPlayerBaseView::positionSeconds()
{
    if (!corePlayer_)
        return 0;
    // With start position 30 and the engine still at 0 this gives 30, the place where playing is
    // going to begin.
    return qMax(int(corePlayer_->position() / 1000), startPosition_);
}

bool AVPlayerBaseView::isPlaying()
{
    return corePlayer_ && corePlayer_->state() == QMediaPlayer::PlayingState;
}

int AVPlayerBaseView::playerState()
{
    return corePlayer_ ? corePlayer_->state() : QMediaPlayer::StoppedState;
}

// Kept as well as passed on, so that createCorePlayer() can give it to the next engine; the
// playback rate is treated alike.
void AVPlayerBaseView::setVolume(int volume)
{
    volume_ = volume;
    if (corePlayer_)
        corePlayer_->setVolume(volume);
}

void AVPlayerBaseView::setPlaybackRate(float rate)
{
    playbackRate_ = rate;
    if (corePlayer_) {
        corePlayer_->setPlaybackRate(1.0);
        corePlayer_->setPlaybackRate(rate);
    }
}

QString AVPlayerBaseView::formatTime(int seconds) const
{
    const QTime time(seconds / 3600, seconds / 60 % 60, seconds % 60);
    // The total duration picks the format, so elapsed and total time look alike: 65 seconds read
    // 00:01:05 in media of an hour or more and 01:05 in shorter media.
    return time.toString(durationSeconds_ >= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss"));
}

void AVPlayerBaseView::setSliderValue(int seconds)
{
    if (slider_)
        slider_->setValue(seconds);
}

void AVPlayerBaseView::updatePositionLabel(int seconds)
{
    // The label stays blank while the duration is unknown.
    if (elapsedLabel_)
        elapsedLabel_->setText(duration_ == 0 ? QString() : formatTime(seconds));
}

// In global coordinates; an empty rectangle when there is no video frame.
QRect AVPlayerBaseView::videoFrameRect() const
{
    if (!videoFrame_)
        return QRect();
    return QRect(videoFrame_->mapToGlobal(QPoint(0, 0)), videoFrame_->size());
}

// ---- host, geometry and frames ----

void AVPlayerBaseView::setEventFilterTarget(QWidget *host)
{
    hostWidget_ = host;
    if (host)
        host->installEventFilter(this);
}

bool AVPlayerBaseView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (controllable_ && !isFullScreen()) {
                qInfo() << "AVPlayerBase::eventFilter: signal_activated";
                emit signal_activated();
            }
            // The engine change popup is brought up once, at the first activation that finds both
            // it and its button.
            if (!popupShown_ && changeEnginePopup_ && changeEngineButton_) {
                popupShown_ = true;
                changeEnginePopup_->setVisible(true);
                changeEnginePopup_->raise();
                changeEnginePopup_->show(changeEngineButton_, true);
            }
            // The geometry at the first activation becomes the one adjustNormalSize() goes back
            // to.
            if (normalGeometry_.isNull())
                normalGeometry_ = geometry();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // A filter sees the event before the view has handled it, so the popup is placed from
            // the event loop, after the button has moved.
            if (changeEnginePopup_ && changeEnginePopup_->isVisible())
                QTimer::singleShot(0, this, &AVPlayerBaseView::adjustChangeCorePlayerPopupView);
            break;
        default:
            break;
        }
    }
    return FrameBase::eventFilter(watched, event);
}

void AVPlayerBaseView::adjustChangeCorePlayerPopupView()
{
    if (changeEnginePopup_ && changeEngineButton_)
        changeEnginePopup_->show(changeEngineButton_, false);
}

// Takes a global point and shifts it so that the view stays within the host; without a host the
// point is used unchanged.
void AVPlayerBaseView::moveInsideHost(QPoint point)
{
    if (!hostWidget_) {
        move(point);
        return;
    }
    const QRect host(hostWidget_->mapToGlobal(QPoint(0, 0)), hostWidget_->size());
    int x = qMax(point.x(), host.left());
    int y = qMax(point.y(), host.top());
    // QRect::right() is left + width - 1, hence the ones. In a host from 0 to 799, a view 300 wide
    // at 600 would end at 899 and is moved to 500.
    if (x + width() - 1 > host.right())
        x = host.right() - width() + 1;
    if (y + height() - 1 > host.bottom())
        y = host.bottom() - height() + 1;
    // A child is moved in its parent's coordinates, a window in global ones.
    if (isWindow() || !parentWidget())
        move(x, y);
    else
        move(parentWidget()->mapFromGlobal(QPoint(x, y)));
}

// Goes back to the normal geometry only when some part of the view lies outside the host.
void AVPlayerBaseView::adjustNormalSize()
{
    if (!hostWidget_)
        return;
    const QRect host(hostWidget_->mapToGlobal(QPoint(0, 0)), hostWidget_->size());
    const QRect own(mapToGlobal(QPoint(0, 0)), size());
    // Before the first activation there is no normal geometry; taking it would shrink the view.
    if (!host.contains(own) && !normalGeometry_.isNull()) {
        setGeometry(normalGeometry_);
        emit signal_geometryUpdated(false, geometry());
    }
}

void AVPlayerBaseView::setVisible(bool visible)
{
    FrameBase::setVisible(visible);
    // The video frame may be the view itself, and setting it then would call this method without
    // end.
    if (videoFrame_ && videoFrame_ != this)
        videoFrame_->setVisible(visible);
}

QPushButton *AVPlayerBaseView::createIconButton(const QString &name, const QSize &size, const QString &normal,
                                                const QString &hover, const QString &tooltipKey)
{
    auto *button = new QPushButton(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes after the size is fixed, because the style sheet is written with the button's current
    // width and height.
    setButtonIcons(button, normal, hover, tooltipKey);
    return button;
}

void AVPlayerBaseView::setButtonIcons(QPushButton *button, const QString &normal, const QString &hover,
                                      const QString &tooltipKey)
{
    if (!button)
        return;
    // The pressed picture is the normal name with "_pressed" added, which is why the normal name
    // is passed twice.
    button->setStyleSheet(QStringLiteral(
        "QPushButton {border: none; width: %1px; height: %2px;  image: url(':/icon/ry_images/%3');}"
        "QPushButton:hover {image: url(':/icon/ry_images/%4')} QPushButton:pressed {image: "
        "url(':/icon/ry_images/%5_pressed')}QToolTip{background-color:white;color:black;}")
                              .arg(button->width())
                              .arg(button->height())
                              .arg(normal, hover, normal));
    button->setToolTip(tooltipKey.isEmpty() ? QString() : uiText(tooltipKey));
}

// Passing null ends the feed and turns off the engine's frame output. The old provider's feed and
// its destroyed connection are cut before the new one is taken.
void AVPlayerBaseView::setSnapshotProvider(WindowSnapShotProvider *provider)
{
    connectFrames(false);
    disconnect(providerGone_);
    snapshotProvider_ = provider;
    // frameTarget_ does not clear itself as snapshotProvider_ does, so the provider's end has to
    // clear it.
    if (provider)
        providerGone_ = connect(provider, &QObject::destroyed, this, [this] { connectFrames(false); });
    // Without an engine the provider is just remembered; createCorePlayer() connects the frames
    // later.
    if (!corePlayer_)
        return;
    corePlayer_->enableOutputVideoData(provider != nullptr, MediaPlayer::PixelFormatBGRA32);
    if (provider) {
        // In the provider's own terms: its overlay is the video, and live means the video plays.
        provider->setOverlayEnabled(true);
        provider->setOverlayLive(corePlayer_->state() == QMediaPlayer::PlayingState);
        connectFrames(true);
    }
}

// Starts or ends the handing of frames to the provider. It disconnects first in both cases, so
// calling it twice does not deliver a frame twice.
void AVPlayerBaseView::connectFrames(bool on)
{
    if (corePlayer_)
        disconnect(corePlayer_, &MediaPlayer::signal_outputVideoData, this, &AVPlayerBaseView::onVideoDataOutput);
    {
        // Waits for a frame being handed over on the decoder's thread.
        std::lock_guard<std::mutex> lock(frameMutex_);
        frameTarget_ = on ? snapshotProvider_.data() : nullptr;
    }
    if (on && corePlayer_ && frameTarget_) {
        // Direct: the frame is valid only during the emission; the provider copies it.
        connect(corePlayer_, &MediaPlayer::signal_outputVideoData, this, &AVPlayerBaseView::onVideoDataOutput,
                Qt::DirectConnection);
    }
}

// Runs on the thread that emits the frame. The lock is held through the provider's copy, so
// connectFrames() cannot change the target in the middle of it.
void AVPlayerBaseView::onVideoDataOutput(const char *data, int width, int height, int)
{
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (frameTarget_)
        frameTarget_->setOverlayFrame(reinterpret_cast<const uchar *>(data), width, height);
}
