#include "CxWndCapMgr.h"

#include "RecorderLog.h"

#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <libyuv.h>

#include <sys/utsname.h>

#include <cstdio>

CxWndCapContext::CxWndCapContext()
{
    for (auto &w : m_hWnds)
        w = 0;
    m_screen.open();
    m_logicalScreen = m_screen.screenSize();
    m_physicalScreen = m_logicalScreen;
    m_nWidth = m_logicalScreen.width();
    m_nHeight = m_logicalScreen.height();
    // The system's version, as the capture reports it; X11 has no display scaling to allow for.
    int major = 0, minor = 0, build = 0;
    struct utsname name;
    if (uname(&name) == 0)
        std::sscanf(name.release, "%d.%d.%d", &major, &minor, &build);
    recorder::logPlain("major = %d, min = %d, build = %d,win10 = %d\r\n", major, minor, build & 0xFFFF, 0);
}

CxWndCapContext::~CxWndCapContext() = default;

void CxWndCapContext::Configure(int count, const HWND *windows, const RECT &crop)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_nCount = std::clamp(count, 0, 10);
    for (int i = 0; i < 10; ++i)
        m_hWnds[i] = i < m_nCount && windows ? windows[i] : 0;
    m_crop = crop;
    m_hCurrent = PickWindow();
    SetUpTarget();
}

void CxWndCapContext::SetDisplaySizes(const QSize &logical, const QSize &physical)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_logicalScreen = logical;
    m_physicalScreen = physical.isValid() ? physical : logical;
}

void CxWndCapContext::SetFirstWindow(HWND wnd)
{
    m_hWnds[0] = wnd;
}

HWND CxWndCapContext::PickWindow()
{
    for (int i = 0; i < m_nCount; ++i) {
        const HWND wnd = m_hWnds[i];
        if (wnd && win32::IsWindowVisible(wnd))
            return wnd;
    }
    return 0;
}

void CxWndCapContext::GrabSize(HWND wnd, int *width, int *height) const
{
    int baseW = m_logicalScreen.width(), baseH = m_logicalScreen.height();
    RECT client{};
    if (wnd && win32::GetClientRect(wnd, &client)) {
        baseW = client.right - client.left;
        baseH = client.bottom - client.top;
    }
    *width = (baseW - m_crop.left - m_crop.right) / 4 * 4;
    *height = (baseH - m_crop.top - m_crop.bottom) / 4 * 4;
}

void CxWndCapContext::SetUpTarget()
{
    GrabSize(m_hCurrent, &m_nWidth, &m_nHeight);
    if (m_nWidth > 0 && m_nHeight > 0)
        m_frame.assign(size_t(m_nWidth) * size_t(m_nHeight) * 4 + 128, 0);
    else
        m_frame.clear();
}

int CxWndCapContext::Grab(BYTE **data, int *width, int *height, int *bitCount)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_hCurrent = PickWindow();
    if (!m_hCurrent)
        return 0;
    int w = 0, h = 0;
    GrabSize(m_hCurrent, &w, &h);
    if (w != m_nWidth || h != m_nHeight)
        SetUpTarget();
    // Crop margins past the window's size leave nothing to grab.
    if (m_nWidth <= 0 || m_nHeight <= 0) {
        if (!m_loggedEmpty)
            recorder::logPlain("Err: wndcap: nothing left of %u after cropping, %dx%d\r\n", unsigned(m_hCurrent),
                               m_nWidth, m_nHeight);
        m_loggedEmpty = true;
        return 0;
    }
    m_loggedEmpty = false;
    // The client area's place on the screen plus the crop. Without screen source too the picture
    // is read where the window shows: X11 keeps no picture of a covered window without a compositor.
    POINT origin{0, 0};
    if (!win32::ClientToScreen(m_hCurrent, &origin))
        return 0;
    if (m_bScreenSource) {
        RECT frame{};
        if (win32::GetWindowRect(m_hCurrent, &frame)) {
            origin.x = frame.left;
            origin.y = frame.top;
        }
    }
    origin.x += m_crop.left;
    origin.y += m_crop.top;
    const int lw = std::max(1, m_logicalScreen.width()), lh = std::max(1, m_logicalScreen.height());
    // No version gate: X11 scales no display, so the sizes differ only where they are set.
    if (lw < m_physicalScreen.width()) {
        // A scaled display: the window's physical pixels, shrunk to its logical size.
        const int pw = m_physicalScreen.width(), ph = m_physicalScreen.height();
        const int sw = m_nWidth * pw / lw, sh = m_nHeight * ph / lh;
        m_physicalFrame.resize(size_t(sw) * size_t(sh) * 4);
        if (!m_screen.grab(origin.x * pw / lw, origin.y * ph / lh, sw, sh, m_physicalFrame.data()))
            return 0;
        libyuv::ARGBScale(m_physicalFrame.data(), sw * 4, sw, sh, m_frame.data(), m_nWidth * 4, m_nWidth, m_nHeight,
                          libyuv::kFilterBox);
    } else if (!m_screen.grab(origin.x, origin.y, m_nWidth, m_nHeight, m_frame.data())) {
        return 0;
    }
    // Relative to the grabbed rectangle's own corner: in screen-source mode that is the outer
    // corner, so client coordinates would misplace the cursor by the window's frame.
    if (m_bCursor)
        m_screen.drawCursor(m_frame.data(), m_nWidth, m_nHeight, origin.x, origin.y);
    *data = m_frame.data();
    *width = m_nWidth;
    *height = m_nHeight;
    *bitCount = 32;
    return m_nWidth * m_nHeight * 4;
}

CxWndCapMgr::CxWndCapMgr() = default;

CxWndCapMgr::~CxWndCapMgr()
{
    Close();
}

int CxWndCapMgr::Start(const HWND *windows, int count, int captureRate, void *user, const RECT &crop,
                       WndCapCallback callback)
{
    m_crop = crop;
    m_bCapturing = 0;
    CxMMTimer::Stop();
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_callback = nullptr;
        m_pUser = nullptr;
        delete m_pContext;
        m_pContext = nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // At most 1000: a faster rate has no whole-ms period, its timer would not start and the
        // picture would stay the first grab's.
        m_nCapRate = std::clamp(captureRate, 1, 1000);
        m_callback = callback;
        m_pUser = user;
        m_pContext = new (std::nothrow) CxWndCapContext;
        if (!m_pContext)
            return -1;
        m_pContext->SetCursor(m_bCursor);
        m_pContext->SetScreenSource(m_bScreenSource);
        m_pContext->Configure(std::clamp(count, 0, 10), windows, crop);
    }
    m_bCapturing = 1;
    OnTimer();
    CxMMTimer::Start(UINT(1000 / m_nCapRate), 50);
    return 2;
}

void CxWndCapMgr::Close()
{
    m_bCapturing = 0;
    CxMMTimer::Stop(); // waits for a tick that is running
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_callback = nullptr;
    m_pUser = nullptr;
    delete m_pContext;
    m_pContext = nullptr;
}

void CxWndCapMgr::ChangeFirstWindow(HWND wnd)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_pContext)
        m_pContext->SetFirstWindow(wnd);
}

int CxWndCapMgr::OnTimer()
{
    if (!m_bCapturing)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_pContext)
        return 0;
    BYTE *data = nullptr;
    int width = 0, height = 0, bits = 0;
    const int n = m_pContext->Grab(&data, &width, &height, &bits);
    if (n <= 0)
        return 0;
    m_header.biSize = 40;
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biBitCount = 32;
    m_header.biPlanes = 1;
    if (m_callback && m_bCapturing)
        m_callback(0.0, data, n, 1, m_pUser, &m_header, 0, this);
    return n;
}
