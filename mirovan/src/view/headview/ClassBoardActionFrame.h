#pragma once
// Base of the row of action buttons in the class header bar. It owns what every edition shares:
// an active and an inactive button set of which one shows at a time, the speaker-volume popup
// and its button looks, the network popup with the quality items of the user's role, the
// button and separator factories, and the playback volume applied to the media engine. The
// edition fills the sets through the hooks and names its buttons "volumeButton" and
// "networkStatusButton", which this base finds as children.
#include <QFrame>
#include <QPointer>

class ClassEntry;
class NetworkPopupView;
class QHBoxLayout;
class QLabel;
class QToolButton;
class VolumePopupView;

class ClassBoardActionFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ClassBoardActionFrame(QWidget *parent = nullptr);

    virtual void setup();
    // Hides both sets and closes the open popups.
    virtual void reset();
    virtual void classStatusUpdated(const ClassEntry *classEntry);
    virtual void classStarted(const ClassEntry *classEntry);
    virtual void classEnd(const ClassEntry *classEntry);
    virtual void teacherLeft() = 0;
    virtual void teacherJoined() = 0;
    virtual void activateClassButtons();
    // Applies the saved volume to the system or the playback volume.
    virtual void applyVolume();
    virtual QLabel *createSeparator();
    virtual void setReplayAvailable(bool available);
    virtual void fillActiveFrame(QHBoxLayout *layout) = 0;
    virtual void fillInactiveFrame(QHBoxLayout *layout) = 0;
    // A tool button without parent; the base ignores the images, the edition styles with them.
    virtual QToolButton *createToolButton(const QString &objectName, const QString &toolTipKey, const QString &image,
                                          const QString &hoverImage, const QString &pressedImage);
    virtual VolumePopupView *createVolumePopup() = 0;

    // The saved volume: "systemVolume" (40) with system-volume support, else "audioVolume" (80).
    static int currentVolume();
    // The widget is enabled while the class controller's command controller is; disabled now.
    static void followClassCommands(QWidget *widget);
    // A transparent tool button of two images from ":/icon/images/".
    static void styleToolButton(QToolButton *button, const QString &image, const QString &hoverImage);

    int volume() const { return volume_; }
    bool isVolumeZero() const { return mutedLook_; }
    bool isSpeakerMuted() const { return speakerMuted_; }
    NetworkPopupView *networkPopup() const;
    VolumePopupView *volumePopup() const;

signals:
    void signal_checkDevices();
    void signal_help();
    void signal_voiceWatch();
    void signal_voiceWatchStatus(bool bEnabled);

protected slots:
    void showVolumePopupView();
    void showNetworkPopView();
    virtual void setVolumButtonState(bool highlight);
    void volumeSliderHide();
    void adjustVolume(int volume);
    void onSpeakerMuteChanged(bool muted);
    void onSpeakerVolumeChanged(int volume);

protected:
    void showSet(bool active);

    QHBoxLayout *rowLayout_ = nullptr;
    int volume_ = 0;
    bool mutedLook_ = false;
    bool speakerMuted_ = false;
    QPointer<NetworkPopupView> networkPopup_;
    QPointer<VolumePopupView> volumePopup_;
};
