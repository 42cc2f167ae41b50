#pragma once
// The live audio/video window: one person's video in a large video area, the current speaker's
// state around it (audio strip, nick-name overlay, cover buttons) and the option menus of the
// teacher and of a student on stage. It never talks to the media engine: the main windows render
// into its large video window and bind the speaker; every choice goes back to the owner window as
// a posted private message carrying the speaker's user id. Embedded in a main window, as the
// floating "FloatVideoWnd" and as each student monitor tile.
#include "app/ContextRecords.h"

#include "duilib/WinImplBase.h"

#include <cstdint>

namespace tessaly {

class CAudioTipWnd;
class CTransparentCoverWnd;
class CVideoCoverWnd;
class CVideoStreamWnd;

class CLiveAVWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr std::uint8_t kAudioSpeaker = 1;
    static constexpr std::uint8_t kVideoSpeaker = 2;
    static constexpr std::uint8_t kVideoAreaShown = 4;
    static constexpr UINT kOverlayTimer = 2069;

    explicit CLiveAVWnd(HWND owner) : m_owner(owner) {}

    void SetSpeaker(const UserInfo &user, bool enable);
    // True, with the speaker copied out, for a speaker of role 2, 132 or 133 with a user id.
    bool getSpeaker(UserInfo &user) const;
    bool hasSpeaker() const { return m_state & (kAudioSpeaker | kVideoSpeaker); }
    bool isVideoAreaShown() const { return m_state & kVideoAreaShown; }
    void showVideoArea(bool show);
    void showVideoOptionCombo(bool visible);
    void showCaptionArea(bool visible);
    void setFloating() { m_floating = true; }
    bool isFloating() const { return m_floating; }
    void setCoverState(std::uint8_t state);
    void dockVideo();
    void resetVideoModeItems();
    void setDockItemVisible(bool dock);

    // The render target the main windows hand to the media engine (null without its container).
    CVideoStreamWnd *largeVideoWnd() const { return m_pLargeVideoWnd; }
    std::uint8_t stateFlags() const { return m_state; }
    const UserInfo &speaker() const { return m_speaker; }
    // The overlays while their windows exist (null otherwise).
    CAudioTipWnd *audioTip() const;
    CTransparentCoverWnd *screenNameWnd() const;
    CVideoCoverWnd *coverWnd() const;

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3LiveVideoWnd__"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    void InitWindow() override;
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"LiveAVWnd.xml"); }
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    // Handles nothing, so Escape and Enter do not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;

private:
    DuiLib::CControlUI *find(const wchar_t *name) { return m_PaintManager.FindControl(name); }
    void setVisible(const wchar_t *name, bool visible);
    void selectPage(int page);
    void showAudioTip(bool show);
    void closeScreenName();
    void closeCover();
    // Hides what "VideoCoverWndContainer" hosts, also against a show its next layout would make.
    void hideCoverPlace();
    void placeScreenName();
    void placeCover();
    void updateOptionMenus(const UserInfo &user);
    void onMenuItem(const QString &item);
    void largeVideoPosChanged();
    void post(UINT message, WPARAM wParam, LPARAM lParam) { ::PostMessageW(m_owner, message, wParam, lParam); }

    CVideoStreamWnd *m_pLargeVideoWnd = nullptr;
    // The overlays delete themselves when their windows go; each is used only while its window lives.
    CAudioTipWnd *m_pAudioTip = nullptr;
    HWND m_audioTipWnd = 0;
    CTransparentCoverWnd *m_pScreenName = nullptr;
    HWND m_screenNameWnd = 0;
    CVideoCoverWnd *m_pCover = nullptr;
    HWND m_coverWnd = 0;
    HWND m_owner;
    std::uint8_t m_state = 0;
    UserInfo m_speaker;
    bool m_floating = false;
};

} // namespace tessaly
