// The share control on a real X display with a recording screen capture: what the capture is
// given at start, on area and sound changes and at the end, which windows the class modes put
// on the layer, and that the layer lets the mouse through until drawing is switched on.
#include "tests/ContextFixture.h"
#include "TestSupport.h"
#include "ShareCaptures.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "view/sharescreenview/ScreenshareTool.h"
#include "view/sharescreenview/ScreenshareVideoView.h"
#include "view/sharescreenview/SeatRenderFrame.h"
#include "modules/screenshare/ScreenshareVirovovu.h"
#include "report/SensorsReportManager.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QToolButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using sharetest::CountingCapture;
using sharetest::RecordingScreenCapture;

// Real pointer input through the XTest extension of the test display.
bool clickAt(const QPoint &point)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(point.x()),
                                              QString::number(point.y()), "click", "1"});
    if (!qortest::waitUntil([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000))
        return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// Counts the left presses a widget receives.
class PressCounter : public QObject
{
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

class ScreenshareManagerTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        UISettings::instance()->setLanguage("en");
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        start();
        signIn("teacher", "t1");
        capture = new RecordingScreenCapture;
    }
    void TearDown() override
    {
        if (manager)
            manager->stop();
        manager.reset();
        delete capture;
        mainWindow.reset();
        ContextFixture::TearDown();
    }
    void share(const char *category)
    {
        enterClass({{"id", "c1"}, {"category", category}, {"teacher_id", "t1"}, {"status", 2}});
        manager = std::make_unique<ScreenshareManager>(nullptr);
        manager->start(capture);
        ASSERT_NE(manager->layer(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->layer()));
    }
    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }

    RecordingScreenCapture *capture = nullptr;
    std::unique_ptr<ScreenshareManager> manager;
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace

TEST_F(ScreenshareManagerTest, StartFeedsTheCaptureTheFullScreenOnceWithTheChosenSound)
{
    share("1vsN");
    EXPECT_TRUE(manager->isStarted());
    EXPECT_EQ(capture->starts, 1);
    ASSERT_EQ(capture->contents.size(), 1);
    const QRect expected = screen().adjusted(4, 4, -4, -4);
    EXPECT_EQ(QRect(capture->contents[0].screenPosition, capture->contents[0].screenSize), expected);
    ASSERT_FALSE(capture->mixes.isEmpty());
    EXPECT_FALSE(capture->mixes.last()); // the computer sound was not chosen
    EXPECT_EQ(manager->layer()->size(), screen().size());
    EXPECT_TRUE(manager->layer()->isMouseThrough());
    EXPECT_NE(manager->chatFrame(), nullptr);
    EXPECT_TRUE(manager->toolBar()->isVisible());
    EXPECT_EQ(manager->toolBar()->x(), 0);
    // Other media services than trtc and zego get no excluded-window list.
    EXPECT_TRUE(capture->excludedLists.isEmpty());

    qortest::LogCapture log;
    manager->start(capture);
    EXPECT_TRUE(log.contains("ScreenshareManager::start already init"));
    EXPECT_EQ(capture->starts, 1);
}

TEST_F(ScreenshareManagerTest, AreaChangesMoveTheRunningCaptureAndStopEndsIt)
{
    share("1vsN");
    manager->shareTool()->shareArea();
    manager->shareTool()->setGeometry(100, 100, 800, 600);
    manager->shareTool()->emitShareAreaChangedSignal();
    ASSERT_FALSE(capture->updates.isEmpty());
    EXPECT_EQ(capture->updates.last(), QRect(104, 104, 792, 592));

    QPointer<ScreenshareVirovovu> layer = manager->layer();
    qortest::LogCapture log;
    manager->stop();
    EXPECT_EQ(capture->stops, 1);
    EXPECT_FALSE(capture->mixes.last());
    // The layer is asked to close (it refuses, as to the user) and then deleted.
    EXPECT_TRUE(log.contains("ScreenshareVirovovu::closeEvent"));
    EXPECT_TRUE(layer.isNull());
    EXPECT_FALSE(manager->isStarted());
    manager.reset();
}

TEST_F(ScreenshareManagerTest, TheLargeClassHasAChatButtonAndRefreshesTheMixedStreams)
{
    service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
    enterClass({{"id", "c1"}, {"category", "largeClass"}, {"teacher_id", "t1"}, {"status", 2}});
    manager = std::make_unique<ScreenshareManager>(nullptr);
    QSignalSpy mixed(manager.get(), &ScreenshareManager::signal_largeClassUpdateMixStreams);
    manager->start(capture);
    EXPECT_NE(manager->chatFrame(), nullptr);
    const int atStart = mixed.count();
    EXPECT_GE(atStart, 1);
    manager->shareTool()->shareArea();
    EXPECT_GT(mixed.count(), atStart);
}

TEST_F(ScreenshareManagerTest, TheOneToOneClassHasNoChatButtonAndAStripWithoutClassWideButtons)
{
    context()->setSdkScreenShare(true);
    share("1v1");
    EXPECT_EQ(manager->chatFrame(), nullptr);
    ScreenshareVideoView *strip = manager->seatStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->videoWindowsMode(), 3);
    EXPECT_NE(strip->modeButton(3), nullptr); // multi-video stays offered
    EXPECT_EQ(strip->findChild<QToolButton *>(QStringLiteral("muteAllButton")), nullptr);
    EXPECT_EQ(strip->findChild<QToolButton *>(QStringLiteral("rewardAllButton")), nullptr);
}

TEST_F(ScreenshareManagerTest, TheUnreadBadgeCountsUpTo99Plus)
{
    share("1vsN");
    const struct { int count; bool shown; const char *text; } cases[] = {
        {-5, false, ""}, {0, false, ""}, {1, true, "1"}, {99, true, "99"}, {100, true, "99+"}, {250, true, "99+"}};
    for (const auto &c : cases) {
        emit NotificationCenter::instance()->signal_unreadMsgChanged(c.count);
        EXPECT_EQ(manager->unreadBadge()->isVisibleTo(manager->chatFrame()), c.shown) << c.count;
        EXPECT_EQ(manager->unreadBadge()->text(), c.text) << c.count;
    }
}

TEST_F(ScreenshareManagerTest, TheUnreadBadgeIsPaintedInTheChatsRed)
{
    share("1vsN");
    emit NotificationCenter::instance()->signal_unreadMsgChanged(1);
    QLabel *badge = manager->unreadBadge();
    ASSERT_GE(badge->width(), 16);
    const QImage painted = badge->grab().toImage();
    // Beside the centred digit, inside the rounded end.
    EXPECT_EQ(painted.pixelColor(2, badge->height() / 2).name(), "#ff4d44");
}

TEST_F(ScreenshareManagerTest, TheEndButtonAsksTheBoardToStopAfterItsHandlerReturns)
{
    share("1vsN");
    QSignalSpy stops(manager.get(), &ScreenshareManager::signal_onStopScreenshare);
    manager->shareTool()->findChild<QToolButton *>("endButton")->click();
    EXPECT_EQ(stops.count(), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return stops.count() == 1; }));
}

TEST_F(ScreenshareManagerTest, PopUpWindowsAreLeftOutOfTheStreamWhileShown)
{
    share("1vsN");
    QWidget popup;
    popup.winId();
    emit NotificationCenter::instance()->signal_showPopWindow(&popup, true);
    EXPECT_TRUE(capture->excluded.contains(quintptr(popup.winId())));
    emit NotificationCenter::instance()->signal_showPopWindow(&popup, false);
    EXPECT_FALSE(capture->excluded.contains(quintptr(popup.winId())));
    emit NotificationCenter::instance()->signal_showPopWindow(nullptr, true);
    manager->stop();
    emit NotificationCenter::instance()->signal_showPopWindow(&popup, true);
    EXPECT_TRUE(capture->excluded.isEmpty());
}

TEST_F(ScreenshareManagerTest, ACaptureWithoutTheScreenInterfaceOnlyWarns)
{
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 2}});
    CountingCapture camera; // no screen interface
    manager = std::make_unique<ScreenshareManager>(nullptr);
    qortest::LogCapture log;
    manager->start(&camera);
    EXPECT_TRUE(log.contains("ScreenshareManager::startScreenshare() iScreenCapture is null"));
    EXPECT_EQ(camera.starts, 0);
    EXPECT_NE(manager->layer(), nullptr);
    manager->stop();
    EXPECT_EQ(manager->layer(), nullptr);
}

TEST_F(ScreenshareManagerTest, TheSourceDialogChoosesTheAreaAndCancelChangesNothing)
{
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->setGeometry(0, 0, 800, 600);
    mainWindow->show();
    manager = std::make_unique<ScreenshareManager>(nullptr);
    QList<QVariantMap> shareClicks;
    QObject receiver;
    QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
                     [&shareClicks](const QString &event, const QVariantMap &properties) {
                         if (event == QLatin1String("PC_Share_Click"))
                             shareClicks << properties;
                     }, Qt::DirectConnection);
    QTimer::singleShot(50, [this] {
        ScreenshareDialog *dialog = manager->sourceDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->thumbnails().at(1)->click();
        dialog->computerSoundBox()->setChecked(true);
        dialog->startButton()->click();
    });
    EXPECT_TRUE(manager->selectDialog());
    EXPECT_FALSE(manager->isFullScreen());
    EXPECT_TRUE(manager->isComputerSoundChosen());
    EXPECT_EQ(manager->sourceDialog(), nullptr);
    EXPECT_TRUE(mainWindow->hasNoModalDialog());
    const QVariantMap chosen{{"share_type", "share_area"}, {"mix_system_playout", "true"}};
    ASSERT_EQ(shareClicks.size(), 1);
    EXPECT_EQ(shareClicks[0], chosen);

    QTimer::singleShot(50, [this] { manager->sourceDialog()->closeButton()->click(); });
    EXPECT_FALSE(manager->selectDialog());
    EXPECT_FALSE(manager->isFullScreen());
    EXPECT_EQ(shareClicks.size(), 1); // a cancelled choice reports nothing
    manager.reset();
}

// A second modal dialog on the main window would stack over the first one: the source dialog
// must refuse without showing itself, so no share starts.
TEST_F(ScreenshareManagerTest, WhileAnotherModalDialogIsUpTheSourceDialogRefusesAtOnce)
{
    mainWindow = std::make_unique<MainWindow>();
    QDialog other;
    mainWindow->setModalDialog(&other);
    manager = std::make_unique<ScreenshareManager>(nullptr);
    // Ends a dialog that was wrongly run with a result that is neither accept nor reject.
    QTimer::singleShot(0, manager.get(), [this] {
        if (ScreenshareDialog *dialog = manager->sourceDialog(); dialog && dialog->isVisible())
            dialog->done(7);
    });
    EXPECT_FALSE(manager->selectDialog());
    EXPECT_FALSE(mainWindow->hasNoModalDialog()); // the other dialog stays registered
    mainWindow->setModalDialog(nullptr);
    manager.reset();
}

TEST_F(ScreenshareManagerTest, InMouseThroughModeAClickReachesTheWindowBelowTheLayer)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QWidget below;
    below.setGeometry(1300, 300, 200, 200);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    PressCounter belowPresses;
    below.installEventFilter(&belowPresses);

    share("1vsN");
    PressCounter layerPresses;
    manager->layer()->installEventFilter(&layerPresses);
    manager->shareTool()->shareArea();
    manager->shareTool()->setGeometry(100, 100, 600, 500); // away from the window below
    QCoreApplication::processEvents();

    ASSERT_TRUE(clickAt({1400, 400}));
    ASSERT_TRUE(qortest::waitUntil([&] { return belowPresses.presses == 1; })) << layerPresses.presses << " mt=" << manager->layer()->isMouseThrough();
    EXPECT_EQ(layerPresses.presses, 0);

    emit manager->toolBar()->signal_switchVirovovuMode(true);
    EXPECT_FALSE(manager->layer()->isMouseThrough());
    ASSERT_TRUE(clickAt({1420, 420}));
    ASSERT_TRUE(qortest::waitUntil([&] { return layerPresses.presses == 1; }));
    EXPECT_EQ(belowPresses.presses, 1);
}

// The mode is the layer's extended window style, as other windows of the client read it; the
// switch keeps the layer's window (its id) and leaves it and the windows on it on the screen.
TEST_F(ScreenshareManagerTest, TheMouseThroughModeIsTheLayersTransparentWindowStyle)
{
    share("1vsN");
    ScreenshareVirovovu *layer = manager->layer();
    const WId id = layer->winId();
    const struct { bool drawing; bool transparent; } cases[] = {{false, true}, {true, false}, {false, true}};
    for (const auto &c : cases) {
        emit manager->toolBar()->signal_switchVirovovuMode(c.drawing);
        const win32::LONG style = win32::GetWindowLongW(win32::hwndOf(layer), win32::GWL_EXSTYLE);
        EXPECT_EQ((style & win32::WS_EX_TRANSPARENT) != 0, c.transparent) << c.drawing;
        EXPECT_EQ(layer->isMouseThrough(), c.transparent) << c.drawing;
        EXPECT_EQ(layer->winId(), id) << c.drawing;
        EXPECT_TRUE(layer->isVisible()) << c.drawing;
        EXPECT_TRUE(manager->shareTool()->isVisible()) << c.drawing;
        EXPECT_TRUE(manager->chatFrame()->isVisible()) << c.drawing;
    }
}

TEST_F(ScreenshareManagerTest, OnTrtcTheShareWindowsAreLeftOutOfTheStream)
{
    StreamContextManager::instance()->setEngineInitializer("trtc", [](const QString &) {});
    StreamContextManager::instance()->initializeStreamContext("trtc");
    ASSERT_EQ(StreamContextManager::instance()->getStreamService(), "trtc");
    context()->setSdkScreenShare(true);
    share("1vsN");
    ASSERT_EQ(capture->excludedLists.size(), 1);
    // The seat strip and its five seat overlays first, then the share frame, bar and chat button.
    ScreenshareVideoView *strip = manager->seatStrip();
    ASSERT_NE(strip, nullptr);
    QList<quintptr> expected{quintptr(strip->winId()), quintptr(strip->teacherSeat()->overlay()->winId())};
    for (SeatRenderFrame *seat : strip->studentSeats())
        expected << quintptr(seat->overlay()->winId());
    expected << quintptr(manager->shareTool()->winId()) << quintptr(manager->toolBar()->winId())
             << quintptr(manager->chatFrame()->winId());
    EXPECT_EQ(capture->excludedLists[0], expected);
    EXPECT_EQ(strip->parentWidget(), manager->layer());
    EXPECT_EQ(strip->pos(), QPoint(screen().width() - 254, 50));
    EXPECT_EQ(strip->videoWindowsMode(), 3);
    EXPECT_NE(strip->findChild<QToolButton *>(QStringLiteral("muteAllButton")), nullptr);
    EXPECT_NE(strip->findChild<QToolButton *>(QStringLiteral("rewardAllButton")), nullptr);

    QPointer<ScreenshareVideoView> guard = strip;
    manager->stop();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(manager->seatStrip(), nullptr);
}

TEST_F(ScreenshareManagerTest, TheLargeClassStripShowsOnlyTheTeacherSeatWithoutClassWideButtons)
{
    context()->setSdkScreenShare(true);
    service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
    enterClass({{"id", "c1"}, {"category", "largeClass"}, {"teacher_id", "t1"}, {"status", 2}});
    manager = std::make_unique<ScreenshareManager>(nullptr);
    manager->start(capture);
    ScreenshareVideoView *strip = manager->seatStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->videoWindowsMode(), 2);
    EXPECT_EQ(strip->modeButton(3), nullptr);
    EXPECT_EQ(strip->findChild<QToolButton *>(QStringLiteral("muteAllButton")), nullptr);
    EXPECT_EQ(strip->findChild<QToolButton *>(QStringLiteral("rewardAllButton")), nullptr);
    EXPECT_EQ(strip->height(), 143);
}

TEST_F(ScreenshareManagerTest, ANewShareSwitchesTheFrameAndTheRunningCapture)
{
    mainWindow = std::make_unique<MainWindow>();
    share("1vsN");
    // Exposed: the display has answered the frame's first showing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->shareTool()));
    // A full-screen share's frame stays in full screen once it is on the screen.
    ASSERT_TRUE(manager->shareTool()->isFullScreen());
    const int startsBefore = capture->starts;
    // The zero timer runs inside the dialog's own event loop.
    QTimer::singleShot(0, [this] {
        ScreenshareDialog *dialog = manager->sourceDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(capture->excluded.contains(quintptr(dialog->winId())));
        dialog->thumbnails().at(1)->click();
        dialog->computerSoundBox()->setChecked(true);
        dialog->startButton()->click();
    });
    emit manager->shareTool()->signal_onNewScreenshare();
    EXPECT_EQ(manager->sourceDialog(), nullptr);
    EXPECT_FALSE(manager->isFullScreen());
    EXPECT_FALSE(manager->shareTool()->isFullScreen());
    EXPECT_TRUE(manager->isComputerSoundChosen());
    ASSERT_FALSE(capture->updates.isEmpty());
    EXPECT_EQ(capture->updates.last(), manager->shareTool()->shareRect());
    EXPECT_NE(capture->updates.last().size(), screen().adjusted(4, 4, -4, -4).size());
    ASSERT_FALSE(capture->mixes.isEmpty());
    EXPECT_TRUE(capture->mixes.last());
    EXPECT_EQ(capture->starts, startsBefore);

    const int updates = capture->updates.size();
    QTimer::singleShot(0, [this] { manager->sourceDialog()->closeButton()->click(); });
    emit manager->shareTool()->signal_onNewScreenshare();
    EXPECT_FALSE(manager->isFullScreen());
    EXPECT_TRUE(manager->isComputerSoundChosen());
    EXPECT_EQ(capture->updates.size(), updates);
}

// The class ends, or the capture fails, while the teacher chooses a new source: the board stops
// the share and deletes the manager later, as it does for every end; a deferred delete posted
// inside the choice's loop may also be delivered there. The choice closes with the share and
// changes nothing.
TEST_F(ScreenshareManagerTest, AShareEndedWhileANewSourceIsChosenClosesTheChoice)
{
    const struct {
        const char *name;
        bool deletedAtOnce;
    } cases[] = {{"deleted later", false}, {"deleted inside the choice's loop", true}};
    mainWindow = std::make_unique<MainWindow>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        share("1vsN");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->shareTool()));
        QPointer<ScreenshareManager> ended = manager.get();
        QPointer<ScreenshareDialog> choice;
        bool leftOpen = false;
        // The zero timers run inside the dialog's own event loop. The inner one may still be
        // pending when the choice closes at once; its context drops it with this round's locals.
        QObject round;
        QTimer::singleShot(0, &round, [&] {
            choice = manager->sourceDialog();
            ASSERT_NE(choice, nullptr);
            manager->stop();
            if (c.deletedAtOnce)
                manager.reset();
            else
                manager.release()->deleteLater();
            // A choice the end left open is closed here, so that the test ends either way.
            QTimer::singleShot(0, &round, [&] {
                if (choice && choice->isVisible()) {
                    leftOpen = true;
                    choice->reject();
                }
            });
        });
        QPointer<ScreenshareTool> tool = ended->shareTool();
        emit tool->signal_onNewScreenshare();
        EXPECT_FALSE(leftOpen);
        EXPECT_TRUE(qortest::waitUntil([&] { return ended.isNull() && choice.isNull(); }));
        EXPECT_TRUE(mainWindow->hasNoModalDialog());
    }
}
