#pragma once
// A student's explore column of a large class: the 4:3 seat area over which the class's seat
// container floats as a window of its own, a bar with the online-member count and the hands-up
// button that asks the teacher for a video chat, and the chat below.
#include "view/exploreframe/ExploreFrame.h"

class HandsUpHandler;
class NoticeBoardFrame;
class QLabel;
class QPushButton;

class StudentLargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT
public:
    explicit StudentLargeClassExploreFrame(QWidget *parent);
    ~StudentLargeClassExploreFrame() override;

    void setup() override;
    void reset() override;
    void setActorsPreviewFrame(QWidget *container) override;
    void showFullScreen() override {}
    void showNormal() override {}
    void cancelHandsUp() override;
    QWidget *createTitleBar() override;
    void setShowMemberCount(int count);

    QFrame *containerFrame() const { return containerFrame_; }
    // The student's own notice board above the chat (the teacher's column has its own).
    NoticeBoardFrame *noticeBoard() const { return noticeBoard_; }
    QPushButton *handsUpButton() const { return handsUpButton_; }
    QLabel *countdownLabel() const { return countdownLabel_; }
    QLabel *memberCountLabel() const { return memberCountLabel_; }

public slots:
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void classStatusUpdated(const ClassEntry *entry) override;

private slots:
    void onMemeberChanged(int num);
    void handsUpBtnPress();
    void handsUpBtnRelease();
    void onHandsUpUpdated(bool handsUp);
    void onEnableStreamTalk(bool enabled);
    void onStreamTalkStateChanged(bool talking);
    void onPreviewNumChanged(int num);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stopCountdown();
    void hideHandsUp();
    void setRaisedStyle(bool raised);
    // The hands-up button is offered in a running class while the teacher has link-up on.
    static bool mayRaiseHand(const ClassEntry *entry);
    bool onStage() const;

    QFrame *containerFrame_ = nullptr;
    QWidget *seatContainer_ = nullptr;
    QFrame *messageFrame_ = nullptr;
    NoticeBoardFrame *noticeBoard_ = nullptr;
    HandsUpHandler *handsUpHandler_ = nullptr;
    QPushButton *handsUpButton_ = nullptr;
    QLabel *countdownLabel_ = nullptr;
    QLabel *memberCountLabel_ = nullptr;
    int pendingMemberCount_ = 0;
    int memberTimerId_ = 0;
    int countdownTimerId_ = 0;
    int countdownSeconds_ = 0;
    bool handUp_ = false;
    bool isSetup_ = false;
};
