/*
 * Turns the messages of one window into events for a tree of controls, paints and lays out that
 * tree, and holds the fonts, images, timers, names and groups the controls use. A message enters
 * through MessageHandler, passes the filters, then reaches a control through dispatchMouse, the
 * focus or the timer table; controls answer through SendNotify. m_messageDepth counts the handlers
 * now running, and controls given to AddDelayedCleanup are freed only when it is back at zero.
 * Since a handler may destroy the manager itself, the loops hold a copy of m_alive and test it
 * before touching a member again. The resource path, data folders, colour adjustment and image
 * cache are file-level state shared by every manager. Init must supply the window before messages,
 * timers or layout do anything.
 */
#include "duilib/UIManager.h"

#include "duilib/UIControl.h"
#include "gdi/Gdi.h"
#include "win/MessageLoop.h"
#include "win/Monitor.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace DuiLib {

namespace {

HINSTANCE g_instance = nullptr;
QString g_resourcePath;
QStringList g_dataFolders;
QHash<QString, QImage> g_images; // shared by every window, drop-downs included
bool g_useHSL = false;
short g_hue = 180;
short g_saturation = 100;
short g_lightness = 100;
constexpr int kMaxImageSide = 8192;

// Accepts whichever control it is offered, so the result depends wholly on the flags and the point
// passed to CControlUI::FindControl.
CControlUI *fromPoint(CControlUI *control, LPVOID)
{
    return control;
}

struct Collector
{
    std::vector<CControlUI *> all;
};
// Stores the control and answers null, so that the walk finds no match and goes on through the
// whole tree.
CControlUI *collect(CControlUI *control, LPVOID data)
{
    static_cast<Collector *>(data)->all.push_back(control);
    return nullptr;
}

// Both paths should be canonical. The slash is added before the prefix test so that
// "/app/skin2/a.png" does not count as inside "/app/skin". An empty folder, which is what
// canonicalFilePath gives for a missing one, contains nothing.
bool insideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString f = QDir::cleanPath(folder);
    return path == f || path.startsWith(f + QLatin1Char('/'));
}

// Finds each part of a relative path in its folder without regard to letter case.
QString findCaseless(const QString &root, const QStringList &parts)
{
    QString current = root;
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return QString(); // never out of the folder
        // The exact spelling is tried first: it avoids listing the folder, and it wins where two
        // entries differ only in letter case.
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const QString &e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
        if (it == entries.end())
            return QString();
        // Continues with the spelling found on disk. For "skin/A.PNG" with "Skin/a.png" on disk,
        // the result ends in "Skin/a.png".
        current += QLatin1Char('/') + *it;
    }
    return current;
}

} // namespace

CPaintManagerUI::CPaintManagerUI()
{
    m_defaultFont.font = QFont(QStringLiteral("DejaVu Sans"));
    m_defaultFont.font.setPixelSize(12);
    m_defaultFont.sFontName = L"DejaVu Sans";
}

// Frees the tree and everything the manager owns. The alive flag turns false last, so child
// managers and pending timer callbacks that hold it can tell that the manager is gone.
CPaintManagerUI::~CPaintManagerUI()
{
    for (const Timer &t : m_timers)
        ::KillTimer(m_hWndPaint, t.winId);
    m_timers.clear();
    // m_pRoot is cleared before the delete so that a lookup made while the controls are being
    // destroyed finds no root instead of a half-destroyed tree.
    CControlUI *root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    // Cleared after the root is deleted, so that notifications queued during its destruction are
    // dropped too.
    m_asyncNotify.clear();
    for (CControlUI *c : m_delayedCleanup)
        delete c;
    m_delayedCleanup.clear();
    for (const auto &each : m_fontHandles)
        ::DeleteObject(each.second);
    for (HFONT each : m_retiredFontHandles)
        ::DeleteObject(each);
    *m_alive = false;
}

void CPaintManagerUI::Init(HWND hWnd)
{
    m_hWndPaint = hWnd;
}

void CPaintManagerUI::SetInstance(HINSTANCE instance)
{
    g_instance = instance;
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return g_instance;
}

// Stores an absolute path with forward slashes and no trailing slash; null or empty clears it.
// With "/app" as the current folder, "Skin\\" is kept as "/app/Skin", and GetResourcePath returns
// "/app/Skin/".
void CPaintManagerUI::SetResourcePath(LPCTSTR path)
{
    QString p = QString::fromWCharArray(path ? path : L"");
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    g_resourcePath = p.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

CDuiString CPaintManagerUI::GetResourcePath()
{
    return CDuiString(g_resourcePath.isEmpty() ? QString() : g_resourcePath + QLatin1Char('/'));
}

void CPaintManagerUI::AddDataFolder(const QString &folder)
{
    // Made absolute and clean before the duplicate test, so "/data/" and "/data/x/.." are the same
    // entry as "/data".
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!g_dataFolders.contains(f))
        g_dataFolders.append(f);
}

// An absolute name must exist inside the resource folder or a data folder; a relative one is
// looked up in the resource folder only, without regard to case. Both ways return the canonical
// path, which GetImage relies on as a cache key.
QString CPaintManagerUI::resolveResource(const QString &name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.contains(QChar(0)))
        return QString();
    if (QDir::isAbsolutePath(n)) {
        // Only inside the skin or a named data folder; ".." is resolved first.
        const QString clean = QDir::cleanPath(n);
        // Links are resolved here, so the folder test sees where the file really is. A file that
        // does not exist gives an empty string.
        const QString real = QFileInfo(clean).canonicalFilePath();
        if (real.isEmpty())
            return QString();
        // The folder is made canonical as well; otherwise a resource path that itself runs through
        // a link would match none of its own files.
        if (insideFolder(real, QFileInfo(g_resourcePath).canonicalFilePath()))
            return real;
        for (const QString &f : g_dataFolders)
            if (insideFolder(real, QFileInfo(f).canonicalFilePath()))
                return real;
        qWarning().noquote() << "CPaintManagerUI: refused a path outside the skin and data folders:" << loggedMessage(name);
        return QString();
    }
    if (g_resourcePath.isEmpty())
        return QString();
    const QString found = findCaseless(g_resourcePath, n.split(QLatin1Char('/')));
    if (found.isEmpty())
        return QString();
    // A link inside the skin must not lead out of it.
    const QString real = QFileInfo(found).canonicalFilePath();
    return insideFolder(real, QFileInfo(g_resourcePath).canonicalFilePath()) ? real : QString();
}

void CPaintManagerUI::MessageLoop()
{
    legacy::RunMessageLoop();
}

// The size is always remembered, but the window is resized only while no root is attached. After
// AttachDialog a call changes just the stored value.
void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize = SIZE{cx, cy};
    if (!m_pRoot && m_hWndPaint)
        ::SetWindowPos(m_hWndPaint, 0, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetHSL(bool useHSL, short H, short S, short L)
{
    g_useHSL = useHSL;
    g_hue = qBound<short>(0, H, 360);
    g_saturation = qBound<short>(0, S, 200);
    g_lightness = qBound<short>(0, L, 200);
}

// While the adjustment is off, the outputs are the neutral 180, 100 and 100, whatever values
// SetHSL stored. Each pointer may be null.
bool CPaintManagerUI::GetHSL(short *H, short *S, short *L)
{
    if (H)
        *H = g_useHSL ? g_hue : 180;
    if (S)
        *S = g_useHSL ? g_saturation : 100;
    if (L)
        *L = g_useHSL ? g_lightness : 100;
    return g_useHSL;
}

// Keeps a plain pointer together with a weak reference to the parent's alive flag;
// GetParentResource checks the flag before handing the pointer out. The manager itself is refused
// as a parent because every inherited lookup would then recurse without end.
void CPaintManagerUI::UseParentResource(CPaintManagerUI *parent)
{
    m_pParentResource = parent != this ? parent : nullptr;
    m_parentAlive = m_pParentResource ? m_pParentResource->m_alive : std::shared_ptr<bool>();
}

CPaintManagerUI *CPaintManagerUI::GetParentResource() const
{
    // Both tests are needed: lock() fails once nobody holds the flag, but a running handler or a
    // pending timer callback may keep it in existence after the parent has gone, and then its
    // value is false.
    const std::shared_ptr<bool> alive = m_parentAlive.lock();
    return alive && *alive ? m_pParentResource : nullptr;
}

DWORD CPaintManagerUI::GetDefaultFontColor() const
{
    const CPaintManagerUI *parent = GetParentResource();
    return parent ? parent->GetDefaultFontColor() : m_dwDefaultFontColor;
}

DWORD CPaintManagerUI::GetDefaultDisabledColor() const
{
    const CPaintManagerUI *parent = GetParentResource();
    return parent ? parent->GetDefaultDisabledColor() : m_dwDefaultDisabledColor;
}

DWORD CPaintManagerUI::GetDefaultLinkFontColor() const
{
    const CPaintManagerUI *parent = GetParentResource();
    return parent ? parent->GetDefaultLinkFontColor() : m_dwDefaultLinkFontColor;
}

DWORD CPaintManagerUI::GetDefaultLinkHoverFontColor() const
{
    if (const CPaintManagerUI *parent = GetParentResource())
        return parent->GetDefaultLinkHoverFontColor();
    // Zero means that no hover colour was set. With a parent the fallback happens there, so the
    // parent's link colour is used and not this manager's.
    return m_dwDefaultLinkHoverFontColor ? m_dwDefaultLinkHoverFontColor : m_dwDefaultLinkFontColor;
}

// Appends without looking for an equal font and returns the new index. Earlier indexes keep their
// meaning because fonts are only added at the end. The first font added here also ends the sharing
// of the parent's font table, since the font lookups go to the parent only while m_fonts is empty.
int CPaintManagerUI::AddFont(LPCTSTR name, int size, bool bold, bool underline, bool italic)
{
    TFontInfo info;
    info.sFontName = name;
    info.iSize = qBound(1, size, 400);
    info.bBold = bold;
    info.bUnderline = underline;
    info.bItalic = italic;
    info.font = QFont(QString::fromWCharArray(name ? name : L"DejaVu Sans"));
    info.font.setPixelSize(info.iSize);
    info.font.setBold(bold);
    info.font.setUnderline(underline);
    info.font.setItalic(italic);
    m_fonts.push_back(info);
    return int(m_fonts.size()) - 1;
}

int CPaintManagerUI::GetFontIndex(LPCTSTR name, int size, bool bold, bool underline, bool italic)
{
    if (CPaintManagerUI *parent = GetParentResource(); parent && m_fonts.empty())
        return parent->GetFontIndex(name, size, bold, underline, italic);
    // A request for 500 pixels is stored as 400, so comparing the raw size would never match and
    // would add another entry at every call.
    const int pixels = qBound(1, size, 400); // as AddFont keeps it
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const TFontInfo &f = m_fonts[i];
        if (f.sFontName == (name ? name : L"") && f.iSize == pixels && f.bBold == bold && f.bUnderline == underline &&
            f.bItalic == italic)
            return int(i);
    }
    return AddFont(name, size, bold, underline, italic);
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR name, int size, bool bold, bool underline, bool italic)
{
    // AddFont is used only to build the entry, which is copied and then popped, so the table and
    // its indexes end up unchanged.
    const int index = AddFont(name, size, bold, underline, italic);
    m_defaultFont = m_fonts[size_t(index)];
    m_fonts.pop_back();
    // The cached handle under key -1 belongs to the previous default. It is set aside for the
    // destructor to delete, and the next GetFontHandle(-1) creates one for the new font.
    const auto old = m_fontHandles.find(-1);
    if (old != m_fontHandles.end()) {
        m_retiredFontHandles.push_back(old->second);
        m_fontHandles.erase(old);
    }
}

HFONT CPaintManagerUI::GetFontHandle(int index) const
{
    if (const CPaintManagerUI *parent = GetParentResource(); parent && m_fonts.empty())
        return parent->GetFontHandle(index);
    // Every index out of range shares the key -1, so with three fonts both 3 and 7 give the one
    // handle of the default font instead of a handle each.
    if (index < 0 || index >= int(m_fonts.size()))
        index = -1;
    // A new key starts with a null handle, so the GDI font is created on the first request and
    // reused afterwards. The handle stays owned by the manager; callers must not delete it.
    HFONT &handle = m_fontHandles[index];
    if (!handle)
        handle = ::CreateFontFromQFont(GetFontInfo(index).font);
    return handle;
}

const TFontInfo &CPaintManagerUI::GetFontInfo(int index) const
{
    if (const CPaintManagerUI *parent = GetParentResource(); parent && m_fonts.empty())
        return parent->GetFontInfo(index);
    return index >= 0 && index < int(m_fonts.size()) ? m_fonts[size_t(index)] : m_defaultFont;
}

// Class names are stored in lower case, so lookups ignore case. A second list for the same class
// replaces the first.
void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR controlName, LPCTSTR attributes)
{
    m_defaultAttributes.insert(QString::fromWCharArray(controlName ? controlName : L"").toLower(), CDuiString(attributes));
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR controlName) const
{
    const auto it = m_defaultAttributes.constFind(QString::fromWCharArray(controlName ? controlName : L"").toLower());
    if (it != m_defaultAttributes.constEnd())
        return it->GetString();
    // The parent is asked for each class missing here, unlike fonts, where a single own entry
    // stops the sharing altogether.
    const CPaintManagerUI *parent = GetParentResource();
    return parent ? parent->GetDefaultAttributeList(controlName) : nullptr;
}

// Looks in this window's skin folder, then hands the whole search to the parent if there is one,
// and otherwise tries the resource folder. The returned image belongs to the cache.
const QImage *CPaintManagerUI::GetImage(const QString &file)
{
    // The folder and the name are simply joined, so m_skinFolder has to end with a separator:
    // "Skin\\" and "a.png" give "Skin\\a.png". An absolute path skips this step.
    QString path = m_skinFolder.isEmpty() || QDir::isAbsolutePath(file) ? QString() : resolveResource(m_skinFolder + file);
    if (path.isEmpty()) {
        // Found as the owner finds it: its skin folder first.
        if (CPaintManagerUI *parent = GetParentResource())
            return parent->GetImage(file);
        path = resolveResource(file);
    }
    if (path.isEmpty())
        return nullptr;
    auto it = g_images.find(path);
    // A null image in the cache marks a file that could not be read. It is not tried again, so the
    // warning appears once per path.
    if (it != g_images.end())
        return it->isNull() ? nullptr : &*it;
    QImageReader reader(path);
    // The size is asked for before decoding, so an oversized image never takes up memory for its
    // pixels. A side of 8192 is accepted and 8193 refused; a file whose size the reader cannot
    // tell is refused too.
    const QSize size = reader.size();
    QImage image;
    if (size.isValid() && size.width() <= kMaxImageSide && size.height() <= kMaxImageSide)
        image = reader.read();
    if (image.isNull())
        qWarning().noquote() << "CPaintManagerUI: cannot read the image" << loggedMessage(path);
    // Inserted even when null, which is what records the failure for later calls.
    it = g_images.insert(path, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return it->isNull() ? nullptr : &*it;
}

// Refuses null and duplicates, so a notifier hears each notification once and one RemoveNotifier
// is enough. The notifier is not owned. Filters follow the same rules.
bool CPaintManagerUI::AddNotifier(INotifyUI *notifier)
{
    if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI *notifier)
{
    const auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end())
        return false;
    m_notifiers.erase(it);
    return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI *filter)
{
    if (!filter || std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
        return false;
    m_filters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI *filter)
{
    const auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it == m_filters.end())
        return false;
    m_filters.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(CControlUI *control, LPCTSTR type, WPARAM wParam, LPARAM lParam, bool async)
{
    TNotifyUI msg;
    msg.pSender = control;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

// A synchronous call returns after the notifiers have run, and they share msg, so the caller sees
// what they change in it. An asynchronous call copies msg into the queue and returns at once.
void CPaintManagerUI::SendNotify(TNotifyUI &msg, bool async)
{
    msg.dwTimestamp = ::GetTickCount();
    if (async) {
        m_asyncNotify.append(msg);
        // Inside a message no timer is needed, because MessageHandler drains the queue when it
        // gets back to depth zero. Outside one, a zero-delay timer does it, and m_flushQueued
        // keeps several calls from starting several timers.
        if (m_messageDepth == 0 && !m_flushQueued) {
            m_flushQueued = true;
            // The callback holds its own copy of the flag because the manager may be destroyed
            // before the event loop runs it.
            const std::shared_ptr<bool> alive = m_alive;
            QTimer::singleShot(0, [this, alive] {
                if (*alive)
                    flushAsyncNotifications();
            });
        }
        return;
    }
    // While the depth is above zero, AddDelayedCleanup only queues, so a notifier can remove the
    // sending control without freeing it under its own feet.
    ++m_messageDepth;
    const std::shared_ptr<bool> alive = m_alive;
    // A notifier may remove itself or others while notified.
    const std::vector<INotifyUI *> notifiers = m_notifiers;
    for (INotifyUI *n : notifiers) {
        if (!*alive)
            return; // the window went with its manager
        // The copy may hold a notifier that was removed meanwhile and perhaps deleted, so
        // membership is checked just before the call. One added meanwhile hears only later
        // notifications.
        if (std::find(m_notifiers.begin(), m_notifiers.end(), n) != m_notifiers.end())
            n->Notify(msg);
    }
    if (!*alive)
        return;
    --m_messageDepth;
    if (m_messageDepth == 0)
        flushCleanup();
}

// Delivers the queue in order, including what notifiers add while it runs: with the depth raised,
// such additions start no timer and are picked up by this same loop.
void CPaintManagerUI::flushAsyncNotifications()
{
    m_flushQueued = false;
    const std::shared_ptr<bool> alive = m_alive;
    ++m_messageDepth;
    while (!m_asyncNotify.isEmpty() && *alive) {
        // Taken off the queue before delivery because a notifier may append to the queue, and
        // ReapObjects may erase from it.
        TNotifyUI msg = m_asyncNotify.takeFirst();
        const std::vector<INotifyUI *> notifiers = m_notifiers;
        for (INotifyUI *n : notifiers) {
            if (!*alive)
                return;
            if (std::find(m_notifiers.begin(), m_notifiers.end(), n) != m_notifiers.end())
                n->Notify(msg);
        }
    }
    if (!*alive)
        return;
    --m_messageDepth;
    if (m_messageDepth == 0)
        flushCleanup();
}

void CPaintManagerUI::flushCleanup()
{
    std::vector<CControlUI *> doomed;
    // Swapped into a local list first, so that a destructor which leads back here or adds to
    // m_delayedCleanup does not disturb the loop.
    doomed.swap(m_delayedCleanup);
    for (CControlUI *c : doomed)
        delete c;
}

CControlUI *CPaintManagerUI::FindControl(POINT pt) const
{
    return m_pRoot ? m_pRoot->FindControl(fromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST) : nullptr;
}

CControlUI *CPaintManagerUI::FindControl(LPCTSTR name) const
{
    // Answers from the name table, with letter case significant. Where several controls share a
    // name, it gives the one registered first; FindSubControlByName searches the tree instead.
    return name ? m_names.value(QString::fromWCharArray(name)) : nullptr;
}

CControlUI *CPaintManagerUI::FindSubControlByPoint(CControlUI *parent, POINT pt) const
{
    CControlUI *from = parent ? parent : m_pRoot;
    return from ? from->FindControl(fromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST) : nullptr;
}

CControlUI *CPaintManagerUI::findByName(CControlUI *control, LPVOID data)
{
    return control->GetName() == static_cast<LPCTSTR>(data) ? control : nullptr;
}

CControlUI *CPaintManagerUI::FindSubControlByName(CControlUI *parent, LPCTSTR name) const
{
    CControlUI *from = parent ? parent : m_pRoot;
    // The cast only fits the untyped parameter; findByName reads the name and does not write to
    // it.
    return from && name ? from->FindControl(findByName, const_cast<LPTSTR>(name), UIFIND_ALL) : nullptr;
}

// Moves the focus inside the window: the old control gets its event and "killfocus" first, then
// the new one gets its event and "setfocus". Asking for the control that already has the focus
// sends nothing.
void CPaintManagerUI::SetFocus(CControlUI *control)
{
    if (control == m_pFocus)
        return;
    // The window takes the keyboard focus only when a control is to receive it, so clearing the
    // focus with null does not pull it from another window.
    if (m_hWndPaint && ::GetFocus() != m_hWndPaint && control)
        ::SetFocus(m_hWndPaint);
    if (CControlUI *old = m_pFocus) {
        // Cleared before the event, so the handler sees no focused control and a nested SetFocus
        // does not send the loss a second time.
        m_pFocus = nullptr;
        TEventUI e;
        e.Type = UIEVENT_KILLFOCUS;
        // For the loss, pSender names the control that was asked to take over, which may be null.
        e.pSender = control;
        e.dwTimestamp = ::GetTickCount();
        old->Event(e);
        SendNotify(old, L"killfocus");
    }
    // A control that is hidden, disabled or owned by another manager is turned down. The old one
    // has already lost the focus by then, so nothing has it.
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_pFocus = control;
        TEventUI e;
        e.Type = UIEVENT_SETFOCUS;
        e.pSender = control;
        e.dwTimestamp = ::GetTickCount();
        control->Event(e);
        SendNotify(control, L"setfocus");
    }
}

void CPaintManagerUI::SetCapture()
{
    ::SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture()
{
    // Releases only a capture that this manager took and has not lost since, so that another
    // window's capture is left alone.
    if (m_bMouseCapture)
        ::ReleaseCapture();
    m_bMouseCapture = false;
}

// Controls choose their own timer ids, and several may use the same one; each pair of control and
// id gets its own window timer id. WM_TIMER is mapped back through m_timers.
bool CPaintManagerUI::SetTimer(CControlUI *control, UINT timerId, UINT elapseMs)
{
    if (!control || !m_hWndPaint)
        return false;
    for (Timer &t : m_timers) {
        // Setting a known pair again restarts the same window timer with the new interval and adds
        // no second entry.
        if (t.control == control && t.localId == timerId)
            return ::SetTimer(m_hWndPaint, t.winId, elapseMs, nullptr) != 0;
    }
    // Counts up from 0x1000, so the first id is 0x1001. Ids are not reused, so a late WM_TIMER of
    // a killed timer matches no entry and cannot reach another control.
    const UINT_PTR winId = ++m_nextTimerId;
    if (!::SetTimer(m_hWndPaint, winId, elapseMs, nullptr))
        return false;
    m_timers.push_back(Timer{control, timerId, winId});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI *control, UINT timerId)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->control == control && it->localId == timerId) {
            ::KillTimer(m_hWndPaint, it->winId);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI *control)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->control == control) {
            ::KillTimer(m_hWndPaint, it->winId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR groupName, CControlUI *control)
{
    if (!groupName || !control)
        return false;
    auto &members = m_optionGroups[QString::fromWCharArray(groupName)];
    if (std::find(members.begin(), members.end(), control) == members.end())
        members.push_back(control);
    return true;
}

// Null for an unknown group. The pointer leads into the manager's own table and dies with the
// group, which is erased when its last member leaves, so callers must not keep it.
const std::vector<CControlUI *> *CPaintManagerUI::GetOptionGroup(LPCTSTR groupName) const
{
    const auto it = m_optionGroups.find(QString::fromWCharArray(groupName ? groupName : L""));
    return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR groupName, CControlUI *control)
{
    const auto it = m_optionGroups.find(QString::fromWCharArray(groupName ? groupName : L""));
    if (it == m_optionGroups.end())
        return;
    auto &members = it->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    if (members.empty())
        m_optionGroups.erase(it);
}

void CPaintManagerUI::NameChanged(CControlUI *control, const CDuiString &oldName)
{
    // The old entry goes only if it points to this control. If A and B are both named "ok" and A
    // was registered first, renaming B leaves "ok" pointing to A.
    if (!oldName.IsEmpty() && m_names.value(oldName.toQString()) == control)
        m_names.remove(oldName.toQString());
    if (!control->GetName().IsEmpty() && !m_names.contains(control->GetName().toQString()))
        m_names.insert(control->GetName().toQString(), control);
}

void CPaintManagerUI::registerNames(CControlUI *control)
{
    Collector c;
    control->FindControl(collect, &c, UIFIND_ALL);
    for (CControlUI *each : c.all) {
        const QString name = each->GetName().toQString();
        if (!name.isEmpty() && !m_names.contains(name))
            m_names.insert(name, each);
    }
}

// Takes ownership of the root, and the former root is freed through AddDelayedCleanup. Attaching
// the current root again does not free it.
bool CPaintManagerUI::AttachDialog(CControlUI *root)
{
    if (!root)
        return false;
    // Done while the old tree is still attached, so that its focused control receives its loss of
    // focus.
    SetFocus(nullptr);
    m_pEventHover = m_pEventClick = nullptr;
    if (m_pRoot && m_pRoot != root) {
        CControlUI *old = m_pRoot;
        m_pRoot = nullptr;
        AddDelayedCleanup(old);
    }
    m_pRoot = root;
    // Makes the next Layout queue "windowinit" for the new root.
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
    return InitControls(root);
}

bool CPaintManagerUI::InitControls(CControlUI *control, CControlUI *parent)
{
    if (!control)
        return false;
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    registerNames(control);
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI *control)
{
    Collector c;
    control->FindControl(collect, &c, UIFIND_ALL);
    // The walk may not report the starting control itself, and it must be forgotten as well.
    if (std::find(c.all.begin(), c.all.end(), control) == c.all.end())
        c.all.push_back(control);
    for (CControlUI *each : c.all) {
        if (m_pFocus == each)
            m_pFocus = nullptr;
        if (m_pEventHover == each)
            m_pEventHover = nullptr;
        // The capture was taken for this pressed control, so it ends with it; otherwise mouse
        // input would stay tied to the window.
        if (m_pEventClick == each) {
            m_pEventClick = nullptr;
            ReleaseCapture();
        }
        KillTimer(each);
        // Searched by pointer, so the entry goes whatever name it is filed under.
        for (auto it = m_names.begin(); it != m_names.end();) {
            if (it.value() == each)
                it = m_names.erase(it);
            else
                ++it;
        }
        for (auto it = m_optionGroups.begin(); it != m_optionGroups.end();) {
            auto &members = it->second;
            members.erase(std::remove(members.begin(), members.end(), each), members.end());
            it = members.empty() ? m_optionGroups.erase(it) : std::next(it);
        }
        // A queued notification would otherwise give the notifiers a sender that may already be
        // freed.
        m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                           [each](const TNotifyUI &n) { return n.pSender == each; }),
                            m_asyncNotify.end());
        if (m_pRoot == each)
            m_pRoot = nullptr;
    }
}

// Takes ownership, so a control must be handed over only once. It is detached from the manager
// first, even when the freeing itself has to wait.
void CPaintManagerUI::AddDelayedCleanup(CControlUI *control)
{
    if (!control)
        return;
    control->SetManager(nullptr, nullptr, false);
    if (m_messageDepth == 0) {
        delete control;
        return;
    }
    m_delayedCleanup.push_back(control);
}

void CPaintManagerUI::Invalidate(const RECT &rc)
{
    if (m_hWndPaint)
        ::InvalidateRect(m_hWndPaint, &rc, FALSE);
}

void CPaintManagerUI::Layout()
{
    if (!m_pRoot || !m_hWndPaint)
        return;
    RECT client;
    ::GetClientRect(m_hWndPaint, &client);
    m_pRoot->SetPos(client, false);
    m_bUpdateNeeded = false;
    if (m_bFirstLayout) {
        m_bFirstLayout = false;
        // Sent asynchronously so that notifiers hear of it after the layout and the message that
        // caused it, and not in the middle of either.
        SendNotify(m_pRoot, L"windowinit", 0, 0, true);
    }
}

bool CPaintManagerUI::PreMessageHandler(UINT, WPARAM, LPARAM, LRESULT &)
{
    return false;
}

// Builds one event from the message and finds its receiver by type: the control under the pointer,
// the pressed one or the one last hovered. pSender is always the receiver.
void CPaintManagerUI::dispatchMouse(int type, WPARAM wParam, LPARAM lParam)
{
    // The coordinates are signed: while the mouse is captured, a point left of or above the window
    // is negative.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TEventUI e;
    e.Type = type;
    e.ptMouse = pt;
    e.wParam = wParam;
    e.lParam = lParam;
    e.wKeyState = WORD(wParam);
    e.dwTimestamp = ::GetTickCount();
    switch (type) {
    case UIEVENT_MOUSEMOVE: {
        // Windows reports the leaving once per request, so tracking is asked for at the first move
        // and again only after a WM_MOUSELEAVE has cleared the flag.
        if (!m_bMouseTracking) {
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hWndPaint;
            ::TrackMouseEvent(&tme);
            m_bMouseTracking = true;
        }
        CControlUI *hover = FindControl(pt);
        if (hover != m_pEventHover) {
            if (CControlUI *old = m_pEventHover) {
                TEventUI leave = e;
                leave.Type = UIEVENT_MOUSELEAVE;
                leave.pSender = old;
                // Cleared before the leave event, so a handler that looks at the manager's state
                // or leads back here does not find the old hover still set.
                m_pEventHover = nullptr;
                old->Event(leave);
            }
            m_pEventHover = hover;
            if (hover) {
                TEventUI enter = e;
                enter.Type = UIEVENT_MOUSEENTER;
                enter.pSender = hover;
                hover->Event(enter);
            }
        }
        // While a button press is pending, moves go to the pressed control even when the pointer
        // is over another, which is what dragging needs. Enter and leave still follow the pointer.
        CControlUI *target = m_pEventClick ? m_pEventClick : m_pEventHover;
        if (target) {
            e.pSender = target;
            target->Event(e);
        }
        return;
    }
    case UIEVENT_MOUSELEAVE:
        m_bMouseTracking = false;
        if (CControlUI *old = m_pEventHover) {
            m_pEventHover = nullptr;
            e.pSender = old;
            old->Event(e);
        }
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN: {
        CControlUI *control = FindControl(pt);
        if (!control || control->GetManager() != this)
            return;
        // The right button neither moves the focus nor captures the mouse, so its press is not
        // paired with a release here.
        if (type != UIEVENT_RBUTTONDOWN) {
            // Recorded before the focus moves, because ReapObjects clears m_pEventClick for a
            // removed control. That is how the test below detects that the control is gone.
            m_pEventClick = control;
            control->SetFocus();
            SetCapture();
        }
        // The focus change may have removed it.
        if (type != UIEVENT_RBUTTONDOWN && m_pEventClick != control)
            return;
        e.pSender = control;
        control->Event(e);
        return;
    }
    case UIEVENT_BUTTONUP: {
        ReleaseCapture();
        // The release goes to the control that was pressed, wherever the pointer is now. It is
        // taken out first, so the event runs with no press pending.
        CControlUI *control = m_pEventClick;
        m_pEventClick = nullptr;
        if (!control)
            return;
        e.pSender = control;
        control->Event(e);
        return;
    }
    case UIEVENT_CONTEXTMENU: {
        // The message's point is on the screen; the event keeps the message's wParam and lParam.
        POINT client = pt;
        ::ScreenToClient(m_hWndPaint, &client);
        CControlUI *control = FindControl(client);
        if (!control || control->GetManager() != this)
            return;
        e.ptMouse = client;
        e.pSender = control;
        control->Event(e);
        return;
    }
    case UIEVENT_SCROLLWHEEL: {
        POINT client = pt;
        ::ScreenToClient(m_hWndPaint, &client);
        CControlUI *control = FindControl(client);
        if (!control)
            return;
        e.ptMouse = client;
        // The high word is the signed wheel turn: 0xFF88 reads as -120 and gives 1, while 120
        // gives 0. Only the direction is passed on, and the key state stays in e.wKeyState.
        e.wParam = MAKEWPARAM(short(HIWORD(wParam)) < 0 ? 1 : 0, 0); // SB_LINEDOWN 1, SB_LINEUP 0
        e.pSender = control;
        control->Event(e);
        return;
    }
    default:
        return;
    }
}

// Returns true when the message is dealt with and lRes holds the answer. It also returns true when
// a handler destroyed the manager, so that the caller does not go on with it. Filters run first
// and the first one to claim a message ends its handling.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lRes)
{
    if (!m_hWndPaint)
        return false;
    const std::shared_ptr<bool> alive = m_alive;
    ++m_messageDepth;
    bool handled = false;
    for (IMessageFilterUI *f : std::vector<IMessageFilterUI *>(m_filters)) {
        bool filtered = false;
        const LRESULT r = f->MessageHandler(uMsg, wParam, lParam, filtered);
        if (!*alive)
            return true;
        if (filtered) {
            lRes = r;
            handled = true;
            break;
        }
    }
    if (!handled) {
        switch (uMsg) {
        case WM_PAINT: {
            // NeedUpdate only sets a flag; the layout waits until painting, so many changes cost
            // one layout.
            if (m_bUpdateNeeded || m_bFirstLayout)
                Layout();
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint run even without a root, because they mark the area as
            // painted; otherwise Windows would keep sending WM_PAINT.
            if (HDC dc = ::BeginPaint(m_hWndPaint, &ps)) {
                if (m_pRoot)
                    m_pRoot->DoPaint(dc, ps.rcPaint);
                ::EndPaint(m_hWndPaint, &ps);
            }
            handled = true;
            break;
        }
        case WM_SIZE:
            if (m_pRoot) {
                m_bUpdateNeeded = true;
                Layout();
                ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
            }
            break;
        case WM_TIMER:
            // Works on a copy because the control's handler may set or kill timers, which would
            // invalidate an iterator into m_timers.
            for (const Timer &t : std::vector<Timer>(m_timers)) {
                if (t.winId == wParam) {
                    TEventUI e;
                    e.Type = UIEVENT_TIMER;
                    e.pSender = t.control;
                    // The control gets back the id it chose itself, not the window's id.
                    e.wParam = t.localId;
                    e.dwTimestamp = ::GetTickCount();
                    t.control->Event(e);
                    handled = true;
                    break;
                }
            }
            break;
        case WM_SETCURSOR: {
            // A control that asks for it (UIFLAG_SETCURSOR) picks the cursor over itself.
            if (LOWORD(lParam) != HTCLIENT)
                break;
            POINT pt;
            ::GetCursorPos(&pt);
            ::ScreenToClient(m_hWndPaint, &pt);
            CControlUI *control = FindControl(pt);
            if (!control || !(control->GetControlFlags() & UIFLAG_SETCURSOR))
                break;
            TEventUI e;
            e.Type = UIEVENT_SETCURSOR;
            e.pSender = control;
            e.ptMouse = pt;
            e.wParam = wParam;
            e.lParam = lParam;
            e.dwTimestamp = ::GetTickCount();
            control->Event(e);
            // TRUE tells Windows that the cursor has been set, so that it is not replaced by the
            // default one.
            lRes = TRUE;
            handled = true;
            break;
        }
        case WM_COMMAND: {
            // A child control's command goes back to it, so that it can handle its own notifications.
            const HWND child = HWND(lParam);
            // Menu and accelerator commands have no window in lParam and stop here, as do windows
            // that are not direct children.
            if (!child || !::IsWindow(child) || ::GetParent(child) != m_hWndPaint)
                break;
            // A zero answer counts as not handled, and the command then goes on to the caller.
            const LRESULT r = ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
            if (!*alive)
                return true;
            if (r != 0) {
                lRes = r;
                handled = true;
            }
            break;
        }
        case WM_MOUSEMOVE:
            // The mouse cases leave handled false, so the caller can still give these messages
            // their default treatment.
            dispatchMouse(UIEVENT_MOUSEMOVE, wParam, lParam);
            break;
        case WM_MOUSELEAVE:
            dispatchMouse(UIEVENT_MOUSELEAVE, wParam, lParam);
            break;
        case WM_LBUTTONDOWN:
            dispatchMouse(UIEVENT_BUTTONDOWN, wParam, lParam);
            break;
        case WM_LBUTTONDBLCLK:
            dispatchMouse(UIEVENT_DBLCLICK, wParam, lParam);
            break;
        case WM_LBUTTONUP:
            dispatchMouse(UIEVENT_BUTTONUP, wParam, lParam);
            break;
        case WM_RBUTTONDOWN:
            dispatchMouse(UIEVENT_RBUTTONDOWN, wParam, lParam);
            break;
        case WM_MOUSEWHEEL:
            dispatchMouse(UIEVENT_SCROLLWHEEL, wParam, lParam);
            break;
        case WM_CONTEXTMENU:
            dispatchMouse(UIEVENT_CONTEXTMENU, wParam, lParam);
            // Marked as handled even when no control was hit, since the default procedure would
            // pass the message to the parent window.
            handled = true;
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            if (CControlUI *focus = m_pFocus) {
                TEventUI e;
                e.Type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : (uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR);
                // For WM_CHAR this is the character; for key down and key up it is the virtual key
                // code.
                e.chKey = TCHAR(wParam);
                e.wParam = wParam;
                e.lParam = lParam;
                e.pSender = focus;
                e.dwTimestamp = ::GetTickCount();
                focus->Event(e);
            }
            break;
        case WM_CAPTURECHANGED:
            // The capture is already gone, so only the flag is updated; a later ReleaseCapture
            // then makes no system call.
            m_bMouseCapture = false;
            break;
        default:
            break;
        }
    }
    if (!*alive)
        return true;
    --m_messageDepth;
    if (m_messageDepth == 0) {
        // The queue is drained first, while controls removed during the message still exist. The
        // flush may destroy the manager, hence the new test of the flag before flushCleanup.
        if (!m_asyncNotify.isEmpty())
            flushAsyncNotifications();
        if (*alive && m_messageDepth == 0)
            flushCleanup();
    }
    return handled;
}

} // namespace DuiLib
