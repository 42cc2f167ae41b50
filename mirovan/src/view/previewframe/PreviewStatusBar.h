#pragma once
// The transparent strip over a seat's video showing the seat user's state: how loud the
// microphone is (or that it is closed) and the network quality of the remote stream, with the
// network popup. Concrete bars build the widgets in setup.
#include "view/previewframe/VideoHolder.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

class NetworkPopupView;
class QPushButton;
class VideoHolder;

// Paints its picture scaled into its whole rectangle.
class VolumeIndicationLabel : public QLabel
{
public:
    using QLabel::QLabel;
    void setImagePath(const QString &path);
    QString imagePath() const { return imagePath_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString imagePath_;
};

class PreviewStatusBar : public QFrame
{
    Q_OBJECT
public:
    // The microphone-closed level.
    static constexpr int kMicClosedLevel = 32767;

    PreviewStatusBar(QWidget *parent, VideoHolder *holder);

    virtual void setup() = 0;
    virtual void refreshMicStatus() = 0;
    virtual void updateMicStatus(int status);
    virtual bool isVolumeVisible() const;

    void setVideoHolder(VideoHolder *holder);
    VideoHolder *videoHolder() const { return holder_.data(); }
    void forwardMouseRelease(QEvent *event);
    bool isNetworkPopupShown() const { return !networkPopup_.isNull(); }
    void setVisible(bool visible) override;
    bool isShownWanted() const { return shownWanted_; }
    int micStatus() const { return micStatus_; }
    VolumeIndicationLabel *volumeLabel() const { return volumeLabel_; }
    QPushButton *networkButton() const { return networkButton_; }

protected slots:
    virtual void onPreviewRendered();
    virtual void onPreviewReseted();
    virtual void onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status) = 0;
    virtual void onPlayerVolumeChanged(StreamVolumeLevel level);
    virtual void onStreamQualitChanged(StreamQuality quality);
    virtual void showNetworkPopView();

protected:
    void connectHolder();
    void disconnectHolder();
    bool showsPictureAsPrimary() const;
    void closeNetworkPopup();

    QPointer<VideoHolder> holder_;
    bool shownWanted_ = true;
    int micStatus_ = StreamDeviceStatusNormal;
    VolumeIndicationLabel *volumeLabel_ = nullptr;
    QPushButton *networkButton_ = nullptr;
    QPointer<NetworkPopupView> networkPopup_;
};

// The status bar of the large-class seats, the floating seats and the core video: volume icon,
// network button and the camera-closed icon.
class RyPreviewStatusBar : public PreviewStatusBar
{
    Q_OBJECT
public:
    using PreviewStatusBar::PreviewStatusBar;

    void setup() override;
    void refreshMicStatus() override;
    void updateMicStatus(int status) override;

protected slots:
    void onPreviewRendered() override;
    void onPreviewReseted() override;
    void onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status) override;

protected:
    QLabel *cameraClosedLabel_ = nullptr;
    int barHeight_ = 24;
    QSize iconSize_{20, 20};
};
