// The page bar follows the page an H5 page adapter reports with its own page signal: the
// teacher's page turns go out to the class from there.
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "tests/ContextFixture.h"
#include "view/pagecontrol/RyPageControlBar.h"

#include "TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// An H5 page of three pages that has loaded.
class ThreePages : public CefWebPPTAdapterAsync
{
public:
    explicit ThreePages(QWidget *container) : CefWebPPTAdapterAsync(QStringLiteral("doc1"), container, 5) {}
    int getPageCount() override { return 3; }
};

class PageBarFollows : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
    }
};

TEST_F(PageBarFollows, ThePageAnH5AdapterReportsGoesOutAsAFlip)
{
    signIn("teacher");
    QWidget container;
    ThreePages adapter(&container);
    RyPageControlBar bar("doc1");
    bar.setup();
    bar.setSlideAdapter(&adapter);
    QList<QVariantList> flips;
    QObject::connect(&bar, &PagesControlBar::signal_slidePageFlipped,
                     [&](QString id, int page, int step) { flips.append({id, page, step}); });
    emit adapter.signal_slideOpened(true);
    ASSERT_EQ(flips.size(), 1) << "the first page on opening";
    emit adapter.signal_updateCurrentPage(2, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return flips.size() == 2; }, 20000));
    EXPECT_EQ(flips.last(), (QVariantList{"doc1", 2, 0}));
}

} // namespace
