#pragma once
// Keeps another window (a video window, the document tab window) lying exactly over its place in
// the layout, shown and hidden with it. The hosted window is not owned but is closed with the
// container.
#include "duilib/UIContainer.h"

namespace tessaly {

class CWinContainerUI : public DuiLib::CContainerUI
{
public:
    ~CWinContainerUI() override;
    LPCTSTR GetClass() const override { return L"WinContainerUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    // Joining a managed tree hides the window (one waiting for the container's size shows when
    // the container is laid out).
    void Init() override;

    void setWindow(HWND hwnd);
    HWND window() const { return m_hWnd; }
    void updateWindowPos();
    // Drops a show still waiting for the first layout, for an owner that keeps the window hidden.
    void cancelPendingShow() { m_bShowPending = false; }
    bool isShowPending() const { return m_bShowPending; }

private:
    bool windowValid() const;
    bool hasSize() const { return GetWidth() > 0 && GetHeight() > 0; }
    // Shows a valid window where the container is shown and laid out, else hides it (or lets it
    // wait for the container's size).
    void followVisibility();

    HWND m_hWnd = 0;
    bool m_bShowPending = false;
};

} // namespace tessaly
