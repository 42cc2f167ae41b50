#pragma once
// The transparent strip over a seat's video showing the seat user's state: how loud the
// microphone is (or that it is closed) and the network quality of the remote stream, with the
// network popup and the whiteboard-grant toast. Concrete bars build the widgets in setup and
// fill the presence and grant hooks.
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/previewframe/VideoHolder.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

#include "view/micmutepopupview/MicStatusPopupView.h"

class NetworkPopupView;
class QBoxLayout;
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
    ~PreviewStatusBar() override;

    virtual void setup() = 0;
    virtual void refreshMicStatus() = 0;

    void setVideoHolder(VideoHolder *holder);
    VideoHolder *videoHolder() const { return holder_.data(); }
    void forwardMouseRelease(QEvent *event);
    bool isNetworkPopupOpen() const { return !networkPopup_.isNull(); }
    void setVisible(bool visible) override;
    bool isShownWanted() const { return shownWanted_; }
    int micStatus() const { return micStatus_; }
    VolumeIndicationLabel *volumeLabel() const { return volumeLabel_; }
    QPushButton *networkButton() const { return networkButton_; }
    MicStatusPopupView *micPopup() const { return micPopup_; }

protected slots:
    virtual void onPreviewRendered();
    virtual void onPreviewReseted();
    virtual void onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status) = 0;
    virtual void onOperationAuthorized(QString userid, bool authorized);
    virtual void onPlayerVolumeChanged(StreamVolumeLevel level);
    virtual void onStreamQualitChanged(StreamQuality quality);
    virtual void showNetworkPopView();
    virtual void onMemberOffline(QString, bool) {}
    virtual void onMemberOnline(OnlineMemberItem) {}
    virtual void onTeacherOnline() {}
    virtual void onTeacherOffline() {}

public:
    virtual void updateMicStatus(int status);
    // Shows or hides the concrete bar's whiteboard-grant icon.
    virtual void notifyAuthorized(bool authorized) = 0;
    virtual bool isVolumeVisible() const;

protected:
    void connectHolder();
    void disconnectHolder();
    // The member list's and the teacher's presence, bound between a render and a reset.
    void connectPresence();
    void disconnectPresence();
    bool showsPictureAsPrimary() const;
    void closeNetworkPopup();
    // The volume picture of a level under the microphone status; after the other virtual
    // operations, so the slim strip swaps its picture set without a second copy of the volume rule.
    virtual QString volumePicture(int level) const;
    // The microphone popup over the volume icon that a concrete bar watches.
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<VideoHolder> holder_;
    bool shownWanted_ = true;
    bool virovovuAuthorized_ = false;
    int micStatus_ = StreamDeviceStatusNormal;
    VolumeIndicationLabel *volumeLabel_ = nullptr;
    QPushButton *networkButton_ = nullptr;
    QPointer<NetworkPopupView> networkPopup_;
    // Shown while the pointer rests on the volume icon of a microphone in trouble.
    QPointer<MicStatusPopupView> micPopup_;
};

// The concrete status strips: RyPreviewStatusBar for the large-class seats, the floating seats
// and the core video; RyPreviewStatusBarEx, the slim strip of the one-to-one, one-to-many and
// small-class seats. Offline, camera-closed and authorisation icons, the volume icon, the hang-up
// button of a large-class student on stage and the assistant's device-check and network buttons.
class RyPreviewStatusBar : public PreviewStatusBar
{
    Q_OBJECT
public:
    RyPreviewStatusBar(QWidget *parent, VideoHolder *holder);

    void setup() override;
    void refreshMicStatus() override;
    void updateMicStatus(int status) override;
    void notifyAuthorized(bool authorized) override;
    bool isVolumeVisible() const override;

    QLabel *offlineLabel() const { return offlineLabel_; }
    QLabel *cameraClosedLabel() const { return cameraClosedLabel_; }
    QLabel *virovovuLabel() const { return virovovuLabel_; }
    QLabel *coursewareLabel() const { return coursewareLabel_; }
    QPushButton *stopTalkButton() const { return stopTalkButton_; }
    QPushButton *checkDevicesButton() const { return checkDevicesButton_; }

protected slots:
    void onPreviewRendered() override;
    void onPreviewReseted() override;
    void onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status) override;
    void onMemberOffline(QString userid, bool islogout) override;
    void onMemberOnline(OnlineMemberItem member) override;
    void onTeacherOnline() override;
    void onTeacherOffline() override;
    virtual void slot_authorizedCourswareChanged(QString userid, bool authorized);
    void onStreamAuthorizedChanged();
    void onStopStreamTalk();

private slots:
    void remoteCheckDevices();

protected:
    QLabel *createIcon(const QString &name, const QString &picture, const QSize &size);
    virtual QLabel *createCoursewareLabel(const QSize &size);
    QPushButton *createImageButton(const QString &name, const QString &normal, const QString &hover,
                                   const QString &tooltip);
    void createVolumeLabel(const QSize &size, const QString &picture);
    // The assistant's device-check and network buttons, when this client is an assistant's.
    void addAssistantBlock(QBoxLayout *layout, bool spacing);
    bool showsPresenceOf(const QString &userid) const;

    QLabel *coursewareLabel_ = nullptr;
    QLabel *virovovuLabel_ = nullptr;
    QPushButton *stopTalkButton_ = nullptr;
    QPushButton *checkDevicesButton_ = nullptr;
    QLabel *offlineLabel_ = nullptr;
    QLabel *cameraClosedLabel_ = nullptr;
    int barHeight_ = 26;
    QSize iconSize_{23, 23};
};

class RyPreviewStatusBarEx : public RyPreviewStatusBar
{
    Q_OBJECT
public:
    using RyPreviewStatusBar::RyPreviewStatusBar;
    void setup() override;

public slots:
    void slot_authorizedCourswareChanged(QString userid, bool authorized) override;

protected:
    QLabel *createCoursewareLabel(const QSize &size) override;
    QString volumePicture(int level) const override;
};
