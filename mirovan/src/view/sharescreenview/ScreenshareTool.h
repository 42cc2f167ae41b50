#pragma once
// The frame around the shared part of the screen during a share, with its head bar: computer
// sound, new share, the class clock and the end button. Moved by the head bar, resized by its
// edges; every gesture sends one area update. The bar folds to a handle five seconds after the
// mouse leaves it. On X the window is masked to its border and head bar, so that the shared area
// inside keeps taking drawing and clicks.
#include "view/headview/DragBaseLabel.h"
#include "view/sharescreenview/ShareAreaFrame.h"

class QLabel;
class QTimer;
class QToolButton;
class ShareScreenButton;

class ScreenshareTool : public ShareAreaFrame
{
    Q_OBJECT
public:
    ScreenshareTool(QWidget *parent, bool showComputerSound);

    QRect shareRect() const override;
    void shareArea();
    void shareFullScreen();
    void setComputerSound(bool on);
    bool isComputerSoundOn() const { return computerSoundOn_; }
    void startClock(int seconds);

    QString clockText() const;
    bool isHeadBarFolded() const;
    DragBaseLabel *headBar() const { return headBar_; }

signals:
    void signal_onComputerSound(bool mixSpeeker);
    void signal_onNewScreenshare();
    void signal_onEnd();
    void signal_shareAreaChanged(int x, int y, int width, int height);

private slots:
    void onMoveStart();
    void onMoveEvent(int x, int y);
    void onMoveFinished();
    void onComputerSoundClicked();
    void onNewScreenshareClicked();
    void onEndClicked();
    void updateButtonImages();
    void slot_onUpdateColockLabel();
    void applicationStateChanged(Qt::ApplicationState state);
    void onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void announceShareArea(const QRect &area) override;
    QString logName() const override { return QStringLiteral("ScreenshareTool"); }
    QWidget *headBarWidget() const override;

private:
    void updateComputerSoundImages();
    void centreHeadBar();
    void startFoldTimer();

    DragBaseLabel *headBar_;
    ShareScreenButton *computerSoundButton_;
    ShareScreenButton *newShareButton_;
    QLabel *separator_;
    QLabel *clockLabel_;
    QToolButton *endButton_;
    QToolButton *handleButton_;
    bool computerSoundOn_ = true;
    bool ended_ = false;
    QTimer *clockTimer_ = nullptr;
    int clockSeconds_ = 0;
    bool moving_ = false;
    bool showComputerSound_;
    int foldTimerId_ = 0;
};
