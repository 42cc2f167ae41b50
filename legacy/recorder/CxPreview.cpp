/*
 * Builds and runs a graph that shows one camera inside a given window. Start creates the graph,
 * adds and renders the camera, puts the video window into the caller's window with ChangeWnd,
 * places it with Zoom and runs the graph. ChangeWnd and Zoom need the graph and return E_POINTER
 * without it. A failed step of Start returns its own negative code and leaves what was built to
 * Close, which the destructor also calls.
 */
#include "CxPreview.h"

#include "RecorderLog.h"

#include "win32/msg/WindowState.h"

#include <QString>

CxPreview::~CxPreview()
{
    Close();
}

int CxPreview::Start(int cameraIndex, HWND wnd, const RECT &rect)
{
    m_hStartWnd = wnd;
    if (FAILED(CreateGraphBuilder()))
        return -10;
    wchar_t name[128] = {};
    // The camera of an earlier Start is let go before FindFilter overwrites the pointer; its
    // reference would be lost otherwise.
    SafeRelease(m_pCamera);
    if (FAILED(FindFilter(CLSID_VideoInputDeviceCategory, cameraIndex, &m_pCamera, name)))
        return -20;
    // An index past the last camera gives neither a failure nor a filter, so it ends here with
    // -30.
    if (!m_pGraph || !m_pCamera || FAILED(m_pGraph->AddFilter(m_pCamera, name)))
        return -30;
    // When the capture builder cannot render the camera, the graph itself tries from the first
    // output pin. FindPin's reference is given back before the result is judged.
    if (FAILED(m_pCapBuilder->RenderStream(nullptr, nullptr, m_pCamera, nullptr, nullptr))) {
        IPin *pin = FindPin(m_pCamera, PINDIR_OUTPUT, 1);
        if (!pin)
            return -40;
        const HRESULT hr = m_pGraph->Render(pin);
        pin->Release();
        if (FAILED(hr))
            return -50;
    }
    if (FAILED(ChangeWnd(m_hStartWnd)))
        return -60;
    // After ChangeWnd, which stretches the video over the whole client area and would undo the
    // rectangle.
    if (FAILED(Zoom(rect)))
        return -70;
    if (!m_pMediaControl || FAILED(m_pMediaControl->Run()))
        return -80;
    return 10;
}

HRESULT CxPreview::ChangeWnd(HWND wnd)
{
    if (!m_pGraph)
        return E_POINTER;
    recorder::logTime("changscreen begin = %x, wnd = %x\r\n", unsigned(reinterpret_cast<std::uintptr_t>(this)),
                      unsigned(wnd));
    IVideoWindow *video = nullptr;
    const HRESULT hr = m_pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&video));
    if (FAILED(hr) || !video) {
        recorder::logPlain("Err: Query videowindow hr = %x\r\n", unsigned(hr));
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    recorder::logTime("changscreen interface end\r\n");
    if (wnd) {
        video->put_Owner(OAHWND(wnd));
        video->put_MessageDrain(OAHWND(wnd));
        video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        recorder::logTime("changscreen 2\r\n");
        RECT client{};
        win32::GetClientRect(wnd, &client);
        recorder::logTime("changscreen 3, wxh = %dx%dx%dx%d\r\n", client.left, client.top, client.right, client.bottom);
        // An empty client area counts as 1x1, so that the video window still gets a size.
        if (client.right - client.left < 1 || client.bottom - client.top < 1) {
            recorder::logTime("changscreen finish 2\r\n");
            client.right = 1;
            client.bottom = 1;
        }
        video->SetWindowPosition(0, 0, client.right - client.left, client.bottom - client.top);
        recorder::logTime("changscreen 4\r\n");
        video->put_Visible(OATRUE);
        recorder::logTime("changscreen 5\r\n");
    } else {
        video->put_Owner(0);
        video->put_Visible(OAFALSE);
    }
    m_hOwner = wnd;
    video->Release();
    recorder::logTime("changscreen finish\r\n");
    return S_OK;
}

HRESULT CxPreview::Zoom(const RECT &rect)
{
    if (!m_pGraph)
        return E_POINTER;
    IVideoWindow *video = nullptr;
    const HRESULT hr = m_pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&video));
    if (FAILED(hr) || !video) {
        recorder::logPlain("Err: Query VideoWindow hr = %x\r\n", unsigned(hr));
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    // Edges become position and size: {10, 20, 330, 260} is placed at 10, 20 with 320x240.
    const HRESULT result = video->SetWindowPosition(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    video->Release();
    return result;
}

void CxPreview::Close()
{
    if (m_pMediaControl)
        m_pMediaControl->Stop();
    SafeRelease(m_pCamera);
    Release();
}
