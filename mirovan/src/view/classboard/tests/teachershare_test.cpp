// The teacher's screen share: the front end the class uses, the older share frame's area and
// sound, the picture over the courseware, and the end of a share by a capture error.
#include "TeacherBoardFixture.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "view/sharescreenview/ShareScreenWidget.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/gather/GatherManager.h"

#include <QApplication>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// Both look-ups search again on every call instead of keeping a pointer, because the mask and the
// share frame exist just for the time of a share. Null means that no such widget is there, and the
// tests check the end of a share by it.
class TeacherShareTest : public TeacherBoardFixture
{
protected:
    // Found by object name anywhere under the board. A mask released with deleteLater is still
    // found until its DeferredDelete event is delivered, so tests send those events before they
    // expect null.
    QLabel *mask() const { return board()->findChild<QLabel *>(QStringLiteral("ShareScreenOnCourseware")); }
    ShareScreenWidget *shareFrame() const
    {
        // The frame is a window of its own, so it is searched among the application's top-level
        // widgets and not under the board. A hidden frame is passed over and counts as no frame.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *frame = qobject_cast<ShareScreenWidget *>(widget); frame && frame->isVisible())
                return frame;
        }
        return nullptr;
    }
};

} // namespace

// Follows one share of the older front end from its start to its cancelling: the frame's signals
// drive the board, which passes the area on to the screen capture. That the share manager stays
// null shows that the newer path was not taken.
TEST_F(TeacherShareTest, TheOlderFrontEndSharesTheAreaItsFrameMarks)
{
    // A large class: the teacher's board has its screen capture from the start.
    joinRunningClass({"s1"}, "largeClass");
    // The setting switches the newer share control off.
    context()->setConfigValue(QStringLiteral("newScreenshare"), QStringLiteral("0"));
    // Writing the value is followed by this call, and the assertion after it stops the test if the
    // newer front end is still on; that one would open a source dialog which this test has not
    // prepared an answer for.
    board()->applyScreenShareOptions();
    ASSERT_FALSE(context()->isNewScreenShare());

    // The share is expected to be up as soon as the emit returns, with no waiting in between.
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    EXPECT_EQ(board()->screenshareManager(), nullptr);
    ShareScreenWidget *frame = shareFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(board()->shareArea(), frame->shareRect());
    // The class mixes in the speaker sound exactly when the frame's computer sound is on,
    // whichever of the two the frame starts with.
    EXPECT_TRUE(context()->getClassController()->isMixSpeaker() == frame->isComputerSoundOn());

    // The arguments are x, y, width and height: 100, 50, 640, 360 become the area QRect(100, 50,
    // 640, 360), which reaches the capture as position (100, 50) and size 640 by 360.
    emit frame->signal_ShareAreaChanged(100, 50, 640, 360);
    EXPECT_EQ(board()->shareArea(), QRect(100, 50, 640, 360));
    // The board hands out a CaptureAdapter; the area is read through the IScreenCapture interface,
    // and the cast gives null if the object does not implement it.
    auto *screen = dynamic_cast<IScreenCapture *>(board()->screenCapture());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->captureContent().screenPosition, QPoint(100, 50));
    EXPECT_EQ(screen->captureContent().screenSize, QSize(640, 360));
    // An empty area is not applied.
    emit frame->signal_ShareAreaChanged(0, 0, 0, 10);
    // Width 0 with height 10 is already empty, so the capture keeps the 640 by 360 from before.
    EXPECT_EQ(screen->captureContent().screenSize, QSize(640, 360));

    // Cancelling from the frame ends the share and leaves a null area behind, so nothing of the
    // old 640 by 360 rectangle is carried into a later share.
    emit frame->signal_ShareAreaCancelled();
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_TRUE(board()->shareArea().isNull());
    // Outside a running event loop, objects released with deleteLater stay alive until these
    // events are sent. Sending them here lets the look-up below judge the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shareFrame(), nullptr);
}

// Gathering must not be refused just because the content area shows video: during an older-style
// share it does so without a student on the primary view and without a share manager to tell that
// a share is on. The two assertions on mode and manager establish that situation before gathering
// is asked for.
TEST_F(TeacherShareTest, GatherModeOpensOverTheVideoWhileTheOlderFrontEndShares)
{
    joinRunningClass({"s1"});
    context()->setConfigValue(QStringLiteral("newScreenshare"), QStringLiteral("0"));
    board()->applyScreenShareOptions();
    ASSERT_FALSE(context()->isNewScreenShare());
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    // The share turned the content area to video, and this front end keeps no share manager.
    ASSERT_EQ(board()->contentMode(), 1);
    ASSERT_EQ(board()->screenshareManager(), nullptr);
    GatherManager *gather = board()->gatherManager();
    ASSERT_NE(gather, nullptr);
    emit NotificationCenter::instance()->signal_massClicked();
    // The gather view does not open within the emit, so the test runs events until it is open, for
    // at most 20000 milliseconds.
    EXPECT_TRUE(qortest::waitUntil([&] { return gather->isOpen(); }, 20000));
    // This toast is the refusal that asks for a step-down first; its absence shows that gathering
    // was let through and not merely opened late.
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown(QStringLiteral("muststepdownfirst")));
}

// The classroom page deleted while the source is chosen: the choice starts nothing, and the
// board's share manager goes too.
TEST_F(TeacherShareTest, ASourceChosenAfterTheClassroomPageWentStartsNoShare)
{
    joinRunningClass({"s1"});
    ASSERT_TRUE(context()->isNewScreenShare());
    // A QPointer turns null when its object is deleted, so the manager's end can be checked
    // without touching freed memory.
    QPointer<QObject> manager;
    // The callback claims the source dialog alone and returns false for other dialogs. The manager
    // is read in here because it exists while the source is being chosen.
    answerer->custom = [&](QWidget *dialog) {
        auto *source = qobject_cast<ScreenshareDialog *>(dialog);
        if (!source)
            return false;
        manager = board()->screenshareManager();
        // Both calls are queued, so they run after this callback has returned, and in the order
        // they were posted: the page goes first, the click comes second. If the button is deleted
        // along with the page, its pending call is dropped with it.
        QMetaObject::invokeMethod(window(), &MainWindow::destroyClassRoomPage, Qt::QueuedConnection);
        QMetaObject::invokeMethod(source->startButton(), "click", Qt::QueuedConnection);
        return true;
    };
    // The spy keeps what it recorded even after its sender is deleted, so it can still be read
    // once the page is gone.
    QSignalSpy recordTypes(board(), &TeacherClassBoard::signal_updateRecordType);
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(qortest::waitUntil([&] { return !window()->classRoomPage(); }));
    // The callback refers to locals of this test, so it must be taken out before they go out of
    // scope.
    answerer->custom = nullptr;
    EXPECT_TRUE(recordTypes.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manager.isNull());
    // With the page gone there may be no class controller any more; that counts as not sharing,
    // and the null check comes before the call.
    EXPECT_FALSE(context()->getClassController() && context()->getClassController()->isScreenSharing());
}

// One way the choice is interrupted, combined with one way the dialog is then closed.
struct WhileChoosing
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    bool classEnds; // the class ends, or it is left (the page resets its board)
    bool start;     // then the source is started, or the choice is cancelled
};

// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// the bytes of the struct.
void PrintTo(const WhileChoosing &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already brings in the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class TeacherShareWhileChoosing : public TeacherShareTest, public ::testing::WithParamInterface<WhileChoosing>
{
};

// The class is left or ends while the teacher still chooses the source: the share that was
// not yet started is announced as stopped, and none starts after it.
TEST_P(TeacherShareWhileChoosing, StartsNoShare)
{
    const WhileChoosing c = GetParam();
    joinRunningClass({"s1"});
    ASSERT_TRUE(context()->isNewScreenShare());
    ClassEntry *entry = context()->getCurrentClass();
    // Runs while the source dialog is open, so what it triggers or queues meets a board that waits
    // for the teacher's choice.
    answerer->custom = [&](QWidget *dialog) {
        auto *source = qobject_cast<ScreenshareDialog *>(dialog);
        if (!source)
            return false;
        if (c.classEnds) {
            // The status is set before the signal goes out, so whoever handles the end already
            // sees the class as ended.
            entry->setStatus(3);
            emit NotificationCenter::instance()->signal_classEnd(entry);
        } else {
            // Queued, so the reset runs after this callback has returned, yet ahead of the click
            // or reject posted below. Swapping the two would let the dialog be answered before the
            // class is left.
            QMetaObject::invokeMethod(board(), [this] { board()->reset(); }, Qt::QueuedConnection);
        }
        if (c.start)
            QMetaObject::invokeMethod(source->startButton(), "click", Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(source, "reject", Qt::QueuedConnection);
        return true;
    };
    QSignalSpy recordTypes(board(), &TeacherClassBoard::signal_updateRecordType);
    QSignalSpy unshared(board(), &TeacherClassBoard::signal_unShareScreen);
    emit board()->floatExploreFrame()->signal_shareScreen();
    // The emit returns after the dialog has been dealt with, so the callback, which refers to
    // locals, is no longer needed.
    answerer->custom = nullptr;
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(board()->screenshareManager(), nullptr);
    EXPECT_TRUE(recordTypes.isEmpty());
    // Leaving must announce the stop exactly once. For an ended class the test asks for at least
    // one announcement and leaves the number open.
    if (c.classEnds)
        EXPECT_FALSE(unshared.isEmpty());
    else
        EXPECT_EQ(unshared.count(), 1);
    EXPECT_FALSE(context()->getClassController()->isScreenSharing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The last argument names the instances, for example
// Cases/TeacherShareWhileChoosing.StartsNoShare/LeftThenStarted.
INSTANTIATE_TEST_SUITE_P(Cases, TeacherShareWhileChoosing,
                         ::testing::Values(WhileChoosing{"LeftThenStarted", false, true},
                                           WhileChoosing{"LeftThenCancelled", false, false},
                                           WhileChoosing{"EndedThenStarted", true, true}),
                         [](const ::testing::TestParamInfo<WhileChoosing> &info) { return std::string(info.param.name); });

// Checks the mask's place, its picture and its following of a resize, then calls the board's error
// slot directly. The next test reaches the same end through the capture's own signal.
TEST_F(TeacherShareTest, TheCoursewareIsMaskedWhileSharedAndACaptureErrorEndsTheShare)
{
    joinRunningClass({"s1"});
    ASSERT_TRUE(context()->isNewScreenShare());
    // Must be set up before the share is asked for, because the source dialog opens and is
    // answered within the emit.
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    ASSERT_NE(mask(), nullptr);
    EXPECT_FALSE(mask()->isHidden());
    // Without an explore column nothing is taken off the width, and the mask spans the whole
    // board.
    const int explore = board()->exploreFrame() ? board()->exploreFrame()->width() : 0;
    EXPECT_EQ(mask()->geometry(), QRect(0, 0, board()->width() - explore, board()->height()));
    EXPECT_FALSE(mask()->pixmap(Qt::ReturnByValue).isNull());
    // The mask follows the board's document area.
    board()->resize(board()->width() - 30, board()->height());
    // The event is sent by hand, with the frame's present size as both old and new, so the mask is
    // placed again without waiting for a layout pass.
    QResizeEvent resized(board()->sliderFrame()->size(), board()->sliderFrame()->size());
    QCoreApplication::sendEvent(board()->sliderFrame(), &resized);
    ASSERT_NE(mask(), nullptr);
    // The column's width was measured before the resize and still holds, so the mask has become 30
    // pixels narrower together with the board.
    EXPECT_EQ(mask()->width(), board()->width() - explore);

    // Called by name and directly: the share has ended by the time the call returns.
    QMetaObject::invokeMethod(board(), "onScreenCaptureError", Qt::DirectConnection, Q_ARG(int, 3),
                              Q_ARG(QString, QStringLiteral("lost")));
    EXPECT_FALSE(board()->isScreenSharing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mask(), nullptr);
}

// The capture's own error report, as the media layer sends it, reaches the board and ends the share.
TEST_F(TeacherShareTest, AnErrorReportedByTheScreenCaptureEndsTheShare)
{
    // A large class: the teacher's board has its screen capture from the start.
    joinRunningClass({"s1"}, "largeClass");
    CaptureAdapter *capture = board()->screenCapture();
    ASSERT_NE(capture, nullptr);
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    QSignalSpy unshared(board(), &TeacherClassBoard::signal_unShareScreen);
    emit capture->signal_screenCaptureError(4, QStringLiteral("CaptureErrorCaptureFunctionFailed"));
    // Delivers whatever the report has queued, so the result does not depend on whether the board
    // hears the capture directly or through a queued connection.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(unshared.count(), 1);
}

// In the small class the seats lie above the documents and the chat button bounds them on the
// right, so the mask starts under the seats and ends at the button's left edge.
TEST_F(TeacherShareTest, TheSmallClassMaskCoversTheDocumentsUpToTheChatButton)
{
    joinRunningClass({"s1"}, "smallClass");
    ASSERT_EQ(context()->getClassMode(), 4);
    QPushButton *chat = board()->chatButton();
    ASSERT_NE(chat, nullptr);
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    ASSERT_NE(mask(), nullptr);
    // With the button at 0 or beyond the board's edge the geometry below would prove nothing, so
    // its place is checked first.
    ASSERT_GT(chat->x(), 0);
    ASSERT_LT(chat->x(), board()->width());
    const int seats = board()->actorsPreviewFrame()->height();
    // With seats 150 high, a board 900 high and the button at x 1200, the mask would be at (0,
    // 150) and 1200 by 750 in size.
    EXPECT_EQ(mask()->geometry(), QRect(0, seats, chat->x(), board()->height() - seats));
}

TEST_F(TeacherShareTest, TheEndOfAShareAnnouncesTheCameraInItsSeatOnEveryService)
{
    // Neither agora nor zego: the camera published on through the share.
    joinRunningClass({"s1"});
    ASSERT_TRUE(context()->isNewScreenShare());
    ASSERT_EQ(context()->getStreamService(), "rtc");
    ASSERT_NE(board()->cameraCapture(), nullptr);
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    ASSERT_NE(board()->screenshareManager(), nullptr);
    // Drops the messages of the join and of the share's start, so an earlier announcement of the
    // camera cannot satisfy the check.
    sent.clear();
    // In the newer front end the end of a share is reported by the manager's signal, not by a
    // share frame.
    emit board()->screenshareManager()->signal_onStopScreenshare();
    ASSERT_FALSE(board()->isScreenSharing());
    const QString camera = context()->getClassController()->getCameraStreamId();
    bool announced = false;
    for (const auto &message : sent) {
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        // The play mode is compared as the string "2"; a JSON number 2 would not be equal to it.
        announced = announced || (json.value("api") == "addStream" && json.value("streamUrl") == camera &&
                                  json.value("playMode") == "2");
    }
    EXPECT_TRUE(announced);
}

// A running talk refuses the share with a toast and leaves no share manager behind, so that a
// later attempt starts from a clean state.
TEST_F(TeacherShareTest, ALargeClassStreamTalkKeepsTheShareFromStarting)
{
    joinRunningClass({"s1"}, "largeClass", {{"needLianMai", 1}});
    ASSERT_TRUE(context()->isNewScreenShare());
    // The teacher talks with a student.
    context()->getClassController()->setStreamTalking(true);
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(board()->screenshareManager(), nullptr);
    EXPECT_TRUE(toastShown("forbitShareScreenOnLianMai"));

    // Once the talk is hung up the share starts.
    context()->getClassController()->setStreamTalking(false);
    // The dialog's answer is not prepared again: the one set before the refused attempt still
    // serves.
    emit board()->floatExploreFrame()->signal_shareScreen();
    EXPECT_TRUE(board()->isScreenSharing());
}

TEST_F(TeacherShareTest, ALargeClassShareNeitherMasksTheCoursewareNorAnnouncesTheScreen)
{
    joinRunningClass({"s1"}, "largeClass");
    ASSERT_TRUE(context()->isNewScreenShare());
    const QString screenStream = context()->getClassController()->getScreenStreamId();
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    EXPECT_EQ(mask(), nullptr);
    // The class's mixed streams carry the screen; no stream of its own is added for it.
    for (const auto &message : sent) {
        // The list was not cleared after the join, so the check covers what was sent from there
        // on, not just during the share.
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        EXPECT_FALSE(json.value("api") == "addStream" && json.value("streamUrl") == screenStream);
    }
}

TEST_F(TeacherShareTest, ACancelReportedAfterTheShareEndedChangesNothing)
{
    joinRunningClass({"s1"});
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    emit board()->screenshareManager()->signal_onStopScreenshare();
    ASSERT_FALSE(board()->isScreenSharing());

    // The spies start after the real end of the share, so a count above zero can only come from
    // the late cancel.
    QSignalSpy unshared(board(), &TeacherClassBoard::signal_unShareScreen);
    QSignalSpy recordType(board(), &TeacherClassBoard::signal_updateRecordType);
    sent.clear();
    board()->onSharedScreenCancelled();
    EXPECT_EQ(unshared.count(), 0);
    EXPECT_EQ(recordType.count(), 0);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(TeacherShareTest, LeavingTheClassEndsTheShareWithoutWithdrawingTheScreenOrBringingTheCameraBack)
{
    joinRunningClass({"s1"});
    ASSERT_TRUE(context()->isNewScreenShare());
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    // Held weakly: the board lets go of the manager at once, while the object itself goes with the
    // deferred deletes sent further down.
    QPointer<ScreenshareManager> manager = board()->screenshareManager();
    ASSERT_NE(manager, nullptr);
    const QString camera = context()->getClassController()->getCameraStreamId();
    const QString screen = context()->getClassController()->getScreenStreamId();
    sent.clear();
    board()->exitClassRoom(LeaveFromNormal);
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(board()->screenshareManager(), nullptr);
    // Leaving ends the share locally. Neither a removal of the screen stream nor a new
    // announcement of the camera may go out, unlike at an ordinary end of a share, where the
    // camera is announced again.
    for (const auto &message : sent) {
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        EXPECT_FALSE(json.value("api") == "removeStream" && json.value("streamUrl") == screen);
        EXPECT_FALSE(json.value("api") == "addStream" && json.value("streamUrl") == camera);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manager.isNull());
    EXPECT_EQ(mask(), nullptr);
}
