/*
 * Builds the audio bar in setupUi and turns user input on it into calls of the player base class.
 * Two conditions fix which widgets exist: withEngineChange() adds the engine button, its popup
 * and, for a controlling bar, the rate button and menu, while controllable_ chooses close or
 * refresh and whether the play button and slider react. Input then runs through eventFilter:
 * dragging the content moves the bar inside the host, and the slider seeks, steps and shows times.
 * Members for optional widgets stay null when not built, so setupUi has to run before the handlers
 * and the optional pointers are tested.
 */
#include "view/avplayer/AudioPlayerView.h"

#include "ClientContext.h"
#include "utils/uisettings/UISettings.h"
#include "view/avplayer/PlaybackRateMenu.h"
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString resourceText(const QString &path)
{
    // A resource that can't be opened gives a null string, so the widget simply gets no style
    // sheet.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

AudioPlayerView::AudioPlayerView(QWidget *parent, bool controllable)
    : AVPlayerBaseView(parent, controllable)
{
    setAttribute(Qt::WA_NativeWindow);
}

AudioPlayerView::~AudioPlayerView()
{
    qInfo() << "life-cycle:AudioPlayerView::~AudioPlayerView";
}

bool AudioPlayerView::withEngineChange() const
{
    // False in one case: a context exists, its class mode is 3 and backupMixStream is not exactly
    // "true". Without a context the first test already answers true, which also keeps the null
    // pointer from being used.
    ClientContext *context = ClientContext::instance();
    return !context || context->getClassMode() != 3 ||
           context->getConfigValue(QStringLiteral("backupMixStream")) == QLatin1String("true");
}

void AudioPlayerView::setupUi()
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (withEngineChange())
        setTopLevelWindow(true, false);
    // The bar filters its own events so that eventFilter sees its moves and resizes and can take
    // an open rate menu along.
    installEventFilter(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("contentWindow"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content->installEventFilter(this);
    outer->addWidget(content);
    // The content frame stands in as the base's video frame: eventFilter takes drags from it and
    // resizeEvent fits the hint to it.
    videoFrame_ = content;

    auto *header = new QFrame(content);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setFixedHeight(20);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 0, 20, 0);
    headerLayout->setSpacing(0);
    titleLabel_ = new QLabel(header);
    titleLabel_->setObjectName(QStringLiteral("labelMediaName"));
    titleLabel_->setFixedSize(190, 20);
    headerLayout->addWidget(titleLabel_);
    headerLayout->addStretch();
    headerLayout->addSpacing(10);
    if (withEngineChange()) {
        changeEngineButton_ = createIconButton(QStringLiteral("changeCorePlayerButton"), QSize(20, 20),
                                               QStringLiteral("icon_audio_change_engine"),
                                               QStringLiteral("icon_audio_change_engine_hover"), QString());
        connect(changeEngineButton_, &QPushButton::clicked, this, &AudioPlayerView::onChangeCorePlayerByUser);
        headerLayout->addWidget(changeEngineButton_);
        headerLayout->addSpacing(20);
        // The popup's signal and the button's click end in the same slot, so both ways of changing
        // the engine behave alike.
        changeEnginePopup_ = new ChangeMediaPlayerPopupView(this);
        changeEnginePopup_->setLabelText(UISettings::instance()->getString(QStringLiteral("audioPlayerLabelText")));
        changeEnginePopup_->setLinkText(UISettings::instance()->getString(QStringLiteral("audioPlayerLinkText")));
        changeEnginePopup_->setShowInterval(5000);
        changeEnginePopup_->setup();
        connect(changeEnginePopup_, &ChangeMediaPlayerPopupView::signal_changeMediaPlayer, this,
                &AudioPlayerView::onChangeCorePlayerByUser);
    }
    // The header ends in one button: the controlling side can close the document, the other side
    // can refresh its player.
    if (controllable_) {
        closeButton_ = createIconButton(QStringLiteral("closeVideoButton"), QSize(20, 20),
                                        QStringLiteral("icon_ry_audio_close"), QStringLiteral("icon_ry_audio_close_hover"),
                                        QString());
        connect(closeButton_, &QPushButton::clicked, this, &AudioPlayerView::slot_closeButtonClicked);
        headerLayout->addWidget(closeButton_);
    } else {
        refreshButton_ = createIconButton(QStringLiteral("refreshAudioButton"), QSize(20, 20),
                                          QStringLiteral("icon_ry_audio_refresh"),
                                          QStringLiteral("icon_ry_audio_refresh_hover"), QString());
        connect(refreshButton_, &QPushButton::clicked, this, &AudioPlayerView::refresh);
        headerLayout->addWidget(refreshButton_);
    }

    auto *footer = new QFrame(content);
    footer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footer->setFixedHeight(32);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(20, 0, 20, 0);
    footerLayout->setSpacing(0);
    togglePlayButton_ = createIconButton(QStringLiteral("ryTogglePlayButton"), QSize(25, 25),
                                         QStringLiteral("icon_ry_audio_play"), QStringLiteral("icon_ry_audio_play_hover"),
                                         QString());
    footerLayout->addWidget(togglePlayButton_);
    footerLayout->addSpacing(15);
    slider_ = new QSlider(Qt::Horizontal, footer);
    slider_->setObjectName(QStringLiteral("audioPlayerSlider"));
    slider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    slider_->setStyleSheet(resourceText(QStringLiteral(":/qss/scripts/audio_player_slider.qss")));
    slider_->setValue(0);
    slider_->setPageStep(1);
    footerLayout->addWidget(slider_);
    footerLayout->addSpacing(13);
    elapsedLabel_ = new QLabel(QStringLiteral("00:00"), footer);
    auto *slash = new QLabel(QStringLiteral("/"), footer);
    totalLabel_ = new QLabel(QStringLiteral("00:00"), footer);
    // The slash is styled and laid out with the two times but needs no member, because its text
    // stays the same.
    for (QLabel *label : {elapsedLabel_, slash, totalLabel_}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        footerLayout->addWidget(label);
    }
    if (controllable_) {
        connect(togglePlayButton_, &QPushButton::clicked, this, &AudioPlayerView::togglePlay);
        slider_->installEventFilter(this);
        // Hover events feed the time tip and the elapsed-time preview in eventFilter; this
        // attribute asks Qt to deliver them.
        slider_->setAttribute(Qt::WA_Hover);
        // The rate button and its menu are created together, so a non-null rateMenu_ also means
        // that rateButton_ can be used.
        if (withEngineChange()) {
            footerLayout->addSpacing(23);
            rateButton_ = new QPushButton(QStringLiteral("1.0X"), footer);
            rateButton_->setObjectName(QStringLiteral("rateButton"));
            rateButton_->setFixedSize(30, 15);
            // Without focus, a click on the rate leaves the keyboard with the widget that had it,
            // such as the slider and its arrow keys.
            rateButton_->setFocusPolicy(Qt::NoFocus);
            rateButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            rateButton_->setStyleSheet(QStringLiteral(
                "QPushButton{font-family:MicrosoftYaHei;border:none; font-size: 12px;color:rgba(255,255,255, 100%)}"));
            connect(rateButton_, &QPushButton::clicked, this, &AudioPlayerView::slot_showPlaybackRateMenu);
            footerLayout->addWidget(rateButton_);
            rateMenu_ = new PlaybackRateMenu(this);
            connect(rateMenu_, &PlaybackRateMenu::signal_playbackRateChanged, this,
                    &AudioPlayerView::slot_changePlaybackRate);
        }
    } else {
        // A bar that doesn't control shows state without taking input: no click is connected, and
        // updatePlayButton later swaps between the disabled images.
        setButtonIcons(togglePlayButton_, QStringLiteral("icon_ry_audio_play_disabled"),
                       QStringLiteral("icon_ry_audio_play_disabled"), QString());
        togglePlayButton_->setEnabled(false);
        slider_->setEnabled(false);
    }

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // The fixed parts add up to 12 + 20 + 32 + 8 = 72 pixels, so at the bar's height of 80 the
    // stretch between header and footer gets 8.
    contentLayout->addSpacing(12);
    contentLayout->addWidget(header);
    contentLayout->addStretch();
    contentLayout->addWidget(footer);
    contentLayout->addSpacing(8);

    // The hint frame is not added to contentLayout, since it covers the header and footer instead
    // of sitting between them; resizeEvent gives it its geometry.
    createHintFrame(content);
    resize(400, 80);
    setStyleSheet(resourceText(QStringLiteral(":/qss/scripts/audio_player.qss")));
}

QWidget *AudioPlayerView::createHintFrame(QWidget *parent)
{
    // The base call has to come first: the label and action button placed in the layout below are
    // expected to exist once it returns. The stretches on both sides keep the pair centred.
    QWidget *frame = AVPlayerBaseView::createHintFrame(parent);
    frame->setStyleSheet(QStringLiteral("border-image: url(':/bkg/ry_images/bg_ry_hint_frame');"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(hintLabel_);
    layout->addWidget(hintActionButton_);
    layout->addStretch();
    hintActionButton_->setStyleSheet(QStringLiteral(
        "QPushButton {border-image: url(':/bkg/ry_images/bg_audio_action');}QPushButton:hover {border-image: "
        "url(':/bkg/ry_images/bg_audio_action_hover');}"));
    return frame;
}

void AudioPlayerView::resizeEvent(QResizeEvent *event)
{
    AVPlayerBaseView::resizeEvent(event);
    // Leaves a 5-pixel rim around the hint: a content frame of 400 x 80 gives a hint of 390 x 70
    // at (5, 5).
    if (hintFrame_ && videoFrame_)
        hintFrame_->setGeometry(videoFrame_->rect().adjusted(5, 5, -5, -5));
}

void AudioPlayerView::updatePlayButton()
{
    const bool playing = isPlaying();
    if (controllable_) {
        setButtonIcons(togglePlayButton_, playing ? QStringLiteral("icon_ry_audio_pause") : QStringLiteral("icon_ry_audio_play"),
                       playing ? QStringLiteral("icon_ry_audio_pause_hover") : QStringLiteral("icon_ry_audio_play_hover"),
                       QString());
    } else {
        // The same image serves as normal and hover icon, so the disabled button doesn't seem to
        // react to the mouse.
        const QString image = playing ? QStringLiteral("icon_ry_audio_pause_disabled")
                                      : QStringLiteral("icon_ry_audio_play_disabled");
        setButtonIcons(togglePlayButton_, image, image, QString());
    }
}

void AudioPlayerView::showHint(QString hintKey, bool canRetry)
{
    AVPlayerBaseView::showHint(hintKey, canRetry);
    // Done after the base call so that hiding has the last word: a hint that can't be retried
    // shows its text without the action button.
    if (!canRetry && hintActionButton_)
        hintActionButton_->hide();
}

void AudioPlayerView::onRetry()
{
    AVPlayerBaseView::onRetry();
    if (hintFrame_)
        hintFrame_->hide();
}

void AudioPlayerView::loaded()
{
    AVPlayerBaseView::loaded();
    // Label and slider are both set to the start position here, so they agree as soon as the media
    // is loaded.
    updatePositionLabel(startPosition_);
    setSliderValue(startPosition_);
}

void AudioPlayerView::adjustNormalSize()
{
    AVPlayerBaseView::adjustNormalSize();
}

void AudioPlayerView::notifyGeometryChanged()
{
    // Sends the same report as the end of a drag in eventFilter, with false as the first argument.
    emit signal_geometryUpdated(false, geometry());
}

void AudioPlayerView::placeRateMenu()
{
    // The menu is a window of its own, so it is placed in global coordinates, centred under the
    // button. With a 90-pixel menu, a 30-pixel button at x 500 puts the menu at 500 - 30 = 470,
    // and both have their middle at 515. Callers make sure that the menu exists.
    const QPoint button = rateButton_->mapToGlobal(QPoint(0, 0));
    rateMenu_->move(button.x() - (rateMenu_->width() - rateButton_->width()) / 2, button.y() + rateButton_->height());
}

void AudioPlayerView::slot_showPlaybackRateMenu()
{
    if (!rateMenu_)
        return;
    // The button works as a toggle: a second click closes the open menu.
    if (rateMenu_->isVisible()) {
        rateMenu_->hide();
        return;
    }
    // Placed anew before showing, because eventFilter moves just a visible menu and the bar may
    // have moved since.
    placeRateMenu();
    rateMenu_->show();
}

void AudioPlayerView::slot_changePlaybackRate()
{
    // The menu's signal carries no value, so the rate is read back from it. "1.25" becomes the
    // text "1.25X" and the number 1.25.
    const QString rate = rateMenu_->currentRate();
    rateButton_->setText(rate + QLatin1Char('X'));
    setPlaybackRate(rate.toFloat());
    // While playing, the state is reported at once with the current position; when paused, nothing
    // is sent from here.
    if (controllable_ && isPlaying())
        emit signal_controlUpdated(QMediaPlayer::PlayingState, positionSeconds());
}

int AudioPlayerView::sliderSeconds(int x) const
{
    // Maps a pixel to the slider's range in floating point and cuts off the fraction. On a slider
    // 200 pixels wide with range 0 to 300, x 50 gives 75; x -10 gives -15, which is raised to 0.
    const double span = slider_->maximum() - slider_->minimum();
    return qMax(0, int(double(x) / slider_->width() * span + slider_->minimum()));
}

bool AudioPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (controllable_) {
        if (watched == hostWidget_ && event->type() == QEvent::Resize) {
            // A filter runs before the watched object handles the event, so the adjustment waits
            // for the event loop, when the host has dealt with its resize.
            QTimer::singleShot(0, this, &AudioPlayerView::adjustNormalSize);
        } else if (watched == videoFrame_) {
            // The cast is made before the type is known; the pointer may be read in the mouse
            // cases alone.
            auto *mouse = static_cast<QMouseEvent *>(event);
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (mouse->button() == Qt::LeftButton) {
                    dragging_ = true;
                    pressPoint_ = mouse->pos();
                }
                break;
            case QEvent::MouseMove:
                if (dragging_) {
                    // Subtracting the press point keeps the grabbed spot under the cursor: pressed
                    // at (30, 10) with the cursor now at (530, 410), the bar is asked to go to
                    // (500, 400).
                    moveInsideHost(mouse->globalPos() - pressPoint_);
                    moved_ = true;
                    update();
                }
                break;
            case QEvent::MouseButtonRelease:
                if (dragging_) {
                    dragging_ = false;
                    // A press and release without movement is a plain click and reports no
                    // geometry.
                    if (moved_) {
                        moved_ = false;
                        emit signal_geometryUpdated(false, geometry());
                    }
                }
                break;
            case QEvent::KeyPress: {
                auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier))
                    emit signal_requestProgress();
                break;
            }
            default:
                break;
            }
        } else if (watched == slider_) {
            switch (event->type()) {
            case QEvent::MouseButtonRelease:
                // The target comes from the release position, not from the slider's value, so a
                // click on the groove goes straight to that spot.
                if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                    seek(sliderSeconds(static_cast<QMouseEvent *>(event)->pos().x()));
                break;
            case QEvent::KeyRelease:
                if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Left)
                    advance(-5);
                else if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Right)
                    advance(5);
                break;
            case QEvent::HoverMove: {
                const int x = static_cast<QHoverEvent *>(event)->pos().x();
                const int seconds = sliderSeconds(x);
                // While the handle is held, the elapsed label previews the target; the seek itself
                // waits for the release.
                if (slider_->isSliderDown()) {
                    elapsedLabel_->setText(formatTime(seconds));
                } else {
                    // Created on first use and owned by the slider. The tooltip flag makes it a
                    // separate window, hence the global position below.
                    if (!timeTipLabel_) {
                        timeTipLabel_ = new QLabel(slider_, Qt::ToolTip | Qt::FramelessWindowHint);
                        timeTipLabel_->setFixedSize(40, 20);
                        timeTipLabel_->setStyleSheet(
                            QStringLiteral("QLabel {color:white; background-color:rgba(69,73,97, 90%);}"));
                        timeTipLabel_->setAlignment(Qt::AlignCenter);
                    }
                    timeTipLabel_->setText(formatTime(seconds));
                    const QPoint origin = slider_->mapToGlobal(QPoint(0, 0));
                    // A quarter of the width 40 plus 10 is 20, half the tip, so it is centred on
                    // the cursor: at x 100 it spans 80 to 120, just above the slider.
                    timeTipLabel_->move(origin.x() + x - timeTipLabel_->width() / 4 - 10,
                                        origin.y() - timeTipLabel_->height());
                    timeTipLabel_->show();
                }
                break;
            }
            case QEvent::HoverLeave:
            case QEvent::MouseButtonPress:
                if (timeTipLabel_)
                    timeTipLabel_->hide();
                break;
            case QEvent::Wheel:
                // Swallowed, because the wheel would otherwise move the handle without a seek.
                return true;
            default:
                break;
            }
        }
        // The menu window doesn't follow the bar by itself, so it is placed again under the button
        // while open.
        if (watched == this && rateMenu_ && rateMenu_->isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            placeRateMenu();
    }
    return AVPlayerBaseView::eventFilter(watched, event);
}
