// The video windows every main window hosts: the presenter video window beside the documents or
// in the main live container, and the share view that takes the document area while a screen is
// shared, and the speak choices of the live video windows' menus. The engine renders into their
// windows; the containers keep them over their places.
#include "MainWndBase.h"
#include "LiveState.h"
#include "MainWndSpeakers.h"
#include "SpeakerMonitor.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMarqueeWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowLong.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

using namespace livestate;

namespace {

// The visible bit means a window made with this style shows as soon as it exists, so both creators
// below hide it right after creation. The two clip bits keep siblings and children from being
// painted over.
constexpr DWORD ChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Null both for a missing control and for one of another kind, so callers test a single pointer.
CWinContainerUI *winContainer(DuiLib::CControlUI *c)
{
    return c ? static_cast<CWinContainerUI *>(c->GetInterface(L"WinContainer")) : nullptr;
}

} // namespace

// The window object deletes itself with its window, so the stored pointer may outlive its object.
// The handle is therefore checked first, and the pointer is handed out only while the window
// exists. Ask again after anything that may destroy the window instead of keeping the result.
CLiveAVWnd *MainWndBase::presenterWindow() const
{
    return m_presenterHwnd && ::IsWindow(m_presenterHwnd) ? m_presenterWnd : nullptr;
}

CVideoStreamWnd *MainWndBase::shareVideoWindow() const
{
    return m_shareVideoHwnd && ::IsWindow(m_shareVideoHwnd) ? m_shareVideoWnd : nullptr;
}

void MainWndBase::createVideoWindows()
{
    // The last test makes a repeated call harmless: a presenter window that still exists is kept,
    // one that has been destroyed is made anew.
    if (hasPresenterWindow() && winContainer(control(L"PresenterVideoWndContainer")) && !presenterWindow()) {
        auto *live = new CLiveAVWnd(m_hWnd); // deletes itself with its window
        const HWND hwnd = DuiLib::CWindowWnd::CreateOrDelete(live, m_hWnd, L"LiveAVWnd", ChildStyle,
                                                             win32::WS_EX_TOPMOST, 0, 0, 0, 0);
        // Pointer and handle are stored together and only on success, because presenterWindow()
        // judges the pointer by the handle.
        if (hwnd) {
            m_presenterWnd = live;
            m_presenterHwnd = hwnd;
            hostWindow(L"PresenterVideoWndContainer", hwnd);
            win32::ShowWindow(hwnd, SW_HIDE);
        } else {
            CLogger::instance().write(L"Error : create presenter video window failed");
        }
    }
}

// Creates the window on first need and again after it was destroyed. Null means creation failed,
// and every caller must be ready for that.
CVideoStreamWnd *MainWndBase::ensureShareVideoWindow()
{
    if (CVideoStreamWnd *share = shareVideoWindow())
        return share;
    auto *share = new CVideoStreamWnd(false); // deletes itself with its window
    share->setLoadingText(QStringLiteral("最大化窗口刷新视频"));
    const HWND hwnd = DuiLib::CWindowWnd::CreateOrDelete(share, m_hWnd, L"Share_VideoStreamWnd", ChildStyle, 0,
                                                         0, 0, 0, 0);
    if (!hwnd) {
        m_shareVideoWnd = nullptr;
        m_shareVideoHwnd = 0;
        CLogger::instance().write(L"Error : create share video window failed");
        return nullptr;
    }
    // Not hosted until a share is shown.
    win32::ShowWindow(hwnd, SW_HIDE);
    m_shareVideoWnd = share;
    m_shareVideoHwnd = hwnd;
    return share;
}

// The engine draws into the large video window inside the presenter window, not into the presenter
// window itself. 0 if either of them is absent.
HWND MainWndBase::presenterVideoTarget() const
{
    CLiveAVWnd *live = presenterWindow();
    CVideoStreamWnd *video = live ? live->largeVideoWnd() : nullptr;
    return video ? video->GetHWND() : HWND(0);
}

bool MainWndBase::hostWindow(const wchar_t *name, HWND window)
{
    // Checked before any other container is touched, so a place the skin lacks leaves the window
    // where it was.
    CWinContainerUI *container = winContainer(control(name));
    if (!container)
        return false;
    // A window lies over one place: the container that had it lets it go.
    for (const wchar_t *other : {L"DocTabWndContainer", L"PresenterVideoWndContainer"}) {
        CWinContainerUI *c = winContainer(control(other));
        // The test for a non-zero window matters when 0 is passed: without it, 0 would count as a
        // match for containers that are empty already.
        if (c && c != container && window && c->window() == window)
            c->setWindow(0);
    }
    container->setWindow(window);
    return true;
}

// Ends only the container's hold on the window. Hiding the window or hosting it elsewhere is left
// to the caller, as presenterVideoOff() and placePresenterVideo() do.
bool MainWndBase::emptyContainer(const wchar_t *name)
{
    CWinContainerUI *container = winContainer(control(name));
    if (!container)
        return false;
    container->setWindow(0);
    return true;
}

bool MainWndBase::hostShareView()
{
    CVideoStreamWnd *share = ensureShareVideoWindow();
    CWinContainerUI *area = winContainer(control(L"DocTabWndContainer"));
    // Both are needed before anything changes on screen. A skin without the document area still
    // gets the share window created, but it stays hidden.
    if (!share || !area)
        return false;
    hostWindow(L"DocTabWndContainer", share->GetHWND());
    area->SetVisible(true);
    // The container is made visible and places the window first; the window is shown last, so it
    // does not appear at its old place.
    area->updateWindowPos();
    win32::ShowWindow(share->GetHWND(), SW_SHOW);
    return true;
}

// Handles two separate sources in turn: a live share marked by the ShareLive flag, then a shared
// screen in mode 2. A viewer may pass through both parts, while the one who captures leaves after
// the first.
void MainWndBase::showScreenShare()
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    const std::uint32_t state = context->roomState();
    if (m_liveState[Flags] & ShareLive) {
        // The sharing side needs the window only as the view handed to the capture. It is neither
        // hosted nor shown here, so the document area stays as it is.
        if (classRunsForOwnRole()) {
            // The own capture on the stream it was started on (the main stream in publish mode).
            if (CVideoStreamWnd *share = ensureShareVideoWindow()) {
                TRTCVideoEncParam param = encoderParam(context->screenShareSettings());
                core->startScreenCapture(sdkView(share->GetHWND()),
                                         publishMode() ? TRTCVideoStreamTypeBig : TRTCVideoStreamTypeSub, &param);
            }
            return;
        }
        if (hostShareView()) {
            // The publisher depends on the room state: a teacher role counts in state 2, role 5 in
            // state 5. A member of role 5 in state 2 is passed over. The loop does not stop at a
            // match, so the last matching member is taken.
            std::uint32_t publisher = 0;
            for (const UserInfo &member : m_members.present())
                if ((isTeacherRole(member.role) && state == 2) || (member.role == 5 && state == 5))
                    publisher = member.userId;
            // No publisher among the members: no view is asked for under an empty user id.
            if (publisher) {
                m_shareViewUser = publisher;
                core->startRemoteView(publisher, TRTCVideoStreamTypeSub, sdkView(m_shareVideoHwnd));
            }
        }
    }
    if (sharedScreenMode() != 2)
        return;
    const std::uint8_t camera = m_liveState[16];
    // The byte must be at least 0x40 and its low six bits must be 1. So 0x41 passes, 0x42 fails
    // the second test and 0x01 the first. The own preview is then started in the presenter
    // window's inner video window.
    if (camera >= 0x40 && (camera & 0x3F) == 1 && presenterWindow() && classRunsForOwnRole())
        core->startLocalPreview(sdkView(presenterVideoTarget()));
    const std::uint32_t sharer = screenSharer();
    const bool classRuns = state == 2 || state == 5;
    // The own shared screen is not fetched back as a remote view. This test comes before
    // hostShareView(), so the sharer's document area is not covered either.
    if (classRuns && sharer == context->userId())
        return;
    if (!hostShareView())
        return;
    // By now the view is already on show. Outside states 2 and 5, or for a sharer who is not among
    // the members, it stays up without a stream being requested.
    if (classRuns && sharer && m_members.find(sharer)) {
        m_shareViewUser = sharer;
        core->startRemoteView(sharer, TRTCVideoStreamTypeSub, sdkView(m_shareVideoHwnd));
    }
}

void MainWndBase::closeShareVideoWindow()
{
    if (CVideoStreamWnd *share = shareVideoWindow()) {
        // Done while the window still exists, since the window object is gone after DestroyWindow.
        hideShareView();
        CWinContainerUI *area = winContainer(control(L"DocTabWndContainer"));
        // The container lets go before the window is destroyed, so it is not left holding a dead
        // handle. If it holds another window by now, that one is left alone.
        if (area && area->window() == share->GetHWND())
            area->setWindow(0);
        ::DestroyWindow(share->GetHWND());
    }
    m_shareVideoWnd = nullptr;
    m_shareVideoHwnd = 0;
}

// The fields are reset even if the window is already gone, so the next ensureFloatVideoWindow()
// starts from a clean state.
void MainWndBase::closeFloatVideoWindow()
{
    if (CLiveAVWnd *floating = floatVideoWindow())
        ::DestroyWindow(floating->GetHWND());
    m_floatVideoWnd = nullptr;
    m_floatVideoHwnd = 0;
    m_floatVideoVisible = false;
    m_floatVideoUser = 0;
}

// The share window is destroyed, but the presenter window is only unbound, taken out of its
// container and hidden, so it can serve the next class.
void MainWndBase::closeVideoWindowsAtClassEnd()
{
    closeShareVideoWindow();
    CLiveAVWnd *live = presenterWindow();
    // Visibility alone is not enough: IsWindowVisible also answers false for a child whose parent
    // is hidden. A window with a speaker is therefore cleared in that case too.
    if (live && (live->hasSpeaker() || ::IsWindowVisible(live->GetHWND()))) {
        live->SetSpeaker(CGlobalContext::instance()->userInfo(), false);
        if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
            beside->SetVisible(false);
        emptyContainer(L"PresenterVideoWndContainer");
        win32::ShowWindow(live->GetHWND(), SW_HIDE);
    }
    clearStudentMonitor();
}

CLiveAVWnd *MainWndBase::floatVideoWindow() const
{
    return m_floatVideoHwnd && ::IsWindow(m_floatVideoHwnd) ? m_floatVideoWnd : nullptr;
}

// Unlike the presenter window this is a pop-up without a parent, 500 by 373 and centred. Its style
// lacks the visible bit, so it stays hidden until showFloatVideo() shows it.
CLiveAVWnd *MainWndBase::ensureFloatVideoWindow()
{
    if (CLiveAVWnd *floating = floatVideoWindow())
        return floating;
    auto *floating = new CLiveAVWnd(m_hWnd); // deletes itself with its window
    floating->setFloating();
    const HWND hwnd = DuiLib::CWindowWnd::CreateOrDelete(floating, 0, L"FloatVideoWnd", WS_POPUPWINDOW,
                                                         win32::WS_EX_TOPMOST, 0, 0, 500, 373);
    if (!hwnd) {
        CLogger::instance().write(L"Error : create float video window failed");
        return nullptr;
    }
    floating->CenterWindow();
    m_floatVideoWnd = floating;
    m_floatVideoHwnd = hwnd;
    return floating;
}

void MainWndBase::hideFloatVideo()
{
    if (CLiveAVWnd *floating = floatVideoWindow()) {
        // An empty record unbinds the speaker, so the hidden window does not keep the last one.
        floating->SetSpeaker(UserInfo(), false);
        win32::ShowWindow(floating->GetHWND(), SW_HIDE);
        if (m_floatVideoVisible && m_floatVideoUser)
            TRTCCloudCore::instance()->stopRemoteView(m_floatVideoUser, TRTCVideoStreamTypeBig);
    }
    m_floatVideoVisible = false;
    m_floatVideoUser = 0;
}

// One speaker at a time is enlarged. Asking for the same one again only shows the window and
// points the stream at it; asking for another first stops the view of the one before and covers
// his tile.
void MainWndBase::showFloatVideo(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, std::uint32_t userId)
{
    // A 2066 still queued from a tile whose speaker has left enlarges nobody.
    if (!speakers.contains(userId))
        return;
    CLiveAVWnd *floating = ensureFloatVideoWindow();
    // Looked up at each call rather than once, so the engine gets the inner video window as it is
    // at that moment.
    const auto target = [floating] {
        CVideoStreamWnd *video = floating ? floating->largeVideoWnd() : nullptr;
        return sdkView(video ? video->GetHWND() : HWND(0));
    };
    if (m_floatVideoUser == userId && floating) {
        m_floatVideoVisible = true;
        win32::ShowWindow(floating->GetHWND(), SW_SHOW);
        TRTCCloudCore::instance()->updateRemoteView(userId, TRTCVideoStreamTypeBig, target());
        return;
    }
    if (m_floatVideoUser) {
        // The speaker shown before: his view stops and his tile shows its video-closed cover.
        if (monitor) {
            const int index = monitor->indexOf(m_floatVideoUser);
            // A negative index means the speaker has no tile. It must be ruled out before the
            // cast, which would turn -1 into a huge position.
            if (index >= 0)
                monitor->videoClosed(std::size_t(index));
        }
        TRTCCloudCore::instance()->stopRemoteView(m_floatVideoUser, TRTCVideoStreamTypeBig);
    }
    m_floatVideoUser = userId;
    m_floatVideoVisible = true;
    if (floating) {
        // Works on a copy: a speaker missing from the members still gets a record with his id, and
        // the role 132 set here does not reach the members' own record.
        UserInfo speaker;
        if (const UserInfo *member = m_members.find(userId))
            speaker = *member;
        speaker.userId = userId;
        speaker.role = 132;
        floating->SetSpeaker(speaker, true);
        win32::ShowWindow(floating->GetHWND(), SW_SHOW);
    }
    TRTCCloudCore::instance()->updateRemoteView(userId, TRTCVideoStreamTypeBig, target());
}

// Stops the stream of the user named in the call, whoever the floating window shows.
// hideFloatVideo() then clears the window and the remembered user.
void MainWndBase::floatVideoClosed(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, std::uint32_t userId)
{
    TRTCCloudCore::instance()->stopRemoteView(userId, TRTCVideoStreamTypeBig);
    // The view is stopped: the speaker's tile shows its video-closed cover.
    if (monitor && speakers.contains(userId)) {
        const int index = monitor->indexOf(userId);
        if (index >= 0)
            monitor->videoClosed(std::size_t(index));
    }
    hideFloatVideo();
}

void MainWndBase::dockLiveCamera()
{
    const std::uint8_t camera = m_liveState[16];
    // The same test as in showScreenShare(): 0x41 docks the video, 0x42 or 0x01 does nothing.
    if (CLiveAVWnd *live = presenterWindow(); live && camera >= 0x40 && (camera & 0x3F) == 1)
        live->dockVideo();
}

void MainWndBase::onWindowMoved(WPARAM wParam, LPARAM lParam)
{
    if (CWinContainerUI *presenter = winContainer(control(L"PresenterVideoWndContainer")))
        presenter->updateWindowPos();
    const std::uint8_t camera = m_liveState[CameraByte];
    const bool cameraInMain = isLive(camera) && position(camera) == 1;
    // Only then, also in the publish-mode viewers: their stream in the document area is a child
    // window and moves with this one by itself.
    if (cameraInMain || (m_liveState[Flags] & ShareLive))
        if (CWinContainerUI *area = winContainer(control(L"DocTabWndContainer")))
            area->updateWindowPos();
    // The tips over the window are top-level windows of their own and follow it by hand.
    DuiLib::CControlUI *classState = control(L"ClassStateCheck");
    // The tip is placed only while both this window and the check box it belongs to can be seen.
    if (::IsWindowVisible(m_hWnd) && classState && classState->IsVisible())
        placeStartClassTip();
    placeCaptureTip();
    placeExtendTimeWindow();
    placeGiftWindow();
    // An open picker is a child pop-up like the gift window, and a child keeps its place on its parent.
    placeEmotionPicker();
    if (CMarqueeWnd *shown = marquee())
        shown->reposition();
    replaceMonitorOverlays(wParam, lParam);
}

void MainWndBase::replaceMonitorOverlays(WPARAM wParam, LPARAM lParam)
{
    const SpeakerMonitor *monitor = studentMonitor();
    // A hidden monitor has no overlays to move. The tiles receive the parameters of the move
    // message unchanged.
    if (!monitor || !monitor->visible())
        return;
    if (CMonitorContainerWnd *tiles = monitor->window())
        tiles->postToAll(2068, wParam, lParam);
}

// wParam carries the choice and lParam the user id. The new role is put into a copy and sent
// through the protocol; the members record is not changed here. A user who is neither oneself nor
// a member is ignored.
void MainWndBase::onSpeakChoice(WPARAM wParam, LPARAM lParam)
{
    int code = int(wParam);
    const std::uint32_t userId = std::uint32_t(lParam);
    CGlobalContext *context = CGlobalContext::instance();
    UserInfo user;
    if (userId == context->userId()) {
        user = context->userInfo();
    } else if (const UserInfo *member = m_members.find(userId)) {
        user = *member;
    } else {
        return;
    }
    int role = speakroles::roleForSpeakChoice(code, user.role);
    // Without a camera, role 132 falls back to 1 and the code is rewritten to 10. The rewrite is
    // what makes the block below treat the choice as a decline and free the apply box again.
    if (role == 132 && !hasCamera()) {
        role = 1;
        showNotice(19);
        code = 10;
    }
    user.role = std::uint8_t(role);
    m_protocol->changeRole(&user);
    // Declined: the box may apply again unless the room's activity flags are 2 (speaking off).
    if (code == 10 && context->actFlags() != 2) {
        if (DuiLib::CControlUI *apply = control(L"ApplySpeakCheck")) {
            apply->SetEnabled(true);
            if (auto *option = dynamic_cast<DuiLib::COptionUI *>(apply))
                option->Selected(false, false);
        }
    }
}

// The caller owns the monitor. Null means the skin has no place for it, which the functions taking
// a monitor accept.
std::unique_ptr<SpeakerMonitor> MainWndBase::makeStudentMonitor()
{
    CWinContainerUI *container = winContainer(control(L"MonitorWndContainer"));
    if (!container)
        return nullptr;
    return std::make_unique<SpeakerMonitor>(m_hWnd, container);
}

// Showing starts no stream here, it only tells the tiles. Hiding also stops the streams: with
// speakers 7 and 8 on stage and keepPlaying 8, speaker 7 is stopped and covered while 8 plays on.
void MainWndBase::applyMonitorShown(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, bool show,
                                    std::uint32_t keepPlaying)
{
    // The strip widens for the monitor and narrows without it.
    if (m_compactStrip.on())
        setCompactMode(true, show, true);
    DuiLib::CControlUI *container = control(L"MonitorWndContainer");
    // Nothing more to do if the container is already in the wanted state, so streams are not
    // stopped a second time. The compact strip above is adjusted even then.
    if (!container || container->IsVisible() == show)
        return;
    container->SetVisible(show);
    DuiLib::CControlUI *showBtn = control(L"ShowStudentMonitorBtn");
    DuiLib::CControlUI *hideBtn = control(L"HideStudentMonitorBtn");
    if (showBtn && hideBtn && monitor) {
        showBtn->SetVisible(!show);
        hideBtn->SetVisible(show);
        monitor->setVisible(show);
        CGlobalContext::instance()->setMonitorShown(show);
    }
    if (!monitor)
        return;
    // Held across the whole loop, because i serves both as position in the speaker list and as
    // tile index; a speaker joining or leaving midway would shift one against the other.
    std::lock_guard<std::recursive_mutex> guard(speakers.lock());
    const std::vector<UserInfo> onStage = speakers.list();
    for (std::size_t i = 0; i < onStage.size(); ++i) {
        monitor->monitorShown(i, show);
        if (show || onStage[i].userId == keepPlaying)
            continue;
        TRTCCloudCore::instance()->stopRemoteView(onStage[i].userId, TRTCVideoStreamTypeBig);
        // 2067 gives the tile its idle cover, so it does not keep the picture of a stopped video.
        monitor->videoClosed(i);
    }
}

// 0 stands for no monitor, a user who is not a speaker, or a speaker without a tile.
HWND MainWndBase::speakerTileTarget(const SpeakerMonitor *monitor, const MainWndSpeakers &speakers,
                                    std::uint32_t userId) const
{
    if (!monitor || !speakers.contains(userId))
        return 0;
    const int index = monitor->indexOf(userId);
    return index < 0 ? HWND(0) : monitor->videoTarget(std::size_t(index));
}

void MainWndBase::speakerTileVideo(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, bool open,
                                   std::uint32_t userId)
{
    const int index = monitor ? monitor->indexOf(userId) : -1;
    // Closing stops the stream even if the tile has already gone; only the tile's own mark depends
    // on the index.
    if (!open) {
        TRTCCloudCore::instance()->stopRemoteView(userId, TRTCVideoStreamTypeBig);
        if (index >= 0)
            monitor->setRemoteView(std::size_t(index), false);
        return;
    }
    // A handle comes back only if the monitor exists and the user has a tile, which is why the
    // monitor and index are used below without another check.
    const HWND tile = speakerTileTarget(monitor, speakers, userId);
    if (!tile)
        return;
    startSpeakerVideo(userId, tile);
    monitor->setRemoteView(std::size_t(index), true);
}

HWND MainWndBase::bindOwnSpeakerTile(SpeakerMonitor *monitor, const MainWndSpeakers &speakers)
{
    const UserInfo &self = CGlobalContext::instance()->userInfo();
    // Taken before the lookup and held to the end, so the index still means the own tile when the
    // tile is bound and its target returned.
    std::lock_guard<std::recursive_mutex> guard(speakers.lock());
    const int index = monitor && speakers.contains(self.userId) ? monitor->indexOf(self.userId) : -1;
    if (index < 0)
        return 0;
    // The own record as it is now: a camera started for a new role binds the tile with that role.
    if (CLiveAVWnd *live = monitor->tileWindow(std::size_t(index)))
        live->SetSpeaker(self, true);
    return monitor->videoTarget(std::size_t(index));
}

// Changes nothing unless both the presenter window and the place exist. hostWindow() takes the
// window out of its former container, so moving it needs no separate release.
void MainWndBase::presenterVideoIn(const wchar_t *place)
{
    CLiveAVWnd *live = presenterWindow();
    DuiLib::CControlUI *container = control(place);
    if (!live || !container)
        return;
    hostWindow(place, live->GetHWND());
    container->SetVisible(true);
    win32::ShowWindow(live->GetHWND(), SW_SHOW);
}

void MainWndBase::presenterVideoOff()
{
    CLiveAVWnd *live = presenterWindow();
    if (!live)
        return;
    live->showVideoArea(false);
    // A bound speaker keeps the window beside the documents with its video area closed. Without a
    // speaker, the container and the window both disappear.
    if (live->hasSpeaker()) {
        presenterVideoIn(L"PresenterVideoWndContainer");
        return;
    }
    if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
        beside->SetVisible(false);
    emptyContainer(L"PresenterVideoWndContainer");
    win32::ShowWindow(live->GetHWND(), SW_HIDE);
}

// The high byte of the record holds live state and position, the low byte is stored apart. For
// example 0x4105 splits into 0x41 and 0x05.
void MainWndBase::applyLiveCamera(std::uint16_t record)
{
    // Read before the state is overwritten, since the placement compares the old byte with the new
    // one.
    const std::uint8_t before = m_liveState[CameraByte];
    const std::uint8_t now = std::uint8_t(record >> 8);
    if (CLiveAVWnd *live = presenterWindow())
        ::InvalidateRect(live->GetHWND(), nullptr, TRUE);
    m_liveState[Camera] = std::uint8_t(record);
    m_liveState[CameraByte] = now;
    m_liveState[Flags] |= CameraSet;
    CLogger::instance().logf(L"Infor : On Live Camera---live=%d,pos=%d", int(isLive(now)), position(now));
    placePresenterVideo(before, now);
    onLiveCameraApplied(before, now);
}

// Three cases: a live camera changes place, the camera goes off, or it goes live. A live record
// repeated with the same position takes the last path and is simply applied again. Position 1 is
// the main area, 2 the place beside it.
void MainWndBase::placePresenterVideo(std::uint8_t before, std::uint8_t now)
{
    CLiveAVWnd *live = presenterWindow();
    // While a screen is shared the documents are not brought back, as that would take the area
    // from the share view.
    const bool shareShown = (m_liveState[Flags] & ShareLive) || sharedScreenMode();
    // Going from 0x41 to 0x42 brings the documents back and puts the video beside them; the
    // reverse empties the side place and gives the video the main area. The video area is already
    // open, so it is not touched.
    if (isLive(before) && isLive(now) && position(now) != position(before)) {
        if (position(now) == 2) {
            if (!shareShown)
                showDocInMain(true);
            presenterVideoIn(L"PresenterVideoWndContainer");
        } else if (position(now) == 1) {
            if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
                beside->SetVisible(false);
            emptyContainer(L"PresenterVideoWndContainer");
            if (control(L"DocTabWndContainer") && live) {
                mainAreaTakeover();
                presenterVideoIn(L"DocTabWndContainer");
            }
        }
        return;
    }
    if (!isLive(now)) {
        // Documents return only if live content had the main area and no screen is shared;
        // otherwise what is there stays.
        if (control(L"DocTabWndContainer") && liveContentHasMainArea() && sharedScreenMode() == 0)
            showDocInMain(true);
        presenterVideoOff();
        return;
    }
    if (position(now) == 2) {
        if (!shareShown)
            showDocInMain(true);
        if (live)
            live->showVideoArea(true);
        presenterVideoIn(L"PresenterVideoWndContainer");
    } else if (position(now) == 1) {
        // Hidden as well as emptied, as for a live camera moving there: left shown it would keep
        // an empty frame beside the main area.
        if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
            beside->SetVisible(false);
        emptyContainer(L"PresenterVideoWndContainer");
        mainAreaTakeover();
        if (live)
            live->showVideoArea(true);
        presenterVideoIn(L"DocTabWndContainer");
    }
}

void MainWndBase::onPresenterVideo(WPARAM wParam, LPARAM lParam)
{
    // The posted text is owned from here on and so freed on every return, also when lParam is 0
    // and nothing is started.
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(wParam));
    if (!text || !lParam)
        return;
    bool ok = false;
    const std::uint32_t userId = QString::fromStdString(*text).toUInt(&ok);
    // An empty text, letters, a negative number or one above 4294967295 does not convert and is
    // dropped with a log line, rather than being taken as user 0.
    if (!ok) {
        CLogger::instance().logf(L"Warning : video of user \"%s\" dropped", CString(text->c_str()).GetString());
        return;
    }
    const std::uint32_t state = CGlobalContext::instance()->roomState();
    const UserInfo *member = m_members.find(userId);
    // The publisher rule of showScreenShare(): teacher roles in state 2, role 5 in state 5. Video
    // of other members does not go to the presenter window.
    const bool presenter =
        member && ((isTeacherRole(member->role) && state == 2) || (member->role == 5 && state == 5));
    const HWND target = presenterVideoTarget();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    if (!presenter || !target || !core->cloud())
        return;
    core->cloud()->setRemoteViewFillMode(text->c_str(), TRTCVideoFillMode(0));
    core->startRemoteView(userId, TRTCVideoStreamTypeBig, sdkView(target));
}

} // namespace tessaly
