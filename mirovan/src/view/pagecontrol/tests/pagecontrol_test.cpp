/*
 * Drives the page bar, the top bar and the scroll bar against a fake document that reacts only
 * when a test emits its signals. The page and scroll fixtures collect what their bar sends in
 * lists, and comparing whole lists also catches an extra or a missing signal. Requests to the
 * document and reports from it are checked separately, because the bars ask first and follow
 * later. Queued and timed results are awaited with waitUntil. The moc include at the end is needed
 * for the Q_OBJECT class defined in this source.
 */
#include "FakeSlideAdapter.h"

#include "tests/ContextFixture.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/serialization/serializationCenter.h"
#include "view/common/ShadowMask.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/PagesScrollBar.h"
#include "view/pagecontrol/RyPageControlBar.h"
#include "view/pagecontrol/SlideTopControlBar.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace fake {
// Stands for the teacher's class board: the top bar finds it by class name among its ancestors;
// like the board it covers its content with a shadow mask for 2000 ms.
class TeacherClassBoard : public QWidget
{
    Q_OBJECT
public:
    // Keeps the requests in order, so a repeated show can be seen, which the mask's visibility
    // alone would not tell.
    QList<bool> masks;
    ShadowMask *mask = new ShadowMask(this);
    Q_INVOKABLE void showShadowMask(bool show)
    {
        masks << show;
        show ? mask->showFor(2000) : mask->hideMask();
    }
};
} // namespace fake

namespace {

// One page announcement; its equality lets a list comparison check content, order and count at
// once.
struct Flip
{
    QString id;
    int page, step;
    bool operator==(const Flip &o) const { return id == o.id && page == o.page && step == o.step; }
};

// The bar starts with a student signed in, so the user-operate switch plays no part until a test
// calls make with the teacher role.
class PageBarTest : public contexttest::ContextFixture
{
protected:
    FakeSlideAdapter adapter;
    std::unique_ptr<RyPageControlBar> bar;
    QList<Flip> flips;
    int pageChanges = 0;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        make("student");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the bar was made last and goes first.
        bar.reset();
        ContextFixture::TearDown();
    }
    void make(const QString &role)
    {
        // The old bar goes before the user changes, and the new one is set up after the sign-in
        // because setup reads the role only once. The collected flips and page changes carry over.
        bar.reset();
        signIn(role);
        bar = std::make_unique<RyPageControlBar>("doc1");
        bar->setup();
        bar->setSlideAdapter(&adapter);
        QObject::connect(bar.get(), &PagesControlBar::signal_slidePageFlipped,
                         [this](QString id, int page, int step) { flips.append({id, page, step}); });
        QObject::connect(bar.get(), &PagesControlBar::signal_slidePageChange, [this] { ++pageChanges; });
    }
    void open(int pages)
    {
        // The count has to be in place before the signal, since the bar fills in its total in
        // response to it.
        adapter.pages = pages;
        emit adapter.signal_slideOpened(true);
    }
    QString editText() const { return bar->findChild<QLineEdit *>("pageEdit")->text(); }
    QString totalText() const { return bar->findChild<QPushButton *>("indexPage")->text(); }
    void type(const QString &text)
    {
        // Setting text from code bypasses the validator, so a test can put 99 into the edit; while
        // a validator is set, Return is accepted only for valid text.
        auto *edit = bar->findChild<QLineEdit *>("pageEdit");
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(PageBarTest, OpeningADocumentShowsPageOneAndAnnouncesItOnce)
{
    open(12);
    EXPECT_EQ(editText(), "1");
    EXPECT_EQ(totalText(), "12");
    EXPECT_EQ(flips, QList<Flip>({{"doc1", 1, 0}}));
    EXPECT_EQ(pageChanges, 1);
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(PageBarTest, EachOpenedDocumentSetsTheOneRangeOfTypedPages)
{
    open(12);
    open(5);
    auto *edit = bar->findChild<QLineEdit *>("pageEdit");
    const QList<QIntValidator *> validators = edit->findChildren<QIntValidator *>();
    // A single validator after two opens shows that they do not pile up on the edit, and its top
    // of 5 belongs to the second document.
    ASSERT_EQ(validators.size(), 1);
    EXPECT_EQ(edit->validator(), validators.first());
    EXPECT_EQ(validators.first()->bottom(), 1);
    EXPECT_EQ(validators.first()->top(), 5);
}

TEST_F(PageBarTest, FailedOrEmptyOpenHidesTheBar)
{
    // The first pass is a failed open of 5 pages, the second a successful open of 0 pages. Showing
    // the bar before each makes sure that this very signal hid it.
    for (bool ok : {false, true}) {
        bar->show();
        adapter.pages = ok ? 0 : 5;
        emit adapter.signal_slideOpened(ok);
        EXPECT_TRUE(bar->isHidden()) << ok;
    }
    EXPECT_TRUE(flips.isEmpty());
}

TEST_F(PageBarTest, RequestedPagesAreClampedToTheDocument)
{
    open(12);
    flips.clear();
    pageChanges = 0;
    struct Case
    {
        int page, step;
        bool sync;
        QString shown;
        QList<Flip> flips;
    };
    // The cases run on one bar, each starting from the page the previous one left. 40 is clamped
    // to 12, and 0 and -3 to 1. The request for -3 still announces, as its step 1 differs from the
    // step 0 shown before; with sync false the page is shown but no flip goes out.
    const QList<Case> cases{
        {40, 2, true, "12", {{"doc1", 12, 2}}},
        {0, 0, false, "1", {}},
        {-3, 1, true, "1", {{"doc1", 1, 1}}},
        // the page and step already shown: dropped
        {1, 1, true, "1", {}},
        {7, 0, false, "7", {}},
    };
    for (const Case &c : cases) {
        flips.clear();
        // The slot is protected in PagesControlBar, so it is called by name; the third argument
        // selects the overload with sync.
        QMetaObject::invokeMethod(bar.get(), "updateSlidePageIndex", Q_ARG(int, c.page), Q_ARG(int, c.step),
                                  Q_ARG(bool, c.sync));
        EXPECT_EQ(editText(), c.shown) << c.page;
        EXPECT_EQ(flips, c.flips) << c.page;
    }
    // A total over all the cases, unlike the flips, which are cleared for each.
    EXPECT_EQ(pageChanges, 2);
}

TEST_F(PageBarTest, NoPageIsAnnouncedBeforeTheDocumentOpens)
{
    // A step of its own does not make a page of a document that has none yet.
    for (QPair<int, int> request : QList<QPair<int, int>>{{1, 0}, {0, 0}, {5, 0}, {1, 0}, {3, 2}, {1, 1}}) {
        QMetaObject::invokeMethod(bar.get(), "updateSlidePageIndex", Q_ARG(int, request.first),
                                  Q_ARG(int, request.second), Q_ARG(bool, true));
        EXPECT_EQ(bar->currentPage(), 0) << request.first << " " << request.second;
        EXPECT_EQ(bar->currentStep(), 0) << request.first << " " << request.second;
    }
    emit adapter.signal_updateCurrentPage(1, 0);
    emit adapter.signal_updateCurrentPage(2, 3);
    // The reports are queued; delivering them here makes the checks below cover handled reports
    // and not merely waiting ones.
    QCoreApplication::sendPostedEvents(bar.get(), QEvent::MetaCall);
    EXPECT_TRUE(flips.isEmpty());
    EXPECT_EQ(pageChanges, 0);
    EXPECT_EQ(totalText(), "0");
}

TEST_F(PageBarTest, DocumentReportsAreAnnouncedOnceEach)
{
    open(12);
    flips.clear();
    // The second report repeats page 4, step 0 and is dropped; the third changes only the step and
    // is announced.
    emit adapter.signal_updateCurrentPage(4, 0);
    emit adapter.signal_updateCurrentPage(4, 0);
    emit adapter.signal_updateCurrentPage(4, 1);
    EXPECT_TRUE(flips.isEmpty()); // queued
    // The last report is announced after the two before it.
    ASSERT_TRUE(qortest::waitUntil([this] { return flips.size() >= 2; }));
    EXPECT_EQ(flips, QList<Flip>({{"doc1", 4, 0}, {"doc1", 4, 1}}));
    EXPECT_EQ(editText(), "4");
}

TEST_F(PageBarTest, TypedPageAsksTheDocumentAndAnnouncesWithoutPageChange)
{
    open(12);
    // Puts the bar on page 3 without a flip, so that the typed page and the current page can be
    // told apart.
    QMetaObject::invokeMethod(bar.get(), "updateSlidePageIndex", Q_ARG(int, 3), Q_ARG(int, 0), Q_ARG(bool, false));
    flips.clear();
    pageChanges = 0;
    type("5");
    EXPECT_EQ(adapter.pageRequests, (QList<QPair<int, int>>{{5, 0}}));
    // The fake never reports page 5, so the flip shows that a typed page is announced without
    // waiting for the document.
    EXPECT_EQ(flips, QList<Flip>({{"doc1", 5, 0}}));
    EXPECT_EQ(pageChanges, 0);
    EXPECT_EQ(bar->currentPage(), 3); // until the document reports page 5
}

TEST_F(PageBarTest, PageZeroAndPagesPastTheEndAreNeverSent)
{
    open(12);
    flips.clear();
    for (const char *text : {"0", "13", "99", "-1", ""})
        type(text);
    // Whatever the validator let through, nothing left the bar.
    bar->findChild<QLineEdit *>("pageEdit")->setValidator(nullptr);
    // With no validator, Return is accepted for any text, so the bar has to reject these itself: 0
    // lies below the first page and 13 just past the last of 12.
    for (const char *text : {"0", "13"})
        type(text);
    EXPECT_TRUE(adapter.pageRequests.isEmpty());
    EXPECT_TRUE(flips.isEmpty());
    EXPECT_EQ(bar->currentPage(), 1);
}

TEST_F(PageBarTest, ButtonsAskTheDocumentTakeNoFocusAndClearTheEdit)
{
    open(12);
    bar->show();
    // Only an active window gives the edit real focus; without it the check for lost focus would
    // prove nothing.
    QApplication::setActiveWindow(bar.get());
    auto *edit = bar->findChild<QLineEdit *>("pageEdit");
    for (const char *name : {"toFirstPage", "toPreviousPage", "toNextPage", "toLastPage"}) {
        edit->setFocus();
        auto *button = bar->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button->shortcut().isEmpty());
        // A click from code does not move the focus, so an edit that loses it was cleared by the
        // bar.
        button->click();
        EXPECT_FALSE(edit->hasFocus()) << name;
    }
    EXPECT_EQ(adapter.calls, QStringList({"first", "previous", "next", "last"}));
    EXPECT_EQ(flips.size(), 1); // only the open
}

TEST_F(PageBarTest, DisplayDisabledKeepsTheBarHidden)
{
    bar->setDisplayEnabled(false);
    open(12);
    EXPECT_TRUE(bar->isHidden());
    // Enabling the display again only lifts the block; it takes a showBar call to bring the bar
    // back.
    bar->setDisplayEnabled(true);
    EXPECT_TRUE(bar->isHidden());
    bar->showBar();
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(PageBarTest, TeachersBarFollowsTheUserOperateSwitchAStudentsDoesNot)
{
    for (const char *role : {"teacher", "student"}) {
        // The teacher's board clears the stored flag while it restores the class's documents.
        serializationCenter::instance()->setUserOperateEnabled(false);
        // The bar is built with the flag already off, so the first check covers the value read in
        // setup and the later ones cover the signal.
        make(role);
        EXPECT_EQ(bar->isEnabled(), QString(role) != "teacher") << role;
        emit NotificationCenter::instance()->signal_enable_user_operate(true);
        EXPECT_TRUE(bar->isEnabled()) << role;
        emit NotificationCenter::instance()->signal_enable_user_operate(false);
        EXPECT_EQ(bar->isEnabled(), QString(role) != "teacher") << role;
    }
    // The flag lives in a shared instance, so it is not left switched off.
    serializationCenter::instance()->setUserOperateEnabled(true);
}

TEST_F(PageBarTest, DestroyedDocumentLeavesTheButtonsHarmless)
{
    auto doc = std::make_unique<FakeSlideAdapter>();
    bar->setSlideAdapter(doc.get());
    // The bar holds the document through a QPointer, which turns null here, so the calls below
    // find no document instead of a dangling pointer.
    doc.reset();
    bar->toNextPage();
    bar->toPage(2, 0);
    EXPECT_EQ(bar->slideAdapter(), nullptr);
}

// The bar sits in a plain widget inside the board, so the search has to go past its direct parent.
// The host is declared after the board and destroyed before it, which takes it off the board's
// list of children and deletes the bar with it.
class TopBarTest : public ::testing::Test
{
protected:
    fake::TeacherClassBoard board;
    QWidget host{&board};
    FakeSlideAdapter adapter;
    SlideTopControlBar *bar = new SlideTopControlBar(QString(), &host);
};

TEST_F(TopBarTest, RefreshReloadsAndMasksUntilTheLoadEnds)
{
    bar->setSlideAdapter(&adapter);
    auto *refresh = bar->findChild<QPushButton *>("refresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->focusPolicy(), Qt::NoFocus);
    board.show();
    refresh->click();
    EXPECT_FALSE(board.mask->isHidden());
    emit adapter.signal_retry();
    emit adapter.signal_loadend();
    // Hidden this soon, the mask was removed by the load-end signal and not by its own 2000 ms
    // limit.
    EXPECT_TRUE(board.mask->isHidden());
    EXPECT_EQ(adapter.refreshes, 2);
    // One show for the click, one for the retry, then the hide.
    EXPECT_EQ(board.masks, QList<bool>({true, true, false}));
}

TEST_F(TopBarTest, WithoutDocumentOrBoardNothingIsMasked)
{
    // Here there is a board but no document, so the click ends before the mask; the loose bar
    // below has a document but no board.
    bar->findChild<QPushButton *>("refresh")->click();
    EXPECT_TRUE(board.masks.isEmpty());
    SlideTopControlBar loose(QString{});
    loose.setSlideAdapter(&adapter);
    loose.findChild<QPushButton *>("refresh")->click();
    EXPECT_EQ(adapter.refreshes, 1);
    EXPECT_TRUE(board.masks.isEmpty());
}

// The bar asks the board it sits in by name; the real teacher's board must answer that call.
TEST(TopBarOnTheBoard, TheTeachersBoardTakesTheMaskRequestByName)
{
    // An index of -1 would mean that the meta-object has no invokable method with exactly this
    // signature.
    EXPECT_NE(::TeacherClassBoard::staticMetaObject.indexOfMethod("showShadowMask(bool)"), -1);
}

// The base case is a frame 600 high over content of 1800, which gives a range of 1200 and a single
// step of 60. The bar starts detached, and a test calls attach when it needs scrolling.
class ScrollBarTest : public ::testing::Test
{
protected:
    ScrollBarFrame frame;
    FakeSlideAdapter adapter;
    std::unique_ptr<PagesScrollBar> bar = std::make_unique<PagesScrollBar>("doc1");
    QList<double> rates;
    QList<int> offsets, heights;
    qortest::LogCapture log;

    void SetUp() override
    {
        frame.resize(20, 600);
        adapter.height = 1800;
        adapter.subType = 2;
        bar->setup();
        bar->setScrollBarFrame(&frame);
        bar->setSlideAdapter(&adapter);
        QObject::connect(bar.get(), &PagesScrollBar::signal_slidePageScrolled,
                         [this](QString, int, double rate) { rates << rate; });
        QObject::connect(&frame, &ScrollBarFrame::signal_updateVirovovuScrollOffset,
                         [this](QString, int value) { offsets << value; });
        // Each signal appends two numbers, the width and then the height.
        QObject::connect(&frame, &ScrollBarFrame::signal_updateVirovovuCanvasArea,
                         [this](QString, int width, int height) { heights << width << height; });
    }
    void attach()
    {
        // Has to come first, because adjustSingleStepLen returns early on a detached bar.
        bar->showBar();
        bar->adjustSingleStepLen();
    }
    // The document reports an offset, as it does after each scrollTo.
    void report(int offset)
    {
        // The signal moves the bar, while the later announcement reads the offset from the
        // adapter, so both get the same number.
        adapter.offset = offset;
        emit adapter.signal_updateScrollOffset(offset);
    }
};

TEST_F(ScrollBarTest, RangeAndStepsFollowFrameAndContent)
{
    attach();
    EXPECT_EQ(bar->maximum(), 1200);
    EXPECT_EQ(bar->pageStep(), 600);
    EXPECT_EQ(bar->singleStep(), 60);
    EXPECT_FALSE(frame.isHidden());

    // A shrunk document leaves nothing to scroll.
    adapter.height = 400;
    bar->adjustSingleStepLen();
    EXPECT_EQ(bar->maximum(), 0);

    struct Case
    {
        int subType, height;
        bool shown;
    };
    // 14 with content of exactly the frame's height hides the frame, and so does 5, which is not a
    // scrolling sub-kind. 2 with 400 is shorter than the frame and leaves it as the show call
    // below set it.
    for (const Case &c : QList<Case>{{12, 1800, true}, {14, 600, false}, {5, 1800, false}, {2, 400, true}}) {
        frame.show();
        adapter.subType = c.subType;
        adapter.height = c.height;
        bar->adjustSingleStepLen();
        EXPECT_EQ(!frame.isHidden(), c.shown) << c.subType << " " << c.height;
    }
}

TEST_F(ScrollBarTest, DraggingAsksTheDocumentAndAnnouncesAfterItsReport)
{
    attach();
    bar->setValue(300);
    EXPECT_EQ(adapter.scrollRequests, QList<int>({300}));
    // A drag only sends the request; the wait begins with the document's report.
    EXPECT_FALSE(bar->isAnnouncementPending());
    report(300);
    EXPECT_EQ(adapter.scrollRequests, QList<int>({300})); // no loop back
    EXPECT_EQ(offsets, QList<int>({300}));
    ASSERT_TRUE(qortest::waitUntil([this] { return !rates.isEmpty(); }));
    EXPECT_DOUBLE_EQ(rates.first(), 300.0 / 1800.0);
}

TEST_F(ScrollBarTest, AnOffsetPastTheRangeIsNotSentBackClamped)
{
    attach();
    report(100);
    report(1500); // the content grew before the range did
    EXPECT_EQ(bar->value(), 1200);
    // Setting 1500 clamps the bar to 1200 and changes its value; had that change been followed,
    // the document would have been asked to go back to 1200.
    EXPECT_TRUE(adapter.scrollRequests.isEmpty());
    EXPECT_EQ(offsets, QList<int>({100, 1500}));
}

TEST_F(ScrollBarTest, ThreeQuickReportsGiveOneAnnouncement)
{
    attach();
    // Back to back, inside the announcement's 500 ms whatever the machine's speed.
    for (int offset : {100, 200, 300})
        report(offset);
    ASSERT_TRUE(qortest::waitUntil([this] { return !bar->isAnnouncementPending(); }));
    // The rate is worked out when the timer fires, so it comes from the last offset, 300.
    EXPECT_EQ(rates, QList<double>({300.0 / 1800.0}));
}

TEST_F(ScrollBarTest, UnknownContentHeightAnnouncesAFiniteRate)
{
    attach();
    report(50);
    // The height drops after the report but before the timer fires, so the announcement itself
    // meets the zero.
    adapter.height = 0;
    ASSERT_TRUE(qortest::waitUntil([this] { return !rates.isEmpty(); }));
    EXPECT_EQ(rates, QList<double>({0.0}));
}

TEST_F(ScrollBarTest, WheelStepsMoveBySingleStepsWithinTheRange)
{
    attach();
    report(100);
    // The frame has no bar yet, so this step adds nothing to the requests checked below.
    frame.scrollStep(120); // one notch up: 60 px
    frame.attachScrollBar(bar.get());
    // The fake reports nothing back, so the value stays 100 for both steps: 100 - 60 = 40, then
    // 100 - 120 = -20, clamped to 0.
    frame.scrollStep(120);
    frame.scrollStep(240); // clamped at the top
    report(1200);
    // One step down from 1200 asks for 1260, is clamped to 1200 and equals the last offset, so
    // nothing is sent.
    frame.scrollStep(-1);
    EXPECT_EQ(adapter.scrollRequests, QList<int>({40, 0}));
}

TEST_F(ScrollBarTest, NewPageScrollsToTheTopAndAnnouncesAtOnce)
{
    attach();
    bar->show();
    report(500);
    bar->scrollToTop();
    EXPECT_EQ(adapter.scrollRequests.last(), 0);
    // There is no wait: scrollToTop emits 0.0 itself, although the fake's offset is still 500 and
    // the timer of that report is still running.
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_EQ(rates.first(), 0.0);
}

TEST_F(ScrollBarTest, DetachedBarIgnoresOffsetsButPassesCanvasHeights)
{
    report(300);
    bar->scrollToTop();
    bar->scroll(1);
    emit adapter.signal_updateVirovovuCanvasArea(-1);
    emit adapter.signal_updateVirovovuCanvasArea(900);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(offsets.isEmpty());
    EXPECT_TRUE(adapter.scrollRequests.isEmpty());
    // The -1 was replaced by the content height of 1800 and the 900 passed as it is; the zeros are
    // the widths.
    EXPECT_EQ(heights, QList<int>({0, 1800, 0, 900}));
    EXPECT_TRUE(log.contains("waring unattached scroll bar received message. updateScrollOffset"));
    EXPECT_TRUE(log.contains("waring unattached scroll bar received message. scroll"));
    bar->showBar();
    bar->hideBar();
    // Hiding detached the bar again, so this report is dropped like the first.
    report(400);
    EXPECT_TRUE(offsets.isEmpty());
}

TEST_F(ScrollBarTest, DestroyingTheBarWithAPendingAnnouncementIsQuiet)
{
    attach();
    report(100);
    EXPECT_TRUE(bar->isAnnouncementPending());
    bar.reset();
    // The bar is gone and its connections with it, so this report must reach nobody.
    emit adapter.signal_updateScrollOffset(10);
    SUCCEED();
}

} // namespace

#include "pagecontrol_test.moc"
