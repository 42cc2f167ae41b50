// With real pointer input on an X display: the teacher drags a seat out of the one-to-many row
// onto the stage and brings it back by dragging it onto the row and by a double click.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "view/previewcontainer/Actors1vs1PreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/previewcontainer/ActorsQMTPreviewFrame.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoForegroundFrame.h"

#include <media/engine/MediaEngine.h>
#include <media/qormedia/QorMediaSdk.h>

#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace seatcontainertest;

namespace {

// The interactive lesson's profile forbids dragging seats; it and the one-to-one class have
// wide seats.
const char kDragProfile[] = R"({
    "default": {"ui": {"preview": {"aspectRatio": "4:3"}}},
    "1vs1": {"ui": {"preview": {"aspectRatio": "16:9"}}},
    "QMT": {"ui": {"preview": {"draggable": "false", "aspectRatio": "16:9"}}}
})";

// Runs xdotool with the steps as its arguments and waits up to 30 s for it to end. True means a
// normal exit with code 0. Each false return has already reported its reason, so callers simply
// pass it on.
bool pointer(const QStringList &steps)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    // A loaded machine can hold xdotool up for seconds: wait long, and say why it failed.
    if (!qortest::waitUntil([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 30000)) {
        ADD_FAILURE() << "xdotool " << steps.join(' ').toStdString() << " did not end";
        // Returning destroys the QProcess, which kills a tool that is still running.
        return false;
    }
    // Gives the widgets a turn at the pointer events just caused before the caller sends more
    // input.
    QCoreApplication::processEvents();
    // The exit code has a meaning after a normal exit alone, so the status is tested first.
    if (xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0)
        return true;
    ADD_FAILURE() << "xdotool " << steps.join(' ').toStdString() << " failed: " << xdotool.exitCode() << " "
                  << xdotool.readAllStandardError().toStdString();
    return false;
}

// Takes screen coordinates, so widget points go through mapToGlobal first. With --sync the tool
// ends once the pointer has moved, and a press sent next lands at the new point.
QStringList moveTo(QPoint point)
{
    return {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())};
}

// Reads the user out of the picture itself: the frame the engine rendered into the seat's native
// window carries a pattern with the user id. The fixture's userIn() reads the holder's binding
// instead and would not notice a wrong or absent picture. A null frame or an invalid pattern gives
// an empty string, so this can be polled while a seat is still moving.
QString userShownIn(const PreviewFrame *frame)
{
    if (!frame)
        return QString();
    const mediaengine::PatternInfo info = mediaengine::decodePattern(
        mediaengine::Engine::instance().renderedFrame(const_cast<PreviewFrame *>(frame)->renderWindow()->winId()));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

// Presses at one point, moves in ten steps with the button held and releases at the other.
// Multiplying before dividing makes the tenth step hit the target: a way of 25 pixels ends at 25,
// while 25 / 10, rounded to 3 first, would end at 30.
bool dragAlong(QPoint from, QPoint to)
{
    if (!pointer(moveTo(from)) || !pointer({"mousedown", "1"}))
        return false;
    for (int step = 1; step <= 10; ++step)
        if (!pointer(moveTo(from + (to - from) * step / 10)))
            return false;
    return pointer({"mouseup", "1"});
}

// A row shown on its own, with a stage of its own below it.
class StagedRow : public Actors1vsNPreviewFrame
{
public:
    QFrame *stage = nullptr;

protected:
    QWidget *floatDropArea() const override { return stage; }
};

class SeatDragTest : public SeatContainerFixture
{
protected:
    const char *profile() const override { return kDragProfile; }
    void TearDown() override
    {
        // The manager is a singleton that outlives the test, so the stage and the float seats are
        // taken from it before the fixture frees them.
        FloatPreviewAutoAdjustMgr::instance()->setStageOverride(nullptr);
        FloatPreviewAutoAdjustMgr::instance()->clearFloatSeats();
        SeatContainerFixture::TearDown();
    }
    // Shows a row with students 7 and 8 seated above a separate stage. The container owns the row,
    // so the returned pointer holds until the container is reset.
    StagedRow *openRow(const QString &role, const QString &category)
    {
        enterAs(role, category);
        // Empties the roster, so that 7 and 8 are all it holds however often a test calls this.
        UserManager::instance()->setStudents({}, 0);
        rosterStudent("7");
        rosterStudent("8");
        stage = std::make_unique<QFrame>();
        stage->setObjectName("sliderFrame");
        stage->setStyleSheet("background:#335;");
        // The stage covers y 400 to 959 and the row y 60 to 179, so no drop point can belong to
        // both.
        stage->setGeometry(200, 400, 1000, 560);
        stage->show();
        FloatPreviewAutoAdjustMgr::instance()->setStageOverride(stage.get());
        auto *row = new StagedRow;
        row->stage = stage.get();
        // seat() adds to the container, so the row has to be in it before the students are seated.
        container.reset(row);
        row->initLayout();
        row->setGeometry(200, 60, 1000, 120);
        row->show();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result does not allow.
        EXPECT_NE(seat("7"), nullptr);
        EXPECT_NE(seat("8"), nullptr);
        settle();
        return row;
    }
    PreviewFrame *seatOf(const QString &id) const
    {
        PreviewVideoHolder *holder = container->getActorPreviewById(id);
        return holder ? holder->previewFrame() : nullptr;
    }
    // The overlay may come up later than the seat, so this polls for it; false means it did not
    // show in time.
    bool overlayShown(PreviewFrame *frame) const
    {
        return qortest::waitUntil([frame] { return frame->foregroundFrame()->isVisible(); });
    }

    // The row keeps a bare pointer to this frame, so the container has to be reset before it.
    std::unique_ptr<QFrame> stage;
};

// The seat goes out and home twice: first dragged both ways, then sent out by a direct call and
// brought home by a double click. The returned count therefore has to reach 1 and then 2.
TEST_F(SeatDragTest, TheTeacherDragsASeatOntoTheStageAndBringsItBack)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    StagedRow *row = openRow("teacher", "1vsN");
    QSignalSpy floated(row, &ActorsPreviewFrame::signal_changePreviewToFloat);
    QSignalSpy returned(row, &ActorsPreviewFrame::signal_changeFloatToPreview);
    PreviewFrame *frame = seatOf("7");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(overlayShown(frame));

    const QPoint grip = frame->mapToGlobal(frame->rect().center());
    // (500, 280) is the centre of the 1000 x 560 stage.
    ASSERT_TRUE(dragAlong(grip, stage->mapToGlobal(QPoint(500, 280))));
    ASSERT_TRUE(qortest::waitUntil([&] { return floated.count() == 1; }));
    EXPECT_EQ(floated.at(0).at(1).toString(), "7");
    ASSERT_EQ(row->floatWindows().size(), 1);
    FloatPreviewFrame *window = row->floatWindows().first();
    // The seat has moved and was not copied: the window's holder has the user and the same player,
    // and the row no longer finds a holder for him.
    EXPECT_EQ(window->previewHolder()->actorId(), "7");
    EXPECT_EQ(window->previewHolder()->videoSource(), playerOf("7"));
    EXPECT_EQ(row->getActorPreviewById("7"), nullptr);
    EXPECT_TRUE(QRect(stage->mapToGlobal(QPoint()), stage->size()).intersects(window->geometry()));
    qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "seat-on-stage");

    // Dragged onto the row, the seat goes home.
    QPointer<FloatPreviewFrame> first = window;
    // (500, 60) is the centre of the 1000 x 120 row. The window may be gone after this drag, so
    // the pointer is not used again until a new window is assigned to it.
    ASSERT_TRUE(dragAlong(window->geometry().center(), row->mapToGlobal(QPoint(500, 60))));
    ASSERT_TRUE(qortest::waitUntil([&] { return returned.count() == 1; }));
    ASSERT_NE(seatOf("7"), nullptr);
    EXPECT_EQ(userIn(seatOf("7")), "7");
    EXPECT_TRUE(row->floatWindows().isEmpty());
    EXPECT_EQ(floated.count(), 1);

    // Out again onto the stage where the pointer is, and back by a double click.
    ASSERT_TRUE(pointer(moveTo(stage->mapToGlobal(QPoint(500, 280)))));
    first = row->changePreviewToFloat(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_FALSE(first.isNull());
    first->toEndState();
    // The QPointer turns null if the window was deleted during toEndState(), so it is checked
    // again before use.
    ASSERT_FALSE(first.isNull());
    window = first;
    ASSERT_TRUE(overlayShown(window->seatWidget()));
    ASSERT_TRUE(pointer(moveTo(window->geometry().center())));
    // Two left clicks 80 ms apart, well within Qt's default double click interval of 400 ms.
    ASSERT_TRUE(pointer({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(qortest::waitUntil([&] { return returned.count() == 2; }));
    EXPECT_EQ(userIn(seatOf("7")), "7");
    EXPECT_TRUE(row->floatWindows().isEmpty());
}

// The cases vary the role, the class status (1 instead of 2) and the profile, where QMT has
// draggable set to false. Each must leave the seat in the row after a full drag.
TEST_F(SeatDragTest, AStudentBeforeClassOrWithDraggingOffOpensNothing)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    struct Case
    {
        const char *role;
        const char *category;
        int status;
    } cases[] = {{"student", "1vsN", 2}, {"teacher", "1vsN", 1}, {"teacher", "QMT", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.role << " " << c.category << " " << c.status);
        StagedRow *row = openRow(c.role, c.category);
        context()->getCurrentClass()->setStatus(c.status);
        PreviewFrame *frame = seatOf("7");
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(overlayShown(frame));
        QSignalSpy started(frame, &PreviewFrame::signal_onDragingStart);
        const QPoint grip = frame->mapToGlobal(frame->rect().center());
        ASSERT_TRUE(dragAlong(grip, stage->mapToGlobal(QPoint(500, 280))));
        // The seat saw the drag begin: by then a window would have been made.
        ASSERT_TRUE(qortest::waitUntil([&] { return started.count() >= 1; }));
        EXPECT_TRUE(row->floatWindows().isEmpty());
        // The same frame still shows the student, so the seat was not taken out and put back
        // either.
        EXPECT_EQ(seatOf("7"), frame);
        // The row points at the stage and its holders at the players, so it goes before both. The
        // next case then starts from a new class.
        container.reset();
        stage.reset();
        players.clear();
        fresh();
    }
}

// 16:9 gives 320 x 180 and 240 x 135; the default 4:3 would make the same widths 240 and 180 high.
TEST_F(SeatDragTest, WideSeatsWhereTheProfileAsksForThem)
{
    enterAs("teacher", "1vs1");
    auto *column = make<Actors1vs1PreviewFrame>();
    EXPECT_EQ(column->teacherSeat()->size(), QSize(320, 180));
    EXPECT_EQ(column->studentSeat()->size(), QSize(320, 180));
    container.reset();
    fresh();

    enterAs("teacher", "QMT");
    // seat() looks the user up by id, so the teacher must be registered first.
    person("5000", "teacher");
    auto *strip = make<ActorsQMTPreviewFrame>();
    PreviewVideoHolder *holder = seat("5000");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->previewFrame()->size(), QSize(240, 135));
    // Leaving full screen sizes the seat 240 x 180 whatever the shape.
    strip->showNormal();
    EXPECT_EQ(holder->previewFrame()->size(), QSize(240, 180));
}

// Students publishing through the engine and the teacher's players, one a student.
class EngineClass
{
public:
    explicit EngineClass(const QStringList &ids)
    {
        mediaengine::Control::reset();
        RtcStreamContext::initialize(R"({"appId":"app1","userId":"teacher","userName":"Teacher"})");
        emit StreamSession::instance()->signal_joinRoom("room1");
        for (const QString &id : ids) {
            // The SDK has one current user id, so it is set before each capture is created and put
            // back to the teacher after the loop.
            QorMediaSdk::SetUserId(id.toStdString().c_str());
            QorMediaSdk::IRtcCapture *capture = QorMediaSdk::CreateRtcCapture();
            capture->SetCamera("camera-0");
            capture->SetMicrophone("microphone-0");
            capture->SetCaptureSize(320, 240, 15);
            // Publisher and player meet by this name: student 7 publishes 7_1, and his player is
            // given the stream 7_1.
            capture->SetPublishUrl(QString("%1_1").arg(id).toStdString().c_str());
            capture->StartPublish();
            captures.push_back(capture);
            players[id].reset(StreamContext::createPlayerAdapter());
            players[id]->setStream(QString("%1_1").arg(id), 3);
        }
        QorMediaSdk::SetUserId("teacher");
    }
    // Players and captures go while the RTC context is still up; the context is shut down after
    // them.
    ~EngineClass()
    {
        players.clear();
        for (QorMediaSdk::IRtcCapture *capture : captures)
            capture->Release();
        StreamContext::uninitialize();
        // Deferred deletes normally wait for the event loop, so they are carried out here, before
        // the contexts are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        mediaengine::Control::reset();
    }
    std::map<QString, std::unique_ptr<PlayerAdapter>> players;

private:
    std::vector<QorMediaSdk::IRtcCapture *> captures;
};

TEST_F(SeatDragTest, EachSeatShowsItsUsersPictureAcrossPagesLayoutsAndAReturn)
{
    enterAs("teacher", "smallClass");
    engine.reset(); // the RTC context takes its place
    {
        QStringList ids;
        QList<User *> students;
        for (int id = 1; id <= 8; ++id) {
            ids << QString::number(id);
            students << person(QString::number(id));
        }
        EngineClass media(ids);
        // Built by hand because make() would size it 1280 x 300, and this test wants a strip of
        // 1700 x 200.
        auto *strip = new ActorsSmall32ClassPreviewFrameFlexible;
        container.reset(strip);
        strip->initLayout();
        strip->setGeometry(100, 100, 1700, 200);
        strip->show();
        strip->setStudents(students);
        for (User *student : students) {
            PreviewVideoHolder *holder = strip->addActorPreview(student, media.players[student->getId()].get(),
                                                                VideoSourceRemotePlayer, StreamTypeVideoAudio);
            ASSERT_NE(holder, nullptr);
            holder->render();
        }
        // Looks the seat up anew at each poll, since a page or layout change can give the user
        // another frame.
        auto seatOfUser = [strip](const char *id) {
            PreviewVideoHolder *holder = strip->getActorPreviewById(QString::fromLatin1(id));
            return holder ? holder->previewFrame() : nullptr;
        };
        for (const char *id : {"1", "6"})
            EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seatOfUser(id)) == id; }, 10000)) << id;
        qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "small-class-page-0");

        strip->slot_nextPreviewPageClick();
        for (const char *id : {"7", "8"})
            EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seatOfUser(id)) == id; }, 10000)) << id;

        // Students 1 and 8 were on different pages before; now both must show at once.
        strip->forceSixteenSeatLayout();
        for (const char *id : {"1", "8"})
            EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seatOfUser(id)) == id; }, 10000)) << id;

        FloatPreviewFrame *window = strip->changePreviewToFloat(QStringLiteral("3"), StreamTypeVideoAudio);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->previewHolder()->videoSource(), media.players["3"].get());
        strip->changeFloatToPreview(QStringLiteral("3"), StreamTypeVideoAudio);
        // The player has to draw into the row's seat again, which the holder's binding alone would
        // not prove.
        EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seatOfUser("3")) == "3"; }, 10000));
        // The seats use the players in media, which dies at the end of this block, so waiting for
        // TearDown would be too late.
        container.reset();
    }
}

} // namespace
