#pragma once
// The strip a main window shrinks to while its user shares his screen: 720 pixels high, 260 wide
// (426 with the student monitor), topmost at the right edge of the screen and vertically
// centred, without the side part, the caption and the bottom frame; leaving it puts the window
// back where it was. The classic and teacher windows each own one.
#include "win32/Win32Types.h"

namespace DuiLib {
class CPaintManagerUI;
}

namespace tessaly {

class CompactStrip
{
public:
    static constexpr int Height = 720;
    static constexpr int Width = 260;
    static constexpr int WideWidth = 426;

    // The screen the strip is placed on; the primary screen until one is set.
    void setScreenArea(const RECT &area) { m_screenArea = area; }
    RECT screenArea() const;

    // The first entry restores a maximised window and keeps its rectangle; `move` false keeps
    // the window where it is and only sizes it.
    void enter(HWND window, DuiLib::CPaintManagerUI &manager, bool wide, bool move);
    // Back to the kept rectangle, not topmost, with the frame's parts shown again.
    void leave(HWND window, DuiLib::CPaintManagerUI &manager);
    // Already compact: widened for the monitor (or narrowed without it) where it stands, its top
    // kept and its left edge moved by the difference of the widths.
    void widen(HWND window, bool wide);

    bool on() const { return m_bCompact; }
    bool wide() const { return m_bCompactWithMonitor; }

private:
    bool m_bCompact = false;
    bool m_bCompactWithMonitor = false;
    RECT m_rcBeforeCompact{};
    RECT m_screenArea{};
};

} // namespace tessaly
