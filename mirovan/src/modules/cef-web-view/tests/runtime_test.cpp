// The runtime's once-only start and single pump, the scheme factory, and the click-through
// layer that follows its widget.
#include "BrowserFixture.h"
#include "ChildTestRun.h"
#include "modules/cef-web-view/ClientSchemeHandler.h"
#include "view/common/TransparentLayer.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"

using namespace browsertest;

namespace {

TEST(CefRuntime, StartsOnceAndPumpsWithOneTimerForAllViews)
{
    // Has to come before the manager is queried, as the checks below expect a browser that is
    // already running.
    startBrowser();
    CefManager *manager = CefManager::instance();
    ASSERT_TRUE(manager->isAvailable());
    const QString cache = manager->cachePath();
    EXPECT_TRUE(cache.endsWith(QLatin1String("/CEF")));
    {
        // A second start only repeats the entry call: the browser is set up and started once.
        qortest::LogCapture log;
        CefWebView::initialize();
        EXPECT_TRUE(log.contains(QStringLiteral("CefManager::Initialize")));
        EXPECT_FALSE(log.contains(QStringLiteral("CefManager::InitSetting")));
        EXPECT_FALSE(log.contains(QStringLiteral("CEF cache path:")));
    }
    EXPECT_EQ(manager->cachePath(), cache);
    std::vector<std::unique_ptr<CefWebView>> views;
    // Three views are set up, yet one Quit() below stops the pumping, so the views share the
    // manager's pump and do not bring their own.
    for (int i = 0; i < 3; ++i) {
        views.push_back(std::make_unique<CefWebView>());
        views.back()->setup(nullptr);
    }
    EXPECT_TRUE(manager->isPumping());
    manager->Quit();
    EXPECT_FALSE(manager->isPumping());
    // Starts the pump again after the stop, which shows that Quit() is not final and leaves it
    // running when the test ends.
    manager->Start();
    EXPECT_TRUE(manager->isPumping());
}

TEST(CefRuntime, TheFactoryMakesHandlersForTheClientSchemeOnly)
{
    SchemeHandlerFactory factory;
    // The factory lives on the stack. This extra reference keeps its count above zero, so a
    // reference taken and released during the calls cannot delete it.
    factory.AddRef();
    EXPECT_TRUE(factory.Create(nullptr, nullptr, "client", nullptr));
    EXPECT_FALSE(factory.Create(nullptr, nullptr, "https", nullptr));
}

// The data folder lies below a file, so it cannot be made: the browser keeps its cache in memory.
TEST(CefRuntime, AnUncreatableDataFolderLeavesTheCachePathEmpty)
{
    // Environment variable that carries the data folder from the parent run of this test to its
    // child run.
    static const char kDataHome[] = "CEF_RUNTIME_TEST_DATA_HOME";
    // The test body runs twice. The parent prepares the folder and starts a child process, which
    // enters this branch. A process of its own is needed because the browser is set up once per
    // process, and another test may have done so already.
    if (qortest::runningAsTestChild()) {
        startBrowser(false, qEnvironmentVariable(kDataHome));
        EXPECT_TRUE(CefManager::instance()->isAvailable());
        EXPECT_TRUE(CefManager::instance()->cachePath().isEmpty());
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(qortest::writeFile(dir.filePath(QStringLiteral("file")), QByteArray("not a folder")));
    // Set before the child starts, so the child inherits it. The path goes through "file", a
    // regular file, so no folder can be created there.
    qputenv(kDataHome, dir.filePath(QStringLiteral("file/data")).toUtf8());
    const bool passed = qortest::runCurrentTestInChild();
    // Removed before the result is checked, so the variable is gone whether the child passed or
    // not.
    qunsetenv(kDataHome);
    EXPECT_TRUE(passed);
}

TEST(TransparentLayer, FollowsItsWidgetAndLetsClicksThrough)
{
    startBrowser();
    QWidget parent;
    parent.setGeometry(100, 120, 300, 200);
    parent.show();
    // Owned by parent, which deletes it at the end of the test.
    auto *layer = new TransparentLayer(&parent);
    EXPECT_TRUE(layer->isWindow());
    EXPECT_EQ(layer->size(), QSize(300, 200));
    // The layer is a top-level window, so its position is in screen coordinates, like the geometry
    // of the parent, which is a window too.
    EXPECT_EQ(layer->pos(), parent.geometry().topLeft());
    const HWND hwnd = win32::hwndOf(layer);
    EXPECT_TRUE(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE) & win32::WS_EX_TRANSPARENT);
    EXPECT_TRUE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));
    parent.resize(320, 240);
    EXPECT_EQ(layer->size(), QSize(320, 240));
    parent.move(140, 150);
    // The move may reach the layer late, so the test waits up to 5000 ms for it; the resize above
    // is checked at once.
    ASSERT_TRUE(qortest::waitUntil([&] { return layer->pos() == parent.geometry().topLeft(); }, 5000))
        << layer->pos().x() << "," << layer->pos().y();
    parent.hide();
    EXPECT_FALSE(layer->isVisible());
    parent.show();
    EXPECT_TRUE(layer->isVisible());
    layer->setMouseTransparent(false);
    EXPECT_FALSE(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE) & win32::WS_EX_TRANSPARENT);
    EXPECT_FALSE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Changing window flags in Qt hides a widget, so the layer must have been shown again.
    EXPECT_TRUE(layer->isVisible());
    // Unknown handles have no style to read or set.
    EXPECT_EQ(win32::GetWindowLongW(0, win32::GWL_EXSTYLE), 0);
    EXPECT_EQ(win32::SetWindowLongW(0, win32::GWL_EXSTYLE, win32::WS_EX_TRANSPARENT), 0);
}

} // namespace
