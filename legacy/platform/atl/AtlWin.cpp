#include "atl/AtlWin.h"

#include "win32/msg/MessageWindow.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <string>

LPCWSTR atlDefaultClassName(const void *classKey)
{
    static QMutex mutex;
    static QHash<const void *, std::wstring> names;
    QMutexLocker lock(&mutex);
    auto it = names.find(classKey);
    if (it == names.end())
        it = names.insert(classKey,
                          (QStringLiteral("ATL:") + QString::number(names.size() + 1, 16).toUpper().rightJustified(8, QLatin1Char('0')))
                              .toStdWString());
    return it->c_str();
}

CWindowImplRoot::CWindowImplRoot() = default;

CWindowImplRoot::~CWindowImplRoot()
{
    *m_alive = false;
    if (m_window) {
        // The derived object is gone: no map to send the closing messages to.
        qWarning() << "CWindowImpl: destroyed with its window still open";
        m_window->destroyWindow();
        m_window.reset();
    }
}

HWND CWindowImplRoot::Create(HWND parent, const RECT &rect, LPCWSTR windowName, DWORD style, DWORD exStyle, UINT,
                             LPVOID createParam)
{
    if (m_window)
        return 0;
    const QString cls = QString::fromWCharArray(windowClassName());
    const QString title = windowName ? QString::fromWCharArray(windowName) : QString();
    m_window = std::make_unique<win32::MessageWindow>(cls, title, [this](MSG *msg, LRESULT *result) {
        return dispatch(msg, result);
    });
    m_hWnd = m_window->hwnd();
    CREATESTRUCTW cs;
    cs.lpCreateParams = createParam;
    cs.hInstance = nullptr;
    cs.hwndParent = parent;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.dwExStyle = exStyle;
    const std::wstring clsText = cls.toStdWString();
    cs.lpszClass = clsText.c_str();
    if (::SendMessageW(m_hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return 0;
    }
    return m_hWnd;
}

BOOL CWindowImplRoot::DestroyWindow()
{
    if (!m_window || m_destroying)
        return FALSE;
    m_destroying = true;
    const HWND hwnd = m_hWnd;
    ::SendMessageW(hwnd, WM_DESTROY, 0, 0);
    ::SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    m_window->destroyWindow();
    if (m_depth > 0) {
        // Inside its own procedure: the object goes once the procedure has returned.
        win32::MessageWindow *window = m_window.release();
        window->deleteLater();
    } else {
        m_window.reset();
    }
    m_hWnd = 0;
    m_destroying = false;
    OnFinalMessage(hwnd);
    return TRUE;
}

void CWindowImplRoot::OnFinalMessage(HWND)
{
}

LRESULT CWindowImplRoot::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT CWindowImplRoot::DefWindowProc()
{
    return m_current ? DefWindowProc(m_current->message, m_current->wParam, m_current->lParam) : 0;
}

LRESULT CWindowImplRoot::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!ProcessWindowMessage(m_hWnd, msg, wParam, lParam, result, 0))
        result = DefWindowProc(msg, wParam, lParam);
    return result;
}

bool CWindowImplRoot::dispatch(MSG *msg, LRESULT *result)
{
    if (msg->message >= WM_USER && win32::senderProcessIdOfMessage() != win32::currentProcessId()) {
        qWarning() << "CWindowImpl: private message" << msg->message << "from another process refused";
        *result = 0;
        return true;
    }
    const MSG *outer = m_current;
    m_current = msg;
    ++m_depth;
    const std::shared_ptr<bool> alive = m_alive;
    *result = WindowProc(msg->message, msg->wParam, msg->lParam);
    if (!*alive)
        return true; // deleted by its own OnFinalMessage
    --m_depth;
    m_current = outer;
    return true;
}
