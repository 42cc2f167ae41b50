// Seats on a real X display: the engine's picture reaches the seat's canvas, and the teacher
// drags, resizes and drops a floating seat with real pointer input.
#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoCanvas.h"

#include <media/engine/MediaEngine.h>
#include <media/qormedia/QorMediaSdk.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <memory>

using namespace seattest;

namespace {

// Reads the picture the engine last rendered for a native window and decodes the user id drawn
// into it. Without a valid pattern the result is empty, so a caller polling for an id simply goes
// on waiting.
QString userShownIn(WId window)
{
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

// Real pointer input through the XTest extension of the test display; the client handles its
// events meanwhile, as it would under a user's hand.
bool pointer(const QStringList &steps)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    // Ten seconds is the limit for one xdotool call; past it the step counts as failed and the
    // surrounding ASSERT ends the test.
    if (!qortest::waitUntil([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000))
        return false;
    // Handles the input events that reached the client just as the tool finished, before the
    // caller looks at the widgets.
    QCoreApplication::processEvents();
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QStringList moveTo(QPoint point)
{
    // With --sync the tool returns once the pointer has actually moved, so a following press lands
    // at the new place.
    return {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())};
}

class SeatScreenTest : public SeatFixture
{
protected:
    void TearDown() override
    {
        // The manager is a singleton and outlives the test, while the stage it was given is a
        // local frame of the test body that is already gone here.
        FloatPreviewAutoAdjustMgr::instance()->setStageOverride(nullptr);
        FloatPreviewAutoAdjustMgr::instance()->clearFloatSeats();
        SeatFixture::TearDown();
    }
};

TEST_F(SeatScreenTest, EachSeatShowsItsUsersVideoAndTheBarsOverIt)
{
    enterAs("teacher");
    engine.reset(); // the RTC context takes its place
    mediaengine::Control::reset();
    RtcStreamContext::initialize(R"({"appId":"app1","userId":"teacher","userName":"Teacher"})");
    ASSERT_TRUE(StreamContext::isInitialized());
    emit StreamSession::instance()->signal_joinRoom("room1");

    // Two students publish; the teacher plays each in a seat of its own.
    QorMediaSdk::IRtcCapture *captures[2] = {};
    const char *ids[2] = {"s1", "s2"};
    for (int i = 0; i < 2; ++i) {
        // The SDK takes the user id through a global call, so it is switched before each capture
        // is created and set back to the teacher after the loop.
        QorMediaSdk::SetUserId(ids[i]);
        captures[i] = QorMediaSdk::CreateRtcCapture();
        captures[i]->SetCamera("camera-0");
        captures[i]->SetMicrophone("microphone-0");
        captures[i]->SetCaptureSize(320, 240, 15);
        // The name published here, s1_1 or s2_1, has to match the stream set on the player below;
        // that is what links a seat to its student.
        captures[i]->SetPublishUrl(QString("%1_1").arg(ids[i]).toStdString().c_str());
        captures[i]->StartPublish();
    }
    QorMediaSdk::SetUserId("teacher");
    // enterAs() has already added s1; s2 must exist too before getUserById() is asked for it.
    UserManager::instance()->addOrUpdateUser("s2", "Sue Second", "student", QString(), QString());

    QWidget strip;
    strip.setGeometry(100, 100, 500, 200);
    auto *row = new QHBoxLayout(&strip);
    // Declared after the strip and before the holders, so that an early exit destroys holders
    // first, then players, then the strip with its seats.
    std::vector<std::unique_ptr<PlayerAdapter>> players;
    std::vector<std::unique_ptr<PreviewVideoHolder>> holders;
    QList<MainWindowPreviewFrame *> seats;
    for (const char *id : ids) {
        auto *seatWidget = new MainWindowPreviewFrame(&strip, false, false);
        seatWidget->setFixedSize(240, 180);
        row->addWidget(seatWidget);
        auto *column = new QVBoxLayout(seatWidget->foregroundFrame());
        // Built without a holder, because the holder needs the seat first. The holder is bound
        // before setup().
        auto *status = new RyPreviewStatusBar(seatWidget->foregroundFrame(), nullptr);
        players.emplace_back(StreamContext::createPlayerAdapter());
        players.back()->setStream(QString("%1_1").arg(id), 3);
        holders.push_back(std::make_unique<PreviewVideoHolder>(UserManager::instance()->getUserById(id),
                                                               VideoSourceRemotePlayer, players.back().get(),
                                                               seatWidget, StreamTypeVideoAudio, true));
        status->setVideoHolder(holders.back().get());
        status->setup();
        column->addWidget(status);
        column->addStretch(1);
        seats << seatWidget;
    }
    // The widgets are on screen before render() passes their render windows to the players.
    strip.show();
    for (auto &holder : holders)
        holder->render();
    for (int i = 0; i < 2; ++i) {
        MainWindowPreviewFrame *seatWidget = seats.at(i);
        // Comparing the decoded id, not merely the presence of a picture, also catches two streams
        // that ended up in each other's seats.
        EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seatWidget->renderWindow()->winId()) == ids[i]; },
                                       10000))
            << ids[i];
    }
    // The overlays lie over their seats on screen.
    for (MainWindowPreviewFrame *seatWidget : seats)
        EXPECT_TRUE(qortest::waitUntil(
            [seatWidget] { return seatWidget->foregroundFrame()->pos() == seatWidget->mapToGlobal(QPoint(0, 0)); }));
    // The grabbed rectangle repeats the strip's geometry: origin 100,100 and size 500 by 200.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 100, 100, 500, 200).toImage();
    QImage frame = mediaengine::Engine::instance().renderedFrame(seats.at(0)->renderWindow()->winId());
    qortest::saveArtefact(shot, "seats-strip");
    qortest::saveArtefact(frame, "seat-s1-video");
    EXPECT_FALSE(shot.isNull());

    // Taken down from the top: holders let go of the players, players go before the captures that
    // feed them, and the contexts are destroyed last.
    holders.clear();
    players.clear();
    for (QorMediaSdk::IRtcCapture *capture : captures)
        capture->Release();
    StreamContext::uninitialize();
    // Objects queued for deletion by the shutdown are deleted here, while the contexts still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StreamContext::destroyContexts();
    mediaengine::Control::reset();
}

TEST_F(SeatScreenTest, TheTeacherDragsResizesDropsOnTheStageAndBack)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    enterAs("teacher", "largeClass");
    ScriptedPlayer player;
    auto seatWidget = std::unique_ptr<MainWindowPreviewFrame>(makeSeat());
    PreviewVideoHolder source(student, VideoSourceRemotePlayer, &player, seatWidget.get(), StreamTypeVideoAudio, true);

    QFrame stage;
    stage.setObjectName("sliderFrame");
    stage.setGeometry(400, 100, 1000, 700);
    stage.setStyleSheet("background:#335;");
    stage.show();
    QFrame column;
    column.setProperty("objName", "ExploreFrame");
    column.setGeometry(1500, 100, 300, 700);
    column.show();
    FloatPreviewAutoAdjustMgr::instance()->setStageOverride(&stage);

    FloatPreviewFrame window(nullptr, {&column, &stage});
    window.setGeometry(100, 100, 240, 180);
    window.attachPreview(&source);
    window.setMouseGrabbed(false);
    window.toEndState(); // placed where it is: too little overlap, so it goes back to where it began
    // The spies start after the first toEndState(), so the placement above is not counted as a
    // drop or a return.
    QSignalSpy drops(&window, &FloatPreviewFrame::signal_onDrop);
    QSignalSpy home(&window, &FloatPreviewFrame::signal_doubleClickFloatFrame);
    window.setGeometry(200, 200, 240, 180);
    // The drag presses on the overlay, so it must be visible before the pointer arrives.
    ASSERT_TRUE(qortest::waitUntil([&] { return window.seatWidget()->foregroundFrame()->isVisible(); }));
    QCoreApplication::processEvents();

    // Drag by the overlay onto the stage.
    const QPoint grip = window.geometry().center();
    ASSERT_TRUE(pointer(moveTo(grip)));
    ASSERT_TRUE(pointer({"mousedown", "1"}));
    // Ten small moves instead of one jump. The grip starts at about 319,289 and ends 500 right and
    // 200 down, at about 819,489, well inside the stage, which begins at 400,100 and measures 1000
    // by 700.
    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE(pointer(moveTo(grip + QPoint(step * 50, step * 20))));
    ASSERT_TRUE(pointer({"mouseup", "1"}));
    ASSERT_TRUE(qortest::waitUntil([&] { return drops.count() == 1; }));
    EXPECT_TRUE(drops.at(0).at(2).toBool());
    EXPECT_EQ(window.dropTarget(), &stage);
    // Full containment is asked for, not mere overlap with the stage.
    EXPECT_TRUE(QRect(stage.mapToGlobal(QPoint(0, 0)), stage.size()).contains(window.geometry()));

    // The handle in the bottom-right corner widens the window at its ratio.
    const QSize before = window.size();
    ASSERT_NE(window.resizeHandle(), nullptr);
    QSignalSpy geometries(&window, &FloatPreviewFrame::signal_onGeometryChanged);
    const QPoint handle = window.resizeHandle()->mapToGlobal(QPoint(10, 10));
    ASSERT_TRUE(pointer(moveTo(handle)));
    // The pointer has reached the handle once the handle knows it is under the mouse.
    ASSERT_TRUE(qortest::waitUntil([&] { return window.resizeHandle()->isVisible() && window.resizeHandle()->underMouse(); }));
    ASSERT_TRUE(pointer({"mousedown", "1"}));
    // Each step is 16 by 12, the seat's own 4:3, for a total pull of 80 by 60.
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE(pointer(moveTo(handle + QPoint(step * 16, step * 12))));
    ASSERT_TRUE(pointer({"mouseup", "1"}));
    // The window widens with the moves and reports its geometry at the release, which the
    // pointer's device may deliver after them.
    ASSERT_TRUE(qortest::waitUntil([&] { return window.width() > before.width() && !geometries.isEmpty(); }));
    // Six pixels are taken off both sides before the ratio is formed, and the tolerance covers
    // rounding. A 240 by 180 window gives 174 / 234 = 0.744, which is within 0.02 of 0.75.
    EXPECT_NEAR(double(window.height() - 6) / (window.width() - 6), 0.75, 0.02);
    qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "floating-seat-on-stage");

    // Dragged over the explore column the seat goes home.
    const QPoint again = window.geometry().center();
    ASSERT_TRUE(pointer(moveTo(again)));
    ASSERT_TRUE(pointer({"mousedown", "1"}));
    // The middle of the 300 by 700 column, 1650,450 on the screen.
    const QPoint target = column.mapToGlobal(QPoint(150, 350));
    // Multiplying before dividing makes the tenth step land exactly on the target.
    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE(pointer(moveTo(again + (target - again) * step / 10)));
    ASSERT_TRUE(pointer({"mouseup", "1"}));
    EXPECT_TRUE(qortest::waitUntil([&] { return home.count() == 1; }));
}

} // namespace
