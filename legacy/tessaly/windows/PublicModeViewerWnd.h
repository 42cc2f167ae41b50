#pragma once
// What the assistant and student windows of a publish-mode room share: they watch the teacher
// through the live player (his FLV stream played into the shared-screen window over the document
// area), follow the room's state and activity flags, and switch the player's sound with
// "SpeakerCheck"; they chat, give gifts and show gift notices (PublicModeViewerWndChat.cpp). Not a window of
// its own: each of the two names its skin.
#include "MainWndBase.h"

namespace tessaly {

class CVideoStreamWnd;

class PublicModeViewerWnd : public MainWndBase
{
public:
    enum : UINT_PTR { LivePlayRetryTimer = 4118 };

    ~PublicModeViewerWnd() override;

    // The shared-screen window the stream plays in ("Share_VideoStreamWnd"), 0 while none.
    HWND liveVideoWindow() const;

protected:
    enum class Viewer { Assistant, Student };
    PublicModeViewerWnd(const wchar_t *windowName, std::uint16_t flags, Viewer viewer);

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void registerMediaEvents() override;
    // Closes the stream's window and stops the own poll unless the user is being removed; then closes.
    void quitClassroom(int reason) override;
    void applyJoinRoleLayout(const JoinReply &) override { applyViewerLayout(); }
    void onFirstJoin(const JoinReply &reply) override;
    void onMaximiseChanged() override;
    void onMembersChanged(const UserInfo *arrived, const UserInfo *left, const std::vector<UserInfo> *reply) override;
    bool onTimer(UINT_PTR id) override;
    bool repeatsContentQueries() const override { return false; }
    bool parsesCommandLine() const override { return false; }
    bool takesJoinLiveState() const override { return false; }
    bool resendsMediaRoomOnRejoin() const override { return false; }
    bool tellsTenMinutesLeft() const override { return false; }
    bool holdsExtendButton() const override { return false; }
    bool fillsPollMembersFromSignUps() const override { return false; }
    bool swapsOnlyWhenShown() const override { return false; }
    void onClassEnding(bool tellClass) override;
    // A viewer's link is kept alive at the student-like pace whatever the role.
    UINT keepAlivePeriod(int) const override { return 45000; }
    bool onClick(DuiLib::TNotifyUI &msg) override;
    // The viewers' document area always has the tip picture under the stream.
    bool showsStudentTip() const override { return true; }
    // The speaker box wherever the skin has it, whatever role the join gave.
    DuiLib::CControlUI *volumeSliderAnchor(int kind) override { return kind == 1 ? control(L"SpeakerCheck") : nullptr; }
    // The capture tip along the window's top left, whatever the document area does.
    void placeCaptureTip() override;

    // Plays the teacher's stream in the shared-screen window; without a teacher listed yet it
    // tries again every 3000 ms.
    void startLivePlay();
    void stopLivePlay();

private:
    friend struct PublicModeViewerWndTable;

    // Role layout and control state (PublicModeViewerWndLayout.cpp). After the first join: the
    // others' settings menu, the document area's ground, the assistant's chat menu and
    // discussion page, the student's online count.
    void applyViewerLayout();
    // The check boxes and side-panel options of these windows; false for names they do not take.
    bool onViewerSelectChanged(DuiLib::TNotifyUI &msg);

    // Hosts the shared-screen window in "DocTabWndContainer" (or takes it out) and shows it.
    void hostLiveVideo(bool host);
    // The media room of a viewer is the live player: entered with the join.
    void enterLivePlayer();
    // 0, or 1 without a speaker: the stored one, else the first the player lists (then stored).
    int openSpeaker();
    void switchSpeaker(bool on);

    void onPlayDisconnected(WPARAM, LPARAM);
    // 2034: only the start-class tip (2) is theirs to forget.
    void onTipClosed(WPARAM which, LPARAM lParam);
    // 2037: the notices these windows show; false for other codes.
    bool onViewerNotice(WPARAM code, LPARAM lParam);
    // 2094: the room's state and activity flags mirrored into the window.
    void onRoomActivity(WPARAM, LPARAM lParam);
    void applyRoomActivity(std::uint8_t state, std::uint16_t actFlags, bool refresh);
    void onPlayerVolume(WPARAM wParam, LPARAM lParam);
    void onSpeakerSwitched(WPARAM wParam, LPARAM lParam);
    void onSpeakerChosen(WPARAM wParam, LPARAM);

    // Recording (PublicModeViewerWndRecording.cpp): "RecordCheck"'s notification, 2060.
    bool onRecordNotify(DuiLib::TNotifyUI &msg);
    void onRecordRequest(WPARAM, LPARAM lParam);

    const Viewer m_viewer;
};

} // namespace tessaly
