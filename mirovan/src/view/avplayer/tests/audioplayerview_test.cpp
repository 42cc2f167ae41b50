// The audio player bar: its buttons by role and class mode, the rate menu (a choice while
// playing goes out once, while paused with the next report), the slider's seeks and time tip, and dragging.
#include "ViewFixture.h"
#include "view/avplayer/PlaybackRateMenu.h"

#include <QApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

using namespace playertest;

namespace {

// The widgets are looked up by object name. A null result is a valid answer here: it is how the
// tests tell that a bar was built without a button.
class AudioView : public ViewFixture
{
protected:
    static QPushButton *button(QWidget *view, const char *name) { return view->findChild<QPushButton *>(name); }
    static QSlider *slider(QWidget *view) { return view->findChild<QSlider *>("audioPlayerSlider"); }
    // A controlling bar of a one-to-many class, shown with a five-minute recording loaded.
    std::unique_ptr<AudioPlayerView> shownFiveMinuteBar()
    {
        scripted();
        // The class mode comes before the view is built, because the choice of window and buttons
        // depends on it.
        ClientContext::instance()->setClassMode("1vsN");
        auto view = audioView(true);
        openLoaded(*view, "http://a/m.mp3", 300000);
        view->show();
        // Lets the pending show and layout events run, so that the slider has the width the tests
        // calculate with.
        QApplication::processEvents();
        return view;
    }
    // The label whose text is the time, among the view's labels (the tip is the slider's child).
    static bool labelShows(QWidget *parent, const QString &text)
    {
        // The search goes through all descendants. Starting at the slider finds its tip alone,
        // while starting at the view finds the tip as well as the bar's own labels.
        for (QLabel *label : parent->findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisible())
                return true;
        }
        return false;
    }
};

TEST_F(AudioView, TheBarFollowsTheRoleAndTheClassMode)
{
    scripted();
    struct Case
    {
        const char *category;
        const char *backupMixStream;
        bool controllable;
        bool window;       // a top-level window rather than a child of its parent
        bool engineChange; // the change-engine button
        bool rate;         // the rate button
    };
    // A large class without the backup stream gets the reduced bar: a child of its parent, with
    // neither engine nor rate button. With the backup stream its controlling bar equals that of a
    // 1vsN class. A follower there may change the engine but not the rate.
    const QList<Case> cases {
        {"1vsN", "", true, true, true, true},
        {"1vsN", "", false, true, true, false},
        {"largeClass", "", true, false, false, false},
        {"largeClass", "true", true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.backupMixStream + (c.controllable ? " master" : " follower"));
        ClientContext::instance()->setClassMode(c.category);
        context()->setConfigValue("backupMixStream", c.backupMixStream);
        // Declared before the view, so the view is destroyed first and leaves its parent's list of
        // children; in the other order the parent would delete it a second time.
        QWidget parent;
        auto view = std::make_unique<AudioPlayerView>(&parent, c.controllable);
        view->setupUi();
        EXPECT_EQ(view->isWindow(), c.window);
        EXPECT_EQ(button(view.get(), "changeCorePlayerButton") != nullptr, c.engineChange);
        EXPECT_EQ(button(view.get(), "rateButton") != nullptr, c.rate);
        EXPECT_EQ(button(view.get(), "closeVideoButton") != nullptr, c.controllable);
        EXPECT_EQ(button(view.get(), "refreshAudioButton") != nullptr, !c.controllable);
        EXPECT_EQ(button(view.get(), "ryTogglePlayButton")->isEnabled(), c.controllable);
        EXPECT_EQ(slider(view.get())->isEnabled(), c.controllable);
        EXPECT_EQ(view->size(), QSize(400, 80));
    }
}

TEST_F(AudioView, ARateChosenWhilePlayingGoesOutOnceAndWhilePausedWaitsForTheNextReport)
{
    scripted();
    ClientContext::instance()->setClassMode("1vsN");
    auto view = audioView(true);
    openLoaded(*view, "http://a/m.mp3");
    view->show();
    view->play();
    engine()->reportPosition(42000);
    QPushButton *rate = button(view.get(), "rateButton");
    ASSERT_NE(rate, nullptr);
    PlaybackRateMenu *menu = view->rateMenu();
    ASSERT_NE(menu, nullptr);

    // The button opens and closes the menu; it opens under the button.
    rate->click();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->geometry().top(), rate->mapToGlobal(QPoint(0, rate->height())).y());
    rate->click();
    EXPECT_FALSE(menu->isVisible());

    QSignalSpy control(view.get(), &AVPlayerBaseView::signal_controlUpdated);
    // Emptied before the choice, so the list checked below holds just what this choice sent.
    engine()->rates.clear();
    rate->click();
    ASSERT_NE(menu->findChild<QPushButton *>("1.25"), nullptr);
    menu->findChild<QPushButton *>("1.25")->click();
    EXPECT_FALSE(menu->isVisible()) << "a choice closes the menu";
    EXPECT_EQ(menu->currentRate(), "1.25");
    EXPECT_EQ(rate->text(), "1.25X");
    // The engine is set to 1.0 before it gets the chosen rate, so one choice makes two calls.
    EXPECT_EQ(engine()->rates, (QVector<double> {1.0, 1.25}));
    ASSERT_EQ(control.size(), 1);
    // The report carries the state and the position in whole seconds: 42000 ms goes out as 42.
    EXPECT_EQ(control.first(), (QVariantList {int(QMediaPlayer::PlayingState), 42}));

    button(view.get(), "ryTogglePlayButton")->click();
    ASSERT_EQ(engine()->state(), QMediaPlayer::PausedState);
    // The pause may have sent a report of its own; it is dropped so that the check below sees only
    // what the rate choice causes.
    control.clear();
    rate->click();
    menu->findChild<QPushButton *>("2.0")->click();
    EXPECT_EQ(rate->text(), "2.0X");
    EXPECT_FLOAT_EQ(view->playbackRate(), 2.0f);
    EXPECT_TRUE(control.isEmpty()) << "paused: the rate travels with the next state report";
}

TEST_F(AudioView, TheSliderTipShowsTheHoveredTimeAndTheWheelDoesNotMoveIt)
{
    auto view = shownFiveMinuteBar();
    QSlider *bar = slider(view.get());
    ASSERT_EQ(bar->maximum(), 300);
    const int x = bar->width() / 2;
    // The slider spans 300 seconds and the fraction is cut. With a width of 201, x is 100 and 100
    // / 201 * 300 = 149.25 gives 149, shown as 02:29; hence the tolerance of one second below.
    const int seconds = int(double(x) / bar->width() * 300);
    ASSERT_NEAR(seconds, 150, 1);
    const QString text = QString("%1:%2").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0'));

    QHoverEvent hover(QEvent::HoverMove, QPointF(x, 5), QPointF(x - 1, 5));
    QApplication::sendEvent(bar, &hover);
    EXPECT_TRUE(labelShows(bar, text)) << "the time tip over the slider";
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(x, 5));
    QApplication::sendEvent(bar, &leave);
    EXPECT_FALSE(labelShows(bar, text));

    // Held down, the slider shows the hovered time in the elapsed label instead.
    bar->setSliderDown(true);
    QApplication::sendEvent(bar, &hover);
    EXPECT_FALSE(labelShows(bar, text));
    // This search covers the slider's tip too, so the line above has to rule the tip out before a
    // hit can mean the elapsed label.
    EXPECT_TRUE(labelShows(view.get(), text));
    bar->setSliderDown(false);

    const int before = bar->value();
    // One notch of the wheel downwards, which a plain QSlider would answer by changing its value.
    QWheelEvent wheel(QPointF(x, 5), bar->mapToGlobal(QPoint(x, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(bar->value(), before);
}

TEST_F(AudioView, TheSliderSeeksWhereItIsReleasedAndTheArrowKeysStepFiveSeconds)
{
    auto view = shownFiveMinuteBar();
    QSlider *bar = slider(view.get());
    const int w = bar->width();
    ASSERT_GT(w, 0);

    struct Release
    {
        int x;
        Qt::MouseButton button;
        qint64 seekMs; // -1: no seek
    };
    // The seek goes to a whole second: with a width of 200, a release at 50 means 75 seconds, so
    // 75000 ms. A release left of the slider counts as its start. No press is sent, so the release
    // alone starts the seek.
    const QList<Release> releases {
        {w / 4, Qt::LeftButton, qint64(int(double(w / 4) / w * 300)) * 1000},
        {-20, Qt::LeftButton, 0},
        {w / 2, Qt::RightButton, -1},
    };
    for (const Release &r : releases) {
        SCOPED_TRACE(r.x);
        engine()->seeks.clear();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(r.x, 5), bar->mapToGlobal(QPoint(r.x, 5)), r.button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        if (r.seekMs < 0)
            EXPECT_TRUE(engine()->seeks.isEmpty());
        else
            EXPECT_EQ(engine()->seeks, (QVector<qint64> {r.seekMs}));
    }

    for (const auto &[key, expectedMs] : {std::pair {Qt::Key_Right, 47000}, std::pair {Qt::Key_Left, 37000}}) {
        SCOPED_TRACE(key);
        // Reported anew for each key, because the step counts from the current position: 42 + 5 =
        // 47 and 42 - 5 = 37 seconds. The key's release is what triggers it.
        engine()->reportPosition(42000);
        engine()->seeks.clear();
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        EXPECT_EQ(engine()->seeks, (QVector<qint64> {expectedMs}));
    }
}

TEST_F(AudioView, DraggingTheBarMovesItAndReportsTheGeometryOnceOnRelease)
{
    scripted();
    ClientContext::instance()->setClassMode("1vsN");
    auto view = audioView(true);
    view->show();
    QApplication::processEvents();
    QWidget *content = view->findChild<QFrame *>("contentWindow");
    ASSERT_NE(content, nullptr);
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);
    // The position in the widget and the one on the screen are given separately and need not
    // agree; the drag works from the screen position and the point of the press.
    const auto mouse = [&](QEvent::Type type, QPoint pos, QPoint global) {
        QMouseEvent event(type, pos, global, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(content, &event);
    };

    // A click without a move reports nothing.
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), QPoint(110, 110));
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10), QPoint(110, 110));
    EXPECT_TRUE(geometry.isEmpty());

    mouse(QEvent::MouseButtonPress, QPoint(10, 10), QPoint(110, 110));
    mouse(QEvent::MouseMove, QPoint(40, 30), QPoint(250, 180));
    // The press at (10, 10) is the grip, so the cursor at (250, 180) puts the view at (240, 170).
    EXPECT_EQ(view->pos(), QPoint(240, 170)) << "global position less the press point";
    EXPECT_TRUE(geometry.isEmpty()) << "reported on release, not while moving";
    mouse(QEvent::MouseButtonRelease, QPoint(40, 30), QPoint(250, 180));
    ASSERT_EQ(geometry.size(), 1);
    EXPECT_EQ(geometry.first().at(0).toBool(), false);
    EXPECT_EQ(geometry.first().at(1).toRect(), view->geometry());
    // The release has to clear the memory of the move, or this plain click would report the
    // geometry again.
    mouse(QEvent::MouseButtonPress, QPoint(40, 30), QPoint(250, 180));
    mouse(QEvent::MouseButtonRelease, QPoint(40, 30), QPoint(250, 180));
    EXPECT_EQ(geometry.size(), 1) << "a click after a drag is no move";
}

} // namespace
