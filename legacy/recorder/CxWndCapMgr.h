#pragma once
// The window capture: a few times per second the picture of the first visible candidate window
// is taken from the screen where the window lies, cropped, with the cursor drawn in on request,
// and handed on as a 32-bit bottom-up bitmap.
#include "CxMMTimer.h"

#include "dshow/ScreenCapture.h"

#include <atomic>
#include <mutex>
#include <vector>

class CxWndCapMgr;

// time (always 0.0), frame bytes, byte count, 1, user pointer, frame header, 0, the manager
using WndCapCallback = void (*)(double time, BYTE *data, int length, int one, void *user,
                                const BITMAPINFOHEADER *header, int zero, CxWndCapMgr *manager);

// The grab itself: the chosen window, the grab size and the frame buffer.
class CxWndCapContext
{
public:
    CxWndCapContext();
    ~CxWndCapContext();
    void Configure(int count, const HWND *windows, const RECT &crop);
    // Byte count (positive) with the frame, or 0 or less when there is no frame.
    int Grab(BYTE **data, int *width, int *height, int *bitCount);
    void SetFirstWindow(HWND wnd);
    void SetCursor(bool cursor) { m_bCursor = cursor; }
    // The screen as the process sees it and the display's own pixels; they differ on a scaled
    // display (X11 has none: tests inject sizes to reach the stretch path).
    void SetDisplaySizes(const QSize &logical, const QSize &physical);
    void SetScreenSource(bool screen) { m_bScreenSource = screen; }

private:
    HWND PickWindow();
    // The client size less the crop margins, rounded down to multiples of 4.
    void GrabSize(HWND wnd, int *width, int *height) const;
    void SetUpTarget();

    std::mutex m_lock;
    HWND m_hCurrent = 0;
    std::atomic<HWND> m_hWnds[10];
    int m_nCount = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<BYTE> m_frame; // width * height * 4 + 128
    RECT m_crop{};
    bool m_bScreenSource = false;
    bool m_bCursor = false;
    QSize m_logicalScreen;
    QSize m_physicalScreen;
    std::vector<BYTE> m_physicalFrame; // the physical rectangle before it is shrunk
    dshow::ScreenCapture m_screen;
    bool m_loggedEmpty = false;
};

class CxWndCapMgr : public CxMMTimer
{
public:
    CxWndCapMgr();
    ~CxWndCapMgr() override;

    // 2, or -1 when the context cannot be created.
    int Start(const HWND *windows, int count, int captureRate, void *user, const RECT &crop,
              WndCapCallback callback);
    // Stops grabbing and frees the context.
    void Close();
    void ChangeFirstWindow(HWND wnd);
    int OnTimer() override;

    std::atomic<int> m_bCapturing{0};
    bool m_bScreenSource = false;
    bool m_bCursor = false;

private:
    std::recursive_mutex m_lock;
    CxWndCapContext *m_pContext = nullptr;
    WndCapCallback m_callback = nullptr;
    void *m_pUser = nullptr;
    BITMAPINFOHEADER m_header{};
    int m_nCapRate = 2;
    RECT m_crop{};
};
