// The courseware preview strip over a scripted courseware: one picture per page that has one,
// PNG and JPEG data addresses alike, the clicked page turned to, the page bar's turns followed.
#include "adapter/docadapter/SlideAdapter.h"
#include "docmanager/CourseWareItemView.h"
#include "view/pagecontrol/CourseWarePreviewFrame.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Stands in for a real courseware: it answers with whatever the test put in info, counts how often
// it was asked and logs the page turns, so a test can check what the strip asked of it.
class ScriptedPages : public SlideAdapter
{
public:
    ScriptedPages() : SlideAdapter(QStringLiteral("pages"), nullptr) {}
    bool openPresentation(const QString &) override { return true; }
    void refresh() override {}
    QString getPagesInfo() override
    {
        ++asked;
        return info;
    }
    bool toPage(int page, int step) override
    {
        // A turn is logged as page and step in one string, so toPage(3, 0) leaves "3:0".
        turns << QStringLiteral("%1:%2").arg(page).arg(step);
        return true;
    }
    // An empty array stands for a courseware with no pages until a test replaces it.
    QString info = QStringLiteral("[]");
    int asked = 0;
    QStringList turns;
};

// Encodes a plain image of the given size in memory, so the tests need no picture files. The
// lower-cased format becomes the media type: "PNG" yields an address starting with
// "data:image/png;base64,".
QString dataAddress(const char *format, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(format).toLower())
           + QString::fromLatin1(buffer.data().toBase64());
}

class PreviewStrip : public ::testing::Test
{
protected:
    // The strip must be built before its list is used, and the width of 800 is what the scroll
    // test's count of fitting rows rests on.
    void SetUp() override
    {
        strip.initUI();
        strip.resize(800, 160);
    }
    // Rows count from 0 while the label shows the page number, so the two differ once a page is
    // skipped. The row must exist, since neither the item nor its label is checked here.
    QString pageNumber(int row) const
    {
        return strip.list()->itemWidget(strip.list()->item(row))->findChild<QLabel *>(QStringLiteral("pageLabel"))->text();
    }
    // The highlight is read from the style sheet text, so the colour must be spelled there exactly
    // like this, without spaces.
    bool highlighted(int row) const
    {
        return strip.itemViews().at(row)->styleSheet().contains(QStringLiteral("rgb(29,209,177)"));
    }
    // Declared before the strip and so destroyed after it: the strip never outlives the adapter it
    // was given.
    ScriptedPages pages;
    CourseWarePreviewFrame strip;
};

TEST_F(PreviewStrip, NoPagesHideTheStripWithoutALoadedSignal)
{
    QSignalSpy loaded(&strip, &CourseWarePreviewFrame::signal_loaded);
    // Shown first, so that being invisible afterwards proves the strip was hidden and not merely
    // never shown.
    strip.show();
    strip.setSlideAdapter(&pages);
    EXPECT_FALSE(strip.isVisible());
    EXPECT_FALSE(strip.hasPreviews());
    EXPECT_EQ(loaded.count(), 0);
    // Valid JSON of the wrong shape: an object where an array of pages is expected has to count as
    // no pages.
    pages.info = QStringLiteral("{\"not\":\"an array\"}");
    emit pages.signal_slideOpened(true);
    EXPECT_FALSE(strip.hasPreviews());
}

TEST_F(PreviewStrip, PagesWithoutAPictureAreSkippedButKeepTheirNumbers)
{
    // Four pages, of which the first and third have a usable picture, the second has no picture
    // entry and the fourth has one that cannot be decoded.
    const QJsonArray info{QJsonObject{{"thum", dataAddress("PNG", QSize(160, 90))}}, QJsonObject{{"page", 2}},
                          QJsonObject{{"thum", dataAddress("JPEG", QSize(120, 90))}},
                          QJsonObject{{"thum", QStringLiteral("data:image/png;base64,bm90IGEgcGljdHVyZQ==")}}};
    pages.info = QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
    // The spy has to exist before the adapter is set, because the load, and with it the signal,
    // happens inside that call.
    QSignalSpy loaded(&strip, &CourseWarePreviewFrame::signal_loaded);
    strip.setSlideAdapter(&pages);
    ASSERT_EQ(strip.list()->count(), 2) << "a page without, or with an undecodable, picture has no row";
    EXPECT_EQ(pageNumber(0), QStringLiteral("1"));
    EXPECT_EQ(pageNumber(1), QStringLiteral("3"));
    EXPECT_EQ(strip.itemViews().at(0)->width(), 160) << "90 pixels high, its proportions kept";
    EXPECT_EQ(strip.itemViews().at(1)->width(), 120);
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(loaded.count(), 1);

    // A click turns the courseware to the page of the clicked picture, past the page without one.
    emit strip.list()->itemClicked(strip.list()->item(1));
    // Row 1 holds page 3, so a turn to page 2 here would mean the row index had been taken for the
    // page.
    EXPECT_EQ(pages.turns, QStringList{QStringLiteral("3:0")});
    EXPECT_EQ(strip.currentPage(), 3);
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(0));
    // The page bar's turns move the frame to that page's picture; a page without one leaves it.
    strip.pptadapterPageIndexChanged(QString(), 1, 0);
    // The page bar counts pages from 1: page 1 is the picture in row 0.
    EXPECT_TRUE(highlighted(0));
    // Page 2 exists but has no picture, page 9 lies beyond the four pages; both must leave the
    // highlight and the current page as they were.
    for (const int pictureless : {2, 9}) {
        strip.pptadapterPageIndexChanged(QString(), pictureless, 0);
        EXPECT_TRUE(highlighted(0)) << pictureless;
        EXPECT_EQ(strip.currentPage(), 1) << pictureless;
    }
    strip.pptadapterPageIndexChanged(QString(), 3, 0);
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(0));

    // The same courseware again reloads nothing; a failed reload hides the strip, keeping its rows.
    const int asked = pages.asked;
    // Hidden by hand, so that the check below shows that setting the same adapter makes the strip
    // visible again even though it does not ask for the pages.
    strip.hide();
    strip.setSlideAdapter(&pages);
    EXPECT_EQ(pages.asked, asked);
    EXPECT_TRUE(strip.isVisible());
    emit pages.signal_slideOpened(false);
    EXPECT_FALSE(strip.isVisible());
    EXPECT_TRUE(strip.hasPreviews());
    // Unlike a failed reload, a reset drops the rows as well, and -1 then means that there is no
    // current page.
    strip.reset();
    EXPECT_FALSE(strip.hasPreviews());
    EXPECT_EQ(strip.currentPage(), -1);
}

// Ten equal pages need about 1700 pixels, roughly twice the strip's width, so the list has to
// scroll.
TEST_F(PreviewStrip, TheScrollButtonsPageThroughRowsThatDoNotFit)
{
    QJsonArray info;
    for (int i = 0; i < 10; ++i)
        info.append(QJsonObject{{"thum", dataAddress("PNG", QSize(160, 90))}});
    pages.info = QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
    strip.setSlideAdapter(&pages);
    ASSERT_TRUE(strip.isVisible());
    ASSERT_EQ(strip.list()->count(), 10);
    // Finds the row under the left edge at half height, or -1 when no item lies at that point.
    // Comparing it before and after a press measures the scrolling without knowing the scroll
    // bar's units.
    const auto firstShown = [this] {
        QListWidgetItem *item = strip.list()->itemAt(QPoint(0, strip.height() / 2));
        return item ? strip.list()->row(item) : -1;
    };
    ASSERT_EQ(firstShown(), 0);
    // isHidden asks for the button's own state, which does not depend on whether its parents are
    // visible.
    EXPECT_TRUE(strip.leftButton()->isHidden());
    EXPECT_FALSE(strip.rightButton()->isHidden()) << "ten rows of 170 pixels do not fit in 800";

    // At the first row, paging back moves nothing.
    strip.onScrollLeft();
    EXPECT_EQ(firstShown(), 0);
    EXPECT_TRUE(strip.leftButton()->isHidden());

    strip.onScrollRight();
    EXPECT_GT(firstShown(), 0);
    EXPECT_FALSE(strip.leftButton()->isHidden());
    // More presses than there are rows, so paging on at the end is covered too.
    for (int i = 0; i < 10; ++i)
        strip.onScrollRight();
    // Touching the viewport is enough; the last row need not be shown whole.
    EXPECT_TRUE(strip.list()->viewport()->rect().intersects(strip.list()->visualItemRect(strip.list()->item(9))))
        << "paging on reaches the last row";

    const int before = firstShown();
    strip.onScrollLeft();
    // Paging back is held to exactly one row, while paging on above was merely required to move.
    EXPECT_EQ(firstShown(), before - 1);
}

TEST(PreviewPictures, TheBytesFollowTheFirstComma)
{
    EXPECT_FALSE(CourseWarePreviewFrame::pictureOf(dataAddress("PNG", QSize(16, 9))).isNull());
    EXPECT_FALSE(CourseWarePreviewFrame::pictureOf(dataAddress("JPEG", QSize(16, 9))).isNull());
    // An address that ends at the comma carries no bytes and must give a null picture.
    EXPECT_TRUE(CourseWarePreviewFrame::pictureOf(QStringLiteral("data:image/png;base64,")).isNull());
    // A picture without height has no proportions to keep, so its row gets width 0.
    EXPECT_EQ(CourseWareItemView::rowWidth(QSize(160, 0)), 0);
}

} // namespace
