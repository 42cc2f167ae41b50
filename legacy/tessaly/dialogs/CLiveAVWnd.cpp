/*
 * Runs the live video window: it shows the current speaker by picking a page, laying helper
 * windows over the video and offering matching menu items. SetSpeaker records the speaker and sets
 * the audio or video bit in m_state; showVideoArea later reads those bits to restore or take down
 * the display. Menu picks and the close button go out through post(), while custom messages and
 * WM_MOVE coming in show, hide or reposition the overlays. The audio tip, name overlay and cover
 * are separate windows, each tracked by an object pointer and a window handle that must be set and
 * cleared together.
 */
#include "dialogs/CLiveAVWnd.h"

#include "dialogs/CAudioTipWnd.h"
#include "dialogs/CTransparentCoverWnd.h"
#include "dialogs/CVideoCoverWnd.h"
#include "dialogs/CVideoStreamWnd.h"

#include "controls/CTQMenuComboUI.h"
#include "controls/CWinContainerUI.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"

#include "duilib/UIContainer.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

using namespace DuiLib;

namespace {

// A null control passes through as null, so callers can wrap find() directly and test only the
// result. GetInterface confirms the type before the cast.
CWinContainerUI *winContainer(CControlUI *c)
{
    return c ? static_cast<CWinContainerUI *>(c->GetInterface(L"WinContainer")) : nullptr;
}

// Roles that count as speaking: 2 sets the audio bit, 132 the video bit and 133 selects page 2.
// Role 1, which the menu assigns when a speech ends, gives false.
bool speaking(int role)
{
    return role == 2 || role == 132 || role == 133;
}

QString quoted(const CString &name)
{
    return QLatin1Char('"') + name.toQString() + QLatin1Char('"');
}

} // namespace

// Null once the window is gone, even if the members are still set. Use this instead of
// m_pAudioTip, because a window destroyed elsewhere does not clear the pointer here. The two
// accessors below follow the same rule.
CAudioTipWnd *CLiveAVWnd::audioTip() const
{
    return m_pAudioTip && ::IsWindow(m_audioTipWnd) ? m_pAudioTip : nullptr;
}

CTransparentCoverWnd *CLiveAVWnd::screenNameWnd() const
{
    return m_pScreenName && ::IsWindow(m_screenNameWnd) ? m_pScreenName : nullptr;
}

CVideoCoverWnd *CLiveAVWnd::coverWnd() const
{
    return m_pCover && ::IsWindow(m_coverWnd) ? m_pCover : nullptr;
}

// Names are matched without regard to case. Null means that the class is not one of these three
// custom controls.
CControlUI *CLiveAVWnd::CreateControl(LPCTSTR pstrClass)
{
    const CDuiString name(pstrClass ? pstrClass : L"");
    if (name.CompareNoCase(L"WinContainer") == 0)
        return new CWinContainerUI;
    if (name.CompareNoCase(L"TQMenuCombo") == 0)
        return new CTQMenuComboUI;
    if (name.CompareNoCase(L"TQTextMenuElement") == 0)
        return new CTQTextMenuElementUI;
    return nullptr;
}

// Leaves the handled flag untouched and returns 0, so no message is filtered out before normal
// dispatch.
LRESULT CLiveAVWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

// Creates the large video child window and hosts it in its container. Without that container
// nothing is created and m_pLargeVideoWnd keeps its value.
void CLiveAVWnd::InitWindow()
{
    CWinContainerUI *container = winContainer(find(L"LargeVideoWndContainer"));
    if (!container)
        return;
    m_pLargeVideoWnd = new CVideoStreamWnd(false); // deletes itself with its window
    if (!DuiLib::CWindowWnd::CreateOrDelete(m_pLargeVideoWnd, m_hWnd, L"LargeVideoWnd",
                                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0)) {
        // Only the pointer is dropped here: CreateOrDelete has taken care of the object, so a
        // delete would free it twice.
        m_pLargeVideoWnd = nullptr;
        return;
    }
    container->setWindow(*m_pLargeVideoWnd);
}

void CLiveAVWnd::setVisible(const wchar_t *name, bool visible)
{
    if (CControlUI *c = find(name))
        c->SetVisible(visible);
}

// Switches the tab layout: 0 is used for video, 1 for audio and 2 for role 133. A missing control
// or one of another type is ignored.
void CLiveAVWnd::selectPage(int page)
{
    CControlUI *c = find(L"AVClientArea");
    if (auto *tabs = c ? static_cast<CTabLayoutUI *>(c->GetInterface(L"TabLayout")) : nullptr)
        tabs->SelectItem(page);
}

void CLiveAVWnd::showVideoOptionCombo(bool visible)
{
    setVisible(L"VideoOptionCombo", visible);
}

void CLiveAVWnd::showCaptionArea(bool visible)
{
    setVisible(L"CaptionArea", visible);
}

// Leaves user unchanged when it returns false. After "EndSpeechWnd" or "CloseSpeakWnd" the stored
// role is 1, so this gives false although the user id is still stored.
bool CLiveAVWnd::getSpeaker(UserInfo &user) const
{
    if (m_speaker.userId == 0 || !speaking(m_speaker.role))
        return false;
    user = m_speaker;
    return true;
}

// With enable false it clears the speaker; otherwise it stores the new one and takes one of three
// paths: floating window, video area already shown, or video area not shown. Each path adjusts
// only the controls that matter there.
void CLiveAVWnd::SetSpeaker(const UserInfo &user, bool enable)
{
    CGlobalContext *ctx = CGlobalContext::instance();
    if (!enable) {
        if (isVideoAreaShown())
            showAudioTip(false);
        m_state &= ~(kAudioSpeaker | kVideoSpeaker);
        m_speaker = UserInfo();
        m_speaker.role = 0;
        m_speaker.state1 = 0;
        m_speaker.state2 = 1;
        setVisible(L"EndSpeechWnd", false);
        // Uses the caller's user, since m_speaker has just been cleared and no longer tells
        // whether the own member stopped speaking.
        updateOptionMenus(user);
        return;
    }
    // Stored before any display work because showAudioTip() takes the quoted name from m_speaker.
    m_speaker = user;
    // A floating window needs just its caption, close button and a 30-pixel drag strip. It returns
    // before the state bits, pages and option menus are touched.
    if (m_floating) {
        showCaptionArea(true);
        setVisible(L"closebtn", true);
        showVideoOptionCombo(false);
        m_PaintManager.SetCaptionRect(RECT{0, 0, 0, 30});
        return;
    }
    const int role = user.role;
    if (isVideoAreaShown()) {
        if (role == 2) {
            showAudioTip(true);
            closeScreenName();
            closeCover();
            // One bit is set and the other cleared, so audio and video are not both marked. The
            // cast is needed because the bit operations yield an int.
            m_state = std::uint8_t((m_state | kAudioSpeaker) & ~kVideoSpeaker);
        } else if (role == 132) {
            showAudioTip(false);
            m_state = std::uint8_t((m_state | kVideoSpeaker) & ~kAudioSpeaker);
        } else {
            CLogger::instance().logf(L"Error : CLiveAVWnd::SetSpeaker, role=%d, enbale=%d", role, 1);
            return;
        }
        // Reached for roles 2 and 132 alone; the error branch has already returned.
        setVisible(L"EndSpeechWnd", true);
    } else {
        if (CControlUI *caption = find(L"CaptionArea"))
            if (caption->IsVisible())
                caption->SetVisible(false);
        if (role == 2) {
            selectPage(1);
            m_state = std::uint8_t((m_state | kAudioSpeaker) & ~kVideoSpeaker);
            closeScreenName();
            closeCover();
        } else if (role == 132) {
            selectPage(0);
            const bool monitorShown = ctx->isMonitorShown();
            // An overlay that is still alive is reused; a new one starts at this window's top
            // left, with its width and a height of 20.
            if (!screenNameWnd()) {
                RECT rc;
                ::GetWindowRect(m_hWnd, &rc);
                m_pScreenName = new CTransparentCoverWnd(QString(), user.screenName.toQString());
                m_screenNameWnd = m_pScreenName->createLayered(m_hWnd, L"ScreenNameWnd",
                                                               WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, rc.left,
                                                               rc.top, rc.right - rc.left, 20);
                if (!m_screenNameWnd) {
                    // With no window created, nothing else will free the object, so it is deleted
                    // by hand. A cover made through CreateOrDelete below needs only its pointer
                    // reset.
                    delete m_pScreenName;
                    m_pScreenName = nullptr;
                }
            }
            if (CTransparentCoverWnd *name = screenNameWnd()) {
                // An overlay kept from an earlier video speaker names the new one.
                name->setText(user.screenName.toQString());
                win32::ShowWindow(m_screenNameWnd, monitorShown ? SW_SHOW : SW_HIDE);
                if (monitorShown)
                    name->updateLayered();
                placeScreenName();
            }
            CWinContainerUI *coverBox = winContainer(find(L"VideoCoverWndContainer"));
            // For the own member the name overlay itself goes into the cover container. For anyone
            // else the container hosts a cover window, created on first need.
            if (user.userId == ctx->userId()) {
                if (coverBox) {
                    coverBox->setWindow(m_screenNameWnd);
                    coverBox->SetVisible(true);
                    // Hosting shows the name now or at the first layout; the monitor decides.
                    if (!monitorShown && screenNameWnd()) {
                        win32::ShowWindow(m_screenNameWnd, SW_HIDE);
                        coverBox->cancelPendingShow();
                    }
                }
            } else {
                if (!coverWnd()) {
                    m_pCover = new CVideoCoverWnd(16, m_hWnd);
                    m_coverWnd = DuiLib::CWindowWnd::CreateOrDelete(m_pCover, m_hWnd, L"VideoCoverWnd2",
                                                                    WS_POPUPWINDOW, 0);
                    if (!m_coverWnd)
                        m_pCover = nullptr;
                }
                if (coverBox) {
                    coverBox->setWindow(m_coverWnd);
                    coverBox->SetVisible(true);
                }
                if (coverWnd()) {
                    win32::ShowWindow(m_coverWnd, monitorShown ? SW_SHOW : SW_HIDE);
                    if (coverBox && !monitorShown)
                        coverBox->cancelPendingShow(); // else its first layout would show the cover
                    placeCover();
                }
            }
            m_state = std::uint8_t((m_state | kVideoSpeaker) & ~kAudioSpeaker);
        } else if (role == 133) {
            selectPage(2);
        } else {
            CLogger::instance().logf(L"Error : CLiveAVWnd::SetSpeaker, role=%d, enbale=%d", role, 1);
            return;
        }
    }
    // The labels are filled only once a language table is loaded. Both pages get the name,
    // whichever one is selected.
    if (!ctx->languageTable().isEmpty()) {
        const std::wstring label = quoted(user.screenName).toStdWString();
        if (CControlUI *c = find(L"AudioSpeakName"))
            c->SetText(label.c_str());
        if (CControlUI *c = find(L"ShareScreamSpeakName"))
            c->SetText(label.c_str());
    }
    updateOptionMenus(user);
}

// Shows or removes the strip with the speaker's name at the bottom of the video. Showing reuses a
// living tip and refreshes its texts; hiding destroys the window, so the next show builds a new
// one.
void CLiveAVWnd::showAudioTip(bool show)
{
    CWinContainerUI *box = winContainer(find(L"AudioWndContainer"));
    if (!show) {
        if (box) {
            // The container lets go of the window before it is destroyed, so it does not keep a
            // dead handle.
            box->setWindow(0);
            box->SetVisible(false);
        }
        if (audioTip())
            ::DestroyWindow(m_audioTipWnd);
        m_pAudioTip = nullptr;
        m_audioTipWnd = 0;
        return;
    }
    if (!box)
        return;
    CGlobalContext *ctx = CGlobalContext::instance();
    if (!audioTip()) {
        const CString picture = ctx->languageTable().text(552);
        const QString path = picture.IsEmpty() ? QString() : QString::fromStdWString(getModuleDir()) + picture.toQString();
        // Fallback place, used when the video container is not found.
        RECT at{0, 0, 0, 30};
        if (CControlUI *video = find(L"LargeVideoWndContainer")) {
            const RECT rc = video->GetPos();
            // The strip is the bottom 30 pixels, turned into screen coordinates for a popup. A
            // video area of 0,0,640,480 gives client point 0,450; with the client origin at screen
            // 100,50 the strip becomes 100,500,740,530.
            POINT topLeft{rc.left, rc.bottom - 30};
            ::ClientToScreen(m_hWnd, &topLeft);
            at = RECT{topLeft.x, topLeft.y, topLeft.x + (rc.right - rc.left), topLeft.y + 30};
        }
        m_pAudioTip = new CAudioTipWnd(path);
        m_audioTipWnd = m_pAudioTip->createLayered(m_hWnd, L"AudioTipWnd", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                                   0, at.left, at.top, at.right - at.left, 30);
        if (!m_audioTipWnd) {
            // Creation failed, so the object is freed here and the container stays as it was.
            delete m_pAudioTip;
            m_pAudioTip = nullptr;
            return;
        }
        m_pAudioTip->leftMargin = 0;
        m_pAudioTip->topMargin = 0;
        m_pAudioTip->rightMargin = 40;
        m_pAudioTip->bottomMargin = 0;
    }
    // Runs for a reused tip too; otherwise it would go on showing the previous speaker's name.
    if (!ctx->languageTable().isEmpty())
        m_pAudioTip->setTexts(quoted(m_speaker.screenName), ctx->languageTable().text(100).toQString());
    box->setWindow(m_audioTipWnd);
    box->SetVisible(true);
}

// Clearing both members at once makes screenNameWnd() return null from here on, so the next video
// speaker gets a new overlay whatever stage the old window's closing has reached.
void CLiveAVWnd::closeScreenName()
{
    if (screenNameWnd())
        m_pScreenName->Close();
    m_pScreenName = nullptr;
    m_screenNameWnd = 0;
}

void CLiveAVWnd::closeCover()
{
    if (coverWnd())
        m_pCover->Close();
    m_pCover = nullptr;
    m_coverWnd = 0;
}

// Works on whichever window the container hosts, name overlay or cover. Hiding alone is not
// enough: a show still pending in the container would bring the window back at the next layout.
void CLiveAVWnd::hideCoverPlace()
{
    CWinContainerUI *box = winContainer(find(L"VideoCoverWndContainer"));
    if (!box)
        return;
    if (::IsWindow(box->window()))
        win32::ShowWindow(box->window(), SW_HIDE);
    box->cancelPendingShow();
}

// Moves the overlay to this window's top left corner. Size, stacking order and activation stay as
// they are, so a move does not steal the focus.
void CLiveAVWnd::placeScreenName()
{
    CTransparentCoverWnd *name = screenNameWnd();
    if (!name)
        return;
    RECT live;
    ::GetWindowRect(m_hWnd, &live);
    ::SetWindowPos(m_screenNameWnd, 0, live.left, live.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    name->updateLayered();
}

// Stretches the cover over this window's whole rectangle, in screen coordinates.
void CLiveAVWnd::placeCover()
{
    if (!coverWnd())
        return;
    RECT live;
    ::GetWindowRect(m_hWnd, &live);
    win32::MoveWindow(m_coverWnd, live.left, live.top, live.right - live.left, live.bottom - live.top, TRUE);
}

// Sets the state only on a real change, sparing the cover a repeated setState().
void CLiveAVWnd::setCoverState(std::uint8_t state)
{
    if (CVideoCoverWnd *cover = coverWnd())
        if (cover->state() != state)
            cover->setState(state);
}

// Does the same as picking "DockVideoWnd" in the menu, but only while that item is visible. As it
// hides the item, a second call in a row posts nothing.
void CLiveAVWnd::dockVideo()
{
    CControlUI *dock = find(L"DockVideoWnd");
    if (!dock || !dock->IsVisible())
        return;
    dock->SetVisible(false);
    setVisible(L"FloatVideoWnd", true);
    setVisible(L"EmbedVideoWnd", true);
    post(2028, 0, 3);
}

// Docking is not offered at first, and embedding only when the room's publishMode is 0.
void CLiveAVWnd::resetVideoModeItems()
{
    setVisible(L"DockVideoWnd", false);
    setVisible(L"EmbedVideoWnd", CGlobalContext::instance()->roomInfo().publishMode == 0);
}

// Exactly one of the two items is offered at a time.
void CLiveAVWnd::setDockItemVisible(bool dock)
{
    setVisible(L"DockVideoWnd", dock);
    setVisible(L"EmbedVideoWnd", !dock);
}

// Acts only when user is the own member; for others the menus stay untouched. Role 2 is offered
// the switch to video, role 132 the switch to audio plus "StuBeautSetting", and roles 1, 129 and
// 250 lose the combo. Any other role keeps the combo with its items as they were.
void CLiveAVWnd::updateOptionMenus(const UserInfo &user)
{
    if (user.userId != CGlobalContext::instance()->userId())
        return;
    showVideoOptionCombo(false);
    setVisible(L"SdtVideoOptionCombo", true);
    switch (user.role) {
    case 1:
    case 129:
    case 250:
        setVisible(L"SdtVideoOptionCombo", false);
        break;
    case 2:
        setVisible(L"SwitchVideoWnd", true);
        setVisible(L"SwitchAudioWnd", false);
        setVisible(L"StuBeautSetting", false);
        break;
    case 132:
        setVisible(L"SwitchVideoWnd", false);
        setVisible(L"SwitchAudioWnd", true);
        setVisible(L"StuBeautSetting", true);
        break;
    default:
        break;
    }
}

// Shows or hides the video area for the speaker recorded in m_state. The speaker bits are only
// read here, so hiding and showing again brings back the same display. A repeated show returns at
// once, while a repeated hide runs through again.
void CLiveAVWnd::showVideoArea(bool show)
{
    if (show) {
        if (isVideoAreaShown())
            return;
        selectPage(0);
        // Back on the video page its cover place shows its window again; the monitor decides.
        if (!CGlobalContext::instance()->isMonitorShown())
            hideCoverPlace();
        if (m_state & kAudioSpeaker) {
            showAudioTip(true);
            setVisible(L"EndSpeechWnd", true);
        } else if (m_state & kVideoSpeaker) {
            showAudioTip(false);
            setVisible(L"EndSpeechWnd", true);
        } else {
            showAudioTip(false);
        }
        m_state |= kVideoAreaShown;
        setVisible(L"CloseVideoWnd", true);
        setVisible(L"BeautSetting", true);
        return;
    }
    // With no speaker bit set, the page and tip are left alone and only the flag and menu items
    // below change.
    if (m_state & kAudioSpeaker) {
        selectPage(1);
        showAudioTip(false);
        setVisible(L"EndSpeechWnd", true);
    } else if (m_state & kVideoSpeaker) {
        showAudioTip(false);
        setVisible(L"EndSpeechWnd", true);
    }
    m_state &= ~kVideoAreaShown;
    setVisible(L"CloseVideoWnd", false);
    setVisible(L"EmbedVideoWnd", false);
    setVisible(L"DockVideoWnd", false);
    setVisible(L"BeautSetting", false);
}

// Turns a picked item into a message. Role changes are written to m_speaker first, so
// updateOptionMenus() can show the opposite switch at once: "SwitchVideoWnd" sets role 132, which
// hides that item and shows "SwitchAudioWnd" if the speaker is the own member. The bits in m_state
// are not changed here.
void CLiveAVWnd::onMenuItem(const QString &item)
{
    const LPARAM id = LPARAM(m_speaker.userId);
    if (item == QLatin1String("EndSpeechWnd")) {
        m_speaker.role = 1;
        post(2029, 3, id);
        setVisible(L"EndSpeechWnd", false);
    } else if (item == QLatin1String("DockVideoWnd")) {
        setVisible(L"DockVideoWnd", false);
        setVisible(L"FloatVideoWnd", true);
        setVisible(L"EmbedVideoWnd", true);
        post(2028, 0, 3);
    } else if (item == QLatin1String("EmbedVideoWnd")) {
        setVisible(L"EmbedVideoWnd", false);
        setVisible(L"FloatVideoWnd", true);
        setVisible(L"DockVideoWnd", true);
        post(2028, 0, 4);
    } else if (item == QLatin1String("CloseVideoWnd")) {
        setVisible(L"DockVideoWnd", false);
        setVisible(L"EmbedVideoWnd", true);
        post(2028, 0, 1);
    } else if (item == QLatin1String("SwitchVideoWnd")) {
        m_speaker.role = 132;
        post(2029, 7, id);
        updateOptionMenus(m_speaker);
    } else if (item == QLatin1String("SwitchAudioWnd")) {
        m_speaker.role = 2;
        post(2029, 8, id);
        updateOptionMenus(m_speaker);
    } else if (item == QLatin1String("CloseSpeakWnd")) {
        m_speaker.role = 1;
        post(2029, 6, id);
        updateOptionMenus(m_speaker);
    } else if (item == QLatin1String("BeautSetting") || item == QLatin1String("StuBeautSetting")) {
        post(2027, 1, 10);
    }
}

// Keeps the cover and the audio strip aligned with the large video area after a layout change.
void CLiveAVWnd::largeVideoPosChanged()
{
    CControlUI *video = find(L"LargeVideoWndContainer");
    if (!video)
        return;
    const RECT rc = video->GetPos();
    CLogger::instance().logf(L"LagerVideoWndPosChange: m_pLagerVideoWnd Pos x=%d,y=%d,width=%d,heith=%d", int(rc.left),
                             int(rc.top), int(rc.right - rc.left), int(rc.bottom - rc.top));
    // An empty area gives no usable place, so the overlays keep their last one.
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    if (coverWnd()) {
        // The cover follows the large video area, in screen coordinates as everywhere else.
        POINT topLeft{rc.left, rc.top};
        ::ClientToScreen(m_hWnd, &topLeft);
        win32::MoveWindow(m_coverWnd, topLeft.x, topLeft.y, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    }
    if (CControlUI *box = find(L"AudioWndContainer")) {
        // For an area of 0,0,640,480 this is "0,450,640,480", again the bottom 30 pixels.
        const QString pos = QStringLiteral("%1,%2,%3,%4").arg(rc.left).arg(rc.bottom - 30).arg(rc.right).arg(rc.bottom);
        // A floating control is laid out from its pos attribute, so that is updated too; with
        // SetPos() alone the next layout would put the strip back.
        if (box->IsFloat())
            box->SetAttribute(L"pos", pos.toStdWString().c_str());
        box->SetPos(RECT{rc.left, rc.bottom - 30, rc.right, rc.bottom});
        if (CAudioTipWnd *tip = audioTip())
            tip->updateLayered();
    }
}

// Handles layout changes, menu picks and the close button. Every "poschanged" and "itemselect"
// ends here, whoever sent it; the base class gets the rest apart from the "closebtn" click.
void CLiveAVWnd::Notify(TNotifyUI &msg)
{
    CControlUI *sender = msg.pSender;
    const QString name = sender ? sender->GetName().toQString() : QString();
    if (msg.sType == L"poschanged") {
        if (name == QLatin1String("LargeVideoWndContainer")) {
            largeVideoPosChanged();
        } else if (name == QLatin1String("VideoCoverWndContainer") && coverWnd()) {
            const RECT rc = sender->GetPos();
            POINT topLeft{rc.left, rc.top};
            ::ClientToScreen(m_hWnd, &topLeft);
            win32::MoveWindow(m_coverWnd, topLeft.x, topLeft.y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        }
        return;
    }
    if (msg.sType == L"itemselect") {
        // The class name is checked because the cast below is valid only for a menu combo; other
        // controls send "itemselect" too.
        if (!sender || sender->GetClass() != CDuiString(L"TQMenuComboUI"))
            return;
        auto *menu = static_cast<CTQMenuComboUI *>(sender);
        // wParam is the index of the picked item; the item's name, not its position, decides the
        // action.
        if (CControlUI *item = menu->GetItemAt(int(msg.wParam)))
            onMenuItem(item->GetName().toQString());
        return;
    }
    if (msg.sType == L"click" && name == QLatin1String("closebtn")) {
        // The click is not passed to the base. It only posts a message with the speaker's id, and
        // the window stays open at this point.
        post(2067, 0, LPARAM(m_speaker.userId));
        return;
    }
    WindowImplBase::Notify(msg);
}

// The cases handled here mark the message as handled and return 0; anything else goes to the base
// class.
LRESULT CLiveAVWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    switch (uMsg) {
    case 2065:
    case 2066:
        // Passed on with wParam unchanged, but lParam is replaced by the speaker's id.
        post(uMsg, wParam, LPARAM(m_speaker.userId));
        break;
    case 2067:
        // Puts the cover back to 16, the value it was constructed with.
        if (CVideoCoverWnd *cover = coverWnd())
            if (cover->state() != 16)
                cover->setState(16);
        break;
    case 2068:
        if (win32::IsWindowVisible(m_hWnd)) {
            placeScreenName();
            placeCover();
        }
        break;
    case 2069:
        if (screenNameWnd()) {
            // wParam nonzero means show. The layered overlay is drawn again after it appears.
            win32::ShowWindow(m_screenNameWnd, wParam ? SW_SHOW : SW_HIDE);
            if (wParam)
                m_pScreenName->updateLayered();
        }
        if (coverWnd())
            win32::ShowWindow(m_coverWnd, wParam ? SW_SHOW : SW_HIDE);
        if (!wParam)
            if (CWinContainerUI *coverBox = winContainer(find(L"VideoCoverWndContainer")))
                coverBox->cancelPendingShow(); // the layout would show its window again
        // The overlays are placed again 10 ms later, through the timer branch of HandleMessage().
        if (wParam)
            ::SetTimer(m_hWnd, kOverlayTimer, 10, nullptr);
        break;
    default:
        return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    bHandled = TRUE;
    return 0;
}

// Handles the overlay timer and window moves before the base class. Timer messages stop here
// whatever their id; WM_MOVE still goes on to the base.
LRESULT CLiveAVWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_TIMER) {
        // The timer is stopped on its first tick, so each request places the overlays once.
        if (wParam == kOverlayTimer) {
            ::KillTimer(m_hWnd, kOverlayTimer);
            placeScreenName();
            placeCover();
        }
        return 0;
    }
    // Popups do not move along with their owner, so each is moved by hand. The cover is skipped
    // while hidden; the name overlay is placed either way.
    if (uMsg == WM_MOVE) {
        if (CWinContainerUI *box = winContainer(find(L"AudioWndContainer")))
            box->updateWindowPos();
        if (coverWnd() && win32::IsWindowVisible(m_coverWnd))
            placeCover();
        placeScreenName();
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// The cover and the name overlay are closed first, while this window still exists as their owner.
LRESULT CLiveAVWnd::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    closeCover();
    closeScreenName();
    return WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

// Last message of the window: the object frees itself, so it must have been created with new. The
// base call comes first, and no member may be used after the delete.
void CLiveAVWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

} // namespace tessaly
