// The board's core video is its seat frame: a stream moved into it plays in the frame's own seat
// (in a window of its own over the frame), with the overlay, the name bar and the hands-up mark
// the boards switch, and a double click on it reaching the board.
#include "ClassBoardFixture.h"
#include "StudentBoardFixture.h"

#include "TestSupport.h"
#include "media/engine/MediaEngine.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/FrameBase.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Moves streams in and out of a board's core video and checks both the widgets and the picture
// itself. Typically a test publishes a camera in the process's own media engine, sends the board
// the JSON message that announces it, and reads back the rendered frame, whose pattern carries the
// id of the user who published it. The stream name built here ties them together: publisher key
// and streamUrl must match for the picture to arrive. Messages reach the board through direct slot
// calls, so widget state can be checked at once, while pictures and window geometry are polled
// for.
QString streamUrlOf(const QString &actorId)
{
    return QStringLiteral("app1_c1_%1_1").arg(actorId);
}

// In these tests play mode 1 sends the stream to the core video and 2 to a seat in the strip; the
// default type 3 is a camera, 6 a shared screen. The name is the upper-cased id, so that a name
// bar reading "S2" is known to come from the message and not from the id.
QString streamJson(const char *api, const QString &actorId, const char *actorType, int playMode, int streamType = 3)
{
    const QJsonObject message{{"api", api},
                              {"roomId", "c1"},
                              {"actorId", actorId},
                              {"actorName", actorId.toUpper()},
                              {"actorType", actorType},
                              {"streamUrl", streamUrlOf(actorId)},
                              {"streamType", streamType},
                              {"playMode", playMode},
                              {"streamService", "rtc"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString userShownIn(QWidget *widget)
{
    if (!widget)
        return QString();
    // winId() gives the engine's key for the rendered frame. A window without a readable pattern
    // yields an empty string, which equals no user id, so callers can simply poll until the
    // expected id turns up.
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(widget->winId()));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

// A camera of that user published in this process's media engine under the user's stream name.
std::shared_ptr<mediaengine::Publisher> publishCamera(const QString &userId)
{
    std::shared_ptr<mediaengine::Publisher> camera = mediaengine::Engine::instance().createPublisher();
    // The user id ends up in the picture's pattern, where userShownIn() finds it; the publish key
    // is what a player asks for.
    camera->setUserId(userId.toStdString());
    camera->setCamera("camera-0");
    camera->setPublishKey(streamUrlOf(userId).toStdString());
    camera->startPreview();
    camera->startPublish();
    return camera;
}

bool send(QObject *board, const char *slot, const QString &text)
{
    // The slot is found by name, so it need not be public, and it has run to its end when the call
    // returns. False means that the board has no slot of that name taking one QString.
    return QMetaObject::invokeMethod(board, slot, Qt::DirectConnection, Q_ARG(QString, text));
}

// The board's content flips, protected in the board.
struct Flips : ClassBoard
{
    using ClassBoard::flipContentToSlide;
    using ClassBoard::flipContentToVideo;
};

// A using-declaration names the base's own member, so the pointer taken through Flips is one to a
// ClassBoard member and applies to any board; no board has to be a Flips.
void flipToSlide(ClassBoard *board)
{
    (board->*(&Flips::flipContentToSlide))();
}

void flipToVideo(ClassBoard *board)
{
    (board->*(&Flips::flipContentToVideo))();
}

// Works from the teacher's side. The helpers bring a board to a given state and return null when a
// step they depend on failed, so a test has to assert the pointer before using it.
class CoreSeatTest : public classboardtest::ClassBoardFixture
{
protected:
    // The teacher's board of a running class, its capture started.
    ClassBoard *teacherBoard(const char *category = "1vsN")
    {
        joinClassAs(QStringLiteral("teacher"), 2, category);
        ClassBoard *b = classBoard();
        // EXPECT and not ASSERT: the fatal macros return without a value, which a function
        // returning a pointer cannot do. A capture that never starts is thus recorded as a failure
        // while the board is still handed out.
        if (b)
            EXPECT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 20000));
        return b;
    }

    // The teacher's board with student s2's camera moved into the core video.
    ClassBoard *studentInCoreVideo()
    {
        ClassBoard *b = teacherBoard();
        if (!b)
            return nullptr;
        // Published before the message goes out, so that the stream is there when the board starts
        // to play it.
        studentCamera = publishCamera(QStringLiteral("s2"));
        EXPECT_TRUE(send(b, "streamAdded", streamJson("addStream", "s2", "student", 1)));
        return b->coreVideoFrame()->previewFrame() ? b : nullptr;
    }

    // The teacher's board with student s5's shared screen shown in the core video.
    ClassBoard *screenShareInCoreVideo()
    {
        ClassBoard *b = teacherBoard();
        if (!b)
            return nullptr;
        studentCamera = publishCamera(QStringLiteral("s5"));
        // The spy has to be listening before the message is sent, or a picture that comes quickly
        // would be missed and the wait would run its full 20 seconds.
        QSignalSpy rendered(b->coreVideoHolder(), &VideoHolder::signal_rendered);
        EXPECT_TRUE(send(b, "streamAdded", streamJson("addStream", "s5", "student", 1, 6)));
        EXPECT_TRUE(qortest::waitUntil([&] { return rendered.count() > 0; }, 20000));
        return b->coreVideoFrame()->previewFrame() && rendered.count() > 0 ? b : nullptr;
    }

    // Kept in the fixture because the helpers return long before the picture is looked at; the
    // publisher has to live as long as the test.
    std::shared_ptr<mediaengine::Publisher> studentCamera;
};

} // namespace

TEST_F(CoreSeatTest, TheVideoTurnsTheWhiteboardOffOnceAndEachFlipToTheDocumentTurnsItOn)
{
    ClassBoard *b = teacherBoard();
    ASSERT_NE(b, nullptr);
    auto *panel = qobject_cast<WhiteBoardPanel *>(b->getWhiteBoardPanel());
    ASSERT_NE(panel, nullptr);
    // The board starts from the document, and the spy is created after this flip, so the counts
    // below hold the four later flips alone.
    flipToSlide(b);
    QSignalSpy status(panel, &WhiteBoardPanel::onVirovovuStatusChanged);
    flipToVideo(b);
    flipToVideo(b);
    // Two flips to the video give one signal, as the second changes nothing and stays silent. Two
    // flips to the document give two, which makes three in all.
    ASSERT_EQ(status.count(), 1);
    EXPECT_FALSE(status.at(0).at(0).toBool());
    EXPECT_FALSE(panel->isVirovovuOn());
    flipToSlide(b);
    flipToSlide(b);
    ASSERT_EQ(status.count(), 3);
    EXPECT_TRUE(status.at(1).at(0).toBool());
    EXPECT_TRUE(status.at(2).at(0).toBool());
    EXPECT_TRUE(panel->isVirovovuOn());
}

TEST_F(CoreSeatTest, AStreamInTheCoreVideoPlaysInTheFramesOwnSeatWindowWithTheNameBar)
{
    ClassBoard *b = teacherBoard();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->objectName(), "coreVideoFrame");
    EXPECT_EQ(core->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(core->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    auto camera = publishCamera(QStringLiteral("s2"));
    QSignalSpy rendered(b->coreVideoHolder(), &VideoHolder::signal_rendered);
    ASSERT_TRUE(send(b, "streamAdded", streamJson("addStream", "s2", "student", 1)));
    ASSERT_EQ(b->coreVideoHolder()->actorId(), "s2");
    PreviewFrame *seat = core->previewFrame();
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(b->coreVideoHolder()->previewFrame(), seat);
    // The seat lives in the frame's window, which covers the frame on the screen.
    FrameBase *window = core->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(seat->parentWidget(), window);
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(core->renderWindow()) == "s2"; }, 20000));
    // The window is a top-level one, so its geometry is in screen coordinates and the frame's
    // corner has to be mapped before the two compare.
    EXPECT_TRUE(qortest::waitUntil(
        [&] { return window->isVisible() && window->geometry() == QRect(core->mapToGlobal(QPoint(0, 0)), core->size()); },
        20000));
    // The overlay is up and, once a picture came, the bar names the student.
    EXPECT_TRUE(core->isOverlayVisible());
    EXPECT_TRUE(seat->foregroundFrame()->isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return rendered.count() > 0; }, 20000));
    ASSERT_NE(core->controlWidget(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return core->controlWidget()->isVisible(); }, 20000));
    EXPECT_EQ(core->primaryBar()->nameLabel()->text(), "S2");
    EXPECT_EQ(core->toolTip(), UISettings::instance()->getString(QStringLiteral("studentOntoPlatform")));
}

TEST_F(CoreSeatTest, ADoubleClickOnTheCoreSeatSendsTheStudentBackToHisSeat)
{
    ClassBoard *b = studentInCoreVideo();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    ASSERT_NE(core->previewFrame(), nullptr);
    QSignalSpy clicked(core, &CoreVideoFrame::signal_doubleClicked);
    QTest::mouseDClick(core->previewFrame()->foregroundFrame(), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    // The teacher's board answers: the core video is empty, the student plays in a seat again.
    EXPECT_EQ(core->previewFrame(), nullptr);
    EXPECT_EQ(core->window(), nullptr);
    EXPECT_FALSE(b->coreVideoHasSource());
    PreviewVideoHolder *back = b->actorsPreviewFrame()->getActorPreviewByType("s2", StreamTypeVideoAudio);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(b->findPlayerEntry(streamUrlOf("s2")), nullptr);
    // The seat plays through the very player that the board's entry for this stream holds: the
    // move hands the player on and opens no second one.
    EXPECT_EQ(back->videoSource(), b->findPlayerEntry(streamUrlOf("s2"))->player.data());
    ASSERT_NE(back->previewFrame(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(back->previewFrame()->renderWindow()) == "s2"; }, 20000));
}

TEST_F(CoreSeatTest, ASeatChangedIntoTheCoreVideoAndOutAgainKeepsPlaying)
{
    ClassBoard *b = teacherBoard();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    ActorsPreviewFrame *seats = b->actorsPreviewFrame();
    auto camera = publishCamera(QStringLiteral("s1"));
    ASSERT_TRUE(send(b, "streamAdded", streamJson("addStream", "s1", "student", 2)));
    PreviewVideoHolder *seat = seats->getActorPreviewByType("s1", StreamTypeVideoAudio);
    ASSERT_NE(seat, nullptr);
    // The stream changed to the core video: the seat goes, the core seat plays him.
    ASSERT_TRUE(send(b, "streamChanged", streamJson("changeStream", "s1", "student", 1)));
    // The pointer seat is not used past this point, as the widget it named has left the strip.
    // Later steps look the seat up again.
    EXPECT_EQ(seats->getActorPreviewByType("s1", StreamTypeVideoAudio), nullptr);
    ASSERT_NE(core->previewFrame(), nullptr);
    EXPECT_EQ(b->coreVideoHolder()->actorId(), "s1");
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(core->renderWindow()) == "s1"; }, 20000));
    // Back from the core video: the core seat is cleared and a seat plays him again.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "changeCoreVideoToPreview", Qt::DirectConnection,
                                          Q_ARG(PreviewVideoHolder *, nullptr)));
    EXPECT_EQ(core->previewFrame(), nullptr);
    PreviewVideoHolder *again = seats->getActorPreviewByType("s1", StreamTypeVideoAudio);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->previewFrame(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(again->previewFrame()->renderWindow()) == "s1"; }, 20000));
    // And into the core once more through the board's own move.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "changePreviewToCoreVideo", Qt::DirectConnection,
                                          Q_ARG(const PreviewVideoHolder *, again)));
    ASSERT_NE(core->previewFrame(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(core->renderWindow()) == "s1"; }, 20000));
}

TEST_F(CoreSeatTest, TheCoreSeatShowsTheRaisedHandOfTheUserItPlays)
{
    ClassBoard *b = studentInCoreVideo();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    ASSERT_NE(core->primaryBar(), nullptr);
    QLabel *hand = core->primaryBar()->handsUpIcon();
    // isVisible() is false for a widget whose parent is hidden, so the bar has to be up before the
    // mark's own state can be read from it.
    ASSERT_TRUE(qortest::waitUntil([&] { return core->controlWidget()->isVisible(); }, 20000));
    UserState *state = UserManager::instance()->getOrCreateUserState(QStringLiteral("s2"));
    state->setHandUp(true);
    emit UserManager::instance()->signal_userStateUpdated(state);
    EXPECT_TRUE(hand->isVisible());
    // Another user's hand leaves the mark alone.
    UserState *other = UserManager::instance()->getOrCreateUserState(QStringLiteral("s3"));
    // The other user's hand is down, the opposite of s2's: a mark that followed whichever user was
    // reported last would go out here.
    other->setHandUp(false);
    emit UserManager::instance()->signal_userStateUpdated(other);
    EXPECT_TRUE(hand->isVisible());
    state->setHandUp(false);
    emit UserManager::instance()->signal_userStateUpdated(state);
    EXPECT_FALSE(hand->isVisible());
}

TEST_F(CoreSeatTest, AScreenShareInTheCoreVideoCarriesNoNameBar)
{
    ClassBoard *b = screenShareInCoreVideo();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    QCoreApplication::processEvents();
    ASSERT_NE(core->controlWidget(), nullptr);
    EXPECT_FALSE(core->controlWidget()->isVisible());
}

TEST_F(CoreSeatTest, AScreenShareInTheCoreVideoShowsNoVolumeMark)
{
    ClassBoard *b = screenShareInCoreVideo();
    ASSERT_NE(b, nullptr);
    RyPreviewStatusBar *bar = b->coreVideoFrame()->statusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->volumeLabel(), nullptr);
    // Volume display is switched on in the bar, so a hidden label must come from the stream being
    // a screen share.
    ASSERT_TRUE(bar->isVolumeVisible());
    QMap<QObject *, StreamVolumeLevel> volumes;
    volumes.insert(b->coreVideoHolder()->videoSource(), StreamVolumeLevel(3));
    emit StreamContextSignal::instance()->signal_streamVolumedChanged(volumes);
    // isHidden() looks at the label's own flag. isVisible() would prove little, being false as
    // well whenever a parent is hidden.
    EXPECT_TRUE(bar->volumeLabel()->isHidden());
}

// The student's board: the teacher leaving hides the core overlay, his stream coming back into the
// core video shows it again.
class StudentCoreSeatTest : public studentboardtest::StudentClassBoardTest
{
protected:
    std::shared_ptr<mediaengine::Publisher> teacherCamera;

    // A student in a running class whose teacher's camera plays in the core video.
    StudentClassBoard *teacherInCoreVideo()
    {
        joinClass(QStringLiteral("student"));
        StudentClassBoard *b = board();
        if (!b)
            return nullptr;
        // The join comes before the stream: the name bar later shows the name given here, "t1",
        // and not the "T1" of the stream message.
        memberSignal("userJoined", roleboardtest::memberMessage("join", "t1", "teacher"));
        teacherCamera = publishCamera(QStringLiteral("t1"));
        EXPECT_TRUE(send(b, "streamAdded", streamJson("addStream", "t1", "teacher", 1)));
        CoreVideoFrame *core = b->coreVideoFrame();
        if (!core->previewFrame())
            return nullptr;
        EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(core->renderWindow()) == "t1"; }, 20000));
        return b;
    }
};

TEST_F(StudentCoreSeatTest, TheTeacherLeavingHidesTheCoreOverlayAndHisReturnShowsIt)
{
    StudentClassBoard *b = teacherInCoreVideo();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    EXPECT_TRUE(core->isOverlayVisible());
    memberSignal("userLeft", roleboardtest::memberMessage("leave", "t1", "teacher"));
    EXPECT_FALSE(core->isOverlayVisible());
    EXPECT_EQ(b->currentMaskKey(), "teacherOutofClassRoom");
    memberSignal("userJoined", roleboardtest::memberMessage("join", "t1", "teacher"));
    ASSERT_TRUE(send(b, "streamAdded", streamJson("addStream", "t1", "teacher", 1)));
    ASSERT_NE(core->previewFrame(), nullptr);
    EXPECT_TRUE(core->isOverlayVisible());
    // isVisibleTo() asks whether the overlay would show if the seat did, which leaves the seat's
    // own window out of the question.
    EXPECT_TRUE(core->previewFrame()->foregroundFrame()->isVisibleTo(core->previewFrame()));
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(core->renderWindow()) == "t1"; }, 20000));
}

// The student's board with the teacher's camera in the core video.
TEST_F(StudentCoreSeatTest, TheFlipsSwitchTheCoreOverlayAndItsBar)
{
    StudentClassBoard *b = teacherInCoreVideo();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    ASSERT_TRUE(qortest::waitUntil([&] { return core->controlWidget() && core->controlWidget()->isVisible(); }, 20000));
    EXPECT_EQ(core->primaryBar()->nameLabel()->text(), "t1"); // the name his join gave
    flipToSlide(b);
    // The flip keeps the seat and takes down what lies over it, so the seat is still there to be
    // checked.
    ASSERT_NE(core->previewFrame(), nullptr);
    EXPECT_FALSE(core->isOverlayVisible());
    EXPECT_FALSE(core->previewFrame()->foregroundFrame()->isVisible());
    EXPECT_FALSE(core->controlWidget()->isVisible());
    flipToVideo(b);
    ASSERT_NE(core->previewFrame(), nullptr);
    EXPECT_TRUE(core->isOverlayVisible());
    ASSERT_NE(core->window(), nullptr);
    EXPECT_TRUE(core->window()->isVisible());
    EXPECT_TRUE(core->previewFrame()->foregroundFrame()->isVisible());
    EXPECT_TRUE(core->controlWidget()->isVisible());
}

TEST_F(StudentCoreSeatTest, TheCoreSeatsWindowHidesWithTheBoardAndFollowsTheMainWindow)
{
    StudentClassBoard *b = teacherInCoreVideo();
    ASSERT_NE(b, nullptr);
    CoreVideoFrame *core = b->coreVideoFrame();
    // A QPointer turns null when its object is deleted, so the polling below gives false and never
    // reads a window that is gone.
    QPointer<FrameBase> window = core->window();
    ASSERT_FALSE(window.isNull());
    const auto overTheFrame = [&] {
        return window && window->isVisible() &&
               window->geometry() == QRect(core->mapToGlobal(QPoint(0, 0)), core->size());
    };
    ASSERT_TRUE(qortest::waitUntil(overTheFrame, 20000));
    // Another page of the client: the board hides and the window, no child of it, with it.
    b->hide();
    EXPECT_FALSE(window->isVisible());
    // Shown again while the board is away, the core video stays unseen.
    core->hide();
    core->show();
    EXPECT_FALSE(window->isVisible());
    b->show();
    EXPECT_TRUE(qortest::waitUntil(overTheFrame, 20000));
    MainWindow *main = MainWindow::instance();
    ASSERT_NE(main, nullptr);
    const QPoint before = window->pos();
    main->move(main->pos() + QPoint(31, 17));
    // The signal is raised by hand, so following does not hinge on the window system reporting the
    // move.
    ASSERT_TRUE(QMetaObject::invokeMethod(main, "signal_windowMoved", Qt::DirectConnection));
    EXPECT_TRUE(qortest::waitUntil(overTheFrame, 20000));
    // overTheFrame alone would hold for a window and frame that both stayed put; a changed
    // position shows that they did move.
    EXPECT_NE(window->pos(), before);
}

TEST_F(StudentCoreSeatTest, TheLargeClassCoreSeatStaysAChildUnderTheControlFrame)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    StudentClassBoard *b = board();
    ASSERT_NE(b, nullptr);
    // Class mode 3 is what the rest of the test rests on: in another mode the seat gets a window
    // of its own and the checks below would fail for the wrong reason.
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    CoreVideoFrame *core = b->coreVideoFrame();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->largeClassControlFrame() && b->largeClassControlFrame()->isVisible(); }, 20000));
    VideoHolder holder;
    core->createPreviewFrame(&holder);
    ASSERT_NE(core->previewFrame(), nullptr);
    // The control frame carries the bars: no window of the seat's own, no overlay over it.
    EXPECT_EQ(core->window(), nullptr);
    EXPECT_EQ(core->previewFrame()->parentWidget(), core);
    EXPECT_FALSE(core->previewFrame()->foregroundFrame()->isVisible());
    // The holder is a local variable, so the seat made for it is cleared before the holder goes
    // out of scope.
    core->clear();
}
