/*
 * Runs the updater's window: it draws one of three views by hand, hit-tests its own rectangles and
 * drives one download at a time. Creation starts the download, whose worker posts a code and a
 * value that onDownloadStatus() turns into progress, a failure page or the start of the client.
 * Painting and mouse handling share m_view and m_rects, so layout() has to run before a hit test
 * and again when the failure page appears. stopDownload() waits for the worker, and runs before
 * another download begins and in the destructor.
 */
#include "DownloadWnd.h"

#include "UpdateLog.h"
#include "app/TestSeam.h"

#include "win32/process/Process.h"
#include "win32/shell/Shell.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace update {

namespace {

constexpr int kHoverBit = 8;
constexpr int kMaxTitle = 255;
constexpr int kMaxFamilies = 10520;

QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The right and bottom edges lie outside, as with Windows rectangles: for a box from 5 to 35, 34
// hits and 35 misses.
bool inRect(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

QRect box(const RECT &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QString q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

CDownloadWnd::CDownloadWnd(const std::wstring &url, const std::wstring &displayName, const std::wstring &clientPath,
                           const std::wstring &clientArguments)
    : m_url(url), m_displayName(displayName), m_clientPath(clientPath), m_clientArguments(clientArguments)
{
}

// The flag goes down first, so that a button callback still held by the test seam does nothing
// from here on; then the worker is joined before the members are destroyed.
CDownloadWnd::~CDownloadWnd()
{
    *m_alive = false;
    stopDownload();
    UpdateLog::instance().logf(L"Info : Update EXIT");
}

std::wstring CDownloadWnd::textForCode(int code)
{
    switch (code) {
    case kParseUrlFailed:
        return L"解析下载链接失败";
    case kSendFailed:
        return L"发送下载请求失败";
    case kReceiveFailed:
        return L"接收下载响应头失败";
    case kNoContentLength:
        return L"服务器未返回文件下载长度";
    case kDownloadFailed:
        return L"下载失败";
    case kStatusNotOk:
        return L"服务器返回状态非OK";
    case kZeroLength:
        return L"下载文件长度为0";
    case kWriteFailed:
        return L"写入本地临时下载文件失败";
    case kCloseFailed:
        return L"关闭本地临时下载文件失败";
    case kInstallFailed:
        return L"安装更新失败";
    default:
        return L"无效错误码";
    }
}

// A running download is stopped and joined first, so a second call, from creation or Retry,
// replaces the worker instead of adding one. The font comes next because the message view set for
// an empty address is already laid out with it.
void CDownloadWnd::startDownload()
{
    stopDownload();
    chooseFontFamily();
    if (m_url.empty()) {
        setView(ViewState::Message, L"启动参数为空，无法启动更新");
        return;
    }
    m_download = std::make_unique<CHttpDownload>(hwnd());
    m_download->start(m_url);
    updateseam::viewShown(int(ViewState::Progress), QString(), 0, 0, [](const QString &) {});
}

void CDownloadWnd::stopDownload()
{
    if (!m_download)
        return;
    m_download->stop();
    m_download.reset();
}

// Looks for the preferred family first, then for the SimSun names, and settles on SimSun even when
// it is not installed, so m_fontFamily is not empty afterwards.
void CDownloadWnd::chooseFontFamily()
{
    UpdateLog &log = UpdateLog::instance();
    const QStringList families = QFontDatabase().families().mid(0, kMaxFamilies);
    // Walks the installed families, not the wanted names, so with several matches the one the font
    // database lists first wins, whatever the order of names.
    auto first = [&families](const QStringList &names) {
        for (const QString &f : families) {
            if (names.contains(f))
                return f;
        }
        return QString();
    };
    m_fontFamily = first({QStringLiteral("微软雅黑"), QStringLiteral("MSYH")});
    if (m_fontFamily.isEmpty())
        m_fontFamily = first({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("SimSun & NSimSun"),
                              QStringLiteral("SimSun-ExtB"), QStringLiteral("NSimSun")});
    if (m_fontFamily.isEmpty()) {
        // Fontconfig puts the installed CJK face in its place.
        m_fontFamily = QStringLiteral("SimSun");
        log.logf(L"Error : get local font failed, set front family= %s", m_fontFamily.toStdWString().c_str());
    }
    log.logf(L"Info : set front family= %s", m_fontFamily.toStdWString().c_str());
}

QFont CDownloadWnd::font(int pixels, bool bold) const
{
    QFont f(m_fontFamily);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Places the buttons from the client size. With 398 by 272 the bottom button spans 312 to 380
// across and 238 to 263 down, Retry starts at 121 and the failure page's Cancel at 210, both on
// row 240. The link's place depends on m_fontFamily too, so a new font needs a new layout.
void CDownloadWnd::layout()
{
    const RECT client = clientRect();
    const int w = client.right;
    const int h = client.bottom;
    m_rects[Bottom] = RECT{w - 86, h - 34, w - 18, h - 9};
    m_rects[Close] = RECT{w - 35, 5, w - 5, 35};
    m_rects[Retry] = RECT{w / 2 - 78, h - 32, w / 2 - 78 + 68, h - 32 + 25};
    m_rects[FailureCancel] = RECT{w / 2 - 78 + 89, h - 32, w / 2 - 78 + 89 + 68, h - 32 + 25};
    m_rects[ProgressArea] = RECT{24, h / 2 + 10, w - 10, h / 2 + 36};
    // The link follows the measured text of its line.
    const int lx = 25 + QFontMetrics(font(14, true)).horizontalAdvance(QStringLiteral("2.下载安装程序，手动安装，请点击")) - 8;
    m_rects[Link] = RECT{lx, 188, lx + 58, 206};
}

// Hidden buttons keep their rectangles, so hover and clicks ask here first; without it Retry would
// react during a download.
bool CDownloadWnd::shows(Button b) const
{
    switch (b) {
    case Close:
        return true;
    case Bottom:
        return m_view != ViewState::Failure;
    case Retry:
    case FailureCancel:
    case Link:
        return m_view == ViewState::Failure;
    default:
        return false;
    }
}

// Text is stored only for the message view. The callback handed to the test seam holds a weak
// pointer to m_alive beside this, so a press that comes after the window is gone finds the pointer
// expired and does not touch the object.
void CDownloadWnd::setView(ViewState view, const std::wstring &text)
{
    m_view = view;
    if (view == ViewState::Message)
        m_messageText = text;
    layout();
    std::weak_ptr<bool> alive = m_alive;
    updateseam::viewShown(int(view), q(view == ViewState::Failure ? m_failureText : m_messageText),
                          0, m_errorValue, [this, alive](const QString &button) {
                              if (auto a = alive.lock(); a && *a)
                                  press(button);
                          });
}

LRESULT CDownloadWnd::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // This layout runs before startDownload() chooses the font, so the link's place is
    // provisional; the failure page lays out again before it is painted.
    case WM_CREATE:
        layout();
        startDownload();
        setIcons();
        return 0;
    case WM_PAINT:
        paint();
        return 0;
    // The title bar answers as a caption, so the window can be dragged by it. The close box is
    // left out, as a caption hit would keep the button-up message from reaching onLButtonUp().
    case WM_NCHITTEST: {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        const RECT client = clientRect();
        if (x >= 0 && x < client.right && y >= 0 && y <= m_titleBarHeight && !inRect(m_rects[Close], x, y))
            return HTCAPTION;
        return HTCLIENT;
    }
    case WM_MOUSEMOVE:
        onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return defWindowProc(msg, wParam, lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case UM_DOWNLOAD_STATUS:
        onDownloadStatus(int(std::intptr_t(wParam)), int(lParam));
        return 0;
    default:
        return defWindowProc(msg, wParam, lParam);
    }
}

// A nonzero code is a failure, with value as its error number. With code 0 the value is a
// percentage: below 100 only the progress area is redrawn, and 100 arrives when the installer has
// ended with success, not when the last byte is in.
void CDownloadWnd::onDownloadStatus(int code, int value)
{
    if (code != 0) {
        m_errorValue = value;
        m_failureText = textForCode(code);
        invalidateRect(nullptr, false);
        m_view = ViewState::Failure;
        layout();
        std::weak_ptr<bool> alive = m_alive;
        updateseam::viewShown(int(ViewState::Failure), q(m_failureText), code, value,
                              [this, alive](const QString &button) {
                                  if (auto a = alive.lock(); a && *a)
                                      press(button);
                              });
        return;
    }
    if (value == m_percentage)
        return;
    m_percentage = value;
    updateseam::progressShown(value);
    if (value < 100) {
        invalidateRect(&m_rects[ProgressArea], false);
        return;
    }
    if (value != 100)
        return;
    invalidateRect(&m_rects[Bottom], false);
    // Without a client path there is nothing to restart, so the window stays with a message; an
    // existing client is started and the window closes; a missing one gets a message too.
    if (m_clientPath.empty()) {
        setView(ViewState::Message, L"已经更新成功");
    } else if (QFileInfo::exists(q(m_clientPath))) {
        // The client's own command line, read back by the Windows rules.
        win32::startProcess(q(m_clientPath), QStringLiteral(" ") + q(m_clientArguments));
        postMessage(WM_CLOSE);
    } else {
        setView(ViewState::Message, L"安装失败，路径不存在");
    }
    invalidateRect(nullptr, true);
}

void CDownloadWnd::onMouseMove(int x, int y)
{
    if (x == m_lastX && y == m_lastY)
        return;
    m_lastX = x;
    m_lastY = y;
    const struct
    {
        Button button;
        int *flag;
    } order[] = {{Bottom, &m_hoverBottom}, {Close, &m_hoverClose}, {Retry, &m_hoverRetry}, {FailureCancel, &m_hoverCancel}};
    // A button is redrawn only when its hover bit changes. One that the view no longer shows
    // counts as left, so its bit is cleared at the next move.
    for (const auto &o : order) {
        const bool inside = shows(o.button) && inRect(m_rects[o.button], x, y);
        if (inside && !(*o.flag & kHoverBit)) {
            *o.flag |= kHoverBit;
            invalidateRect(&m_rects[o.button], false);
        } else if (!inside && (*o.flag & kHoverBit)) {
            *o.flag &= ~kHoverBit;
            invalidateRect(&m_rects[o.button], false);
        }
    }
}

LRESULT CDownloadWnd::onLButtonUp(int x, int y)
{
    auto hit = [this, x, y](Button b) { return shows(b) && inRect(m_rects[b], x, y); };
    if (hit(Close) || hit(Bottom) || hit(FailureCancel)) {
        stopDownload();
        postMessage(WM_CLOSE);
        return 0;
    }
    if (hit(Link)) {
        stopDownload();
        // Only a web address goes to the browser.
        const QUrl link(q(m_url));
        if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https"))
            win32::ShellExecuteW(0, QStringLiteral("open"), q(m_url), QString(), QString(), SW_SHOWNORMAL);
        else
            UpdateLog::instance().logf(L"Error : not a web address, url = %s", m_url.c_str());
        return 0;
    }
    if (hit(Retry)) {
        // The view and the counters are reset before startDownload(), which may itself change the
        // view to a message. An old percentage would make onDownloadStatus() drop the same value
        // in the new run.
        m_view = ViewState::Progress;
        m_percentage = 0;
        m_errorValue = 0;
        m_failureText.clear();
        invalidateRect(nullptr, false);
        startDownload();
        return 0;
    }
    return defWindowProc(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Turns a name into a click at the centre of the button's rectangle, so it passes the same shows()
// and hit tests as the mouse, and a button not in view is not triggered. Outside the failure page
// "cancel" means the bottom button, which bears that label until 100 percent. Unknown names do
// nothing.
void CDownloadWnd::press(const QString &button)
{
    Button b = ButtonCount;
    if (button == QLatin1String("bottom"))
        b = Bottom;
    else if (button == QLatin1String("close"))
        b = Close;
    else if (button == QLatin1String("retry"))
        b = Retry;
    else if (button == QLatin1String("cancel"))
        b = m_view == ViewState::Failure ? FailureCancel : Bottom;
    else if (button == QLatin1String("link"))
        b = Link;
    if (b == ButtonCount)
        return;
    const QRect r = box(m_rects[b]);
    handleMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.center().x(), r.center().y()));
}

void CDownloadWnd::paint()
{
    QPainter *p = paintPainter();
    if (!p)
        return;
    const RECT client = clientRect();
    const int w = client.right;
    const int h = client.bottom;
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    auto pen = [p](quint32 color) { p->setPen(QPen(argb(color), 1)); };
    auto text = [p, this](const QRect &r, const QString &s, quint32 color, int px, bool bold, int flags) {
        p->setFont(font(px, bold));
        p->setPen(argb(color));
        p->drawText(r, flags, s);
    };
    const int left = Qt::AlignLeft | Qt::AlignVCenter;

    // Frame.
    p->setBrush(Qt::NoBrush);
    pen(0xFF7092BE);
    p->drawRect(0, 0, w - 1, h - 1);
    p->fillRect(1, 1, w - 2, h - 2, Qt::white);
    p->fillRect(1, 1, w - 2, m_titleBarHeight, argb(0xFF00A2E8));
    const QRect close = box(m_rects[Close]);
    if (m_hoverClose & kHoverBit)
        p->fillRect(close, argb(0xFFED1C24));
    text(close, QStringLiteral("X"), 0xFFFFFFFF, 20, true, Qt::AlignCenter);
    QString name = q(m_displayName);
    const QString ending = QStringLiteral("正在更新中...");
    // The name is cut, not the ending: the ending has 8 characters, so a name of 300 is shortened
    // to 247 and the whole stays at 255.
    if (name.size() + ending.size() > kMaxTitle)
        name.truncate(kMaxTitle - ending.size());
    text(QRect(13, 1, w - 37, m_titleBarHeight), name + ending, 0xFFFFFFFF, 16, true, left);

    // Bottom bar.
    pen(0xFFC3C3C3);
    p->drawLine(5, h - m_bottomBarHeight, w - 5, h - m_bottomBarHeight);
    auto button = [&](Button b, quint32 outline, bool hovered, bool whiteInside, const QString &label) {
        const QRect r = box(m_rects[b]);
        pen(outline);
        p->drawRect(r.x(), r.y(), r.width(), r.height());
        const QRect inside(r.x() + 1, r.y() + 1, r.width() - 1, r.height() - 1);
        if (hovered)
            p->fillRect(inside, argb(0xFF22B14C));
        else if (whiteInside)
            p->fillRect(inside, Qt::white);
        text(r, label, 0xFF555555, 14, false, Qt::AlignCenter);
    };
    if (m_view != ViewState::Failure)
        button(Bottom, 0xFF7F7F7F, m_hoverBottom & kHoverBit, false,
               m_percentage < 100 ? QStringLiteral("取 消") : QStringLiteral("完成"));

    switch (m_view) {
    case ViewState::Message:
        text(QRect(0, 21 + (h - 81) / 2, w, 40), q(m_messageText), 0xFF555555, 18, false, Qt::AlignCenter);
        break;
    case ViewState::Progress:
        text(QRect(24, 1 + (h - 81) / 2, w - 24, 40), QStringLiteral("正在更新中，请耐心等待..."), 0xFF151515, 16, false,
             left);
        p->fillRect(24, h / 2 + 10, 303, 26, argb(0xFF7092BE));
        // The fill has 301 pixels at 100 percent inside a frame of 303: 50 percent gives 50 times
        // 301 / 100 = 150. Bar and number both lie within ProgressArea, the part redrawn on
        // progress.
        p->fillRect(25, h / 2 + 11, m_percentage * 301 / 100, 24, argb(0xFF22B14C));
        text(QRect(334, h / 2 + 10, 40, 26), QStringLiteral("%1%").arg(m_percentage), 0xFF151515, 16, false, left);
        break;
    case ViewState::Failure: {
        // Pieces of a line follow one another by their measured widths.
        auto line = [&](int &x, int y, int height, const QString &s, quint32 color, int px, bool bold) {
            const int width = QFontMetrics(font(px, bold)).horizontalAdvance(s);
            text(QRect(x, y, width + 1, height), s, color, px, bold, left);
            x += width;
        };
        int x = 25;
        line(x, 41, 36, QStringLiteral("!!"), 0xFFED1C24, 14, true);
        line(x, 41, 36, QStringLiteral("更新失败"), 0xFF333333, 14, true);
        line(x, 41, 36, QStringLiteral("( 已完成%1% )").arg(m_percentage), 0xFF333333, 14, false);
        x = 25;
        line(x, 77, 36, QStringLiteral("%1,错误码(%2)").arg(q(m_failureText), QString::number(m_errorValue)), 0xFFED1C24, 16, false);
        pen(0xFFC3C3C3);
        p->drawLine(5, 123, w - 5, 123);
        const QString hints[] = {QStringLiteral("请尝试以下解决办法"), QStringLiteral("1.单击【重试】按钮，再次启动更新"),
                                 QStringLiteral("2.下载安装程序，手动安装，请点击")};
        // The third row has to stay at 188 and start at 25, since layout() places the link
        // rectangle by these numbers.
        const int ys[] = {138, 163, 188};
        for (int i = 0; i < 3; ++i) {
            x = 25;
            line(x, ys[i], 25, hints[i], 0xFF333333, 14, true);
        }
        const int lx = m_rects[Link].left;
        text(QRect(lx, 188, 80, 25), QStringLiteral("下载链接"), 0xFF00A2E8, 14, true, left);
        pen(0xFF00A2E8);
        p->drawLine(lx + 5, 206, lx + 57, 206);
        button(Retry, 0xFFC3C3C3, m_hoverRetry & kHoverBit, true, QStringLiteral("重 试"));
        button(FailureCancel, 0xFFC3C3C3, m_hoverCancel & kHoverBit, true, QStringLiteral("取 消"));
        break;
    }
    }
}

} // namespace update
