#pragma once
// The student's class board: follows the teacher (who is in the room, his working space for the
// slide area), raises and lowers the student's hand from the hands-up button, masks the content
// while no video is in the core video, and takes the teacher's class-wide tool commands only from
// the teacher or an assistant. Joins the whiteboard as a member (seat role 2). Main thread only.
#include "controller/upplatformlistmanager/UpplatformListManager.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/widgets/AnimationButton.h"
#include "view/dialog/ConfirmDialog.h"

#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>

#include <memory>

class HandsUpHandler;
class SlideAdapter;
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

    // Results of the stream-talk invitation prompt.
    enum PromptResult { PromptAgreed = 0, PromptRefused = 1, PromptTimedOut = 2, PromptNotShown = 3 };
    // Seconds the student has to answer an invitation: the setting when above 0, else 10.
    static int streamTalkPromptSeconds();
    // Asks the student to talk; the refusals tell the teacher why ("manual", "timeout", "busy").
    int waitStreamTalkPrompt();
    void closeStreamTalkPrompt();
    ConfirmDialog *streamTalkPrompt() const { return streamTalkPrompt_; }
    int streamTalkPromptCountdown() const { return promptCountdown_; }
    StreamType authorizedStreamType() const { return authorizedStreamType_; }
    // The users the teacher took on stage, over the board's remote streams.
    UpplatformListManager *upplatformListManager() const { return upplatform_.get(); }
    const QList<UpplatformStreamHolder> &streamHolders() const { return streamHolders_; }

    // The documents the teacher opened, by document id, and the one shown in the slider frame.
    QStringList openDocumentIds() const { return documents_.keys(); }
    SlideAdapter *currentDocument() const;
    // The teacher's last page, step and scroll rate (-1, -1 and 0 before any).
    int lastDocPage() const { return lastPage_; }
    int lastDocStep() const { return lastStep_; }
    double lastDocScrollRate() const { return lastScrollRate_; }
    // The address a student's H5 page opens: the class watermark and its number in the query.
    static QString watermarkedAddress(const QString &address, const QString &watermark, int number);

public slots:
    void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0)) override;
    void classEnd(const ClassEntry *classEntry) override;
    void updateWorkingspace(int width, int height);
    void handsUpBtnPress();
    void handsUpBtnRelease();
    void onHandsUpReleaseTimeout();
    void onHandsUpUpdated(bool raised);
    // The class-wide tool commands as the session delivers them, with their sender.
    void onReceivedToolCommand(const QString &api, const QString &command, const QString &version,
                               const QString &senderId);
    void onUserStreamAuthorizedFromStreamSession(QString userId, StreamType streamType, bool prompt);
    void onControlUserStream(QString userId, StreamType streamType);
    void userAuthorizedStream(QString userId, StreamType streamType, bool prompt);
    // The teacher's document commands, taken only from the teacher or an assistant.
    void onRecivedOnlineDocCmd(const QString &msg, const QString &version, const QString &senderId);
    bool onOpenDoc(QString docID, uint type, QString url, QString name = QString(),
                   QStringList backupUrls = QStringList());
    bool onRemoveDoc(QString docID);
    bool onGotoDocPage(QString docID, int pageIndex, int stepIndex);
    bool onScrollPage(QString docID, int pageIndex, double rate);
    void onLineDocumentMouseEvent(int type, int x, int y, int width, int height, QString uid, QString name,
                                  bool isself);
    void onSlideMouseMove(int type, QPoint point, QSize rect);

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
    void streamContextInitialized() override;
    void postStreamAdded(PlayerEntry *entry) override;
    void postStreamRemoved(PlayerEntry *entry) override;

protected:
    void initContentMode() override;
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override;
    QFrame *createContentFrame() override;
    void updateHandsUpButton();
    void placeHandsUpButton();
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void authorizeOwnStreamInPartialClass(const QString &userId, StreamType streamType);
    // Until the large-class link-up is built the authorisation only gets as far as its checks.
    void userAuthorizedStreamForLargeClass(const QString &userId, StreamType streamType, bool prompt);

private:
    QString promptCancelText() const;
    SlideAdapter *createDoc(const QString &docID, uint type, const QString &url, const QString &name,
                            const QStringList &backupUrls);
    void attachAdatperToSlide(SlideAdapter *adapter);
    void detachAdapterFromSlide(SlideAdapter *adapter);
    // Class end and reset: every document goes.
    void clearDocuments();
    // The teacher's note board: its mode and size, and its scroll position.
    void handleSyncNoteModeCommand(const QString &text);
    void handleSyncNotePosCommand(const QString &text);

    void noteTeacher(const QString &info, bool present);

    QString teacherId_;
    QPointer<AnimationButton> handsUpButton_;
    QPointer<QLabel> handsUpTip_;
    HandsUpHandler *handsUpHandler_ = nullptr; // a child of the board
    QTimer *handsUpReleaseTimer_ = nullptr;    // a child of the board
    int handsUpCountdown_ = 0;
    StreamType authorizedStreamType_ = StreamTypeNone;
    QPointer<ConfirmDialog> streamTalkPrompt_;
    int promptTimerId_ = 0;
    int promptCountdown_ = 0;
    QList<UpplatformStreamHolder> streamHolders_;
    QMap<QString, QSharedPointer<SlideAdapter>> documents_;
    QPointer<SlideAdapter> currentDoc_;
    int lastPage_ = -1;
    int lastStep_ = -1;
    double lastScrollRate_ = 0;
    bool replayingMouseEvent_ = false;
    // Borrows streamHolders_, so it goes first.
    std::unique_ptr<UpplatformListManager> upplatform_;
};
