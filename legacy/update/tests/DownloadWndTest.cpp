// The progress window in this process: the pixels of each view at their rectangles, repaints
// only where the state changed, the mouse in each view, and the link that opens only a web
// address. The download behind the window fails to connect and then waits (a long pause), so
// the tests set the states themselves.
#include "DownloadWnd.h"
#include "UpdateLog.h"

#include "TestSupport.h"

#include "win32/msg/Messages.h"
#include "win32/shell/Shell.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using update::CDownloadWnd;
using update::UM_DOWNLOAD_STATUS;
using update::ViewState;

namespace {

constexpr int W = 398;
constexpr int H = 272;

// Folders of this test process, before anything reads them.
struct Folders
{
    Folders()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        qputenv("QOR_TEST_RETRY_PAUSE_MS", "600000");
        qunsetenv("QOR_TEST_PRESS");
        qunsetenv("QOR_TEST_VIEW_RECORD");
    }
    QTemporaryDir dir;
} folders;

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class DownloadWndTest : public ::testing::Test
{
protected:
    void open(const std::wstring &url, const std::wstring &clientPath = std::wstring())
    {
        m_window = new CDownloadWnd(url, L"Tessaly直播", clientPath, L"");
        m_hwnd = m_window->create(0, L"Tessaly Update", update::WS_POPUP | update::WS_VISIBLE, 0, 0, W, H);
        ASSERT_NE(m_hwnd, 0u);
        m_window->centerWindow();
        m_widget = m_window->widget();
        m_widget->installEventFilter(&m_counter);
        ASSERT_TRUE(qortest::waitUntil([&] { return m_widget->isVisible(); }));
    }
    void TearDown() override
    {
        // As the window closes itself: a posted WM_CLOSE handled by the event loop.
        if (win32::IsWindow(m_hwnd))
            win32::PostMessage(m_hwnd, WM_CLOSE, 0, 0);
        qortest::waitUntil([&] { return m_widget.isNull(); }, 5000);
    }
    QImage shot(const QString &name)
    {
        const QImage image = m_widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        qortest::saveArtefact(image, "legacy-update-" + name);
        return image;
    }
    void status(int code, int value) { m_window->handleMessage(UM_DOWNLOAD_STATUS, WPARAM(std::intptr_t(code)), value); }
    void mouse(UINT msg, int x, int y) { m_window->handleMessage(msg, 0, MAKELPARAM(x, y)); }
    int paintsAfterEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return m_counter.paints;
    }

    CDownloadWnd *m_window = nullptr;
    HWND m_hwnd = 0;
    QPointer<QWidget> m_widget;
    PaintCounter m_counter;
};

const std::wstring kUnreachable = L"http://127.0.0.1:1/pkg/TessalySetup";

} // namespace

TEST_F(DownloadWndTest, ProgressViewPaintsTheFrameAndTheBarAtThePercentage)
{
    open(kUnreachable);
    EXPECT_EQ(m_window->view(), ViewState::Progress);
    // Centred on the work area.
    const QRect work = m_widget->screen()->availableGeometry();
    EXPECT_EQ(m_widget->geometry().center().x() / 2, work.center().x() / 2);

    const struct
    {
        int percentage;
    } cases[] = {{0}, {37}, {99}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percentage);
        status(0, c.percentage);
        const QImage image = shot(QStringLiteral("progress-%1").arg(c.percentage));
        EXPECT_EQ(image.pixel(0, 0), 0xFF7092BEu);
        EXPECT_EQ(image.pixel(W - 1, H - 1), 0xFF7092BEu);
        EXPECT_EQ(image.pixel(350, 39), 0xFF00A2E8u);
        EXPECT_EQ(image.pixel(5, 60), 0xFFFFFFFFu);
        const int y = H / 2 + 20;
        const int bar = c.percentage * 301 / 100;
        if (bar > 0) {
            EXPECT_EQ(image.pixel(25, y), 0xFF22B14Cu);
            EXPECT_EQ(image.pixel(25 + bar - 1, y), 0xFF22B14Cu);
        }
        EXPECT_EQ(image.pixel(25 + bar, y), 0xFF7092BEu);
        EXPECT_EQ(image.pixel(24, y), 0xFF7092BEu);
        // The bottom button's outline.
        EXPECT_EQ(image.pixel(W - 86, H - 20), 0xFF7F7F7Fu);
    }
}

TEST_F(DownloadWndTest, ARepeatedPercentageRepaintsNothingAndAHoveredCloseBoxTurnsRed)
{
    open(kUnreachable);
    status(0, 50);
    const int afterFirst = paintsAfterEvents();
    EXPECT_GT(afterFirst, 0);
    status(0, 50);
    EXPECT_EQ(paintsAfterEvents(), afterFirst);

    EXPECT_EQ(shot("close-idle").pixel(W - 34, 6), 0xFF00A2E8u);
    mouse(WM_MOUSEMOVE, W - 20, 20);
    EXPECT_GT(paintsAfterEvents(), afterFirst);
    EXPECT_EQ(shot("close-hovered").pixel(W - 34, 6), 0xFFED1C24u);
    mouse(WM_MOUSEMOVE, 100, 100);
    EXPECT_EQ(shot("close-left").pixel(W - 34, 6), 0xFF00A2E8u);

    // The title bar moves the window, the close box does not.
    EXPECT_EQ(m_window->handleMessage(WM_NCHITTEST, 0, MAKELPARAM(100, 20)), HTCAPTION);
    EXPECT_EQ(m_window->handleMessage(WM_NCHITTEST, 0, MAKELPARAM(W - 20, 20)), HTCLIENT);
    EXPECT_EQ(m_window->handleMessage(WM_NCHITTEST, 0, MAKELPARAM(100, 60)), HTCLIENT);
}

TEST_F(DownloadWndTest, FailureViewShowsItsTextButtonsAndLinkAndOnlyThoseTakeClicks)
{
    open(kUnreachable);
    status(0, 40);
    status(-9994, 12030);
    EXPECT_EQ(m_window->view(), ViewState::Failure);
    EXPECT_EQ(m_window->failureText(), L"下载失败");
    EXPECT_EQ(m_window->errorValue(), 12030);
    EXPECT_EQ(m_window->percentage(), 40);
    const RECT link = m_window->buttonRect(CDownloadWnd::Link);
    EXPECT_EQ(link.top, 188);
    EXPECT_EQ(link.right - link.left, 58);
    EXPECT_GT(link.left, 25 + 100);

    const QImage image = shot("failure");
    EXPECT_EQ(image.pixel((link.left + link.right) / 2, 206), 0xFF00A2E8u);
    EXPECT_EQ(image.pixel(W / 2 - 78, H - 20), 0xFFC3C3C3u);      // Retry's outline
    EXPECT_EQ(image.pixel(W / 2 - 78 + 89, H - 20), 0xFFC3C3C3u); // Cancel's
    EXPECT_EQ(image.pixel(W / 2 - 70, H - 30), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(100, 123), 0xFFC3C3C3u);
    EXPECT_EQ(image.pixel(W - 86, H - 20), 0xFFFFFFFFu); // no bottom button here
    mouse(WM_MOUSEMOVE, W / 2 - 44, H - 20);
    EXPECT_EQ(shot("failure-retry-hovered").pixel(W / 2 - 70, H - 30), 0xFF22B14Cu);

    // Where the progress view's button was, nothing happens.
    mouse(WM_LBUTTONUP, W - 50, H - 20);
    paintsAfterEvents();
    EXPECT_TRUE(win32::IsWindow(m_hwnd));

    // The link opens the address in the browser and leaves the view.
    QStringList opened;
    win32::setShellRunnerForTesting([&opened](const QString &, const QStringList &arguments, bool) {
        opened += arguments;
        return 0;
    });
    m_window->press("link");
    win32::setShellRunnerForTesting(nullptr);
    EXPECT_EQ(opened, QStringList{QString::fromStdWString(kUnreachable)});
    EXPECT_EQ(m_window->view(), ViewState::Failure);
    EXPECT_TRUE(win32::IsWindow(m_hwnd));

    // Cancel closes the window.
    m_window->press("cancel");
    EXPECT_TRUE(qortest::waitUntil([&] { return m_widget.isNull(); }, 5000));
    EXPECT_FALSE(win32::IsWindow(m_hwnd));
}

TEST_F(DownloadWndTest, RetryClearsTheFailureAndTheFailureButtonsTakeNoClicksAfterIt)
{
    // No address, so no download whose own result could arrive in between.
    open(L"");
    status(0, 40);
    status(-9994, 12030);
    ASSERT_EQ(m_window->view(), ViewState::Failure);
    const RECT retry = m_window->buttonRect(CDownloadWnd::Retry);
    const RECT cancel = m_window->buttonRect(CDownloadWnd::FailureCancel);
    const RECT link = m_window->buttonRect(CDownloadWnd::Link);
    m_window->press("retry");
    EXPECT_EQ(m_window->percentage(), 0);
    EXPECT_EQ(m_window->errorValue(), 0);
    EXPECT_TRUE(m_window->failureText().empty());
    // The fresh start meets the empty address again.
    EXPECT_EQ(m_window->view(), ViewState::Message);
    EXPECT_EQ(m_window->messageText(), L"启动参数为空，无法启动更新");

    // No new start (which would zero the percentage), no close, no browser.
    status(0, 30);
    bool ran = false;
    win32::setShellRunnerForTesting([&ran](const QString &, const QStringList &, bool) {
        ran = true;
        return 0;
    });
    for (const RECT &r : {retry, cancel, link}) {
        SCOPED_TRACE(r.left);
        mouse(WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        paintsAfterEvents();
        ASSERT_TRUE(win32::IsWindow(m_hwnd));
        EXPECT_EQ(m_window->percentage(), 30);
    }
    win32::setShellRunnerForTesting(nullptr);
    EXPECT_FALSE(ran);
}

TEST_F(DownloadWndTest, MessageViewsAndTheLinkOfAnAddressThatIsNoWebAddress)
{
    open(L"");
    EXPECT_EQ(m_window->view(), ViewState::Message);
    EXPECT_EQ(m_window->messageText(), L"启动参数为空，无法启动更新");
    const QImage image = shot("message-empty");
    EXPECT_EQ(image.pixel(W - 86, H - 20), 0xFF7F7F7Fu);
    EXPECT_EQ(image.pixel(350, 39), 0xFF00A2E8u);

    // A finished installation without a client: the button now says "完成".
    status(0, 100);
    EXPECT_EQ(m_window->messageText(), L"已经更新成功");
    shot("message-done");
    m_window->press("bottom");
    EXPECT_TRUE(qortest::waitUntil([&] { return m_widget.isNull(); }, 5000));
    EXPECT_TRUE(qortest::readFile(update::UpdateLog::filePath()).contains("Info : Update EXIT"));

    // Only exactly 100 ends the run: a value above it starts no client and changes no view.
    open(kUnreachable, L"/nonexistent/client");
    status(0, 101);
    EXPECT_EQ(m_window->view(), ViewState::Progress);
    status(0, 100);
    EXPECT_EQ(m_window->view(), ViewState::Message);
    EXPECT_EQ(m_window->messageText(), L"安装失败，路径不存在");
    m_window->press("bottom");
    EXPECT_TRUE(qortest::waitUntil([&] { return m_widget.isNull(); }, 5000));

    // A "file:" address fails to parse and its link opens nothing.
    open(L"file:///etc/passwd");
    EXPECT_TRUE(qortest::waitUntil([&] { return m_window->view() == ViewState::Failure; }));
    EXPECT_EQ(m_window->failureText(), L"解析下载链接失败");
    shot("failure-url");
    bool ran = false;
    win32::setShellRunnerForTesting([&ran](const QString &, const QStringList &, bool) {
        ran = true;
        return 0;
    });
    m_window->press("link");
    win32::setShellRunnerForTesting(nullptr);
    EXPECT_FALSE(ran);
    EXPECT_EQ(CDownloadWnd::textForCode(-9998), L"无效错误码");
    EXPECT_EQ(CDownloadWnd::textForCode(7), L"无效错误码");
}
