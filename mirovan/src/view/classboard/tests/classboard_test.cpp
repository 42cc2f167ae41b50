// The class board inside a started client (offscreen, the "rtc" media engine in this process):
// its join of the signalling and media rooms, the streams it is told about, the class status it
// joins with and its leave.
#include "view/tests/MainWindowFixture.h"

#include "TestSupport.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/StreamSessionMemento.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "media/engine/MediaEngine.h"
#include "media/qormedia/QorMediaSdkJournal.h"
#include "model/UserManager.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "model/UserState.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/classboard/ClassBoard.h"
#include "view/classboard/tests/RoleBoardSupport.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/common/ToastTipManager.h"
#include "view/common/toasttip/TipBarBase.h"
#include "view/common/CommonBubbleTips.h"
#include "modules/performance/PerformanceCenter.h"
#include "modules/screenshare/ScreenMask.h"
#include "utils/uisettings/UISettings.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "mirovan/ReportBeacons.h"
#include "report/SensorsReportManager.h"
#include "report/modules/ReportNetQuality.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "view/common/toasttip/ManualToastAction.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace mainwindowtest;

namespace {

// Asks the in-process media engine for the frame last rendered into that window and decodes the
// user id from its pattern. A frame without a valid pattern gives a null string, so a caller polls
// this through waitUntil: the first picture may come some time after the seat exists.
QString userShownIn(WId window)
{
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

// Builds the signalling text that the board's stream slots take, always for room "c1". The stream
// URL is derived from the actor id: "s1" gives "app1_c1_s1_1". As the tests below show, playMode 2
// asks for a seat, 1 for the core video and 3 for sound only. An empty actorName falls back to the
// id.
QString addStream(const QString &actorId, const QString &actorType, int playMode, int streamType = 3,
                  const QString &actorName = QString(), const QString &service = QStringLiteral("rtc"))
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", actorId},
                              {"actorName", actorName.isEmpty() ? actorId : actorName},
                              {"actorType", actorType},
                              {"streamUrl", QStringLiteral("app1_c1_%1_1").arg(actorId)},
                              {"streamType", streamType},
                              {"playMode", playMode},
                              {"streamService", service}};
    // The compact form puts no blanks after the colons. One test relies on it when it replaces
    // "playMode":2 textually with its string form.
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Gives the URL that addStream puts into its message for the same actor. The two patterns must
// stay equal: findPlayerEntry and the streamRemoved texts look players up by this URL.
QString streamUrlOf(const QString &actorId)
{
    return QStringLiteral("app1_c1_%1_1").arg(actorId);
}

// Brings a client up to a joined class and hands out its board. A test that joins several times in
// a loop ends each round with stopClient() and fresh(), so that the next round starts with no
// joined class and no toast, log or room state of the last one.
class ClassBoardTest : public MainWindowFixture
{
protected:
    // Looked up anew on each call and null while there is no window or no classroom page. The page
    // owns the board, so a pointer kept by a test ends with stopClient() or destroyClassRoomPage()
    // and has to be fetched again after the next join.
    ClassBoard *board() const
    {
        return window() && window()->classRoomPage() ? window()->classRoomPage()->classBoard() : nullptr;
    }

    // A joined class of that kind and status for a user of that type.
    void joinClass(const QString &userType, const char *category = "1vsN", int status = 2)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", userType);
        enterClassWithReply(status, category);
        // A fatal assertion in this void helper returns from the helper only and marks the test as
        // failed. A caller that must not go on after it wraps the call in ASSERT_NO_FATAL_FAILURE,
        // as the experience lesson tests do.
        ASSERT_TRUE(joinAndWait());
        ASSERT_NE(board(), nullptr);
    }

    // A teacher joined to a not yet started experience lesson of one to many.
    void joinExperienceLesson()
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
        // The category is given twice, in the join reply and in the entry's JSON, so that the
        // class is one to many both before and after the reply is taken over.
        join->joinReply.category = QStringLiteral("1vsN");
        QJsonObject entryJson = classJson(QStringLiteral("c1"), 1);
        entryJson.insert("category", "1vsN");
        // This value is what makes the entry an experience lesson; the check of
        // isExperienceLesson() after the join proves that it survived the join reply. The status
        // given to classJson above is 1, a class not yet started.
        entryJson.insert("lessonType", 2);
        enterClass(entryJson);
        ASSERT_TRUE(joinAndWait());
        ASSERT_TRUE(context()->getCurrentClass()->isExperienceLesson());
    }

    // Calls a slot of the board by its name, which also reaches slots that are not public. The
    // direct connection runs it before send returns, so a test may check synchronous effects on
    // the next line. invokeMethod returns false when no slot has that name and one QString
    // parameter, so a renamed slot fails here and isn't skipped silently.
    void send(const char *slot, const QString &text)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), slot, Qt::DirectConnection, Q_ARG(QString, text)));
    }

    // Lets every timer of 1 ms that is already due run: the board posts its next join steps so.
    void afterPostedSteps()
    {
        bool done = false;
        // With 5 ms this timer falls due after the 1 ms timers that were started before it, and
        // waitUntil keeps the event loop running until it fires. Tests use it before they check
        // that something did not happen, where there is no event to wait for.
        QTimer::singleShot(5, [&] { done = true; });
        ASSERT_TRUE(qortest::waitUntil([&] { return done; }));
    }
};

} // namespace

// Follows the teacher's camera through the whole chain: the capture starts, the board's own holder
// names it as its source, the capture publishes under the id the controller gives out, and the
// seat's window shows its picture. Each link is checked on its own, so a failure tells where the
// chain broke.
TEST_F(ClassBoardTest, JoinedBoardEntersTheMediaRoomAndPublishesTheCameraIntoItsOwnSeat)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    // joinAndWait covers the join of the class; the media room and the capture follow later
    // through the event loop. The preview holder and the publishing state are therefore read only
    // after this wait.
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    EXPECT_TRUE(b->isReady());
    EXPECT_TRUE(StreamSession::instance()->isInStreamRoom());
    PreviewVideoHolder *own = b->selfPreviewHolder();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->sourceType(), VideoSourceLocalCamera);
    EXPECT_EQ(own->actorId(), "u1");
    // Source type and actor id alone could be right with a second capture behind them. Comparing
    // the objects makes sure that the seat shows the very capture that is published.
    EXPECT_EQ(own->videoSource(), b->cameraCapture());
    const QString streamId = context()->getClassController()->getCameraStreamId();
    EXPECT_TRUE(b->cameraCapture()->isPublishingStream(streamId)) << streamId.toStdString();
    // The seat shows the local camera's own picture.
    const WId seat = own->previewFrame()->renderWindow()->winId();
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat) == "u1"; }, 10000));
    // The whole welcome mask is gone once the join went on.
    EXPECT_TRUE(b->maskTitle().isEmpty());
}

// Both cases mix the streams of a large class and differ only in "largeClassSingleStream". With
// "disabled" the capture still starts but must not publish the camera's stream; with "enabled" it
// must do both.
TEST_F(ClassBoardTest, ABackupMixedLargeClassWithoutTheSingleStreamPublishesNoCamera)
{
    struct Case
    {
        const char *singleStream;
        bool camera;
    };
    for (const Case &c : {Case{"disabled", false}, Case{"enabled", true}}) {
        SCOPED_TRACE(c.singleStream);
        startClient(QStringLiteral(R"({"appId":"app1","streamService":"rtc","startMode":"isolated",)"
                                   R"("backupMixStream":"true","largeClassSingleStream":"%1"})")
                        .arg(c.singleStream)
                        .toUtf8(),
                    QStringLiteral("teacher"));
        enterClassWithReply(2, "largeClass");
        ASSERT_TRUE(joinAndWait());
        ClassBoard *b = board();
        ASSERT_NE(b, nullptr);
        // Makes sure that the category really led to the large class mode. In another mode the
        // single-stream setting might not count and the case would prove nothing.
        ASSERT_EQ(context()->getClassMode(), 3);
        // The start of the capture is awaited in the unpublished case too: before it, "not
        // publishing" would be true for a teacher of any class.
        ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
        ASSERT_NE(b->cameraCapture(), nullptr);
        const QString camera = context()->getClassController()->getCameraStreamId();
        EXPECT_EQ(b->cameraCapture()->isPublishingStream(camera), c.camera);
        stopClient();
        fresh();
    }
}

// Plays the remote side inside this process: a publisher of the same engine sends the student's
// camera, and the board has to connect a player to it after the signalling message alone.
TEST_F(ClassBoardTest, ARemoteStudentsCameraShowsInItsSeat)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    // The student's camera, published in this process's media engine.
    std::shared_ptr<mediaengine::Publisher> camera = mediaengine::Engine::instance().createPublisher();
    // The user id goes into the pattern that userShownIn decodes, and the publish key must equal
    // the stream URL of the message below. With a different key the board's player would ask for a
    // stream nobody sends and the seat would stay without a picture.
    camera->setUserId("s1");
    camera->setCamera("camera-0");
    camera->setPublishKey(streamUrlOf("s1").toStdString());
    camera->startPreview();
    camera->startPublish();
    // As the web clients send it: the numbers as texts.
    QString message = addStream("s1", "student", 2);
    // Turns the two numbers into JSON strings by text replacement. A replacement that matches
    // nothing leaves the message as it was without any error, so the assertion after it makes sure
    // that the text form of playMode is really sent.
    message.replace("\"playMode\":2", "\"playMode\":\"2\"").replace("\"streamType\":3", "\"streamType\":\"3\"");
    ASSERT_TRUE(message.contains("\"playMode\":\"2\""));
    send("streamAdded", message);
    PreviewVideoHolder *seat = b->actorsPreviewFrame()->getActorPreviewById("s1");
    ASSERT_NE(seat, nullptr);
    const WId window = seat->previewFrame()->renderWindow()->winId();
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(window) == "s1"; }, 10000));
    // No camera-status placeholder covers the playing picture.
    afterPostedSteps();
    auto *placeholder = seat->previewFrame()->findChild<QFrame *>(QStringLiteral("seatFrame"));
    // A placeholder that was never made is as good as a hidden one. isVisibleTo asks whether the
    // frame would show if its parent did, so the answer doesn't depend on whether the whole window
    // is on the screen.
    EXPECT_TRUE(!placeholder || !placeholder->isVisibleTo(seat->previewFrame()));
    camera->release();
}

// Follows the player list through the messages: it grows from 0 to 1 (s1 in a seat), 2 (s2 in the
// core video), 3 (s3, sound only) and 4 (the test copy of s1). It then shrinks to 3 without s2 and
// to 2 without the first s1. The later steps build on the earlier ones, so their order matters.
TEST_F(ClassBoardTest, StreamMessagesMakeSeatsCoreVideoOrSoundOnlyPlayers)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    ActorsPreviewFrame *seats = b->actorsPreviewFrame();
    // The teacher's own seat may be counted in the strip already, so the test compares with this
    // number and not with a fixed one.
    const int ownSeats = seats->previewCount();

    // The own stream and a stream of another media service make nothing.
    send("streamAdded", addStream("u1", "teacher", 2));
    // The first message names "u1", the user signed in here, whose stream is published locally.
    // The second names a service other than the "rtc" this client runs. Playing the first would
    // play the own sound back, and the second cannot be played by this engine.
    send("streamAdded", addStream("s9", "student", 2, 3, QString(), QStringLiteral("zego")));
    EXPECT_TRUE(b->players().isEmpty());

    // A seat stream, announced twice, is one player in one seat.
    send("streamAdded", addStream("s1", "student", 2));
    send("streamAdded", addStream("s1", "student", 2));
    ASSERT_EQ(b->players().size(), 1);
    PreviewVideoHolder *seat = seats->getActorPreviewByType("s1", StreamTypeVideoAudio);
    ASSERT_NE(seat, nullptr);
    // The seat must hold the player of the list entry itself, since removing the stream later
    // finds the player through the entry and has to empty this same seat.
    EXPECT_EQ(seat->videoSource(), b->players().first()->player.data());
    EXPECT_EQ(seats->previewCount(), ownSeats + 1);

    // A core-video stream goes into the core video, a sound-only stream nowhere.
    send("streamAdded", addStream("s2", "student", 1));
    EXPECT_EQ(b->coreVideoHolder()->actorId(), "s2");
    EXPECT_TRUE(b->coreVideoHasSource());
    send("streamAdded", addStream("s3", "student", 3));
    EXPECT_EQ(seats->getActorPreviewById("s3"), nullptr);
    EXPECT_EQ(b->players().size(), 3);
    // A sound-only stream has no seat or picture that could show it works, so its player's own
    // state is the evidence. Playing starts through the event loop and is awaited.
    EXPECT_TRUE(qortest::waitUntil([&] { return b->findPlayerEntry(streamUrlOf("s3"))->player->isPlaying(); }));

    // A test copy gets a second player of the same stream.
    send("streamAdded", addStream("s1", "student", 3, 3, QStringLiteral("s1_test")));
    // The copy has the URL of the s1 stream that is already playing. By the rule that a repeated
    // announcement makes no second player it would be dropped; the actor name ending in "_test" is
    // what sets it apart here.
    EXPECT_EQ(b->players().size(), 4);

    // Removing the core-video stream empties the core video; removing a seat stream frees its seat.
    send("streamRemoved", QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(streamUrlOf("s2")));
    EXPECT_FALSE(b->coreVideoHasSource());
    send("streamRemoved", QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(streamUrlOf("s1")));
    // With two entries for one URL, the removal must take the one in the seat and leave the other.
    // The lookup by URL then returns the copy, which was added last and so is the last entry of
    // the list.
    EXPECT_EQ(seats->getActorPreviewByType("s1", StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(b->findPlayerEntry(streamUrlOf("s1")), b->players().last()); // the copy stays
    // An unknown stream and a message without one change nothing.
    const int left = b->players().size();
    send("streamRemoved", QStringLiteral(R"({"api":"removeStream","streamUrl":"nobody_1"})"));
    // Text that isn't JSON yields neither a stream URL nor an actor. It must neither add an entry
    // nor disturb the two that are left.
    send("streamAdded", QStringLiteral("not json"));
    EXPECT_EQ(b->players().size(), left);
}

// Tells two lookups apart: getActorPreviewByType finds only seats docked in the strip, while
// findActorPreview also finds one that floats in its own window. A stream change that asked the
// first alone would take the floating student for one without a seat and make another.
TEST_F(ClassBoardTest, ASeatStreamOfAFloatingSeatKeepsItsWindowAndMakesNoSecondSeat)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    ActorsPreviewFrame *seats = b->actorsPreviewFrame();
    send("streamAdded", addStream("s1", "student", 2));
    ASSERT_NE(seats->changePreviewToFloat("s1", StreamTypeVideoAudio), nullptr);
    ASSERT_EQ(seats->getActorPreviewByType("s1", StreamTypeVideoAudio), nullptr);
    // Counted after the seat has left the strip, so that a second seat made by the message would
    // raise the number.
    const int docked = seats->previewCount();
    // The message repeats playMode 2, the mode the stream has already. That is the path on which
    // the board makes sure of a seat and must accept the floating one.
    send("streamChanged", QStringLiteral(R"({"api":"changeStream","streamUrl":"%1","streamType":3,"playMode":2})")
                              .arg(streamUrlOf("s1")));
    EXPECT_NE(seats->findActorPreview("s1", StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(seats->getActorPreviewByType("s1", StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(seats->previewCount(), docked);
    EXPECT_EQ(b->findPlayerEntry(streamUrlOf("s1"))->playMode, 2);
}

// In a class that isn't large, the entry in UserManager wins over what a stream message claims
// about the same id. Without this a message could turn a listed student into a teacher.
TEST_F(ClassBoardTest, AKnownUsersRoleAndNameComeFromTheUserListNotFromTheMessage)
{
    joinClass(QStringLiteral("teacher"));
    // The user must be listed before the message arrives. With the order reversed he would be a
    // user seen for the first time, and the message would name him.
    UserManager::instance()->addOrUpdateUser("s1", "Student One", "student", QString(), QString());
    send("streamAdded", addStream("s1", "teacher", 2, 3, QStringLiteral("Mallory")));
    ASSERT_EQ(board()->players().size(), 1);
    const User *user = board()->players().first()->user;
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getType(), "student");
    EXPECT_EQ(user->getName(), "Student One");
    // A user seen for the first time is named as the message says.
    send("streamAdded", addStream("s2", "student", 2, 3, QStringLiteral("Student Two")));
    EXPECT_EQ(board()->findPlayerEntry(streamUrlOf("s2"))->user->getName(), "Student Two");
}

// In a large class one student at a time has a seat stream. After s1, t2 and s2 the list holds t2
// and s2: the new student's stream removed the first student's player, and the teacher's stayed.
// The comparison also fixes the order, with the newest entry at the end.
TEST_F(ClassBoardTest, LargeClassStudentStreamReplacesTheFirstStudentsPlayerOnly)
{
    joinClass(QStringLiteral("teacher"), "largeClass");
    send("streamAdded", addStream("s1", "student", 2));
    send("streamAdded", addStream("t2", "teacher", 3));
    send("streamAdded", addStream("s2", "student", 2));
    QStringList urls;
    for (const PlayerEntry *entry : board()->players())
        urls << entry->streamUrl;
    EXPECT_EQ(urls, QStringList({streamUrlOf("t2"), streamUrlOf("s2")}));
}

// The counterpart of the rule for the other class kinds: here the name from the stream message
// replaces the one in the user list, so "Student One" becomes the name that the stream carries.
TEST_F(ClassBoardTest, ALargeClassNamesAKnownUserAsItsStreamDoes)
{
    joinClass(QStringLiteral("teacher"), "largeClass");
    UserManager::instance()->addOrUpdateUser("s1", "Student One", "student", QString(), QString());
    send("streamAdded", addStream("s1", "student", 2, 3, QStringLiteral("Lin Yi")));
    ASSERT_EQ(board()->players().size(), 1);
    EXPECT_EQ(board()->players().first()->user->getName(), "Lin Yi");
    EXPECT_EQ(board()->players().first()->user->getType(), "student");
}

// A stream message is outside text: whatever line breaks or bulk it carries, the board's log lines
// stay one line each and bounded, and so do the capture errors the media engine reports.
TEST_F(ClassBoardTest, StreamMessagesAndCaptureErrorsAreLoggedOnOneBoundedLineEach)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    // The line break is part of the URL, and the URL is the key of the player entry. The lookups
    // below use it unchanged, so the board may clean the text for its log but must store and
    // compare the key exactly as it came.
    const QString url = QStringLiteral("app1_c1_t2_1\r\nClassBoard::forged");
    // Five times the 40000 characters that a log line may have at the end of the test, so a line
    // that copied the message unshortened would be noticed.
    const QString bulk(200000, QLatin1Char('x'));
    const QJsonObject fields{{"api", "addStream"}, {"roomId", "c1\nforged"}, {"actorId", "t2"},
                             {"actorName", "t2"}, {"actorType", "teacher"}, {"streamUrl", url},
                             {"streamType", 3}, {"playMode", 2}, {"streamService", "rtc"}, {"bulk", bulk}};
    // A line break between the members is still a well-formed message.
    const QString added = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Indented));
    QJsonObject changedFields = fields;
    changedFields.insert("api", "changeStream");
    changedFields.insert("playMode", 3);
    const QString changed = QString::fromUtf8(QJsonDocument(changedFields).toJson(QJsonDocument::Indented));
    // toJson() without an argument writes the indented form, so this message too has line breaks
    // between its members, like the other two.
    const QString removed = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"api", "removeStream"}, {"streamUrl", url}, {"bulk", bulk}}).toJson());

    // Created after the join, so that the check of the lines covers what the five slot calls below
    // write and not the long log of the join.
    qortest::LogCapture log;
    send("streamAdded", added);
    ASSERT_NE(b->findPlayerEntry(url), nullptr);
    send("streamChanged", changed);
    EXPECT_EQ(b->findPlayerEntry(url)->playMode, 3);
    send("streamRemoved", removed);
    EXPECT_EQ(b->findPlayerEntry(url), nullptr);
    // Both error slots take a code and a text, and the text again carries a line break followed by
    // something that looks like a log line of the board. Each must log one message with ",code=7",
    // which makes the two counted at the end.
    for (const char *slot : {"exceptToCapture", "onScreenCaptureError"})
        ASSERT_TRUE(QMetaObject::invokeMethod(b, slot, Qt::DirectConnection, Q_ARG(int, 7),
                                              Q_ARG(QString, QStringLiteral("device lost\nClassBoard::forged"))));
    qortest::expectLinesWholeAndBounded(log, 40000);
    EXPECT_EQ(log.messagesWith(QStringLiteral(",code=7")).size(), 2);
}

// Joins a student to a class in each of the four statuses. In 1 and 2 the board goes on into the
// media room behind the welcome mask; in 3 and 4 it is ready as well but stays out of the room,
// starts no capture and shows why in its mask.
TEST_F(ClassBoardTest, StatusAtTheJoinDecidesMaskAndMediaRoom)
{
    struct Case {
        int status;
        const char *mask; // visible mask key, or null when the mask is gone
        bool mediaRoom;
    } cases[] = {// The student waits behind the welcome until the teacher or his picture comes.
                 {1, "welcomeToClassRoom", true},
                 {2, "welcomeToClassRoom", true},
                 {3, "classOver", false},
                 {4, "classexpirehint", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        joinClass(QStringLiteral("student"), "1vsN", c.status);
        ClassBoard *b = board();
        EXPECT_TRUE(b->isReady());
        // For the statuses that stay outside there is nothing to wait for. The join steps that the
        // board has posted get their turn here first, so an entry begun by mistake would have
        // started before the negative checks.
        afterPostedSteps();
        if (c.mediaRoom) {
            EXPECT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
        } else {
            EXPECT_FALSE(StreamSession::instance()->isInStreamRoom());
            EXPECT_FALSE(b->isCaptureStarted());
        }
        // The table holds string keys and the mask shows the text for them, so the expected title
        // is looked up in the current language.
        EXPECT_EQ(b->maskTitle(), c.mask ? UISettings::instance()->getString(c.mask) : QString());
        stopClient();
        fresh();
    }
}

// The class the client entered and the room that signalling reports are different here. The board
// must refuse the join without keeping anything of it, and the same board must then accept the
// right room.
TEST_F(ClassBoardTest, ASignallingRoomOfAnotherClassLeavesTheBoardUnjoined)
{
    startClient();
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    window()->setupClassRoomPage();
    ClassBoard *b = board();
    QSignalSpy ready(b, &ClassBoard::signal_ready);
    ReportBeacons beacons;
    // Turns the join_ret beacons into short texts, status first and then the decoded extra. The
    // refused join reads "5 " with both ids separated by a comma, and the accepted one "0
    // entersuccess", so one comparison covers both values.
    const auto joinResults = [&] {
        QStringList results;
        for (const qortest::Beacon &beacon : beacons.with("opt", "join_ret"))
            results << beacon.value("status") + ' ' + QUrl::fromPercentEncoding(beacon.value("extra").toUtf8());
        return results;
    };
    const QString uniqueId = context()->getCurrentClass()->getClassUniqueId();
    // A mark that only a successful join wipes. It must outlive the refused join and be gone after
    // the accepted one, which shows at which point the board clears the set.
    markUserAudioArrived(audioArrivedUsers(), QStringLiteral("42"));
    b->joinClassRoom(QStringLiteral("another"));
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(b->currentClass(), nullptr);
    EXPECT_EQ(context()->getJoinState(), 0);
    // The join's effects on the board are checked at once, but the beacon reaches the collector
    // later and is awaited. The comparison with the whole list also rules out a second result.
    EXPECT_TRUE(qortest::waitUntil([&] { return joinResults() == QStringList({"5 " + uniqueId + ",another"}); }))
        << joinResults().join('|').toStdString();
    EXPECT_TRUE(audioArrivedUsers().contains(QStringLiteral("42"))) << "no class was joined";
    b->joinClassRoom(uniqueId);
    // The class joined reports every user's first audio afresh.
    EXPECT_TRUE(audioArrivedUsers().isEmpty());
    // The spy counts from before the refused join, so the value 1 means that the signal came for
    // the accepted join only. The join state goes from 0 to 2 in the same step.
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(b->currentClass(), context()->getCurrentClass());
    EXPECT_EQ(context()->getJoinState(), 2);
    EXPECT_TRUE(qortest::waitUntil([&] { return joinResults().size() == 2; }));
    EXPECT_EQ(joinResults().value(1), "0 entersuccess");
}

// A failed entry into the media room is a plain join failure, except for a teacher who may
// change to another media service: he is let in and told to change it.
TEST_F(ClassBoardTest, AFailedMediaRoomEntryOffersTheServiceChangeOnlyToATeacherWhoHasOne)
{
    // Each refusal differs from the offered case in one point. The second teacher has no service
    // besides the one in use, and the student has the same two services as the first teacher but
    // may not change them.
    struct Case {
        const char *userType;
        const char *services;
        bool offered;
    } cases[] = {{"teacher", "rtc;zego", true}, {"teacher", "rtc", false}, {"student", "rtc;zego", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.userType) + " " + c.services);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QString::fromLatin1(c.userType));
        // Has to be set before the class is entered, since the options reach the client with the
        // class's configuration.
        join->classConfig.insert("streamSdkOptions", c.services);
        enterClassWithReply(2, "1vsN");
        ASSERT_TRUE(joinAndWait());
        ClassBoard *b = board();
        ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
        qortest::LogCapture log;
        // The room was entered normally before. An answer without a room id is what the board
        // takes as a failed entry, and the direct call makes it run through that path again
        // without the engine having to fail.
        send("enteredStreamRoom", QString());
        // The failure is logged in all three cases; only the toast with the offer depends on the
        // user and the services.
        EXPECT_EQ(ToastTipManager::instance()->isToastShown("avInitErrorToChangeStream"), c.offered);
        EXPECT_TRUE(log.text().contains("ClassBoard::enteredStreamRoom: failed to enter stream room"))
            << log.text().toStdString();
        stopClient();
        fresh();
    }
}

// Entering the media room again, as after a reconnection, announces nothing a second time.
TEST_F(ClassBoardTest, ASecondEntryIntoTheMediaRoomOnlyLogsTheReentry)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    // Spy and log are set up after the first entry is complete. What they hold at the end comes
    // from the second entry alone: one log line, no new request signal and no second set-up of the
    // own preview.
    QSignalSpy entered(NotificationCenter::instance(), &NotificationCenter::signal_enterClassRoomReq);
    qortest::LogCapture log;
    const QString roomId = context()->getCurrentClass()->getClassUniqueId();
    send("enteredStreamRoom", roomId);
    EXPECT_EQ(entered.count(), 0);
    EXPECT_TRUE(log.text().contains("ClassBoard::enteredStreamRoom: reenter stream room:" + roomId))
        << log.text().toStdString();
    EXPECT_FALSE(log.text().contains("ClassBoard::showSelfPreviewVideo")) << log.text().toStdString();
}

// Without "camera_effect.dat" beside the program the camera takes the built-in beauty parameters.
TEST_F(ClassBoardTest, WithoutTheEffectFileTheCameraTakesTheBuiltInBeautyParameters)
{
    // A precondition of the machine the test runs on: with the file in place the parameters would
    // come from it, and the comparison below would fail for no fault of the board.
    ASSERT_FALSE(QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath("camera_effect.dat")));
    // Must exist before the join, because the parameters are set while the camera capture is being
    // made.
    qortest::LogCapture log;
    joinClass(QStringLiteral("teacher"));
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->cameraCapture() != nullptr; }, 10000));
    // Comparing the whole list, not just looking for the text, also shows that the parameters are
    // set exactly once during the join.
    EXPECT_EQ(log.messagesWith("setBeautifulEffectParams "),
              QStringList({R"(setBeautifulEffectParams {"whiteFaceParam":0.8,"smoothFaceParam":8,"thinFaceParam":0.9})"}));
}

TEST_F(ClassBoardTest, TheMediaContextsReadinessIsReported)
{
    // Collects from before the join, as the media context becomes ready on the way into the class
    // and the beacon could have passed by then.
    ReportBeacons beacons;
    joinClass(QStringLiteral("teacher"));
    EXPECT_TRUE(qortest::waitUntil([&] {
        for (const qortest::Beacon &beacon : beacons.with("opt", "av_init_ret"))
            if (beacon.value("code") == "1000" && beacon.value("subopt") == "av_init_ret")
                return true;
        return false;
    }));
}

// The two modes differ in both device states. With "partial" the microphone is disabled and not
// muted; with "super" it is enabled but muted, so the student can be heard once the mute is
// lifted.
TEST_F(ClassBoardTest, ASmallClassStudentEntersWithTheMicrophoneItsModeGives)
{
    struct Case {
        const char *mode;
        bool microphoneEnabled;
        bool muted;
    } cases[] = {{"partial", false, false}, {"super", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("student"));
        enterClassWithReply(2, "smallClass");
        // The class's mode as the board reads it on entering the media room.
        const QMetaObject::Connection mode =
            QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_enterClassRoomReq,
                             [this, &c] { context()->setConfigValue("smallClassMode", c.mode); });
        ASSERT_TRUE(joinAndWait());
        ClassBoard *b = board();
        ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
        const DeviceController *devices = context()->getClassController()->getDeviceController();
        EXPECT_EQ(devices->isMicrophoneEnabled(), c.microphoneEnabled);
        EXPECT_EQ(devices->isAudioMuted(QString()), c.muted);
        // The connection has no receiver object that would end it, and its lambda refers to this
        // round's case. Left in place it would run again in the next round and set the mode of a
        // case that is over.
        QObject::disconnect(mode);
        stopClient();
        fresh();
    }
}

// The local stream quality feeds the network report only while the board holds a joined class; a
// replay channel offered is taken for the board's whole life.
TEST_F(ClassBoardTest, StreamQualityIsHeardWhileJoinedAndReplayChannelsAlways)
{
    // Tells whether the board passes a quality on. The report's value is put to 0 first, then the
    // quality is announced and one report is forced. "0" in the beacon means that nobody listened,
    // and the announced number means that the board did.
    const auto reportedQuality = [](int quality) {
        ReportBeacons beacons;
        ReportNetQuality::instance()->setStreamQuality(0);
        emit StreamContextSignal::instance()->signal_streamQualityChanged(quality);
        ReportNetQuality::instance()->report();
        QString reported;
        for (const qortest::Beacon &beacon : beacons.all())
            if (beacon.channel == QLatin1String("netQuality.gif"))
                reported = beacon.value("stream_quality");
        return reported;
    };
    startClient();
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    // Sets the page up without joining, which gives a board that exists but holds no class. That
    // is the state in which the quality must be ignored and the replay channel already taken.
    window()->setupClassRoomPage();
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(reportedQuality(3), "0");
    emit NotificationCenter::instance()->signal_vodUrlChanged("http://127.0.0.1:9/before");
    EXPECT_EQ(context()->getRuntimeValue("lastPlaybackChannelUrl"), "http://127.0.0.1:9/before");
    stopClient();
    fresh();

    joinClass(QStringLiteral("student"));
    EXPECT_EQ(reportedQuality(3), "3");
    // After the reset the board exists as before but has let go of its class. Announcing 4 here
    // and not 3 again makes sure that a value kept from the step before isn't mistaken for a new
    // one.
    board()->reset();
    EXPECT_EQ(reportedQuality(4), "0");
    emit NotificationCenter::instance()->signal_vodUrlChanged("http://127.0.0.1:9/after");
    EXPECT_EQ(context()->getRuntimeValue("lastPlaybackChannelUrl"), "http://127.0.0.1:9/after");
}

namespace {

// Gives access to two protected members and is never instantiated. Naming them through this struct
// passes the access check, while the resulting member pointers have the type of ClassBoard, where
// they are declared, and so can be called on an ordinary board.
struct ContentMasks : ClassBoard
{
    using ClassBoard::flipContentToSlide;
    using ClassBoard::maskContentFrame;
};

} // namespace

// A reset returns the board to its freshly set-up state for the next class.
TEST_F(ClassBoardTest, AResetLeavesNoClassNoPlayersNoMaskAndANewWhiteboardRoom)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    send("streamAdded", addStream("s1", "student", 2));
    ASSERT_EQ(b->players().size(), 1);
    (b->*(&ContentMasks::flipContentToSlide))();
    (b->*(&ContentMasks::maskContentFrame))(QStringLiteral("classOver"), false);
    // These checks come before the reset so that it has something to undo: without them a flip or
    // a mask that had no effect would let the test pass.
    ASSERT_EQ(b->contentMode(), 2);
    ASSERT_FALSE(b->maskTitle().isEmpty());
    const VirovovuRoom *room = b->virovovuRoom().data();

    b->reset();
    EXPECT_EQ(b->contentMode(), 0);
    // The mask widget itself outlives the reset and is only hidden, ready for the next class. The
    // whiteboard room, in contrast, must be another object than the one noted above.
    ASSERT_NE(b->contentMask(), nullptr);
    EXPECT_TRUE(b->contentMask()->isHidden());
    EXPECT_TRUE(b->players().isEmpty());
    EXPECT_EQ(b->currentClass(), nullptr);
    EXPECT_NE(b->virovovuRoom().data(), room);
}

TEST_F(ClassBoardTest, ReadyWithoutAClassStaysUnready)
{
    startClient();
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    window()->setupClassRoomPage();
    // Takes the class away after the page is set up and before ready() is called. The board has to
    // notice that there is no class and stay unready.
    context()->clearCurentClass();
    board()->ready();
    EXPECT_FALSE(board()->isReady());
}

// With reason 3 the leave is announced within the call, although the media room has been entered:
// the spy is checked without a wait. A second call announces signal_aboutToleaveRoom again, which
// makes two, but must not send signal_leave a second time.
TEST_F(ClassBoardTest, LeaveWithoutTheMediaRoomIsAtOnceAndASecondLeaveOnlyAnnouncesItself)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    QSignalSpy left(b, &ClassBoard::signal_leave);
    QSignalSpy about(NotificationCenter::instance(), &NotificationCenter::signal_aboutToleaveRoom);
    b->exitClassRoom(eLeaveFrom(3));
    ASSERT_EQ(left.count(), 1);
    // The reason is the second argument of signal_leave. It is the one passed to exitClassRoom,
    // and leaveReason() keeps the same value for later.
    EXPECT_EQ(left[0][1].value<eLeaveFrom>(), eLeaveFrom(3));
    EXPECT_EQ(b->leaveReason(), 3);
    EXPECT_EQ(context()->getJoinState(), 0);
    b->exitClassRoom(eLeaveFrom(0));
    EXPECT_EQ(about.count(), 2);
    EXPECT_EQ(left.count(), 1);
}

// A leave request for another class, or one arriving after the client has let go of its class,
// starts no leave of the board.
TEST_F(ClassBoardTest, ALeaveRequestIsOnlyTakenForTheClassTheClientAndTheBoardHold)
{
    const ClassEntry other(QStringLiteral("{\"classId\": \"other\"}"));
    struct Case
    {
        const char *name;
        bool otherClass;
        bool clientLetGo;
        int aboutToLeave;
    };
    const Case cases[] = {
        {"the board's class", false, false, 1},
        {"another class", true, false, 0},
        {"the client has no class", false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        joinClass(QStringLiteral("student"));
        // Noted before the client lets go of its class, so that the third case can still send a
        // request naming the class the board holds.
        const ClassEntry *entry = context()->getCurrentClass();
        if (c.clientLetGo)
            context()->clearCurentClass();
        ClassBoard *b = board();
        QSignalSpy about(NotificationCenter::instance(), &NotificationCenter::signal_aboutToleaveRoom);
        // The request goes through the notification as it does in the program, so what is tested
        // is the board's check of the class and not exitClassRoom itself.
        emit NotificationCenter::instance()->signal_leaveRoom(c.otherClass ? &other : entry, eLeaveFrom(3));
        EXPECT_EQ(about.count(), c.aboutToLeave);
        // 32767 is what leaveReason() gives as long as no leave has begun. A refused request must
        // leave it untouched, and the accepted one replaces it.
        EXPECT_EQ(b->leaveReason() != 32767, c.aboutToLeave == 1);
        stopClient();
        fresh();
    }
}

// The normal leave has two stages. The board is disabled at once, so the user can do nothing more
// in it, and signal_leave follows only when the media room is left. A receiver of that signal can
// therefore count on the room being free.
TEST_F(ClassBoardTest, LeaveOfARunningClassWaitsUntilTheMediaRoomIsLeft)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    QSignalSpy left(b, &ClassBoard::signal_leave);
    b->exitClassRoom(LeaveFromNormal);
    EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }, 10000));
    EXPECT_EQ(b->leaveReason(), 0);
    EXPECT_FALSE(StreamSession::instance()->isInStreamRoom());
}

// A leave of an ended class is announced at once; the media room the class end left may answer
// only afterwards, as engines that leave asynchronously do, and that answer announces no second leave.
TEST_F(ClassBoardTest, ALateAnswerOfTheMediaRoomTheClassEndLeftAnnouncesNoSecondLeave)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    StreamSession *session = StreamSession::instance();
    ASSERT_TRUE(qortest::waitUntil([session] { return session->isInStreamRoom(); }, 10000));
    QSignalSpy left(b, &ClassBoard::signal_leave);
    ClassEntry *entry = context()->getCurrentClass();
    // Marks the class as ended before the signal goes out, so that the later exitClassRoom finds
    // an ended class and doesn't wait for the media room.
    entry->setStatus(3);
    {
        // The engine hears nothing of the leave now and answers it below.
        const QSignalBlocker engineLate(session);
        emit NotificationCenter::instance()->signal_classEnd(entry);
    }
    b->exitClassRoom(LeaveFromNormal);
    ASSERT_EQ(left.count(), 1);
    // Plays the engine's answer by hand, with the id of the room that was left. The leave is
    // complete by now, so the answer must find nothing waiting for it.
    emit session->signal_leftStreamRoom(entry->getClassUniqueId());
    EXPECT_EQ(left.count(), 1);
}

// The beacon's extra field is percent-encoded and reads "leave-3" once decoded, the number being
// the reason handed in. Exactly one beacon may be sent for one leave.
TEST_F(ClassBoardTest, TheLeaveIsReportedWithItsReason)
{
    joinClass(QStringLiteral("student"));
    ReportBeacons beacons;
    board()->exitClassRoom(eLeaveFrom(3));
    const QList<qortest::Beacon> leaves = beacons.with("opt", "leave");
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(leaves.first().value("extra").toUtf8()), "leave-3");
}

TEST_F(ClassBoardTest, ClassEndAndTheLeaveOfARunningClassEndTheRemoteDeviceCheck)
{
    // The program makes the session at start-up; the board starts it on entering the class.
    RemoteDeviceCheckSession::createInstance();
    // The instance outlives a round of the loop, and each join starts it anew. The wait in each
    // round makes sure that there is a started check to end.
    RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance();
    for (const bool byClassEnd : {true, false}) {
        SCOPED_TRACE(byClassEnd);
        joinClass(QStringLiteral("student"));
        ASSERT_TRUE(qortest::waitUntil([&] { return remote->isStarted(); }, 10000));
        if (byClassEnd)
            emit NotificationCenter::instance()->signal_classEnd(context()->getCurrentClass());
        else
            board()->exitClassRoom(LeaveFromNormal);
        // Read without a wait: both the class end and the normal leave must stop the check within
        // the call, even though the normal leave itself goes on until the media room is left.
        EXPECT_FALSE(remote->isStarted());
        stopClient();
        fresh();
    }
}

TEST_F(ClassBoardTest, TheHelpButtonIsTracked)
{
    joinClass(QStringLiteral("student"));
    QSignalSpy tracked(SensorsReportManager::instance(), &SensorsReportManager::signal_report);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "help", Qt::DirectConnection));
    QStringList events;
    for (const QList<QVariant> &call : tracked)
        events << call[0].toString();
    EXPECT_TRUE(events.contains("PC_Help_Click"));
}

// Calls the slot for an initialised media context a second time while the camera is running. The
// old capture must be stopped before a new one is made, or two publishers would compete for one
// camera.
TEST_F(ClassBoardTest, ASecondStreamContextReleasesTheRunningPublishersFirst)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->cameraCapture() && !b->cameraCapture()->isStopped(); }, 10000));
    QPointer<CaptureAdapter> first = b->cameraCapture();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamContextInitialized", Qt::DirectConnection));
    // The old capture is stopped but not deleted in the same call, so its state can still be read
    // here. The guarded pointer keeps the test from touching it if that should change.
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isStopped());
    EXPECT_NE(b->cameraCapture(), nullptr);
}

// One stream sits in a seat and one in the core video, so the class end has to clear both places.
// Players, seats, capture and mask are checked at once; only the media room is left through the
// event loop and gets a wait.
TEST_F(ClassBoardTest, ClassEndLeavesTheMediaRoomRemovesEveryPlayerAndMasksTheContent)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    send("streamAdded", addStream("t1", "teacher", 2));
    send("streamAdded", addStream("s2", "student", 1));
    ASSERT_EQ(b->players().size(), 2);
    emit NotificationCenter::instance()->signal_classEnd(context()->getCurrentClass());
    EXPECT_TRUE(b->players().isEmpty());
    EXPECT_FALSE(b->coreVideoHasSource());
    EXPECT_EQ(b->actorsPreviewFrame()->previewCount(), 0);
    EXPECT_FALSE(b->isCaptureStarted());
    EXPECT_EQ(b->maskTitle(), "Class Over");
    EXPECT_TRUE(qortest::waitUntil([] { return !StreamSession::instance()->isInStreamRoom(); }));
}

TEST_F(ClassBoardTest, NetworkLossShowsOneOfflineTipUntilTheNetworkIsBack)
{
    joinClass(QStringLiteral("student"));
    ToastTipManager *toasts = ToastTipManager::instance();
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    // The loss is announced twice on purpose. After a single announcement of the return no tip may
    // be left, which would not hold if each loss had opened one of its own.
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    EXPECT_TRUE(toasts->isToastShown("networkOffline"));
    EXPECT_FALSE(context()->getRuntimeValue("networkOfflineTime").isEmpty());
    emit NotificationCenter::instance()->signal_networkStateChanged(true);
    // Carries out deletions requested with deleteLater now, without a further pass of the event
    // loop, so that the check below sees the toast list after the closed tip is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toasts->isToastShown("networkOffline"));
    // The time of the loss doubles as the mark that the client is offline: it is set while the
    // network is away and emptied on its return, so that a later loss starts with a new time.
    EXPECT_TRUE(context()->getRuntimeValue("networkOfflineTime").isEmpty());
}

// Checks ownership by deletion. The guarded pointers turn null when their objects are destroyed,
// so destroying the page must take the camera capture, the player and the core video's holder with
// it.
TEST_F(ClassBoardTest, TheBoardTakesItsCapturesAndPlayersWithItAndLeavesTheContextWhole)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    send("streamAdded", addStream("s1", "student", 2));
    ASSERT_EQ(b->players().size(), 1);
    QPointer<CaptureAdapter> camera = b->cameraCapture();
    ASSERT_FALSE(camera.isNull());
    QPointer<QObject> player = b->players().first()->player.data();
    QPointer<QObject> holder = b->coreVideoHolder();

    window()->destroyClassRoomPage();
    EXPECT_TRUE(camera.isNull());
    EXPECT_TRUE(player.isNull());
    EXPECT_TRUE(holder.isNull());
    // The stream context forgot the deleted capture: the next class gets a new one.
    CaptureAdapter *next = StreamContext::createCameraCaptureAdapter();
    ASSERT_NE(next, nullptr);
    next->stop();
}

TEST_F(ClassBoardTest, AResizeKeepsTheToolBarBelowTheSeatStrip)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    FloatExploreFrame *bar = b->floatExploreFrame();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(b->hasSeatStripLayout());
    // The spacer above the tool bar is as high as the seat strip plus 56 pixels: a strip of 100
    // asks for 156. The condition reads both heights each time, so it can be polled while the
    // layout settles.
    const auto placed = [&] { return bar->topSpacer()->height() == b->actorsPreviewFrame()->height() + 56; };
    window()->resize(window()->width() + 40, window()->height() + 30);
    ASSERT_TRUE(qortest::waitUntil(placed, 5000)) << bar->topSpacer()->height();
    // A taller strip moves the bar down with the next re-layout.
    b->actorsPreviewFrame()->setFixedHeight(b->actorsPreviewFrame()->height() + 25);
    // Changing the strip's height alone isn't what the test relies on; the resize brings the new
    // layout. The spacer must then have followed the 25 pixels.
    window()->resize(window()->width() - 40, window()->height() - 30);
    EXPECT_TRUE(qortest::waitUntil(placed, 5000)) << bar->topSpacer()->height();
}

// Of the signals sent, two reports are expected at first: the suspend and one for the network's
// return with the time of the loss. The second return finds no loss noted and reports nothing. The
// resume report comes later and is awaited by itself.
TEST_F(ClassBoardTest, SleepWakeAndTheNetworksReturnAreReported)
{
    joinClass(QStringLiteral("student"));
    ReportBeacons beacons;
    emit NotificationCenter::instance()->signal_systemSuspend();
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    // Has to be read while the network is away, because the return empties the value that the
    // expected report contains.
    const QString offline = context()->getRuntimeValue("networkOfflineTime");
    emit NotificationCenter::instance()->signal_networkStateChanged(true);
    emit NotificationCenter::instance()->signal_networkStateChanged(true);
    QStringList seen;
    for (const qortest::Beacon &beacon : beacons.with("module", "common")) {
        const QString code = beacon.value("code");
        if (code == "34" || code == "35" || code == "40")
            seen << code + " " + QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()).section(";online_time=", 0, 0);
    }
    EXPECT_EQ(seen, QStringList({"34 system-suspend", "40 offline_time=" + offline}));
    emit NotificationCenter::instance()->signal_systemResumed();
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("code", "35").isEmpty(); }, 10000));
    EXPECT_EQ(QUrl::fromPercentEncoding(beacons.with("code", "35").first().value("extra").toUtf8()), "system-resume");
}

// A resume after sleep doesn't leave at once. It leads to a refresh of the classroom a little
// later, and the refresh is a leave with its own reason. Being inside the media room first makes
// it a complete leave with a room to go out of.
TEST_F(ClassBoardTest, RefreshLeavesWithTenAndAResumeRefreshes)
{
    joinClass(QStringLiteral("student"));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    QSignalSpy left(board(), &ClassBoard::signal_leave);
    emit NotificationCenter::instance()->signal_systemResumed();
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }, 10000));
    EXPECT_EQ(left[0][1].value<eLeaveFrom>(), LeaveFromRefresh);
}

TEST_F(ClassBoardTest, AResumeWithNothingToRefreshLiftsItsMask)
{
    joinClass(QStringLiteral("student"));
    // The class is left already: the refresh has nothing to do.
    context()->setJoinState(0);
    qortest::LogCapture log;
    emit NotificationCenter::instance()->signal_systemResumed();
    ASSERT_NE(window()->screenMask(), nullptr);
    // The mask is put up with the signal itself, before the refresh runs, so it is checked without
    // a wait. This also proves that the later check sees it taken away and not simply never shown.
    ASSERT_TRUE(window()->screenMask()->isVisible());
    // The log line is the only sign that the refresh ran, since it neither leaves nor changes the
    // join state here. Checking the mask earlier would find it still up.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::refreshClassroom"); }, 10000));
    EXPECT_FALSE(window()->screenMask()->isVisible());
    EXPECT_EQ(board()->leaveReason(), ClassBoard::kNoLeave);
}

TEST_F(ClassBoardTest, DisplayChangesLeaveByTheirSize)
{
    // The limits are 1280 for the width and 640 for the height, both still large enough. 1279x1080
    // is one pixel too narrow and 1920x639 one too low, while 1280x640 just passes. All four
    // changes leave the class; only the reason differs.
    struct Case {
        int width, height;
        eLeaveFrom reason;
    } cases[] = {{1279, 1080, LeaveFromDisplayTooSmall}, {1920, 639, LeaveFromDisplayTooSmall},
                 {1280, 640, LeaveFromDisplayChanged}, {1920, 1080, LeaveFromDisplayChanged}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        joinClass(QStringLiteral("student"));
        QSignalSpy left(board(), &ClassBoard::signal_leave);
        emit NotificationCenter::instance()->signal_displayChanged(c.width, c.height);
        ASSERT_TRUE(qortest::waitUntil([&] { return left.count() >= 1; }, 10000));
        EXPECT_EQ(left[0][1].value<eLeaveFrom>(), c.reason);
        stopClient();
        fresh();
    }
}

// The capture's level signal is passed on to the own seat, except for -1, which stands for no
// value. Without that exception the seat would be given a level that doesn't exist.
TEST_F(ClassBoardTest, TheCapturesVolumeReachesTheOwnSeatExceptTheNoValueMark)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    ASSERT_NE(b->selfPreviewHolder(), nullptr);
    QSignalSpy volumes(b->selfPreviewHolder(), &VideoHolder::signal_volumeChanged);
    // The engine reports levels 0 to 8 meanwhile; 9 is told apart from them.
    emit b->cameraCapture()->signal_volumeIndicationChanged(-1);
    emit b->cameraCapture()->signal_volumeIndicationChanged(9);
    QList<int> seen;
    for (const QList<QVariant> &call : qAsConst(volumes))
        seen << int(call.at(0).value<StreamVolumeLevel>());
    // -1 is sent before 9, so when 9 has arrived the other would have arrived too. That is what
    // makes its absence a proof.
    EXPECT_FALSE(seen.contains(-1));
    EXPECT_TRUE(seen.contains(9));
}

TEST_F(ClassBoardTest, AStreamFatalErrorShowsItsTipOncePerClass)
{
    joinClass(QStringLiteral("teacher"));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    emit StreamSession::instance()->signal_streamFatalError();
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("streamFatalError"));
    // Takes the first tip away, so that the check after the second error can tell a new tip from
    // the old one. The board has to remember for itself that this class has had its tip.
    ToastTipManager::instance()->clearTips();
    emit StreamSession::instance()->signal_streamFatalError();
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("streamFatalError"));
}

// The result tells whether there was anyone to take it from: false while no user is authorised,
// true when s2 loses it, and false again on the next call as nobody is left.
TEST_F(ClassBoardTest, RevokingCoursewareAuthorisationTakesItFromTheOneWhoHasIt)
{
    joinClass(QStringLiteral("teacher"));
    UserManager *users = UserManager::instance();
    users->addOrUpdateUser("s1", "One", "student", QString(), QString());
    users->addOrUpdateUser("s2", "Two", "student", QString(), QString());
    EXPECT_FALSE(board()->revokeCoursewareAuthorization());
    users->getOrCreateUserState("s2")->setCoursewareAuthorized(true);
    EXPECT_TRUE(board()->revokeCoursewareAuthorization());
    EXPECT_FALSE(users->getOrCreateUserState("s2")->isCoursewareAuthorized());
    EXPECT_FALSE(board()->revokeCoursewareAuthorization());
}

// The join comes while the media context is down, and joinStreamRoom is asked for three more times
// on top of it. When the context is ready, the room must be entered once and not once for each
// request.
TEST_F(ClassBoardTest, AJoinBeforeTheMediaContextWaitsForItOnceHoweverOftenItIsAsked)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    window()->setupClassRoomPage();
    // Taken down after the page is set up, so that the board exists and waits for the context's
    // signal in the way it would at a slow start.
    StreamContextManager::instance()->uninitializeStreamContext();
    ASSERT_FALSE(StreamContext::isInitialized());
    ClassBoard *b = board();
    b->joinClassRoom(context()->getCurrentClass()->getClassUniqueId());
    afterPostedSteps();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "joinStreamRoom", Qt::DirectConnection));
    // Opened after the early requests, so their own log lines don't count. The expression matches
    // the whole message, and the single match is the entry made when the context became ready.
    qortest::LogCapture log;
    StreamContextManager::instance()->initializeStreamContext(QStringLiteral("rtc"));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::isInitialized(); }, 10000));
    // The session may not exist yet when the context has just become ready, so the pointer is
    // tested on each poll before it is used.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance() && StreamSession::instance()->isInStreamRoom(); },
                                   10000));
    EXPECT_EQ(log.messages().filter(QRegularExpression("^ClassBoard::joinStreamRoom$")).size(), 1) << log.text().toStdString();
}

namespace {

// The only camera of the media engine, taken away for a test and put back after it.
class CameraGone
{
public:
    CameraGone() { mediaengine::Control::removeDevice(mediaengine::DeviceKind::Camera, "camera-0"); }
    ~CameraGone() { putBack(); }
    // May be called early and more than once. The flag makes the destructor's call add nothing
    // after an explicit one, so the engine doesn't get the same camera twice.
    void putBack()
    {
        if (gone_)
            mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, "camera-0", "Synthetic Camera");
        gone_ = false;
    }

private:
    // True from the start because the constructor removes the camera; false once it has been put
    // back.
    bool gone_ = true;
};

} // namespace

TEST_F(ClassBoardTest, ARemovedLastCameraIsToastedUnlessTheDeviceDialogIsOpen)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    DeviceController *devices = context()->getClassController()->getDeviceController();
    ASSERT_TRUE(devices->isStreamRoomEntered());
    ToastTipManager *toasts = ToastTipManager::instance();
    qortest::LogCapture log;
    // Matches the log line for a change of a camera, whether it went or came. The log must
    // therefore be cleared before each change, or the line of the one before would end the wait
    // too early.
    const auto handled = [&] { return log.contains("ClassBoard::onStreamDeviceStateChanged: type=1"); };

    QDialog dialog;
    // While the board knows of an open device dialog the removal isn't toasted. The wait for the
    // log line shows that the board did handle the event, so the absent toast is its decision and
    // not a late event.
    b->setDeviceSettingsDialog(&dialog);
    {
        CameraGone gone;
        ASSERT_TRUE(qortest::waitUntil(handled, 10000));
        EXPECT_FALSE(toasts->isToastShown("cameraRemoved"));
        log.clear();
        gone.putBack();
        ASSERT_TRUE(qortest::waitUntil(handled, 10000));
    }
    b->setDeviceSettingsDialog(nullptr);
    log.clear();
    // The same removal again with no dialog registered, now with the toast. The guard also returns
    // the camera if an assertion ends the test here, so that later tests find one.
    CameraGone gone;
    ASSERT_TRUE(qortest::waitUntil(handled, 10000));
    EXPECT_TRUE(toasts->isToastShown("cameraRemoved"));
    // With nothing to test, the implicit results say so for the camera.
    log.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "reportImplicitDeviceTestResults", Qt::DirectConnection));
    // The camera is still away at this point, and the report must say so with 4 in both fields
    // without having opened any device.
    EXPECT_TRUE(log.contains("-- camera: testResult=4, sdkResult=4")) << log.text().toStdString();
    log.clear();
    gone.putBack();
    ASSERT_TRUE(qortest::waitUntil(handled, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toasts->isToastShown("cameraRemoved"));
}

// Each device goes through the same course: a failure behind the open settings dialog, a failure
// without it, status reports that must not count, and the normal one. The speaker differs at the
// end: its toast isn't withdrawn by a status, as the last column says.
TEST_F(ClassBoardTest, AFailingDeviceIsToastedUntilTheOwnStatusOfThatDeviceIsNormalAgain)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    DeviceController *devices = context()->getClassController()->getDeviceController();
    ASSERT_TRUE(qortest::waitUntil([&] { return devices->isStreamRoomEntered(); }, 10000));
    ToastTipManager *toasts = ToastTipManager::instance();
    const QString me = context()->getCurrentUser()->getId();
    struct Case
    {
        StreamDeviceType device;
        StreamType stream;
        const char *toast;
        bool withdrawnByStatus;
    };
    for (const Case &c : {Case{StreamDeviceTypeCamera, StreamTypeVideo, "cameraException", true},
                          Case{StreamDeviceTypeMicrophone, StreamTypeAudio, "microphoneException", true},
                          Case{StreamDeviceTypeSpeaker, StreamTypeAudio, "speakerException", false}}) {
        SCOPED_TRACE(c.toast);
        QDialog dialog;
        b->setDeviceSettingsDialog(&dialog);
        emit devices->signal_deviceStateChanged(c.device, QStringLiteral("dev-1"), StreamDeviceWorkingStateDisabled);
        EXPECT_FALSE(toasts->isToastShown(c.toast)) << "the open settings dialog shows the failure itself";
        b->setDeviceSettingsDialog(nullptr);
        // Sent with another working state than the first failure, so both a disabled and an absent
        // device are shown to raise the toast.
        emit devices->signal_deviceStateChanged(c.device, QStringLiteral("dev-1"), StreamDeviceWorkingStateNotPresent);
        EXPECT_TRUE(toasts->isToastShown(c.toast));
        // Another user's device back to normal, or the own one still failing, changes nothing.
        emit devices->signal_streamDeviceStatusUpdated(QStringLiteral("someone-else"), c.stream, StreamDeviceStatusNormal);
        // The three states cover the own device while it still can't be used, or isn't heard.
        // Withdrawing the toast for one of them would hide a failure that goes on.
        for (StreamDeviceStatus status : {StreamDeviceStatusMuted, StreamDeviceStatusNoDevice, StreamDeviceStatusError})
            emit devices->signal_streamDeviceStatusUpdated(me, c.stream, status);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(toasts->isToastShown(c.toast));
        emit devices->signal_streamDeviceStatusUpdated(me, c.stream, StreamDeviceStatusNormal);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(toasts->isToastShown(c.toast), !c.withdrawnByStatus);
        // Needed for the speaker, whose toast is still up, and without effect on the two that are
        // gone already.
        toasts->closeToastByKey(c.toast);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// A second microphone in the media engine for the test's time.
class SecondMicrophone
{
public:
    SecondMicrophone() { mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, kId, "USB Microphone"); }
    ~SecondMicrophone() { mediaengine::Control::removeDevice(mediaengine::DeviceKind::Microphone, kId); }
    // One id for the constructor and the destructor, so that what is added is also what is
    // removed.
    static constexpr const char *kId = "mic-usb";
};

} // namespace

TEST_F(ClassBoardTest, APickedMicrophoneIsTheOneTheCapturesTake)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    SecondMicrophone second;
    // The engine takes up the new device some time after it was added. The list is read only when
    // it holds two, since with one the last id would also be the first.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::getMicDevices().size() >= 2; }, 10000));
    // The one not listed first, so that the list's order cannot give it.
    const QStringList ids = StreamContext::getMicDevices().keys();
    const QString picked = ids.last();
    DeviceController *devices = context()->getClassController()->getDeviceController();
    devices->setCurrentMicrophoneId(picked);
    // Choosing the id on the controller only records it. This slot is where the board carries the
    // choice over to the capture that is already running, and the camera of that capture has to
    // stay the current one.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onInputDeviceChanged", Qt::DirectConnection));
    EXPECT_EQ(b->cameraCapture()->audioDeviceId(), picked);
    EXPECT_EQ(b->cameraCapture()->videoDeviceId(), devices->currentCameraId());
}

// The choice remembered from an earlier class, not the engine's first microphone, is what the
// camera publisher opens on entering the media room.
TEST_F(ClassBoardTest, TheMicrophoneChosenBeforeTheMediaRoomIsTheOneThePublisherOpens)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
    enterClassWithReply(2, "1vsN");
    SecondMicrophone second;
    // Chosen as soon as the engine lists the devices, before the board enters the media room.
    QString picked;
    // Connected before the join, which is what initialises the context; the assertion below makes
    // sure that this hasn't happened yet. The handler can then choose between the moment the
    // devices are known and the entry into the media room.
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed,
                     context(), [this, &picked] {
                         DeviceController *devices = context()->getClassController()->getDeviceController();
                         devices->refreshDevices();
                         const QStringList ids = StreamContext::getMicDevices().keys();
                         // Returns without a choice while the second microphone isn't listed, and
                         // does nothing once a choice is made, since the signal may come again. If
                         // it never found two devices, the check of picked after the join reports
                         // that and not a wrong publisher.
                         if (ids.size() < 2 || !picked.isEmpty())
                             return;
                         // The one not listed first, so that the list's order cannot give it.
                         picked = ids.last();
                         devices->setCurrentMicrophoneId(picked);
                     });
    ASSERT_FALSE(StreamContext::isInitialized());
    ASSERT_TRUE(joinAndWait());
    ClassBoard *b = board();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(b->cameraCapture()->audioDeviceId(), picked);
}

// The "rtc" engine does not follow a camera switch itself but keeps its capture over a list
// refresh: the camera picture restarts on a change of the current camera only. A restart drops
// the camera on the SDK ("SetCamera" with no id) before taking it again. Events that leave a
// current camera toast no removal.
TEST_F(ClassBoardTest, TheCameraPictureRestartsWhenTheCurrentCameraChanges)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    DeviceController *devices = context()->getClassController()->getDeviceController();
    ASSERT_TRUE(devices->isCameraOn());
    const QString current = devices->currentCameraId();
    // Counts the journal entries that are "SetCamera " with nothing after the blank, the call that
    // drops the camera. A call that takes a camera has an id there and doesn't match, so the count
    // is above 0 only after a restart.
    const auto restarts = [] {
        const std::vector<std::string> calls = QorMediaSdk::journal();
        return std::count(calls.begin(), calls.end(), std::string("SetCamera "));
    };
    struct Case
    {
        const char *what;
        int type;
        QString deviceId;
        int state;
        bool restarted;
    };
    // The rows give type, device id and state as the slot takes them. Type 1 is the camera, with
    // state 1 for a device that appeared and 2 for one removed; type 0 with state 5 and no id is
    // the refresh of the lists. Only the first row concerns the current camera and may restart it.
    for (const Case &c : {Case{"the current camera is back", 1, current, 1, true},
                          Case{"another camera appeared", 1, QStringLiteral("camera-other"), 1, false},
                          Case{"another camera was removed", 1, QStringLiteral("camera-other"), 2, false},
                          Case{"the lists were refreshed, the camera kept", 0, QString(), 5, false}}) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, as the restart of the first one would otherwise be counted for the
        // rows that must not restart.
        QorMediaSdk::clearJournal();
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onStreamDeviceStateChanged", Qt::DirectConnection,
                                              Q_ARG(StreamDeviceType, StreamDeviceType(c.type)),
                                              Q_ARG(QString, c.deviceId),
                                              Q_ARG(StreamDeviceWorkingState, StreamDeviceWorkingState(c.state))));
        EXPECT_EQ(restarts() > 0, c.restarted);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(ToastTipManager::instance()->isToastShown("cameraRemoved"));
    }
}

// A list refresh compares the capture's camera with the current one: no current camera left
// shows the removal, a current camera again withdraws it and restarts the picture.
TEST_F(ClassBoardTest, ARefreshShowsTheCameraRemovedUntilACurrentCameraIsBack)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    DeviceController *devices = context()->getClassController()->getDeviceController();
    ASSERT_TRUE(devices->isCameraOn());
    ToastTipManager *toasts = ToastTipManager::instance();
    const QString camera = devices->currentCameraId();
    ASSERT_FALSE(camera.isEmpty());
    // The refresh compares these two, so the test starts with them equal. Otherwise the restart at
    // the end could come from a difference that was there all along.
    ASSERT_EQ(b->cameraCapture()->videoDeviceId(), camera);
    // Sends the refresh to the board directly and then carries out pending deletions, so that a
    // toast withdrawn by it is really gone when the caller checks.
    const auto refreshed = [&] {
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onStreamDeviceStateChanged", Qt::DirectConnection,
                                              Q_ARG(StreamDeviceType, StreamDeviceType(0)), Q_ARG(QString, QString()),
                                              Q_ARG(StreamDeviceWorkingState, StreamDeviceWorkingState(5))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    devices->setCurrentCameraId(QString());
    refreshed();
    EXPECT_TRUE(toasts->isToastShown("cameraRemoved"));

    devices->setCurrentCameraId(camera);
    // Cleared after the camera has been chosen again and before the refresh, so that the calls
    // counted at the end belong to this second refresh alone.
    QorMediaSdk::clearJournal();
    refreshed();
    EXPECT_FALSE(toasts->isToastShown("cameraRemoved"));
    EXPECT_EQ(b->cameraCapture()->videoDeviceId(), camera);
    const std::vector<std::string> calls = QorMediaSdk::journal();
    EXPECT_GT(std::count(calls.begin(), calls.end(), std::string("SetCamera ")), 0) << "the picture restarts";
}

TEST_F(ClassBoardTest, AnExperienceLessonsStartIsShownInTheChat)
{
    ASSERT_NO_FATAL_FAILURE(joinExperienceLesson());
    ClassEntry *entry = context()->getCurrentClass();
    ChatWebView chat;
    // A page that records what the client asks of the chat display.
    chat.setHtml("<script>var calls=[];var CHATDIS={initDisplay:function(){calls.push('init');},"
                 "disClassStatusHint:function(k,t){calls.push(k+':'+t);}};</script>");
    ChatWebView *before = context()->chatWebView();
    // The local view stands in for the client's chat only while the class is started. The old one
    // is put back before any check, because the local view ends with the test and the context must
    // not keep its address.
    context()->setChatWebView(&chat);
    board()->classStarted(entry);
    context()->setChatWebView(before);
    EXPECT_EQ(entry->getStatus(), 2);
    // The display has to be initialised before it gets the hint, so the order of the calls is part
    // of the comparison. The start time is sent in milliseconds: the seconds with "000" behind
    // them, so 1700000000 becomes 1700000000000.
    EXPECT_EQ(chat.page()->mainFrame()->evaluateJavaScript("calls.join(',')").toString(),
              "init,start:" + QString::number(entry->startTime().toSecsSinceEpoch()) + "000");
}

TEST_F(ClassBoardTest, AnExperienceLessonAnswersTheChatsLoginItself)
{
    ASSERT_NO_FATAL_FAILURE(joinExperienceLesson());
    ASSERT_TRUE(board()->isReady());
    ChatWebView *chat = context()->chatWebView();
    ASSERT_NE(chat, nullptr);
    // The channel's login state turns true some time after the board is ready, once the page has
    // asked, so it is polled.
    EXPECT_TRUE(qortest::waitUntil([&] { return chat->channel()->loginState(); }));
}

// In a small class the student needs the teacher's video options and asks for them on entering the
// media room; the teacher doesn't ask. Waiting for the capture puts the check after that point for
// both, so the teacher's zero isn't just an early look.
TEST_F(ClassBoardTest, AStudentAsksForTheTeachersVideoOptionsInTheMediaRoom)
{
    struct Case {
        const char *userType;
        bool asked;
    } cases[] = {{"student", true}, {"teacher", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.userType);
        joinClass(QString::fromLatin1(c.userType), "smallClass");
        ClassBoard *b = board();
        ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
        EXPECT_EQ(join->teacherSettingRequests > 0, c.asked);
        stopClient();
        fresh();
    }
}

TEST_F(ClassBoardTest, TheLocalMediaPickerOpensThePickedFileAndRemembersItsFolder)
{
    joinClass(QStringLiteral("teacher"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("song.mp3");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    context()->setRuntimeValue("LocalMediaPath", folder.path());
    QString caption, filter, startFolder;
    // Answers the file dialog from inside its own event loop: it notes how the dialog was set up,
    // selects the file and accepts. For any other dialog it returns false and so leaves the answer
    // to the fixture.
    answerer->custom = [&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return false;
        caption = files->windowTitle();
        filter = files->nameFilters().join(";;");
        startFolder = files->directory().absolutePath();
        files->selectFile(path);
        // Queued, so that the dialog closes only after this handler has returned and not while it
        // is still being shown.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        return true;
    };
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);

    // Another modal dialog is open: nothing is asked.
    QDialog other;
    // Registered as the window's modal dialog without being shown, which is enough for the board
    // to hold back. The caption stays empty because no file dialog ever reached the handler.
    window()->setModalDialog(&other);
    emit NotificationCenter::instance()->signal_openLocalMedia();
    window()->setModalDialog(nullptr);
    EXPECT_TRUE(caption.isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    context()->setRuntimeValue("LocalMediaPath", folder.path());
    emit NotificationCenter::instance()->signal_openLocalMedia();
    EXPECT_EQ(caption, "Open local media file");
    EXPECT_EQ(filter, "Media File (*.mp3 *.mp4)");
    EXPECT_EQ(startFolder, QDir(folder.path()).absolutePath());
    ASSERT_EQ(opened.size(), 1);
    // Compared as file infos and not as texts, because the same file can be written in more than
    // one way. The other two arguments are the name to show and a list that is empty for a local
    // file.
    EXPECT_EQ(QFileInfo(opened.first().at(0).toString()), QFileInfo(path));
    EXPECT_EQ(opened.first().at(1).toString(), "song.mp3");
    EXPECT_TRUE(opened.first().at(2).toStringList().isEmpty());
    // The folder of the chosen file becomes the start folder for the next time, and the window is
    // free for other dialogs again.
    EXPECT_EQ(context()->getRuntimeValue("LocalMediaPath"), QFileInfo(path).absolutePath());
    EXPECT_TRUE(window()->hasNoModalDialog());
}

// The picker belongs to the board: the classroom page deleted while it is open takes it along,
// and nothing is opened or remembered afterwards.
TEST_F(ClassBoardTest, TheLocalMediaPickerGoneWithTheClassroomPageOpensNothing)
{
    joinClass(QStringLiteral("teacher"));
    bool asked = false;
    // This answer lets the classroom page go while the dialog is shown and sets asked. The code
    // after the dialog in the board then runs on with its page gone and must touch neither the
    // context nor the window.
    answerer->custom = mainwindowtest::pageGoesWhenShown<QFileDialog>(asked);
    context()->setRuntimeValue("LocalMediaPath", QString());
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
    emit NotificationCenter::instance()->signal_openLocalMedia();
    ASSERT_TRUE(qortest::waitUntil([&] { return !window()->classRoomPage(); }));
    // The answer holds a reference to the local flag, so it is taken away before the flag goes out
    // of scope.
    answerer->custom = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(context()->getRuntimeValue("LocalMediaPath").isEmpty());
    EXPECT_TRUE(window()->hasNoModalDialog());
}

// The toast about a muted microphone comes with an action that lifts the mute. The toast has to
// follow the device: it stays one however often the mute is reported, and goes when the mute does.
TEST_F(ClassBoardTest, MuteToastsOfferOneUnmuteAndGoWithTheMuteOrOutsideTheClass)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ToastTipManager *toasts = ToastTipManager::instance();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onMicrophoneMuteChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    ManualToastAction *action = toasts->findToast("micDeviceMuteAction");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(toasts->isToastShown("microphoneIsMuted"));
    // A second mute finds the same action: one connection, one unmute.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onMicrophoneMuteChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    EXPECT_EQ(toasts->findToast("micDeviceMuteAction"), action);
    // Mutes the media context for real, as the slot calls above only reported a mute. Without this
    // the action would have nothing to undo and the check after it would hold anyway.
    StreamContext::setMicrophoneMute(true);
    emit action->signal_doAction(action);
    EXPECT_FALSE(StreamContext::isMicrophoneMute());
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onMicrophoneMuteChanged", Qt::DirectConnection, Q_ARG(bool, false)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toasts->isToastShown("microphoneIsMuted"));

    // The speaker's toast has no class status test.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onSpeakerMuteChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    EXPECT_TRUE(toasts->isToastShown("speakerIsMuted"));
}

TEST_F(ClassBoardTest, MicrophoneMuteOutsideARunningClassWithdrawsTheToast)
{
    joinClass(QStringLiteral("teacher"), "1vsN", 1);
    ClassBoard *b = board();
    ToastTipManager *toasts = ToastTipManager::instance();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onMicrophoneMuteChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    EXPECT_TRUE(toasts->isToastShown("microphoneIsMuted"));
    // The board hands out its class read-only, so the test casts to end it in place. The next
    // report again says "muted"; that the toast goes all the same shows that the class status
    // decides and not the value.
    const_cast<ClassEntry *>(b->currentClass())->setStatus(3);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onMicrophoneMuteChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toasts->isToastShown("microphoneIsMuted"));
}

TEST_F(ClassBoardTest, ARemoteCheckClosedWhileItsPromptIsOpenClosesItAndToastsOnce)
{
    // The program makes the session at start-up.
    RemoteDeviceCheckSession::createInstance();
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ToastTipManager *toasts = ToastTipManager::instance();
    bool prompted = false;
    // Must be started before the request, which doesn't return while its prompt is open. The timer
    // fires in the prompt's event loop, notes that the prompt is there and closes the check twice,
    // as two messages from the assistant would.
    QTimer::singleShot(0, b, [&] {
        prompted = b->remoteCheckPrompt() != nullptr;
        QMetaObject::invokeMethod(b, "onRemoteDeviceCheckClosed", Qt::DirectConnection, Q_ARG(QString, "a1"));
        QMetaObject::invokeMethod(b, "onRemoteDeviceCheckClosed", Qt::DirectConnection, Q_ARG(QString, "a1"));
    });
    qortest::LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteDeviceCheckRequest", Qt::DirectConnection,
                                          Q_ARG(QString, "a1"), Q_ARG(QString, "assistant")));
    // Without this the test could pass with a request that never asked. The prompt pointer is null
    // afterwards, so the board doesn't keep a dialog that is gone.
    EXPECT_TRUE(prompted);
    EXPECT_EQ(b->remoteCheckPrompt(), nullptr);
    EXPECT_TRUE(toasts->isToastShown("remoteCheckDeviceRequestStop"));
    // A prompt closed from the other side counts as a refusal and must not be taken for the user's
    // consent.
    EXPECT_TRUE(log.contains("--accept false"));
}

// An assistant's request is taken at once while the user tests the devices himself, refused
// behind another modal dialog, and otherwise asked; an agreed check opens the device settings.
TEST_F(ClassBoardTest, ARemoteCheckRequestIsAskedOnlyWhenNoOtherDialogDecidesIt)
{
    // The program makes the session at start-up; the board starts it on entering the class.
    RemoteDeviceCheckSession::createInstance();
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    enum Open { NoDialog, DeviceSettings, OtherModal };
    struct Case
    {
        const char *what;
        Open open;
        bool agree;
        bool prompted;
        bool accepted;
    };
    // In the second row the user would agree, but he is never asked and the check is refused. In
    // the first he would refuse, but his open device settings decide for him. The set answers are
    // the opposite of the results, so neither can come from the prompt.
    const Case cases[] = {
        {"the device settings are open", DeviceSettings, false, false, true},
        {"another modal dialog is open", OtherModal, true, false, false},
        {"the user agrees", NoDialog, true, true, true},
        {"the user refuses", NoDialog, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        joinClass(QStringLiteral("student"));
        ClassBoard *b = board();
        ASSERT_TRUE(qortest::waitUntil([&] { return checks->isStarted(); }, 10000));
        // The answer is sent through the media room's session.
        ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
        QDialog other;
        if (c.open == DeviceSettings)
            b->setDeviceSettingsDialog(&other);
        else if (c.open == OtherModal)
            window()->setModalDialog(&other);
        // The texts of dialogs collected during the join would otherwise count as the prompt or
        // the settings dialog of this round.
        answerer->texts.clear();
        answerer->confirm = c.agree;
        qortest::LogCapture log;
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteDeviceCheckRequest", Qt::DirectConnection,
                                              Q_ARG(QString, "a1"), Q_ARG(QString, "assistant")));
        answerer->confirm = true;
        b->setDeviceSettingsDialog(nullptr);
        window()->setModalDialog(nullptr);
        EXPECT_EQ(answerer->texts.contains(UISettings::instance()->getString("remoteCheckDeviceRequestPrompt")),
                  c.prompted)
            << answerer->texts.join('|').toStdString();
        EXPECT_EQ(b->remoteCheckPrompt(), nullptr);
        // The answer goes to the assistant: the devices with result 1, or result 0 alone.
        EXPECT_EQ(log.contains(R"("cmd":"checkDevicesAck","devices")"), c.accepted) << log.text().toStdString();
        EXPECT_EQ(log.contains(R"({"cmd":"checkDevicesAck","result":0})"), !c.accepted);
        // The device settings open by themselves only after an agreed prompt. When they were open
        // already the check is accepted too, but no second dialog may appear.
        EXPECT_EQ(answerer->texts.contains("SetupDlg"), c.prompted && c.accepted);
        checks->stop();
        stopClient();
        fresh();
    }
}

// The experience lesson's time in the room is reported once when it is left; other classes
// report none.
TEST_F(ClassBoardTest, LeavingAnExperienceLessonReportsItsDurationOnce)
{
    for (const bool experience : {true, false}) {
        SCOPED_TRACE(experience);
        if (experience)
            ASSERT_NO_FATAL_FAILURE(joinExperienceLesson());
        else
            joinClass(QStringLiteral("teacher"), "1vsN", 1);
        // Opened after the join, so that it holds only beacons of the leave. The second round is
        // an ordinary class of the same category, also not started, which leaves the kind of
        // lesson as the difference.
        ReportBeacons beacons;
        board()->exitClassRoom(eLeaveFrom(3));
        const QList<qortest::Beacon> reports = beacons.with(QStringLiteral("subopt"), QStringLiteral("leave_exproom"));
        ASSERT_EQ(reports.size(), experience ? 1 : 0);
        if (experience) {
            EXPECT_EQ(reports.first().value("code"), "44");
            bool whole = false;
            EXPECT_GE(reports.first().value("duration").toInt(&whole), 0);
            // toInt returns 0 for text that isn't a number, which would pass the comparison with
            // 0. The flag tells a real 0, for a lesson left at once, from an empty or broken
            // field.
            EXPECT_TRUE(whole) << reports.first().value("duration").toStdString();
        }
        stopClient();
        fresh();
    }
}

// A member who joins again has lost the state of his check, so a check with him can't go on. Both
// directions are covered: in the first case this client checks s2, in the second a1 checks this
// client. The controller that exists shows which one runs.
TEST_F(ClassBoardTest, AMemberWhoJoinsAgainEndsTheDeviceCheckRunWithHimAndClosesItsDialog)
{
    // The program makes the session at start-up; the board starts it on entering the class.
    RemoteDeviceCheckSession::createInstance();
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    struct Case
    {
        const char *peer;
        const char *peerType;
        bool thisClientChecks; // else the peer checks this client
    };
    for (const Case &c : {Case{"s2", "student", true}, Case{"a1", "assistant", false}}) {
        SCOPED_TRACE(c.peer);
        joinClass(QStringLiteral("student"));
        ASSERT_TRUE(qortest::waitUntil([&] { return checks->isStarted(); }, 10000));
        const auto checkRuns = [&] {
            return c.thisClientChecks ? checks->remoteController() != nullptr
                                      : checks->assistantController() != nullptr;
        };
        if (c.thisClientChecks) {
            ASSERT_TRUE(checks->checkDevices(c.peer));
            // Plays the peer's consent, since no second client is there. Only after it does the
            // session make its remote controller, which the wait below looks for.
            ASSERT_TRUE(QMetaObject::invokeMethod(checks, "onDeviceCheckCommand", Qt::DirectConnection,
                                                  Q_ARG(QString, R"({"cmd":"checkDevicesAck","result":1,"devices":[]})"),
                                                  Q_ARG(QString, c.peer), Q_ARG(QString, c.peerType)));
        } else {
            checks->acceptCheck(c.peer, c.peerType);
        }
        ASSERT_TRUE(qortest::waitUntil(checkRuns, 10000));
        QDialog dialog;
        dialog.show();
        board()->setDeviceSettingsDialog(&dialog);

        // The join of somebody not involved comes first. It shows that the check and its dialog
        // end because of who joined and not because of just any join.
        ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined", roleboardtest::memberMessage("join", "s9", "student")));
        EXPECT_TRUE(dialog.isVisible()) << "another member's join";
        EXPECT_TRUE(checkRuns());
        ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined",
                                               roleboardtest::memberMessage("join", c.peer, c.peerType)));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(checkRuns());

        board()->setDeviceSettingsDialog(nullptr);
        checks->stop();
        stopClient();
        fresh();
    }
}

// Another member's service matters only if it names one that this client isn't using. Here "zego"
// does, and the board begins to leave with reason 9 in order to join again with the new service.
TEST_F(ClassBoardTest, AnotherMembersMediaServiceLeavesToRejoinOnlyWhenItDiffersInARunningClass)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    const QString current = context()->getStreamService();
    // The service in use, or none, changes nothing.
    for (const QString &service : {current, QString()})
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onStreamServiceSync", Qt::DirectConnection, Q_ARG(QString, "t1"),
                                              Q_ARG(QString, service)));
    // A leave begun by mistake might be posted and not run in the slot itself, so the posted steps
    // get their turn before the reason is read.
    afterPostedSteps();
    EXPECT_EQ(b->leaveReason(), ClassBoard::kNoLeave);
    qortest::LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onStreamServiceSync", Qt::DirectConnection, Q_ARG(QString, "t1"),
                                          Q_ARG(QString, "zego")));
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::exitClassRoom: 9"); }));
}

TEST_F(ClassBoardTest, AnAnnouncedMediaServiceMasksTheWindowWithTheLineChangeText)
{
    joinClass(QStringLiteral("student"));
    UISettings *ui = UISettings::instance();
    // The language is switched before the slot runs, as the mask's message is looked up at that
    // moment. The expected text below is the one from these strings.
    ui->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
    ui->setLanguage(QStringLiteral("ch"));
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onStreamServiceChanged", Qt::DirectConnection,
                                          Q_ARG(QString, "t1"), Q_ARG(QString, "zego")));
    EXPECT_EQ(window()->screenMask()->message(), QString::fromUtf8("正在切换线路..."));
}

TEST_F(ClassBoardTest, AChangeOfMediaServiceAskedTwiceWaitsForTheFirstAnswerAndAFailureSaysWhy)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ClassController *controller = context()->getClassController();
    qortest::LogCapture log;
    // The second call arrives while the first is still unanswered. It must be dropped with a log
    // line, as two changes under way could be answered in either order.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "doChangeStreamSdk", Qt::DirectConnection, Q_ARG(QString, "rtc"),
                                              Q_ARG(QString, "zego"), Q_ARG(bool, true)));
    EXPECT_TRUE(controller->isChangingStreamService());
    EXPECT_TRUE(log.contains("ClassBoard::doChangeStreamSdk:is changing now,ignore"));
    ToastTipManager *toasts = ToastTipManager::instance();
    struct Case
    {
        int code;
        const char *toast;
    };
    for (const Case &c : {Case{5, "streamServiceAPICallFailed"}, Case{0, "streamServiceNotAssigned"}}) {
        // Set again for each case, because a failure clears it; otherwise the second round would
        // not show that its own answer ended the change. The code picks the toast: 0 means that no
        // service was assigned, while 5 is a failed call.
        controller->setChangingStreamService(true);
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onChangeStreamSdkAPIFailed", Qt::DirectConnection,
                                              Q_ARG(int, c.code), Q_ARG(QString, "no")));
        EXPECT_FALSE(controller->isChangingStreamService());
        EXPECT_TRUE(toasts->isToastShown(c.toast)) << c.toast;
    }
    EXPECT_EQ(b->leaveReason(), ClassBoard::kNoLeave);
    // An answer naming the service in use only takes the mask away.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onChangeStreamSdkAPISuccessed", Qt::DirectConnection,
                                          Q_ARG(QString, context()->getStreamService())));
    // Here the answer names the service already in use, so leaving would achieve nothing. Another
    // name leads to a leave with reason 9, the same as when another member's service differs.
    EXPECT_EQ(b->leaveReason(), ClassBoard::kNoLeave);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onChangeStreamSdkAPISuccessed", Qt::DirectConnection,
                                          Q_ARG(QString, "zego")));
    EXPECT_EQ(b->leaveReason(), 9);
}

TEST_F(ClassBoardTest, VoiceWatchRunsTheCaptureAndAnnouncesTheLocalStreamOnlyWithControl)
{
    // The teacher's board has its camera capture and announced stream from the join on.
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    ClassController *controller = context()->getClassController();
    const QString stream = controller->getCameraStreamId();
    // The memento lists the streams announced to the room. The table starts from an announced
    // stream, so this has to hold before the first step.
    ASSERT_TRUE(streamSessionMemento->mLocalStreams.contains(stream));
    struct Step
    {
        bool enabled;
        bool withControl;
        bool announced;
    };
    // Without control only the capture follows; the announced streams stay as they are.
    for (const Step &s : {Step{false, false, true}, Step{false, true, false}, Step{true, false, false},
                          Step{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << s.enabled << " " << s.withControl);
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "voiceWatchWithControl", Qt::DirectConnection,
                                              Q_ARG(bool, s.enabled), Q_ARG(bool, s.withControl)));
        EXPECT_EQ(controller->getDeviceController()->isVoiceWatch(), s.enabled);
        // The capture may stop or start through the event loop, so its state is awaited. Once it
        // has arrived, the list of announced streams is compared directly.
        EXPECT_TRUE(qortest::waitUntil([&] { return b->cameraCapture()->isStopped() == !s.enabled; }));
        EXPECT_EQ(streamSessionMemento->mLocalStreams.contains(stream), s.announced);
    }
}

// Notes the stream-talk invitations that timed out.
class TalkBoard : public ClassBoard
{
public:
    using ClassBoard::ClassBoard;
    using ClassBoard::startStreamTalkTracker;
    using ClassBoard::stopStreamTalkTracker;
    // The ids handed to pendingStreamTalkTimeout, in the order in which they came; the cases below
    // compare the whole list.
    QStringList timedOut;

protected:
    // The overrides without effect let a board be created by itself. Only the timeout does
    // something: it notes the id and carries out none of a real board's follow-up.
    void onEnableStreamTalk(bool) override {}
    void pendingStreamTalkTimeout(QString userId) override { timedOut << userId; }
    void onCoreVideoCleared() override {}
    QObject *currentDocAdapter() override { return nullptr; }
};

TEST_F(ClassBoardTest, OnlyTheInvitationStillAwaitedTimesOutThoughTheDroppedOnesWereDue)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
    struct Case
    {
        const char *name;
        std::function<void(TalkBoard &)> afterStart; // s1 is pending, due at once
        QStringList timedOut;
    };
    // s1 is started with no delay and is due before afterStart runs. Starting s2 replaces it, and
    // stopping it by its id or with no id drops it, so only s2 or nobody times out. Stopping s2,
    // which isn't pending, must leave s1 alone.
    const QList<Case> cases{
        {"replaced", [](TalkBoard &b) { b.startStreamTalkTracker("s2", 0); }, {"s2"}},
        {"stopped", [](TalkBoard &b) { b.stopStreamTalkTracker("s1"); }, {}},
        {"stopped with no id", [](TalkBoard &b) { b.stopStreamTalkTracker(QString()); }, {}},
        {"another's stop", [](TalkBoard &b) { b.stopStreamTalkTracker("s2"); }, {"s1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A board of its own for each case, so that neither a tracker nor a noted id is carried
        // over to the next.
        TalkBoard b(window());
        b.startStreamTalkTracker("s1", 0);
        c.afterStart(b);
        // Posted after every due tracker: once it runs, each of them has had its turn.
        bool passed = false;
        QMetaObject::invokeMethod(&b, [&] { passed = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(qortest::waitUntil([&] { return passed; }));
        EXPECT_EQ(b.timedOut, c.timedOut);
    }
}

TEST_F(ClassBoardTest, APoorNetworkShowsTheBubbleEachTimeUnlessTheTeacherWatchesAShare)
{
    struct Case
    {
        const char *userType;
        bool watchingShare;
        int bubbles;
    };
    // The teacher who watches a share is the only one spared. The student in the third row has the
    // same flag set and still gets the bubbles, so both the role and the flag have to be looked
    // at.
    for (const Case &c : {Case{"teacher", false, 2}, Case{"teacher", true, 0}, Case{"student", true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.userType << " " << c.watchingShare);
        joinClass(QLatin1String(c.userType));
        context()->setNewScreenShare(true);
        board()->setRemoteScreenShareShown(c.watchingShare);
        // Counts bubbles that can be seen, and starts from a checked 0. Bubble widgets that exist
        // but are hidden don't count.
        const auto shown = [&] {
            int count = 0;
            for (const CommonBubbleTips *bubble : window()->findChildren<CommonBubbleTips *>())
                count += bubble->isVisible() ? 1 : 0;
            return count;
        };
        ASSERT_EQ(shown(), 0);
        for (NetworkQuality quality : {NetworkQualityBad, NetworkQualityPoor, NetworkQualityBad})
            emit PerformanceCenter::instance()->signal_networkQuality(quality);
        EXPECT_EQ(shown(), c.bubbles);
        stopClient();
        fresh();
    }
}

TEST_F(ClassBoardTest, MemoryWarningsFollowTheSecondLevelSetting)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ToastTipManager *toasts = ToastTipManager::instance();
    struct Case
    {
        const char *level;
        int size;
        const char *toast;
    };
    // Without a setting the level is 2560; a lower or unreadable one is raised to 1500.
    for (const Case &c : {Case{"", 2559, "memoryHightHint1"}, Case{"", 2560, "memoryHightHint2"},
                          Case{"1000", 1499, "memoryHightHint1"}, Case{"abc", 1500, "memoryHightHint2"},
                          Case{"3000", 2900, "memoryHightHint1"}}) {
        // Removes the hint of the case before, which could otherwise satisfy the check for one
        // with the same toast.
        toasts->clearTips();
        context()->setConfigValue("memoryWarningLevel2", c.level);
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "memoryHighHint", Qt::DirectConnection, Q_ARG(int, c.size)));
        EXPECT_TRUE(toasts->isToastShown(c.toast)) << c.level << " " << c.size;
    }
}

namespace {

struct ToastAnchorCase
{
    const char *category;
    bool onBoard;
};

// GoogleTest finds this function through the type's namespace and uses it to print a parameter.
// Without it the failure text would show the bytes of the struct.
void PrintTo(const ToastAnchorCase &c, std::ostream *os)
{
    *os << c.category;
}

// Combines the fixture of the other tests with a parameter, so that the same test body runs once
// for each category, with its own client.
class ToastAnchorTest : public ClassBoardTest, public ::testing::WithParamInterface<ToastAnchorCase>
{
};

} // namespace

// A large class's toasts lie on the board itself; every other class's on the main window's layer.
TEST_P(ToastAnchorTest, AToastLiesOnTheAnchorOfItsClassKind)
{
    joinClass(QStringLiteral("teacher"), GetParam().category);
    ASSERT_NE(board(), nullptr);
    QWidget *host = window()->hostWidget();
    ASSERT_NE(host, nullptr);
    // Counts direct children only. The board lies inside the window, so a search through all
    // levels could count one toast for both anchors.
    const auto tipsOn = [](QWidget *anchor) {
        return anchor->findChildren<TipBarBase *>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    // Toasts shown during the join may be there already, so the check is on the difference:
    // exactly one more on the right anchor and none on the other.
    const int onBoard = tipsOn(board());
    const int onHost = tipsOn(host);
    ToastTipManager *toasts = ToastTipManager::instance();
    ASSERT_NE(toasts->makeToast(StayToast, QStringLiteral("anchorProbe"), 0, nullptr), 0);
    EXPECT_EQ(tipsOn(board()) - onBoard, GetParam().onBoard ? 1 : 0);
    EXPECT_EQ(tipsOn(host) - onHost, GetParam().onBoard ? 0 : 1);
    toasts->clearTips();
}

INSTANTIATE_TEST_SUITE_P(ClassKinds, ToastAnchorTest,
                         ::testing::Values(ToastAnchorCase{"largeClass", true}, ToastAnchorCase{"1vsN", false},
                                           ToastAnchorCase{"smallClass", false}),
                         [](const ::testing::TestParamInfo<ToastAnchorCase> &info) {
                             // The category becomes part of the test's name. GoogleTest allows
                             // only letters, digits and underscores there and wants the names to
                             // differ, which these three do.
                             return std::string(info.param.category);
                         });

namespace {

// The number of connections to a signal of the sender, protected in QObject.
struct ConnectionCount : QObject
{
    using QObject::receivers;
};

int connectionsTo(const QObject *sender, const char *signal)
{
    // The member pointer is named through the derived struct to pass the access check but has the
    // type of QObject, so it can be called on any sender. The signal must be given in the form of
    // the SIGNAL macro, which is what receivers() expects.
    return (sender->*(&ConnectionCount::receivers))(signal);
}

} // namespace

// Takes signals of three senders that the board listens to and compares their connection counts
// before and after another setup(). A second set of connections would make the board handle each
// of these signals twice.
TEST_F(ClassBoardTest, ASecondSetupMakesNoSecondSetOfConnections)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_NE(b, nullptr);
    struct Case
    {
        const QObject *sender;
        const char *signal;
    };
    const Case cases[] = {
        {DefaultImSession::instance(), SIGNAL(signal_joined(QString))},
        {DefaultImSession::instance(), SIGNAL(signal_userJoined(QString))},
        {NotificationCenter::instance(), SIGNAL(signal_classStarted(const ClassEntry *))},
        {NotificationCenter::instance(), SIGNAL(signal_refreshClassroom())},
        {NotificationCenter::instance(), SIGNAL(signal_changeStreamService(QString, QString))},
        {StreamContextSignal::instance(), SIGNAL(signal_initializeSuccessed())},
    };
    QList<int> before;
    for (const Case &c : cases) {
        ASSERT_NE(c.sender, nullptr) << c.signal;
        before << connectionsTo(c.sender, c.signal);
        // A count of 0 would stay 0 after the second setup and prove nothing, so each signal must
        // have a listener first.
        EXPECT_GT(before.last(), 0) << c.signal;
    }
    b->setup();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(connectionsTo(cases[i].sender, cases[i].signal), before.at(i)) << cases[i].signal;
}

namespace {

// How a running class-end countdown is ended from the board.
enum class ReminderStop { ClassEnd, Leave, Reset };

class ClassEndReminderTest : public ClassBoardTest, public ::testing::WithParamInterface<ReminderStop>
{
};

} // namespace

// The joined board counts down to the class's end on a hidden child of its own, and the class end,
// the board's leave and its reset each stop that countdown.
TEST_P(ClassEndReminderTest, TheCountdownRunsFromTheJoinUntilTheBoardStopsIt)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    // An hour ahead, so the countdown is running but far from its end during the test, and nothing
    // but the chosen stop can end it.
    join->joinReply.endTime = QDateTime::currentDateTime().addSecs(3600);
    enterClassWithReply(2, "1vsN");
    ASSERT_TRUE(joinAndWait());
    ClassBoard *b = board();
    ASSERT_NE(b, nullptr);
    // A guarded pointer, because the child may be deleted with one of the stops. The check at the
    // end accepts both a countdown that has stopped and one that is gone.
    const QPointer<ClassEndTips> tips = b->classEndTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->parentWidget(), b);
    EXPECT_TRUE(tips->isHidden());
    // The countdown runs although the widget is hidden, so being visible can't serve as the sign
    // of it. This also makes sure that there is something to stop.
    ASSERT_TRUE(tips->isCounting());
    switch (GetParam()) {
    case ReminderStop::ClassEnd:
        emit NotificationCenter::instance()->signal_classEnd(context()->getCurrentClass());
        break;
    case ReminderStop::Leave:
        b->exitClassRoom(eLeaveFrom(3));
        break;
    case ReminderStop::Reset:
        b->reset();
        break;
    }
    EXPECT_TRUE(qortest::waitUntil([&] { return !tips || !tips->isCounting(); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Stops, ClassEndReminderTest,
                         ::testing::Values(ReminderStop::ClassEnd, ReminderStop::Leave, ReminderStop::Reset),
                         [](const ::testing::TestParamInfo<ReminderStop> &info) {
                             // The switch names each value and has no default, so a compiler that
                             // warns about unhandled enumerators points here when one is added.
                             // The last name is returned after the switch, which gives every path
                             // a result.
                             switch (info.param) {
                             case ReminderStop::ClassEnd:
                                 return std::string("ClassEnd");
                             case ReminderStop::Leave:
                                 return std::string("Leave");
                             case ReminderStop::Reset:
                                 break;
                             }
                             return std::string("Reset");
                         });
