// The document host's picture sets as the client reads them: the host makes each set's three
// pictures in its page colours, and a student's adapter of the announced kind turns where the
// teacher's page turn says (the teacher's side is in h5opening_test.cpp).
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "docmanager/StudentDocFactory.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/cef-web-adapter/tests/PictureSets.h"

using namespace browsertest;
using namespace picturesets;

namespace {

class PictureSets : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    static void SetUpTestSuite()
    {
        WithPages::SetUpTestSuite();
        host = std::make_unique<DocumentHost>();
        ASSERT_TRUE(host->start());
    }
    static void TearDownTestSuite()
    {
        host.reset();
        WithPages::TearDownTestSuite();
    }

    static inline std::unique_ptr<DocumentHost> host;
};

TEST(PictureSetHost, MakesThreePicturesOfTheirPageColoursAndMarks)
{
    // The pictures as the host serves them: each filled with its page's colour, its number as
    // white squares in the top left corner.
    DocumentHost host;
    ASSERT_TRUE(host.start());
    for (const SetCase &c : kSets) {
        SCOPED_TRACE(c.name);
        const QList<QColor> colours = DocumentHost::pageColours(c.set);
        ASSERT_EQ(colours.size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString name = QStringLiteral("page%1.%2").arg(page).arg(c.set == DocumentHost::Pictures::Docqs && page == 3 ? "jpg" : "png");
            const QImage picture = QImage::fromData(get(host.pages().url(QStringLiteral("/documents/%1/%2").arg(c.name, name))));
            ASSERT_FALSE(picture.isNull()) << qPrintable(name);
            EXPECT_GT(picture.width(), picture.height()) << "a landscape page";
            EXPECT_TRUE(near(picture.pixel(picture.width() / 2, picture.height() / 2), colours.at(page - 1)));
            int marks = 0;
            const int side = picture.width() / 16;
            for (int i = 0; i < 4; ++i)
                marks += near(picture.pixel(side * (1 + 2 * i) + side / 2, side + side / 2), Qt::white) ? 1 : 0;
            EXPECT_EQ(marks, page);
        }
    }
}

TEST(PictureSetHost, MakesATallPdfPageOfTwoColours)
{
    // The tall set: one PDF page rendered four times as tall as wide, its page colour in the upper
    // quarter, the foot colour below, announced as PDF pages.
    DocumentHost host;
    ASSERT_TRUE(host.start());
    const QImage picture = QImage::fromData(get(host.pages().url(QStringLiteral("/documents/tall/page1.png"))));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.height(), 3 * picture.width());
    EXPECT_TRUE(near(picture.pixel(picture.width() / 2, picture.height() / 8), DocumentHost::pageColours(DocumentHost::Pictures::Tall).at(0)));
    EXPECT_TRUE(near(picture.pixel(picture.width() / 2, picture.height() * 3 / 4), DocumentHost::footColour()));
    EXPECT_TRUE(get(host.pages().url(QStringLiteral("/documents/tall/pages.js"))).contains("\"slideType\":\"pdf\""));
    EXPECT_TRUE(QImage::fromData(get(host.pages().url(QStringLiteral("/documents/tall/page2.png")))).isNull());
}

TEST_F(PictureSets, AStudentsCoursewarePageOfASetTurnsWhereTheTeacherSays)
{
    signIn("student", "s1");
    QWidget frame;
    frame.move(0, 0);
    frame.resize(800, 450);
    frame.show();
    for (const SetCase &c : kSets) {
        SCOPED_TRACE(c.name);
        // The teacher announces a page set as H5 courseware; the page itself tells its kind.
        std::unique_ptr<SlideAdapter> adapter(
            StudentDocFactory::create(QStringLiteral("doc-%1").arg(c.name), DocType::H5Courseware, &frame));
        auto *page = qobject_cast<CefWebPPTAdapterAsync *>(adapter.get());
        ASSERT_NE(page, nullptr) << "a page set opens as an H5 page";
        // A turn that arrives before the page has loaded waits for it.
        ASSERT_TRUE(adapter->openPresentation(urlOf(*host, c)));
        adapter->show();
        adapter->toPage(3, 0);
        ASSERT_TRUE(qortest::waitUntil([&] { return page->loadingState() == CefWebPPTAdapterAsync::LoadingCompleted; }, 30000));
        EXPECT_EQ(adapter->getSyncDocType(), c.syncType);
        CefWebView *view = page->view();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(qortest::waitUntil([&] { return topPicture(view) == 3; }, 20000));
        adapter->toPage(2, 0);
        ASSERT_TRUE(qortest::waitUntil([&] { return topPicture(view) == 2; }, 20000));
        const QColor second = DocumentHost::pageColours(c.set).at(1);
        QRgb shown = 0;
        EXPECT_TRUE(qortest::waitUntil([&] { return near(shown = shownAt(view), second); }, 20000))
            << "the display shows " << qPrintable(QColor(shown).name()) << ", not " << qPrintable(second.name());
        adapter->close();
    }
}

} // namespace
