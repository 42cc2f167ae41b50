// The teacher's stage: students put on and taken off it through floating seats, who counts as on
// stage, the all-step-down button, and what the board does for users acknowledging, leaving and
// relaying their devices.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "controller/classcontroller/ClassController.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "model/UserManager.h"
#include "utils/uisettings/UISettings.h"
#include "modules/screenshare/ScreenMask.h"
#include "model/UserState.h"
#include "report/SensorsReportManager.h"
#include "view/micmutepopupview/MicMutePopupView.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// The helpers feed stream messages into the board as if a student's client had sent them, and read
// back what the board sent. A test clears the sent list right before the step it judges.
class TeacherStageTest : public TeacherBoardFixture
{
protected:
    // For "s1" the stream is named "app1_c1_s1_1"; tests that name a stream by hand rely on this
    // pattern.
    void addStudentStream(const QString &id, int streamType = 3)
    {
        const QJsonObject stream{{"api", "addStream"},   {"roomId", "c1"},          {"actorId", id},
                                 {"actorName", id},      {"actorType", "student"},  {"streamUrl", "app1_c1_" + id + "_1"},
                                 {"streamType", streamType}, {"playMode", 2},       {"streamService", "rtc"}};
        // The slot is called by name and directly, so the student's seat can be looked up as soon
        // as the helper returns. A failure here leaves the helper but not the calling test.
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection,
                                              Q_ARG(QString, QString::fromUtf8(QJsonDocument(stream).toJson()))));
    }

    // Each pair holds the command's arguments and its addressee; an empty addressee means that it
    // went to everybody.
    QList<QPair<QJsonObject, QString>> floats(const char *cmd) const
    {
        return commands("onlineDoc", QString::fromLatin1(cmd));
    }

    // The stream messages of that "api" sent so far.
    QList<QJsonObject> streamMessages(const char *api) const { return apiMessages(api); }

    // Null when that user has no floating window, which the tests use as the sign that he is back
    // in the strip.
    FloatPreviewFrame *floatingWindowOf(const char *id) const
    {
        return board()->actorsPreviewFrame()->getFloatPreviewFrameByID(QString::fromLatin1(id));
    }
};

} // namespace

// Goes up and down once and repeats either request. The window, the board's record, the message to
// the others and the step-down button must change together, and a repeated request must succeed
// without sending anything.
TEST_F(TeacherStageTest, AStudentGoesOnStageIntoAFloatingSeatAndComesBackByItsDoubleClick)
{
    joinRunningClass({"s1", "s2"});
    addStudentStream("s1");
    ASSERT_NE(board()->actorsPreviewFrame()->getActorPreviewById("s1"), nullptr);
    QPushButton *stepDown = board()->allStepDownButton();
    ASSERT_NE(stepDown, nullptr);
    EXPECT_TRUE(stepDown->isHidden());
    // The messages of the join and of the added stream are dropped, so the counts below belong to
    // the stage moves.
    sent.clear();

    EXPECT_TRUE(board()->seatUp("s1", true));
    ASSERT_NE(floatingWindowOf("s1"), nullptr);
    EXPECT_TRUE(board()->isUserOnStage("s1"));
    EXPECT_FALSE(board()->isUserOnStage("s2"));
    // The record is kept beside the window itself; both have to appear and go together.
    ASSERT_EQ(board()->floatPreviewRecords.size(), 1);
    EXPECT_EQ(board()->floatPreviewRecords.first().actorId, "s1");
    ASSERT_EQ(floats("changePreviewToFloat").size(), 1);
    EXPECT_EQ(floats("changePreviewToFloat").first().first.value("actor").toString(), "s1");
    EXPECT_FALSE(stepDown->isHidden());
    // Asking again changes nothing.
    EXPECT_TRUE(board()->seatUp("s1", true));
    // Still one: a student who is already up is answered with success and the others are not told
    // again.
    EXPECT_EQ(floats("changePreviewToFloat").size(), 1);

    // Cleared between going up and coming down, so the two directions are counted apart.
    sent.clear();
    EXPECT_TRUE(board()->seatUp("s1", false));
    EXPECT_EQ(floatingWindowOf("s1"), nullptr);
    EXPECT_FALSE(board()->isUserOnStage("s1"));
    EXPECT_TRUE(board()->floatPreviewRecords.isEmpty());
    ASSERT_EQ(floats("changeFloatToPreview").size(), 1);
    EXPECT_EQ(floats("changeFloatToPreview").first().first.value("actor").toString(), "s1");
    EXPECT_NE(board()->actorsPreviewFrame()->getActorPreviewById("s1"), nullptr) << "back in the strip";
    EXPECT_TRUE(stepDown->isHidden());
    // Off stage already: nothing more is sent.
    EXPECT_TRUE(board()->seatUp("s1", false));
    EXPECT_EQ(floats("changeFloatToPreview").size(), 1);
}

TEST_F(TeacherStageTest, TheAllStepDownButtonReturnsEveryFloatingSeat)
{
    joinRunningClass({"s1", "s2"});
    addStudentStream("s1");
    addStudentStream("s2");
    // Both students are within the limit, so the group call succeeds as a whole and leaves one
    // record for each.
    EXPECT_TRUE(board()->seatUpStudents({"s1", "s2"}, true));
    EXPECT_TRUE(board()->isUserOnStage("s1"));
    EXPECT_TRUE(board()->isUserOnStage("s2"));
    ASSERT_EQ(board()->floatPreviewRecords.size(), 2);
    QPushButton *stepDown = board()->allStepDownButton();
    ASSERT_NE(stepDown, nullptr);
    ASSERT_FALSE(stepDown->isHidden());
    sent.clear();
    stepDown->click();
    EXPECT_FALSE(board()->isUserOnStage("s1"));
    EXPECT_FALSE(board()->isUserOnStage("s2"));
    EXPECT_TRUE(board()->floatPreviewRecords.isEmpty());
    // One message per student, so two for s1 and s2; there is no single message that stands for
    // the whole group.
    EXPECT_EQ(floats("changeFloatToPreview").size(), 2);
    EXPECT_TRUE(stepDown->isHidden());
}

// A student can be on stage through the primary view as well as through a floating window. The
// test has s1 on the former and s2 on the latter and takes s1 down, which must go another way than
// closing a window.
TEST_F(TeacherStageTest, OnlyTheStudentThePrimaryViewShowsIsOnStageThere)
{
    joinRunningClass({"s1", "s2"});
    addStudentStream("s1");
    addStudentStream("s2");
    PreviewVideoHolder *seat = board()->actorsPreviewFrame()->getActorPreviewById("s1");
    ASSERT_NE(seat, nullptr);
    // Focusing the seat puts s1 on the primary view, without a floating window being made for him.
    emit board()->actorsPreviewFrame()->signal_focusPreview(seat);
    ASSERT_TRUE(board()->coreVideoShowsUser("s1"));
    EXPECT_TRUE(board()->isUserOnStage("s1"));
    EXPECT_FALSE(board()->isUserOnStage("s2"));
    // Putting the other one up does not count him as up already.
    EXPECT_TRUE(board()->seatUp("s2", true));
    EXPECT_NE(floatingWindowOf("s2"), nullptr);
    // Taking the shown one down returns the primary view to the document, through the primary
    // view's double click with its seat.
    CoreVideoFrame *core = board()->coreVideoFrame();
    ASSERT_NE(core, nullptr);
    // Taken before the step down and later compared by address alone, since the view may have let
    // go of the frame by then.
    const PreviewFrame *shown = core->previewFrame();
    ASSERT_NE(shown, nullptr);
    QSignalSpy doubleClicked(core, &CoreVideoFrame::signal_doubleClicked);
    EXPECT_TRUE(board()->seatUp("s1", false));
    EXPECT_FALSE(board()->coreVideoShowsUser("s1"));
    ASSERT_EQ(doubleClicked.count(), 1);
    // The signal must carry the very frame that was shown; a null or another seat would leave the
    // receiver without the student who is going back.
    EXPECT_EQ(doubleClicked.first().at(0).value<const PreviewFrame *>(), shown);
}

// During a share the group request fails as a whole: it returns false, puts nobody up and shows
// one tip.
TEST_F(TeacherStageTest, AGroupIsNotPutOnStageWhileTheScreenIsShared)
{
    joinRunningClass({"s1"});
    addStudentStream("s1");
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    // Drops the texts collected so far, so the single text counted below is the refusal.
    answerer->texts.clear();
    EXPECT_FALSE(board()->seatUpStudents({"s1"}, true));
    EXPECT_FALSE(board()->isUserOnStage("s1"));
    EXPECT_EQ(answerer->texts.size(), 1);
}

TEST_F(TeacherStageTest, AnAcknowledgingStudentInClassIsToldHisAuthorisationAndColour)
{
    joinRunningClass({"s1"});
    // s3 was not among the students the class started with, so what is known of him afterwards
    // comes from this acknowledgement.
    ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoinedAck", roleboardtest::memberMessage("joinAck", "s3", "student")));
    bool authorizeSync = false;
    // The second part of a sent message is its addressee: the authorisation must go to s3 himself,
    // not to the whole class.
    for (const auto &message : sent)
        authorizeSync = authorizeSync || (message.second == "s3" && message.first.contains("authorize"));
    EXPECT_TRUE(authorizeSync);
    const UserState *state = UserManager::instance()->findUserState("s3");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isOnline());
    EXPECT_TRUE(state->isJoined());
}

TEST_F(TeacherStageTest, APartialSmallClassWithdrawsAFloatingStudentBackToTheStrip)
{
    joinRunningClass({"s1"}, "smallClass");
    // Set after the join; the steps below then follow the partial mode, in which a student's
    // stream needs the teacher's authorisation.
    context()->setConfigValue("smallClassMode", "partial");
    addStudentStream("s1");
    // Floating the seat authorises the student's stream.
    emit board()->actorsPreviewFrame()->signal_changePreviewToFloat(nullptr, "s1", StreamTypeVideoAudio);
    ASSERT_TRUE(board()->authorizedStreams.contains("s1"));
    ASSERT_NE(board()->findFloatPreviewRecord("s1", StreamTypeVideoAudio), nullptr);
    sent.clear();
    // Authorising with no stream type withdraws the student: the entry, the floating record and
    // the relayed stream go, and the others are told to put the seat back.
    board()->controlUserStream("s1", StreamTypeNone);
    EXPECT_FALSE(board()->authorizedStreams.contains("s1"));
    EXPECT_EQ(board()->findFloatPreviewRecord("s1", StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(floats("changeFloatToPreview").size(), 1);
    EXPECT_FALSE(streamMessages("removeStream").isEmpty());
}

// The window is made first and its signal emitted afterwards, as the board needs both: the window
// to hold the student, the signal to authorise and record him.
TEST_F(TeacherStageTest, AnAuthorisedFloatingStudentsPlaceReachesTheWholeSmallClass)
{
    joinRunningClass({"s1", "s2"}, "smallClass");
    context()->setConfigValue("smallClassMode", "partial");
    addStudentStream("s1");
    ASSERT_NE(board()->actorsPreviewFrame()->changePreviewToFloat("s1", StreamTypeVideoAudio), nullptr);
    emit board()->actorsPreviewFrame()->signal_changePreviewToFloat(nullptr, "s1", StreamTypeVideoAudio);
    ASSERT_TRUE(board()->authorizedStreams.contains("s1"));
    ASSERT_NE(floatingWindowOf("s1"), nullptr);
    sent.clear();
    // The new place is stored in the record as given and sent once, to everybody, so that later
    // joiners and present students can work from the same rectangle.
    emit board()->actorsPreviewFrame()->signal_floatPreviewGeometryChanged("s1", StreamTypeVideoAudio,
                                                                          QRect(10, 20, 240, 180));
    const FloatPreviewRecord *record = board()->findFloatPreviewRecord("s1", StreamTypeVideoAudio);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->geometry, QRect(10, 20, 240, 180));
    const auto geometry = floats("floatPreviewGeometryChanged");
    ASSERT_EQ(geometry.size(), 1);
    EXPECT_TRUE(geometry.first().second.isEmpty()) << "sent to everybody";
    EXPECT_EQ(geometry.first().first.value("x").toInt(), 10);
    EXPECT_EQ(geometry.first().first.value("w").toInt(), 240);
}

// Three states arrive and one may pass. The sender has to be the owner of the stream, and the
// stream has to be authorised; failing either one drops the message.
TEST_F(TeacherStageTest, APartialSmallClassRelaysOnlyTheOwnersDeviceStatesOfAuthorisedStreams)
{
    joinRunningClass({"s1", "s2"}, "smallClass");
    context()->setConfigValue("smallClassMode", "partial");
    addStudentStream("s1");
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    ASSERT_TRUE(board()->authorizedStreams.contains("s1"));
    sent.clear();
    // Builds the state of one actor's stream; for "s2" the stream is "app1_c1_s2_1". The sender is
    // not part of the text but is passed separately, which is what allows the two to be compared.
    const auto state = [](const char *actor) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"actorId", actor},
                                                           {"streamUrl", QStringLiteral("app1_c1_%1_1").arg(actor)},
                                                           {"streamType", 1},
                                                           {"status", 2}})
                                     .toJson());
    };
    board()->streamDeviceStatusUpdated(state("s1"), "s2"); // forged by another student
    board()->streamDeviceStatusUpdated(state("s2"), "s2"); // not authorised
    board()->streamDeviceStatusUpdated(state("s1"), "s1");
    const QList<QJsonObject> relayed = streamMessages("updateStreamDeviceStatus");
    // One message for three calls: the first fails on its sender, the second on the missing
    // authorisation.
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_EQ(relayed.first().value("actorId").toString(), "s1");
}

TEST_F(TeacherStageTest, AStudentsRedEnvelopeScoreReachesTheTeachersPageAndACloseEndsIt)
{
    joinRunningClass({"s1"});
    WebOnlineTest *quiz = board()->webOnlineTest();
    ASSERT_NE(quiz, nullptr);
    // The names registered here are what the page is called back with, so the two kinds of report
    // can be told apart by the first argument of the signal.
    quiz->RegisterRPReportCallback("onReport");
    quiz->RegisterRpStopCallback("onStop");
    QSignalSpy page(quiz, &WebOnlineTest::signal_ReportRedPacketCallback);
    // The page receives the score and the name alone: the number 15 becomes the string "15", and
    // the student's id and the interaction's id are left out.
    emit quiz->signal_onRecievedRedPacketCmdPro(
        R"({"cmd":"reportRP","args":{"userName":"Ann","score":15,"studentId":"s1","interactionId":0}})", "1.0");
    emit quiz->signal_onRecievedRedPacketCmdPro(R"({"cmd":"closeRP","args":{}})", "1.0");
    emit quiz->signal_onRecievedRedPacketCmdPro(R"({"cmd":"other"})", "1.0");
    emit quiz->signal_onRecievedRedPacketCmdPro("not json", "1.0");
    // Four commands went in and two calls came out: the unknown command and the text that is not
    // JSON are both dropped without reaching the page.
    ASSERT_EQ(page.count(), 2);
    EXPECT_EQ(page.at(0).at(0).toString(), "onReport");
    EXPECT_EQ(page.at(0).at(1).toString(), R"({"score":"15","userName":"Ann"})");
    EXPECT_EQ(page.at(1).at(0).toString(), "onStop");
    EXPECT_EQ(page.at(1).at(1).toString(), "");
}

// Authorising comes before the stream here: the window is made when the authorised student's
// stream arrives, and from then on its place is sent to him alone.
TEST_F(TeacherStageTest, TheLinkedStudentFloatsInTheLinkUpWindowWhosePlaceGoesToHimAlone)
{
    joinRunningClass({"s1", "s2"}, "largeClass", {{"needLianMai", 1}});
    ASSERT_TRUE(TeacherClassBoard::isMixedLinkUpMode());
    context()->getClassController()->setStreamTalkEnabled(true);
    // The student has no stream yet; the authorisation is remembered, and the stream added below
    // finds it.
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    ASSERT_TRUE(board()->authorizedStreams.contains("s1"));
    sent.clear();
    addStudentStream("s1");
    FloatPreviewFrame *window = floatingWindowOf("s1");
    ASSERT_NE(window, nullptr);
    QFrame *slider = board()->sliderFrame();
    ASSERT_NE(slider, nullptr);
    // A quarter of the area's width, rounded down to a multiple of 4: 1366 gives 341 and then 340.
    // The height is three quarters of it, 255, which the rounding keeps a whole number.
    const int width = slider->width() / 4 / 4 * 4;
    EXPECT_EQ(window->size(), QSize(width, int(width * 0.75)));
    EXPECT_EQ(window->pos(), slider->mapToGlobal(QPoint(0, 0)));
    // Its place reaches the linked student only, in the document area's coordinates.
    const auto geometry = floats("floatPreviewGeometryChanged");
    ASSERT_FALSE(geometry.isEmpty());
    // Checked for each command and not just the last one, because a single one sent to another
    // student would give the place away.
    for (const auto &command : geometry) {
        EXPECT_EQ(command.second, "s1");
        EXPECT_EQ(command.first.value("actor").toString(), "s1");
        // The width that the coordinates refer to is sent along with them.
        EXPECT_EQ(command.first.value("cw").toInt(), slider->width());
    }
    // The window sits at the top left corner of the document area. On the screen that is some
    // other point, so 0 and 0 show that the place was converted.
    EXPECT_EQ(geometry.last().first.value("x").toInt(), 0);
    EXPECT_EQ(geometry.last().first.value("y").toInt(), 0);

    // The teacher ends the talk: the window goes with it.
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    EXPECT_FALSE(board()->authorizedStreams.contains("s1"));
    EXPECT_EQ(floatingWindowOf("s1"), nullptr);
}

// The arranger places the window on the screen, so it has to be told when the document area
// changes its size; the board's resize slot is what must pass that on.
TEST_F(TeacherStageTest, ArrangedFloatingSeatsFollowTheDocumentAreaAfterTheContentIsLaidOutAgain)
{
    joinRunningClass({"s1"});
    addStudentStream("s1");
    ASSERT_TRUE(board()->seatUp("s1", true));
    FloatPreviewFrame *window = floatingWindowOf("s1");
    ASSERT_NE(window, nullptr);
    FloatPreviewAutoAdjustMgr *floats = FloatPreviewAutoAdjustMgr::instance();
    // The arranger is the process's: the next test finds it off and empty.
    struct Restore {
        FloatPreviewAutoAdjustMgr *floats;
        ~Restore()
        {
            floats->setModeFlag(false);
            floats->clearFloatSeats();
        }
    } restore{floats};
    QFrame *slider = board()->sliderFrame();
    ASSERT_NE(slider, nullptr);
    // Worked out anew on each call, since the area is resized between the two comparisons.
    const auto stage = [slider] { return QRect(slider->mapToGlobal(QPoint(0, 0)), slider->size()); };
    // The arranger learns of the present seats before it is switched on; the assertion that
    // follows checks that it has placed this one.
    floats->refreshLayouts();
    floats->setIsAutoAdjustOn(true);
    // A single seat fills the whole document area.
    ASSERT_EQ(window->geometry(), stage());
    // Both sides change, by 120 and by 90, so a window that followed in one direction alone would
    // be noticed.
    slider->setFixedSize(slider->width() - 120, slider->height() - 90);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "contentFrameResized", Qt::DirectConnection));
    EXPECT_EQ(window->geometry(), stage());
}

TEST_F(TeacherStageTest, APeersServiceChangeIsAcknowledgedAndAskedForUnlessTheClassIsOnItAlready)
{
    joinRunningClass({"s1"});
    // The class already runs on "rtc", so there is nothing to change: no acknowledgement goes out
    // and the window is not masked.
    board()->onStreamServiceChangeNotify("rtc", "a1");
    EXPECT_TRUE(streamMessages("notifyChangeStreamServiceAck").isEmpty());
    EXPECT_TRUE(!window()->screenMask() || !window()->screenMask()->isVisible());
    board()->onStreamServiceChangeNotify("zego", "a1");
    const QList<QJsonObject> acks = streamMessages("notifyChangeStreamServiceAck");
    // Exactly one, and it names the service that was asked for, so the peer can match it to his
    // request.
    ASSERT_EQ(acks.size(), 1);
    EXPECT_EQ(acks.first().value("serviceName").toString(), "zego");
    // The change is asked for with the window masked until the answer.
    ASSERT_NE(window()->screenMask(), nullptr);
}

TEST_F(TeacherStageTest, TheMicrophoneMutedPopupShowsOverItsButtonAndHidesAgain)
{
    joinRunningClass({"s1"});
    // Lives on the stack although it has a parent: it is destroyed first, at the end of the test,
    // and takes itself out of the window's children.
    QWidget anchor(window());
    anchor.setGeometry(400, 400, 40, 40);
    anchor.show();
    board()->slot_micmuted(true, "s1", &anchor);
    // The popup is made by the first call and is a child of the main window, not of the button it
    // is shown over.
    MicMutePopupView *popup = window()->findChild<MicMutePopupView *>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->userId(), "s1");
    board()->slot_micmuted(false, "s1", &anchor);
    EXPECT_FALSE(popup->isVisible());
    board()->slot_micmuted(true, "s1", &anchor);
    // Showing it again uses the hidden popup. A second one would leave two children of this type
    // in the window.
    EXPECT_EQ(window()->findChildren<MicMutePopupView *>().size(), 1) << "made once";
}

// The report comes from the process-wide stream context and not from the board's own objects; the
// toast shows that the board listens to it.
TEST_F(TeacherStageTest, TheRecordingServerOutOfReachIsToldToTheTeacher)
{
    joinRunningClass({"s1"});
    emit StreamContextSignal::instance()->signal_kmCaptureAdapterNetworkError();
    EXPECT_TRUE(toastShown("obs_failedToConnectRTMPServer"));
    emit StreamContextSignal::instance()->signal_kmCaptureAdapterNetworkResume();
}

TEST_F(TeacherStageTest, ALargeClassCapturesTheDocumentAreaUntilTheScreenIsShared)
{
    joinRunningClass({"s1"}, "largeClass");
    auto *screen = dynamic_cast<IScreenCapture *>(board()->screenCapture());
    ASSERT_NE(screen, nullptr);
    // The provider is not there right after the join, so the test runs events until it appears.
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->backupSnapshotProvider() != nullptr; }));
    WindowSnapShotProvider *backup = board()->backupSnapshotProvider();
    EXPECT_EQ(backup->attachedWidget(), board()->sliderFrame());

    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    board()->onSharedScreenUpdated(0, 0, 640, 480);
    EXPECT_FALSE(backup->isStarted());
}

TEST_F(TeacherStageTest, TheDiceOutsideTheRoomOnlyTellsTheTeacherTheNetworkIsDown)
{
    joinRunningClass({"s1", "s2"});
    // Marks the session as out of the room while the class itself goes on, which is the state in
    // which the dice may do no more than show the toast.
    context()->getRunTimeState()->setInRoom(false);
    emit NotificationCenter::instance()->signal_diceClicked();
    EXPECT_TRUE(toastShown("memberlistoffline"));
}

// Nine students are put up where eight fit, in a layout of six seats. So two thresholds are
// crossed in one call: the layout has to change on the way, and the last student has to be turned
// away.
TEST_F(TeacherStageTest, ASmallClassGroupStopsAtTheSeatLimitAndTheSixSeatLayoutMakesRoom)
{
    // The ids run from "101" to "109".
    QStringList students;
    for (int i = 1; i <= 9; ++i)
        students << QStringLiteral("10%1").arg(i);
    joinRunningClass(students, "smallClass");
    for (const QString &id : students)
        addStudentStream(id);
    auto *seats = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(board()->actorsPreviewFrame());
    ASSERT_NE(seats, nullptr);
    seats->forceSixSeatLayout();
    ASSERT_TRUE(seats->isSixSeatLayout());
    answerer->texts.clear();
    // The group call reports success although the ninth student stays down; who is really up has
    // to be asked for each one.
    EXPECT_TRUE(board()->seatUpStudents(students, true));
    int up = 0;
    for (const QString &id : students)
        up += board()->isUserOnStage(id) ? 1 : 0;
    // The eight before the limit stay up; the ninth gets the limit tip instead.
    EXPECT_EQ(up, TeacherClassBoard::maxAuthorizedStreams());
    EXPECT_FALSE(board()->isUserOnStage(students.last()));
    EXPECT_TRUE(answerer->texts.contains("Out of max student num(8)")) << answerer->texts.join('|').toStdString();
    // The six-seat layout gave way to the sixteen seats once six were up.
    EXPECT_TRUE(answerer->texts.contains(UISettings::instance()->getString("changeTo16SeatsLayout")))
        << answerer->texts.join('|').toStdString();
    EXPECT_FALSE(seats->isSixSeatLayout());
}

// Starting a share needs the primary view, so the student on it has to give way on the other
// clients too: they are told by a change of his stream, and not just by what this board shows.
TEST_F(TeacherStageTest, AShareSendsTheStudentOnThePrimaryViewBackToHisSeatEverywhere)
{
    joinRunningClass({"s1"});
    addStudentStream("s1");
    PreviewVideoHolder *seat = board()->actorsPreviewFrame()->getActorPreviewById("s1");
    ASSERT_NE(seat, nullptr);
    emit board()->actorsPreviewFrame()->signal_focusPreview(seat);
    ASSERT_TRUE(board()->coreVideoShowsUser("s1"));
    // Focusing the seat may have sent changes of its own; they are dropped so that just the
    // share's are looked at.
    sent.clear();
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    bool backToSeat = false;
    // Any one matching change is enough. The mode is compared as the string "2".
    for (const QJsonObject &change : streamMessages("changeStream"))
        backToSeat = backToSeat || (change.value("streamUrl") == "app1_c1_s1_1" && change.value("playMode") == "2");
    EXPECT_TRUE(backToSeat);
    EXPECT_FALSE(board()->coreVideoShowsUser("s1"));
}

// Walks one student from the strip to a floating window and puts another on the primary view, and
// asks at each step where a reward would play. It has to be the widget the class sees him in at
// that moment.
TEST_F(TeacherStageTest, ARewardFindsTheFloatingSeatThenThePrimaryViewThenTheStrip)
{
    joinRunningClass({"s1", "s2"});
    addStudentStream("s1");
    addStudentStream("s2");
    ActorsPreviewFrame *seats = board()->actorsPreviewFrame();
    PreviewVideoHolder *inStrip = seats->getActorPreviewById("s2");
    ASSERT_NE(inStrip, nullptr);
    // Nothing is floating or focused yet, so the seat in the strip is what is left.
    EXPECT_EQ(ClassRewardPlayer::findSeatOfCurrentBoard("s2"), inStrip->previewFrame());
    EXPECT_EQ(board()->findCoreVideoHolder("s2"), nullptr);

    EXPECT_TRUE(board()->seatUp("s2", true));
    FloatPreviewFrame *floating = floatingWindowOf("s2");
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(floating->seatWidget(), nullptr);
    // The seat inside the floating window is meant, not the window around it.
    EXPECT_EQ(ClassRewardPlayer::findSeatOfCurrentBoard("s2"), floating->seatWidget());

    // Puts s1 on the primary view while s2 keeps floating, so the two places are filled by
    // different students and cannot be mixed up unnoticed.
    emit seats->signal_focusPreview(seats->getActorPreviewById("s1"));
    ASSERT_TRUE(board()->coreVideoShowsUser("s1"));
    CoreVideoFrame *core = board()->findCoreVideoHolder("s1");
    ASSERT_EQ(core, board()->coreVideoFrame());
    ASSERT_NE(core->previewFrame(), nullptr);
    EXPECT_EQ(ClassRewardPlayer::findSeatOfCurrentBoard("s1"), core->previewFrame());
    EXPECT_EQ(board()->findCoreVideoHolder("s2"), nullptr);
    // An id without a seat gives null, so whoever calls this has to be ready for it.
    EXPECT_EQ(ClassRewardPlayer::findSeatOfCurrentBoard("nobody"), nullptr);
}

TEST_F(TeacherStageTest, TheNetworksReturnTellsEveryoneTheCoursewareHolderAndTheTimer)
{
    joinRunningClass({"s1"});
    emit NotificationCenter::instance()->signal_networkReconnected();
    // Both go to everyone: whoever missed a hand-over or the timer while the session was down.
    const auto authorisations = commands("authorizeCoursware", QStringLiteral("change"));
    ASSERT_EQ(authorisations.size(), 1);
    // An empty addressee stands for everyone.
    EXPECT_EQ(authorisations[0].second, QString());
    const auto timers = commands("timer", QStringLiteral("close"));
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0].second, QString());
}

// The order of the messages is the point: a device state that arrives before the stream it belongs
// to has nothing to refer to, and a student allowed to publish early would do so before the others
// know of the stream.
TEST_F(TeacherStageTest, APartialSmallClassRelaysAStudentsStreamAndItsDevicesBeforeAuthorisingIt)
{
    struct Case
    {
        const char *student;
        StreamType authorised;
        int relayedPlayMode; // how the other clients play the relayed stream
    };
    // A stream with sound alone is relayed with play mode 3; the two with a picture go into a seat
    // with play mode 2.
    const Case cases[] = {{"s1", StreamTypeAudio, 3}, {"s2", StreamTypeVideoAudio, 2}, {"s3", StreamTypeVideo, 2}};
    joinRunningClass({"s1", "s2", "s3"}, "smallClass");
    context()->setConfigValue("smallClassMode", "partial");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.student);
        addStudentStream(c.student);
        sent.clear();
        board()->controlUserStream(c.student, c.authorised);
        // The sent messages are reduced to the names of their kinds, in the order they went out,
        // so the comparison covers order, number and completeness at once.
        QStringList apis;
        for (const auto &message : sent)
            apis << QJsonDocument::fromJson(message.first.toUtf8()).object().value("api").toString();
        // The relay exists before its device states, and both before the student may publish.
        EXPECT_EQ(apis, (QStringList{"addStream", "updateStreamDeviceStatus", "updateStreamDeviceStatus",
                                     "authorizeStream"}));
        const QList<QJsonObject> relayed = streamMessages("addStream");
        ASSERT_EQ(relayed.size(), 1);
        // Read through a QVariant, which accepts the mode both as a number and as a string.
        EXPECT_EQ(relayed.first().value("playMode").toVariant().toInt(), c.relayedPlayMode);
        EXPECT_EQ(relayed.first().value("actorId").toString(), c.student);
        const QList<QJsonObject> granted = streamMessages("authorizeStream");
        ASSERT_EQ(granted.size(), 1);
        EXPECT_EQ(granted.first().value("streamType").toInt(), int(c.authorised));
        EXPECT_EQ(granted.first().value("prompt").toInt(), 0);
        // What the board remembers is the type that was granted, not the type of the stream the
        // student had announced.
        EXPECT_EQ(board()->authorizedStreams.value(c.student), c.authorised);
    }
}

TEST_F(TeacherStageTest, APartialSmallClassAuthorisesAtMostEightStudents)
{
    QStringList students;
    for (int i = 1; i <= 9; ++i)
        students << QStringLiteral("s%1").arg(i);
    joinRunningClass(students, "smallClass");
    context()->setConfigValue("smallClassMode", "partial");
    for (const QString &id : students)
        addStudentStream(id);
    // Fills the eight places; s9, the last of the nine, has announced his stream but is left out.
    for (int i = 0; i < 8; ++i)
        board()->controlUserStream(students[i], StreamTypeVideoAudio);
    ASSERT_EQ(board()->authorizedStreams.size(), 8);
    // The limit already shows in the question, before an attempt is made.
    EXPECT_FALSE(board()->canAuthorizeUserStream("s9"));

    sent.clear();
    answerer->texts.clear();
    QSignalSpy accepted(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept);
    // The refused attempt has to leave no trace of s9 with the others, show one tip, and still
    // answer the asking side.
    board()->controlUserStream("s9", StreamTypeVideoAudio);
    // Nothing of s9's stream goes out (the tip's own loop lets unrelated messages through).
    for (const char *api : {"authorizeStream", "addStream", "updateStreamDeviceStatus"}) {
        for (const QJsonObject &message : streamMessages(api))
            EXPECT_NE(message.value("actorId").toString(), "s9") << api;
    }
    EXPECT_FALSE(board()->authorizedStreams.contains("s9"));
    EXPECT_EQ(answerer->texts, QStringList{"Out of max student num(8)"});
    // A refusal is announced as an answer too, with no stream type; a caller waiting for the
    // decision on s9 would otherwise not learn of it.
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toString(), "s9");
    EXPECT_EQ(accepted.at(0).at(1).value<StreamType>(), StreamTypeNone);

    // A place set free is taken again.
    board()->controlUserStream("s1", StreamTypeNone);
    board()->controlUserStream("s9", StreamTypeVideoAudio);
    EXPECT_TRUE(board()->authorizedStreams.contains("s9"));
}

namespace {

// One kind of class with the answer expected for a student in it. The teacher's own answer is no
// in each case and therefore has no field.
struct SeatAuthorisationCase
{
    const char *name;
    const char *category;
    const char *smallClassMode;
    bool linkUp;              // the class's "needLianMai"
    bool studentAuthorisable; // whether floating or flipping a student's seat authorises him
};

// Builds on the stage fixture, so the parameterised test has the same helpers at hand.
class TeacherSeatAuthorisation : public TeacherStageTest, public ::testing::WithParamInterface<SeatAuthorisationCase>
{
};

} // namespace

TEST_P(TeacherSeatAuthorisation, NeverAuthorisesTheTeacherHimself)
{
    const SeatAuthorisationCase &c = GetParam();
    // The link-up setting is handed over with the join, while the small class mode is set
    // afterwards; an empty mode stands for the classes it does not concern.
    const QJsonObject extra = c.linkUp ? QJsonObject{{"needLianMai", 1}} : QJsonObject{};
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, c.category, extra));
    context()->setConfigValue("smallClassMode", c.smallClassMode);
    EXPECT_FALSE(board()->canAuthorizeUserStream(context()->getCurrentUser()->getId()));
    EXPECT_EQ(board()->canAuthorizeUserStream("s1"), c.studentAuthorisable);
}

// Authorising needs either a small class in partial mode or a large class with link-up. The two
// remaining cases have neither, which is why a student cannot be authorised there.
INSTANTIATE_TEST_SUITE_P(
    ClassKinds, TeacherSeatAuthorisation,
    ::testing::Values(SeatAuthorisationCase{"PartialSmallClass", "smallClass", "partial", false, true},
                      SeatAuthorisationCase{"LinkUpLargeClass", "largeClass", "", true, true},
                      SeatAuthorisationCase{"LargeClass", "largeClass", "", false, false},
                      SeatAuthorisationCase{"GroupClass", "1vsN", "", false, false}),
    [](const ::testing::TestParamInfo<SeatAuthorisationCase> &info) { return std::string(info.param.name); });

// Three students are invited in turn in the same class. The prompt asks a student whether he wants
// to join, so it is 0 where he has asked himself by raising his hand, and also for a trial.
TEST_F(TeacherStageTest, ALargeClassInvitationPromptsUnlessTheHandIsUpOrTheLinkUpIsATrial)
{
    struct Case
    {
        const char *student;
        bool handUp;
        const char *testLianMai;
        int prompt;
    };
    const Case cases[] = {{"s1", false, "", 1}, {"s2", true, "", 0}, {"s3", false, "true", 0}};
    joinRunningClass({"s1", "s2", "s3"}, "largeClass");
    context()->getClassController()->setStreamTalkEnabled(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.student);
        // Written in each round, so the value of one case does not carry over into the next.
        context()->setConfigValue("testLianMai", c.testLianMai);
        if (c.handUp) {
            UserState *state = UserManager::instance()->findUserState(c.student);
            ASSERT_NE(state, nullptr);
            // The raised hand is put into the user's state as the same kind of text that a command
            // would carry.
            state->applyStates(R"({"cmd":"handup","result":1})", c.student);
        }
        sent.clear();
        board()->controlUserStream(c.student, StreamTypeVideoAudio);
        QList<QJsonObject> granted;
        for (const QJsonObject &message : streamMessages("authorizeStream")) {
            // Authorising the next student also sends a withdrawal to the one before, for example
            // to s1 in the round of s2, so the messages are narrowed down to the student of this
            // round.
            if (message.value("actorId").toString() == QLatin1String(c.student))
                granted << message;
        }
        ASSERT_EQ(granted.size(), 1);
        EXPECT_EQ(granted.first().value("streamType").toInt(), int(StreamTypeVideoAudio));
        EXPECT_EQ(granted.first().value("prompt").toInt(), c.prompt);
    }
}

// The stream ends from the student's side here, not by the teacher's decision. The others still
// have to lose the relayed stream and the asking side has to hear of it, but nothing is left to
// withdraw from him.
TEST_F(TeacherStageTest, APartialSmallClassStudentsStreamGoingDropsTheRelayAndTheEntryOnly)
{
    joinRunningClass({"s1"}, "smallClass");
    context()->setConfigValue("smallClassMode", "partial");
    addStudentStream("s1");
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    ASSERT_TRUE(board()->authorizedStreams.contains("s1"));
    sent.clear();
    QSignalSpy accepted(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept);
    // The message names the stream by its URL alone; the board has to find the student it belongs
    // to by itself.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        board(), "streamRemoved", Qt::DirectConnection,
        Q_ARG(QString, QStringLiteral(R"({"api":"removeStream","streamUrl":"app1_c1_s1_1"})"))));
    EXPECT_FALSE(board()->authorizedStreams.contains("s1"));
    const QList<QJsonObject> removed = streamMessages("removeStream");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().value("streamUrl").toString(), "app1_c1_s1_1");
    // The student's stream is gone already: no withdrawal goes to him.
    EXPECT_TRUE(streamMessages("authorizeStream").isEmpty());
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toString(), "s1");
    EXPECT_EQ(accepted.at(0).at(1).value<StreamType>(), StreamTypeNone);
}

// A user id comes from the other clients: a line break in it must not split or forge a log line.
TEST_F(TeacherStageTest, UserIdsFromOtherClientsAreLoggedOnOneLine)
{
    // The part after the line break looks like the start of a log line of its own, so an id that
    // is written unchanged would show up as two lines.
    const QString id = QStringLiteral("s1\nTeacherClassBoard::forged");
    joinRunningClass({id});
    ASSERT_NE(UserManager::instance()->getUserById(id), nullptr);
    // A label that picks out the log line, with the action that writes it.
    struct Case {
        const char *label;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"TeacherClassBoard::slotMemberEnterRoom online ",
         [&] {
             // The member carries nothing but the id, which is enough for the line to be written.
             OnlineMemberItem member;
             member.userId = id;
             board()->slotMemberEnterRoom(member);
         }},
        {"TeacherClassBoard::slotMemberOffline offline ", [&] { board()->slotMemberOffline(id, false); }},
        {"TeacherClassBoard::userLeft:",
         [&] { ASSERT_TRUE(roleboardtest::deliverLeave(board(), roleboardtest::memberMessage("leave", id, "student"))); }},
    };
    // The cases run in this order on the same board: the user enters, goes offline and leaves.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so a line written by an earlier action is not counted
        // again.
        qortest::LogCapture log;
        c.act();
        const QStringList lines = log.messagesWith(QLatin1String(c.label));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
    }
}

// Another student's forged device state names its sender in the warning, on one line.
TEST_F(TeacherStageTest, AForgedDeviceStatesSenderIsLoggedOnOneLine)
{
    joinRunningClass({"s1"}, "smallClass");
    context()->setConfigValue("smallClassMode", "partial");
    addStudentStream("s1");
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    ASSERT_TRUE(board()->authorizedStreams.contains("s1"));
    const QString state = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"actorId", "s1"}, {"streamUrl", "app1_c1_s1_1"}, {"streamType", 1}, {"status", 2}})
            .toJson());
    qortest::LogCapture log;
    // The state itself is well formed and belongs to s1; it is the sender passed beside it that
    // has the line break and does not match the owner.
    board()->streamDeviceStatusUpdated(state, QStringLiteral("s2\nTeacherClassBoard::forged"));
    const QStringList lines = log.messagesWith(QStringLiteral("not the stream's owner"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
}

// The business server's refusal of a media-service change is outside text: its lines stay whole.
TEST_F(TeacherStageTest, ARefusedServiceChangesReplyIsLoggedOnOneLine)
{
    joinRunningClass({"s1"});
    qortest::LogCapture log;
    // The slot is called directly with an error number and a reply that contains a line break, in
    // place of a real answer from the server.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onChangeStreamSdkAPIFailed", Qt::DirectConnection, Q_ARG(int, 5),
                                          Q_ARG(QString, "refused\nClassBoard::forged")));
    // The refusal is logged in two places under different labels, and the reply has to be kept on
    // one line in both.
    for (const char *label : {"ClassBoard::onChangeStreamSdkAPIFailed:", "change-stream-sdk-failed:"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QLatin1String(label));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
    }
}

// There is room for one student at a time. The withdrawal must go out before the new grant, so
// that the two are not both allowed to publish in between.
TEST_F(TeacherStageTest, ALargeClassAuthorisationWithdrawsTheStudentBeforeFirst)
{
    joinRunningClass({"s1", "s2"});
    context()->getClassController()->setStreamTalkEnabled(true);
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    // The grant for s1 is dropped, so the two messages that remain are his withdrawal and the
    // grant for s2.
    sent.clear();
    board()->controlUserStream("s2", StreamTypeAudio);
    const QList<QJsonObject> grants = streamMessages("authorizeStream");
    ASSERT_EQ(grants.size(), 2);
    // The first message takes the stream away from s1 with type 0; the second gives s2 his sound
    // with type 2 and asks him first.
    EXPECT_EQ(grants[0].value("actorId").toString(), "s1");
    EXPECT_EQ(grants[0].value("streamType").toInt(), 0);
    EXPECT_EQ(grants[1].value("actorId").toString(), "s2");
    EXPECT_EQ(grants[1].value("streamType").toInt(), 2);
    EXPECT_EQ(grants[1].value("prompt").toInt(), 1);
    EXPECT_EQ(grants[1].value("version").toString(), "1.0");
    // Just s2 is left in the list, so the next change has one student to withdraw.
    EXPECT_EQ(board()->authorizedStreams.keys(), QStringList{"s2"});
}

// The counterpart of the share that a running talk refuses: here the share is on, and it is the
// talk that is turned down.
TEST_F(TeacherStageTest, NoLinkUpWhileTheScreenIsShared)
{
    joinRunningClass({"s1"});
    context()->getClassController()->setStreamTalkEnabled(true);
    // Set on the controller alone, without a real share, as the refusal depends on this state and
    // needs no capture.
    context()->getClassController()->setScreenSharing(true);
    QSignalSpy answers(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept);
    board()->controlUserStream("s1", StreamTypeVideoAudio);
    // Put back before the checks, so a failed assertion does not leave the controller marked as
    // sharing.
    context()->getClassController()->setScreenSharing(false);
    EXPECT_TRUE(toastShown("forbidLianMaiOnShareScreen"));
    // The refusal is answered with the id of s1, so the side that asked can stop waiting for him.
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.first().at(0).toString(), "s1");
    EXPECT_TRUE(streamMessages("authorizeStream").isEmpty());
    EXPECT_TRUE(board()->authorizedStreams.isEmpty());
}

// In an ended class the user still becomes known, but he is not marked as joined and nothing is
// sent to him.
TEST_F(TeacherStageTest, AJoinIntoAnEndedClassOnlyRegistersTheUser)
{
    joinClassOfStatus(3, {});
    User *user = nullptr;
    // The user is handed back through the pointer; it stays null if the join registered nobody.
    ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined", roleboardtest::memberMessage("join", "s1", "student"),
                                           &user));
    ASSERT_NE(user, nullptr);
    const UserState *state = UserManager::instance()->findUserState("s1");
    // Either no state at all or one that is not joined is right here.
    EXPECT_TRUE(!state || !state->isJoined());
    for (const auto &message : sent)
        EXPECT_NE(message.second, "s1") << message.first.toStdString();
}

TEST_F(TeacherStageTest, AStudentWithNoKnownServiceIsToldAndJoinsAsUsual)
{
    joinRunningClass({});
    // The supported services come as one text separated by semicolons, and neither of the two
    // names is one the class can use. The join itself has to go through all the same.
    ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined",
                                           roleboardtest::memberMessage("join", "s1", "student",
                                                                        {{"supportStreamServices", "foo;bar"}})));
    EXPECT_TRUE(toastShown("studentStreamServiceNotSupported"));
    const UserState *state = UserManager::instance()->findUserState("s1");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isJoined());
}

// What the analytics hear of the stage: each way on and off it, with where it was asked.
TEST_F(TeacherStageTest, StageMovesAreTrackedWithWhereTheyCameFrom)
{
    joinRunningClass({"s1"});
    addStudentStream("s1");
    // Starts after the stream was added, so the list holds the stage moves alone.
    QSignalSpy tracked(SensorsReportManager::instance(), &SensorsReportManager::signal_report);
    ASSERT_TRUE(board()->seatUp("s1", true));
    ASSERT_TRUE(board()->seatUp("s1", false));
    ASSERT_TRUE(board()->seatUp("s1", true));
    // The student is up again at this point, so the button's slot has somebody to take down.
    board()->slot_allStepDown();
    QStringList events;
    for (const QList<QVariant> &call : tracked) {
        // The first argument is the event's name and the second its properties. A QVariantMap is
        // sorted by key, so the joined text is the same on each run.
        const QVariantMap properties = call[1].toMap();
        QString line = call[0].toString();
        for (auto it = properties.begin(); it != properties.end(); ++it)
            line += " " + it.key() + "=" + it.value().toString();
        events << line;
    }
    // Four moves give four events. Moves of a single student say that they came from the student
    // list; taking everybody down is one event without properties and adds none for the student it
    // takes down.
    EXPECT_EQ(events, (QStringList{"PC_Onstage_Click onstage_type=onstage_student_list",
                                   "PC_Offstage_Click offstage_type=offstage_student_list",
                                   "PC_Onstage_Click onstage_type=onstage_student_list", "PC_Offstage_All_Click"}));
}
