#pragma once
// The student's class board: follows the teacher (who is in the room, his working space for the
// slide area), raises and lowers the student's hand from the hands-up button, masks the content
// while no video is in the core video, and takes the teacher's class-wide tool commands only from
// the teacher or an assistant. Joins the whiteboard as a member (seat role 2). Main thread only.
#include "view/classboard/ClassBoard.h"
#include "view/common/widgets/AnimationButton.h"

#include <QLabel>
#include <QPointer>

class HandsUpHandler;
class QTimer;

class StudentClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    // After the button is let go the hand stays up for this many release ticks.
    static constexpr int kHandsUpReleaseTicks = 3;
    static constexpr int kHandsUpReleaseTickMs = 1000;

    explicit StudentClassBoard(QWidget *parent);

    void reset() override;

    // The teacher's slide size, 0 until the teacher announced one.
    int workingspaceWidth = 0;
    int workingspaceHeight = 0;

    // The teacher's user id while the teacher is in the room, else empty.
    QString teacherId() const { return teacherId_; }
    AnimationButton *handsUpButton() const { return handsUpButton_; }
    QLabel *handsUpTip() const { return handsUpTip_; }
    HandsUpHandler *handsUpHandler() const { return handsUpHandler_; }
    // Whether the sender the server names may command the class: the teacher or an assistant.
    static bool isClassCommandSender(const QString &senderId);

public slots:
    void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0)) override;
    void updateWorkingspace(int width, int height);
    void handsUpBtnPress();
    void handsUpBtnRelease();
    void onHandsUpReleaseTimeout();
    void onHandsUpUpdated(bool raised);
    // The class-wide tool commands as the session delivers them, with their sender.
    void onReceivedToolCommand(const QString &api, const QString &command, const QString &version,
                               const QString &senderId);

signals:
    // A tool command of the teacher or an assistant that passed the sender check; the tools take it.
    void signal_toolCommand(QString api, QString command, QString version);

protected slots:
    void onEnableStreamTalk(bool enable) override;
    void pendingStreamTalkTimeout(QString userId) override;
    User *userJoined(QString info) override;
    User *userJoinedAck(QString info) override;
    QString userLeft(QString info) override;
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void onNetworkStateChanged(bool connected) override;

protected:
    void initContentMode() override;
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override { return nullptr; }
    QFrame *createContentFrame() override;
    void updateHandsUpButton();
    void placeHandsUpButton();
    void resizeEvent(QResizeEvent *event) override;

private:
    void noteTeacher(const QString &info, bool present);

    QString teacherId_;
    QPointer<AnimationButton> handsUpButton_;
    QPointer<QLabel> handsUpTip_;
    HandsUpHandler *handsUpHandler_ = nullptr; // a child of the board
    QTimer *handsUpReleaseTimer_ = nullptr;    // a child of the board
    int handsUpCountdown_ = 0;
};
