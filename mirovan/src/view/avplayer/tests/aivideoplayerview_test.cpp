// The AI video window: the page layer and its requests, full screen centred in the host, and the
// edge sizing of a controlling view, as pure functions and through mouse events.
#include "ViewFixture.h"
#include "TestSupport.h"
#include "adapter/docadapter/webaiadapter/WebAiAdapter.h"
#include "view/avplayer/AiVideoPlayerView.h"
#include "view/common/FrameBase.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>

using namespace playertest;

namespace {

TEST(AiVideoGeometry, FullScreenIsSixteenByNineCentredInTheHost)
{
    // The tighter side of the host decides, and fractions are cut. A 1000x900 host is limited by
    // its width: 1000 * 9 / 16 = 562.5 gives 562, and (900 - 562) / 2 = 169 is the top. A 2000x900
    // host at x = 10 is limited by its height: the width is 1600, and 10 + (2000 - 1600) / 2 = 210
    // is the left.
    const struct
    {
        QRect host;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1600, 1200), QRect(0, 150, 1600, 900)},
        {QRect(0, 0, 1600, 900), QRect(0, 0, 1600, 900)},
        {QRect(0, 0, 1000, 900), QRect(0, 169, 1000, 562)},
        {QRect(10, 20, 2000, 900), QRect(210, 20, 1600, 900)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AiVideoPlayerView::centredFullScreenRect(c.host), c.expected) << c.host.width() << "x" << c.host.height();
}

TEST(AiVideoGeometry, EdgeSizingKeepsTheRatioFromTheMinimumInsideTheBounds)
{
    const QRect screen(0, 0, 1920, 1080), unbounded(0, 0, 65536, 65536);
    // The side opposite the dragged edge stays put. Dragging the left edge to x = 300 with the
    // right at 868 gives a width of 568 and a height of 319, and the bottom stays at 607, so the
    // top becomes 288. A right or bottom drag is cut at the bounds: a cursor at 2500 counts as
    // 1920, so 1920 - 1500 = 420 wide. The top edge that would push the left side below 0 leaves
    // the rectangle as it was, and so does a corner.
    const struct
    {
        const char *what;
        int edge;
        QRect current;
        QPoint cursor;
        QRect bounds;
        QRect expected;
    } cases[] = {
        {"right edge 100 px from the left", 2, QRect(100, 100, 640, 360), QPoint(200, 300), screen, QRect(100, 100, 368, 207)},
        {"right edge past the host", 2, QRect(1500, 100, 368, 207), QPoint(2500, 200), screen, QRect(1500, 100, 420, 236)},
        {"bottom edge past the host", 6, QRect(100, 800, 640, 360), QPoint(300, 2000), screen, QRect(100, 800, 497, 280)},
        {"bottom edge whose width passes the host", 6, QRect(600, 100, 368, 207), QPoint(700, 1000),
         QRect(0, 0, 1000, 1080), QRect(600, 100, 400, 225)},
        {"left edge", 1, QRect(500, 400, 368, 207), QPoint(300, 500), screen, QRect(300, 288, 568, 319)},
        {"top edge whose left passes the host", 3, QRect(10, 500, 368, 207), QPoint(50, 100), screen, QRect(10, 500, 368, 207)},
        {"top edge without a host", 3, QRect(1000, 500, 368, 207), QPoint(1100, 400), unbounded, QRect(823, 400, 545, 307)},
        {"a corner", 8, QRect(100, 100, 640, 360), QPoint(900, 900), screen, QRect(100, 100, 640, 360)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AiVideoPlayerView::keepAspectOnSizing(c.edge, c.current, c.current, c.cursor, c.bounds), c.expected)
            << c.what;
}

TEST(AiVideoGeometry, TheBorderHitTestLetsTheLastEdgeWin)
{
    const QSize size(640, 360);
    // Where two edges meet, left beats top, as (2, 2) gives the left code 10, and bottom beats
    // right, as (638, 358) gives the bottom code 15. The outermost point (0, 0) gives the same
    // code as the middle of the view.
    const struct
    {
        QPoint point;
        int code;
    } cases[] = {{QPoint(320, 180), 2}, {QPoint(638, 100), 11}, {QPoint(100, 358), 15}, {QPoint(100, 2), 12},
                 {QPoint(2, 100), 10},  {QPoint(2, 2), 10},     {QPoint(638, 358), 15}, {QPoint(0, 0), 2}};
    for (const auto &c : cases)
        EXPECT_EQ(AiVideoPlayerView::hitTest(c.point, size), c.code) << c.point.x() << "," << c.point.y();
}

// The views are made without a parent, so the host reaches them only through
// setEventFilterTarget(). It is 1600x1200, taller than 16:9, which leaves 150 px above and below a
// full-screen view.
class AiVideoView : public ViewFixture
{
protected:
    // As a member it outlives the views, which are locals of the test bodies and still have it as
    // their filter target when they are destroyed.
    QWidget host;
    void SetUp() override
    {
        // The context's own SetUp is called rather than ViewFixture's, because this context has to
        // start with a start page address: the courseware page address is built on it.
        contexttest::ContextFixture::SetUp();
        start(R"({"appId":"app1","startPageUrl":"http://start.test/"})");
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        UISettings::instance()->setLanguage("en");
        host.setGeometry(0, 0, 1600, 1200);
        host.show();
    }
    std::unique_ptr<AiVideoPlayerView> make(bool controllable)
    {
        auto view = std::make_unique<AiVideoPlayerView>(nullptr, controllable);
        view->setupUi();
        view->setEventFilterTarget(&host);
        return view;
    }
    // The tests hand events to the view's eventFilter() as if they came from this widget, the
    // first item in the layout of the control layer.
    static QWidget *controlFrame(AiVideoPlayerView &view) { return view.controlLayer()->layout()->itemAt(0)->widget(); }
    // A left-button drag of the view's border from a point of the view to a global point.
    static void dragBorder(AiVideoPlayerView &view, const QPoint &from, const QPoint &toGlobal)
    {
        const QPoint global = view.mapToGlobal(from);
        // The real cursor is put at the press point too, so that a reader of the cursor and a
        // reader of the event find the same place.
        QCursor::setPos(global);
        QMouseEvent press(QEvent::MouseButtonPress, from, from, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        // Taken after the press, from where the view stands now. The release reuses it, which
        // holds for right and bottom edges, since sizing by those leaves the view's top left
        // corner in place.
        const QPoint local = view.mapFromGlobal(toGlobal);
        // As in a real drag, the move names no button of its own but carries the left one among
        // the buttons held down.
        QMouseEvent move(QEvent::MouseMove, local, local, toGlobal, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, toGlobal, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
    }
};

TEST_F(AiVideoView, OpenLoadsTheCoursewarePageThenTheMediaAndThePageMovesTheVideo)
{
    scripted();
    auto view = make(true);
    ASSERT_NE(view->pageAdapter(), nullptr);
    EXPECT_EQ(view->pageAdapter()->docId(), "aidocId");
    openLoaded(*view, "http://a/ai.mp4");
    EXPECT_EQ(view->pageAdapter()->pageUrl(), "http://start.test/interactive/voice-follow");
    EXPECT_EQ(engine()->canvas(), view->videoFrame());

    // The page gives milliseconds and the seek goes to the whole second below: 1999 becomes 1000,
    // and 61500 in the next request becomes 61000. The first request calls the slot directly; the
    // second shows that the page adapter's signal is connected to it.
    view->slot_updateAISlider(1999);
    ASSERT_FALSE(engine()->seeks.isEmpty());
    EXPECT_EQ(engine()->seeks.last(), 1000);
    emit view->pageAdapter()->signal_updateAISlider(61500);
    EXPECT_EQ(engine()->seeks.last(), 61000);
}

TEST_F(AiVideoView, FullScreenIsCentredAndThePageLayerCoversTheVideo)
{
    scripted();
    auto view = make(true);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    EXPECT_EQ(view->pageLayer()->size(), view->videoFrame()->size());
    view->setFullScreen(true);
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_EQ(view->geometry(), QRect(host.mapToGlobal(QPoint(0, 150)), QSize(1600, 900)));
    // The video lies inside a border of 5 px on each side: 1600 - 10 = 1590 and 900 - 10 = 890.
    EXPECT_EQ(view->videoFrame()->size(), QSize(1590, 890));
    EXPECT_EQ(view->pageLayer()->size(), QSize(1590, 890));
    EXPECT_EQ(view->pageLayer()->pos(), view->videoFrame()->pos());
    // The page layer has to follow the view's visibility, or it would stay on the screen alone.
    view->hide();
    EXPECT_FALSE(view->pageLayer()->isVisible());

    // Escape on the controls leaves full screen.
    view->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    view->eventFilter(controlFrame(*view), &escape);
    EXPECT_FALSE(view->isFullScreen());
    // Leaving full screen brings back the geometry held before it, not one derived from the host.
    EXPECT_EQ(view->geometry(), QRect(100, 100, 640, 360));
}

TEST_F(AiVideoView, OnlyAControllingViewOutOfFullScreenIsSizedByItsEdges)
{
    scripted();
    auto master = make(true);
    master->setGeometry(100, 100, 640, 360);
    master->show();
    // The right edge dragged to 100 px from the left edge stops at the minimum.
    dragBorder(*master, QPoint(638, 100), QPoint(200, 300));
    EXPECT_EQ(master->geometry(), QRect(100, 100, 368, 207));
    // The view is now 207 high, so y = 205 lies on its bottom border. The cursor at 460 less the
    // top at 100 gives a height of 360, and 360 * 16 / 9 = 640 gives the width back.
    dragBorder(*master, QPoint(100, 205), QPoint(300, 460));
    EXPECT_EQ(master->geometry(), QRect(100, 100, 640, 360));

    auto follower = make(false);
    follower->setGeometry(100, 100, 640, 360);
    follower->show();
    dragBorder(*follower, QPoint(638, 100), QPoint(200, 300));
    EXPECT_EQ(follower->geometry(), QRect(100, 100, 640, 360));
    // A follower can be put in full screen by a call; it is the user's own Escape that has no
    // effect on it.
    follower->setFullScreen(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    follower->eventFilter(controlFrame(*follower), &escape);
    EXPECT_TRUE(follower->isFullScreen()) << "a follower ignores Escape";

    master->setFullScreen(true);
    const QRect full = master->geometry();
    // The press point is taken from the full-screen width, so it does lie on the right border; the
    // geometry stays because of the full-screen state, not because the border was missed.
    dragBorder(*master, QPoint(full.width() - 2, 100), QPoint(full.left() + 200, 300));
    EXPECT_EQ(master->geometry(), full);
}

TEST_F(AiVideoView, MovesOverTheControlsOutsideADragAreConsumedAndShowTheBars)
{
    scripted();
    auto view = make(true);
    openLoaded(*view, "http://a/ai.mp4");
    view->setGeometry(100, 100, 640, 360);
    view->show();
    view->setFullScreen(true);
    auto *header = view->findChild<QFrame *>("videoPlayerHeaderBar");
    auto *footer = view->findChild<QFrame *>("videoPlayerFooterBar");
    // The cursor is sent far off so that it does not rest on the view, and the idle timer's
    // handler is called by hand instead of waiting. Four ticks are enough to hide the bars.
    QCursor::setPos(5000, 5000);
    for (int i = 0; i < 4; ++i)
        view->timeout();
    ASSERT_FALSE(header->isVisible());
    // No button is held, which is what makes this a plain move and not part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(10, 10), QPoint(10, 10), QPoint(10, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    EXPECT_TRUE(view->eventFilter(controlFrame(*view), &move));
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(footer->isVisible());
    // A follower's controls pass the move on.
    auto follower = make(false);
    EXPECT_FALSE(follower->eventFilter(controlFrame(*follower), &move));

    // The end of the media brings the bars back; the idle timer keeps hiding them later.
    for (int i = 0; i < 4; ++i)
        view->timeout();
    ASSERT_FALSE(header->isVisible());
    view->playFinished();
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(footer->isVisible());
}

} // namespace

TEST_F(AiVideoView, FullScreenLogsItsOwnNameKeepsItsButtonHiddenAndRefitsAtOnce)
{
    scripted();
    auto view = make(true);
    auto *button = view->findChild<QPushButton *>("fullScreenButton");
    ASSERT_NE(button, nullptr);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    EXPECT_FALSE(button->isVisible());

    // Capturing starts only here, so lines logged while the view was built and shown are not
    // judged.
    qortest::LogCapture log;
    view->setFullScreen(true);
    EXPECT_TRUE(log.contains("AiVideoPlayerView::toggleFullScreen: "));
    EXPECT_TRUE(log.contains("AiVideoPlayerView::setFullScreenGeometry: "));
    // The text sought is also the end of the derived name, so lines of both classes are found; the
    // check of the line's start tells them apart.
    for (const QString &line : log.messagesWith("VideoPlayerView::"))
        EXPECT_TRUE(line.startsWith("AiVideoPlayerView::")) << line.toStdString();

    // The re-fit to a resized host is queued with no delay: the next pass of the loop applies it.
    host.resize(1600, 900);
    QCoreApplication::processEvents();
    // The new host is exactly 16:9, so the view fills it from its top left corner, with no margin
    // left.
    EXPECT_EQ(view->geometry(), QRect(host.mapToGlobal(QPoint(0, 0)), QSize(1600, 900)));
}

TEST_F(AiVideoView, OnlyCtrlQAloneAsksForProgress)
{
    scripted();
    auto view = make(true);
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool asks;
    };
    const Case cases[] = {{Qt::ControlModifier, true},
                          {Qt::ControlModifier | Qt::ShiftModifier, false},
                          {Qt::ControlModifier | Qt::AltModifier, false},
                          {Qt::NoModifier, false}};
    for (const Case &c : cases) {
        int asked = 0;
        QObject::connect(view.get(), &AVPlayerBaseView::signal_requestProgress, view.get(), [&] { ++asked; });
        QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, c.modifiers);
        view->eventFilter(controlFrame(*view), &q);
        EXPECT_EQ(asked, c.asks ? 1 : 0) << int(c.modifiers);
        // Without this the next case would count twice, and the old lambda would write to a
        // counter that no longer exists. The null slot drops each connection of this signal that
        // has the view as receiver.
        QObject::disconnect(view.get(), &AVPlayerBaseView::signal_requestProgress, view.get(), nullptr);
    }
}

TEST_F(AiVideoView, MovesAndTheReturnFromFullScreenAreNotPulledIntoTheHost)
{
    scripted();
    auto view = make(true);
    const QPoint hostTop = host.mapToGlobal(QPoint(0, 0));
    // Placed partly above and left of the host, the view stays there.
    const QPoint outside = hostTop - QPoint(40, 30);
    view->setGeometry(QRect(outside, QSize(640, 360)));
    view->show();
    EXPECT_EQ(view->pos(), outside);
    // The video frame's position is compared in screen coordinates, 5 px inside the view's border,
    // so it has to follow the view outside the host as well.
    EXPECT_EQ(view->videoFrame()->pos(), outside + QPoint(5, 5));
    EXPECT_EQ(view->pageLayer()->pos(), view->videoFrame()->pos());

    qortest::LogCapture log;
    view->setFullScreen(true);
    // The number logged is the state before the change: 0 on entering full screen and 1 on leaving
    // it.
    EXPECT_TRUE(log.contains("AiVideoPlayerView::toggleFullScreen:  0")) << log.messagesWith("toggle").join("|").toStdString();
    view->setFullScreen(false);
    EXPECT_TRUE(log.contains("AiVideoPlayerView::toggleFullScreen:  1"));
    EXPECT_EQ(view->geometry(), QRect(outside, QSize(640, 360)));
}

TEST_F(AiVideoView, TheControlsOverThePageAreNotShadedLikeTheVideoViews)
{
    scripted();
    auto view = make(true);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    VideoPlayerView video(nullptr, true);
    video.setupUi();
    video.setGeometry(100, 100, 640, 360);
    video.show();
    QWidget *videoControls = video.controlLayer()->layout()->itemAt(0)->widget();
    const QPoint middle(videoControls->width() / 2, videoControls->height() / 2);
    const int shaded = videoControls->grab().toImage().pixelColor(middle).alpha();
    const int aiAlpha = controlFrame(*view)->grab().toImage().pixelColor(middle).alpha();
    // The lower bound gives the comparison its meaning: the video view must have a visible shade
    // at this point before the AI view's alpha can be called lighter.
    EXPECT_GE(shaded, 15);
    EXPECT_LT(aiAlpha, shaded);
}

TEST_F(AiVideoView, AResizeElidesTheTitleToTheLabelsWholeWidth)
{
    scripted();
    auto view = make(true);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    // The text is 500 characters long, far wider than the label, so it is elided at either size of
    // the view.
    const QString title = QString("A very long lesson title ").repeated(20);
    view->setTitle(title);
    view->resize(700, 394);
    auto *header = view->findChild<QFrame *>("videoPlayerHeaderBar");
    QLabel *label = nullptr;
    // The label is found by the start of its text, which eliding at the right keeps.
    for (QLabel *child : header->findChildren<QLabel *>())
        if (child->text().startsWith("A very"))
            label = child;
    ASSERT_NE(label, nullptr);
    // The expected text is worked out from the label's own font and full width. A margin taken
    // off, or the width from before the resize, would give a different cut.
    EXPECT_EQ(label->text(), QFontMetrics(label->font()).elidedText(title, Qt::ElideRight, label->width()));
}
