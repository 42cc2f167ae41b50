// A student's H5 courseware: the bridge with the student's own page bar, which never shows and
// relays page turns only once the page has loaded; and a package filled into the cache from
// the document host that opens from its file address.
#include "adapter/docadapter/WebPPTCacheManager.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "docmanager/StudentDocFactory.h"
#include "modules/cef-web-adapter/StudentWebPPTAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "pages/DocumentHost.h"
#include "view/pagecontrol/RyPageControlBar.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace browsertest;

namespace {

// Rebuilds the widgets a student's document sits in: the board as the outer window and the frame
// inside it. Tests create the adapter with make(), open a page and use waitCompleted() before they
// rely on it being loaded.
class StudentH5 : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        signIn("student", "s1");
        board.resize(1000, 600);
        frame.setParent(&board);
        frame.resize(1000, 600);
        board.show();
    }
    void TearDown() override
    {
        // The adapter was created on the frame and goes while the widgets and the session still
        // exist.
        adapter.reset();
        // The cache manager is shared by the whole process, so the path of a test's temporary
        // directory must not stay set for the next test.
        WebPPTCacheManager::instance()->setRootPath(QString());
        SessionFixture::TearDown();
    }
    // The cast gives null when the factory returns another adapter kind, so callers check the
    // result before using it.
    StudentWebPPTAdapter *make()
    {
        adapter.reset(qobject_cast<StudentWebPPTAdapter *>(StudentDocFactory::create("doc-1", 13, &frame)));
        return adapter.get();
    }
    bool waitCompleted()
    {
        // Both conditions are needed, as the loading state and isLoaded() are separate answers of
        // the adapter.
        return qortest::waitUntil(
            [&] { return adapter->loadingState() == CefWebPPTAdapterAsync::LoadingCompleted && adapter->isLoaded(); },
            20000);
    }

    // The frame is declared after the board and thus destroyed before it, which detaches it; in
    // the other order the board would delete a child that is a member.
    QWidget board;
    QWidget frame;
    std::unique_ptr<StudentWebPPTAdapter> adapter;
};

TEST(StudentH5Bar, SitsCentredTwoBarHeightsAboveTheBottom)
{
    // Across: (1000 - 220) / 2 = 390. Down: 600 - 2 * 30 = 540.
    EXPECT_EQ(StudentWebPPTAdapter::barPosition(QSize(1000, 600), QSize(220, 30)), QPoint(390, 540));
    // The spare pixel of 221 - 220 is lost in the whole-number division, so the bar starts at 0.
    EXPECT_EQ(StudentWebPPTAdapter::barPosition(QSize(221, 100), QSize(220, 30)), QPoint(0, 40));
}

TEST_F(StudentH5, TheBarStaysHiddenAndRelaysPageTurnsOnlyOnceThePageHasLoaded)
{
    ASSERT_NE(make(), nullptr) << "the second H5 variant opens as courseware too";
    auto *bar = qobject_cast<RyPageControlBar *>(adapter->pageBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &board) << "the bar lives beside the document frame";
    QSignalSpy turns(adapter.get(), &StudentWebPPTAdapter::signal_gotopage);
    emit bar->signal_slidePageFlipped("doc-1", 2, 0);
    EXPECT_EQ(turns.count(), 0) << "not loaded yet";

    ASSERT_TRUE(adapter->openPresentation(pages->url("/h5/slideapi.html")));
    adapter->show();
    ASSERT_TRUE(waitCompleted());
    adapter->setCoursewareAuthorized(true);
    // The second round covers showing the adapter again after it was hidden.
    for (int round = 0; round < 2; ++round) {
        adapter->show();
        EXPECT_FALSE(bar->isVisible());
        adapter->hide();
        EXPECT_FALSE(bar->isVisible());
    }
    // The bar also announces the page the document reports; ours is relayed as it was turned.
    const int before = turns.count();
    emit bar->signal_slidePageFlipped("doc-1", 2, 1);
    ASSERT_EQ(turns.count(), before + 1);
    EXPECT_EQ(turns.last(), (QVariantList{"doc-1", 2, 1}));

    QWidget other;
    other.resize(500, 300);
    adapter->setControlBarParent(&other);
    EXPECT_EQ(bar->parentWidget(), &other);
    adapter->show();
    // The place follows the new parent's 500 by 300 and not the board's size.
    EXPECT_EQ(bar->pos(), StudentWebPPTAdapter::barPosition(other.size(), bar->size()));
}

TEST_F(StudentH5, APackageFilledFromTheDocumentHostOpensFromItsFileAddress)
{
    qortest::DocumentHost host;
    ASSERT_TRUE(host.start());
    QTemporaryDir root;
    WebPPTCacheManager *cache = WebPPTCacheManager::instance();
    cache->setRootPath(root.filePath("pptcache"));
    const QString url = host.pageUrl(qortest::DocumentHost::Package::Good);
    // The spy is in place before the fill starts, so an early signal is not missed.
    QSignalSpy done(cache, &WebPPTCacheManager::signal_OnCacheDone);
    int id = 0;
    ASSERT_TRUE(cache->startCache(url, id));
    ASSERT_TRUE(qortest::waitUntil([&] { return done.count() == 1; }, 30000));
    ASSERT_EQ(done.first().at(1).toInt(), 0);

    ASSERT_NE(make(), nullptr);
    // The adapter gets the same remote address that was cached and finds the local copy by itself.
    ASSERT_TRUE(adapter->openPresentation(url));
    adapter->show();
    ASSERT_TRUE(waitCompleted());
    const QUrl shown(adapter->view()->url());
    EXPECT_TRUE(shown.isLocalFile()) << qPrintable(shown.toString());
    EXPECT_TRUE(shown.toLocalFile().startsWith(root.filePath("pptcache")));
    // The host is new in this test, so the count also covers the time of the fill.
    EXPECT_EQ(host.pages().http().requestCount("/documents/h5/good/doc.html"), 0) << "the remote page is not asked";
}

} // namespace
