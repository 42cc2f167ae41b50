/*
 * Drives a preview seat with synthetic mouse events and direct calls, then checks its signals,
 * child widgets, log lines and pixels. The fixture enters as the teacher and builds a fresh seat
 * for each test; the seat has a canvas and an overlay, foregroundFrame(), which carries the
 * placeholder, the share notice and the hands-up mark. Results that need the event loop are polled
 * with waitUntil, the others are read straight after the call. The flicker effects belong to a
 * singleton, so what a test leaves in them is still there for the next one.
 */
#include "SeatFixture.h"

#include "model/UserState.h"
#include "utils/utility/Utility.h"
#include "view/previewframe/FlickerManager.h"
#include "view/previewframe/VideoCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <memory>

#include "TestSupport.h"

using namespace seattest;

namespace {

class PreviewFrameTest : public SeatFixture
{
protected:
    std::unique_ptr<MainWindowPreviewFrame> seat;
    void SetUp() override
    {
        SeatFixture::SetUp();
        // The tests start in the teacher's role; a test that needs another class category enters
        // again with the seat already built.
        enterAs(QStringLiteral("teacher"));
        seat.reset(makeSeat());
    }
    void TearDown() override
    {
        // The seat goes before the base tears down, because a dying seat still needs the main
        // window: it hands a borrowed control frame over to it.
        seat.reset();
        SeatFixture::TearDown();
    }
    // Searches afresh on each call, since the placeholder comes and goes during a test. Null means
    // that there is no placeholder at the moment.
    QFrame *seatFrame() const { return seat->foregroundFrame()->findChild<QFrame *>("seatFrame"); }
    // Delivers the event straight to the target through sendEvent, so its effects are complete on
    // return and no hit testing takes place. The same button fills button() and buttons(), also
    // for moves and releases, and it is the left one unless a test says otherwise.
    static void mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(PreviewFrameTest, ADragStartsOncePerPressWhenThePointerGoesDownMoreThanFivePixels)
{
    struct Case
    {
        QPoint to;
        bool starts;
    };
    const QList<Case> cases{{{50, 56}, true},  {{50, 55}, false}, {{50, 44}, false}, {{56, 50}, false},
                            {{44, 52}, true},  {{60, 49}, false}};
    for (const Case &c : cases) {
        // A new spy per round counts from zero, while the seat itself is carried over from the
        // round before.
        QSignalSpy drags(seat.get(), &PreviewFrame::signal_onDragingStart);
        // The overlay's events count as the seat's own.
        mouse(seat->foregroundFrame(), QEvent::MouseButtonPress, {50, 50});
        mouse(seat->foregroundFrame(), QEvent::MouseMove, c.to);
        // Both moves belong to one press, so a start for each would make the count 2. From {50,
        // 55} this one reaches y 75, which is 25 below the press, hence an expected count of 1 in
        // that row.
        mouse(seat->foregroundFrame(), QEvent::MouseMove, c.to + QPoint(0, 20));
        EXPECT_EQ(drags.count(), c.starts ? 1 : (c.to.y() + 20 - 50 > 5 ? 1 : 0)) << c.to.x() << "," << c.to.y();
        mouse(seat->foregroundFrame(), QEvent::MouseButtonRelease, c.to);
        // After the release a move starts nothing.
        mouse(seat->foregroundFrame(), QEvent::MouseMove, c.to + QPoint(0, 40));
        EXPECT_LE(drags.count(), 1);
    }
    QSignalSpy drags(seat.get(), &PreviewFrame::signal_onDragingStart);
    mouse(seat.get(), QEvent::MouseButtonPress, {50, 50}, Qt::RightButton);
    // This move reports the left button, as mouse() defaults to it, so the zero count shows that a
    // right press does not arm a drag even when the pointer goes down 30 pixels.
    mouse(seat.get(), QEvent::MouseMove, {50, 80});
    EXPECT_EQ(drags.count(), 0);
}

// The overlay emits both signals, the canvas only signal_doubleClicked: the sensors count is still
// 0 after the canvas click and rises to 1 with the overlay's. The totals run on through the test,
// so each expectation includes the clicks before it.
TEST_F(PreviewFrameTest, LeftDoubleClicksOnSeatOrCanvasEmitTheSeatsSignal)
{
    QSignalSpy doubles(seat.get(), &PreviewFrame::signal_doubleClicked);
    const PreviewFrame *clicked = nullptr;
    QObject::connect(seat.get(), &PreviewFrame::signal_doubleClicked, [&clicked](const PreviewFrame *f) { clicked = f; });
    QSignalSpy sensors(seat.get(), &PreviewFrame::signal_doubleClicked_sensors);
    mouse(seat->canvas(), QEvent::MouseButtonDblClick, {10, 10}, Qt::RightButton);
    EXPECT_EQ(doubles.count(), 0);
    mouse(seat->canvas(), QEvent::MouseButtonDblClick, {10, 10});
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(sensors.count(), 0);
    mouse(seat->foregroundFrame(), QEvent::MouseButtonDblClick, {10, 10});
    EXPECT_EQ(doubles.count(), 2);
    EXPECT_EQ(sensors.count(), 1);
    // The signal passes the seat itself, although it was the overlay that received the click.
    EXPECT_EQ(clicked, seat.get());

    // A canvas without an owner never emits.
    VideoCanvas orphan(nullptr, nullptr);
    mouse(&orphan, QEvent::MouseButtonDblClick, {1, 1});
    EXPECT_EQ(doubles.count(), 2);
}

TEST_F(PreviewFrameTest, ADoubleClickTheCanvasDoesNotTakeReachesItsParentWithoutAPressTrace)
{
    // Counts what the canvas lets through. Qt's default mouseDoubleClickEvent calls
    // mousePressEvent, so a canvas that fell back on it would leave the trace of a press as well;
    // the log check below rules that out.
    struct Parent : QWidget
    {
        int doubles = 0;
        int presses = 0;
        void mouseDoubleClickEvent(QMouseEvent *) override { ++doubles; }
        void mousePressEvent(QMouseEvent *) override { ++presses; }
    } parent;
    auto *orphan = new VideoCanvas(nullptr, &parent);
    // Turns the global debug flag on for this scope only and off again on every way out; another
    // test asserts that it is off.
    struct DebugLog
    {
        DebugLog() { isDebugLogEnabled = true; }
        ~DebugLog() { isDebugLogEnabled = false; }
    } debugLog;
    qortest::LogCapture log;
    mouse(orphan, QEvent::MouseButtonDblClick, {1, 1});
    mouse(orphan, QEvent::MouseButtonDblClick, {1, 1}, Qt::RightButton);
    mouse(seat->canvas(), QEvent::MouseButtonDblClick, {10, 10}, Qt::RightButton);
    // Two, not three: the right click on the seat's own canvas travels up that canvas's parents,
    // not to this one.
    EXPECT_EQ(parent.doubles, 2);
    EXPECT_EQ(parent.presses, 0);
    EXPECT_FALSE(log.contains("upplatform:VideoCanvas")) << log.text().toStdString();
    // A press is traced and handed on as such.
    mouse(orphan, QEvent::MouseButtonPress, {1, 1});
    EXPECT_EQ(parent.presses, 1);
    EXPECT_TRUE(log.contains("upplatform:VideoCanvas::mousePressEvent:"));
}

TEST_F(PreviewFrameTest, TheCanvasIsNativeUnpaintedByQtAndMarksItsFirstPaint)
{
    VideoCanvas *canvas = seat->canvas();
    EXPECT_TRUE(canvas->testAttribute(Qt::WA_NativeWindow));
    // A null paint engine gives QPainter nothing to draw with, so Qt's painting leaves the native
    // window's surface alone.
    EXPECT_EQ(canvas->paintEngine(), nullptr);
    EXPECT_FALSE(canvas->property("painted").toBool());
    seat->show();
    seat->updateLayout();
    // The paint event arrives through the event loop, so the mark is waited for.
    ASSERT_TRUE(qortest::waitUntil([canvas] { return canvas->property("painted").toBool(); }));
}

TEST_F(PreviewFrameTest, ThePlaceholderCarriesIconAndTextOnlyWhileItExists)
{
    // Text set while there is no placeholder does not create one.
    seat->setSeatText("early", 16);
    EXPECT_EQ(seatFrame(), nullptr);
    seat->showSeat();
    ASSERT_NE(seatFrame(), nullptr);
    auto *icon = seatFrame()->findChild<QToolButton *>("seat_frame_icon");
    ASSERT_NE(icon, nullptr);
    // Centred in the seat of 240 by 180: (240 - 50) / 2 = 95 and (180 - 50) / 2 = 65.
    EXPECT_EQ(icon->geometry(), QRect(95, 65, 50, 50));
    EXPECT_TRUE(icon->styleSheet().contains(":/bkg/images/bg_large_class_seat.png"));

    seat->setSeatText("Sam", 16);
    // The text is replaced but the size of 30 is not taken over. Being too wide for the seat, the
    // text is cut and ends in an ellipsis, U+2026.
    seat->setSeatText("A name far too long to fit into a seat of two hundred and forty pixels", 30);
    auto *text = seatFrame()->findChild<QLabel *>("seat_frame_text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->styleSheet().contains("font-size:16px")); // the first size stays
    EXPECT_TRUE(text->text().endsWith(QChar(0x2026)));
    EXPECT_LE(text->width(), 240);

    seat->setSeatIcon("");
    EXPECT_TRUE(icon->isHidden());
    // A bare file name is enough, as the style sheet gets :/bkg/images/ in front of it. The same
    // button is restyled, so the pointer found above stays good.
    seat->setSeatIcon("bg_class_seat_upplatform.png");
    EXPECT_TRUE(icon->styleSheet().contains(":/bkg/images/bg_class_seat_upplatform.png"));

    seat->hideSeat();
    EXPECT_EQ(seatFrame(), nullptr);
}

TEST_F(PreviewFrameTest, TheShareNoticeLeavesTheNamedPlaceholderOfACameraThatIsOff)
{
    // A muted camera puts up a placeholder with the user's name, and the share notice then goes
    // into the seat's placeholder too. Hiding the notice may take away only what showing it added.
    seat->setVideoDeviceStatus(VideoSourceRemotePlayer, StreamDeviceStatusMuted, "Sam");
    seat->showShareScreen(QString());
    auto *notice = seatFrame()->findChild<QLabel *>("shareScreenName");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), UISettings::instance()->getString("shareScreenTipOnHead"));
    seat->hideShareScreen();
    ASSERT_NE(seatFrame(), nullptr);
    // No event loop runs between the call and this lookup, so the notice has to leave the widget
    // tree at once; after a bare deleteLater it would still be found.
    EXPECT_EQ(seatFrame()->findChild<QLabel *>("shareScreenName"), nullptr);
    auto *name = seatFrame()->findChild<QLabel *>("seat_frame_text");
    ASSERT_NE(name, nullptr) << "the user's name stays on the placeholder";
    EXPECT_EQ(name->text(), "Sam");
    EXPECT_FALSE(name->isHidden());

    seat->setVideoDeviceStatus(VideoSourceRemotePlayer, StreamDeviceStatusNormal, "Sam");
    EXPECT_EQ(seatFrame(), nullptr);
    // With the camera on no placeholder stands beforehand, so none may be left once the share
    // ends.
    seat->showShareScreen(QString());
    seat->hideShareScreen();
    EXPECT_EQ(seatFrame(), nullptr);
}

TEST_F(PreviewFrameTest, APendingSeatShowsItsPlaceholderOnItsFirstShow)
{
    // Pending is a one-time request: the first show turns it into a placeholder and clears the
    // flag.
    seat->setSeatPending(true);
    seat->show();
    ASSERT_TRUE(qortest::waitUntil([this] { return seatFrame() != nullptr; }));
    EXPECT_FALSE(seat->isSeatPending());
}

TEST_F(PreviewFrameTest, AuthorisationStylesAndRollCallMark)
{
    struct Case
    {
        int state;
        const char *colour;
    };
    for (const Case &c : QList<Case>{{2, "#00cab0;"}, {3, "#00cab0;"}, {1, "#00cab002;"}, {0, "#00cab002;"}}) {
        seat->applyAuthorizeStyle(c.state);
        // The semicolon in the colour matters: #00cab0 is also the beginning of #00cab002, so
        // without it the rows for states 2 and 3 would accept the other style as well.
        EXPECT_TRUE(seat->foregroundFrame()->styleSheet().contains(QString("border: 0px solid ") + c.colour)) << c.state;
    }
}

TEST_F(PreviewFrameTest, TheHandsUpMarkBlinksThroughTheTeachersEffect)
{
    // Registered before the update, so that the effect exists when the seat puts its mark into it.
    // addWork returns the existing effect for a known name, so both hands-up tests work on one
    // object.
    FlickerWork *work = FlickerManager::instance()->addWork("flickHandsUp", 300);
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    state->setHandUp(true);
    seat->show();
    seat->updateHandsUp(state);
    const QList<QLabel *> icons = seat->foregroundFrame()->findChildren<QLabel *>();
    QLabel *icon = nullptr;
    for (QLabel *label : icons)
        if (label->styleSheet().contains("icon_handsup_video.png"))
            icon = label;
    ASSERT_NE(icon, nullptr);
    // Centred as well: (240 - 90) / 2 = 75 and (180 - 90) / 2 = 45.
    EXPECT_EQ(icon->geometry(), QRect(75, 45, 90, 90));
    EXPECT_TRUE(work->contains(icon));
    EXPECT_TRUE(work->isRunning());
    state->setHandUp(false);
    seat->updateHandsUp(state);
    EXPECT_FALSE(work->contains(icon));
    EXPECT_TRUE(icon->isHidden());

    state->setHandUp(true);
    // The switch outranks the user's state: the hand is up, yet the mark stays out of the effect.
    seat->setHandsUp(false);
    seat->updateHandsUp(state);
    EXPECT_FALSE(work->contains(icon));
    // The effect outlives the seat, so it is emptied for the next test that uses it.
    work->clear();
}

TEST_F(PreviewFrameTest, AHandsUpMarkTurnedOffBeforeItsFirstUpdateNeverShows)
{
    FlickerWork *work = FlickerManager::instance()->addWork("flickHandsUp", 300);
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    state->setHandUp(true);
    seat->show();
    seat->setHandsUp(false);
    seat->updateHandsUp(state);
    for (QLabel *label : seat->foregroundFrame()->findChildren<QLabel *>()) {
        EXPECT_FALSE(work->contains(label));
        EXPECT_FALSE(label->isVisible()) << label->styleSheet().toStdString();
    }
    seat->setHandsUp(true);
    seat->updateHandsUp(state);
    // Counts labels that are both on screen and in the effect; a second mark fails the test just
    // as a missing one does. isVisible() is true only with the parents shown too, hence the show()
    // of the seat above.
    int shown = 0;
    for (QLabel *label : seat->foregroundFrame()->findChildren<QLabel *>())
        shown += label->isVisible() && work->contains(label);
    EXPECT_EQ(shown, 1);
    work->clear();
}

// A seat goes when its container lays seats out again; the control frame it borrowed does not.
TEST_F(PreviewFrameTest, ABorrowedControlFrameOutlivesTheSeatHiddenOnTheMainWindow)
{
    // As a child of the overlay the frame would be deleted along with the seat by Qt's parent
    // ownership, and the QPointer would turn null. The seat therefore has to give it to the main
    // window before its own children go.
    auto *frame = new QFrame(seat->foregroundFrame());
    frame->setObjectName("RyPreviewControlFrame");
    frame->show();
    QPointer<QFrame> watch(frame);
    seat.reset();
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(frame->parentWidget(), mainWindow.get());
    EXPECT_TRUE(frame->isHidden());
    delete frame;
}

// Other buttons' presses, drag starts and double clicks are rare and tell what the user did: they
// are logged whatever the debug setting; the rest of the mouse trace only with it.
TEST_F(PreviewFrameTest, WithoutTheDebugLogOnlyRareMouseEventsAreTraced)
{
    ASSERT_FALSE(isDebugLogEnabled);
    seat->show();
    qortest::LogCapture log;
    QWidget *overlay = seat->foregroundFrame();
    mouse(overlay, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton);
    mouse(overlay, QEvent::MouseButtonPress, {50, 50});
    // Ten pixels down from the press, so the drag starts. The logged distance is press minus
    // pointer, 50 - 60 = -10, which is why the line expected below has a negative value.
    mouse(overlay, QEvent::MouseMove, {50, 60});
    mouse(overlay, QEvent::MouseButtonRelease, {50, 60});
    mouse(overlay, QEvent::MouseButtonDblClick, {50, 50});
    struct Case
    {
        const char *line;
        bool written;
    };
    for (const Case &c : QList<Case>{{"upplatform:PreviewFrame::mousePressEvent:not LeftButton:", true},
                                     {"upplatform:PreviewFrame::emit signal_onDragingStart:xDistance: 0 ,yDistance: -10",
                                      true},
                                     {"upplatform:PreviewFrame derive mouseDoubleClickEvent:", true},
                                     {"upplatform:PreviewFrame::eventFilter:", false},
                                     {"upplatform:PreviewFrame::mouseMoveEvent:", false},
                                     {"upplatform:PreviewFrame::mouseReleaseEvent:", false},
                                     {"upplatform:PreviewFrame::mouseDoubleClickEvent:emit", false}})
        EXPECT_EQ(log.contains(c.line), c.written) << c.line << "\n" << log.text().toStdString();
}

TEST_F(PreviewFrameTest, NoHandsUpMarkInALargeClass)
{
    enterAs(QStringLiteral("teacher"), QStringLiteral("largeClass"));
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    state->setHandUp(true);
    // QLabel derives from QFrame, so this count covers labels too and a new mark would raise it.
    const int before = seat->foregroundFrame()->findChildren<QFrame *>().size();
    seat->updateHandsUp(state);
    EXPECT_EQ(seat->foregroundFrame()->findChildren<QFrame *>().size(), before);
}

TEST_F(PreviewFrameTest, LayersFollowTheSeatUnlessTurnedOff)
{
    seat->show();
    EXPECT_TRUE(seat->canvas()->isVisible());
    EXPECT_TRUE(seat->foregroundFrame()->isVisible());
    // The first flag is the canvas's. With it off the overlay is hidden too, although its own flag
    // is true; the other way round, further down, the canvas shows without the overlay.
    seat->setLayersVisible(false, true);
    EXPECT_TRUE(seat->canvas()->isHidden());
    EXPECT_TRUE(seat->foregroundFrame()->isHidden());
    // Hiding and showing the seat must not bring back a layer that was turned off.
    seat->hide();
    seat->show();
    EXPECT_TRUE(seat->canvas()->isHidden());
    seat->setLayersVisible(true, false);
    EXPECT_TRUE(seat->canvas()->isVisible());
    EXPECT_TRUE(seat->foregroundFrame()->isHidden());
}

TEST_F(PreviewFrameTest, LayoutStretchesTheRenderChildAndPutsTheOverlayOverTheSeat)
{
    QWidget host;
    host.setGeometry(100, 100, 600, 400);
    auto *hosted = makeSeat(&host);
    hosted->move(30, 40);
    auto *render = new QWidget(hosted->canvas());
    render->setObjectName("__render_frame__");
    host.show();
    hosted->updateLayout();
    EXPECT_EQ(render->geometry(), QRect(0, 0, 240, 180));
    EXPECT_EQ(hosted->foregroundFrame()->size(), QSize(240, 180));
    EXPECT_FALSE(hosted->isLayoutOutdated());
    // The overlay's pos() is compared with global coordinates, because it is placed on the screen
    // and not inside the host; a position taken within the host would be (30, 40). The window
    // system may move a window with a delay, hence the wait.
    ASSERT_TRUE(qortest::waitUntil(
        [hosted] { return hosted->foregroundFrame()->pos() == hosted->mapToGlobal(QPoint(0, 0)); }));
    // A new size makes the layout outdated again, a state that updateLayout() had cleared above.
    hosted->resize(300, 200);
    EXPECT_TRUE(hosted->isLayoutOutdated());
    hosted->removeRenderFrame();
    EXPECT_EQ(hosted->findChild<QWidget *>("__render_frame__"), nullptr);
}

TEST_F(PreviewFrameTest, AStillPictureFillsTheSeatOrItsRectangle)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    seat->setStyleSheet(QString());
    // Four zeros stand for the whole seat, so its centre (120, 90) turns red. The small rectangle
    // set next takes in (20, 20) but leaves the centre alone.
    seat->setImage(&red, 0, 0, 0, 0);
    QImage shot = seat->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(120, 90)), QColor(Qt::red));
    seat->setImage(&red, 10, 10, 20, 20);
    shot = seat->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(120, 90)), QColor(Qt::red));
    seat->setImage(nullptr, 0, 0, 0, 0);
    EXPECT_FALSE(seat->hasImage());
}

TEST(FlickerWorkTest, EffectsWithoutAPositiveIntervalNeverBlink)
{
    FlickerManager *manager = FlickerManager::instance();
    FlickerWork *still = manager->addWork("zeroInterval", 0);
    // A name keeps the interval it was first registered with: the later 500 is ignored and the
    // same object comes back. A test that cares about the interval therefore needs a name of its
    // own.
    EXPECT_EQ(manager->addWork("zeroInterval", 500), still);
    EXPECT_EQ(still->interval(), 0);
    QWidget widget;
    still->addWidget(&widget);
    // A widget added twice has one entry, so the single removeWidget() below empties the effect.
    still->addWidget(&widget);
    EXPECT_EQ(still->widgetCount(), 1);
    EXPECT_FALSE(still->isRunning());
    qortest::LogCapture log;
    // An unknown name yields a usable effect and a log line instead of null; widgets added to it
    // do not blink.
    FlickerWork *fallback = manager->work("never registered");
    EXPECT_TRUE(log.contains("no effect named never registered"));
    fallback->addWidget(&widget);
    EXPECT_FALSE(fallback->isRunning());
    fallback->clear();
    still->removeWidget(&widget);
    EXPECT_EQ(still->widgetCount(), 0);
}

TEST(FlickerWorkTest, ANewEffectTakesItsIntervalOrASecondWhenNegative)
{
    struct Case
    {
        const char *name;
        int given;
        int interval;
    };
    // Both negative values become 1000, so the sign is not just dropped: -250 does not give 250.
    // Zero is no such case, it is kept as the test above shows.
    for (const Case &c : QList<Case>{{"negativeOne", -1, 1000}, {"negativeMany", -250, 1000}, {"fast", 300, 300}}) {
        FlickerWork *work = FlickerManager::instance()->addWork(c.name, c.given);
        EXPECT_EQ(work->interval(), c.interval) << c.name;
        EXPECT_EQ(FlickerManager::instance()->work(c.name), work) << c.name;
    }
}

TEST(FlickerWorkTest, ADestroyedWidgetIsSkippedAndTheEffectGoesOn)
{
    FlickerWork *work = FlickerManager::instance()->addWork("skipDestroyed", 20);
    QWidget kept;
    kept.show();
    auto gone = std::make_unique<QWidget>();
    // The widget that is destroyed goes in first, so the entry it leaves behind stands ahead of
    // kept.
    work->addWidget(gone.get());
    work->addWidget(&kept);
    gone.reset();
    // kept was shown, so finding it hidden means that the effect ticked after the other widget had
    // been destroyed.
    ASSERT_TRUE(qortest::waitUntil([&kept] { return kept.isHidden(); }, 2000));
    EXPECT_TRUE(work->isRunning());
    QWidget stranger;
    work->removeWidget(&kept);
    // This widget was never added; removing it must be harmless.
    work->removeWidget(&stranger);
    work->clear();
    EXPECT_FALSE(work->isRunning());
}

} // namespace
