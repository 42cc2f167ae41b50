/*
 * Gives widgets and plain objects window handles and carries messages to them, within the process
 * and beyond it. WidgetTarget and ProcTarget stand for the windows in WindowTable and receive
 * their messages. SendMessageTimeout looks the handle up and takes one of three ways: a direct
 * call on the same thread, a queued job for another thread, or a socket request to another
 * process. PostMessage queues or writes without waiting for an answer. makeDelivery first copies
 * the data of a WM_COPYDATA, so later steps do not depend on the caller's buffer.
 */
#include "win32/msg/Messages.h"

#include "win32/msg/Dispatch.h"
#include "win32/msg/MessageWindow.h"
#include "win32/msg/WindowRequests.h"
#include "win32/msg/WindowTable.h"
#include "win32/msg/Wire.h"
#include "win32/sync/Event.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QThread>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace win32 {

using namespace msgdetail;

namespace {

const QByteArray kNativeEventType("windows_generic_MSG");
const QString kDefaultWidgetClass = QStringLiteral("Qt5QWindowIcon");

// Calls the widget's protected nativeEvent, where a Qt widget receives window messages.
struct NativeEventAccess : QWidget
{
    static bool call(QWidget *widget, void *message, long *result)
    {
        // Naming the member through the derived class satisfies the protected access, yet the
        // pointer has QWidget's type, so it applies to a widget of any class and the virtual call
        // still reaches its override.
        return (widget->*(&NativeEventAccess::nativeEvent))(kNativeEventType, message, result);
    }
};

// A child of the registered widget: it carries the handle, keeps the record's title in step
// with the widget's and takes the record away with the widget.
class WidgetTarget : public WindowTarget
{
public:
    WidgetTarget(QWidget *widget, const QString &className)
        : WindowTarget(widget)
    {
        widget->installEventFilter(this);
        m_hwnd = WindowTable::instance().add(this, className, widget->windowTitle());
        watchWindow();
        noteGeometry();
    }
    ~WidgetTarget() override { WindowTable::instance().remove(m_hwnd); }

    HWND hwnd() const { return m_hwnd; }
    // Whether the window is in the table (not unregistered).
    bool registered() const { return WindowTable::instance().threadOf(m_hwnd) != nullptr; }
    // An unregistered window registered again is a new window: it gets a handle of its own.
    HWND registerAgain(const QString &className)
    {
        m_hwnd = WindowTable::instance().add(this, className, static_cast<QWidget *>(parent())->windowTitle());
        noteGeometry();
        return m_hwnd;
    }

    bool windowProc(MSG *msg, LRESULT *result) override
    {
        // A request that this layer answers itself does not reach the widget's nativeEvent.
        if (answerWindowRequest(static_cast<QWidget *>(parent()), msg, result))
            return true;
        long value = 0;
        const bool handled = NativeEventAccess::call(static_cast<QWidget *>(parent()), msg, &value);
        *result = LRESULT(value);
        return handled;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events can come from the widget or from its top-level window. Title and activation count
        // only for the widget itself, while a move or resize of either can change its place on the
        // screen.
        if (watched == parent() && event->type() == QEvent::WindowTitleChange)
            WindowTable::instance().update(m_hwnd, QString(), static_cast<QWidget *>(parent())->windowTitle());
        if (watched == parent() && event->type() == QEvent::WindowActivate)
            noteForeground(m_hwnd);
        switch (event->type()) {
        case QEvent::ParentChange:
            watchWindow();
            noteGeometry();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            noteGeometry();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The top-level window moves the widget on the screen too.
    void watchWindow()
    {
        QWidget *window = static_cast<QWidget *>(parent())->window();
        if (m_window == window)
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window && m_window != parent())
            m_window->installEventFilter(this);
    }

    // Other threads read the window's place from the table rather than waiting for this thread.
    void noteGeometry()
    {
        auto *widget = static_cast<QWidget *>(parent());
        WindowGeometry g;
        g.visible = widget->isVisible();
        // A child widget has no frame, so its own rectangle in screen coordinates stands in.
        const QRect frame = widget->isWindow() ? widget->frameGeometry()
                                               : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        // Right and bottom are exclusive, unlike QRect::right(): a 640 by 480 frame at (100, 50)
        // gives 100, 50, 740, 530.
        g.frame = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        g.clientOrigin = POINT{origin.x(), origin.y()};
        g.client = SIZE{widget->width(), widget->height()};
        WindowTable::instance().setGeometry(m_hwnd, g);
    }

    HWND m_hwnd = 0;
    QPointer<QWidget> m_window;
};

// The window procedure of a MessageWindow, as its child.
class ProcTarget : public WindowTarget
{
public:
    ProcTarget(QObject *owner, MessageWindow::WindowProc proc)
        : WindowTarget(owner)
        , m_proc(std::move(proc))
    {
    }
    // The layer's widget requests are not the procedure's to answer.
    bool windowProc(MSG *msg, LRESULT *result) override
    {
        if (msg->message >= kRequestFirst && msg->message <= kRequestLast)
            return false;
        return m_proc && m_proc(msg, result);
    }

private:
    MessageWindow::WindowProc m_proc;
};

WidgetTarget *widgetTarget(QWidget *widget)
{
    return widget ? widget->findChild<WidgetTarget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// This thread's connections to other processes' message sockets. A connection stays open for
// later messages, so that messages from one thread reach a window in the order they were sent.
class RemoteLinks
{
public:
    struct Link
    {
        int fd = -1;
        QByteArray buffer; // reply bytes not yet taken
    };

    ~RemoteLinks()
    {
        for (auto &l : m_links)
            ::close(l.second.fd);
    }

    // The open connection, or a new one; null when the socket does not answer.
    Link *get(const QString &path, bool *fresh)
    {
        const auto it = m_links.find(path);
        *fresh = it == m_links.end();
        // A kept connection is returned untested; `fresh` tells the caller whether a failed write
        // may be due to its age.
        if (!*fresh)
            return &it->second;
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un addr {};
        // The path needs room for its closing zero, which the zeroed struct supplies: of the 108
        // bytes on Linux, 107 can be used.
        if (native.isEmpty() || native.size() >= int(sizeof addr.sun_path))
            return nullptr;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        int rc;
        do {
            rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            return nullptr;
        }
        Link &link = m_links[path];
        link.fd = fd;
        return &link;
    }

    void drop(const QString &path)
    {
        const auto it = m_links.find(path);
        if (it != m_links.end()) {
            ::close(it->second.fd);
            m_links.erase(it);
        }
    }

private:
    std::map<QString, Link> m_links;
};

// One set per thread, so no lock is needed, and the request numbers below have to differ only
// within a thread.
thread_local RemoteLinks t_links;
thread_local quint32 t_lastRequestId = 0;

enum class WriteResult { Done, Broken, TimedOut };

WriteResult writeFrame(int fd, const QByteArray &frame, const QDeadlineTimer &deadline)
{
    qint64 done = 0;
    while (done < frame.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE; MSG_DONTWAIT leaves
        // the waiting to poll, which keeps to the deadline.
        const ssize_t n =
            ::send(fd, frame.constData() + done, size_t(frame.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const qint64 left = deadline.remainingTime();
            if (left == 0 || ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30))) == 0)
                return WriteResult::TimedOut;
            continue;
        }
        // Broken is reported only when no byte went out, which lets remoteRequest try again; a
        // break in mid-frame comes back as TimedOut and is not retried.
        return done == 0 ? WriteResult::Broken : WriteResult::TimedOut;
    }
    return WriteResult::Done;
}

// Sends or posts a request to the message socket of the window's process. For a send, waits
// for its reply until the deadline.
DWORD remoteRequest(const QString &endpoint, const Request &request, const QDeadlineTimer &deadline,
                    bool handleSentMessages, LRESULT *result)
{
    const QByteArray frame = encodeFrame(request);
    RemoteLinks::Link *link = nullptr;
    // A kept connection may belong to a process that has ended since; try a new one once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool fresh = false;
        link = t_links.get(endpoint, &fresh);
        if (!link)
            return ERROR_INVALID_WINDOW_HANDLE;
        const WriteResult w = writeFrame(link->fd, frame, deadline);
        if (w == WriteResult::Done)
            break;
        // After a failed write, part of a frame may be in the stream and a later frame would be
        // misread behind it, so the connection goes.
        t_links.drop(endpoint);
        if (w == WriteResult::TimedOut)
            return ERROR_TIMEOUT;
        // A new connection that breaks is final. Only a kept one earns a second round, in which
        // get() opens a fresh one.
        if (fresh || attempt == 1)
            return ERROR_INVALID_WINDOW_HANDLE;
    }
    if (request.kind == Request::Post)
        return ERROR_SUCCESS;
    for (;;) {
        Reply reply;
        const Take t = takeFrame(link->buffer, &reply);
        if (t == Take::Malformed) {
            qWarning() << "win32::SendMessageTimeout: malformed reply from" << endpoint;
            t_links.drop(endpoint);
            return ERROR_INVALID_WINDOW_HANDLE;
        }
        if (t == Take::Ok) {
            if (reply.id != request.id)
                continue; // the late reply to a send that timed out
            *result = LRESULT(reply.result);
            return reply.status;
        }
        // Procedures of this thread's own windows may run inside this call when handleSentMessages
        // is set.
        if (!waitReadable(link->fd, deadline, handleSentMessages))
            return ERROR_TIMEOUT;
        char buffer[4096];
        const ssize_t n = ::recv(link->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            link->buffer.append(buffer, int(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // The window's process ended before it answered.
            t_links.drop(endpoint);
            return ERROR_INVALID_WINDOW_HANDLE;
        }
    }
}

// A send to a window of this process on another thread.
DWORD sendAcrossThreads(const Delivery &delivery, const QDeadlineTimer &deadline, bool handleSentMessages,
                        LRESULT *result)
{
    struct Outcome
    {
        std::mutex mutex;
        bool done = false;
        DWORD status = ERROR_SUCCESS;
        LRESULT result = 0;
        Event event;
    };
    // Shared with the completion, because a sender that times out returns first and the receiver
    // may still write its outcome afterwards.
    const auto outcome = std::make_shared<Outcome>();
    const DWORD queued = queueDelivery(delivery, [outcome](DWORD status, LRESULT value) {
        {
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->done = true;
            outcome->status = status;
            outcome->result = value;
        }
        outcome->event.set();
    });
    // A refused delivery leaves the completion uncalled, so waiting for it would last until the
    // deadline.
    if (queued != ERROR_SUCCESS)
        return queued;
    // The flag decides and the event only wakes the wait; the flag is set before the event, so a
    // wake-up finds the outcome in place.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(outcome->mutex);
            if (outcome->done) {
                *result = outcome->result;
                return outcome->status;
            }
        }
        if (!waitReadable(outcome->event.descriptor(), deadline, handleSentMessages))
            return ERROR_TIMEOUT;
        outcome->event.consume();
    }
}

Delivery makeDelivery(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Delivery d;
    d.hwnd = hwnd;
    d.message = msg;
    d.wParam = wParam;
    d.lParam = lParam;
    // The pointer in lParam means nothing in another process and may be gone once a timed-out
    // sender returns, so the bytes are copied. A null lpData or a zero cbData leaves them empty,
    // and deliverNow then passes a null lpData.
    if (msg == WM_COPYDATA && lParam != 0) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        d.copyData = true;
        d.dwData = data->dwData;
        if (data->lpData && data->cbData > 0)
            d.bytes = QByteArray(static_cast<const char *>(data->lpData), int(data->cbData));
    }
    return d;
}

Request makeRequest(Request::Kind kind, const Delivery &d)
{
    Request r;
    r.kind = kind;
    // Echoed in the reply, which is how remoteRequest tells its own answer from others on the same
    // connection.
    r.id = ++t_lastRequestId;
    r.hwnd = d.hwnd;
    r.message = d.message;
    r.wParam = quint64(d.wParam);
    r.lParam = qint64(d.lParam);
    r.copyData = d.copyData;
    r.dwData = quint64(d.dwData);
    r.bytes = d.bytes;
    return r;
}

bool namesMatch(const QString &wanted, const QString &actual)
{
    // An empty wanted name matches everything: an empty class with the title "notes" finds the
    // first window titled "Notes", whatever its class.
    return wanted.isEmpty() || wanted.compare(actual, Qt::CaseInsensitive) == 0;
}

} // namespace

// A second call keeps the widget's target: a registered window has its record updated and gets the
// same handle back, an unregistered one gets a new handle. A null widget gives 0.
HWND registerWindow(QWidget *widget, const QString &className)
{
    if (!widget)
        return 0;
    if (WidgetTarget *target = widgetTarget(widget)) {
        if (!target->registered())
            return target->registerAgain(className.isEmpty() ? kDefaultWidgetClass : className);
        WindowTable::instance().update(target->hwnd(), className, widget->windowTitle());
        return target->hwnd();
    }
    // Owned by the widget as its child.
    auto *target = new WidgetTarget(widget, className.isEmpty() ? kDefaultWidgetClass : className);
    return target->hwnd();
}

// Only the table entry goes. The target stays with the widget, so a later registerWindow finds it
// and gives it a new handle.
void unregisterWindow(QWidget *widget)
{
    if (WidgetTarget *target = widgetTarget(widget))
        WindowTable::instance().remove(target->hwnd());
}

// Registers the widget on first use. One that has a target already gets that target's handle, even
// after unregisterWindow.
HWND hwndOf(QWidget *widget)
{
    const WidgetTarget *target = widgetTarget(widget);
    return target ? target->hwnd() : registerWindow(widget);
}

QWidget *widgetOf(HWND hwnd)
{
    QWidget *widget = nullptr;
    WindowTable::instance().withTarget(hwnd, [&widget](WindowTarget *target) {
        // A MessageWindow's target hangs under a plain QObject, so the parent is cast to QWidget
        // for widget targets only; other handles give null.
        if (dynamic_cast<WidgetTarget *>(target))
            widget = static_cast<QWidget *>(target->parent());
    });
    return widget;
}

bool IsWindow(HWND hwnd)
{
    WindowRecord record;
    return hwnd != 0 && (WindowTable::instance().threadOf(hwnd) || WindowTable::findRecord(hwnd, &record));
}

namespace {

HWND findIn(const QList<WindowRecord> &records, const QString &className, const QString &windowName)
{
    for (const WindowRecord &r : records) {
        if (namesMatch(className, r.className) && namesMatch(windowName, r.title))
            return r.hwnd;
    }
    return 0;
}

BOOL enumIn(const QList<WindowRecord> &records, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    for (const WindowRecord &r : records) {
        // The callback can stop the listing, and the result is then FALSE, as it is without a
        // callback; an empty list gives TRUE.
        if (!proc(r.hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindWindow(const QString &className, const QString &windowName)
{
    return findIn(WindowTable::liveRecords(), className, windowName);
}

HWND findOwnWindow(const QString &className, const QString &windowName)
{
    return findIn(WindowTable::instance().ownRecords(), className, windowName);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    return enumIn(WindowTable::liveRecords(), proc, lParam);
}

BOOL enumOwnWindows(WNDENUMPROC proc, LPARAM lParam)
{
    return enumIn(WindowTable::instance().ownRecords(), proc, lParam);
}

QString windowText(HWND hwnd)
{
    WindowRecord record;
    return hwnd && WindowTable::findRecord(hwnd, &record) ? record.title : QString();
}

// The process id is both the return value and what goes to processId; no thread id is given. An
// unknown handle gives 0 in both places.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD *processId)
{
    DWORD pid = 0;
    WindowRecord record;
    if (hwnd != 0 && WindowTable::instance().threadOf(hwnd))
        pid = DWORD(::getpid());
    else if (hwnd != 0 && WindowTable::findRecord(hwnd, &record))
        pid = DWORD(record.pid);
    if (processId)
        *processId = pid;
    return pid;
}

DWORD SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                         DWORD_PTR *result)
{
    const Delivery delivery = makeDelivery(hwnd, msg, wParam, lParam);
    // The widening keeps large timeouts positive: 0xFFFFFFFF becomes about 49.7 days and not the
    // -1 that means forever.
    const QDeadlineTimer deadline(qint64(timeoutMs), Qt::PreciseTimer);
    // With SMTO_BLOCK the sender's own windows handle no sent messages while it waits; without it,
    // their procedures can run inside this call.
    const bool handleSent = !(flags & SMTO_BLOCK);
    LRESULT value = 0;
    DWORD status;
    if (QThread *thread = WindowTable::instance().threadOf(hwnd)) {
        // On the same thread the procedure runs as a plain call, and the deadline does not apply.
        status = thread == QThread::currentThread() ? deliverNow(delivery, &value)
                                                    : sendAcrossThreads(delivery, deadline, handleSent, &value);
    } else {
        WindowRecord record;
        status = WindowTable::findRecord(hwnd, &record)
                     ? remoteRequest(record.endpoint, makeRequest(Request::Send, delivery), deadline, handleSent, &value)
                     : ERROR_INVALID_WINDOW_HANDLE;
    }
    // On failure the caller's result is left as it was.
    if (status == ERROR_SUCCESS && result)
        *result = DWORD_PTR(value);
    return status;
}

DWORD SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, const COPYDATASTRUCT &data, UINT flags,
                         UINT timeoutMs, DWORD_PTR *result)
{
    // Meant for WM_COPYDATA: makeDelivery copies the structure for that message only and passes
    // the bare address on for others.
    return SendMessageTimeout(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&data), flags, timeoutMs, result);
}

DWORD PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A WM_COPYDATA pointer is good only during the sender's call, and a post returns before the
    // receiver has to run.
    if (msg == WM_COPYDATA)
        return ERROR_MESSAGE_SYNC_ONLY;
    const Delivery delivery = makeDelivery(hwnd, msg, wParam, lParam);
    // Queued even for a window of the calling thread, so the procedure does not run inside this
    // call; success means queued, not handled.
    if (WindowTable::instance().threadOf(hwnd))
        return queueDelivery(delivery, nullptr);
    WindowRecord record;
    if (!WindowTable::findRecord(hwnd, &record))
        return ERROR_INVALID_WINDOW_HANDLE;
    LRESULT unused = 0;
    // A post does not wait for the window, only for room in the socket.
    return remoteRequest(record.endpoint, makeRequest(Request::Post, delivery), QDeadlineTimer(5000), false, &unused);
}

MessageWindow::MessageWindow(const QString &className, const QString &windowName, WindowProc windowProc,
                             QObject *parent)
    : QObject(parent)
{
    // Owned as a child; destroyed first by the destructor below.
    auto *target = new ProcTarget(this, std::move(windowProc));
    m_hwnd = WindowTable::instance().add(target, className, windowName);
}

MessageWindow::~MessageWindow()
{
    // The ProcTarget child is deleted later, by the QObject destructor, and does not remove its
    // own record, so the handle has to leave the table here.
    WindowTable::instance().remove(m_hwnd);
}

void MessageWindow::destroyWindow()
{
    // m_hwnd keeps its value, so the destructor removes the same handle a second time; remove has
    // to accept one that is gone.
    WindowTable::instance().remove(m_hwnd);
}

void MessageWindow::setWindowName(const QString &windowName)
{
    WindowTable::instance().update(m_hwnd, QString(), windowName);
}

qint64 senderProcessIdOfMessage()
{
    // Reads a value that deliverNow sets for the calling thread, so it has to be asked for inside
    // the procedure, on the procedure's own thread.
    return msgdetail::currentSenderPid();
}

} // namespace win32
