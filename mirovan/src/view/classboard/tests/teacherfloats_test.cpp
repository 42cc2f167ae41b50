// The teacher's floating seats as the students are told of them, and the primary view.
#include "TeacherBoardFixture.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/classcontroller/ClassController.h"
#include "model/UserManager.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "utils/uisettings/UISettings.h"
#include "view/common/autolayout/AutoLayoutView.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// The tests act as the teacher moving seats: they emit the preview frame's signals, or call the
// board's own methods, and then look at two results, the board's float records and the messages
// collected in sent. A message pairs a JSON payload with a receiver id, and an empty receiver
// stands for the whole class. The list grows until a test clears it, so a test that counts
// messages clears it after its preparation. The signals take effect before emit returns, which is
// why the checks follow at once. The class kind given at the join decides which messages go out
// and what they carry.
class TeacherFloatsTest : public TeacherBoardFixture
{
protected:
    // Narrows the sent messages to one command of the onlineDoc group, oldest first, so an index
    // in the result tells which step caused the message. In each pair, first is the payload and
    // second the receiver.
    QList<QPair<QJsonObject, QString>> floats(const char *cmd) const
    {
        return commands("onlineDoc", QString::fromLatin1(cmd));
    }
    // Goes through the preview frame's signal, so the board's connection to it is covered as well
    // as the slot. The holder is null because the user id and stream type are enough to name the
    // seat.
    void floatSeat(const char *id, StreamType type = StreamTypeVideoAudio)
    {
        emit board()->actorsPreviewFrame()->signal_changePreviewToFloat(nullptr, QString::fromLatin1(id), type);
    }
};

} // namespace

TEST_F(TeacherFloatsTest, FloatingASeatTwiceKeepsOneRecordAndAnnouncesItEachTime)
{
    joinRunningClass({"s1", "s2"});
    ASSERT_NE(board()->actorsPreviewFrame(), nullptr);
    floatSeat("s1");
    floatSeat("s1");
    // The record belongs to the pair of user id and stream type, so floating s1 twice leaves one
    // record, while the message still goes out twice.
    ASSERT_EQ(board()->floatPreviewRecords.size(), 1);
    const auto announced = floats("changePreviewToFloat");
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced[0].first.value("actor").toString(), "s1");
    EXPECT_EQ(announced[0].first.value("st").toInt(), int(StreamTypeVideoAudio));
    // An ordinary class leaves muteAudio empty, which is neither "true" nor "false"; the super
    // small class below fills it in.
    EXPECT_EQ(announced[0].first.value("muteAudio").toString(), "");
    EXPECT_TRUE(announced[0].second.isEmpty());
    ASSERT_NE(board()->autoLayoutView(), nullptr);
    EXPECT_TRUE(board()->autoLayoutView()->isVisible());
}

TEST_F(TeacherFloatsTest, AStudentAskingForASeatGetsItsStateAloneAndAnUnreportedGeometryIsEmpty)
{
    joinRunningClass({"s1", "s2"});
    floatSeat("s1");
    // Drops the announcement to the whole class that floating s1 has just caused, so the single
    // message counted below can only be the answer to s2.
    sent.clear();
    // The first argument names the seat asked about and the last one the asker, who alone receives
    // the answer.
    board()->requestStreamGeometry("s1", StreamTypeVideoAudio, "url", "s2");
    // A seat that never floated is not answered; the asker of a floating one is.
    board()->requestStreamGeometry("s2", StreamTypeVideoAudio, "url", "s2");
    const auto announced = floats("changePreviewToFloat");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0].second, "s2");
    const auto geometry = floats("floatPreviewGeometryChanged");
    ASSERT_EQ(geometry.size(), 1);
    EXPECT_EQ(geometry[0].second, "s2");
    // No geometry has been reported yet, so the answer carries the values of default-built Qt
    // types: an empty QRect has width 0, while an empty QSize has -1 for both width and height. A
    // receiver can therefore tell an unknown content size by cw and ch being negative.
    EXPECT_EQ(geometry[0].first.value("w").toInt(), 0);
    EXPECT_EQ(geometry[0].first.value("cw").toInt(), -1);
    EXPECT_EQ(geometry[0].first.value("ch").toInt(), -1);
    EXPECT_EQ(geometry[0].first.value("floatPreviewSize").toInt(), 1);

    // A moved seat is stored and its place sent to everybody with the content size.
    sent.clear();
    emit board()->actorsPreviewFrame()->signal_floatPreviewGeometryChanged("s1", StreamTypeVideoAudio,
                                                                           QRect(10, 20, 160, 120));
    // The lookup needs both the id and the stream type. The pointer leads into the board's own
    // records, so it is read here before any further step changes them.
    const FloatPreviewRecord *record = board()->findFloatPreviewRecord("s1", StreamTypeVideoAudio);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->geometry, QRect(10, 20, 160, 120));
    // The rectangle means little without the area it was measured in, so the slider frame's size
    // is stored beside it and sent as cw and ch along with x, here 10.
    EXPECT_EQ(record->contentSize, board()->sliderFrame()->size());
    const auto moved = floats("floatPreviewGeometryChanged");
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(moved[0].second.isEmpty());
    EXPECT_EQ(moved[0].first.value("x").toInt(), 10);
    EXPECT_EQ(moved[0].first.value("cw").toInt(), board()->sliderFrame()->width());
}

TEST_F(TeacherFloatsTest, TheLastSeatComingBackHidesTheLayoutSwitch)
{
    joinRunningClass({"s1", "s2"});
    floatSeat("s1");
    floatSeat("s2");
    emit board()->actorsPreviewFrame()->signal_changeFloatToPreview("s1", StreamTypeVideoAudio);
    // One of the two seats is still floating, so the switch has to stay; it goes only when the
    // last record is removed.
    ASSERT_TRUE(board()->autoLayoutView()->isVisible());
    emit board()->actorsPreviewFrame()->signal_changeFloatToPreview("s2", StreamTypeVideoAudio);
    EXPECT_TRUE(board()->floatPreviewRecords.isEmpty());
    EXPECT_FALSE(board()->autoLayoutView()->isVisible());
    const auto back = floats("changeFloatToPreview");
    // Each return is announced by itself, including the last one that also hides the switch, so
    // index 1 belongs to s2.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].first.value("actor").toString(), "s2");
}

TEST_F(TeacherFloatsTest, ASeatFloatedAfterTheResetBringsNoLayoutSwitchBack)
{
    joinRunningClass({"s1"});
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
    // without touching a dangling pointer.
    QPointer<AutoLayoutView> view = board()->autoLayoutView();
    ASSERT_NE(view, nullptr);
    board()->reset();
    // Objects released with deleteLater die only when their deferred delete event is handled. The
    // test runs no event loop at this point, so it delivers those events itself; the null receiver
    // means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view.isNull());
    // The slot is called directly rather than through floatSeat, so the outcome does not hang on
    // the preview frame or its connections after the reset. Floating must cope with the view being
    // gone and must not create another.
    board()->slot_changePreviewToFloat(nullptr, QStringLiteral("s1"), StreamTypeVideoAudio);
    EXPECT_EQ(board()->autoLayoutView(), nullptr);
}

TEST_F(TeacherFloatsTest, TheAutomaticArrangementListsTheFloatingSeats)
{
    joinRunningClass({"s1", "s2"});
    floatSeat("s1");
    sent.clear();
    emit NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(true);
    EXPECT_EQ(board()->floatPreviewLayoutMode(), 1);
    floatSeat("s2");
    const auto modes = floats("floatPreviewLayoutMode");
    // Switching the arrangement on sends the seats floating at that moment, "s1"; floating s2
    // while it is on sends the list again as "s1;s2", in the order of floating and parted by
    // semicolons.
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0].first.value("seats").toString(), "s1");
    EXPECT_EQ(modes[1].first.value("seats").toString(), "s1;s2");
    emit NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(false);
    ASSERT_EQ(floats("floatPreviewLayoutMode").size(), 3);
    // Switching off sends a third message with an empty list although both seats still float: the
    // list names the seats under automatic arrangement, not the records. Index 2 is right because
    // sent was not cleared in between.
    EXPECT_EQ(floats("floatPreviewLayoutMode")[2].first.value("seats").toString(), "");
}

TEST_F(TeacherFloatsTest, AJoiningStudentLearnsTheLayoutAndTheFloatingSeats)
{
    joinRunningClass({"s1"});
    floatSeat("s1");
    sent.clear();
    ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined", roleboardtest::memberMessage("join", "s2", "student")));
    const auto modes = floats("floatPreviewLayoutMode");
    // The layout message reaches the newcomer although this test never switches the automatic
    // arrangement on. Both messages go to s2 alone, so s1, who already knows the state, hears
    // nothing new.
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0].second, "s2");
    const auto lists = commands("floatstream", QStringLiteral("floatPreviewList"));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, "s2");
    EXPECT_EQ(lists[0].first.value("seats").toString(), "s1");
}

TEST_F(TeacherFloatsTest, AStudentJoiningBeforeTheStartLearnsTheFloatingSeatsToo)
{
    joinClassOfStatus(1, {"s1"});
    DefaultImSession::instance()->classStarted(false);
    floatSeat("s1");
    // Makes sure that floating is announced before the start too; otherwise the list checked below
    // could be missing for a different reason.
    ASSERT_EQ(floats("changePreviewToFloat").size(), 1);
    sent.clear();
    ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined", roleboardtest::memberMessage("join", "s2", "student")));
    const auto lists = commands("floatstream", QStringLiteral("floatPreviewList"));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, "s2");
    EXPECT_EQ(lists[0].first.value("seats").toString(), "s1");
}

TEST_F(TeacherFloatsTest, ASuperSmallClassMutesTheStudentsReturningSeatOnly)
{
    joinRunningClass({"s1"}, "smallClass");
    // The mode is set after the join and still counts for the next float, so it is not fixed at
    // the time of joining.
    context()->setConfigValue(QStringLiteral("smallClassMode"), QStringLiteral("super"));
    floatSeat("s1");
    floatSeat("u1");
    emit board()->actorsPreviewFrame()->signal_changeFloatToPreview("s1", StreamTypeVideoAudio);
    const auto out = floats("changePreviewToFloat");
    ASSERT_EQ(out.size(), 2);
    // Three outcomes are told apart: the student s1 floats with "false", the teacher's own seat u1
    // floats with an empty value, and s1 coming back carries "true". The mute is thus tied to the
    // return of a student's seat.
    EXPECT_EQ(out[0].first.value("muteAudio").toString(), "false");
    EXPECT_EQ(out[1].first.value("muteAudio").toString(), "");
    const auto back = floats("changeFloatToPreview");
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].first.value("muteAudio").toString(), "true");
}

TEST_F(TeacherFloatsTest, ALargeClassSendsNoFloatingSeats)
{
    joinRunningClass({"s1"}, "largeClass");
    floatSeat("s1");
    emit board()->actorsPreviewFrame()->signal_floatPreviewGeometryChanged("s1", StreamTypeVideoAudio, QRect(1, 2, 3, 4));
    // Neither the float nor the later move is sent, although the same two signals produce messages
    // in the classes above.
    EXPECT_TRUE(floats("changePreviewToFloat").isEmpty());
    EXPECT_TRUE(floats("floatPreviewGeometryChanged").isEmpty());
}

TEST_F(TeacherFloatsTest, InALargeClassTheTeachersOwnDroppedSeatTakesThePrimaryViewInstead)
{
    joinRunningClass({"s1"}, "largeClass");
    ActorsPreviewFrame *seats = board()->actorsPreviewFrame();
    ASSERT_NE(seats, nullptr);
    // The own seat comes with the camera, once the media room is entered.
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->selfPreviewHolder() != nullptr; }, 20000));
    // Creates the floating frame first, as a drag would have done by the time of the drop. Without
    // it the check that the frame is gone after the signal would pass without proving anything.
    ASSERT_NE(seats->changePreviewToFloat("u1", StreamTypeVideoAudio), nullptr);
    // The content's places as a restored content leaves them: the screen and the camera.
    ClassController *controller = context()->getClassController();
    controller->setLargeClassStreamId(controller->getScreenStreamId());
    controller->setSecondStreamId(controller->getCameraStreamId());
    sent.clear();
    emit seats->signal_changePreviewToFloat(board()->selfPreviewHolder(), "u1", StreamTypeVideoAudio);
    EXPECT_EQ(seats->getFloatPreviewFrameByID("u1"), nullptr);
    EXPECT_TRUE(board()->floatPreviewRecords.isEmpty());
    EXPECT_TRUE(board()->coreVideoShowsUser("u1"));
    // The class's live picture shows the camera in the screen's place and nothing in the camera's.
    const QList<QJsonObject> announced = apiMessages("addStream");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().value("streamUrl").toString(), controller->getStreamId7());
    EXPECT_EQ(announced.first().value("screenStreamUrl").toString(), "");
    EXPECT_EQ(announced.first().value("teacherStreamUrl").toString(), controller->getCameraStreamId());
    // The camera has moved from the second place to the large one: before the drop the pair was
    // screen and camera, now it is camera and empty. The announcement above must agree with this
    // state.
    EXPECT_EQ(controller->getLargeClassStreamId(), controller->getCameraStreamId());
    EXPECT_EQ(controller->getSecondStreamId(), "");
}

TEST_F(TeacherFloatsTest, TheMixedLinkUpSendsOnlyTheFloatingSeatsPlace)
{
    joinRunningClass({"s1"}, "largeClass", {{"needLianMai", 1}});
    ASSERT_TRUE(TeacherClassBoard::isMixedLinkUpMode());
    // The sending methods are called directly, so what is tested is their own filter by class
    // kind. Unlike the plain large class, this mode lets the geometry through, to the receiver s1,
    // while the float itself stays unsent.
    board()->sendChangePreviewToFloat("s1", StreamTypeVideoAudio, QString());
    board()->sendFloatPreviewGeometry("s1", StreamTypeVideoAudio, QRect(1, 2, 3, 4), QSize(100, 80), "s1", 0);
    EXPECT_TRUE(floats("changePreviewToFloat").isEmpty());
    ASSERT_EQ(floats("floatPreviewGeometryChanged").size(), 1);
    EXPECT_EQ(floats("floatPreviewGeometryChanged")[0].second, "s1");
}

TEST_F(TeacherFloatsTest, ASeatGoesToThePrimaryViewButNotWhileTheScreenIsShared)
{
    joinRunningClass({"s1"});
    const QJsonObject stream{{"api", "addStream"},  {"roomId", "c1"},   {"actorId", "s1"},
                             {"actorName", "s1"},   {"actorType", "student"}, {"streamUrl", "app1_c1_s1_1"},
                             {"streamType", 3},     {"playMode", 2},    {"streamService", "rtc"}};
    // Direct connection runs the slot before the call returns, so the seat can be looked up on the
    // next line. The call returns false if no method of that name and argument exists, which the
    // assertion catches.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, QString::fromUtf8(QJsonDocument(stream).toJson()))));
    PreviewVideoHolder *seat = board()->actorsPreviewFrame()->getActorPreviewById("s1");
    ASSERT_NE(seat, nullptr);
    sent.clear();
    emit board()->actorsPreviewFrame()->signal_focusPreview(seat);
    EXPECT_TRUE(board()->coreVideoShowsUser("s1"));
    // The class is told that the student's stream plays in the primary view now.
    bool announced = false;
    // Other messages may be sent along with this one, so the loop looks for one that matches in
    // all fields. The playMode must be the string "1": a JSON number 1 would not compare equal,
    // even though the stream came in with the number 2.
    for (const auto &message : sent) {
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        announced = announced || (json.value("api") == "changeStream" && json.value("streamUrl") == "app1_c1_s1_1" &&
                                  json.value("playMode") == "1" && message.second.isEmpty());
    }
    EXPECT_TRUE(announced);
    // The double click on the primary view sends it back to its seat.
    QMetaObject::invokeMethod(board(), "doubleClickedPreview", Qt::DirectConnection,
                              Q_ARG(const PreviewFrame *, nullptr));
    EXPECT_FALSE(board()->coreVideoShowsUser("s1"));

    // While the screen is shared the seat stays where it is, with a tip.
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    // Forgets the texts shown while sharing was being started, so the exact comparison below sees
    // just the tip.
    answerer->texts.clear();
    // The seat is looked up again instead of reusing the earlier pointer, as the trip to the
    // primary view and back gives no promise that the same holder is still there.
    seat = board()->actorsPreviewFrame()->getActorPreviewById("s1");
    ASSERT_NE(seat, nullptr);
    emit board()->actorsPreviewFrame()->signal_focusPreview(seat);
    EXPECT_FALSE(board()->coreVideoShowsUser("s1"));
    EXPECT_EQ(answerer->texts,
              QStringList{UISettings::instance()->getString(QStringLiteral("ShareScreenOnPlatformTipsText"))});
}
