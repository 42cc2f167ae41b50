#pragma once
// One screen share of the teacher. The teacher's class board uses it this way:
//   auto *share = new ScreenshareManager(nullptr);
//   if (!share->selectDialog()) { share->deleteLater(); return; }      // cancelled
//   connect(share, &ScreenshareManager::signal_onStopScreenshare, board, <its end of sharing>);
//   connect(share, &ScreenshareManager::signal_largeClassUpdateMixStreams, board, <mixed streams>);
//   share->start(board->screenCapture());
//   ... while it runs, for each reward the board plays (ClassReward::onRewardFired and the
//   session's classRewardCountChanged): share->playRewardAnimation(ids, count);
//   ... at the end: disconnect both, share->stop(), share->deleteLater().
// The seat strip borrows the holders of the page's seat container (MainViewsCenter's
// previewContainer), so the board starts the share after its seats exist.
// The share covers the primary screen with a transparent whiteboard layer carrying the share
// frame, the whiteboard tool bar, the seat strip and (in most class modes) a chat button, hides
// the class windows (main window, explore frames, the seat container's floating seats),
// feeds the screen capture with the shared rectangle and the windows to leave out, and undoes
// all of it in stop(). Main thread only.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CaptureAdapter;
class IScreenCapture;
class QFrame;
class QLabel;
class ScreenshareDialog;
class ScreenshareTool;
class ScreenshareVideoView;
class ScreenshareVirovovu;
class VirovovuFrame;

class ScreenshareManager : public QObject
{
    Q_OBJECT
public:
    explicit ScreenshareManager(QObject *parent = nullptr);
    ~ScreenshareManager() override;

    bool selectDialog();
    void start(QPointer<CaptureAdapter> capture);
    void stop();
    // The board calls it when a class reward is played: the strip's seats show it too.
    void playRewardAnimation(const QStringList &userIds, int count);

    bool isStarted() const { return mStartScreenshare; }
    bool isFullScreen() const { return mFullScreen; }
    bool isComputerSoundChosen() const { return mPCVoice; }
    // Out of line: the header stays usable without the views' headers.
    ScreenshareVirovovu *layer() const;
    ScreenshareTool *shareTool() const;
    VirovovuFrame *toolBar() const;
    QFrame *chatFrame() const;
    ScreenshareVideoView *seatStrip() const;
    QLabel *unreadBadge() const;
    ScreenshareDialog *sourceDialog() const { return dialog_; }

signals:
    void signal_onStopScreenshare();
    void signal_largeClassUpdateMixStreams();

private slots:
    void slot_computerSound(bool bMixSpeaker);
    void slot_newScreenshare();
    void slot_end();
    void slot_shareAreaChange(int x, int y, int width, int height);
    void slot_virovovuMode(bool bVirovovu);
    void slot_showPopWindow(QWidget *widget, bool show);
    void slot_addExcludedWindow(const WId &wid);
    void slot_removeExcludedWindow(const WId &wid);
    void slot_chatBtnClicked();
    void slot_unreadMsgChanged(int count);

private:
    IScreenCapture *screenCapture() const;
    void buildViews();
    QFrame *createChatFrame(QWidget *parent);
    void startScreenshare();
    void stopScreenshare();
    void showFloatFrames(bool bShow);
    void reportShareClick() const;

    ScreenshareDialog *dialog_ = nullptr;
    QPointer<ScreenshareVideoView> seatStrip_;
    QPointer<ScreenshareTool> shareTool_;
    QPointer<ScreenshareVirovovu> layer_;
    QPointer<VirovovuFrame> toolBar_;
    QPointer<QFrame> chatFrame_;
    QPointer<QLabel> unreadBadge_;
    QPointer<CaptureAdapter> capture_;
    bool mFullScreen = true;
    bool mPCVoice = false;
    bool mStartScreenshare = false;
    bool showSeats_ = false;
    bool multiVideo_ = false;
    bool showMuteAll_ = false;
    bool showRewardAll_ = false;
    bool showChatButton_ = false;
    bool offerComputerSound_ = true;
    int stripVideoMode_ = 3;
};
