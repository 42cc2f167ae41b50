#pragma once
// The window a video is rendered into: the engine paints over it, and it paints only what shows
// while no video covers it (grey with a waiting text, or the share picture above a share text).
// An interactive one reports the pointer entering (1) and leaving (2) to a target, and can be
// moved and resized by bands of its own area; every window reports WM_SIZING (7).
#include "duilib/WinImplBase.h"

#include <QString>

#include <cstdint>

namespace tessaly {

// Posted with notification 7; the receiver owns and frees it.
struct VideoSizingRecord
{
    HWND window = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class CVideoStreamWnd : public DuiLib::CWindowWnd
{
public:
    explicit CVideoStreamWnd(bool interactive) : m_interactive(interactive) {}

    // Message 0 sends nothing.
    void setNotify(HWND target, UINT message);
    // 0 none; negative: the whole inner area drags the window; positive: the top band of that height.
    void setDragCaptionHeight(int height) { m_dragCaption = height; }
    // The width of the resize bands along the edges (0 none); negative widths are ignored.
    void setDragBorder(int width);
    void setLoadingText(const QString &text) { m_loadingText = text; }
    // Repaints; an empty text returns to the waiting text.
    void setShareText(const QString &text);

    const QString &loadingText() const { return m_loadingText; }
    const QString &shareText() const { return m_shareText; }
    bool isMouseInside() const { return m_mouseInside; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3VideoWnd__"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void paint();
    void notify(WPARAM code, LPARAM value);
    void onMouseMove(WPARAM keys, POINT pt);
    // The resize band under a point: its edge code (WMSZ_*) and cursor, 0 for none; -1 on an edge.
    int bandAt(POINT pt, LPCWSTR *cursor) const;

    bool m_interactive;
    HWND m_target = 0;
    UINT m_message = 0;
    bool m_mouseInside = false;
    bool m_tracking = false;
    int m_dragCaption = 0;
    int m_border = 0;
    QString m_loadingText = QStringLiteral("Loading....");
    QString m_shareText;
};

} // namespace tessaly
