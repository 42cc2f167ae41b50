#pragma once
// The older share-area frame, driven by the teacher's class board when the newer share control
// is switched off: a head bar with share area, full screen, computer sound and end, a border
// around the shared area, moved by the head bar and resized by its edges; every gesture sends
// one area update. Masked to border and head bar on X, so the area inside stays usable.
#include "view/headview/DragBaseLabel.h"
#include "view/sharescreenview/ShareAreaFrame.h"

class ShareScreenButton;

class ShareScreenWidget : public ShareAreaFrame
{
    Q_OBJECT
public:
    explicit ShareScreenWidget(QWidget *parent);

    QRect shareRect() const override;
    bool isComputerSoundOn() const { return computerSoundOn_; }
    DragBaseLabel *headBar() const { return headBar_; }

signals:
    void signal_ShareAreaChanged(int x, int y, int width, int height);
    void signal_ShareAreaCancelled();
    void signal_SetAudioSpeakerCapture(bool mixSpeeker);

public slots:
    void showFullScreen();
    void showNormal();

private slots:
    void onMoveStart();
    void onMoveEvent(int x, int y);
    void onMoveFinished();
    void onShareRectClicked();
    void onShareFullScreenClicked();
    void onComputerSoundClicked();
    void onEndClicked();
    void onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition position);
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void announceShareArea(const QRect &area) override;
    QString logName() const override { return QStringLiteral("ShareScreenWidget"); }
    QWidget *headBarWidget() const override;

private:
    void updateButtonImages();
    void updateComputerSoundImages();

    DragBaseLabel *headBar_;
    ShareScreenButton *shareAreaButton_;
    ShareScreenButton *fullScreenButton_;
    ShareScreenButton *computerSoundButton_;
    ShareScreenButton *endButton_;
    bool computerSoundOn_ = true;
    bool ended_ = false;
};
