// The lesson replayer over scripted engines of both kinds, and once over the Qt engine playing
// the colour clip from the loopback media server.
#include "MediaClips.h"
#include "mirovan/ReportBeacons.h"
#include "tests/ContextFixture.h"
#include "tests/FakeMediaPlayer.h"
#include "tests/LogCapture.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/FrameBase.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/replayer/CPlayPosRecorder.h"
#include "view/replayer/PlaybackRateMenu.h"
#include "view/replayer/Replayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

using namespace contexttest;
using playertest::FakeMediaPlayer;
using playertest::ScopedEngines;
using ReplayerSpace::Replayer;

namespace {

// Tests call make() themselves rather than SetUp(), so that settings, engine lists and a main
// window can be in place before the replayer is constructed.
class ReplayerTest : public ContextFixture
{
protected:
    std::unique_ptr<ScopedEngines> engines;
    std::unique_ptr<Replayer> replayer;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        // English strings are loaded because the tests compare literal texts such as "loading..."
        // and "Playback".
        UISettings *ui = UISettings::instance();
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->setLanguage("en");
    }
    void TearDown() override
    {
        // The replayer goes first, because it plays through the engines, and both go before the
        // base fixture takes its context down.
        replayer.reset();
        engines.reset();
        ContextFixture::TearDown();
    }
    // With false, whatever engine list is already installed stays: a test's own list, or none at
    // all, in which case the replayer plays through real engines.
    void make(bool scripted = true)
    {
        if (scripted)
            engines = std::make_unique<ScopedEngines>(QStringList{"VLC", "Qt"});
        // The engine list has to stand before this point, since the replayer already has a core
        // player by the time make() returns.
        replayer = std::make_unique<Replayer>(nullptr);
        replayer->resize(640, 360);
        replayer->show();
    }
    FakeMediaPlayer *engine() const { return engines->current(); }
    // Searches the replayer's own tree first and then the mask frame's, as some controls are found
    // only there. A name in neither gives null, and callers dereference the result unchecked.
    template <typename T> T *child(const char *name) const
    {
        T *found = replayer->findChild<T *>(name);
        return found ? found : replayer->maskFrame()->findChild<T *>(name);
    }
    QString cover() const { return child<QLabel>("coverLabel")->text(); }
    bool coverShown() const { return child<QLabel>("coverLabel")->isVisible(); }
    // The bar is reached through a button known to sit on it, so moving that button into another
    // container would change what the tests check.
    QWidget *controlBar() const { return child<QPushButton>("togglePlayButton")->parentWidget(); }
    // Plays the replay of the class up to a loaded state.
    void load(const QString &classId, const QStringList &urls)
    {
        replayer->replay(classId, urls);
        engine()->reportPosition(1001);
        // A fatal assertion leaves only this helper; the calling test goes on after it.
        ASSERT_FALSE(replayer->isLoading());
    }
    // Clicks OK on each visible top-level confirm dialog every 5 ms while the poller lives. The
    // timer also fires inside a dialog's nested event loop, so a test waiting behind such a dialog
    // is released.
    void dismissDialogs(QTimer &poller)
    {
        QObject::connect(&poller, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *confirm = qobject_cast<ConfirmDialog *>(widget); confirm && confirm->isVisible())
                    confirm->clickOk();
        });
        poller.start(5);
    }
};

TEST_F(ReplayerTest, LoadingEndsWithTheFirstPositionPastOneSecond)
{
    make();
    QSignalSpy loaded(replayer.get(), &Replayer::signal_loaded);
    replayer->replay("class-1", {"https://r/a.mp4", "https://r/b.mp4"});
    EXPECT_EQ(engine()->playerType(), "VLC");
    EXPECT_TRUE(engine()->calls.contains("add https://r/a.mp4;https://r/b.mp4"));
    EXPECT_EQ(engine()->playlistIndex, 0);
    EXPECT_EQ(engine()->state(), QMediaPlayer::PlayingState);
    EXPECT_EQ(cover(), "loading...");
    EXPECT_TRUE(coverShown());

    // Two thresholds are at work: the first position hides the cover, while loading lasts until a
    // position above 1000. Exactly 1000 is still loading.
    engine()->reportPosition(1);
    EXPECT_FALSE(coverShown());
    engine()->reportPosition(1000);
    EXPECT_TRUE(replayer->isLoading());
    EXPECT_EQ(loaded.count(), 0);
    engine()->reportPosition(1001);
    EXPECT_FALSE(replayer->isLoading());
    // Fatal, because the next line would read an entry that does not exist.
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toString(), "class-1");
    EXPECT_EQ(engine()->seeks.last(), 0) << "nothing remembered: from the start";
    EXPECT_TRUE(controlBar()->isVisible());
    EXPECT_TRUE(child<QLabel>("replayTagLabel")->isVisible());
    EXPECT_EQ(child<QLabel>("replayTagLabel")->text(), "Playback");
}

TEST_F(ReplayerTest, TwentyOneRepeatsAreAStallEvenWithOtherPositionsBetween)
{
    make();
    load("class-2", {"http://r/a.mp4"});
    // Ten repeats of each of two positions: a new position does not clear the count.
    for (qint64 position : {5000, 6000}) {
        // This first report of a position is new and not a repeat, so the count stands at 10 after
        // the 5000 pass and at 20 after the 6000 pass. One more report of 6000 makes 21.
        engine()->reportPosition(position);
        for (int i = 0; i < 10; ++i)
            engine()->reportPosition(position);
    }
    EXPECT_FALSE(coverShown());
    EXPECT_FALSE(engine()->calls.contains("pause"));
    engine()->reportPosition(6000); // the 21st repeat
    EXPECT_TRUE(engine()->calls.contains("pause"));
    EXPECT_TRUE(coverShown());
    EXPECT_EQ(cover(), "Sorry, this video is not able to play.");

    // The stall starts the count again.
    engine()->calls.clear();
    // The position is still 6000, so each of these reports counts as a repeat: 20 leave the engine
    // playing and the next one pauses it.
    for (int i = 0; i < 20; ++i)
        engine()->reportPosition(6000);
    EXPECT_FALSE(engine()->calls.contains("pause"));
    engine()->reportPosition(6000);
    EXPECT_TRUE(engine()->calls.contains("pause"));
}

TEST_F(ReplayerTest, ErrorsWalkEngineChangeHttpFallbackAndFailureText)
{
    make();
    load("class-3", {"https://r/a.mp4", "https://s/a.mp4"});
    engine()->reportPosition(30000);
    // The change of engine deletes the old one, so a guarded pointer turning null tells that the
    // change has run, and nothing touches the dead object.
    QPointer<FakeMediaPlayer> vlc = engine();
    // Two errors before the change runs ask for one change, not for a change there and back.
    emit vlc->signal_error(2, "mediaFileError");
    emit vlc->signal_error(1, "mediaNetworkError");
    ASSERT_TRUE(qortest::waitUntil([&] { return vlc.isNull(); }));
    // Lets anything the second error may have queued run as well, so that a change back to the
    // first engine would show in the checks below.
    QCoreApplication::processEvents();
    FakeMediaPlayer *qt = engine();
    EXPECT_EQ(qt->playerType(), "Qt");
    EXPECT_TRUE(qt->calls.contains("add https://r/a.mp4;https://s/a.mp4"));
    EXPECT_EQ(CPlayPosRecorder::instance()->getRecord("class-3").position, 30000);
    // Positions reported while the new engine loads do not replace the place to resume.
    qt->reportPosition(400);
    // Ends the loading on the new engine, which then seeks to the 30000 remembered from the old
    // one and not to its own 400 or 1001.
    qt->reportPosition(1001);
    EXPECT_EQ(qt->seeks.last(), 30000);

    qt->calls.clear();
    emit qt->signal_error(2, "mediaFileError");
    EXPECT_EQ(engine(), qt) << "the other engine falls back to http, not to another change";
    EXPECT_TRUE(qt->calls.contains("add http://r/a.mp4;http://s/a.mp4"));
    // Loading over http succeeds here, yet the next error finds both the engine change and the
    // http fallback used up, so only the failure text is left.
    qt->reportPosition(1001);
    emit qt->signal_error(2, "mediaFileError");
    EXPECT_TRUE(coverShown());
    EXPECT_EQ(cover(), "Sorry, this video is not able to play.");
}

TEST_F(ReplayerTest, WithOneEngineKindAnErrorNeverLoopsThroughEngineChanges)
{
    engines = std::make_unique<ScopedEngines>(QStringList{"Qt"}); // the VLC core is missing
    make(false);
    // The address is already http and there is no second engine kind, so neither step of the error
    // walk applies and the failure text comes at once.
    load("class-4", {"http://r/a.mp4"});
    FakeMediaPlayer *qt = engine();
    EXPECT_EQ(qt->playerType(), "Qt");
    LogCapture log;
    emit qt->signal_error(1, "mediaNetworkError");
    // An engine change would run from the event loop, so the loop gets a turn before the engine is
    // checked to be the same.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine(), qt);
    EXPECT_FALSE(log.contains("Replayer::changePlayer"));
    EXPECT_EQ(cover(), "Sorry, this video is not able to play.");
}

TEST_F(ReplayerTest, EveryLoadTimeOutReloadsWithoutALimit)
{
    // Twenty milliseconds, set before the replayer exists, so that five time-outs pass quickly.
    ClientContext::instance()->setConfigValue("replayLoadingTimeOut", "20");
    make();
    QTimer poller;
    // Closes any confirm dialog a time-out raises, so that none can hold up the reload.
    dismissDialogs(poller);
    LogCapture log;
    replayer->replay("class-5", {"http://r/a.mp4"});
    const auto timeOuts = [&] { return log.messages().filter("Replayer-load-video-timeout").size(); };
    ASSERT_TRUE(qortest::waitUntil([&] { return timeOuts() >= 5; }, 10000));
    const int seen = timeOuts();
    // With five time-outs seen, six loads are expected: the first one and five reloads. A limit on
    // the reloads would break this sum or end the wait above without five time-outs.
    EXPECT_EQ(log.messages().filter("Replayer::replay:").size(), seen + 1) << "the first load and one reload each";
    EXPECT_TRUE(replayer->isLoading());
    EXPECT_EQ(cover(), "loading...");
    EXPECT_TRUE(engine()->calls.contains("add http://r/a.mp4"));
}

// Runs an action once the first confirm dialog is shown, then confirms it, from inside the
// dialog's own loop.
class OnTipShown : public QObject
{
public:
    // The filter sits on the application because the dialog does not exist yet and so cannot be
    // filtered directly.
    explicit OnTipShown(std::function<void()> action) : action_(std::move(action)) { qApp->installEventFilter(this); }
    ~OnTipShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *confirm = qobject_cast<ConfirmDialog *>(watched);
        // Show arrives while the dialog is still being shown, before its own loop runs. The action
        // may delete the replayer, so it is queued rather than run from here. The queued call is
        // dropped if this object is destroyed first.
        if (confirm && event->type() == QEvent::Show && action_) {
            QPointer<ConfirmDialog> dialog(confirm);
            QMetaObject::invokeMethod(
                this,
                [this, dialog] {
                    // Several Show events can queue several calls before the first one runs; the
                    // later ones find the action gone and do nothing.
                    if (!action_)
                        return;
                    const auto action = std::move(action_);
                    // A moved-from std::function is left in an unspecified state, so it is emptied
                    // explicitly for the checks on action_ to work.
                    action_ = nullptr;
                    action();
                    // The action may have destroyed the dialog along with the replayer, hence the
                    // guarded pointer.
                    if (dialog)
                        dialog->clickOk();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

TEST_F(ReplayerTest, AReplayerDeletedOrHiddenDuringTheTimeOutTipIsNotReloaded)
{
    MainWindow mainWindow; // the tip dialog waits on the main window
    ClientContext::instance()->setConfigValue("replayLoadingTimeOut", "20");
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "hidden");
        make();
        LogCapture log;
        OnTipShown during([&] {
            if (deleted) {
                replayer.reset();
            } else {
                replayer->hide();
            }
            // Drops the line logged by the first load, so any "Replayer::replay:" found afterwards
            // can only come from a reload.
            log.clear();
        });
        replayer->replay("class-tip", {"http://r/a.mp4"});
        // The tip's end is logged after the dialog is confirmed, so the wait covers the moment at
        // which a reload could follow.
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("popTipDialogWithKey end...loadingReplayTimeOut"); }));
        EXPECT_FALSE(log.contains("Replayer::replay:")) << log.text().toStdString();
        // In the deleted round there is no replayer left to ask; the missing log line is the whole
        // check.
        if (!deleted) {
            EXPECT_FALSE(replayer->isLoading());
            EXPECT_EQ(engine()->state(), QMediaPlayer::StoppedState);
        }
        // Both are released before the next round, because assigning in make() would construct the
        // new objects while the old ones still live.
        replayer.reset();
        engines.reset();
    }
}

TEST_F(ReplayerTest, OnlyAPositiveTimeOutSettingReplacesTheDefault)
{
    const struct
    {
        const char *setting;
        int expected;
    } cases[] = {{"", 300000}, {"20", 20}, {"abc", 300000}, {"0", 300000}, {"-5", 300000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        ClientContext::instance()->setConfigValue("replayLoadingTimeOut", c.setting);
        make();
        replayer->replay("class-t", {"http://r/a.mp4"});
        // Lists only timers registered for the replayer object itself. A QTimer it owns is an
        // object of its own and does not appear, which is why exactly one is expected.
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(replayer.get());
        ASSERT_EQ(timers.size(), 1) << "the load time-out is the replayer's one timer of its own";
        // The interval is in milliseconds, so the default of 300000 is five minutes.
        EXPECT_EQ(timers.first().interval, c.expected);
        replayer.reset();
        engines.reset();
    }
}

TEST_F(ReplayerTest, ActionsAreReportedAsUserOperationsWithTheirExtraText)
{
    ReportBeacons beacons;
    make();
    replayer->replay("class-13", {"http://r/a.mp4"}); // the engine starts playing: "play", then "replay"
    // Beacons arrive through the event loop, so the later of the two expected actions is waited
    // for before the list is read.
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("action", "replay").isEmpty(); }));
    QStringList actions;
    for (const qortest::Beacon &beacon : beacons.with("subopt", "replayer")) {
        actions << beacon.value("action");
        EXPECT_EQ(beacon.value("opt"), "useropt");
        EXPECT_EQ(beacon.value("module"), "replay");
        EXPECT_EQ(beacon.value("code"), "59");
        EXPECT_EQ(beacon.value("status"), "0");
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()), "replayer_action");
        // Reading a value would not show that a key was sent twice, so the keys themselves are
        // counted.
        EXPECT_EQ(beacon.keys.count("extra"), 1);
        EXPECT_FALSE(beacon.keys.contains("number"));
    }
    EXPECT_TRUE(actions.contains("play")) << actions.join(' ').toStdString();
    EXPECT_TRUE(actions.contains("replay")) << actions.join(' ').toStdString();
}

TEST_F(ReplayerTest, AHiddenReplayResumesWhereItWasAndOnlyTheEndStartsOver)
{
    make();
    load("class-6", {"http://r/a.mp4"});
    engine()->reportPosition(42000);
    // Hiding both stops the engine and stores the position under the class id; no explicit save is
    // called here.
    replayer->setVisible(false);
    EXPECT_EQ(engine()->state(), QMediaPlayer::StoppedState);
    EXPECT_EQ(CPlayPosRecorder::instance()->getRecord("class-6").position, 42000);

    replayer->show();
    load("class-6", {"http://r/a.mp4"});
    // The second load finds the 42000 stored when the replayer was hidden and seeks there,
    // although this load itself only reported 1001.
    EXPECT_EQ(engine()->seeks.last(), 42000);
    engine()->reportPosition(58000);
    emit engine()->signal_playEnd();
    EXPECT_TRUE(child<QPushButton>("firstPlayButton")->isVisible());
    EXPECT_EQ(engine()->rates.last(), 1.0);
    // The last reported position was 58000, but after the end the saved position is 0, so the next
    // replay starts from the beginning.
    replayer->savePlayPosition();
    EXPECT_EQ(CPlayPosRecorder::instance()->getRecord("class-6").position, 0);
}

TEST_F(ReplayerTest, TimesShowHoursOnlyForAnHourOrMore)
{
    make();
    load("class-7", {"http://r/a.mp4"});
    struct Case { qint64 duration; qint64 position; const char *total; const char *elapsed; };
    // The duration picks the format for both labels. 3599000 ms is 59:59, one second short of an
    // hour, so 61000 ms reads 01:01; at 3600000 ms the same position reads 00:01:01.
    const Case cases[] = {{3599000, 61000, "59:59", "01:01"}, {3600000, 61000, "01:00:00", "00:01:01"}};
    for (const Case &c : cases) {
        replayer->replay("class-7", {"http://r/a.mp4"});
        engine()->reportDuration(c.duration);
        engine()->reportPosition(1001);
        engine()->reportPosition(c.position);
        // The time labels are looked for by their text among all labels of the bar, so the check
        // does not depend on their object names.
        const QList<QLabel *> labels = controlBar()->findChildren<QLabel *>();
        QStringList texts;
        for (QLabel *label : labels)
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.total)) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains(c.elapsed)) << texts.join(' ').toStdString();
    }
    // A known duration is never replaced by 0.
    engine()->reportDuration(0);
    // The slider counts in seconds: 3600000 ms from the last case gives 3600, and the 0 reported
    // since has not changed it.
    EXPECT_EQ(child<QSlider>("videoSlider")->maximum(), 3600);
}

TEST_F(ReplayerTest, TheRateMenuSetsTheEngineRateAndTheEndReturnsItToNormal)
{
    make();
    load("class-8", {"http://r/a.mp4"});
    auto *menu = replayer->findChild<ReplayerSpace::PlaybackRateMenu *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->size(), QSize(90, 170));
    engine()->rates.clear();
    // The menu's buttons carry their rate as object name.
    menu->findChild<QPushButton *>("1.25")->click();
    EXPECT_EQ(child<QPushButton>("rateButton")->text(), "1.25X");
    // One click reaches the engine as two calls, first back to 1.0 and then to the chosen rate;
    // the list was cleared above so that only these two are in it.
    EXPECT_EQ(engine()->rates, (QVector<double>{1.0, 1.25}));
    emit engine()->signal_playEnd();
    EXPECT_EQ(engine()->rates.last(), 1.0);
    // The end resets the engine's rate only; the button goes on showing the chosen one.
    EXPECT_EQ(child<QPushButton>("rateButton")->text(), "1.25X");
}

TEST_F(ReplayerTest, TheControlBarHidesOnTheFourthIdleTickUnlessTheRateMenuIsOpen)
{
    make();
    load("class-9", {"http://r/a.mp4"});
    // Sends the cursor far from the 640 by 360 window, so that it does not rest on the replayer.
    QCursor::setPos(5000, 5000);
    // The tick slot is invoked directly, so the count does not depend on real time.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(replayer.get(), "timeout");
    EXPECT_TRUE(controlBar()->isVisible());
    QMetaObject::invokeMethod(replayer.get(), "slot_showPlaybackRateMenu");
    for (int i = 0; i < 10; ++i)
        QMetaObject::invokeMethod(replayer.get(), "timeout");
    EXPECT_TRUE(controlBar()->isVisible());
    QMetaObject::invokeMethod(replayer.get(), "slot_showPlaybackRateMenu"); // closes it
    // A single tick is enough after the menu closes, so neither opening nor closing it starts the
    // idle count again.
    QMetaObject::invokeMethod(replayer.get(), "timeout");
    EXPECT_FALSE(controlBar()->isVisible());
    // A move of the mouse brings it back.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(replayer->maskFrame(), &move);
    EXPECT_TRUE(controlBar()->isVisible());
}

TEST_F(ReplayerTest, ASliderClickSeeksByItsPlace)
{
    make();
    load("class-10", {"http://r/a.mp4"});
    engine()->reportDuration(100000);
    auto *slider = child<QSlider>("videoSlider");
    slider->resize(200, 20);
    // The slider is 200 pixels wide for 100 seconds, so x = 100 seeks to 50 s, sent to the engine
    // as 50000 ms. A place left of the slider, -30, is held at 0; it comes after 50 so that its
    // seek to 0 differs from the one before.
    for (const auto &[x, seconds] : {std::pair<int, qint64>{0, 0}, {100, 50}, {-30, 0}}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        QApplication::sendEvent(slider, &release);
        EXPECT_EQ(engine()->seeks.last(), seconds * 1000) << x;
    }
}

TEST_F(ReplayerTest, AnEmptyListHidesTheReplayer)
{
    make();
    replayer->replay("class-11", {});
    EXPECT_FALSE(replayer->isVisible());
    // The mask frame is checked separately, since controls on it are not found under the replayer
    // itself.
    EXPECT_FALSE(replayer->maskFrame()->isVisible());
    EXPECT_EQ(engine()->state(), QMediaPlayer::StoppedState);
}

TEST_F(ReplayerTest, AMaximisedMainWindowReturnsOnlyAVisibleReplayerToNormal)
{
    MainWindow mainWindow;
    make();
    replayer->showFullScreen();
    ASSERT_TRUE(replayer->isFullScreen());
    emit mainWindow.signal_windowStateChanged(Qt::WindowMinimized);
    EXPECT_TRUE(replayer->isFullScreen());
    // The state arrives as combined flags, so the maximised bit has to be recognised beside others
    // and not by comparing the whole value.
    emit mainWindow.signal_windowStateChanged(Qt::WindowMaximized | Qt::WindowActive);
    EXPECT_FALSE(replayer->isFullScreen());
    replayer->hide();
    // Returning a hidden widget to normal with showNormal() would also show it, so this case
    // checks that the replayer stays hidden.
    emit mainWindow.signal_windowStateChanged(Qt::WindowMaximized);
    EXPECT_FALSE(replayer->isVisible());
}

TEST_F(ReplayerTest, TheColourClipReplaysToItsEndOnEitherEngine)
{
    ASSERT_TRUE(playertest::MediaClips::instance()->ready());
    // The variable is process-wide, so its former value is kept and put back after the rounds.
    const QByteArray saved = qgetenv("QOR_VLC_TEST_ARGS");
    // With its dummy outputs VLC plays; an option it does not know leaves no core and the Qt
    // engine stands in.
    for (const char *vlcArgs : {"--aout=adummy --vout=vdummy", "--no-such-option-here"}) {
        qputenv("QOR_VLC_TEST_ARGS", vlcArgs);
        make(false);
        // No scripted engines are installed here, so engine() would dereference null; the real
        // core player is asked instead.
        const QString kind = replayer->corePlayer()->playerType();
        EXPECT_EQ(kind, QString(vlcArgs).startsWith("--no-such") ? "Qt" : "VLC");
        QSignalSpy loaded(replayer.get(), &Replayer::signal_loaded);
        replayer->replay("class-12", {playertest::MediaClips::instance()->colourUrl()});
        ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 15000)) << kind.toStdString();
        EXPECT_TRUE(controlBar()->isVisible());
        // The first-play button appears when playing has ended, so this waits for the end of the
        // clip.
        ASSERT_TRUE(qortest::waitUntil([&] { return child<QPushButton>("firstPlayButton")->isVisible(); }, 15000))
            << kind.toStdString();
        EXPECT_EQ(replayer->playRecord().position, 0);
        // The replayer and its engine go before the next round changes the VLC arguments and
        // constructs another.
        replayer.reset();
    }
    qputenv("QOR_VLC_TEST_ARGS", saved);
}

TEST(PlayPositions, UnknownKeysGiveAnEmptyRecordAndALaterRecordReplaces)
{
    const PlayPosRecord none = CPlayPosRecorder::instance()->getRecord("never-stored");
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.urls.isEmpty());
    EXPECT_EQ(none.playlistIndex, 0);
    EXPECT_EQ(none.position, 0);
    // The two records differ in every field but the key, so a merge of old and new would be
    // noticed: the list must be just "b", not "a" and "b".
    CPlayPosRecorder::instance()->setRecord("k", {"k", {"a"}, 1, 10});
    CPlayPosRecorder::instance()->setRecord("k", {"k", {"b"}, 0, 20});
    const PlayPosRecord kept = CPlayPosRecorder::instance()->getRecord("k");
    EXPECT_EQ(kept.urls, QStringList{"b"});
    EXPECT_EQ(kept.position, 20);
}

} // namespace
