// The teacher's page scroll bar: its frame lies along the document area's right edge at the
// area's height, so a PDF page taller than the area scrolls by the bar and the teacher's wheel,
// and the scroll position goes to the class.
#include "TeacherBoardFixture.h"

#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/PagesScrollBar.h"

#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// A page set of the given sync kind whose content is taller than the document area; it scrolls
// where it is told and reports the new offset as the web page does.
class ScrollingPage : public SlideAdapter
{
public:
    ScrollingPage(int kind, int height) : SlideAdapter(QStringLiteral("pdfdoc"), nullptr), kind_(kind), height_(height) {}
    bool openPresentation(const QString &) override { return true; }
    void refresh() override {}
    int getSyncDocType() const override { return kind_; }
    int getContentHeight() const override { return height_; }
    int getScrollOffset() const override { return offset_; }
    bool scrollTo(int offset) override
    {
        offset_ = offset;
        emit signal_updateScrollOffset(offset);
        return true;
    }

private:
    int kind_;
    int height_;
    int offset_ = 0;
};

class PageItem : public DocItem
{
public:
    explicit PageItem(ScrollingPage *page) : DocItem(QStringLiteral("pdfdoc"), nullptr, QStringLiteral("https://docs.example/pdf/index.html"))
    {
        docType_ = 5;
        setAdapter(page);
    }
    bool open() override { return true; }
};

class TeacherScrollBarTest : public TeacherBoardFixture
{
protected:
    void join()
    {
        joinRunningClass({"s1"});
        ASSERT_TRUE(waitForFrontDocument(QStringLiteral("0.blank")));
        frame = board()->scrollBarFrame();
        ASSERT_NE(frame, nullptr);
        sent.clear();
    }

    // The page's bar in the board's frame, as the document manager lays it when the page is in front.
    void attach(ScrollingPage *page)
    {
        bar.setup();
        bar.setScrollBarFrame(frame);
        bar.setSlideAdapter(page);
        delete frame->layout();
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(&bar);
        bar.showBar();
        frame->attachScrollBar(&bar);
        QObject::connect(&bar, &PagesScrollBar::signal_slidePageScrolled, board(), &TeacherClassBoard::slidePageScrolled);
    }

    void TearDown() override
    {
        if (frame) {
            frame->detachScrollBar();
            delete frame->layout();
        }
        bar.setParent(nullptr);
        TeacherBoardFixture::TearDown();
    }

    QPointer<ScrollBarFrame> frame;
    PagesScrollBar bar{QStringLiteral("pdfdoc")};
};

TEST_F(TeacherScrollBarTest, TheFrameLiesAlongTheDocumentAreasRightEdgeAndHoldsNoWindowWideBar)
{
    ASSERT_NO_FATAL_FAILURE(join());
    EXPECT_EQ(frame->parentWidget(), board());
    EXPECT_TRUE(frame->isHidden());
    QFrame *area = board()->sliderFrame();
    ASSERT_TRUE(area->isVisible());
    const QRect onBoard(area->mapTo(board(), QPoint(0, 0)), area->size());
    EXPECT_EQ(frame->geometry(), QRect(onBoard.right() - 11, onBoard.top(), 12, onBoard.height()));
    // The window's host widget carries no page scroll bar.
    QWidget *host = window()->hostWidget();
    for (QScrollBar *stray : host->findChildren<QScrollBar *>())
        EXPECT_EQ(qobject_cast<SlideScrollBar *>(stray), nullptr) << stray->metaObject()->className();
}

TEST_F(TeacherScrollBarTest, APdfPageScrollsByTheWheelAndTheClassIsToldItsPosition)
{
    ASSERT_NO_FATAL_FAILURE(join());
    auto *page = new ScrollingPage(2, 2000);
    PageItem item(page);
    attach(page);
    board()->onDocOpened(&item);
    ASSERT_FALSE(frame->isHidden());
    const int areaHeight = board()->sliderFrame()->height();
    ASSERT_GT(areaHeight, 0);
    EXPECT_EQ(frame->height(), areaHeight);
    EXPECT_EQ(bar.maximum(), 2000 - areaHeight);
    EXPECT_EQ(bar.pageStep(), areaHeight);

    // One wheel notch down over the document scrolls the page one step.
    frame->scrollStep(-120);
    const int offset = areaHeight / 10;
    EXPECT_EQ(page->scrollOffset(), offset);
    EXPECT_EQ(bar.value(), offset);
    ASSERT_TRUE(qortest::waitUntil([&] { return !commands("onlineDoc", QStringLiteral("scrollPage")).isEmpty(); }, 20000));
    const QJsonObject scroll = commands("onlineDoc", QStringLiteral("scrollPage")).first().first;
    EXPECT_EQ(scroll.value("docID").toString(), "pdfdoc");
    EXPECT_EQ(scroll.value("pageIndex").toInt(), 0);
    EXPECT_DOUBLE_EQ(scroll.value("rate").toDouble(), double(offset) / 2000.0);

    // Dragging the bar moves the page too.
    bar.setValue(500);
    EXPECT_EQ(page->scrollOffset(), 500);
}

TEST_F(TeacherScrollBarTest, PagesThatDoNotScrollAndTheVideoViewHideTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(join());
    struct Case
    {
        int kind;
        int height;
        bool shown;
    };
    const Case cases[] = {{2, 2000, true}, {12, 2000, true}, {14, 2000, true}, {5, 2000, false}};
    for (const Case &c : cases) {
        auto *page = new ScrollingPage(c.kind, c.height);
        PageItem item(page);
        attach(page);
        board()->onDocOpened(&item);
        EXPECT_EQ(!frame->isHidden(), c.shown) << c.kind << " " << c.height;
        frame->detachScrollBar();
        bar.setSlideAdapter(nullptr);
    }
    auto *page = new ScrollingPage(2, 2000);
    PageItem item(page);
    attach(page);
    board()->onDocOpened(&item);
    ASSERT_FALSE(frame->isHidden());
    struct Access : TeacherClassBoard
    {
        using TeacherClassBoard::flipContentToVideo;
    };
    (board()->*&Access::flipContentToVideo)();
    EXPECT_TRUE(frame->isHidden());
}

} // namespace
