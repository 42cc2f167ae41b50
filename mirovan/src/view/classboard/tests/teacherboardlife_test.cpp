// The teacher board's life cycle around the class's end and the leave: who is reported off the
// stage, what the students are told when the teacher leaves, the backup mix's check of the
// recording line, and what joining and the reset set and clear.
#include "TeacherBoardFixture.h"

#include "mirovan/ReportBeacons.h"
#include "TestSupport.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "controller/classcontroller/ClassController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "tests/FakeMediaPlayer.h"
#include "view/common/ToastTipManager.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"
#include "view/previewframe/FlickerManager.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/VideoHolder.h"
#include "view/MainWindow.h"
#include "view/startclass/StartClassCenterView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimerEvent>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// Drives the teacher's board through joining, class end, reset and leaving, and checks what it
// reports, sends and shows. Most tests join a class with the fixture, bring the board into a state
// by emitting the signals or invoking the slots it reacts to, and then look at the board, the
// toasts or the recorded messages in sent. Slots are invoked by name with a direct connection, so
// their immediate effects can be checked on the next line. Tests that look for a message clear
// sent just before the step under test, so nothing from the join is counted. Singletons such as
// the toast manager and the float arranger are shared with the board, and their state is read
// directly.
class TeacherBoardLifeTest : public TeacherBoardFixture
{
protected:
    void SetUp() override
    {
        // The fixture's set-up goes first, as the toast manager is attached to the window it
        // provides.
        TeacherBoardFixture::SetUp();
        ToastTipManager::instance()->attach(window(), 20, 0);
        ToastTipManager::instance()->setReady();
    }

    // Announces a student's stream to the board as a JSON message. The id is part of the stream
    // URL, so "s1" gives "app1_c1_s1_1", the exact text the leaving test searches for. An ASSERT
    // in here only returns from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void addStudentStream(const char *id)
    {
        const QString url = QStringLiteral("app1_c1_%1_1").arg(QLatin1String(id));
        const QJsonObject stream{{"api", "addStream"}, {"roomId", "c1"}, {"actorId", id}, {"actorName", id},
                                 {"actorType", "student"}, {"streamUrl", url}, {"streamType", 3},
                                 {"playMode", 2}, {"streamService", "rtc"}};
        // invokeMethod returns false when the board has no matching slot, so a renamed slot fails
        // here and not in some later check.
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection,
                                              Q_ARG(QString, QString::fromUtf8(QJsonDocument(stream).toJson()))));
    }

    // s1 on the primary view, s2 floating.
    void putStudentsOnStage()
    {
        ASSERT_NO_FATAL_FAILURE(addStudentStream("s1"));
        ASSERT_NO_FATAL_FAILURE(addStudentStream("s2"));
        PreviewVideoHolder *seat = board()->actorsPreviewFrame()->getActorPreviewById("s1");
        ASSERT_NE(seat, nullptr);
        // Emitting the seat's own signal takes the place of the teacher's click. It needs the seat
        // that the stream of s1 created, hence the streams come first.
        emit board()->actorsPreviewFrame()->signal_focusPreview(seat);
        ASSERT_TRUE(board()->coreVideoShowsUser("s1"));
        ASSERT_NE(board()->actorsPreviewFrame()->changePreviewToFloat("s2", StreamTypeVideoAudio), nullptr);
    }

    // Gives the ids of the students reported off the stage. They are sorted, because the order of
    // the reports does not matter to the tests, but duplicates stay: a student reported twice
    // gives {"s1", "s1", "s2"} and fails the comparison.
    static QStringList offstageReports(const ReportBeacons &beacons)
    {
        QStringList ids;
        for (const qortest::Beacon &beacon : beacons.with(QStringLiteral("subopt"), QStringLiteral("student_stage_info")))
            if (beacon.value("stageinfo") == "offstage")
                ids << beacon.value("guestid");
        ids.sort();
        return ids;
    }

    void endClass()
    {
        // The status is changed on the board's own entry, and before the signal, so that code
        // handling the class end already reads the new value.
        auto *entry = const_cast<ClassEntry *>(board()->currentClass());
        entry->setStatus(3);
        emit NotificationCenter::instance()->signal_classEnd(entry);
    }

    // A large class in progress, its backup mix on.
    void joinLargeClassWithBackupMix()
    {
        ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 2, "largeClass", {}, [this] {
            context()->setConfigValue(QStringLiteral("backupMixStream"), QStringLiteral("true"));
        }));
        setInRoom(true);
        ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    }

    // Sends the board a timer event with the check's own id, so no test has to wait for the real
    // interval. sendEvent delivers it before returning. The id has to be read while the check is
    // running, as the event is meant to match that timer.
    void fireBackupMixTimer()
    {
        QTimerEvent tick(board()->backupMixTimerId());
        QCoreApplication::sendEvent(board(), &tick);
    }
};

} // namespace

TEST_F(TeacherBoardLifeTest, TheClassEndTakesThePrimaryViewAndTheFloatingSeatsOffTheStage)
{
    joinRunningClass({"s1", "s2", "s3"});
    ASSERT_NO_FATAL_FAILURE(putStudentsOnStage());
    ReportBeacons beacons;
    endClass();
    // s3 is in the class but was never put on the stage, so it must not appear.
    EXPECT_EQ(offstageReports(beacons), QStringList({"s1", "s2"}));
}

TEST_F(TeacherBoardLifeTest, TheClassEndStopsTheShareAndClosesTheQuizPopup)
{
    joinRunningClass({"s1"});
    // The answer has to be arranged before the signal, since sharing is expected to be on as soon
    // as the emit returns.
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    QSignalSpy unshared(board(), &TeacherClassBoard::signal_unShareScreen);
    auto *popup = new WebOnlineTestPopup(board()->webOnlineTest(), nullptr);
    board()->setOnlineTestPopup(popup);
    // The popup may be deleted or only hidden. The guarded pointer turns null on deletion, so the
    // wait below can accept either outcome without touching a dead object.
    QPointer<WebOnlineTestPopup> watched(popup);
    endClass();
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_FALSE(context()->getClassController()->isScreenSharing());
    // The board lets go of the popup at once, while the popup itself is given time to disappear.
    EXPECT_EQ(board()->onlineTestPopup(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return watched.isNull() || watched->isHidden(); }, 20000));
}

TEST_F(TeacherBoardLifeTest, TheResetTakesEveryoneOffTheStage)
{
    joinRunningClass({"s1", "s2"});
    ASSERT_NO_FATAL_FAILURE(putStudentsOnStage());
    ReportBeacons beacons;
    board()->reset();
    // The same two reports as at the class end, but here with neither a status change nor the
    // class end signal before them.
    EXPECT_EQ(offstageReports(beacons), QStringList({"s1", "s2"}));
}

TEST_F(TeacherBoardLifeTest, TheResetForgetsTheClassesFloatingSeats)
{
    joinRunningClass({"s1"});
    FloatPreviewAutoAdjustMgr *floats = FloatPreviewAutoAdjustMgr::instance();
    // The arranger is the process's: the next test finds it empty whatever happens here.
    struct Restore {
        FloatPreviewAutoAdjustMgr *floats;
        // A destructor does the clearing so that it also happens when an ASSERT below returns
        // early.
        ~Restore() { floats->clearFloatSeats(); }
    } restore{floats};
    // A seat the class keeps floating while its student is away has no window to take it along.
    floats->addFloatSeatInfo(QStringLiteral("s2"), false, nullptr, false);
    // Without this check the empty list after the reset would prove nothing.
    ASSERT_FALSE(floats->seats().isEmpty());
    board()->reset();
    EXPECT_TRUE(floats->seats().isEmpty());
}

TEST_F(TeacherBoardLifeTest, LeavingTellsTheClassThePrimaryStudentGoesBackAndSavesThePage)
{
    joinRunningClass({"s1", "s2"});
    ASSERT_NO_FATAL_FAILURE(addStudentStream("s1"));
    PreviewVideoHolder *seat = board()->actorsPreviewFrame()->getActorPreviewById("s1");
    ASSERT_NE(seat, nullptr);
    emit board()->actorsPreviewFrame()->signal_focusPreview(seat);
    ASSERT_TRUE(board()->coreVideoShowsUser("s1"));
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveSerializedVirovovuData);
    // Drops the messages sent while joining and focusing, so that only an announcement made by the
    // leaving can match.
    sent.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "prevExitClassRoom", Qt::DirectConnection));
    EXPECT_EQ(saved.count(), 1);
    bool announced = false;
    for (const auto &message : sent) {
        // One matching message among any number of others is enough. The play mode is compared
        // with the text "2": a JSON number 2, as used in the incoming stream message, would not be
        // equal to it.
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        announced = announced || (json.value("api") == "changeStream" && json.value("streamUrl") == "app1_c1_s1_1" &&
                                  json.value("playMode") == "2" && message.second.isEmpty());
    }
    EXPECT_TRUE(announced);
}

TEST_F(TeacherBoardLifeTest, LeavingANotStartedClassSavesThePageButAnnouncesNoStream)
{
    joinClassOfStatus(1, {"s1"});
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveSerializedVirovovuData);
    sent.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "prevExitClassRoom", Qt::DirectConnection));
    EXPECT_EQ(saved.count(), 1);
    // This loop also passes when nothing at all was sent; the save counted above is what shows
    // that the leaving ran.
    for (const auto &message : sent)
        EXPECT_NE(QJsonDocument::fromJson(message.first.toUtf8()).object().value("api"), "changeStream");
}

TEST_F(TeacherBoardLifeTest, LeavingClosesTheOpenMediaForTheStudents)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({"s1"});
    // The sound never has to play: the test only needs the document to be listed with an id.
    const QString audio = QStringLiteral("http://127.0.0.1:9/lesson.mp3");
    board()->openDoc(audio);
    QString docId;
    // The document may appear some time after openDoc returns, so the list is polled until an
    // entry has the audio's name. A container can be without an item and is then skipped.
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            for (DocContainer *container : board()->docManager()->docList())
                if (container->item() && container->item()->docName() == audio)
                    docId = container->item()->docId();
            return !docId.isEmpty();
        },
        20000));
    sent.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "prevExitClassRoom", Qt::DirectConnection));
    const auto removed = commands("onlineDoc", "removeDoc");
    // Exactly one removal, and it names the audio: the other documents are not closed for the
    // students.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first.value("docID").toString(), docId);
    EXPECT_TRUE(removed.first().second.isEmpty());
}

TEST_F(TeacherBoardLifeTest, ALostRecordingServerToastsOnlyWhenTheBackupMixCheckEnds)
{
    ASSERT_NO_FATAL_FAILURE(joinLargeClassWithBackupMix());
    ASSERT_TRUE(board()->isBackupMixTimerRunning());
    // Kept to compare after the second start; a restarted timer could show itself by a different
    // id.
    const int id = board()->backupMixTimerId();
    // A second start keeps the running check.
    board()->startBackupMixTimer();
    EXPECT_EQ(board()->backupMixTimerId(), id);
    // While the check runs the failure is only remembered. The tick further down turns it into the
    // toast, ends the check and clears the memory, in that one step.
    emit StreamContextSignal::instance()->signal_kmCaptureAdapterNetworkError();
    EXPECT_TRUE(board()->hasPendingRtmpFailure());
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("obs_failedToConnectRTMPServer"));
    fireBackupMixTimer();
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("obs_failedToConnectRTMPServer"));
    EXPECT_FALSE(board()->isBackupMixTimerRunning());
    EXPECT_FALSE(board()->hasPendingRtmpFailure());
}

TEST_F(TeacherBoardLifeTest, AServerFoundAgainDuringTheCheckIsNotToasted)
{
    ASSERT_NO_FATAL_FAILURE(joinLargeClassWithBackupMix());
    ASSERT_TRUE(board()->isBackupMixTimerRunning());
    emit StreamContextSignal::instance()->signal_kmCaptureAdapterNetworkError();
    // The resume comes before the tick, so the remembered failure is gone by the time the check
    // ends.
    emit StreamContextSignal::instance()->signal_kmCaptureAdapterNetworkResume();
    fireBackupMixTimer();
    EXPECT_FALSE(board()->isBackupMixTimerRunning());
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("obs_failedToConnectRTMPServer"));
    // Without a check running, a lost server is told at once.
    emit StreamContextSignal::instance()->signal_kmCaptureAdapterNetworkError();
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("obs_failedToConnectRTMPServer"));
}

TEST_F(TeacherBoardLifeTest, OnlyALargeClassInProgressWithABackupMixRunsTheCheck)
{
    // A large class like the one in the two tests before, but joined without the backup mix
    // setting, so that setting alone decides.
    joinRunningClass({}, "largeClass");
    EXPECT_FALSE(board()->isBackupMixTimerRunning());
}

TEST_F(TeacherBoardLifeTest, JoiningMarksTheTeacherPresentAndTheResetClearsTheCheckAndTheBlink)
{
    joinRunningClass({"s1"});
    ASSERT_NE(context()->getClassController(), nullptr);
    EXPECT_TRUE(context()->getClassController()->isTeacherJoined());
    FlickerWork *blink = FlickerManager::instance()->work(QStringLiteral("flickHandsUp"));
    EXPECT_EQ(blink->interval(), TeacherClassBoard::kHandsUpBlinkMs);
    QWidget icon;
    // The blink needs a widget to be running here, so that the reset has something to stop and
    // something to remove from the count.
    blink->addWidget(&icon);
    ASSERT_TRUE(blink->isRunning());
    // From here to the reset each state is set to the opposite of what the reset must leave: the
    // check running, the speaker left out of the mix, the scroll bar visible.
    board()->startBackupMixTimer();
    context()->getClassController()->setMixSpeaker(false);
    ASSERT_NE(board()->scrollBarFrame(), nullptr);
    board()->scrollBarFrame()->show();
    board()->reset();
    EXPECT_TRUE(board()->scrollBarFrame()->isHidden());
    EXPECT_FALSE(blink->isRunning());
    EXPECT_EQ(blink->widgetCount(), 0);
    EXPECT_FALSE(board()->isBackupMixTimerRunning());
    // The controller is fetched again and not kept from before the reset, so the test does not
    // depend on it being the same object.
    ASSERT_NE(context()->getClassController(), nullptr);
    EXPECT_TRUE(context()->getClassController()->isMixSpeaker());
}

TEST_F(TeacherBoardLifeTest, TheSliderFrameIsMadeFourByThree)
{
    joinRunningClass({});
    // Four by three: 640 / 4 * 3 = 480.
    EXPECT_EQ(board()->slideFrameSize(), QSize(640, 480));
}

TEST_F(TeacherBoardLifeTest, AKickedOffOtherLoginReannouncesTheLargeClassesMixedStream)
{
    joinRunningClass({}, "largeClass");
    // The flip to the documents on entering lays the mix out once.
    ASSERT_TRUE(qortest::waitUntil([&] { return !board()->isMixUpdatePending(); }, 20000));
    // The layout caused by entering has to be over by now. If it were still pending, the check
    // after the other user's kick-off would fail and the one after our own would prove nothing.
    sent.clear();
    // Another user's kick-off is not ours.
    emit NotificationCenter::instance()->signal_kickOtherOff(QStringLiteral("s9"));
    EXPECT_FALSE(board()->isMixUpdatePending());
    emit NotificationCenter::instance()->signal_kickOtherOff(context()->getCurrentUser()->getId());
    EXPECT_TRUE(board()->isMixUpdatePending());
    bool announced = false;
    for (const auto &message : sent) {
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        announced = announced || json.value("streamUrl").toString() == context()->getClassController()->getStreamId7();
    }
    EXPECT_TRUE(announced);
}

TEST_F(TeacherBoardLifeTest, ARestoredWindowShowsTheSeatBarOnlyWithAnEmptyPrimaryView)
{
    joinRunningClass({"s1"});
    FloatExploreFrame *bar = board()->floatExploreFrame();
    ASSERT_NE(bar, nullptr);
    // Hidden by hand, so that with nobody on the primary view the restore itself has to bring the
    // bar back.
    bar->hide();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "restoreChildWindow", Qt::DirectConnection));
    EXPECT_FALSE(bar->isHidden());
    ASSERT_NO_FATAL_FAILURE(addStudentStream("s1"));
    emit board()->actorsPreviewFrame()->signal_focusPreview(board()->actorsPreviewFrame()->getActorPreviewById("s1"));
    ASSERT_TRUE(board()->coreVideoShowsUser("s1"));
    // The same call again, now with s1 on the primary view: this time the bar has to end up
    // hidden.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "restoreChildWindow", Qt::DirectConnection));
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(TeacherBoardLifeTest, EnteringTheMediaRoomOfALinkUpLargeClassTurnsTheTalkOffUnlessTheBackupMixRuns)
{
    joinRunningClass({"s1"}, "largeClass", {{"needLianMai", 1}});
    // Looks through sent as it stands at the moment of the call, so sent is cleared before each
    // entry into the room; otherwise the first entry's message would still be found after the
    // second.
    const auto talkOffSent = [this] {
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api") == "enableTalk" && json.value("enabled").toInt() == 0 && message.second.isEmpty())
                return true;
        }
        return false;
    };
    sent.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "enteredStreamRoom", Qt::DirectConnection, Q_ARG(QString, "c1")));
    EXPECT_TRUE(talkOffSent());
    // The only difference between the two entries: the class stays joined and the room is the
    // same.
    context()->setConfigValue(QStringLiteral("backupMixStream"), QStringLiteral("true"));
    sent.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "enteredStreamRoom", Qt::DirectConnection, Q_ARG(QString, "c1")));
    EXPECT_FALSE(talkOffSent());
}

TEST_F(TeacherBoardLifeTest, TheBoardStartsWithTheRecordServerOfTheRunTime)
{
    // Set in the callback handed to joinClassAs and not after the join, because the test is about
    // the value the board starts with.
    ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 2, "1vsN", {}, [this] {
        context()->setRuntimeValue(QStringLiteral("recordServerUrl"), QStringLiteral("rtmp://kept.example/live"));
    }));
    EXPECT_EQ(board()->recordServerUrl(), "rtmp://kept.example/live");
}

TEST_F(TeacherBoardLifeTest, OutsideTheLargeClassTheStartButtonIsCentredOnTheWindow)
{
    joinClassOfStatus(1, {"s1"});
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "enteredStreamRoom", Qt::DirectConnection, Q_ARG(QString, "c1")));
    StartClassCenterView *view = board()->startClassCenterView();
    ASSERT_NE(view, nullptr);
    QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
    ASSERT_NE(host, nullptr);
    // The window and the slider have different origins, so both centres are taken to screen
    // coordinates before they are compared.
    const QPoint hostCentre = QRect(host->mapToGlobal(QPoint()), host->size()).center();
    QFrame *slider = board()->sliderFrame();
    const QPoint sliderCentre = QRect(slider->mapToGlobal(QPoint()), slider->size()).center();
    // The two centres must be far enough apart to tell them apart: with more than 4 between them,
    // a point within 2 of the window's centre is more than 2 from the slider's. Were they closer,
    // the last check could pass with the button centred on the wrong one.
    ASSERT_GT((hostCentre - sliderCentre).manhattanLength(), 4);
    view->adjustDisplayPos();
    // The small tolerance allows for whole-pixel rounding, as the centre of an even-sized
    // rectangle falls between two pixels.
    EXPECT_LE((view->geometry().center() - hostCentre).manhattanLength(), 2)
        << view->geometry().center().x() << "," << view->geometry().center().y();
}

TEST_F(TeacherBoardLifeTest, OnlyTheFirstReportOfALostNetworkLowersTheHands)
{
    joinRunningClass({"s1"});
    QSignalSpy states(DefaultImSession::instance(), &ImSession::signal_onReceivedUserState);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, false)));
    // Counts the lowered hands of one student over everything the spy has recorded so far. The spy
    // is never cleared, so the numbers add up: 1 after the first loss, still 1 after its repeat, 2
    // after the second loss.
    const auto loweredFor = [&states](const char *id) {
        int count = 0;
        for (const QList<QVariant> &args : qAsConst(states)) {
            const QJsonObject json = QJsonDocument::fromJson(args.at(1).toString().toUtf8()).object();
            // The condition is added as 0 or 1, so a state about another student or another
            // command leaves the count as it was.
            count += args.at(0).toString() == QLatin1String(id) && json.value("cmd") == "handup" &&
                     json.value("result").toInt() == 0;
        }
        return count;
    };
    EXPECT_EQ(loweredFor("s1"), 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, false)));
    EXPECT_EQ(loweredFor("s1"), 1);
    // Back online and lost again: a new loss.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, false)));
    EXPECT_EQ(loweredFor("s1"), 2);
}

TEST_F(TeacherBoardLifeTest, ALargeClassEndingInTheRoomSaysItsVideoIsBeingFinished)
{
    ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 2, "largeClass"));
    setInRoom(true);
    ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    // Makes sure a replay is expected before the class ends, since the toast checked below speaks
    // of the video being finished.
    ASSERT_TRUE(board()->isReplayExpected());
    endClass();
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown(QStringLiteral("loadingStream")));
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown(QStringLiteral("replayvediopreparing")));
}

TEST_F(TeacherBoardLifeTest, ASecondSetUpConnectsNothingMore)
{
    joinRunningClass({"s1"});
    board()->setup();
    sent.clear();
    emit NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(true);
    // A handler connected a second time would send the command twice and make this 2.
    EXPECT_EQ(commands("onlineDoc", QStringLiteral("floatPreviewLayoutMode")).size(), 1);
}

namespace {

// One kind of class and whether it counts as a standard group class. The category alone does not
// settle it, so a mode can be given to override what the category brings.
struct GroupKindCase
{
    const char *category;
    const char *smallClassMode; // null: as the class kind sets it
    bool standardGroup;
};

// Runs the group test once for each listed class kind. It derives from the common fixture and not
// from the life test, so it attaches the toasts itself; the test reads a toast at its end.
class TeacherBoardGroupKindTest : public TeacherBoardFixture, public ::testing::WithParamInterface<GroupKindCase>
{
protected:
    void SetUp() override
    {
        TeacherBoardFixture::SetUp();
        ToastTipManager::instance()->attach(window(), 20, 0);
        ToastTipManager::instance()->setReady();
    }
};

} // namespace

TEST_P(TeacherBoardGroupKindTest, OnlyAStandardGroupClassHasTheGroupControlsAndTheGatherButton)
{
    const GroupKindCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 2, c.category, {}, [this, c] {
        if (c.smallClassMode)
            context()->setConfigValue(QStringLiteral("smallClassMode"), QString::fromLatin1(c.smallClassMode));
    }));
    ASSERT_NE(board(), nullptr);
    // The expected value is compared with every control and not just required to be true, so a
    // class that is no standard group fails if it has even one of them.
    EXPECT_EQ(TeacherClassBoard::isStandardGroupClass(), c.standardGroup);
    EXPECT_EQ(board()->chatButton() != nullptr, c.standardGroup);
    EXPECT_EQ(board()->allStepDownButton() != nullptr, c.standardGroup);
    EXPECT_EQ(board()->tabBar() != nullptr, c.standardGroup);

    // Out of the room the gather button answers with its tip, where the board hears it at all.
    setInRoom(false);
    emit NotificationCenter::instance()->signal_massClicked();
    // Delivers the calls queued for the board now, so a slot connected through the event queue has
    // run before the toast is checked. Other kinds of posted events are left waiting.
    QCoreApplication::sendPostedEvents(board(), QEvent::MetaCall);
    EXPECT_EQ(toastShown("netdisconnectcannotgather"), c.standardGroup);
}

// The two "smallClass" rows differ only in the mode: as the class kind sets it the group controls
// are there, with "super" they are not.
INSTANTIATE_TEST_SUITE_P(ClassKinds, TeacherBoardGroupKindTest,
                         ::testing::Values(GroupKindCase{"1vsN", nullptr, true},
                                           GroupKindCase{"smallClass", nullptr, true},
                                           GroupKindCase{"smallClass", "super", false},
                                           GroupKindCase{"largeGroupClass", nullptr, false},
                                           GroupKindCase{"largeClass", nullptr, false},
                                           GroupKindCase{"1vs1", nullptr, false}));
