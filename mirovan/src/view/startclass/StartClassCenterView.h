#pragma once
// The big "start class" button centred over the teacher's content before the class starts. A
// click asks the board to start; on success the board shrinks it into the header bar's start
// button and it destroys itself, on a failure it comes back. Once reset it ignores results.
#include "view/common/FrameBase.h"

#include <QPointer>

class ClassEntry;
class QPropertyAnimation;
class QPushButton;

class StartClassCenterView : public FrameBase
{
    Q_OBJECT
public:
    StartClassCenterView(QWidget *anchor, QWidget *parent);
    ~StartClassCenterView() override;

    void setup();
    void reset();
    void showStartClassBtn();
    void hideStartClassBtn();
    // Nearly invisible in place while gather mode is open.
    void tempHideBtn();
    void recoverBtnFromTempHide();
    void adjustDisplayPos();
    // Shrinks to a 60 x 52 rectangle at the target in 500 ms.
    void showAnimation(const QPoint &target);

    bool isReset() const { return reset_; }
    bool isAnimating() const;
    QPushButton *startButton() const { return startButton_; }

private slots:
    void slot_StartClassClick();
    void slot_AnimationFinished();
    void onStartClassResult(const ClassEntry *classEntry, int result);

private:
    void followResults(bool on);

    QPushButton *startButton_ = nullptr;
    QFrame *innerFrame_ = nullptr;
    QPointer<QWidget> anchor_;
    QPointer<QPropertyAnimation> animation_;
    // 170, or wider when the text does not fit (an English text at 20 px beside the bell).
    int width_ = 170;
    bool reset_ = false;
};
