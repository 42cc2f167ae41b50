#include "view/previewframe/PreviewStatusBar.h"

#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/popup/network/NetworkPopupView.h"
#include "view/previewframe/VideoHolder.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

void VolumeIndicationLabel::setImagePath(const QString &path)
{
    imagePath_ = path;
    update();
}

void VolumeIndicationLabel::paintEvent(QPaintEvent *event)
{
    if (imagePath_.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(imagePath_));
}

PreviewStatusBar::PreviewStatusBar(QWidget *parent, VideoHolder *holder)
    : QFrame(parent)
    , holder_(holder)
{
    connectHolder();
    setStyleSheet(QStringLiteral("QToolTip {background: white; color: black;}"));
}

void PreviewStatusBar::connectHolder()
{
    if (!holder_)
        return;
    connect(holder_, &VideoHolder::signal_rendered, this, &PreviewStatusBar::onPreviewRendered);
    connect(holder_, &VideoHolder::signal_reseted, this, &PreviewStatusBar::onPreviewReseted);
    connect(holder_, &VideoHolder::signal_streamDeviceStatusUpdated, this,
            &PreviewStatusBar::onStreamDeviceStatusUpdated);
    connect(holder_, &VideoHolder::signal_volumeChanged, this, &PreviewStatusBar::onPlayerVolumeChanged);
    connect(holder_, &VideoHolder::signal_streamQualityChanged, this, &PreviewStatusBar::onStreamQualitChanged);
}

void PreviewStatusBar::disconnectHolder()
{
    if (holder_)
        disconnect(holder_, nullptr, this, nullptr);
}

void PreviewStatusBar::setVideoHolder(VideoHolder *holder)
{
    if (holder == holder_)
        return;
    disconnectHolder();
    holder_ = holder;
    connectHolder();
}

void PreviewStatusBar::forwardMouseRelease(QEvent *event)
{
    if (!networkButton_ || !networkButton_->isVisible() || event->type() != QEvent::MouseButtonRelease)
        return;
    const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
    const QRect button(networkButton_->mapToGlobal(QPoint(0, 0)), networkButton_->size());
    if (button.contains(global))
        networkButton_->click();
}

void PreviewStatusBar::closeNetworkPopup()
{
    if (networkPopup_)
        networkPopup_->close();
}

void PreviewStatusBar::setVisible(bool visible)
{
    shownWanted_ = visible;
    QFrame::setVisible(visible);
    if (!visible)
        closeNetworkPopup();
}

bool PreviewStatusBar::isVolumeVisible() const
{
    return holder_ && holder_->user() && holder_->videoSource();
}

bool PreviewStatusBar::showsPictureAsPrimary() const
{
    return holder_ && (holder_->streamTypes() & StreamTypeImage) && holder_->isPrimaryView();
}

void PreviewStatusBar::updateMicStatus(int)
{
}

void PreviewStatusBar::onPreviewRendered()
{
    onPlayerVolumeChanged(StreamVolumeLevel0);
    onStreamQualitChanged(0);
}

void PreviewStatusBar::onPreviewReseted()
{
    closeNetworkPopup();
}

void PreviewStatusBar::onPlayerVolumeChanged(StreamVolumeLevel level)
{
    if (!volumeLabel_)
        return;
    if (!isVolumeVisible() || showsPictureAsPrimary()) {
        volumeLabel_->hide();
        return;
    }
    QString path;
    if (int(level) == kMicClosedLevel || micStatus_ != StreamDeviceStatusNormal)
        path = QStringLiteral(":/icon/images/preview/bar_mic_close.png");
    else if (level >= 1 && level <= 8)
        path = QStringLiteral(":/icon/images/preview/preview_volume_level%1.png").arg(int(level));
    else
        path = QStringLiteral(":/icon/images/preview/preview_volume_level0.png");
    volumeLabel_->show();
    volumeLabel_->setImagePath(path);
}

void PreviewStatusBar::onStreamQualitChanged(StreamQuality quality)
{
    if (!networkButton_)
        return;
    if (showsPictureAsPrimary()) {
        networkButton_->hide();
        return;
    }
    static const char *const kPictures[] = {"unknown", "excellent", "good", "poor", "bad"};
    const char *name = (quality >= 1 && quality <= 4) ? kPictures[quality] : kPictures[0];
    const QString normal = QStringLiteral(":/icon/images/preview_network_%1").arg(QLatin1String(name));
    networkButton_->setStyleSheet(makeImageButtonStyle(normal, normal + QStringLiteral("_hover")));
    networkButton_->show();
}

void PreviewStatusBar::showNetworkPopView()
{
    if (!holder_)
        return;
    auto *player = qobject_cast<PlayerAdapter *>(holder_->videoSource());
    if (!player)
        return;
    const QStringList keys{"downBitrate", "downLostRate", "downDelay", "upBitrate", "upLostRate", "upDelay", "upQuality"};
    networkPopup_ = new NetworkPopupView(MainWindow::instance());
    networkPopup_->setup(player->stream(), keys);
    networkPopup_->show(networkButton_);
}

void RyPreviewStatusBar::setup()
{
    setObjectName(QStringLiteral("previewStatusBar"));
    setFixedHeight(barHeight_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    if (StreamContext::supportsVolumeIndication()) {
        volumeLabel_ = new VolumeIndicationLabel(this);
        volumeLabel_->setObjectName(QStringLiteral("volumeLabel"));
        volumeLabel_->setFixedSize(iconSize_);
        volumeLabel_->hide();
        layout->addWidget(volumeLabel_);
    }
    cameraClosedLabel_ = new QLabel(this);
    cameraClosedLabel_->setObjectName(QStringLiteral("cameraclosedstatelabel"));
    cameraClosedLabel_->setFixedSize(iconSize_);
    cameraClosedLabel_->setStyleSheet(
        QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: %2px; height: %3px;background-color:transparent;}")
            .arg(QStringLiteral("preview/bar_camera_close"))
            .arg(iconSize_.width())
            .arg(iconSize_.height()));
    cameraClosedLabel_->hide();
    layout->addWidget(cameraClosedLabel_);
    layout->addStretch(1);
    networkButton_ = new QPushButton(this);
    networkButton_->setObjectName(QStringLiteral("networkButton"));
    networkButton_->setFixedSize(iconSize_);
    networkButton_->setFocusPolicy(Qt::NoFocus);
    networkButton_->hide();
    connect(networkButton_, &QPushButton::clicked, this, &RyPreviewStatusBar::showNetworkPopView);
    layout->addWidget(networkButton_);
}

void RyPreviewStatusBar::refreshMicStatus()
{
    if (holder_)
        updateMicStatus(holder_->audioDeviceStatus());
}

void RyPreviewStatusBar::updateMicStatus(int status)
{
    micStatus_ = status;
    onPlayerVolumeChanged(StreamVolumeLevel0);
    PreviewStatusBar::updateMicStatus(status);
}

void RyPreviewStatusBar::onPreviewRendered()
{
    PreviewStatusBar::onPreviewRendered();
    if (shownWanted_)
        QFrame::setVisible(true);
}

void RyPreviewStatusBar::onPreviewReseted()
{
    PreviewStatusBar::onPreviewReseted();
    if (cameraClosedLabel_)
        cameraClosedLabel_->hide();
}

void RyPreviewStatusBar::onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status)
{
    if (streamType == StreamTypeAudio)
        updateMicStatus(status);
    else if (streamType == StreamTypeVideo && cameraClosedLabel_)
        cameraClosedLabel_->setVisible(status != StreamDeviceStatusNormal);
}
