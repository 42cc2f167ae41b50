// The runtime's once-only start and single pump, the scheme factory, and the click-through
// layer that follows its widget.
#include "BrowserFixture.h"
#include "modules/cef-web-view/ClientSchemeHandler.h"
#include "view/common/TransparentLayer.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"

using namespace browsertest;

namespace {

TEST(CefRuntime, StartsOnceAndPumpsWithOneTimerForAllViews)
{
    startBrowser();
    CefManager *manager = CefManager::instance();
    ASSERT_TRUE(manager->isAvailable());
    const QString cache = manager->cachePath();
    EXPECT_TRUE(cache.endsWith(QLatin1String("/CEF")));
    CefWebView::initialize();
    EXPECT_EQ(manager->cachePath(), cache);
    std::vector<std::unique_ptr<CefWebView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(std::make_unique<CefWebView>());
        views.back()->setup(nullptr);
    }
    EXPECT_TRUE(manager->isPumping());
    manager->Quit();
    EXPECT_FALSE(manager->isPumping());
    manager->Start();
    EXPECT_TRUE(manager->isPumping());
}

TEST(CefRuntime, TheFactoryMakesHandlersForTheClientSchemeOnly)
{
    SchemeHandlerFactory factory;
    factory.AddRef();
    EXPECT_TRUE(factory.Create(nullptr, nullptr, "client", nullptr));
    EXPECT_FALSE(factory.Create(nullptr, nullptr, "https", nullptr));
}

TEST(TransparentLayer, FollowsItsWidgetAndLetsClicksThrough)
{
    startBrowser();
    QWidget parent;
    parent.setGeometry(100, 120, 300, 200);
    parent.show();
    auto *layer = new TransparentLayer(&parent);
    EXPECT_TRUE(layer->isWindow());
    EXPECT_EQ(layer->size(), QSize(300, 200));
    EXPECT_EQ(layer->pos(), parent.geometry().topLeft());
    const HWND hwnd = win32::hwndOf(layer);
    EXPECT_TRUE(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE) & win32::WS_EX_TRANSPARENT);
    EXPECT_TRUE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));
    parent.resize(320, 240);
    EXPECT_EQ(layer->size(), QSize(320, 240));
    parent.move(140, 150);
    ASSERT_TRUE(qortest::waitUntil([&] { return layer->pos() == parent.geometry().topLeft(); }, 5000))
        << layer->pos().x() << "," << layer->pos().y();
    parent.hide();
    EXPECT_FALSE(layer->isVisible());
    parent.show();
    EXPECT_TRUE(layer->isVisible());
    layer->setMouseTransparent(false);
    EXPECT_FALSE(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE) & win32::WS_EX_TRANSPARENT);
    EXPECT_FALSE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(layer->isVisible());
    // Unknown handles have no style to read or set.
    EXPECT_EQ(win32::GetWindowLongW(0, win32::GWL_EXSTYLE), 0);
    EXPECT_EQ(win32::SetWindowLongW(0, win32::GWL_EXSTYLE, win32::WS_EX_TRANSPARENT), 0);
}

} // namespace
