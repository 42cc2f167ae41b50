#include "WindowWnd.h"

#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace update {

// The widget behind a CWindowWnd: Qt's events become the window procedure's messages.
class WindowSurface : public QWidget
{
public:
    explicit WindowSurface(CWindowWnd *owner) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_owner(owner)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void release() { m_owner = nullptr; }

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        if (!m_owner || eventType != "windows_generic_MSG")
            return false;
        // Only this process talks to its window; another program's post is no download result.
        if (win32::senderProcessIdOfMessage() != win32::currentProcessId())
            return true;
        const MSG *msg = static_cast<MSG *>(message);
        *result = long(m_owner->windowProc(msg->message, msg->wParam, msg->lParam));
        return true;
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_owner)
            return;
        QPainter painter(this);
        m_owner->m_painter = &painter;
        m_owner->windowProc(WM_PAINT, 0, 0);
        if (m_owner)
            m_owner->m_painter = nullptr;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_owner)
            m_owner->windowProc(WM_MOUSEMOVE, 0, MAKELPARAM(event->pos().x(), event->pos().y()));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The hit test in client coordinates; the caption moves the window.
        if (m_owner && event->button() == Qt::LeftButton
            && m_owner->windowProc(WM_NCHITTEST, 0, MAKELPARAM(event->pos().x(), event->pos().y())) == HTCAPTION
            && windowHandle())
            windowHandle()->startSystemMove();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_owner && event->button() == Qt::LeftButton)
            m_owner->windowProc(WM_LBUTTONUP, 0, MAKELPARAM(event->pos().x(), event->pos().y()));
    }
    void closeEvent(QCloseEvent *event) override
    {
        // The window manager's close is WM_CLOSE; the object decides.
        event->ignore();
        if (m_owner)
            m_owner->windowProc(WM_CLOSE, 0, 0);
    }

private:
    CWindowWnd *m_owner;
};

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd()
{
    releaseWidget();
    QCoreApplication::exit(0);
}

QWidget *CWindowWnd::widget() const
{
    return m_widget.data();
}

HWND CWindowWnd::create(DWORD, const wchar_t *caption, DWORD style, int x, int y, int cx, int cy)
{
    auto *surface = new WindowSurface(this);
    m_widget = surface;
    surface->setWindowTitle(QString::fromWCharArray(caption));
    surface->setGeometry(x, y, cx, cy);
    surface->setFixedSize(cx, cy);
    m_hwnd = win32::registerWindow(surface, QString::fromWCharArray(className()));
    if (!m_hwnd) {
        delete surface;
        return 0;
    }
    handleMessage(WM_CREATE, 0, 0);
    if (m_widget && (style & WS_VISIBLE))
        surface->show();
    return m_hwnd;
}

void CWindowWnd::centerWindow()
{
    if (!m_widget)
        return;
    // The screen nearest to the window, as a window placed off every screen still has one.
    const QPoint centre = m_widget->geometry().center();
    QScreen *screen = nullptr;
    int best = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const int dx = std::max({g.left() - centre.x(), 0, centre.x() - g.right()});
        const int dy = std::max({g.top() - centre.y(), 0, centre.y() - g.bottom()});
        const int distance = dx * dx + dy * dy;
        if (!screen || distance < best) {
            screen = s;
            best = distance;
        }
    }
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    QRect r(QPoint(0, 0), m_widget->size());
    r.moveCenter(work.center());
    if (r.left() < work.left())
        r.moveLeft(work.left());
    else if (r.right() > work.right())
        r.moveRight(work.right());
    if (r.top() < work.top())
        r.moveTop(work.top());
    else if (r.bottom() > work.bottom())
        r.moveBottom(work.bottom());
    m_widget->move(r.topLeft());
}

void CWindowWnd::showWindow(int command)
{
    if (m_widget && command != 0)
        m_widget->show();
    else if (m_widget)
        m_widget->hide();
}

LRESULT CWindowWnd::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        onCreated();
        setIcons();
        return 0;
    }
    return defWindowProc(msg, wParam, lParam);
}

LRESULT CWindowWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return handleMessage(msg, wParam, lParam);
}

LRESULT CWindowWnd::defWindowProc(UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_CLOSE) {
        destroyWindow();
        return 0;
    }
    if (msg == WM_NCHITTEST)
        return HTCLIENT;
    return 0;
}

void CWindowWnd::releaseWidget()
{
    if (auto *surface = static_cast<WindowSurface *>(m_widget.data())) {
        surface->release();
        win32::unregisterWindow(surface);
        surface->hide();
        // Deleted later: this may run inside one of its own events.
        surface->deleteLater();
    }
    m_widget = nullptr;
    m_hwnd = 0;
}

void CWindowWnd::destroyWindow()
{
    // WM_NCDESTROY: the handle is forgotten, then the object goes.
    releaseWidget();
    onFinalMessage();
}

void CWindowWnd::setIcons()
{
    if (m_widget)
        m_widget->setWindowIcon(QIcon(QStringLiteral(":/update/104.png")));
}

void CWindowWnd::invalidateRect(const RECT *rect, bool)
{
    if (!m_widget)
        return;
    if (rect)
        m_widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        m_widget->update();
}

void CWindowWnd::postMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_hwnd)
        win32::PostMessage(m_hwnd, msg, wParam, lParam);
}

RECT CWindowWnd::clientRect() const
{
    return m_widget ? RECT{0, 0, m_widget->width(), m_widget->height()} : RECT{};
}

} // namespace update
