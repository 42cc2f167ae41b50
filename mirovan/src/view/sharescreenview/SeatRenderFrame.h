#pragma once
// One seat of the share's seat strip. The seat itself is only the native surface a player or the
// teacher's camera preview renders into; everything drawn over the video (centre text, name,
// state icons, reward count, hands-up mark, the hover bar of buttons) lives in a translucent
// frameless overlay window of its own that the strip keeps on top of the seat. The seat knows
// no users or streams: the strip sets its texts and states and listens to its three buttons.
#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;
class QToolButton;

class SeatRenderFrame : public QFrame
{
    Q_OBJECT
public:
    explicit SeatRenderFrame(QWidget *parent);
    ~SeatRenderFrame() override;

    // Before initOverlay: whether the hover bar has a reward button.
    void setShowRewardButton(bool show) { showRewardButton_ = show; }
    void initOverlay();

    void setName(const QString &name);
    void setRewardCount(int count);
    void setOnline(bool online);
    void setCameraOpen(bool open);
    void setMicOpen(bool open);
    void setVolumeLevel(int level);
    void setHandsUp(bool on);
    void playReward(int count);

    void syncOverlayPosition();
    void overlayWindowId(QList<WId> &ids);

    QPaintEngine *paintEngine() const override { return nullptr; }

    // Read by the strip and tests.
    QFrame *overlay() const { return overlay_; }
    QFrame *controlBar() const { return controlBar_; }
    QLabel *centerLabel() const { return centerLabel_; }
    QLabel *nameLabel() const { return nameLabel_; }
    QLabel *rewardCountLabel() const { return rewardCountLabel_; }
    QLabel *rewardIcon() const { return rewardIcon_; }
    QLabel *offlineIcon() const { return offlineIcon_; }
    QLabel *cameraClosedIcon() const { return cameraClosedIcon_; }
    QLabel *volumeIcon() const { return volumeIcon_; }
    QToolButton *rewardButton() const { return rewardButton_; }
    QToolButton *cameraButton() const { return cameraButton_; }
    QToolButton *micButton() const { return micButton_; }
    QFrame *handsUpMask() const { return handsUpMask_; }
    QLabel *handsUpIcon() const { return handsUpIcon_; }
    bool isMicOpen() const { return micOpen_; }
    bool isCameraOpen() const { return cameraOpen_; }
    bool isOnline() const { return online_; }
    // The name of the volume picture shown last.
    QString volumePicture() const { return volumePicture_; }

signals:
    void signal_onRewardBtnClicked();
    void signal_onCameraBtnClicked();
    void signal_onMicBtnClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createOverlay();
    void createControlBar();
    void updateCenterLabel();
    static QLabel *createTextLabel(QWidget *parent, const QString &text, int width, int height, int fontSize,
                                   bool transparent, bool centred);
    static QLabel *createIconLabel(QWidget *parent, const QString &icon, int width, int height);
    static QToolButton *createBarButton(QWidget *parent, const QString &normal, const QString &checked,
                                        const QString &tipKey, bool checkable);

    QPointer<QFrame> overlay_;
    QLabel *centerLabel_ = nullptr;
    QLabel *offlineIcon_ = nullptr;
    QLabel *cameraClosedIcon_ = nullptr;
    QLabel *volumeIcon_ = nullptr;
    QLabel *rewardIcon_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    QLabel *rewardCountLabel_ = nullptr;
    QFrame *controlBar_ = nullptr;
    QToolButton *rewardButton_ = nullptr;
    QToolButton *cameraButton_ = nullptr;
    QToolButton *micButton_ = nullptr;
    QFrame *handsUpMask_ = nullptr;
    QLabel *handsUpIcon_ = nullptr;
    QString volumePicture_;
    bool showRewardButton_ = true;
    bool micOpen_ = false;
    bool cameraOpen_ = false;
    bool online_ = false;
};
