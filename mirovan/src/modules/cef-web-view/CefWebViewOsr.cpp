/*
 * Runs a browser that has no native window. createBrowser starts it with a BrowserHandlerOsr as
 * its client; the browser asks that handler for the view's size and hands it painted buffers,
 * which become the pixmap that paintEvent draws. Mouse events go the other way, from the widget to
 * the browser host. Painting and input stop once closing has begun, and the view sets its
 * m_closing flag before it asks the browser to close.
 */
#include "modules/cef-web-view/CefWebViewOsr.h"

#include "modules/cef-web-view/BrowserHandlerOsr.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>

BrowserHandlerOsr::BrowserHandlerOsr(CefWebView *view)
    : BrowserHandler(view)
{
    qDebug() << "BrowserHandlerOsr::BrowserHandlerOsr";
}

BrowserHandlerOsr::~BrowserHandlerOsr()
{
    qDebug() << "BrowserHandlerOsr::~BrowserHandlerOsr";
}

// Returning false lets the browser go on with its own closing steps.
bool BrowserHandlerOsr::DoClose(CefRefPtr<CefBrowser> browser)
{
    qDebug() << "BrowserHandlerOsr" << "BrowserHandlerOsr::DoClose" << browser->GetIdentifier();
    markClosing();
    return false;
}

void BrowserHandlerOsr::GetViewRect(CefRefPtr<CefBrowser>, CefRect &rect)
{
    // Without a usable view the rectangle stays as the browser passed it in.
    if (!web_view_ || m_closing)
        return;
    // The browser needs a non-empty rectangle, so each side is at least 1: a view of 0 x 300 is
    // reported as 1 x 300.
    rect = CefRect {0, 0, qMax(1, web_view_->width()), qMax(1, web_view_->height())};
}

// The changed rectangles are ignored: each call copies the whole buffer.
void BrowserHandlerOsr::OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t, const std::vector<CefRect> &,
                                const void *buffer, int width, int height)
{
    auto *view = qobject_cast<CefWebViewOsr *>(web_view_.data());
    if (!view || m_closing)
        return;
    // The buffer lasts for the call only: the frame keeps a copy, already in the pixmap's format
    // (premultiplied), so no conversion runs on Qt's thread pool (see QtBrowser::paintFrame).
    QImage image =
        QImage(static_cast<const uchar *>(buffer), width, height, QImage::Format_ARGB32_Premultiplied).copy();
    view->setFrame(QPixmap::fromImage(std::move(image)));
    // This only schedules a repaint, so several frames that arrive before the next paint event
    // cost one draw, of the newest.
    view->update();
}

void BrowserHandlerOsr::OnCursorChange(CefRefPtr<CefBrowser>, cef_cursor_type_t type)
{
    if (!web_view_ || m_closing)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (type) {
    case CT_CROSS: shape = Qt::CrossCursor; break;
    case CT_HAND: shape = Qt::PointingHandCursor; break;
    case CT_IBEAM: shape = Qt::IBeamCursor; break;
    case CT_WAIT: shape = Qt::WaitCursor; break;
    case CT_HELP: shape = Qt::WhatsThisCursor; break;
    case CT_NOTALLOWED: shape = Qt::ForbiddenCursor; break;
    // Cursor types without a case above keep the arrow.
    default: break;
    }
    web_view_->setCursor(shape);
}

CefWebViewOsr::CefWebViewOsr(QWidget *parent)
    : CefWebView(parent)
{
    qDebug() << "CefWebViewOsr::CefWebViewOsr";
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("CefWebViewOsr"));
}

CefWebViewOsr::~CefWebViewOsr()
{
    qDebug() << "CefWebViewOsr::~CefWebViewOsr";
    // After closeEvent the flag is already set, so the browser is not asked to close a second
    // time.
    if (m_browser && !m_closing) {
        m_closing = true;
        m_browser->GetHost()->TryCloseBrowser();
    }
}

void CefWebViewOsr::createBrowser()
{
    qDebug() << "CefWebViewOsr::createBrowser";
    CefRefPtr<BrowserHandlerOsr> handler = new BrowserHandlerOsr(this);
    CefWindowInfo info;
    info.SetAsWindowless(nullptr);
    CefBrowserSettings settings;
    settings.windowless_frame_rate = 60;
    // A zero alpha makes the page background transparent where the page paints none.
    settings.background_color = 0;
    setBrowser(CefBrowserHost::CreateBrowserSync(info, handler.get(), CefString(), settings, injectInfo(), nullptr));
}

// Only swaps the reference: a windowless browser has no child window to fit into the view.
void CefWebViewOsr::setBrowser(CefRefPtr<CefBrowser> browser)
{
    if (browser != m_browser)
        m_browser = browser;
}

void CefWebViewOsr::paintEvent(QPaintEvent *)
{
    if (m_closing || m_frame.isNull())
        return;
    QPainter painter(this);
    // Source mode replaces the target pixels, alpha included, so transparent parts of the page do
    // not blend with what was drawn before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The frame is scaled to the widget: after a resize from 800 to 1000 pixels wide, the old
    // frame is stretched until a new one arrives.
    painter.drawPixmap(rect(), m_frame);
}

void CefWebViewOsr::resizeEvent(QResizeEvent *)
{
    // This makes the browser ask GetViewRect for the new size and paint again.
    if (m_browser && !m_closing)
        m_browser->GetHost()->WasResized();
}

// Compares the whole button set, so left and right held together match no case and give 0.
uint32_t CefWebViewOsr::moveModifiers(Qt::MouseButtons buttons, bool wheel)
{
    if (buttons == Qt::LeftButton)
        return wheel ? 0 : EVENTFLAG_LEFT_MOUSE_BUTTON;
    if (buttons == Qt::RightButton)
        return EVENTFLAG_RIGHT_MOUSE_BUTTON;
    if (buttons == Qt::MiddleButton)
        return EVENTFLAG_MIDDLE_MOUSE_BUTTON;
    return 0;
}

void CefWebViewOsr::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_browser || m_closing)
        return;
    CefMouseEvent mouse;
    mouse.x = event->x();
    mouse.y = event->y();
    mouse.modifiers = moveModifiers(event->buttons(), false);
    m_browser->GetHost()->SendMouseMoveEvent(mouse, false);
}

// Press and release are both sent with a click count of 1 and no modifier flags. A double click's
// second press also comes through here, as Qt's default handler passes it to mousePressEvent.
void CefWebViewOsr::sendClick(QMouseEvent *event, bool up)
{
    if (!m_browser || m_closing)
        return;
    cef_mouse_button_type_t type;
    switch (event->button()) {
    case Qt::LeftButton: type = MBT_LEFT; break;
    case Qt::RightButton: type = MBT_RIGHT; break;
    case Qt::MiddleButton: type = MBT_MIDDLE; break;
    default: return; // other buttons have no browser button
    }
    CefMouseEvent mouse;
    mouse.x = event->x();
    mouse.y = event->y();
    m_browser->GetHost()->SendMouseClickEvent(mouse, type, up, 1);
}

void CefWebViewOsr::mousePressEvent(QMouseEvent *event) { sendClick(event, false); }
void CefWebViewOsr::mouseReleaseEvent(QMouseEvent *event) { sendClick(event, true); }

void CefWebViewOsr::wheelEvent(QWheelEvent *event)
{
    if (!m_browser || m_closing)
        return;
    CefMouseEvent mouse;
    // The cast drops the fraction: 10.7 becomes 10.
    mouse.x = static_cast<int>(event->position().x());
    mouse.y = static_cast<int>(event->position().y());
    mouse.modifiers = moveModifiers(event->buttons(), true);
    m_browser->GetHost()->SendMouseWheelEvent(mouse, event->angleDelta().x(), event->angleDelta().y());
}

// Closing takes two rounds. The first close event is ignored, so the widget stays while the
// browser shuts down; a later one finds m_closing set and passes, since a close event is accepted
// by default.
void CefWebViewOsr::closeEvent(QCloseEvent *event)
{
    qDebug() << "CefWebViewOsr::closeEvent" << m_closing;
    if (!m_browser || m_closing)
        return;
    event->ignore();
    m_closing = true;
    m_browser->GetHost()->TryCloseBrowser();
}
