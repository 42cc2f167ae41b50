#pragma once
// The seat strip of a screen share: a narrow always-on-top column near the right screen edge
// with a small tool bar (mute all, reward all, video windows mode), the teacher's seat and one
// page of up to four student seats. It makes no streams: it borrows the holders of the class
// board's seat container, points their players (and the teacher's camera preview) at its own
// seats, keeps the students who are not on the page audio only, and gives every stream back to
// the container in restorePreviews(). The share control makes it, in this order:
//   setShowSeats/setMultiVideoEnabled/setShowMuteAll/setShowRewardAll, setup(x, y),
//   setVideoWindowsMode(mode), show(); at the end restorePreviews(), close().
// Main thread only.
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "model/StreamTypes.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class ActorsPreviewFrame;
class PlayerAdapter;
class PreviewVideoHolder;
class QToolButton;
class RewardPopViewRight;
class SeatRenderFrame;
class UserState;

class ScreenshareVideoView : public QFrame
{
    Q_OBJECT
public:
    static constexpr int seatsPerPage = 4;
    static constexpr int stripWidth = 204;
    static constexpr int seatWidth = 200;
    static constexpr int seatHeight = 113;

    explicit ScreenshareVideoView(QWidget *parent);

    void setShowSeats(bool show) { showSeats_ = show; }
    void setMultiVideoEnabled(bool enabled) { multiVideo_ = enabled; }
    void setShowMuteAll(bool show) { showMuteAll_ = show; }
    void setShowRewardAll(bool show) { showRewardAll_ = show; }
    // The container whose holders are borrowed; without one the class board's is used.
    void setSeatContainer(ActorsPreviewFrame *container);
    void setup(int x, int y);
    void setVideoWindowsMode(int mode);

    // Appends the seats' overlay windows, which the screen capture must leave out.
    void collectWindowIds(QList<WId> &ids);
    void playRewardAnimation(const QStringList &userIds, int count);
    void restorePreviews();

    // Read by the share control and tests.
    int videoWindowsMode() const { return videoMode_; }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    SeatRenderFrame *teacherSeat() const { return teacherSeat_; }
    QList<SeatRenderFrame *> studentSeats() const { return studentSeats_; }
    QToolButton *upPageButton() const { return upPageBtn_; }
    QToolButton *downPageButton() const { return downPageBtn_; }
    QToolButton *muteAllButton() const { return muteAllBtn_; }
    QToolButton *modeButton(int mode) const;
    RewardPopViewRight *rewardPopup() const { return rewardPopup_; }
    // The ids of the students in entry order, and of those on the page in seat order.
    QStringList entryIds() const;
    QStringList shownIds() const;
    SeatRenderFrame *seatForUser(const QString &id) const;

protected slots:
    void slot_onAllMicMuteBtnClicked();
    void slot_updateAllMicMuteBtnState();
    void slot_onAllRewardBtnClicked();
    void slot_onVideoWindowsModeBtnClicked();
    void slot_onUpPageBtnClicked();
    void slot_onDownPageBtnClicked();
    void slot_ajustPrewviewsPos();
    void slot_onRewardBtnClicked();
    void slot_onCameraBtnClicked();
    void slot_onMicBtnClicked();
    void slot_onStreamDeviceStatusUpdated(QString actorId, StreamType streamType, StreamDeviceStatus status);
    void slot_onPlayerVolumeChanged(StreamVolumeLevel level);
    void slot_onRewardChanged(QString userid, int all_cnt, int user_cnt);
    void slot_onMemberOnline(OnlineMemberItem member);
    void slot_onMemberOffline(QString userid, bool islogout);
    void slot_onTeacherOnline() {}
    void slot_onTeacherOffline() {}
    void slot_onUserStateUpdated(const UserState *state);
    void slot_previewAdded(PreviewVideoHolder *holder);
    void slot_previewRemoved(QString actorId, QString actorType);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct SeatEntry
    {
        SeatRenderFrame *seat = nullptr;
        QPointer<PreviewVideoHolder> holder;
        // The holder's player when borrowed: a holder the container empties no longer names it.
        QPointer<PlayerAdapter> player;
        int order = 0;
        bool shown = false;
    };

    ActorsPreviewFrame *seatContainer() const;
    void loadPreviews();
    void connectClassSignals(bool connectThem);
    void previewToSeats();
    void selectModeButton(QToolButton *button, int mode);
    void checkModeButton(QToolButton *button);
    void applyVideoWindowsMode(int mode);
    void relayoutSeats();
    void attachSeat(PreviewVideoHolder *holder, SeatRenderFrame *seat);
    void fillSeat(SeatRenderFrame *seat, PreviewVideoHolder *holder);
    void setVolumeWatch(bool on, PreviewVideoHolder *holder);
    PreviewVideoHolder *holderForSeat(SeatRenderFrame *seat) const;
    SeatRenderFrame *seatForHolder(PreviewVideoHolder *holder) const;
    bool isNewHolder(PreviewVideoHolder *holder) const;
    bool isBorrowedStudent(PreviewVideoHolder *holder) const;
    QFrame *createToolBar();
    QToolButton *createToolButton(const QString &icon, const QString &tipKey, bool checkable);
    QToolButton *createPageButton(const QString &name, const QString &icon, const QString &disabledIcon);
    SeatRenderFrame *createSeat(int width, int height, bool showReward);
    void scheduleAdjust();
    // A seat button's click: switches that seat user's camera or microphone.
    void toggleSeatDevice(StreamType type);
    static void pullAudioOnly(PreviewVideoHolder *holder);
    SeatEntry makeEntry(PreviewVideoHolder *holder) const;
    // The last entry that matches, null when none.
    const SeatEntry *lastEntry(const std::function<bool(const SeatEntry &)> &matches) const;

    QPointer<ActorsPreviewFrame> container_;
    bool showSeats_ = true;
    bool multiVideo_ = false;
    bool showMuteAll_ = true;
    bool showRewardAll_ = true;
    bool pressed_ = false;
    QPoint pressPos_;
    QToolButton *muteAllBtn_ = nullptr;
    QToolButton *upPageBtn_ = nullptr;
    QToolButton *downPageBtn_ = nullptr;
    RewardPopViewRight *rewardPopup_ = nullptr;
    int pageCount_ = 0;
    int currentPage_ = 0;
    int videoMode_ = 0;
    QHash<QToolButton *, int> modeButtons_;
    SeatRenderFrame *teacherSeat_ = nullptr;
    QPointer<PreviewVideoHolder> teacherHolder_;
    QList<SeatRenderFrame *> studentSeats_;
    QList<SeatEntry> entries_;
};
