/*
 * Builds the video player's controls and keeps its geometry, full-screen state and auto-hiding
 * bars in step with the mouse, the host widget and the playback engine. setupUi has to run before
 * calls such as play and loaded, which use the bars without a null check. Input takes two routes:
 * eventFilter handles dragging, keys and slider seeks on the overlay and slider, while the view's
 * own mouse handlers resize it from the bare border around the video. A finished drag or resize
 * ends in notifyGeometryChanged, which passes the new place to listeners and the snapshot
 * provider. Opening, playing and hints build on AVPlayerBaseView.
 */
#include "view/avplayer/VideoPlayerView.h"

#include "ClientContext.h"
#include "utils/uisettings/UISettings.h"
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Exactly 16:9 (23 * 16 by 23 * 9), so the smallest view has the ratio that resizedByEdge keeps.
const QSize kMinimumSize(368, 207);

// A resource that can't be opened gives an empty string, which as a style sheet means no extra
// styling rather than an error.
QString resourceText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

VideoPlayerView::VideoPlayerView(QWidget *parent, bool controllable)
    : AVPlayerBaseView(parent, controllable)
{
    setMinimumSize(kMinimumSize);
}

VideoPlayerView::~VideoPlayerView()
{
    // The timer is created in setupUi, so it is still null if the view is destroyed before that
    // ran.
    if (idleTimer_)
        idleTimer_->stop();
    qInfo() << "life-cycle:VideoPlayerView::~VideoPlayerView";
}

// The engine change is offered everywhere except in class mode 3, where the config value must be
// exactly "true". Without a client context it is offered too, and the short circuit keeps the null
// context from being used.
bool VideoPlayerView::withEngineChange() const
{
    ClientContext *context = ClientContext::instance();
    return !context || context->getClassMode() != 3 ||
           context->getConfigValue(QStringLiteral("backupMixStream")) == QLatin1String("true");
}

void VideoPlayerView::setupUi()
{
    setTopLevelWindow(true, false);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    installEventFilter(this);
    borderWidth_ = 5;
    // Tracking delivers moves with no button held, which mouseMoveEvent needs to change the cursor
    // over the border.
    setMouseTracking(true);

    auto *video = new FrameBase(this);
    video->setTopLevelWindow(true, false);
    video->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0)"));
    video->setAutoFillBackground(true);
    video->installEventFilter(this);
    videoFrame_ = video;

    background_.load(QStringLiteral(":/bkg/ry_images/bg_ry_video_background.png"));
    idleTimer_ = new QTimer(this);
    connect(idleTimer_, &QTimer::timeout, this, &VideoPlayerView::timeout);

    controlLayer_ = new FrameBase(video);
    controlLayer_->setAttribute(Qt::WA_TranslucentBackground);
    controlLayer_->setTopLevelWindow(true, false);
    controlLayer_->installEventFilter(this);
    auto *layerLayout = new QVBoxLayout(controlLayer_);
    layerLayout->setContentsMargins(0, 0, 0, 0);
    layerLayout->setSpacing(0);
    overlay_ = new QFrame(controlLayer_);
    // An alpha of 2 can't be seen but is not zero. On Windows a translucent window lets clicks
    // fall through pixels with zero alpha, and dragging starts from clicks on this overlay.
    overlay_->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 2);"));
    overlay_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, hovering would send no move events here and mouseMoved could not bring the
    // hidden bars back.
    overlay_->setMouseTracking(true);
    overlay_->installEventFilter(this);
    layerLayout->addWidget(overlay_);

    // Header bar: title, engine change, and full screen with minimize or refresh.
    headerBar_ = new QFrame(overlay_);
    // The style sheet below selects by this name, so the background stays on the bar itself and
    // does not cascade to its label and buttons.
    headerBar_->setObjectName(QStringLiteral("videoPlayerHeaderBar"));
    headerBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    headerBar_->setFixedHeight(44);
    headerBar_->setStyleSheet(QStringLiteral(
        "#videoPlayerHeaderBar {background-image: url(':/bkg/ry_images/bg_ry_video_header_bar');"
        "background-color:transparent; border: none;}"));
    auto *header = new QHBoxLayout(headerBar_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // The title is not added to the layout; its geometry is set by hand below and again in
    // resizeEvent.
    titleLabel_ = new QLabel(headerBar_);
    header->addStretch();
    // The button and the popup are two ways to the same slot, onChangeCorePlayerByUser.
    if (withEngineChange()) {
        changeEngineButton_ = createIconButton(QStringLiteral("changeCorePlayerButton"), QSize(20, 20),
                                               QStringLiteral("icon_video_change_engine"),
                                               QStringLiteral("icon_video_change_engine_hover"), QString());
        connect(changeEngineButton_, &QPushButton::clicked, this, &VideoPlayerView::onChangeCorePlayerByUser);
        header->addWidget(changeEngineButton_, 0, Qt::AlignVCenter);
        header->addSpacing(20);
        changeEnginePopup_ = new ChangeMediaPlayerPopupView(this);
        changeEnginePopup_->setLabelText(UISettings::instance()->getString(QStringLiteral("videoPlayerLabelText")));
        changeEnginePopup_->setLinkText(UISettings::instance()->getString(QStringLiteral("videoPlayerLinkText")));
        changeEnginePopup_->setShowInterval(5000);
        changeEnginePopup_->setup();
        connect(changeEnginePopup_, &ChangeMediaPlayerPopupView::signal_changeMediaPlayer, this,
                &VideoPlayerView::onChangeCorePlayerByUser);
    }
    if (controllable_) {
        fullScreenButton_ = createIconButton(QStringLiteral("fullScreenButton"), QSize(20, 20),
                                             QStringLiteral("icon_ry_video_fullscreen"),
                                             QStringLiteral("icon_ry_video_fullscreen_hover"), QString());
        connect(fullScreenButton_, &QPushButton::clicked, this, &VideoPlayerView::toggleFullScreen);
        const int mode = ClientContext::instance() ? ClientContext::instance()->getClassMode() : 1;
        // In modes 2 and 4 the minimize button wears a close icon and stands last in the bar, yet
        // its click is still connected to minimize. With no client context the mode counts as 1,
        // which gives the minimize look.
        const bool closeLook = mode == 2 || mode == 4;
        minimizeButton_ = createIconButton(
            QStringLiteral("minimizeVideoButton"), QSize(20, 20),
            closeLook ? QStringLiteral("icon_ry_video_close") : QStringLiteral("icon_ry_video_minimize"),
            closeLook ? QStringLiteral("icon_ry_video_close_hover") : QStringLiteral("icon_ry_video_minimize_hover"),
            QString());
        connect(minimizeButton_, &QPushButton::clicked, this, &VideoPlayerView::minimize);
        QPushButton *first = closeLook ? fullScreenButton_ : minimizeButton_;
        QPushButton *second = closeLook ? minimizeButton_ : fullScreenButton_;
        header->addWidget(first, 0, Qt::AlignVCenter);
        header->addSpacing(20);
        header->addWidget(second, 0, Qt::AlignVCenter);
        header->addSpacing(20);
    } else {
        refreshButton_ = createIconButton(QStringLiteral("refreshVideoButton"), QSize(20, 20),
                                          QStringLiteral("icon_ry_video_refresh"),
                                          QStringLiteral("icon_ry_video_refresh_hover"), QString());
        connect(refreshButton_, &QPushButton::clicked, this, &VideoPlayerView::refresh);
        header->addWidget(refreshButton_, 0, Qt::AlignVCenter);
        header->addSpacing(20);
    }
    // With controls the label starts at 20 and leaves room on the right for the buttons: an
    // 800-wide overlay gives it x from 20 to 700. Without them it runs to the right edge.
    titleLabel_->setGeometry(20, 0, overlay_->width() - (controllable_ ? 120 : 20), headerBar_->height());

    // Footer bar: play, elapsed, slider, total.
    footerBar_ = new QFrame(overlay_);
    footerBar_->setObjectName(QStringLiteral("videoPlayerFooterBar"));
    footerBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footerBar_->setFixedHeight(68);
    footerBar_->setStyleSheet(QStringLiteral(
        "#videoPlayerFooterBar {background-image: url(':/bkg/ry_images/bg_ry_video_footer_bar');"
        "background-color:transparent; border: none;}"));
    auto *footer = new QHBoxLayout(footerBar_);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    togglePlayButton_ = createIconButton(QStringLiteral("ryTogglePlayButton"), QSize(22, 22),
                                         QStringLiteral("icon_ry_video_play"), QStringLiteral("icon_ry_video_play_hover"),
                                         QString());
    elapsedLabel_ = new QLabel(QStringLiteral("00:00"), footerBar_);
    elapsedLabel_->setAttribute(Qt::WA_TranslucentBackground);
    slider_ = new QSlider(Qt::Horizontal, footerBar_);
    slider_->setObjectName(QStringLiteral("playerSlider"));
    slider_->setStyleSheet(resourceText(QStringLiteral(":/qss/scripts/video_player_slider.qss")));
    slider_->setValue(0);
    // QSlider's default page step is 10; with 1, a click on the groove barely moves the handle,
    // and the real target is worked out in eventFilter on release.
    slider_->setPageStep(1);
    totalLabel_ = new QLabel(QStringLiteral("00:00"), footerBar_);
    totalLabel_->setAttribute(Qt::WA_TranslucentBackground);
    footer->addSpacing(20);
    // The list type is spelled out because the items have different pointer types, from which no
    // common type could be deduced.
    for (QWidget *item : std::initializer_list<QWidget *>{togglePlayButton_, elapsedLabel_, slider_, totalLabel_}) {
        footer->addWidget(item);
        footer->addSpacing(20);
    }
    // A view without control still shows the playing state through the disabled icons, but gets no
    // click connection and no slider filter, so the seek and arrow-key paths in eventFilter can't
    // start.
    if (controllable_) {
        connect(togglePlayButton_, &QPushButton::clicked, this, &VideoPlayerView::togglePlay);
        slider_->installEventFilter(this);
    } else {
        setButtonIcons(togglePlayButton_, QStringLiteral("icon_ry_video_play_disabled"),
                       QStringLiteral("icon_ry_video_play_disabled"), QString());
        togglePlayButton_->setEnabled(false);
        slider_->setEnabled(false);
    }
    // The footer stays hidden until play or loaded shows it; mouseMoved respects this by checking
    // loaded_.
    footerBar_->hide();

    auto *overlayLayout = new QVBoxLayout(overlay_);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    overlayLayout->setSpacing(0);
    overlayLayout->addWidget(headerBar_, 0, Qt::AlignTop);
    overlayLayout->addStretch();
    // Equal stretches above and below keep the hint between the bars, the header held at the top
    // and the footer at the bottom.
    overlayLayout->addWidget(createHintFrame(overlay_), 0, Qt::AlignCenter);
    overlayLayout->addStretch();
    overlayLayout->addWidget(footerBar_, 0, Qt::AlignBottom);
    controlLayer_->setStyleSheet(resourceText(QStringLiteral(":/qss/scripts/video_player.qss")));
}

QWidget *VideoPlayerView::createHintFrame(QWidget *parent)
{
    // The base call comes first because hintLabel_ and hintActionButton_ are laid out below
    // without a check.
    QWidget *frame = AVPlayerBaseView::createHintFrame(parent);
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The fixed size sets equal minimum and maximum, so the expanding policy above can't stretch
    // the frame.
    frame->setFixedSize(320, 60);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(hintLabel_, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(hintActionButton_, 0, Qt::AlignHCenter);
    layout->addStretch();
    hintActionButton_->setStyleSheet(QStringLiteral(
        "QPushButton {border-image: url(':/bkg/ry_images/bg_video_action');}QPushButton:hover {border-image: "
        "url(':/bkg/ry_images/bg_video_action_hover');}"));
    return frame;
}

bool VideoPlayerView::open(const QString &urls)
{
    return AVPlayerBaseView::open(urls);
}

void VideoPlayerView::createCorePlayer(const QString &type)
{
    AVPlayerBaseView::createCorePlayer(type);
    ClientContext *context = ClientContext::instance();
    // Raw frame output is switched on for one player type in class mode 3 alone. The base call has
    // to leave a valid corePlayer_, since it is used here unchecked.
    if (context && context->getClassMode() == 3 && corePlayer_->isPlayerType(QStringLiteral("Zego")))
        corePlayer_->enableOutputVideoData(true, MediaPlayer::PixelFormatBGRA32);
}

void VideoPlayerView::bindCanvas()
{
    // The engine draws into the inner video frame, not the view, so the border stays free for
    // resizing.
    if (corePlayer_)
        corePlayer_->setCanvas(videoFrame_);
}

void VideoPlayerView::updatePlayButton()
{
    const bool playing = isPlaying();
    if (controllable_) {
        setButtonIcons(togglePlayButton_, playing ? QStringLiteral("icon_ry_video_pause") : QStringLiteral("icon_ry_video_play"),
                       playing ? QStringLiteral("icon_ry_video_pause_hover") : QStringLiteral("icon_ry_video_play_hover"),
                       QString());
    } else {
        // Normal and hover get the same image, so the disabled button shows no reaction to the
        // mouse.
        const QString image = playing ? QStringLiteral("icon_ry_video_pause_disabled")
                                      : QStringLiteral("icon_ry_video_play_disabled");
        setButtonIcons(togglePlayButton_, image, image, QString());
    }
}

// ---- the three windows ----

void VideoPlayerView::placeWindows()
{
    // Resize and move events may arrive before setupUi has created the video frame.
    if (!videoFrame_)
        return;
    // The origin must be global because the inner windows are placed on the screen: a window's
    // pos() already is, a child's place has to be mapped.
    const QPoint origin = isWindow() ? pos() : mapToGlobal(QPoint(0, 0));
    // The border is taken off on both sides: a view of 368x207 with a border of 5 leaves 358x197.
    // The clamp stops a tiny view from giving a negative size.
    const QSize inner(qMax(0, width() - 2 * borderWidth_), qMax(0, height() - 2 * borderWidth_));
    // A separate window does not follow its parent's moves, so it is placed in global coordinates;
    // as a plain child it takes coordinates relative to the view.
    if (videoFrame_->isWindow()) {
        videoFrame_->setFixedSize(inner);
        videoFrame_->move(origin + QPoint(borderWidth_, borderWidth_));
    } else {
        videoFrame_->setGeometry(borderWidth_, borderWidth_, inner.width(), inner.height());
    }
    if (controlLayer_) {
        // As a child of the video frame the control layer moves along with it and needs only the
        // new size.
        if (controlLayer_->isWindow())
            controlLayer_->move(origin + QPoint(borderWidth_, borderWidth_));
        controlLayer_->resize(inner);
    }
}

void VideoPlayerView::resizeEvent(QResizeEvent *event)
{
    AVPlayerBaseView::resizeEvent(event);
    // This has to precede the title: the label's width is computed from the video frame, which
    // gets its new size here.
    placeWindows();
    if (titleLabel_ && headerBar_) {
        titleLabel_->setGeometry(20, 0, videoFrame_->width() - (controllable_ ? 120 : 20), headerBar_->height());
        setTitle(title_);
    }
}

void VideoPlayerView::moveEvent(QMoveEvent *event)
{
    AVPlayerBaseView::moveEvent(event);
    // Moving the view alone would leave the video and the controls behind wherever they are
    // windows of their own.
    placeWindows();
    // moveInsideHost works in global coordinates: a child view's place in its parent is mapped.
    moveInsideHost(isWindow() ? pos() : mapToGlobal(QPoint(0, 0)));
}

void VideoPlayerView::setVisible(bool visible)
{
    // The control layer can be a window of its own, so its visibility is set along with the
    // view's.
    AVPlayerBaseView::setVisible(visible);
    if (controlLayer_)
        controlLayer_->setVisible(visible);
    // The provider calls the played video its overlay.
    if (snapshotProvider())
        snapshotProvider()->setOverlayEnabled(visible);
}

void VideoPlayerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    background_.paint(painter, size(), "VideoPlayerView::paintEvent:");
    AVPlayerBaseView::paintEvent(event);
}

// ---- full screen ----

QRect VideoPlayerView::hostRect() const
{
    // The result is in global coordinates. Without a host, a 65536-pixel square from the global
    // origin stands in, large enough not to limit a drag to the right or down.
    return hostWidget_ ? QRect(hostWidget_->mapToGlobal(QPoint(0, 0)), hostWidget_->size())
                       : QRect(0, 0, 65536, 65536);
}

// The height leads unless the resulting width is too large. A 2560x1080 host gives 1920x1080 at
// its left edge. A 1920x1200 host would need a width of 2133, so the width is cut to 1920, the
// height becomes 1080 and the top lies 60 below the host's.
QRect VideoPlayerView::fullScreenRect(const QRect &host)
{
    int width = host.height() * 16 / 9;
    int height = host.height();
    if (host.width() < width) {
        width = host.width();
        height = width * 9 / 16;
    }
    return QRect(host.left(), host.top() + (host.height() - height) / 2, width, height);
}

void VideoPlayerView::setFullScreenGeometry()
{
    qInfo() << (QByteArray(logName()) + "::setFullScreenGeometry: ").constData();
    const QRect target = fullScreenTarget(hostRect());
    // Fixing the size sets minimum and maximum together, so toggleFullScreen must lift both limits
    // when it leaves full screen.
    setFixedSize(target.size());
    // The target is global, but move on a child expects the parent's coordinates.
    if (isWindow() || !parentWidget())
        move(target.topLeft());
    else
        move(parentWidget()->mapFromGlobal(target.topLeft()));
}

void VideoPlayerView::toggleFullScreen()
{
    // Full screen is defined by the host's area, so without a host the request is ignored.
    if (!hostWidget_)
        return;
    qInfo() << (QByteArray(logName()) + "::toggleFullScreen: ").constData() << int(fullScreen_);
    if (fullScreen_) {
        // The host may have moved down since the position was saved: with a saved y of 10 and a
        // host top of 40, the view returns at 40.
        if (restoresBelowHostTop())
            normalPosition_.setY(qMax(normalPosition_.y(), hostRect().top()));
        // The limits are reset before the resize, which clamps to them; with the full-screen
        // minimum still set, the smaller saved size could not be applied.
        setMinimumSize(kMinimumSize);
        // The full-screen fixed size also fixed the maximum; the view must grow again.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(normalSize_);
        move(normalPosition_);
        fullScreen_ = false;
        setButtonIcons(fullScreenButton_, QStringLiteral("icon_ry_video_fullscreen"),
                       QStringLiteral("icon_ry_video_fullscreen_hover"), QString());
        // The idle timer may have hidden the bars, and outside full screen they are meant to stay
        // visible.
        footerBar_->show();
        headerBar_->show();
    } else {
        // Position and size are saved before setFullScreenGeometry overwrites them; they are what
        // the other branch restores.
        normalPosition_ = pos();
        normalSize_ = size();
        setFullScreenGeometry();
        fullScreen_ = true;
        setButtonIcons(fullScreenButton_, QStringLiteral("icon_ry_video_restore"),
                       QStringLiteral("icon_ry_video_restore_hover"), QString());
        // A running timer is left alone, as start would restart its current interval. It also
        // keeps running after full screen ends, when timeout merely clears the count.
        if (!idleTimer_->isActive())
            idleTimer_->start(1000);
    }
    // Sent after fullScreen_ and the geometry have changed, since the signal carries both.
    notifyGeometryChanged();
    raise();
}

void VideoPlayerView::setFullScreen(bool fullScreen)
{
    if (fullScreen != fullScreen_)
        toggleFullScreen();
}

void VideoPlayerView::adjustFullScreen()
{
    // Queued by a host resize: a full screen left since then must not come back.
    if (!fullScreen_)
        return;
    // Clearing the flag sends toggleFullScreen down its entering branch, which fits the view to
    // the host's new size. That branch also saves the old full-screen geometry as the normal one,
    // so the real values are put back from normalGeometry_ afterwards.
    fullScreen_ = false;
    toggleFullScreen();
    normalPosition_ = normalGeometry_.topLeft();
    normalSize_ = normalGeometry_.size();
}

void VideoPlayerView::adjustNormalSize()
{
    // The call may have been queued before full screen was entered, and then the view must keep
    // its full-screen size.
    if (!fullScreen_)
        AVPlayerBaseView::adjustNormalSize();
}

void VideoPlayerView::notifyGeometryChanged()
{
    emit signal_geometryUpdated(fullScreen_, geometry());
    // The video's place in the mixed picture, the provider's overlay rectangle.
    if (snapshotProvider())
        snapshotProvider()->setOverlayRect(videoFrameRect());
}

// ---- bars ----

void VideoPlayerView::mouseMoved()
{
    // Before a video is loaded there is no position to show, so the footer stays hidden while the
    // header appears.
    if (loaded_)
        footerBar_->show();
    headerBar_->show();
    idleTicks_ = 0;
}

void VideoPlayerView::timeout()
{
    // Called once a second while the timer runs. The count goes 1, 2, 3 and the fourth quiet call
    // hides the bars, so they vanish about four seconds after the last mouse move or seek.
    if (!fullScreen_) {
        idleTicks_ = 0;
        return;
    }
    const QRect button(togglePlayButton_->mapToGlobal(QPoint(0, 0)), togglePlayButton_->size());
    // Resting on the play button holds the count where it is, without resetting it, so the button
    // does not vanish under the cursor.
    if (button.contains(QCursor::pos()))
        return;
    if (idleTicks_ < 3) {
        ++idleTicks_;
        return;
    }
    footerBar_->hide();
    headerBar_->hide();
    idleTicks_ = 0;
}

void VideoPlayerView::show()
{
    AVPlayerBaseView::show();
    // hide stops the timer, so a view that comes back still in full screen has to start it again.
    if (fullScreen_ && idleTimer_ && !idleTimer_->isActive())
        idleTimer_->start(1000);
}

void VideoPlayerView::hide()
{
    if (idleTimer_)
        idleTimer_->stop();
    AVPlayerBaseView::hide();
}

void VideoPlayerView::playFinished()
{
    // With the timer stopped, bars that are visible at the end of the video are no longer hidden.
    if (idleTimer_)
        idleTimer_->stop();
    AVPlayerBaseView::playFinished();
}

void VideoPlayerView::play()
{
    footerBar_->show();
    headerBar_->show();
    AVPlayerBaseView::play();
}

void VideoPlayerView::togglePlay()
{
    // The first press may come before any engine exists; one is created and given the video frame
    // before the base toggles playback.
    if (!corePlayer_) {
        createCorePlayer(QStringLiteral("Qt"));
        corePlayer_->setCanvas(videoFrame_);
    }
    AVPlayerBaseView::togglePlay();
    raise();
}

void VideoPlayerView::loaded()
{
    footerBar_->show();
    AVPlayerBaseView::loaded();
    // Set after the base call, so the start position is what the label and slider end up showing.
    updatePositionLabel(startPosition_);
    setSliderValue(startPosition_);
    // The provider's overlay rectangle is the video's place in the mixed picture.
    if (snapshotProvider())
        snapshotProvider()->setOverlayRect(videoFrameRect());
}

void VideoPlayerView::showHint(QString hintKey, bool canRetry)
{
    AVPlayerBaseView::showHint(hintKey, canRetry);
    // The button is hidden here but not shown again when a retry is possible; that is left to the
    // base.
    if (!canRetry && hintActionButton_)
        hintActionButton_->hide();
}

void VideoPlayerView::onRetry()
{
    AVPlayerBaseView::onRetry();
    if (hintFrame_)
        hintFrame_->hide();
}

void VideoPlayerView::reset()
{
    AVPlayerBaseView::reset();
    // Returns the bars to the state setupUi leaves them in, header visible and footer hidden. The
    // checks allow a reset before the bars exist.
    if (headerBar_)
        headerBar_->show();
    if (footerBar_)
        footerBar_->hide();
    showHint(QString(), false);
}

void VideoPlayerView::seek(qlonglong seconds)
{
    // A seek counts as activity, so in full screen the bars stay for another full idle period.
    idleTicks_ = 0;
    AVPlayerBaseView::seek(int(seconds));
}

// ---- mouse: dragging over the overlay, resizing on the border ----

bool VideoPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove && (watched == overlay_ || watched == videoFrame_))
        mouseMoved();
    if (watched == overlay_) {
        // The filter sees the paint event before the overlay does. The faint black (15 of 255,
        // about 6 percent) lies under the bars and the hint, as child widgets are painted after
        // their parent.
        if (type == QEvent::Paint && shadesControls()) {
            QPainter painter(overlay_);
            painter.fillRect(overlay_->rect(), QColor(0, 0, 0, 15));
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            raise();
        }
    }
    if (watched == hostWidget_ && type == QEvent::Resize) {
        // The delay lets the host settle first. Every resize event queues its own call, and full
        // screen may change meanwhile, so both slots check fullScreen_ again when they run.
        if (fullScreen_)
            QTimer::singleShot(hostResizeDelay(), this, &VideoPlayerView::adjustFullScreen);
        else
            QTimer::singleShot(hostResizeDelay(), this, &VideoPlayerView::adjustNormalSize);
    }
    if (controllable_ && watched == overlay_) {
        // The cast is made before the type is known; mouse may be read only in the mouse button
        // and move cases.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (type) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape only leaves full screen. For Q, the loose test also accepts Ctrl+Shift+Q,
            // while the strict one refuses any modifier besides Ctrl.
            if (key->key() == Qt::Key_Escape && fullScreen_)
                toggleFullScreen();
            else if (key->key() == Qt::Key_Q && (progressKeyIsCtrlAlone()
                                                     ? key->modifiers() == Qt::ControlModifier
                                                     : bool(key->modifiers() & Qt::ControlModifier)))
                emit signal_requestProgress();
            break;
        }
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                dragging_ = true;
                // Taken in the view, not the overlay: the overlay lies inside the view's border, and
                // its own position would shift the view by that inset at the first move.
                pressPoint_ = mouse->globalPos() - (isWindow() ? pos() : mapToGlobal(QPoint(0, 0)));
            }
            break;
        case QEvent::MouseMove:
            // Subtracting the grip point gives the view's new top left: a view at (100, 100)
            // pressed at (150, 130) has the grip (50, 30), so a cursor at (170, 140) asks for
            // (120, 110). In full screen the drag has no effect.
            if (dragging_ && !fullScreen_) {
                moveInsideHost(mouse->globalPos() - pressPoint_);
                moved_ = true;
            }
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            // A click without movement reports nothing, and a drag reports its final place once
            // instead of at every step.
            if (moved_) {
                moved_ = false;
                notifyGeometryChanged();
            }
            // Pressing raised the view, so the controls are brought back above the video.
            controlLayer_->raise();
            break;
        case QEvent::WindowActivate:
            if (!fullScreen_) {
                qInfo() << "VideoPlayer::eventFilter: signal_activated";
                emit signal_activated();
            }
            break;
        default:
            break;
        }
    }
    if (controllable_ && watched == slider_) {
        if (type == QEvent::MouseButtonPress) {
            idleTicks_ = 0;
            raise();
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            int target = slider_->value();
            // The slider has not handled the release yet, so a dragged handle still counts as down
            // and its value is used. Otherwise the groove was clicked and the target comes from x:
            // on a 400-pixel slider ranging from 0 to 120, x = 100 gives 30. A release left of the
            // slider gives a negative value, raised to 0 below.
            if (!slider_->isSliderDown()) {
                const double span = slider_->maximum() - slider_->minimum();
                target = int(double(static_cast<QMouseEvent *>(event)->pos().x()) / slider_->width() * span +
                             slider_->minimum());
            }
            seek(qlonglong(qMax(0, target)));
        } else if (type == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left)
                advance(-5);
            else if (key == Qt::Key_Right)
                advance(5);
        }
    }
    // No branch above returns early, so the base sees every event and alone decides whether it is
    // consumed.
    return AVPlayerBaseView::eventFilter(watched, event);
}

void VideoPlayerView::updateEdgeCursor(bool setEdge)
{
    // During a resize the edge and cursor stay as they were at the press, even if the mouse
    // crosses another edge.
    if (resizing_)
        return;
    const int edge = edgeAt(mapFromGlobal(QCursor::pos()));
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edge == 5 || edge == 10)
        shape = Qt::SizeFDiagCursor;
    else if (edge == 9 || edge == 6)
        shape = Qt::SizeBDiagCursor;
    else if (edge == 1 || edge == 2)
        shape = Qt::SizeVerCursor;
    else if (edge == 4 || edge == 8)
        shape = Qt::SizeHorCursor;
    // Hovering can clear the stored edge but not set it; only a press passes setEdge, so an edge
    // is chosen by clicking on the border.
    if (edge == 0)
        resizeEdge_ = 0;
    else if (setEdge)
        resizeEdge_ = edge;
    setCursor(shape);
}

// Corners are sums of their sides and are tested first. With a border of 5 on a 368x207 view, the
// point (365, 204) lies in the last five columns and rows and gives 10, bottom plus right.
int VideoPlayerView::edgeAt(const QPoint &p) const
{
    const int b = borderWidth_;
    const bool top = p.y() < b, bottom = p.y() >= height() - b;
    const bool left = p.x() < b, right = p.x() >= width() - b;
    if (top)
        return left ? 5 : right ? 9 : 1;
    if (bottom)
        return left ? 6 : right ? 10 : 2;
    if (left || right)
        return left ? 4 : 8;
    return 0;
}

QRect VideoPlayerView::sizedByEdge(const QRect &frame, int edge, const QPoint &cursor) const
{
    return resizedByEdge(frame, edge, cursor, hostRect(), minimumSize(), maximumSize());
}

QRect VideoPlayerView::resizedByEdge(const QRect &frame, int edge, const QPoint &cursor, const QRect &host,
                                     const QSize &minimum, const QSize &maximum)
{
    // QRect's right and bottom name the last pixel inside, so 1 is added to make differences equal
    // width and height; the return value takes it off again.
    double left = frame.left(), top = frame.top(), right = frame.right() + 1, bottom = frame.bottom() + 1;
    const double hostLeft = host.left(), hostTop = host.top(), hostRight = host.right() + 1,
                 hostBottom = host.bottom() + 1;
    // The height leads and the right edge stays put. For a 640x360 frame at (400, 300), a cursor
    // at y = 210 gives height 450, width 800 and left 240. If the host began at 300, that left
    // would fall outside and the whole step would be dropped.
    if (edge & 1) {
        const double oldTop = top, oldLeft = left;
        double wanted = cursor.y();
        // The limits are tested on the frame before this step: at the minimum height the edge may
        // only move outward, at the maximum only inward.
        if (bottom - top <= minimum.height())
            wanted = qMin(wanted, top);
        else if (bottom - top >= maximum.height())
            wanted = qMax(wanted, top);
        top = qMax(wanted, hostTop);
        left = right - (bottom - top) / 9 * 16;
        if (left < hostLeft) {
            top = oldTop;
            left = oldLeft;
        }
    } else if (edge & 2) {
        double wanted = cursor.y();
        if (bottom - top <= minimum.height())
            wanted = qMax(wanted, bottom);
        else if (bottom - top >= maximum.height())
            wanted = qMin(wanted, bottom);
        bottom = qMin(wanted, hostBottom);
        right = left + (bottom - top) / 9 * 16;
        // Unlike the top edge, an overrun is cut back: with the frame at (400, 300), a bottom of
        // 700 asks for a width of 711; a host ending at 1000 allows 600, so the height becomes
        // 337.5.
        if (right > hostRight) {
            right = hostRight;
            bottom = top + (right - left) / 16 * 9;
        }
    }
    // For a corner this works on the frame the vertical step just changed, so the horizontal
    // cursor position decides the size. Dragging the bottom right of a 640x360 frame at (400, 300)
    // to (1200, 700) first gives height 400, then width 800 and height 450, if the host has room.
    if (edge & 4) {
        const double oldTop = top, oldLeft = left;
        double wanted = cursor.x();
        if (right - left <= minimum.width())
            wanted = qMin(wanted, left);
        else if (right - left >= maximum.width())
            wanted = qMax(wanted, left);
        left = qMax(wanted, hostLeft);
        top = bottom - (right - left) / 16 * 9;
        // The top follows from the width here; if it would pass the host's top, both values return
        // to those before this step.
        if (top < hostTop) {
            top = oldTop;
            left = oldLeft;
        }
    } else if (edge & 8) {
        double wanted = cursor.x();
        if (right - left <= minimum.width())
            wanted = qMax(wanted, right);
        else if (right - left >= maximum.width())
            wanted = qMin(wanted, right);
        right = qMin(wanted, hostRight);
        bottom = top + (right - left) / 16 * 9;
        // The host's bottom limits the height, and the width is derived again to keep the ratio.
        if (bottom > hostBottom) {
            bottom = hostBottom;
            right = left + (bottom - top) / 9 * 16;
        }
    }
    return QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
}

void VideoPlayerView::changeEdge(QMouseEvent *event)
{
    // Each move starts from the current geometry, not the one at the press, so the steps build on
    // one another. The calculation is global, and a child's result is mapped back to its parent
    // below.
    const QRect before(isWindow() ? pos() : mapToGlobal(QPoint(0, 0)), size());
    const QRect after = sizedByEdge(before, resizeEdge_, event->globalPos());
    qInfo() << "setGeometry begin= " << before;
    qInfo() << "setGeometry end= " << after;
    if (isWindow() || !parentWidget())
        setGeometry(after);
    else
        setGeometry(QRect(parentWidget()->mapFromGlobal(after.topLeft()), after.size()));
}

void VideoPlayerView::endResize()
{
    if (resizing_) {
        // Must be cleared before updateEdgeCursor, which returns at once while a resize is
        // running.
        resizing_ = false;
        if (resizeEdge_)
            updateEdgeCursor(false);
    }
    // Sent even when no resize was active, so entering or leaving the view also reports its
    // geometry.
    notifyGeometryChanged();
}

void VideoPlayerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The edge has to be picked before resizing_ is set, because updateEdgeCursor does nothing
        // afterwards.
        updateEdgeCursor(true);
        resizing_ = true;
    }
    AVPlayerBaseView::mousePressEvent(event);
}

void VideoPlayerView::mouseMoveEvent(QMouseEvent *event)
{
    // A press away from the border leaves the edge at 0, so moving the mouse then changes no
    // geometry.
    if (resizing_ && resizeEdge_)
        changeEdge(event);
    else
        updateEdgeCursor(false);
    AVPlayerBaseView::mouseMoveEvent(event);
}

void VideoPlayerView::mouseReleaseEvent(QMouseEvent *event)
{
    // Resizing may have left the controls behind the video, so they are shown and raised again.
    if (controlLayer_) {
        controlLayer_->show();
        controlLayer_->raise();
    }
    endResize();
    AVPlayerBaseView::mouseReleaseEvent(event);
}

void VideoPlayerView::enterEvent(QEvent *event)
{
    // Ends a resize whose button release did not reach the view, which would otherwise go on
    // following the mouse.
    endResize();
    AVPlayerBaseView::enterEvent(event);
}

void VideoPlayerView::leaveEvent(QEvent *event)
{
    endResize();
    AVPlayerBaseView::leaveEvent(event);
}
