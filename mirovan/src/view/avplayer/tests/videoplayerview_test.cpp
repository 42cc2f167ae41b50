// The video window: its geometry rules as pure functions, its bars and its buttons by role.
#include "ViewFixture.h"
#include "view/avplayer/VideoPlayerView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QSlider>

using namespace playertest;

namespace {

TEST(VideoGeometry, FullScreenKeepsSixteenByNineInsideTheHost)
{
    // The height limits here: 600 * 16 / 9 is 1066.67, cut to 1066. The spare width stays on the
    // right, as the view keeps the host's left edge.
    EXPECT_EQ(VideoPlayerView::fullScreenRect(QRect(0, 0, 1280, 600)), QRect(0, 0, 1066, 600));
    // The width limits here: 1000 * 9 / 16 is 562.5, cut to 562. The spare height is split, (900 -
    // 562) / 2 = 169 above the view.
    EXPECT_EQ(VideoPlayerView::fullScreenRect(QRect(0, 0, 1000, 900)), QRect(0, 169, 1000, 562));
    // A host that is already 16:9 is filled exactly, and its offset is kept.
    EXPECT_EQ(VideoPlayerView::fullScreenRect(QRect(100, 50, 1920, 1080)), QRect(100, 50, 1920, 1080));
}

TEST(VideoGeometry, EdgesFollowTheCursorKeepingTheAspectInsideTheHost)
{
    const QSize minimum(368, 207), maximum(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect host(0, 0, 1920, 1080);
    // QRect's right and bottom are inclusive, so this view covers x 400 to 767 and y 300 to 506. A
    // cursor at y 350 would leave a height of 157, below the minimum of 207.
    const QRect small(400, 300, 368, 207);
    // The top edge of a view at its minimum only moves up.
    EXPECT_EQ(VideoPlayerView::resizedByEdge(small, 1, QPoint(500, 350), host, minimum, maximum), small);
    // The top moves to 210 while the bottom stays at 506, which gives a height of 297 and a width
    // near 528. The right edge is fixed, so the left one moves out to keep the aspect.
    const QRect grown = VideoPlayerView::resizedByEdge(small, 1, QPoint(500, 210), host, minimum, maximum);
    EXPECT_EQ(grown.top(), 210);
    EXPECT_EQ(grown.bottom(), small.bottom());
    EXPECT_EQ(grown.right(), small.right());
    EXPECT_NEAR(double(grown.width()) / grown.height(), 16.0 / 9.0, 0.02);
    // A left edge that would pass the host keeps the old top-left.
    const QRect nearLeft(10, 500, 368, 207);
    // With the bottom at 706, a top at 300 needs a height of 407 and a width of about 723.
    // Measured back from the right edge at 377 the left would be near -346, outside the host, so
    // the whole resize is refused and not just clipped.
    EXPECT_EQ(VideoPlayerView::resizedByEdge(nearLeft, 1, QPoint(50, 300), host, minimum, maximum), nearLeft);
    // The right edge stops at the host, the bottom follows at 16:9.
    const QRect right = VideoPlayerView::resizedByEdge(QRect(1500, 100, 368, 207), 8, QPoint(2500, 200), host,
                                                       minimum, maximum);
    // The cursor at 2500 is held to the host's last column, 1919. From a left edge at 1500 that is
    // a width of 420, with a height of about 236.
    EXPECT_EQ(right.right(), host.right());
    EXPECT_NEAR(double(right.width()) / right.height(), 16.0 / 9.0, 0.02);
    // The bottom edge of a view at its minimum only moves down.
    EXPECT_EQ(VideoPlayerView::resizedByEdge(small, 2, QPoint(500, 400), host, minimum, maximum), small);
}

// The host stands in for the window a view belongs to. It is a fixture member while the views are
// locals of the tests, so each view is destroyed before its host.
class VideoView : public ViewFixture
{
protected:
    QWidget host;
    std::unique_ptr<VideoPlayerView> make(bool controllable)
    {
        // Without a parent the view is a top-level window, so the geometries in these tests are
        // screen coordinates and the host's are mapped with mapToGlobal before they are compared.
        auto view = std::make_unique<VideoPlayerView>(nullptr, controllable);
        view->setupUi();
        view->setEventFilterTarget(&host);
        return view;
    }
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The height limits in this size, so full screen is 1066 by 600, as in the first case of
        // the geometry test.
        host.setGeometry(0, 0, 1280, 600);
        host.show();
    }
};

TEST_F(VideoView, TheButtonsFollowTheRoleAndTheClassMode)
{
    scripted();
    auto follower = make(false);
    EXPECT_NE(follower->findChild<QPushButton *>("refreshVideoButton"), nullptr);
    EXPECT_EQ(follower->findChild<QPushButton *>("fullScreenButton"), nullptr);
    EXPECT_EQ(follower->findChild<QPushButton *>("minimizeVideoButton"), nullptr);
    // The follower does have the play button and the slider, but disabled; the full screen and
    // minimize buttons are not created for it at all.
    EXPECT_FALSE(follower->findChild<QPushButton *>("ryTogglePlayButton")->isEnabled());
    EXPECT_FALSE(follower->findChild<QSlider *>("playerSlider")->isEnabled());

    for (const auto &[category, closeLook] : {std::pair<const char *, bool>{"1v1", false}, {"1vsN", true}}) {
        // The mode is set before the view is made, because the style is checked straight after
        // construction.
        ClientContext::instance()->setClassMode(category);
        auto master = make(true);
        auto *minimize = master->findChild<QPushButton *>("minimizeVideoButton");
        auto *full = master->findChild<QPushButton *>("fullScreenButton");
        ASSERT_TRUE(minimize && full);
        EXPECT_EQ(minimize->styleSheet().contains("icon_ry_video_close"), closeLook) << category;
        master->resize(640, 360);
        master->show();
        // The x positions mean something only once the layout has run, hence the resize, the show
        // and the event processing first.
        QCoreApplication::processEvents();
        // With the close look the button lies to the right of the full screen button, otherwise it
        // does not.
        EXPECT_EQ(minimize->x() > full->x(), closeLook) << category;
    }
}

TEST_F(VideoView, FullScreenFillsTheHostAndLeavesBackNeverAboveIt)
{
    scripted();
    auto view = make(true);
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    view->toggleFullScreen();
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_EQ(view->geometry(), QRect(host.mapToGlobal(QPoint(0, 0)), QSize(1066, 600)));
    ASSERT_FALSE(geometry.isEmpty());
    // The signal's first argument tells whether the view is in full screen, the second is its
    // rectangle.
    EXPECT_TRUE(geometry.last().at(0).toBool());
    // The video frame sits 5 pixels inside the view, the control layer over it.
    EXPECT_EQ(view->videoFrame()->size(), QSize(1056, 590));
    // 5 pixels go on each side: 1066 - 10 = 1056 and 600 - 10 = 590.
    EXPECT_EQ(view->controlLayer()->size(), QSize(1056, 590));

    view->toggleFullScreen();
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(view->geometry(), QRect(100, 100, 640, 360));
}

TEST_F(VideoView, LeavingFullScreenNeverPutsTheViewAboveTheHost)
{
    scripted();
    auto view = make(true);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    view->toggleFullScreen();
    // The host moves down while the view is in full screen.
    const int hostTop = host.mapToGlobal(QPoint(0, 0)).y() + 200;
    host.move(host.pos() + QPoint(0, 200));
    // The window system may apply a move later, so leaving full screen has to wait until the
    // host's new position can be read.
    ASSERT_TRUE(qortest::waitUntil([&] { return host.mapToGlobal(QPoint(0, 0)).y() == hostTop; }));
    view->toggleFullScreen();
    // The remembered top of 100 now lies above the host, whose top is some 200 pixels down the
    // screen. Only y is corrected; x and the size come back as they were.
    EXPECT_EQ(view->pos(), QPoint(100, hostTop));
    EXPECT_EQ(view->size(), QSize(640, 360));
}

TEST_F(VideoView, InFullScreenTheBarsHideOnTheFourthIdleTick)
{
    scripted();
    auto view = make(true);
    openLoaded(*view, "http://a/v.mp4");
    view->setGeometry(100, 100, 640, 360);
    view->show();
    view->toggleFullScreen();
    view->mouseMoved();
    auto *header = view->findChild<QFrame *>("videoPlayerHeaderBar");
    auto *footer = view->findChild<QFrame *>("videoPlayerFooterBar");
    // The cursor is sent far away because a cursor resting on a control keeps the bars up, as the
    // next test shows.
    QCursor::setPos(5000, 5000);
    // timeout is called directly, so the ticks are counted without waiting for a timer. Three
    // leave the bars up and the fourth hides them.
    for (int i = 0; i < 3; ++i)
        view->timeout();
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(footer->isVisible());
    view->timeout();
    EXPECT_FALSE(header->isVisible());
    EXPECT_FALSE(footer->isVisible());
    view->mouseMoved();
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(footer->isVisible()) << "loaded: the footer comes back too";
}

TEST_F(VideoView, BarsStayWhileTheCursorRestsOnThePlayButton)
{
    scripted();
    auto view = make(true);
    openLoaded(*view, "http://a/v.mp4");
    view->setGeometry(100, 100, 640, 360);
    view->show();
    view->toggleFullScreen();
    // Lets the layout place the play button, as its centre is used as a screen position below.
    QCoreApplication::processEvents();
    view->mouseMoved();
    auto *header = view->findChild<QFrame *>("videoPlayerHeaderBar");
    auto *play = view->findChild<QPushButton *>("ryTogglePlayButton");
    ASSERT_TRUE(play->isVisible());
    QCursor::setPos(play->mapToGlobal(play->rect().center()));
    // Eight ticks are twice the number that hides the bars when the cursor is elsewhere.
    for (int i = 0; i < 8; ++i)
        view->timeout();
    EXPECT_TRUE(header->isVisible());
    QCursor::setPos(5000, 5000);
    for (int i = 0; i < 4; ++i)
        view->timeout();
    EXPECT_FALSE(header->isVisible());
}

// Records the sizes a widget is resized to, as its event filter.
class ResizeWatch : public QObject
{
public:
    QList<QSize> sizes;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            sizes.append(static_cast<QResizeEvent *>(event)->size());
        // Returning false only observes the event: it goes on to the filters installed earlier and
        // to the widget itself.
        return false;
    }
};

// A resize of the host queues a refit that runs later, so full screen can end in between. The test
// leaves it in that gap and checks that the late refit does not bring it back.
TEST_F(VideoView, FullScreenLeftBeforeTheHostsRefitRunsStaysLeft)
{
    scripted();
    auto view = make(true);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    ResizeWatch watch;
    host.installEventFilter(&watch);
    view->toggleFullScreen();
    host.resize(1000, 900);
    // The wait ends on the resize event itself, not on the view's reaction to it.
    ASSERT_TRUE(qortest::waitUntil([&] { return watch.sizes.contains(QSize(1000, 900)); }));
    // Escape before the refit the resize queued has run.
    view->toggleFullScreen();
    ASSERT_FALSE(view->isFullScreen());
    // Created after full screen was left, so each report it holds comes from then on.
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);
    // A host too small for the view puts it back to its normal geometry, after the earlier refit.
    host.resize(500, 300);
    // A host of 500 by 300 cannot hold the 640 by 360 view. The report with false that this causes
    // marks the point where the earlier refit has had its turn, so the checks below do not pass
    // merely by running too soon.
    ASSERT_TRUE(qortest::waitUntil([&] {
        for (const QList<QVariant> &report : geometry)
            if (!report.at(0).toBool())
                return true;
        return false;
    }, 5000));
    EXPECT_FALSE(view->isFullScreen());
    for (const QList<QVariant> &report : geometry)
        EXPECT_FALSE(report.at(0).toBool()) << "no full screen after it was left";
}

class VideoBorder : public VideoView
{
protected:
    // Delivers the event at once through sendEvent, without moving the real cursor; the tests that
    // need the cursor there set it themselves. The local position is derived from the global one
    // at the moment of the call, so it stays right after the view has moved.
    static void send(QWidget &target, QEvent::Type type, const QPoint &global)
    {
        // Qt's buttons are those held after the event, so a release has none. A move reports the
        // left button as held, also the one sent before a press.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // The button is the one that caused the event, which a move does not have.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, target.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
};

TEST_F(VideoBorder, APressOnTheBorderPicksTheEdgeAndItsCursor)
{
    scripted();
    auto view = make(true);
    const QRect start(400, 300, 368, 207);
    view->setGeometry(start);
    view->show();
    struct Case {
        QPoint at; // relative to the view's top-left
        // A sum of 1 for top, 2 for bottom, 4 for left and 8 for right, so a corner adds two: top
        // left is 1 + 4 = 5, bottom right 2 + 8 = 10. 0 is the inside.
        int edge;
        Qt::CursorShape shape;
    };
    // In a view of 368 by 207 the last column is 367 and the last row 206, so 365 and 204 lie as
    // near to their edges as 2 does to the opposite ones.
    const Case cases[] = {
        {{100, 2}, 1, Qt::SizeVerCursor},      {{100, 204}, 2, Qt::SizeVerCursor},
        {{2, 100}, 4, Qt::SizeHorCursor},      {{365, 100}, 8, Qt::SizeHorCursor},
        {{2, 2}, 5, Qt::SizeFDiagCursor},      {{365, 2}, 9, Qt::SizeBDiagCursor},
        {{2, 204}, 6, Qt::SizeBDiagCursor},    {{365, 204}, 10, Qt::SizeFDiagCursor},
        {{100, 100}, 0, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        const QPoint global = start.topLeft() + c.at;
        QCursor::setPos(global);
        send(*view, QEvent::MouseMove, global);
        EXPECT_EQ(view->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
        // Checked for the first case alone, before any press has been sent to the view.
        if (&c == cases)
            EXPECT_EQ(view->resizeEdge(), 0) << "a hover stores no edge";
        send(*view, QEvent::MouseButtonPress, global);
        EXPECT_EQ(view->resizeEdge(), c.edge) << c.at.x() << "," << c.at.y();
        send(*view, QEvent::MouseButtonRelease, global);
        // A press and release on one spot must not resize the view, whichever edge was picked.
        EXPECT_EQ(view->geometry(), start);
    }
}

TEST_F(VideoBorder, DraggingTheTopBorderGrowsTheViewAtSixteenByNineAndReportsIt)
{
    scripted();
    auto view = make(true);
    const QRect start(400, 300, 368, 207);
    view->setGeometry(start);
    view->show();
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);
    const QPoint grip(500, 301);
    QCursor::setPos(grip);
    send(*view, QEvent::MouseButtonPress, grip);
    // Downwards, a view at its minimum does not shrink.
    QCursor::setPos(500, 340);
    // A top at 340 would leave a height of 167, below the minimum of 207. The drag goes on all the
    // same, and the next move can still grow the view.
    send(*view, QEvent::MouseMove, {500, 340});
    EXPECT_EQ(view->geometry(), start);
    QCursor::setPos(500, 210);
    send(*view, QEvent::MouseMove, {500, 210});
    send(*view, QEvent::MouseButtonRelease, {500, 210});
    const QRect grown = view->geometry();
    // The same numbers as in the pure geometry test: from 210 to the fixed bottom at 506 is a
    // height of 297.
    EXPECT_EQ(grown.top(), 210);
    EXPECT_EQ(grown.bottom(), start.bottom());
    EXPECT_EQ(grown.right(), start.right());
    EXPECT_LT(grown.left(), start.left());
    EXPECT_NEAR(double(grown.width()) / grown.height(), 16.0 / 9.0, 0.02);
    ASSERT_FALSE(geometry.isEmpty());
    EXPECT_FALSE(geometry.last().at(0).toBool());
    EXPECT_EQ(geometry.last().at(1).toRect(), grown);
    // The video frame follows, 5 pixels inside.
    EXPECT_EQ(view->videoFrame()->size(), grown.size() - QSize(10, 10));
}

TEST_F(VideoBorder, DraggingTheControlsMovesTheViewByTheCursorsTravel)
{
    scripted();
    auto view = make(true);
    view->setGeometry(100, 100, 640, 360);
    view->show();
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);
    // The control layer's direct child frame takes the mouse here, so the drag starts on the
    // controls and not on the view's border.
    QWidget *overlay = view->controlLayer()->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(overlay, nullptr);
    const QPoint grip = overlay->mapToGlobal(QPoint(50, 50));
    send(*overlay, QEvent::MouseButtonPress, grip);
    send(*overlay, QEvent::MouseMove, grip + QPoint(30, 20));
    EXPECT_EQ(view->pos(), QPoint(130, 120));
    // The layer's position is the view's plus 5 in the same screen coordinates, not an offset
    // within the view, so it has to be moved along with it.
    EXPECT_EQ(view->controlLayer()->pos(), QPoint(135, 125));
    // The travel counts from the press: 100 - 40 = 60 and 100 + 60 = 160. Adding it to the
    // position after the first move would give 90 and 180.
    send(*overlay, QEvent::MouseMove, grip + QPoint(-40, 60));
    send(*overlay, QEvent::MouseButtonRelease, grip + QPoint(-40, 60));
    EXPECT_EQ(view->pos(), QPoint(60, 160));
    ASSERT_FALSE(geometry.isEmpty());
    EXPECT_EQ(geometry.last().at(1).toRect(), QRect(60, 160, 640, 360));
}

TEST_F(VideoView, TheEngineDrawsIntoTheVideoFrame)
{
    scripted();
    auto view = make(true);
    view->open("http://a/v.mp4");
    // The canvas is the inner frame and not the view, whose outer 5 pixels serve as the border for
    // resizing.
    EXPECT_EQ(engine()->canvas(), view->videoFrame());
    EXPECT_EQ(engine()->playerType(), "VLC");
}

} // namespace
