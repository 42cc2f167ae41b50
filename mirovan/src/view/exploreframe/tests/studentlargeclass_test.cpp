/*
 * Drives the student's column of a large class from outside and checks what it shows. Class
 * controller state, NotificationCenter signals and button presses go in; widget state, the current
 * user's hand state and captured report beacons come out. Controller state and its announcement
 * are separate inputs: the tests store the value first and then emit, because the column consults
 * the controller when a signal reaches it. Countdown ticks, the delayed member count and the
 * beacons arrive later, so the tests wait for those with a time limit, while the other results are
 * read straight after the emit.
 */
#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "mirovan/ReportBeacons.h"
#include "model/ClassEntry.h"
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "model/UserState.h"
#include "view/exploreframe/ImFrame.h"
#include "view/exploreframe/StudentLargeClassExploreFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/noticeboard/NoticeBoardFrame.h"
#include "view/previewcontainer/ActorsLargeClassPreviewFrame.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace seattest;

namespace {

class StudentLargeClassTest : public SeatFixture
{
protected:
    std::unique_ptr<StudentLargeClassExploreFrame> column;
    void SetUp() override
    {
        // The base fixture and the entered class have to be in place before the column is built,
        // because the column is created on the main window and set up for the current class.
        SeatFixture::SetUp();
        enterAs("student", "largeClass", 2);
        column = std::make_unique<StudentLargeClassExploreFrame>(mainWindow.get());
        column->setup();
        column->resize(240, 600);
        column->show();
    }
    void TearDown() override
    {
        // This destroys the column before the base fixture is torn down, since the column was
        // built on that fixture's main window.
        column.reset();
        SeatFixture::TearDown();
    }
    ClassController *controller() const { return context()->getClassController(); }
    // The teacher turns link-up on: the student board stores it and then announces it.
    void enableLinkUp(bool enabled)
    {
        controller()->setStreamTalkEnabled(enabled);
        emit NotificationCenter::instance()->signal_enableStreamTalk(enabled);
    }
};

TEST_F(StudentLargeClassTest, TheSeatAreaIsFourByThreeAndTheCountUpdatesAtMostEveryFiveSeconds)
{
    // The column is 240 wide, so a four-by-three seat area is 240 * 3 / 4 = 180 high.
    EXPECT_EQ(column->containerFrame()->height(), 180);
    EXPECT_EQ(column->width(), 240);
    column->showFullScreen();
    EXPECT_EQ(column->width(), 240);
    // The first count, 120, is shown at once. The two that follow fall inside the five-second
    // interval and are held back, and when it ends the label takes the latest value, 122. The
    // limit of 8000 ms leaves three seconds to spare.
    for (int count : {120, 121, 122})
        emit NotificationCenter::instance()->signal_memberCountChanged(count);
    EXPECT_EQ(column->memberCountLabel()->text(), "online(120 member)");
    ASSERT_TRUE(qortest::waitUntil([this] { return column->memberCountLabel()->text() == "online(122 member)"; }, 8000));
}

TEST_F(StudentLargeClassTest, TheHandStaysUpWithItsCountdownAndLinkUpsEndLowerIt)
{
    EXPECT_TRUE(column->handsUpButton()->isHidden());
    enableLinkUp(true);
    ASSERT_FALSE(column->handsUpButton()->isHidden());
    // pressed() and released() are signals of QAbstractButton. Calling them runs the connected
    // slots directly, without a mouse event and without regard to whether the button is enabled or
    // visible.
    column->handsUpButton()->pressed();
    column->handsUpButton()->released();
    EXPECT_TRUE(UserManager::instance()->getCurrentUserState()->isHandUp());
    EXPECT_EQ(column->countdownLabel()->text(), "(60s)");
    EXPECT_TRUE(column->handsUpButton()->styleSheet().startsWith("QPushButton {image: url(':/icon/images/large_class_handup_hover')"));
    // One tick is enough to show that the countdown runs; the test does not wait for the full 60
    // seconds.
    ASSERT_TRUE(qortest::waitUntil([this] { return column->countdownLabel()->text() == "(59s)"; }, 3000));

    // The end of the link-up takes effect within the emit: the button goes, the hand is lowered
    // and the countdown is hidden, so no waiting is needed before the checks.
    enableLinkUp(false);
    EXPECT_TRUE(column->handsUpButton()->isHidden());
    EXPECT_FALSE(UserManager::instance()->getCurrentUserState()->isHandUp());
    EXPECT_TRUE(column->countdownLabel()->isHidden());
}

TEST_F(StudentLargeClassTest, ARaisedHandIsReportedAndALinkUpEndLowersItWithoutACancelReport)
{
    ReportBeacons beacons;
    enableLinkUp(true);
    column->handsUpButton()->pressed();
    column->handsUpButton()->released();
    // The beacon may come in after the button's slots have returned, hence the wait. A raised hand
    // is reported with code 55, a cancelled one with code 63.
    ASSERT_TRUE(qortest::waitUntil([&] { return beacons.with("code", "55").size() == 1; }));
    const qortest::Beacon raised = beacons.with("code", "55").first();
    EXPECT_EQ(raised.value("module"), "common");
    EXPECT_EQ(raised.value("subopt"), "handup");
    // The extra field is percent-encoded in the beacon and has to be decoded before it is
    // compared.
    EXPECT_EQ(QUrl::fromPercentEncoding(raised.value("extra").toUtf8()), "student_handup");

    enableLinkUp(false);
    EXPECT_FALSE(UserManager::instance()->getCurrentUserState()->isHandUp());
    // A second raise marks the end of what the link-up's end could have reported.
    enableLinkUp(true);
    // The press alone raises the hand and sends the report, so this second raise needs no release.
    column->handsUpButton()->pressed();
    ASSERT_TRUE(qortest::waitUntil([&] { return beacons.with("code", "55").size() == 2; }));
    EXPECT_TRUE(beacons.with("code", "63").isEmpty());
}

// The hold time's end lowers the hand through the handler, as its timer does after 60 s.
TEST_F(StudentLargeClassTest, AHandThatGoesDownRestoresTheButtonAndReportsTheCancelWithoutAText)
{
    ReportBeacons beacons;
    enableLinkUp(true);
    column->handsUpButton()->pressed();
    column->handsUpButton()->released();
    // The handler is a child object of the column, which lets findChild reach it by type.
    auto *handler = column->findChild<HandsUpHandler *>();
    ASSERT_NE(handler, nullptr);
    handler->setHandsUp(false);

    EXPECT_FALSE(UserManager::instance()->getCurrentUserState()->isHandUp());
    // Lowering the hand brings back the normal picture in place of the hover one, and the style
    // text is compared from its start up to the border rule.
    EXPECT_TRUE(column->handsUpButton()->styleSheet().startsWith(
        "QPushButton {image: url(':/icon/images/large_class_handup'); border:none;"));
    EXPECT_TRUE(column->countdownLabel()->isHidden());
    EXPECT_EQ(column->handsUpButton()->toolTip(), "Video-chat request");
    // Unlike the end of a link-up, this way down does send the cancel report, with an empty extra
    // field.
    ASSERT_TRUE(qortest::waitUntil([&] { return beacons.with("code", "63").size() == 1; }));
    const qortest::Beacon cancelled = beacons.with("code", "63").first();
    EXPECT_EQ(cancelled.value("module"), "common");
    EXPECT_EQ(cancelled.value("subopt"), "cancel_hand_up");
    EXPECT_EQ(QUrl::fromPercentEncoding(cancelled.value("extra").toUtf8()).toStdString(), "");
}

TEST_F(StudentLargeClassTest, TheButtonFollowsTheClassGivenAndTheLinkUpTheClassControllerKnows)
{
    // Link-up was turned on before this column was there to hear it.
    controller()->setStreamTalkEnabled(true);
    emit NotificationCenter::instance()->signal_classStatusUpdated(context()->getCurrentClass());
    EXPECT_FALSE(column->handsUpButton()->isHidden());
    // The button needs both a class in the signal and link-up enabled in the controller. Here
    // link-up is still on but the class is null, so the button hides; further down the class is
    // back but link-up is off, and it hides again.
    emit NotificationCenter::instance()->signal_classStatusUpdated(nullptr);
    EXPECT_TRUE(column->handsUpButton()->isHidden());
    controller()->setStreamTalkEnabled(false);
    emit NotificationCenter::instance()->signal_classStatusUpdated(context()->getCurrentClass());
    EXPECT_TRUE(column->handsUpButton()->isHidden());
}

TEST_F(StudentLargeClassTest, AnEndedClassHidesTheSeatAreaExceptInRecordModeFour)
{
    // Status 3 is the ended class. It hides the seat area with record modes 1 and 0 but not with
    // 4, while statuses 2 and 1 keep the area visible with record mode 1.
    const struct
    {
        int status;
        int recordMode;
        bool hidden;
    } cases[] = {{3, 1, true}, {3, 0, true}, {3, 4, false}, {2, 1, false}, {1, 1, false}};
    ClassEntry *entry = context()->getCurrentClass();
    ASSERT_NE(entry, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << ", record mode " << c.recordMode);
        entry->setStatus(c.status);
        entry->setRecordMode(c.recordMode);
        // The entry is changed before a fresh column is set up, because the visibility checked
        // here is the one that setup() leaves behind. The fixture's own column was set up earlier
        // and is not used.
        StudentLargeClassExploreFrame entered(mainWindow.get());
        entered.setup();
        EXPECT_EQ(entered.containerFrame()->isHidden(), c.hidden);
    }
}

TEST_F(StudentLargeClassTest, TheSeatsFloatOverTheSeatAreaWhoseBackgroundFollowsTheirNumberWhileTalking)
{
    auto *seats = new ActorsLargeClassPreviewFrame;
    seats->initLayout();
    column->setActorsPreviewFrame(seats);
    // The seats are a window of their own and still have the seat area as their parent widget.
    // They float above it, yet Qt's ownership deletes them along with it, which is why the test
    // does not delete them.
    EXPECT_EQ(seats->parentWidget(), column->containerFrame());
    EXPECT_TRUE(seats->isWindow());
    QSignalSpy widths(column.get(), &ExploreFrame::signal_widthChanged);
    emit seats->signal_widthChanged(300);
    EXPECT_EQ(column->width(), 300);
    EXPECT_EQ(widths.count(), 1);

    const QString placeholder = "bg_large_class_seat.png";
    // The talking state is stored in the controller before it is announced. With no seat occupied
    // the seat area shows the placeholder picture, and the hand button is disabled for as long as
    // the talk lasts.
    controller()->setStreamTalking(true);
    emit NotificationCenter::instance()->signal_streamTalkStateChanged(true);
    EXPECT_FALSE(column->handsUpButton()->isEnabled());
    EXPECT_TRUE(column->containerFrame()->styleSheet().contains(placeholder));
    ScriptedPlayer player;
    ASSERT_NE(seats->addActorPreview(teacher, &player, VideoSourceRemotePlayer, StreamTypeVideoAudio), nullptr);
    // The same state is announced again to make the column look at the number of seats once more.
    // There is one now, so the placeholder goes.
    emit NotificationCenter::instance()->signal_streamTalkStateChanged(true);
    EXPECT_FALSE(column->containerFrame()->styleSheet().contains(placeholder));
    controller()->setStreamTalking(false);
    // The column, and the seats parented under it, must go while the player is still alive. The
    // player is a local of this test and is destroyed before TearDown() would release the column.
    column.reset();
}

TEST_F(StudentLargeClassTest, TheStudentsChatStaysInItsColumnAcrossPageSetUpAndReset)
{
    // The teacher's large-class column moves its chat into a separate window on page set-up. The
    // student's column must not, so the chat's parent is remembered and compared after every step.
    QWidget *chatHolder = column->imFrame()->parentWidget();
    column->onPageSetupFinished();
    EXPECT_EQ(column->imFrame()->parentWidget(), chatHolder);
    // This is the frame's own reset(), not that of the unique_ptr: the column lives on and is used
    // below.
    column->reset();
    column->onPageReset();
    EXPECT_EQ(column->imFrame()->parentWidget(), chatHolder);
}

TEST_F(StudentLargeClassTest, TheMemberCountIsLightOnTheDarkTitleBar)
{
    QLabel *count = column->memberCountLabel();
    QWidget *bar = count->parentWidget();
    const QImage shown = bar->grab().toImage();
    qortest::saveArtefact(shown, QStringLiteral("student-large-class-title-bar"));
    // Counts the pixels inside the label's rectangle with a grey value above 170 of 255; each
    // comparison adds 0 or 1. The label's geometry is relative to the bar, and the bar is the
    // widget that was grabbed.
    int light = 0;
    const QRect text = count->geometry();
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            light += qGray(shown.pixel(x, y)) > 170;
    EXPECT_GT(light, 20) << "the count is not readable on the bar";
}

TEST_F(StudentLargeClassTest, TheNoticeBoardAboveTheChatShowsTheTeachersNoticeAndOffersNoEdit)
{
    NoticeBoardFrame *board = column->noticeBoard();
    ASSERT_NE(board, nullptr);
    // The notice board and the chat share one vertical layout, so index 0 against index 1 means
    // that the board sits directly above the chat.
    auto *messages = qobject_cast<QVBoxLayout *>(board->parentWidget()->layout());
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->indexOf(board), 0);
    EXPECT_EQ(messages->indexOf(column->imFrame()), 1);

    ChatwebChannel *channel = column->chatWebView()->channel().data();
    ASSERT_NE(channel, nullptr);
    // The notice arrives percent-encoded, and the board must hold the decoded text, with each %20
    // turned into a space.
    emit channel->recivedNotice("Bring%20your%20book");
    EXPECT_EQ(board->currentNotice(), "Bring your book");
    // The chat's sign-in lets a publisher edit; the student stays a reader.
    emit channel->chatLogInSuccess();
    auto *edit = board->findChild<QPushButton *>("notice_editbtn");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isHidden());
}

} // namespace
