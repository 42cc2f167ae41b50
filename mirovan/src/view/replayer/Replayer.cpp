/*
 * Plays a class's recordings through an exchangeable media engine, under a mask window that
 * carries the controls and the watermark. replay() resets the state, fills the playlist and starts
 * the engine; the load ends when a reported position passes 1000 ms, and loaded() then seeks to
 * the remembered place and shows the controls. playRecord_ follows the place reached and goes to
 * CPlayPosRecorder before an engine change or a hide, where the next replay() finds it. Errors and
 * the load time-out can lead back into replay(), with the other engine, http URLs or the same
 * list.
 */
#include "view/replayer/Replayer.h"

#include "ClientContext.h"
#include "model/User.h"
#include "modules/watermark/WatermarkFrame.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/common/FrameBase.h"
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"
#include "view/replayer/PlaybackRateMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace ReplayerSpace {

namespace {
// Five minutes, used when the setting is empty or unusable.
const int kDefaultLoadTimeOutMs = 300000;
// So many repeats of an unchanged position are tolerated; positionChanged treats the next one as a
// stall.
const int kStallReports = 20;

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

// The button shows what a click would do: the play icon while stopped or paused, the pause icon
// while playing.
const QString kPlayStyle = QStringLiteral(
    "QPushButton{image: url(':/icon/images/icon_replay.png');background-color:transparent;} "
    "QPushButton:hover{image: url(':/icon/images/icon_replay_hover.png');}");
const QString kPauseStyle = QStringLiteral(
    "QPushButton{image: url(':/icon/images/icon_replay_pause.png');background-color:transparent;} "
    "QPushButton:hover{image: url(':/icon/images/icon_replay_pause_hover.png');}");
} // namespace

// The order of the steps counts: bindPlayer hands videoWidget_ to the engine, and setupMaskFrame
// reads that engine's duration for the slider, so each needs the one before it.
Replayer::Replayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The video widget comes first so that the later sibling, the cover text, stays above it.
    videoWidget_ = new QWidget(this);
    coverLabel_ = new QLabel(this);
    coverLabel_->setObjectName(QStringLiteral("coverLabel"));
    coverLabel_->setAlignment(Qt::AlignCenter);
    coverLabel_->hide();
    QFile qss(QStringLiteral(":/qss/scripts/replayer.qss"));
    if (qss.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(qss.readAll()));
    idleTimer_.setInterval(1000);
    connect(&idleTimer_, &QTimer::timeout, this, &Replayer::timeout);
    bindPlayer(QStringLiteral("VLC"));
    // The engine the replayer began with. onError changes engines only while this type is still in
    // use, so an automatic change goes away from it and not back.
    initialPlayerType_ = corePlayer_->playerType();
    setupMaskFrame();
}

Replayer::~Replayer()
{
    idleTimer_.stop();
    if (loadTimerId_ != -1)
        killTimer(loadTimerId_);
    delete corePlayer_;
}

// Puts an engine of the given kind in place and wires its signals. An engine that is already of
// that kind stays, so its signals are not connected twice; the connections of a replaced one end
// with its deletion. The playlist is not carried over here: changePlayer fills it again through
// replay().
void Replayer::bindPlayer(const QString &kind)
{
    if (corePlayer_ && corePlayer_->isPlayerType(kind))
        return;
    delete corePlayer_;
    corePlayer_ = MediaPlayer::createPlayer(kind);
    corePlayer_->setCanvas(videoWidget_);
    connect(corePlayer_, &MediaPlayer::signal_durationChanged, this, &Replayer::durationChanged);
    connect(corePlayer_, &MediaPlayer::signal_positionChanged, this, &Replayer::positionChanged);
    connect(corePlayer_, &MediaPlayer::signal_playEnd, this, &Replayer::playFinished);
    connect(corePlayer_, &MediaPlayer::signal_playStateChanged, this, &Replayer::setState);
    connect(corePlayer_, &MediaPlayer::signal_error, this, &Replayer::onError);
    connect(corePlayer_, &MediaPlayer::signal_loaded, this, &Replayer::slot_changePlaybackRate);
}

// The button takes no focus, so a click on it leaves the keyboard where it was, for example on the
// slider, whose arrow keys seek.
QPushButton *Replayer::createMaskButton(const QString &name)
{
    auto *button = new QPushButton(controlBar_);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(24, 24);
    button->setStyleSheet(QStringLiteral("background-color:transparent;"));
    return button;
}

void Replayer::setupMaskFrame()
{
    maskFrame_ = new FrameBase(this);
    maskFrame_->setAttribute(Qt::WA_TranslucentBackground);
    maskFrame_->setTopLevelWindow(true, false);
    // Without tracking Qt reports moves only while a button is held, and moving the mouse over the
    // video would not bring the control bar back.
    maskFrame_->setMouseTracking(true);
    installEventFilter(this);
    // Transparent parts of the mask let the mouse through on the original system; here the mask
    // itself receives the moves, so the replayer watches it too.
    maskFrame_->installEventFilter(this);
    if (MainWindow *main = MainWindow::instance())
        connect(main, &MainWindow::signal_windowStateChanged, this, &Replayer::windowStateChanged);

    controlBar_ = new QFrame(maskFrame_);
    controlBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    controlBar_->setFixedHeight(60);
    controlBar_->setStyleSheet(QStringLiteral("background-color: rgba(67, 70, 92, 80%); border-radius: 8px;"));
    controlBar_->hide();

    togglePlayButton_ = createMaskButton(QStringLiteral("togglePlayButton"));
    connect(togglePlayButton_, &QPushButton::clicked, this, &Replayer::togglePlay);
    firstPlayButton_ = createMaskButton(QStringLiteral("firstPlayButton"));
    // Moved out of the control bar, because a child of a hidden bar could not be shown, and this
    // button appears just when the bar is hidden.
    firstPlayButton_->setParent(maskFrame_);
    firstPlayButton_->setFixedSize(82, 82);
    firstPlayButton_->setStyleSheet(QStringLiteral("background-color: transparent;"));
    firstPlayButton_->hide();
    connect(firstPlayButton_, &QPushButton::clicked, this, &Replayer::play);
    changeEngineButton_ = createMaskButton(QStringLiteral("changeCorePlayer"));
    changeEngineButton_->setStyleSheet(QStringLiteral(
        "QPushButton{image: url(':/icon/ry_images/icon_change_replay_engine.png');background-color:transparent;} "
        "QPushButton:hover{image: url(':/icon/ry_images/icon_change_replay_engine_hover.png');}"));
    connect(changeEngineButton_, &QPushButton::clicked, this, &Replayer::onChangeCorePlayer);

    changeEnginePopup_ = new ChangeMediaPlayerPopupView(this);
    changeEnginePopup_->setLabelText(text("replayerLabelText"));
    changeEnginePopup_->setLinkText(text("replayerLinkText"));
    changeEnginePopup_->setShowInterval(4000);
    changeEnginePopup_->setup();
    connect(changeEnginePopup_, &ChangeMediaPlayerPopupView::signal_changeMediaPlayer, this,
            &Replayer::onChangeCorePlayer);

    replayTagLabel_ = new QLabel(text("replayTag"), maskFrame_);
    replayTagLabel_->setObjectName(QStringLiteral("replayTagLabel"));
    replayTagLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    replayTagLabel_->hide();

    slider_ = new QSlider(Qt::Horizontal, controlBar_);
    slider_->setObjectName(QStringLiteral("videoSlider"));
    slider_->setStyleSheet(QStringLiteral("background-color: transparent;"));
    // The slider counts whole seconds while the engine works in milliseconds. durationChanged sets
    // the maximum again once the length is known.
    slider_->setRange(0, int(corePlayer_->duration() / 1000));
    slider_->setValue(0);
    slider_->setPageStep(1);
    // With tracking off the value stays put while the handle is dragged; the seek comes from the
    // mouse release in eventFilter.
    slider_->setTracking(false);
    slider_->installEventFilter(this);

    totalLabel_ = new QLabel(QStringLiteral("00:00"), controlBar_);
    totalLabel_->setStyleSheet(QStringLiteral("background-color:transparent; color: rgba(242, 244, 246, 80%);"));
    elapsedLabel_ = new QLabel(QStringLiteral("00:00"), controlBar_);
    elapsedLabel_->setStyleSheet(QStringLiteral("background-color:transparent; color: rgba(255, 255, 255, 100%);"));
    auto *slash = new QLabel(QStringLiteral("/"), controlBar_);
    slash->setStyleSheet(QStringLiteral("background-color:transparent; color: rgba(255, 255, 255, 80%);"));

    rateButton_ = new QPushButton(QStringLiteral("1.0X"), controlBar_);
    rateButton_->setObjectName(QStringLiteral("rateButton"));
    rateButton_->setFocusPolicy(Qt::NoFocus);
    rateButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rateButton_->setFixedSize(40, 16);
    rateButton_->setStyleSheet(QStringLiteral(
        "QPushButton{border:none; font-size: 14px;line-height: 14px;color:rgba(224, 225, 236, 100%)}"));
    connect(rateButton_, &QPushButton::clicked, this, &Replayer::slot_showPlaybackRateMenu);
    rateMenu_ = new PlaybackRateMenu(controlBar_);
    connect(rateMenu_, &PlaybackRateMenu::signal_playbackRateChanged, this, &Replayer::slot_changePlaybackRate);

    auto *barLayout = new QVBoxLayout(controlBar_);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(40);
    row->addWidget(togglePlayButton_);
    row->addSpacing(16);
    row->addWidget(elapsedLabel_);
    row->addWidget(slash);
    row->addWidget(totalLabel_);
    row->addSpacing(20);
    row->addWidget(slider_);
    row->addSpacing(20);
    row->addWidget(rateButton_);
    row->addSpacing(20);
    row->addWidget(changeEngineButton_);
    row->addSpacing(40);
    barLayout->addLayout(row);

    // The equal stretches above and below the big play button hold it between the tag at the top
    // and the bar at the bottom.
    auto *maskLayout = new QVBoxLayout(maskFrame_);
    maskLayout->setContentsMargins(0, 0, 0, 0);
    maskLayout->setSpacing(0);
    maskLayout->addWidget(replayTagLabel_, 0, Qt::AlignTop | Qt::AlignRight);
    maskLayout->addStretch(1);
    maskLayout->addWidget(firstPlayButton_, 0, Qt::AlignHCenter);
    maskLayout->addStretch(1);
    maskLayout->addWidget(controlBar_, 0, Qt::AlignBottom);
    updateMaskGeometry();
}

// Loads a class's videos and starts them at the remembered place or at the beginning. The old
// playback is reset before the new list goes in, and classId_ is set before addToPlaylist uses it
// as the record's key. With no URLs the record stays cleared and thus invalid, so the hide that
// follows does not store it over the class's earlier place.
void Replayer::replay(const QString &classId, const QStringList &urls)
{
    qInfo() << "Replayer::replay:" << classId << ", urls:" << urls;
    resetPlayback();
    classId_ = classId;
    playRecord_.clear();
    if (urls.isEmpty()) {
        setVisible(false);
    } else {
        loading_ = true;
        coverLabel_->setText(text("loading"));
        addToPlaylist(urls);
        // Only the playlist entry is chosen now; the position within it waits for loaded(). A
        // record with index 2 and position 65000 starts the third video, and the seek to 65000 ms
        // follows once the video runs.
        const PlayPosRecord remembered = CPlayPosRecorder::instance()->getRecord(classId_);
        if (remembered.isValid()) {
            // The remembered place stands until this load has reached it: positions reported
            // while loading do not replace it, so a reload during the load resumes there too.
            playRecord_.playlistIndex = remembered.playlistIndex;
            playRecord_.position = remembered.position;
            corePlayer_->setPlaylistIndex(remembered.playlistIndex);
        } else {
            corePlayer_->setPlaylistIndex(0);
        }
        corePlayer_->play();
        // -1 means that no load timer runs. Starting a second one over a live id would lose that
        // id, and the first timer could no longer be stopped.
        if (loadTimerId_ == -1)
            loadTimerId_ = startTimer(loadTimeOutMs(), Qt::CoarseTimer);
        // Stopping the old playback may have brought this button up again through setState and
        // finishPlay.
        firstPlayButton_->hide();
    }
    reportAction(QStringLiteral("replay"));
}

// An empty setting is the ordinary unset case and gives the default quietly. "20000" gives 20
// seconds, while "abc", "0" and "-5" give the default with a warning.
int Replayer::loadTimeOutMs() const
{
    const QString setting = ClientContext::instance()->getConfigValue(QStringLiteral("replayLoadingTimeOut"));
    if (setting.isEmpty())
        return kDefaultLoadTimeOutMs;
    bool ok = false;
    const int ms = setting.toInt(&ok);
    // A time-out of 0 ms or less would end every load before it could start, reloading for ever.
    if (!ok || ms <= 0) {
        qWarning() << "Replayer: replayLoadingTimeOut is not a positive number of ms:" << setting
                   << ", using" << kDefaultLoadTimeOutMs;
        return kDefaultLoadTimeOutMs;
    }
    return ms;
}

// Turns playRecord_ into the record of this load. The key makes it valid, and thereby worth saving
// on a hide. The index starts at 0 here, so replay() must put in a remembered one afterwards.
void Replayer::addToPlaylist(QStringList fileNames)
{
    playRecord_.urls = fileNames;
    playRecord_.playlistIndex = 0;
    playRecord_.key = classId_;
    qInfo() << "Replayer::addToPlaylist:" << classId_ << ", p=" << playRecord_.key;
    corePlayer_->addToPlaylist(fileNames);
}

// Keeps the entry along with the position, so that a saved place names the right video of the
// list.
void Replayer::playlistPositionChanged(int index)
{
    playRecord_.playlistIndex = index;
}

// Returns the view and the counters to the state with nothing loaded and empties the engine. It
// does not save the place, and callers that need it must do so first: loading_ is off from here
// on, so a position the stopping engine still reports would go into playRecord_.
void Replayer::resetPlayback()
{
    if (loadTimerId_ != -1) {
        killTimer(loadTimerId_);
        loadTimerId_ = -1;
    }
    controlBar_->hide();
    coverLabel_->setText(QString());
    coverLabel_->show();
    replayTagLabel_->hide();
    duration_ = 0;
    durationSeconds_ = 0;
    loading_ = false;
    // No playing position is negative, so the first report of the next load is not taken for a
    // repeat, even if it is 0.
    lastPosition_ = -1;
    unchangedCount_ = 0;
    firstPlayButton_->hide();
    idleTimer_.stop();
    idleCount_ = 0;
    corePlayer_->stop();
    corePlayer_->clearPlaylist();
}

// Replaces the class's earlier record. A record with an empty key stays invalid in the store too,
// so a replay that reads it begins at the start.
void Replayer::savePlayPosition()
{
    CPlayPosRecorder::instance()->setRecord(playRecord_.key, playRecord_);
}

// QWidget's show() and hide() come through this virtual method as well. The mask is placed in
// screen coordinates as a window of its own, so it gets the same visibility by hand. Hiding a
// replayer that is already hidden saves nothing.
void Replayer::setVisible(bool visible)
{
    // A hidden replay resumes where it was when the class is replayed again: hiding stops the
    // engine, and the place reached would otherwise be lost with the playback state.
    if (!visible && isVisible() && playRecord_.isValid())
        savePlayPosition();
    QWidget::setVisible(visible);
    videoWidget_->setVisible(visible);
    if (maskFrame_)
        maskFrame_->setVisible(visible);
    updateMaskGeometry();
    if (!visible && maskFrame_)
        resetPlayback();
}

void Replayer::setControlBarMargins(int left, int top, int right, int bottom)
{
    if (controlBar_ && controlBar_->layout())
        controlBar_->layout()->setContentsMargins(left, top, right, bottom);
    updateMaskGeometry();
}

// The channel names are not used: playback is only stopped, and nothing here starts it again.
void Replayer::playbackChannelChanged(QStringList)
{
    resetPlayback();
}

// The length of the video picks the format, not the time itself, so the label keeps its form
// during play: 65 s reads "01:05" in a video under an hour and "00:01:05" in a longer one. QTime
// holds a time of day, so from 86400 s on the text is empty.
QString Replayer::timeText(qint64 s) const
{
    const QTime time(int(s / 3600), int(s / 60 % 60), int(s % 60));
    return time.toString(durationSeconds_ >= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss"));
}

// Once a real length is known, a later report of 0 or less is ignored and the slider and total
// stay. For example 3725000 ms makes the slider's maximum 3725 and the total "01:02:05".
void Replayer::durationChanged(qlonglong ms)
{
    if (ms <= 0 && duration_ > 0)
        return;
    duration_ = ms;
    durationSeconds_ = ms / 1000;
    slider_->setMaximum(int(ms / 1000));
    const qint64 s = ms / 1000;
    const QTime time(int(s / 3600), int(s / 60 % 60), int(s % 60), int(ms % 1000));
    totalLabel_->setText(time.toString(durationSeconds_ >= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss")));
}

// At second 0 with no length known yet the label stays empty; with a known length it shows zeros.
void Replayer::updateElapsedLabel(qint64 s)
{
    elapsedLabel_->setText(s == 0 && duration_ == 0 ? QString() : timeText(s));
}

// Each report of the engine feeds the place to resume, the stall count and either the load or the
// controls. During a load the cover text goes at the first position above 0 and loaded() runs at
// the first above 1000, so exactly 1000 ms does not end the load yet.
void Replayer::positionChanged(qlonglong ms)
{
    // While loading, the place to resume stays the remembered one (see replay).
    if (!loading_)
        playRecord_.position = ms;
    // A repeated position changes neither slider nor label. The 21st counted repeat pauses the
    // engine and shows the failure text, since code 3 is not among those onError tries to recover
    // from.
    if (ms == lastPosition_) {
        if (++unchangedCount_ > kStallReports) {
            unchangedCount_ = 0;
            corePlayer_->pause();
            onError(3, QStringLiteral("networkError"));
        }
        return;
    }
    lastPosition_ = ms;
    if (loading_) {
        if (ms > 0)
            coverLabel_->hide();
        qDebug() << "Player::positionChanged:" << ms;
        if (ms > 1000)
            loaded();
        return;
    }
    // A position beyond the reported length shows as the length: 91 s of a 90 s video gives 90.
    // While the length is unknown the result is 0.
    const qint64 s = qMin<qint64>(ms / 1000, durationSeconds_);
    // A handle held by the user is left alone; otherwise each report would pull it back from under
    // the mouse.
    if (!slider_->isSliderDown())
        slider_->setValue(int(s));
    updateElapsedLabel(s);
}

// Ends the load, once for each replay(), as a further call finds loading_ off. The time-out has to
// be stopped here, or it would later interrupt a video that plays well.
void Replayer::loaded()
{
    qInfo() << "Player::loaded:" << classId_;
    if (!loading_)
        return;
    loading_ = false;
    if (loadTimerId_ != -1) {
        killTimer(loadTimerId_);
        loadTimerId_ = -1;
    }
    controlBar_->show();
    firstPlayButton_->hide();
    // The hint at the other engine comes with the first finished load only; a later replay()
    // leaves popupShown_ set.
    if (!popupShown_ && changeEnginePopup_) {
        changeEnginePopup_->setVisible(true);
        changeEnginePopup_->raise();
        changeEnginePopup_->show(changeEngineButton_, true);
        popupShown_ = true;
    }
    // The same stored record that gave replay() its playlist index now gives the position, so the
    // seek lands in the video it was taken from.
    const PlayPosRecord remembered = CPlayPosRecorder::instance()->getRecord(classId_);
    if (remembered.isValid()) {
        qInfo() << "--seek to:" << remembered.position;
        corePlayer_->seek(remembered.position);
        // Until the engine reports from there, the place to resume is the one sought.
        playRecord_.position = remembered.position;
    } else {
        qInfo() << "--node invalid:" << remembered.key;
        corePlayer_->seek(0);
    }
    slot_changePlaybackRate();
    idleTimer_.start(1000);
    replayTagLabel_->show();
    updateWatermark();
    emit signal_loaded(classId_);
}

// Brings buttons, controls and painting in line with the engine's state. While playing, Qt's own
// updates of the video widget are off, so that Qt does not paint over the pictures the engine puts
// there; pausing and stopping turn them on again.
void Replayer::setState(QMediaPlayer::State newState, QMediaPlayer::State oldState)
{
    if (newState == oldState)
        return;
    switch (newState) {
    case QMediaPlayer::StoppedState:
        togglePlayButton_->setStyleSheet(kPlayStyle);
        finishPlay(false);
        videoWidget_->setAttribute(Qt::WA_OpaquePaintEvent, false);
        videoWidget_->setUpdatesEnabled(true);
        break;
    case QMediaPlayer::PlayingState:
        togglePlayButton_->setStyleSheet(kPauseStyle);
        reportAction(QStringLiteral("play"));
        slot_changePlaybackRate();
        videoWidget_->setAttribute(Qt::WA_OpaquePaintEvent, true);
        videoWidget_->setUpdatesEnabled(false);
        break;
    case QMediaPlayer::PausedState:
        togglePlayButton_->setStyleSheet(kPlayStyle);
        reportAction(QStringLiteral("pause"));
        videoWidget_->setAttribute(Qt::WA_OpaquePaintEvent, false);
        videoWidget_->setUpdatesEnabled(true);
        break;
    }
}

// The start asked for by a click, as against the one replay() gives the engine directly. played_
// remembers it, so that finishPlay reports "playend" for it.
void Replayer::play()
{
    coverLabel_->hide();
    firstPlayButton_->hide();
    controlBar_->show();
    idleCount_ = 0;
    idleTimer_.start(1000);
    replayTagLabel_->show();
    corePlayer_->play();
    played_ = true;
}

void Replayer::togglePlay()
{
    if (corePlayer_->state() == QMediaPlayer::PlayingState)
        corePlayer_->pause();
    else
        play();
}

void Replayer::playFinished()
{
    finishPlay(true);
}

// Runs for the end of the media as well as for each change to the stopped state, so one ending can
// bring it here twice. Clearing played_ at the first pass keeps "playend" to one report for each
// play().
void Replayer::finishPlay(bool mediaEnded)
{
    replayTagLabel_->hide();
    controlBar_->hide();
    rateMenu_->hide();
    firstPlayButton_->show();
    // Only the end of the media starts the class over; a stop for a reload or a hide keeps
    // the place.
    if (mediaEnded)
        playRecord_.position = 0;
    // Only the engine goes back to normal speed. The menu keeps the chosen rate, and setState
    // applies it again when playing starts.
    corePlayer_->setPlaybackRate(1.0);
    idleTimer_.stop();
    if (played_) {
        played_ = false;
        reportAction(QStringLiteral("playend"));
    }
}

// Takes seconds, the slider's unit, and widens them before the multiplication so the milliseconds
// cannot overflow an int. Seeking counts as activity and keeps the control bar up.
void Replayer::seek(int seconds)
{
    idleCount_ = 0;
    corePlayer_->seek(qint64(seconds) * 1000);
}

// The target is kept within the video: 3 s less 5 gives 0, and 88 s plus 5 in a 90 s video gives
// 90. Parts of a second are dropped, so 12700 ms plus 5 s goes to 17 s.
void Replayer::advance(int seconds)
{
    const qint64 target = qBound<qint64>(0, corePlayer_->position() / 1000 + seconds, durationSeconds_);
    seek(int(target));
}

// Asks for the engine that is not running, by the same choice as changePlayer: VLC when Qt runs,
// Qt otherwise.
bool Replayer::canChangeEngine()
{
    return MediaPlayer::engineAvailable(corePlayer_->isPlayerType(QStringLiteral("Qt")) ? QStringLiteral("VLC")
                                                                                       : QStringLiteral("Qt"));
}

// Recovers in stages. Code 0 is no error. Codes 1, 2 and -1 first try the other engine, as long as
// the initial one is in use and another is available, then the same videos over http, and end in
// the failure text. Each other code goes to the failure text at once.
void Replayer::onError(int errorCode, QString errorString)
{
    qInfo() << "Replayer::displayErrorMessage: code=" << errorCode << ", msg=" << errorString;
    if (errorCode == 0)
        return;
    if (errorCode == 1 || errorCode == 2 || errorCode == -1) {
        // An engine change that would give the same engine again is no recovery.
        if (corePlayer_->playerType() == initialPlayerType_ && canChangeEngine()) {
            // A second error of the same engine before the change runs must not change back.
            QTimer::singleShot(1, this, [this, failed = QPointer<MediaPlayer>(corePlayer_)] {
                // By now the error signal has returned, so bindPlayer may delete the engine that
                // sent it. If two errors were queued, the first change deletes the failed engine,
                // its pointer turns null and the second does nothing.
                if (failed && failed == corePlayer_)
                    onChangeCorePlayer();
            });
            return;
        }
        if (tryHttpUrl())
            return;
    }
    showFailure();
}

void Replayer::showFailure()
{
    coverLabel_->hide();
    coverLabel_->setText(text("loadingMediaFailed"));
    coverLabel_->show();
}

// changePlayer deletes an engine and starts a new load, and signals sent meanwhile may ask for
// another change; the flag drops such a nested request.
void Replayer::onChangeCorePlayer()
{
    qInfo() << "Replayer::onChangeCorePlayer";
    if (changingPlayer_)
        return;
    changingPlayer_ = true;
    changePlayer();
    changingPlayer_ = false;
}

// The place is saved first because replay() clears playRecord_ and then looks the place up in the
// recorder; that is how the new engine resumes where the old one was.
void Replayer::changePlayer()
{
    qInfo() << "Replayer::changePlayer";
    savePlayPosition();
    if (corePlayer_ && corePlayer_->isPlayerType(QStringLiteral("Qt"))) {
        bindPlayer(QStringLiteral("VLC"));
        qCritical() << "Replayer: core-media-player-VLC";
    } else {
        bindPlayer(QStringLiteral("Qt"));
        qCritical() << "Replayer: core-media-player-Qt";
    }
    // Passed as a copy: replay() takes a reference and clears playRecord_ before it reads the
    // list, so the member itself would arrive empty and hide the replayer.
    replay(classId_, QStringList(playRecord_.urls));
}

// The first URL decides whether there is anything to try; then the scheme is replaced in the whole
// list. Afterwards the first URL no longer begins with https, so another error makes this return
// false and the chain in onError comes to an end.
bool Replayer::tryHttpUrl()
{
    qInfo() << "Replayer::tryHttpUrl";
    if (playRecord_.urls.isEmpty() || !playRecord_.urls.first().startsWith(QLatin1String("https://")))
        return false;
    QStringList urls = playRecord_.urls;
    for (QString &url : urls)
        url.replace(QLatin1String("https://"), QLatin1String("http://"));
    qInfo() << "--try http url:" << urls;
    replay(classId_, urls);
    return true;
}

// Handles the load timer alone and leaves other timers to QWidget. A load that took too long is
// stopped, the user is told, and the same list is loaded again.
void Replayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != loadTimerId_) {
        QWidget::timerEvent(event);
        return;
    }
    // startTimer repeats, so the timer has to be gone before the tip opens: its nested loop would
    // let the timer fire again and open a second tip.
    killTimer(loadTimerId_);
    loadTimerId_ = -1;
    corePlayer_->stop();
    qCritical() << "Replayer-load-video-timeout";
    // The tip waits for the user in a nested loop: the class board may delete or hide the
    // replayer meanwhile, and a hidden replay stays stopped until it is replayed anew.
    QPointer<Replayer> self(this);
    popTipDialogWithKey(QStringLiteral("loadingReplayTimeOut"));
    if (!self || isHidden()) {
        if (self)
            qInfo() << "Replayer: hidden during the time-out tip, no reload";
        return;
    }
    // A copy again, because replay() clears playRecord_ before it reads the URLs.
    replay(classId_, QStringList(playRecord_.urls));
}

void Replayer::slot_showPlaybackRateMenu()
{
    if (rateMenu_->isVisible()) {
        rateMenu_->hide();
        return;
    }
    const QPoint button = rateButton_->mapToGlobal(QPoint(0, 0));
    const QPoint bar = controlBar_->mapToGlobal(QPoint(0, 0));
    // Centres the menu over the button and sets its lower edge on the top of the bar. A menu 90 px
    // wide over the 40 px button starts (90 - 40) / 2 = 25 px to the left of it.
    rateMenu_->move(button.x() - ((rateMenu_->width() - rateButton_->width()) >> 1), bar.y() - rateMenu_->height());
    rateMenu_->show();
}

// Brings the engine and the button text in line with the menu's rate: "1.5" gives the text "1.5X"
// and the speed 1.5. It runs after a choice in the menu and also whenever a load or a start of
// playing may have left the engine at another speed.
void Replayer::slot_changePlaybackRate()
{
    corePlayer_->setPlaybackRate(1.0);
    rateButton_->setText(rateMenu_->currentRate() + QLatin1Char('X'));
    corePlayer_->setPlaybackRate(rateMenu_->currentRate().toDouble());
}

// Runs each second while the idle timer is on. Ticks with the count at 0, 1 and 2 only count up
// and the fourth hides the bar, unless the mouse rests on the bar, which holds the count. An open
// menu or a held slider keeps the bar but lets the count go on, so the bar can go at the first
// tick after the menu closes.
void Replayer::timeout()
{
    const QRect toggle(controlBar_->mapToGlobal(togglePlayButton_->geometry().topLeft()), togglePlayButton_->size());
    if (toggle.contains(QCursor::pos()) || controlBar_->underMouse())
        return;
    if (idleCount_ < 3 || rateMenu_->isVisible() || slider_->isSliderDown()) {
        ++idleCount_;
    } else {
        controlBar_->hide();
        idleCount_ = 0;
    }
}

// While stopped or loading the bar stays hidden, so mouse moves are ignored then.
void Replayer::mouseMoved()
{
    if (corePlayer_->state() == QMediaPlayer::StoppedState || loading_)
        return;
    if (controlBar_->isHidden())
        controlBar_->show();
    idleCount_ = 0;
}

// Watches the replayer, the mask and the slider. The events are only observed: the base class's
// answer is returned, and the watched widget still handles them.
bool Replayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this || watched == maskFrame_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            isFullScreen())
            showNormal();
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)
            mouseMoved();
    } else if (watched == slider_) {
        if (event->type() == QEvent::MouseButtonPress) {
            idleCount_ = 0;
            // Marks the handle as held, which stops positionChanged from moving it and keeps the
            // bar from hiding.
            slider_->setSliderDown(true);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            slider_->setSliderDown(false);
            const double x = static_cast<QMouseEvent *>(event)->pos().x();
            const int range = slider_->maximum() - slider_->minimum();
            // The click's share of the width becomes a time: x = 100 on a 400 px slider over 0 to
            // 200 s seeks to 50 s. A release left of the slider has a negative x and gives 0.
            seek(qMax(0, int(x / slider_->width() * range + slider_->minimum())));
        } else if (event->type() == QEvent::KeyRelease) {
            // The step is reckoned from the engine's position, not from the slider's value, which
            // the same key may already have moved.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left) {
                idleCount_ = 0;
                advance(-5);
            } else if (key == Qt::Key_Right) {
                idleCount_ = 0;
                advance(5);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The visibility check is needed because showNormal() would also bring up a hidden replayer.
void Replayer::windowStateChanged(Qt::WindowStates state)
{
    if ((state & Qt::WindowMaximized) && isVisible())
        showNormal();
}

// QWidget's method of this name is not virtual: a call through a QWidget pointer comes past this
// one and leaves the mask to the move and resize events.
void Replayer::showNormal()
{
    QWidget::showNormal();
    updateMaskGeometry();
}

// No layout holds the video widget and the cover text, so both are fitted to the replayer here.
void Replayer::resizeEvent(QResizeEvent *event)
{
    videoWidget_->setGeometry(0, 0, width(), height());
    coverLabel_->setGeometry(0, 0, width(), height());
    updateMaskGeometry();
    QWidget::resizeEvent(event);
}

void Replayer::moveEvent(QMoveEvent *event)
{
    updateMaskGeometry();
    QWidget::moveEvent(event);
}

// The mask is a window in screen coordinates and does not follow the replayer by itself. Whatever
// moves, resizes or shows the replayer has to come through here, or the controls would stand
// beside the video.
void Replayer::updateMaskGeometry()
{
    if (!maskFrame_)
        return;
    maskFrame_->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    // Kept the mask's size, not only sized at creation: a resized replay would be partly unmarked.
    if (watermarkFrame_)
        watermarkFrame_->resize(maskFrame_->size());
}

// Runs at the end of each load. Class mode 3, a missing user and a teacher leave the watermark
// untouched. The frame is made at the first non-empty text and used again by later loads.
void Replayer::updateWatermark()
{
    ClientContext *context = ClientContext::instance();
    if (!context || context->getClassMode() == 3 || !maskFrame_)
        return;
    User *user = context->getCurrentUser();
    if (!user || user->isTeacher())
        return;
    QString watermark;
    int seconds = 0;
    context->getWatermarkInfo(watermark, seconds);
    if (!watermarkFrame_ && !watermark.isEmpty()) {
        watermarkFrame_ = new WatermarkFrame(maskFrame_);
        watermarkFrame_->resize(maskFrame_->size());
    }
    // An empty text means no watermark: a frame made by an earlier load hides instead of keeping
    // an outdated text.
    if (watermarkFrame_)
        watermarkFrame_->setWatermark(watermark, seconds);
}

void Replayer::reportAction(const QString &action)
{
    reportUserOpt(QStringLiteral("replay"), QStringLiteral("59"), QStringLiteral("replayer"),
                  {{QStringLiteral("action"), action}}, QStringLiteral("replayer_action"), 0);
}

} // namespace ReplayerSpace
