// Life-cycle steps of the teacher's board around its documents: the network lost withdraws the
// courseware from the student who held it, and a restored window brings a large class's page bar
// and refresh button back.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/ClassEntry.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/replayer/Replayer.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// The tests cover the board's reaction to events from outside the lesson itself, and the names and
// sizes other code relies on. With a joined class they send a network change, restore the window
// or reset the board, and then check user state and widgets. The slot tests need no board at all:
// they search the static meta-object for signatures. The replay tests first fix the frame
// calculation by numbers and then use that same function to check a real replayer's layout, up to
// its removal at the reset.
class TeacherLifeCycleTest : public TeacherBoardFixture
{
};

} // namespace

TEST_F(TeacherLifeCycleTest, LosingTheNetworkTakesTheCoursewareBack)
{
    joinRunningClass({"s1", "s2"});
    UserState *state = UserManager::instance()->findUserState("s2");
    ASSERT_NE(state, nullptr);
    state->setCoursewareAuthorized(true);
    // The spy is attached after the authorisation was granted, so the one signal counted below is
    // the withdrawal.
    QSignalSpy told(state, &UserState::signal_userAuthorizedCoursware);
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    EXPECT_FALSE(state->isCoursewareAuthorized());
    ASSERT_EQ(told.count(), 1);
    // The signal carries the user id first and the new state second; false tells listeners that s2
    // has lost the courseware.
    EXPECT_EQ(told.first().at(0).toString(), "s2");
    EXPECT_FALSE(told.first().at(1).toBool());
}

TEST_F(TeacherLifeCycleTest, ARestoredWindowShowsTheLargeClassesPageBarAgain)
{
    joinRunningClass({}, "largeClass");
    QWidget *bars = board()->slideControlBarContainer();
    QWidget *refresh = board()->slideRefreshFrame();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(refresh, nullptr);
    // The restore is tested for content mode 2, so a join that ended in another mode should stop
    // the test here rather than fail later in a misleading way.
    ASSERT_EQ(board()->contentMode(), 2);
    // Both widgets are hidden by hand to give the restore something to undo; if they were still
    // showing, the checks would pass without it.
    bars->hide();
    refresh->hide();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "restoreChildWindow", Qt::DirectConnection));
    // isHidden tells only whether the widget itself was hidden, while isVisible would also be
    // false when a parent window is not on screen, which has nothing to do with this rule.
    EXPECT_FALSE(bars->isHidden());
    EXPECT_FALSE(refresh->isHidden());
}

// A slot with default arguments is listed in the meta-object once for each shorter form, so
// showDeviceTestDialog appears both with and without its bool. Removing a default value still
// compiles where callers pass everything, but the short signature vanishes and connections by name
// fail at run time.
TEST(TeacherBoardSlots, TheMetaObjectOffersEverySlotAndItsShorterOverloads)
{
    // String-based connections and queued invocations find the slots by these signatures.
    const char *const signatures[] = {
        "showDeviceTestDialog(bool)",
        "showDeviceTestDialog()",
        "help()",
        "adjustCurrentDocSizePos()",
        "adjustCenterStartclassBtnSizePos()",
        "resizeReplayFrame()",
        "adjustallStepDownButtonSizePos()",
        "adjustChatBtnPos()",
        "adjustSlidePageControlBarPos()",
        "slot_AutoAdjustLayoutStatuChange(bool)",
        "postExitClassRoom()",
        "contentFrameResized()",
        "onInputDeviceChanged()",
        "onSpeakerDeviceChanged()",
        "streamContextInitialized()",
        "joinClassRoom(QString)",
        "enteredStreamRoom(QString)",
        "windowStateChanged(Qt::WindowStates)",
        "restoreChildWindow()",
        "onTeacherKickOff(QString)",
        "onNetworkStateChanged(bool)",
        "openDoc(QString)",
        "openDoc(QString,QString)",
        "openNewDoc(QString)",
        "openNewDoc(QString,QString)",
        "requestStreamGeometry(QString,StreamType,QString)",
        "changeCoreVideoToPreview()",
        "onSetAudioSpeakerCapture(bool)",
        "onStartClassFailed(const ClassEntry*)",
        "onEndClassFailed(const ClassEntry*)",
        "slot_syncNoteBoardMode()",
        "slot_syncNoteBoardPanel()",
        "slot_syncNote()",
    };
    // The trace adds the signature to the failure message, as the index alone would not say which
    // slot is gone. EXPECT instead of ASSERT lets one run report all missing ones.
    for (const char *signature : signatures) {
        SCOPED_TRACE(signature);
        // Normalising removes spaces and turns a const reference into the plain type, so a
        // parameter declared as const QString & is written QString here. The const of a pointer
        // stays, as in const ClassEntry*. A slot that is not found gives -1.
        EXPECT_GE(TeacherClassBoard::staticMetaObject.indexOfSlot(QMetaObject::normalizedSignature(signature)), 0);
    }
}

// Type names are matched as text, so they must be spelled as in the declaration, for example
// StreamType without a scope but ClassReward::ClassRewardErrorCode with one. Renaming a type or
// changing how it is qualified means changing the entry too.
TEST(TeacherBoardSlots, TheMetaObjectOffersTheSlotsOfEveryTeacherTopic)
{
    // Queued relays and invocations by name reach these; a method declared outside the slots
    // sections would be missing from the meta-object.
    const char *const signatures[] = {
        "startClass()",
        "onStartClassFailed(const ClassEntry*,QString)",
        "onEndClassFailed(const ClassEntry*,QString)",
        "postClassStarted(const ClassEntry*)",
        "postClassEnd(const ClassEntry*)",
        "openDoc(QString,QString,QStringList)",
        "openNewDoc(QString,QString,QString)",
        "slot_notifyOpenDocType(int)",
        "newWhiteBoard()",
        "newDefaultWhiteBoard()",
        "recoverOpenDefaultDoc()",
        "webpptOpenedResult(bool)",
        "closeIsolatedDocs()",
        "onVirovovuStatusChanged(bool)",
        "onCoursewarePreviewsLoaded()",
        "slot_setCurrentTab(QString)",
        "slot_tabClose(QString)",
        "slot_changeNoteBoardMode(bool)",
        "slot_syncNote(QString)",
        "slot_unreadMsgChanged(int)",
        "slidePageFlipped(QString,int,int)",
        "slidePageScrolled(QString,int,double)",
        "onSlideMouseMove(int,QPoint,QSize)",
        "slot_syncNoteBoardMode(QString)",
        "slot_syncNoteBoardPanel(QString)",
        "slot_jspenetratecmd(QString,int,int,QString,QString)",
        "slot_receivejspenetratecmd(QString,int,int,QString)",
        "slot_docManagerOpenNewDoc()",
        "slot_beforeChangeDocPage()",
        "createBlackboardWritingCacheDir(QString,QString)",
        "saveVirovovuSerializedData(QString,QString,QString)",
        "slot_saveBlackBoard()",
        "slot_saveAllBlackBoard()",
        "slot_BlackboardwritingCommandDone(QByteArray,bool)",
        "userJoined(QString)",
        "userJoinedAck(QString)",
        "userLeft(QString)",
        "slotMemberEnterRoom(OnlineMemberItem)",
        "slotMemberOffline(QString,bool)",
        "onNetSessionResumed()",
        "slot_micmuted(bool,QString,QWidget*)",
        "slot_TeacherCammeraToggle(bool)",
        "onDisplayChanged(int,int)",
        "slot_allStepDown()",
        "slot_seatupStatusChanged()",
        "onStreamServiceChangeNotify(QString,QString)",
        "streamAdded(QString)",
        "streamRemoved(QString)",
        "postStreamAdded(PlayerEntry*)",
        "postStreamChanged(PlayerEntry*)",
        "postStreamRemoved(PlayerEntry*)",
        "controlUserStream(QString,StreamType)",
        "slot_changeLocalVideoRenderMode()",
        "streamDeviceStatusUpdated(QString)",
        "onStreamDeviceStatusChanged(QString,StreamType,StreamDeviceStatus)",
        "onKmCaptureAdapterNetworkError()",
        "onKmCaptureAdapterNetworkResume()",
        "onEnableStreamTalk(bool)",
        "onRejectStreamTalk(QString,QString,QString)",
        "stopCurrentStreamTalkToUser(QString)",
        "pendingStreamTalkTimeout(QString)",
        "onPingStreamTalkerTimeout(QString)",
        "doubleClickedPreview(const PreviewFrame*)",
        "requestStreamGeometry(QString,StreamType,QString,QString)",
        "changeCoreVideoToPreview(PreviewVideoHolder*)",
        "flipPreviewToPrimary(const PreviewVideoHolder*)",
        "slot_changePreviewToFloat(const PreviewVideoHolder*,QString,StreamType)",
        "showAutoLayoutView()",
        "slot_floatPreviewGeometryChanged(QString,StreamType,QRect)",
        "slot_changeFloatToPreview(QString,StreamType)",
        "onLianPreviewGeometryChanged(const FloatPreviewFrame*,QRect)",
        "openOnlineTest()",
        "OpenNormalRedPacket(int)",
        "playClassReward(QList<QString>,int,QString)",
        "onSendClassRewardFailed(ClassReward::ClassRewardErrorCode)",
        "onOnlineTestStartFromApp(QString,QString)",
        "onOnlineTestCloseDialogFromApp(int,QString)",
        "slot_onClickResponder()",
        "slot_onClickTimer()",
        "slot_onClickDice()",
        "slot_openGatherMode()",
        "slot_gatherClose()",
        "onScreenCaptureError(int,QString)",
        "onShareScreen()",
        "unshareScreen()",
        "onSetAudioSpeakerCapture(bool,bool)",
        "onSharedScreenUpdated(int,int,int,int)",
        "onSharedScreenCancelled()",
        "onMixStreamResult(int,QStringList)",
        "slot_largeClassUpdateMixStreams()",
        "onDesktopRecordFailed(int,QString)",
        "onDocAreaRecordFailed(int,QString)",
        "onRecordServerChanged(QString)",
    };
    for (const char *signature : signatures) {
        SCOPED_TRACE(signature);
        // indexOfSlot also searches the base classes and counts their methods, so a slot inherited
        // from a base passes as well. Signals do not count as slots.
        EXPECT_GE(TeacherClassBoard::staticMetaObject.indexOfSlot(QMetaObject::normalizedSignature(signature)), 0);
    }
}

TEST(TeacherReplayGeometry, ARecordedLargeClassReplaysSixteenByNineCentred)
{
    struct Case
    {
        QSize board;
        // The expected place of the replay inside the board, in the board's own coordinates.
        QRect frame;
    };
    // The frames are whole multiples of 16 by 9, centred. For 1000x700, 1000 / 16 gives 62 whole
    // units, so the frame is 992x558, with (1000 - 992) / 2 = 4 at the left and (700 - 558) / 2 =
    // 71 at the top. 1600x1200 takes 100 units and leaves 150 above and below. An empty board must
    // give an empty frame.
    const Case cases[] = {
        {{1000, 700}, {4, 71, 992, 558}},
        {{1920, 1080}, {0, 0, 1920, 1080}},
        {{1600, 1200}, {0, 150, 1600, 900}},
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.board.width()).arg(c.board.height()).toStdString());
        EXPECT_EQ(TeacherClassBoard::largeClassReplayGeometry(c.board), c.frame);
    }
}

TEST_F(TeacherLifeCycleTest, AnEndedRecordedLargeClassReplaysBesideTheTeachersColumn)
{
    joinClassOfStatus(3, {}, "largeClass");
    // Recorded as one picture.
    const_cast<ClassEntry *>(board()->currentClass())->setRecordMode(4);
    // The join may already have made a replayer, so one is created only if there is none.
    if (!board()->replayer())
        board()->createReplayer();
    QWidget *replay = board()->replayer();
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resizeReplayFrame", Qt::DirectConnection));
    // The expected frame comes from the function tested above with fixed numbers, so this check
    // holds for whatever size the board has in the test.
    EXPECT_EQ(replay->geometry(), TeacherClassBoard::largeClassReplayGeometry(board()->size()));
    ASSERT_NE(board()->exploreFrame(), nullptr);
    // When the replayer has a mask frame, the widgets laid over the picture are its children;
    // otherwise they belong to the replayer itself. The positions below are relative to that
    // parent.
    QWidget *inner = board()->replayer()->maskFrame() ? board()->replayer()->maskFrame() : replay;
    EXPECT_EQ(board()->exploreFrame()->parentWidget(), inner);
    EXPECT_EQ(board()->exploreFrame()->x(), int(replay->width() * 0.75));
    auto *name = replay->findChild<QLabel *>("largeClassTeacherNameLabel");
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->text().isEmpty());
    // The name sits in the teacher's column, in the explore frame's window.
    EXPECT_EQ(name->parentWidget(), inner);
    // The column is what remains right of three quarters of the width. For a replay 992 wide it
    // starts at 744 and is 248 wide, so the name is expected at x 754 and y 186 - 30 = 156, being
    // 228 wide and 20 high.
    const int column = replay->width() - int(replay->width() * 0.75);
    EXPECT_EQ(name->geometry(),
              QRect(int(replay->width() * 0.75) + 10, int(column * 0.75) - 30, column - 20, 20));
    EXPECT_TRUE(board()->coreVideoFrame()->isHidden());

    // The replay goes at the reset; the page's explore frame does not go with it.
    QPointer<ExploreFrame> explore(board()->exploreFrame());
    // Both widgets are watched through QPointer, since the reset may destroy either and a plain
    // pointer could not show it.
    QPointer<QWidget> watchedReplay(replay);
    board()->reset();
    EXPECT_TRUE(watchedReplay.isNull());
    // A QWidget deletes its children with it, and the explore frame was just shown to be inside
    // the replayer. It survives only if it is given another parent before the replayer goes, so
    // that order has to be kept in the reset.
    ASSERT_FALSE(explore.isNull());
    EXPECT_NE(explore->parentWidget(), nullptr);
}
