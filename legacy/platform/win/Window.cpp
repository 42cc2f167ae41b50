/*
 * Runs Win32-style windows on Qt widgets. CreateWindowExW looks up a registered class, makes a
 * HostWidget and registers it for a handle; the widget then turns Qt events into messages for its
 * window procedure, which can pass what it does not handle to DefWindowProcW. The other window
 * calls find the widget again through hostOf. The class table, focus, capture and font resolver
 * are plain process-wide variables, so these calls belong on the GUI thread. A destroyed window is
 * first marked dead and unregistered, and its widget is deleted later from the event loop.
 */
#include "win/Window.h"

#include "win/DeviceContext.h"
#include "win32/LastError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <map>
#include <string>


namespace {

struct ClassEntry
{
    WNDCLASSEXW wc;
    // The table's own copy of the name. RegisterClassExW nulls the pointer in wc, since the
    // caller's text may not outlive the call, and GetClassInfoExW points it at this copy.
    std::wstring name;
};

QHash<QString, ClassEntry> &classes()
{
    // Built on first use, so a class registered while other files' globals are being constructed
    // still finds the table ready.
    static QHash<QString, ClassEntry> table;
    return table;
}

QString key(LPCWSTR name)
{
    // Lower case makes class names match as on Windows: "EDIT" and "Edit" are both filed under
    // "edit".
    return name ? QString::fromWCharArray(name).toLower() : QString();
}

// The widget of one window: turns Qt's events into messages to the window procedure.
class HostWidget : public QWidget
{
public:
    HostWidget(QWidget *parent, Qt::WindowFlags flags)
        : QWidget(parent, flags)
    {
        // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would
        // be missing for hovering. WA_NoSystemBackground keeps Qt from filling the area before the
        // procedure paints it.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    HWND hwnd = 0;
    // The current procedure, which SetWindowLongPtrW may replace at any time; null makes call
    // answer 0.
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    // Holds the bits given at creation or through SetWindowLongPtrW; EnableWindow keeps
    // WS_DISABLED in it up to date.
    DWORD style = 0;
    LONG_PTR userData = 0;
    bool dead = false; // after WM_NCDESTROY
    // Armed by TrackMouseEvent for a single WM_MOUSELEAVE.
    bool trackLeave = false;
    // Non-null only while paintEvent is sending WM_PAINT; BeginPaint fails at any other time.
    QPainter *paintPainter = nullptr;
    // Layering.
    bool colorKeyed = false;
    // Kept as 0x00RRGGBB with no alpha bits, ready to compare with a masked pixel.
    QRgb colorKey = 0;
    QImage layeredPicture; // set by UpdateLayeredWindow: painted instead of WM_PAINT

    // A window made layered after its creation: the screen shows its transparent pixels only
    // when the native window has an alpha channel, which a top-level one gets when made anew.
    void becomeLayered()
    {
        if (testAttribute(Qt::WA_TranslucentBackground))
            return;
        setAttribute(Qt::WA_TranslucentBackground);
        QWindow *native = isWindow() ? windowHandle() : nullptr;
        // With no native window yet, the attribute is enough: it is read when that window is made.
        if (!native || !native->handle())
            return;
        // Destroying the native window and showing the widget again makes a new one with alpha. A
        // visible window's procedure therefore sees WM_SHOWWINDOW with FALSE and then TRUE; a
        // hidden one gets its new native window when it is next shown.
        const bool shown = isVisible();
        hide();
        native->destroy();
        if (shown)
            show();
    }

    LRESULT call(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // Enters the procedure directly. A dead window must not reach it any more, since the
        // program may have freed its data in WM_NCDESTROY.
        if (dead || !proc)
            return 0;
        return proc(hwnd, msg, wParam, lParam);
    }
    // Through the message layer, so that the procedure sees this process as the sender.
    LRESULT send(UINT msg, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(hwnd, msg, wParam, lParam); }

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        // Returning false leaves the event to Qt; returning true below means the procedure's
        // answer is final and Qt does nothing more with the message.
        if (eventType != "windows_generic_MSG" || dead)
            return false;
        const MSG *msg = static_cast<MSG *>(message);
        *result = long(call(msg->message, msg->wParam, msg->lParam));
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        // A picture from UpdateLayeredWindow stands in for WM_PAINT altogether. Source mode copies
        // its alpha as it is; the default mode would blend it over what is there, and transparent
        // pixels would leave the old picture visible.
        if (!layeredPicture.isNull()) {
            QPainter painter(this);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, layeredPicture);
            return;
        }
        if (!colorKeyed) {
            // The painter lives in this frame and the send returns only after the procedure is
            // done, so paintPainter is set just around it. Left set, it would give BeginPaint a
            // pointer to a painter that is gone.
            QPainter painter(this);
            paintPainter = &painter;
            send(WM_PAINT, 0, 0);
            paintPainter = nullptr;
            return;
        }
        // The window paints into a picture whose key-coloured pixels are then cleared.
        QImage picture(size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; what the procedure does not paint has to come out
        // transparent.
        picture.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixels are changed directly below.
            QPainter painter(&picture);
            paintPainter = &painter;
            send(WM_PAINT, 0, 0);
            paintPainter = nullptr;
        }
        // The alpha byte is masked off for the comparison. With the key 0xFF00FF, the pixel
        // 0xFFFF00FF becomes 0, fully transparent, while 0xFFFF00FE, one step off in blue, stays.
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == colorKey)
                    line[x] = 0;
        }
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
    }
    void resizeEvent(QResizeEvent *) override
    {
        const WPARAM kind = isMaximized() ? SIZE_MAXIMIZED : (isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED);
        // The client width goes in the low word and the height in the high one: 300 by 200 arrives
        // as 0x00C8012C.
        send(WM_SIZE, kind, MAKELPARAM(width(), height()));
    }
    void moveEvent(QMoveEvent *) override { send(WM_MOVE, 0, MAKELPARAM(x(), y())); }
    void showEvent(QShowEvent *) override { send(WM_SHOWWINDOW, TRUE, 0); }
    void hideEvent(QHideEvent *) override
    {
        // destroyHost hides the widget after WM_NCDESTROY; this check keeps WM_SHOWWINDOW from
        // following the window's last message.
        if (!dead)
            send(WM_SHOWWINDOW, FALSE, 0);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // The procedure decides: DefWindowProc destroys the window.
        event->ignore();
        send(WM_CLOSE, 0, 0);
    }
    void focusInEvent(QFocusEvent *) override { send(WM_SETFOCUS, 0, 0); }
    void focusOutEvent(QFocusEvent *) override { send(WM_KILLFOCUS, 0, 0); }
    void changeEvent(QEvent *event) override
    {
        // Only a top-level window reports activation; child widgets take no part in it.
        if (event->type() == QEvent::ActivationChange && isWindow())
            send(WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
        QWidget::changeEvent(event);
    }

    static WPARAM keyState(const QMouseEvent *e)
    {
        WPARAM s = 0;
        // buttons() is the state after the event, so a press includes its own button and a release
        // no longer does.
        if (e->buttons() & Qt::LeftButton)
            s |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton)
            s |= MK_RBUTTON;
        if (e->buttons() & Qt::MiddleButton)
            s |= MK_MBUTTON;
        if (e->modifiers() & Qt::ShiftModifier)
            s |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier)
            s |= MK_CONTROL;
        return s;
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        const LPARAM at = MAKELPARAM(e->pos().x(), e->pos().y());
        // A top-level window is frameless here, so the procedure says through WM_NCHITTEST which
        // part was hit, in screen coordinates. An answer of HTCAPTION lets the user drag a title
        // bar the program draws itself, and then no WM_LBUTTONDOWN follows. Right and middle
        // presses and child windows skip the question.
        if (e->button() == Qt::LeftButton && isWindow()) {
            const QPoint g = e->globalPos();
            const LRESULT hit = send(WM_NCHITTEST, 0, MAKELPARAM(g.x(), g.y()));
            if (hit != HTCLIENT) {
                // The frame's: the window system moves or sizes the window where it can.
                send(WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(g.x(), g.y()));
                startSystemGesture(hit);
                return;
            }
        }
        if (e->button() == Qt::LeftButton)
            send(WM_LBUTTONDOWN, keyState(e), at);
        else if (e->button() == Qt::RightButton)
            send(WM_RBUTTONDOWN, keyState(e), at);
        else if (e->button() == Qt::MiddleButton)
            send(WM_MBUTTONDOWN, keyState(e), at);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        const LPARAM at = MAKELPARAM(e->pos().x(), e->pos().y());
        // Qt delivers the second press of a double click only as this event. Other buttons are
        // passed on as an ordinary press, and so is the left one when the class lacks CS_DBLCLKS;
        // otherwise every second quick click would be lost.
        if (e->button() != Qt::LeftButton)
            return mousePressEvent(e);
        send((classStyle & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, keyState(e), at);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const LPARAM at = MAKELPARAM(e->pos().x(), e->pos().y());
        if (e->button() == Qt::LeftButton)
            send(WM_LBUTTONUP, keyState(e), at);
        else if (e->button() == Qt::RightButton)
            send(WM_RBUTTONUP, keyState(e), at);
        else if (e->button() == Qt::MiddleButton)
            send(WM_MBUTTONUP, keyState(e), at);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // As on Windows, the window may pick the cursor before it sees the move.
        send(WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        send(WM_MOUSEMOVE, keyState(e), MAKELPARAM(e->pos().x(), e->pos().y()));
    }
    void leaveEvent(QEvent *) override
    {
        if (trackLeave) {
            // Cleared before the send, so the procedure can ask for the next leave from within
            // WM_MOUSELEAVE.
            trackLeave = false;
            send(WM_MOUSELEAVE, 0, 0);
        }
    }
    void wheelEvent(QWheelEvent *e) override
    {
        const QPoint g = e->globalPosition().toPoint();
        // The wheel step is in the high word as a signed 16-bit value and the position is in
        // screen coordinates. One notch towards the user, -120, arrives as 0xFF880000.
        send(WM_MOUSEWHEEL, MAKEWPARAM(0, e->angleDelta().y()), MAKELPARAM(g.x(), g.y()));
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (const UINT vk = virtualKey(e))
            send(WM_KEYDOWN, vk, 1);
        // Characters follow the key message, one WM_CHAR for each UTF-16 unit. Control characters
        // other than return, backspace and tab are dropped, so Ctrl+C, whose text is 0x03, sends
        // only its WM_KEYDOWN.
        for (const QChar c : e->text()) {
            if (c.unicode() >= 0x20 || c == QLatin1Char('\r') || c == QLatin1Char('\b') || c == QLatin1Char('\t'))
                send(WM_CHAR, c.unicode(), 1);
        }
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (const UINT vk = virtualKey(e))
            send(WM_KEYUP, vk, LPARAM(0xC0000001));
    }

private:
    static UINT virtualKey(const QKeyEvent *e)
    {
        static const std::map<int, UINT> keys = {
            {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
            {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
            {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
            {Qt::Key_Down, VK_DOWN},      {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Shift, VK_SHIFT},
            {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_F4, VK_F4},
        };
        const auto it = keys.find(e->key());
        if (it != keys.end())
            return it->second;
        // Qt's codes for digits and capital letters are their ASCII codes, and so are the Windows
        // virtual keys: Key_A is 0x41 in both. A key outside this range and the table gives 0, and
        // the callers then send no key message.
        if ((e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) || (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z))
            return UINT(e->key());
        return 0;
    }

    bool startSystemGesture(LRESULT hit)
    {
        // There is no native window to move or size before the widget has been shown or given one
        // of its own.
        QWindow *w = windowHandle();
        if (!w)
            return false;
        if (hit == HTCAPTION)
            return w->startSystemMove();
        Qt::Edges edges;
        switch (hit) {
        case HTLEFT: edges = Qt::LeftEdge; break;
        case HTRIGHT: edges = Qt::RightEdge; break;
        case HTTOP: edges = Qt::TopEdge; break;
        case HTBOTTOM: edges = Qt::BottomEdge; break;
        case HTTOPLEFT: edges = Qt::TopEdge | Qt::LeftEdge; break;
        case HTTOPRIGHT: edges = Qt::TopEdge | Qt::RightEdge; break;
        case HTBOTTOMLEFT: edges = Qt::BottomEdge | Qt::LeftEdge; break;
        case HTBOTTOMRIGHT: edges = Qt::BottomEdge | Qt::RightEdge; break;
        default: return false;
        }
        return w->startSystemResize(edges);
    }
};

HostWidget *hostOf(HWND hwnd)
{
    // The cast gives null for a registered widget that is no HostWidget, so callers need only one
    // null check for a handle they cannot use.
    return dynamic_cast<HostWidget *>(win32::widgetOf(hwnd));
}

// The windows that SetFocus and SetCapture last took. destroyHost zeroes them, so neither names a
// window that is gone.
HWND g_focus = 0;
HWND g_capture = 0;

void destroyHost(HostWidget *host)
{
    // Children first, as on Windows.
    // HostWidget has no meta-object of its own: findChildren would take any widget for one.
    for (QObject *object : host->children()) {
        // Windows owned by this one are Qt children too, so pop-ups go down with their owner. One
        // already destroyed but not yet deleted is passed over.
        auto *child = dynamic_cast<HostWidget *>(object);
        if (child && !child->dead)
            destroyHost(child);
    }
    const HWND hwnd = host->hwnd;
    // Both messages go out while the window is still registered and alive, as send needs the
    // handle. Only then is it marked dead, unregistered and dropped from focus and capture. The
    // object itself remains: DestroyWindow deletes the outermost one later, and its children go
    // with it.
    host->send(WM_DESTROY, 0, 0);
    host->send(WM_NCDESTROY, 0, 0);
    host->dead = true;
    win32::unregisterWindow(host);
    if (g_focus == hwnd)
        g_focus = 0;
    if (g_capture == hwnd)
        g_capture = 0;
    host->hide();
}

} // namespace

QPainter *painterOfDC(HDC dc)
{
    return dc ? dc->painter : nullptr;
}

HDC createPainterDC(QPainter *painter)
{
    // The painter stays the caller's. BeginPaint passes one that lives in paintEvent's frame, so
    // such a DC must not be used once WM_PAINT has been handled.
    auto *dc = new QorDeviceContext; // freed by deletePainterDC
    dc->painter = painter;
    return dc;
}

void deletePainterDC(HDC dc)
{
    delete dc;
}

namespace {

legacy::FontResolver g_fontResolver = nullptr;
// Names the property on the line edit that keeps the handle given with WM_SETFONT, for WM_GETFONT
// to return.
constexpr const char *kFontHandleProperty = "qorFontHandle";

QLineEdit *lineEditOf(HWND hwnd)
{
    HostWidget *host = hostOf(hwnd);
    // Null until editProc has made the line edit in WM_NCCREATE, so each message case has to check
    // it.
    return host ? host->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Real typing goes through the window procedure first.
class EditKeyRelay : public QObject
{
public:
    // The line edit is the parent and deletes the filter with itself.
    EditKeyRelay(QLineEdit *edit, HWND hwnd) : QObject(edit), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A key turned into messages is swallowed by returning true, because editProc changes the
        // text itself when they arrive; if Qt handled the key as well, each letter would be typed
        // twice.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab) {
            const UINT vk = key->key() == Qt::Key_Backspace ? VK_BACK
                          : key->key() == Qt::Key_Escape  ? VK_ESCAPE
                          : key->key() == Qt::Key_Tab     ? VK_TAB
                                                          : VK_RETURN;
            ::SendMessageW(m_hwnd, WM_KEYDOWN, vk, 1);
            // Backspace sends no WM_CHAR, since editProc deletes on either message and would
            // remove two characters. The window is checked again because the WM_KEYDOWN may have
            // closed it, as Escape does in many dialogs.
            if (vk != VK_BACK && ::IsWindow(m_hwnd))
                ::SendMessageW(m_hwnd, WM_CHAR, vk == VK_ESCAPE ? 0x1B : (vk == VK_TAB ? 0x09 : 0x0D), 1);
            return true;
        }
        // Ctrl+C, for example, has the unprintable text 0x03 and so reaches QLineEdit as its copy
        // shortcut.
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return false; // arrows, selection and the like stay Qt's
        // The window is checked before each character, as handling the one before may have
        // destroyed it.
        for (const QChar c : key->text())
            if (::IsWindow(m_hwnd))
                ::SendMessageW(m_hwnd, WM_CHAR, c.unicode(), 1);
        return true;
    }

private:
    HWND m_hwnd;
};

// The procedure of the "Edit" class. A QLineEdit inside the host widget does the editing and holds
// the text, and each message is translated to a call on it. A program that subclasses the control
// sees keys first and passes them on here with CallWindowProcW.
LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HostWidget *host = hostOf(hwnd);
    QLineEdit *edit = lineEditOf(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        if (!host)
            return FALSE;
        const auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        edit = new QLineEdit(host); // owned by the window's widget
        edit->setFrame(false);
        edit->setGeometry(host->rect());
        // The first text is set before textChanged is connected, so creating the control sends the
        // parent no EN_UPDATE or EN_CHANGE.
        if (cs && cs->lpszName)
            edit->setText(QString::fromWCharArray(cs->lpszName));
        if (cs && (DWORD(cs->style) & ES_PASSWORD))
            edit->setEchoMode(QLineEdit::Password);
        if (cs && (DWORD(cs->style) & ES_READONLY))
            edit->setReadOnly(true);
        edit->installEventFilter(new EditKeyRelay(edit, hwnd));
        // The control id in the low word of wParam is 0, so a parent tells its edit controls apart
        // by the handle in lParam. Typing and WM_SETTEXT both come through here.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd] {
            // Qt shows the text on its next paint, so EN_UPDATE still comes before it shows.
            if (const HWND parent = ::GetParent(hwnd))
                ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(0, EN_UPDATE), LPARAM(hwnd));
            // The parent may have destroyed the control while handling EN_UPDATE, so the handle is
            // checked before it is used again.
            if (const HWND parent = ::IsWindow(hwnd) ? ::GetParent(hwnd) : 0)
                ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), LPARAM(hwnd));
        });
        edit->show();
        return TRUE;
    }
    case WM_SIZE:
        if (edit && host)
            edit->setGeometry(host->rect());
        return 0;
    case WM_SETFOCUS:
        // The line edit needs Qt's focus itself, or typed keys would stop at the host widget.
        if (edit)
            edit->setFocus();
        return 0;
    case WM_SETTEXT:
        if (!edit)
            return FALSE;
        edit->setText(lParam ? QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam)) : QString());
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Counted in wchar_t, as WM_GETTEXT copies. Where wchar_t has 32 bits, a character outside
        // the basic plane is 1 here though QString counts 2.
        return edit ? LRESULT(edit->text().toStdWString().size()) : 0;
    case WM_GETTEXT: {
        // The size in wParam includes the terminator, so 0 leaves no room even for that and would
        // wrap in the subtraction below. With "Hello" and a size of 4, n is 3: "Hel" and the
        // terminator are written and 3 is returned.
        if (!edit || !lParam || wParam == 0)
            return 0;
        const std::wstring t = edit->text().toStdWString();
        const size_t n = qMin<size_t>(t.size(), size_t(wParam) - 1);
        auto *out = reinterpret_cast<LPWSTR>(lParam);
        t.copy(out, n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_CHAR:
        // Return, tab and escape arrive here too but insert nothing. insert replaces a selection
        // and keeps to the length limit.
        if (edit && !edit->isReadOnly()) {
            if (wParam == VK_BACK)
                edit->backspace();
            else if (wParam >= 0x20)
                edit->insert(QString(QChar(char16_t(wParam))));
        }
        return 0;
    case WM_KEYDOWN:
        if (edit && wParam == VK_BACK && !edit->isReadOnly())
            edit->backspace();
        return 0;
    case WM_SETFONT: {
        QFont font;
        // A handle the resolver does not know, or a missing resolver, leaves both the font and the
        // remembered handle as they were.
        if (!edit || !g_fontResolver || !g_fontResolver(wParam, &font))
            return 0;
        edit->setProperty(kFontHandleProperty, QVariant::fromValue(quintptr(wParam)));
        edit->setFont(font);
        if (lParam)
            edit->update();
        return 0;
    }
    case WM_GETFONT:
        return edit ? LRESULT(edit->property(kFontHandleProperty).value<quintptr>()) : 0;
    case EM_LIMITTEXT:
        // 0 asks for the largest limit, 32767, which also caps bigger values before they are
        // narrowed to int.
        if (edit)
            edit->setMaxLength(wParam ? int(qMin<WPARAM>(wParam, 32767)) : 32767);
        return 0;
    case EM_SETREADONLY:
        if (edit)
            edit->setReadOnly(wParam != 0);
        return TRUE;
    case EM_SETMARGINS:
        if (edit) {
            // Only the sides named in wParam change. With both flags, an lParam of 0x00050003 sets
            // left 3 and right 5; EM_GETMARGINS returns them packed the same way.
            QMargins m = edit->textMargins();
            if (wParam & EC_LEFTMARGIN)
                m.setLeft(LOWORD(lParam));
            if (wParam & EC_RIGHTMARGIN)
                m.setRight(HIWORD(lParam));
            edit->setTextMargins(m);
        }
        return 0;
    case EM_GETMARGINS:
        return edit ? LRESULT(MAKELONG(edit->textMargins().left(), edit->textMargins().right())) : 0;
    case EM_SETSEL:
        if (edit) {
            // The casts bring back the sign of -1, which arrives as a huge unsigned wParam. A
            // negative start clears the selection and a negative end means the end of the text: 0
            // and -1 select everything, 2 and 5 select three characters from position 2.
            const int start = int(qint32(wParam));
            int end = int(qint32(lParam));
            if (start < 0) {
                edit->deselect();
                return 0;
            }
            if (end < 0)
                end = edit->text().size();
            edit->setSelection(start, end - start);
        }
        return 0;
    case EM_GETSEL: {
        if (!edit)
            return 0;
        // Without a selection both ends are the cursor position. A selection from 2 to 5 is
        // returned as 0x00050002, and either pointer may be null.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? start + edit->selectedText().size() : start;
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = DWORD(start);
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = DWORD(end);
        return MAKELONG(start, end);
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void registerSystemClasses()
{
    static bool done = false;
    if (done)
        return;
    // Runs at the head of the calls that register or look up classes, so "edit" is in the table
    // before any program class and a second registration of that name is refused.
    done = true;
    ClassEntry edit{WNDCLASSEXW{}, std::wstring(L"Edit")};
    edit.wc.lpfnWndProc = editProc;
    classes().insert(QStringLiteral("edit"), edit);
}

} // namespace

ATOM RegisterClassExW(const WNDCLASSEXW *wc)
{
    registerSystemClasses();
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName)
        return 0;
    const QString k = key(wc->lpszClassName);
    if (classes().contains(k))
        return 0; // ERROR_CLASS_ALREADY_EXISTS
    ClassEntry entry{*wc, std::wstring(wc->lpszClassName)};
    entry.wc.lpszClassName = nullptr;
    classes().insert(k, entry);
    // The size of the table after the insert, so at least 2 on success, as "edit" is already
    // there; callers can only test it against 0, because windows are created by class name.
    return ATOM(classes().size());
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW *wc)
{
    registerSystemClasses();
    const auto it = classes().constFind(key(className));
    if (it == classes().constEnd() || !wc)
        return FALSE;
    *wc = it->wc;
    // The pointer belongs to the class table and holds only while the class stays registered.
    wc->lpszClassName = it->name.c_str();
    return TRUE;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    return classes().remove(key(className)) > 0;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    registerSystemClasses();
    const auto it = classes().constFind(key(className));
    if (it == classes().constEnd()) {
        qWarning() << "CreateWindowExW: unknown window class" << key(className);
        return 0;
    }
    HostWidget *parentHost = parent ? hostOf(parent) : nullptr;
    // A parent has to be a HostWidget, since it becomes the Qt parent of the new one, whether as
    // container or as owner.
    if (parent && !parentHost) {
        qWarning() << "CreateWindowExW: the parent is no window of this thread";
        return 0;
    }
    // As User32 takes the pair, WS_CHILD with WS_POPUP is a pop-up owned by the parent.
    const bool child = (style & WS_CHILD) && !(style & WS_POPUP) && parentHost;
    Qt::WindowFlags flags = child ? Qt::Widget : (Qt::Window | Qt::FramelessWindowHint);
    // Pop-ups, tool windows and owned windows become Qt tool windows, which stay above their
    // parent. WS_CHILD with WS_POPUP and a parent therefore ends up here and not as an embedded
    // child.
    if (!child && ((exStyle & DWORD(win32::WS_EX_TOOLWINDOW)) || (style & WS_POPUP) || parentHost))
        flags = Qt::Tool | Qt::FramelessWindowHint;
    if (exStyle & DWORD(win32::WS_EX_TOPMOST))
        flags |= Qt::WindowStaysOnTopHint;
    auto *host = new HostWidget(parentHost, flags); // owned by its parent, or destroyed by DestroyWindow
    host->proc = it->wc.lpfnWndProc;
    host->classStyle = it->wc.style;
    host->style = style;
    const QString title = windowName ? QString::fromWCharArray(windowName) : QString();
    host->setWindowTitle(title);
    // The handle has to exist before the first message, because send addresses the window by it.
    // The extended style and geometry are set before that too, so the procedure finds them in
    // WM_NCCREATE.
    host->hwnd = win32::registerWindow(host, QString::fromStdWString(it->name));
    win32::SetWindowLongW(host->hwnd, win32::GWL_EXSTYLE, win32::LONG(exStyle));
    // Set before the native window exists, which saves the rebuilding that becomeLayered has to do
    // later.
    if (exStyle & DWORD(win32::WS_EX_LAYERED))
        host->setAttribute(Qt::WA_TranslucentBackground);
    host->setGeometry(x, y, qMax(0, width), qMax(0, height));

    // Lives in this frame: the procedure may read it, and lpCreateParams in particular, only while
    // handling WM_NCCREATE and WM_CREATE.
    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = it->name.c_str();
    cs.dwExStyle = exStyle;
    const HWND hwnd = host->hwnd;
    // The procedure may destroy its own window while handling a creation message. The guard turns
    // null if the widget has been deleted, and dead tells that it is destroyed but still waiting
    // for deletion, so both are tested after each message.
    QPointer<HostWidget> guard(host);
    if (!host->send(WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) && guard && host->proc) {
        // A procedure that does not handle WM_NCCREATE gets DefWindowProc's TRUE.
    }
    if (!guard || host->dead)
        return 0;
    // -1 refuses the window. It is then destroyed in the usual way, so the procedure still gets
    // WM_DESTROY and WM_NCDESTROY to free what it made.
    if (host->send(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!guard || host->dead)
        return 0;
    // Applied after WM_CREATE, so the procedure has set up its data before it sees WM_SHOWWINDOW,
    // WM_SIZE or WM_PAINT from showing.
    if (style & WS_DISABLED)
        host->setEnabled(false);
    if (style & WS_VISIBLE)
        host->show();
    else if (child)
        host->hide(); // else Qt shows it with its parent, where User32 keeps it hidden
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    HostWidget *host = hostOf(hwnd);
    // A second call for a window already destroyed changes nothing and returns FALSE.
    if (!host || host->dead)
        return FALSE;
    destroyHost(host);
    // The call often comes from the window's own procedure, as with WM_CLOSE in DefWindowProcW,
    // with an event handler of this widget still running. Deleting it at once would pull the
    // object from under that handler.
    host->deleteLater();
    return TRUE;
}

namespace {
// SC_SIZE's low bits name the edge (WMSZ_LEFT 1 .. WMSZ_BOTTOMRIGHT 8); 0 sizes from the bottom right.
Qt::Edges sizingEdges(WPARAM edge)
{
    switch (edge) {
    case WMSZ_LEFT: return Qt::LeftEdge;
    case WMSZ_RIGHT: return Qt::RightEdge;
    case WMSZ_TOP: return Qt::TopEdge;
    case WMSZ_TOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case WMSZ_TOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case WMSZ_BOTTOM: return Qt::BottomEdge;
    case WMSZ_BOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    default: return Qt::BottomEdge | Qt::RightEdge;
    }
}
} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HostWidget *host = hostOf(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_RBUTTONUP: {
        // As on Windows, an unhandled right release asks the window for its context menu, at the
        // pointer in screen coordinates.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(hwnd, &pt);
        ::SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCHITTEST:
        // This answer makes mousePressEvent treat the press as an ordinary client click.
        return HTCLIENT;
    case WM_SYSCOMMAND:
        if (!host)
            return 0;
        // The low four bits carry a detail and not the command: 0xF012, a caption drag, becomes
        // 0xF010, SC_MOVE. For SC_SIZE those bits name the edge.
        switch (wParam & 0xFFF0) {
        // Posted and not sent, so the caller returns before the window closes.
        case SC_CLOSE:
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            host->showMinimized();
            break;
        case SC_MAXIMIZE:
            host->showMaximized();
            break;
        case SC_RESTORE:
            host->showNormal();
            break;
        case SC_MOVE:
            if (host->windowHandle())
                host->windowHandle()->startSystemMove();
            break;
        case SC_SIZE:
            if (host->windowHandle())
                host->windowHandle()->startSystemResize(sizingEdges(wParam & 0xF));
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Used by subclassing code to pass a message to the procedure that SetWindowLongPtrW returned.
    // The call is direct, so the message does not go through the window's current procedure again.
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(host->proc);
    case GWLP_USERDATA: return host->userData;
    case GWL_STYLE: return LONG_PTR(host->style);
    // The extended style is kept by the window-message layer; the other values live in the widget.
    case GWL_EXSTYLE_INDEX: return win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE);
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // The next message already goes to the new procedure. The old one is returned so that the
        // program can call it through CallWindowProcW and put it back later.
        previous = reinterpret_cast<LONG_PTR>(host->proc);
        host->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        previous = host->userData;
        host->userData = value;
        break;
    case GWL_STYLE:
        previous = LONG_PTR(host->style);
        host->style = DWORD(value);
        break;
    case GWL_EXSTYLE_INDEX:
        previous = win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE, win32::LONG(value));
        // Only the step from not layered to layered needs a native window with alpha; previous
        // still holds the old extended style here.
        if ((value & win32::WS_EX_LAYERED) && !(previous & win32::WS_EX_LAYERED))
            host->becomeLayered();
        break;
    default:
        break;
    }
    return previous;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return FALSE;
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The procedure may change any of these before they take effect, for instance to snap x to
        // a screen edge, so all are read back after the send.
        WINDOWPOS pos;
        pos.hwnd = hwnd;
        pos.hwndInsertAfter = insertAfter;
        pos.x = x;
        pos.y = y;
        pos.cx = cx;
        pos.cy = cy;
        pos.flags = flags;
        host->send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        // Looked up again, as the procedure may have destroyed the window meanwhile.
        host = hostOf(hwnd);
        if (!host || host->dead)
            return FALSE;
        insertAfter = pos.hwndInsertAfter;
        x = pos.x;
        y = pos.y;
        cx = pos.cx;
        cy = pos.cy;
        flags = pos.flags;
    }
    if (!(flags & SWP_NOMOVE))
        host->move(x, y);
    if (!(flags & SWP_NOSIZE))
        host->resize(qMax(0, cx), qMax(0, cy));
    if (!(flags & SWP_NOZORDER) && host->isWindow()) {
        const win32::LONG ex = win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE);
        if (insertAfter == HWND_TOPMOST)
            win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE, ex | win32::WS_EX_TOPMOST);
        else if (insertAfter == HWND_NOTOPMOST)
            win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE, ex & ~win32::WS_EX_TOPMOST);
        host->raise();
    }
    if (flags & SWP_SHOWWINDOW)
        host->show();
    if (flags & SWP_HIDEWINDOW)
        host->hide();
    return TRUE;
}

HWND GetParent(HWND hwnd)
{
    HostWidget *host = hostOf(hwnd);
    // An owner is the Qt parent of its pop-ups, so this returns the owner for them as well as the
    // container of a child window.
    auto *parent = host ? dynamic_cast<HostWidget *>(host->parentWidget()) : nullptr;
    return parent && !parent->dead ? parent->hwnd : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return FALSE;
    // As on Windows, the result tells whether the window was disabled before the call, not whether
    // the call worked.
    const bool wasDisabled = !host->isEnabled();
    host->setEnabled(enable != FALSE);
    host->style = enable ? (host->style & ~WS_DISABLED) : (host->style | WS_DISABLED);
    // Qt disables a widget's windows with it; User32 leaves the windows it owns as they were (a
    // modal dialog takes the clicks its disabled owner refuses).
    if (!enable) {
        for (HostWidget *owned : host->findChildren<HostWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (owned->isWindow() && !(owned->style & WS_DISABLED))
                owned->setEnabled(true);
        }
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    HostWidget *host = hostOf(hwnd);
    return host && host->isEnabled();
}

HWND SetFocus(HWND hwnd)
{
    const HWND previous = g_focus;
    if (hwnd == previous)
        return previous;
    HostWidget *next = hwnd ? hostOf(hwnd) : nullptr;
    if (hwnd && !next)
        return 0;
    // Changed before the messages go out, so a procedure that calls GetFocus while handling
    // WM_KILLFOCUS already gets the new window. Each message names the other window in wParam, and
    // a handle of 0 only takes the focus away.
    g_focus = hwnd;
    if (HostWidget *old = previous ? hostOf(previous) : nullptr)
        old->send(WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (next) {
        next->send(WM_SETFOCUS, WPARAM(previous), 0);
        // Qt's own focus follows without a second pair of messages.
        const QSignalBlocker block(next);
        next->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

HWND GetFocus()
{
    return g_focus;
}

HWND SetCapture(HWND hwnd)
{
    const HWND previous = g_capture;
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return previous;
    g_capture = hwnd;
    // With the mouse grabbed, Qt keeps sending moves and releases to this widget when the pointer
    // is outside it, which dragging relies on.
    host->grabMouse();
    return previous;
}

BOOL ReleaseCapture()
{
    if (HostWidget *host = g_capture ? hostOf(g_capture) : nullptr) {
        host->releaseMouse();
        const HWND was = g_capture;
        // Cleared before the send, so GetCapture answers 0 inside WM_CAPTURECHANGED and a nested
        // ReleaseCapture sends no second message.
        g_capture = 0;
        host->send(WM_CAPTURECHANGED, 0, 0);
        (void)was;
    }
    g_capture = 0;
    return TRUE;
}

HWND GetCapture()
{
    return g_capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT *track)
{
    HostWidget *host = track ? hostOf(track->hwndTrack) : nullptr;
    if (!host)
        return FALSE;
    // A request without TME_LEAVE, or one with TME_CANCEL, disarms it.
    host->trackLeave = (track->dwFlags & TME_LEAVE) && !(track->dwFlags & TME_CANCEL);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return FALSE;
    // QRect built from two points includes both corners, so RECT's outer edges go down by one: 10
    // to 20 becomes 10 to 19, still ten pixels wide. The repaint is only queued here.
    if (rect)
        host->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        host->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return FALSE;
    // Paints before returning, so the procedure gets WM_PAINT from inside this call when the
    // window is visible.
    host->repaint();
    return TRUE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return FALSE;
    host->setWindowTitle(text ? QString::fromWCharArray(text) : QString());
    return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL invert)
{
    HostWidget *host = hostOf(hwnd);
    if (!host)
        return FALSE;
    if (invert)
        QApplication::alert(host->window(), 1000);
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size)
{
    HostWidget *host = hostOf(hwnd);
    if (!host || !buffer || size <= 0)
        return 0;
    const std::wstring t = host->windowTitle().toStdWString();
    // One place is kept for the terminator: a buffer of 4 takes three characters and returns 3.
    const int n = qMin(int(t.size()), size - 1);
    t.copy(buffer, size_t(n));
    buffer[n] = 0;
    return n;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint)
{
    HostWidget *host = hostOf(hwnd);
    // Works only inside a WM_PAINT that paintEvent sent, since the painter exists just then. The
    // paint rectangle is always the whole client area, whatever part was invalidated.
    if (!host || !paint || !host->paintPainter)
        return nullptr;
    paint->hdc = createPainterDC(host->paintPainter);
    paint->fErase = FALSE;
    paint->rcPaint = RECT{0, 0, host->width(), host->height()};
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT *paint)
{
    // Frees the DC made by BeginPaint; the painter behind it ends in paintEvent.
    if (paint)
        deletePainterDC(paint->hdc);
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags)
{
    HostWidget *host = hostOf(hwnd);
    if (!host) {
        win32::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE) & win32::WS_EX_LAYERED)) {
        win32::SetLastError(ERROR_INVALID_PARAMETER); // not a layered window
        return FALSE;
    }
    // Without LWA_COLORKEY the next paint goes straight to the window again. The key is turned
    // into the order paintEvent compares: 0x000080FF, red 255 and green 128, is stored as
    // 0xFF8000.
    host->colorKeyed = (flags & LWA_COLORKEY) != 0;
    // COLORREF is BGR.
    host->colorKey = qRgb(GetRValue(colorKey), GetGValue(colorKey), GetBValue(colorKey)) & 0xFFFFFFu;
    // Qt gives opacity only to top-level windows. An alpha of 128 gives about 0.5, and a call
    // without LWA_ALPHA makes the window opaque again.
    if (host->isWindow())
        host->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
    host->update();
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT *pptDst, const SIZE *psize, HDC hdcSrc, const POINT *pptSrc,
                         COLORREF, const BLENDFUNCTION *blend, DWORD)
{
    HostWidget *host = hostOf(hwnd);
    QPainter *source = painterOfDC(hdcSrc);
    // The source DC has to paint on a QImage, as its pixels are taken over with their alpha;
    // another kind of device makes the call return FALSE.
    auto *image = source ? dynamic_cast<QImage *>(source->device()) : nullptr;
    if (!host || !image || !(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE) & win32::WS_EX_LAYERED))
        return FALSE;
    if (pptDst)
        host->move(pptDst->x, pptDst->y);
    const QSize size = psize ? QSize(psize->cx, psize->cy) : host->size();
    host->resize(size);
    const QPoint from = pptSrc ? QPoint(pptSrc->x, pptSrc->y) : QPoint();
    // The copy is the window's own, so the program may go on drawing in its image. Parts of the
    // rectangle outside the source come out transparent. From now on paintEvent shows this picture
    // and sends no WM_PAINT.
    host->layeredPicture = image->copy(QRect(from, size)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (blend && blend->SourceConstantAlpha != 255 && host->isWindow())
        host->setWindowOpacity(blend->SourceConstantAlpha / 255.0);
    host->update();
    return TRUE;
}

namespace {
// A marker that is only compared and never dereferenced.
QorInstanceTag *const kUser32 = reinterpret_cast<QorInstanceTag *>(std::uintptr_t(0x7E000000));
QHash<QByteArray, bool> &missingProcs()
{
    // Holds true for a name that setUser32ProcAvailable has hidden; a name never set gives false
    // and so counts as available.
    static QHash<QByteArray, bool> missing;
    return missing;
}
} // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    const QString name = moduleName ? QString::fromWCharArray(moduleName) : QString();
    // The one library known here, with or without its extension and in any case. Another name
    // gives null, and LoadLibraryW answers the same without loading anything.
    return name.compare(QLatin1String("User32.dll"), Qt::CaseInsensitive) == 0
                   || name.compare(QLatin1String("User32"), Qt::CaseInsensitive) == 0
               ? kUser32
               : nullptr;
}

HMODULE LoadLibraryW(LPCWSTR moduleName)
{
    return GetModuleHandleW(moduleName);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    // Function names match by exact case. A name that is hidden or not listed below gives null, so
    // the program takes the path it has for systems without that function.
    if (module != kUser32 || !procName || missingProcs().value(QByteArray(procName)))
        return nullptr;
    // The layer's table of what programs look up at run time.
    if (std::strcmp(procName, "SetLayeredWindowAttributes") == 0)
        return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
    if (std::strcmp(procName, "UpdateLayeredWindow") == 0)
        return reinterpret_cast<FARPROC>(&UpdateLayeredWindow);
    return nullptr;
}

namespace legacy {
void setUser32ProcAvailable(const char *procName, bool available)
{
    missingProcs().insert(QByteArray(procName), !available);
}

QWidget *hostWidget(HWND hwnd)
{
    HostWidget *host = hostOf(hwnd);
    // Null as soon as the window is dead, although its widget may still be waiting for deletion.
    return host && !host->dead ? host : nullptr;
}

bool focusWithin(HWND hwnd)
{
    QWidget *host = hostWidget(hwnd);
    QWidget *focus = QApplication::focusWidget();
    // In an edit control the inner QLineEdit has Qt's focus and not the host, so descendants count
    // too. isAncestorOf stops at window borders, so focus in an owned pop-up does not.
    return host && focus && (focus == host || host->isAncestorOf(focus));
}

void setFontResolver(FontResolver resolver)
{
    g_fontResolver = resolver;
}
} // namespace legacy
