/*
 * Exercises the bars that lie over a seat: a holder binds a user and a scripted player to the
 * seat, the bars are built on the seat's overlay, and the tests click, emit notification or stream
 * signals and read the widgets back. enterAs() comes before any seating, because role and class
 * category decide which buttons, sizes and icons a bar gets. Class flags and configuration values
 * are shared state, so tests that run several cases set or restore them explicitly. The closing
 * tests treat the core video frame in the same manner, with and without a seat in it.
 */
#include "SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "model/SmallClassGroupManager.h"
#include "model/UserState.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/SeatHints.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/SmallClassPreviewControlBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "report/SensorsReportManager.h"
#include "logtext/LoggedMessage.h"

#include "mirovan/ReportBeacons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QPointer>
#include <QSignalSpy>
#include <memory>

using namespace seattest;

namespace {

class SeatBarsTest : public SeatFixture
{
protected:
    // Declaration order matters: the player is destroyed after the holder that points to it. The
    // bar is a plain pointer to a child of the seat's overlay and is not owned here.
    ScriptedPlayer player;
    std::unique_ptr<MainWindowPreviewFrame> seat;
    std::unique_ptr<PreviewVideoHolder> holder;
    PreviewControlBar *bar = nullptr;

    void holdInSeat(User *user, bool authorizable, StreamType types = StreamTypeVideoAudio)
    {
        // The former holder is still alive while its seat is replaced; it refers to the seat
        // through a QPointer, which turns null. A former bar belonged to the former seat, so the
        // pointer has to be assigned again before it is used.
        seat.reset(makeSeat());
        holder = std::make_unique<PreviewVideoHolder>(user, VideoSourceRemotePlayer, &player, seat.get(), types, authorizable);
    }
    void seatUser(User *user, StreamType types = StreamTypeVideoAudio)
    {
        holdInSeat(user, true, types);
        // The bar exists before render(), so it is already listening when the holder announces the
        // rendering and the device states. Its width is fixed first, as the name is elided to the
        // room it has.
        bar = new PreviewControlBar(seat->foregroundFrame(), holder.get());
        bar->setupUi();
        bar->resize(240, 45);
        seat->show();
        holder->render();
    }
    void TearDown() override
    {
        // The holder goes before its seat, and both go while the fixture's context still exists.
        holder.reset();
        seat.reset();
        SeatFixture::TearDown();
    }
    QStringList buttons() const
    {
        QStringList names;
        // The order of the names is that of the child widgets, and the test below compares it as
        // well.
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            names << button->objectName();
        return names;
    }
    // Null for a button the bar does not have, so a test may dereference the result just where its
    // role and class give that button.
    QPushButton *button(const char *name) const { return bar->findChild<QPushButton *>(name); }
};

TEST_F(SeatBarsTest, ButtonsFollowTheViewersRoleTheClassModeAndTheSeatUser)
{
    struct Case
    {
        const char *viewer, *category;
        bool studentSeat;
        QStringList buttons;
    };
    // A teacher looking at a student in a one-to-many class gets all four buttons. A teacher's
    // seat has neither reward nor authorisation, the large class drops both device buttons, QMT
    // drops the camera alone, and a student viewer gets none.
    const QList<Case> cases{
        {"teacher", "1vsN", true, {"rewardButton", "controlCameraButton", "controlMicButton", "authorizeButton"}},
        {"teacher", "1vsN", false, {"controlCameraButton", "controlMicButton"}},
        {"teacher", "largeClass", true, {"rewardButton", "authorizeButton"}},
        {"teacher", "QMT", true, {"rewardButton", "controlMicButton", "authorizeButton"}},
        {"student", "1vsN", true, {}},
    };
    for (const Case &c : cases) {
        enterAs(c.viewer, c.category);
        seatUser(c.studentSeat ? student : teacher);
        // Joined into one string, so that a failure prints both lists in full and a changed order
        // fails too.
        EXPECT_EQ(buttons().join(",").toStdString(), c.buttons.join(",").toStdString()) << c.viewer << " " << c.category;
        // The status tip holds the full name; the label's text may be shortened with an ellipsis.
        EXPECT_EQ(bar->findChild<QLabel *>("actorNameLabel")->statusTip(),
                  c.studentSeat ? "Sam Student" : "Tia Teacher");
    }
}

TEST_F(SeatBarsTest, RewardAndAuthorisationShowOnlyInClassAndAuthorisationNotWhileSharing)
{
    // Status 1 is a class that has not started; 2 is running and 3, further down, is over.
    enterAs("teacher", "1vsN", 1);
    seatUser(student);
    EXPECT_TRUE(button("rewardButton")->isHidden());
    EXPECT_TRUE(button("authorizeButton")->isHidden());
    context()->getCurrentClass()->setStatus(2);
    // The change is announced by hand after each setter, and the bar is expected to look at the
    // class again on this signal.
    emit NotificationCenter::instance()->signal_classStatusUpdated(context()->getCurrentClass());
    EXPECT_FALSE(button("rewardButton")->isHidden());
    EXPECT_FALSE(button("authorizeButton")->isHidden());
    // Screen sharing takes away the authorise button alone; the reward button is checked again
    // when the class ends.
    context()->getClassController()->setScreenSharing(true);
    emit NotificationCenter::instance()->signal_classStatusUpdated(context()->getCurrentClass());
    EXPECT_TRUE(button("authorizeButton")->isHidden());
    context()->getClassController()->setScreenSharing(false);
    context()->getCurrentClass()->setStatus(3);
    emit NotificationCenter::instance()->signal_classStatusUpdated(context()->getCurrentClass());
    EXPECT_TRUE(button("rewardButton")->isHidden());
}

TEST_F(SeatBarsTest, CameraAndMicrophoneClicksMuteTheSeatUserAndTheIconsFollow)
{
    enterAs("teacher");
    seatUser(student);
    EXPECT_TRUE(button("controlMicButton")->styleSheet().contains("bar_mic_open.png"));
    button("controlCameraButton")->click();
    EXPECT_TRUE(devices()->isVideoMuted("s1"));
    button("controlMicButton")->click();
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    // Stands for the device status reported back for the student. The icon is checked against this
    // status, whereas the click above was checked against the mute flag.
    devices()->setRemoteDeviceStatus("s1", StreamTypeAudio, StreamDeviceStatusMuted);
    EXPECT_TRUE(button("controlMicButton")->styleSheet().contains("bar_mic_close.png"));
    // The flag is set by now, so the same button goes the other way and unmutes.
    button("controlMicButton")->click();
    EXPECT_FALSE(devices()->isAudioMuted("s1"));
}

TEST_F(SeatBarsTest, ASwitchLogsTheSeatUsersNameOnOneLineWhateverTheServerSentAsName)
{
    enterAs("teacher");
    // A line feed and a carriage return would break the log entry into several lines, and 20,000
    // further characters would swamp it. The checks ask for one entry, without a line feed and
    // shorter than 2000 characters, that contains the name in the form loggedMessage() gives it.
    const QString name = "Sam\nStudent\r" + QString(20000, QChar('x'));
    UserManager::instance()->addOrUpdateUser("s1", name, "student", QString(), QString());
    seatUser(student);
    for (const char *which : {"controlCameraButton", "controlMicButton"}) {
        // A new capture for each button, so the count of one refers to this click alone.
        qortest::LogCapture log;
        button(which)->click();
        const QStringList lines = log.messagesWith(", name=");
        ASSERT_EQ(lines.size(), 1) << which;
        EXPECT_TRUE(lines.first().contains("id=s1, name=" + loggedMessage(name) + ",muted=")) << which;
        EXPECT_FALSE(lines.first().contains('\n')) << which;
        EXPECT_LT(lines.first().size(), 2000) << which;
    }
}

TEST_F(SeatBarsTest, TheShareSoundGuardKeepsAStudentMutedUnlessTheClientShareFlagIsSet)
{
    enterAs("teacher");
    seatUser(student);
    // Mutes the student first, as the guard concerns the way back to unmuted.
    button("controlMicButton")->click();
    ASSERT_TRUE(devices()->isAudioMuted("s1"));
    ClassController *controller = context()->getClassController();
    controller->setScreenSharing(true);
    controller->setMixSpeaker(true);
    {
        qortest::LogCapture log;
        // The tip is a modal dialog; answering() runs the click and rejects the dialog it brings
        // up, without which the click would not return.
        answering([](ConfirmDialog *dialog) { dialog->reject(); }, [this] { button("controlMicButton")->click(); });
        EXPECT_TRUE(log.contains("popTipDialogWithKey ShareScreenMuteTipsText"));
    }
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    // With the client-wide share flag set the guard is off and the click unmutes.
    context()->setNewScreenShare(true);
    button("controlMicButton")->click();
    EXPECT_FALSE(devices()->isAudioMuted("s1"));
    // The flags are taken back so that the context is left as it was found.
    context()->setNewScreenShare(false);
    controller->setMixSpeaker(false);
    controller->setScreenSharing(false);
}

TEST_F(SeatBarsTest, AGrantBeyondTheLimitIsRefusedAndAGrantOtherwiseIsSent)
{
    enterAs("teacher");
    {
        qortest::LogCapture log;
        // Text that is no number falls back to 8 and says so in the log; an empty value falls back
        // to 8 as well.
        setConfig("maxAuthNumber", "not a number");
        EXPECT_EQ(context()->getClassController()->getMaxAuthNumber(), 8);
        EXPECT_TRUE(log.contains("maxAuthNumber is not a number: not a number, 8 used"));
        setConfig("maxAuthNumber", "");
        EXPECT_EQ(context()->getClassController()->getMaxAuthNumber(), 8);
    }
    setConfig("maxAuthNumber", "1");
    UserManager::instance()->addOrUpdateUser("s2", "Second", "student", QString(), QString());
    UserManager::instance()->addStudent("s1", "Sam Student", QString(), QString());
    UserManager::instance()->addStudent("s2", "Second", QString(), QString());
    seatUser(student);
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    // A click only asks for the grant. The request is noted in the user state and the tooltip
    // already offers the opposite action, while the bar's own flag waits for the answer.
    button("authorizeButton")->click();
    EXPECT_TRUE(state->isRequestedAuthorized());
    EXPECT_EQ(button("authorizeButton")->toolTip(), UISettings::instance()->getString("preview_control_bar_tooltip_unauthorize"));
    // The flag and the image follow the state that comes back.
    EXPECT_FALSE(bar->isAuthorizedFlag());
    // Of the three answers just the first moves the flag. The second names another user, and the
    // third names the right one but carries 7 instead of 0, so neither may withdraw the
    // authorisation.
    bar->updateAuthorizeState("s1", 0, true);
    EXPECT_TRUE(bar->isAuthorizedFlag());
    EXPECT_TRUE(button("authorizeButton")->styleSheet().contains("icon_authorized.png"));
    bar->updateAuthorizeState("s2", 0, false);
    EXPECT_TRUE(bar->isAuthorizedFlag());
    bar->updateAuthorizeState("s1", 7, false);
    EXPECT_TRUE(bar->isAuthorizedFlag());

    // With one student authorised and joined, a second grant meets the limit of 1.
    state->setJoined(true);
    // Joined and authorised are both set, and the count is asserted next, so a refusal below is
    // known to come from the limit: one student is authorised and the limit is 1.
    state->setAuthorized(true, false, false);
    ASSERT_EQ(UserManager::instance()->countAuthorizedStudents(), 1);
    // Builds a new seat and bar for s2; the pointers taken from the first bar must not be used
    // after this.
    seatUser(UserManager::instance()->getUserById("s2"));
    qortest::LogCapture log;
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [this] { button("authorizeButton")->click(); });
    EXPECT_TRUE(log.contains("popTipDialog:When the number of authorizing students is more than 1,"));
    // The refusal happens before the request is noted, so the state of s2 stays untouched.
    EXPECT_FALSE(UserManager::instance()->getOrCreateUserState("s2")->isRequestedAuthorized());
}

TEST_F(SeatBarsTest, WithoutACurrentClassTheAuthorisationStateIsNotTaken)
{
    enterAs("teacher");
    seatUser(student);
    // The class is removed after the bar was built. The answer that follows is the one accepted in
    // the preceding test, so the missing class is the sole reason for the flag to stay false.
    context()->clearCurentClass();
    bar->updateAuthorizeState("s1", 0, true);
    EXPECT_FALSE(bar->isAuthorizedFlag());
    EXPECT_TRUE(button("authorizeButton")->styleSheet().contains("icon_unauthorized.png"));
}

TEST_F(SeatBarsTest, ARewardWithoutASignallingChannelIsLoggedAndTheButtonComesBack)
{
    enterAs("teacher");
    seatUser(student);
    QPushButton *reward = button("rewardButton");
    ASSERT_NE(reward, nullptr);
    qortest::LogCapture log;
    // The teacher is asked to wait, in a tip he closes.
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { reward->click(); });
    EXPECT_TRUE(log.contains("reward-but-channel-disconnect"));
    EXPECT_TRUE(log.contains("popTipDialogWithKey waitforreward"));
    EXPECT_TRUE(log.contains("--[ERROR] onClickClassRewardButton: 5"));
    // A failed attempt must not leave the button disabled, or the teacher could not try again.
    EXPECT_TRUE(reward->isEnabled());
}

TEST_F(SeatBarsTest, TheNameIsElidedAndHiddenWhileTheCameraIsNotNormal)
{
    enterAs("teacher");
    UserManager::instance()->addOrUpdateUser("s1", "Samantha Wilhelmina Studentsdottir-Longname", "student", QString(),
                                             QString());
    seatUser(student);
    auto *name = bar->findChild<QLabel *>("actorNameLabel");
    // 0x2026 is the ellipsis character that elided text ends with.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(name->statusTip(), "Samantha Wilhelmina Studentsdottir-Longname");
    devices()->setRemoteDeviceStatus("s1", StreamTypeVideo, StreamDeviceStatusMuted);
    // Rendering again reads the device states anew, and with the camera muted the name is cleared
    // although the user is the same.
    holder->render();
    EXPECT_TRUE(name->text().isEmpty());
    // The bar hears of this through signal_reseted and hides itself.
    holder->reset();
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(SeatBarsTest, WideningTheNameLabelShowsMoreOfTheFullName)
{
    enterAs("teacher");
    UserManager::instance()->addOrUpdateUser("s1", "Samantha Wilhelmina Studentsdottir-Longname", "student", QString(),
                                             QString());
    seatUser(student);
    auto *name = bar->findChild<QLabel *>("actorNameLabel");
    // Forty pixels cannot hold the name, so the text is certain to be elided.
    name->resize(40, name->height());
    const QString narrow = name->text();
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026)));
    // The width of the whole name plus 20 pixels of slack: the label must go back to the full name
    // it keeps in its status tip, not lengthen the text it has already cut.
    name->resize(QFontMetrics(name->font()).horizontalAdvance(name->statusTip()) + 20, name->height());
    EXPECT_EQ(name->text(), "Samantha Wilhelmina Studentsdottir-Longname");
    EXPECT_GT(name->text().size(), narrow.size());
}

TEST_F(SeatBarsTest, TheContentRowShowsFromTheStartOnlyInOneToManyAndSmallClasses)
{
    struct Case
    {
        const char *category;
        bool shownAtStart;
    };
    // The row is there from the start in 1vsN and smallClass; the other three categories show it
    // once the pointer has entered.
    const QList<Case> cases{{"1vs1", false}, {"1vsN", true}, {"largeClass", false}, {"smallClass", true}, {"QMT", false}};
    for (const Case &c : cases) {
        enterAs("teacher", c.category);
        seatUser(student);
        QWidget *content = bar->findChild<QLabel *>("actorNameLabel")->parentWidget();
        // Were the row the bar itself, the visibility checks below would say nothing about the
        // row.
        ASSERT_NE(content, bar) << c.category;
        EXPECT_EQ(!content->isHidden(), c.shownAtStart) << c.category;
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(bar, &enter);
        EXPECT_FALSE(content->isHidden()) << c.category;
        QEvent leave(QEvent::Leave);
        // The bar ignores the pointer leaving. The seat does that part, because it alone sees the
        // pointer pass between the bar and the rest of the overlay.
        QApplication::sendEvent(bar, &leave);
        EXPECT_FALSE(content->isHidden()) << c.category << ": the seat hides it, not the bar";
    }
}

TEST_F(SeatBarsTest, CameraAndMicrophoneButtonsFollowTheSeatsVideoAndTheScreenShare)
{
    struct Case
    {
        bool studentSeat;
        StreamType types;
        bool sharing;
        bool camera, mic;
    };
    // The microphone button needs a seat with video, whoever sits there. The camera button stays
    // on a student's seat in all three situations, but disappears from a teacher's seat without
    // video and while the screen is shared.
    const QList<Case> cases{
        {true, StreamTypeVideoAudio, false, true, true},   {false, StreamTypeVideoAudio, false, true, true},
        {true, StreamTypeAudio, false, true, false},       {false, StreamTypeAudio, false, false, false},
        {true, StreamTypeVideoAudio, true, true, true},    {false, StreamTypeVideoAudio, true, false, true},
    };
    enterAs("teacher");
    for (const Case &c : cases) {
        // Set before the bar is built, as no notification follows that would make an existing bar
        // look again.
        context()->getClassController()->setScreenSharing(c.sharing);
        seatUser(c.studentSeat ? student : teacher, c.types);
        const std::string label = std::string(c.studentSeat ? "student" : "teacher") + " seat, types "
                                  + std::to_string(int(c.types)) + (c.sharing ? ", sharing" : "");
        EXPECT_EQ(!button("controlCameraButton")->isHidden(), c.camera) << label;
        EXPECT_EQ(!button("controlMicButton")->isHidden(), c.mic) << label;
    }
    context()->getClassController()->setScreenSharing(false);
}

TEST_F(SeatBarsTest, EveryClickIsReportedWithItsKeyEventAndAnalyticsEvent)
{
    struct Case
    {
        bool studentSeat;
        const char *button;
        bool gathered;
        // A null entry means that the case does not check this value. The extra text is compared
        // after percent-decoding.
        const char *subopt, *code, *idKey, *button_name, *extra, *analytics, *property;
    };
    const QList<Case> cases{
        {false, "controlCameraButton", false, "toggle_camera_self", "3", nullptr, "off", "toggleCamera-close-self",
         "PC_Mute_Video_Click", "mute_video"},
        {false, "controlMicButton", false, "toggle_mic_self", "2", nullptr, "off", "toggleMic-close-self",
         "PC_Mute_Audio_Click", "mute_auido"},
        {true, "controlCameraButton", false, "toggle_camera_student", "5", "studentid", "off",
         "toggleCamera-close-student:s1", "PC_Mute_Video_Click", "mute_video"},
        {true, "controlMicButton", false, "toggle_mic_student", "4", "studentid", "off", "toggleMic-close-student:s1",
         "PC_Mute_Audio_Click", "mute_auido"},
        {true, "rewardButton", false, "reward_single", "48", "student_id", nullptr, "teacher_click_reward_single_s1",
         "PC_Reward_Click", nullptr},
        {true, "rewardButton", true, "AggregationMode_Click_ThumbsUp", "69", "student_id", nullptr,
         "teacher_click_reward_single_s1", "PC_Reward_Click", nullptr},
    };
    enterAs("teacher");
    for (const Case &c : cases) {
        // Microphones start open in each case, so that the click is a closing one, as the expected
        // texts say. Cameras need no such step: a user's camera is clicked in one case only.
        devices()->updateAudioMuteState("s1", false);
        devices()->updateAudioMuteState("t1", false);
        seatUser(c.studentSeat ? student : teacher);
        // The same reward click is reported under another name and code while the gathered view is
        // open: 48 without it, 69 with it.
        context()->getClassController()->setGatherOpen(c.gathered);
        const QString id = c.studentSeat ? "s1" : "t1";
        ReportBeacons beacons;
        QList<QPair<QString, QVariantMap>> tracked;
        // The lambda writes into a list that lives for one case, so the connection has to be cut
        // before the list goes out of scope.
        QMetaObject::Connection track =
            QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report,
                             [&tracked](const QString &event, const QVariantMap &properties) {
                                 tracked.append({event, properties});
                             });
        QSignalSpy teacherCamera(NotificationCenter::instance(), &NotificationCenter::signal_teacherToggleCamera);
        // A reward outside the room is answered by a tip, closed here; the click is reported all the same.
        answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { button(c.button)->click(); });
        QObject::disconnect(track);
        context()->getClassController()->setGatherOpen(false);

        // The device controller reports switches of its own, and a refused beacon is sent again:
        // the bar's report is the one with its text.
        auto reported = [&] {
            QList<qortest::Beacon> found;
            for (const qortest::Beacon &beacon : beacons.with("subopt", c.subopt))
                if (QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()) == c.extra)
                    found << beacon;
            return found;
        };
        // Beacons are sent asynchronously, hence the wait. The analytics signal is emitted during
        // the click, so its count can be checked at once.
        ASSERT_TRUE(qortest::waitUntil([&] { return !reported().isEmpty(); })) << c.subopt;
        const qortest::Beacon beacon = reported().first();
        EXPECT_EQ(beacon.value("module"), "common") << c.subopt;
        EXPECT_EQ(beacon.value("code"), c.code) << c.subopt;
        if (c.idKey)
            EXPECT_EQ(beacon.value(c.idKey), id) << c.subopt;
        if (c.button_name)
            EXPECT_EQ(beacon.value("btnname"), c.button_name) << c.subopt;
        // Exactly one event: a second one would mean that the click was tracked twice.
        ASSERT_EQ(tracked.size(), 1) << c.subopt;
        EXPECT_EQ(tracked.first().first, c.analytics) << c.subopt;
        EXPECT_EQ(tracked.first().second.value("id").toString(), id) << c.subopt;
        if (c.property)
            EXPECT_EQ(tracked.first().second.value(c.property).toString(), "mute") << c.subopt;
        // Only the teacher's own camera tells the class board.
        const bool ownCamera = !c.studentSeat && QString(c.button) == "controlCameraButton";
        // A student's camera or a microphone must leave this signal silent. For the teacher's own
        // camera it comes once, and its first argument is false because the camera was closed.
        ASSERT_EQ(teacherCamera.count(), ownCamera ? 1 : 0) << c.subopt;
        if (ownCamera)
            EXPECT_FALSE(teacherCamera.first().first().toBool());
    }
}

TEST_F(SeatBarsTest, AnUnmuteRequestReachesOnlyTheMutedUsersSeatAndMeetsTheShareGuard)
{
    enterAs("teacher");
    seatUser(student);
    devices()->updateAudioMuteState("s1", true);
    QSignalSpy micMuted(NotificationCenter::instance(), &NotificationCenter::signal_micmuted);
    ClassController *controller = context()->getClassController();
    QString other = "s2";
    // A request for s2 reaches this bar too and must pass without effect, as the seat belongs to
    // s1.
    emit NotificationCenter::instance()->signal_unmuteActor(other);
    EXPECT_TRUE(devices()->isAudioMuted("s1"));

    QString id = "s1";
    controller->setScreenSharing(true);
    controller->setMixSpeaker(true);
    {
        qortest::LogCapture log;
        // The request takes the same path as a click: while sound is shared the tip comes up, and
        // rejecting it leaves the student muted.
        answering([](ConfirmDialog *dialog) { dialog->reject(); },
                  [&] { emit NotificationCenter::instance()->signal_unmuteActor(id); });
        EXPECT_TRUE(log.contains("popTipDialogWithKey ShareScreenMuteTipsText"));
    }
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    controller->setMixSpeaker(false);
    controller->setScreenSharing(false);

    // With both flags back at false the identical request unmutes, which shows that the guard
    // stopped it before. No signal_micmuted may result from any of the requests.
    emit NotificationCenter::instance()->signal_unmuteActor(id);
    EXPECT_FALSE(devices()->isAudioMuted("s1"));
    EXPECT_EQ(micMuted.count(), 0);
}

TEST_F(SeatBarsTest, InASuperSmallClassOnlyTheTeachersMicrophoneIsSwitchedFromTheSeat)
{
    enterAs("teacher", "smallClass");
    setConfig("smallClassMode", "super");
    // Both users begin unmuted, so an unchanged flag after a click means that the click did
    // nothing.
    devices()->updateAudioMuteState("s1", false);
    devices()->updateAudioMuteState("t1", false);
    seatUser(student);
    button("controlMicButton")->click();
    EXPECT_FALSE(devices()->isAudioMuted("s1"));
    seatUser(teacher);
    button("controlMicButton")->click();
    EXPECT_TRUE(devices()->isAudioMuted("t1"));
    // Back in an ordinary small class the same click on the same student's seat does mute, so it
    // was the mode that blocked it.
    setConfig("smallClassMode", "");
    seatUser(student);
    button("controlMicButton")->click();
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
}

TEST_F(SeatBarsTest, TheVolumeIconPicksItsPictureByLevelAndMicrophone)
{
    enterAs("teacher", "1vs1");
    holdInSeat(student, false);
    // Lives on the stack although its parent is the overlay. It is destroyed at the end of the
    // test, before TearDown() deletes the seat, and so removes itself from its parent in time.
    RyPreviewStatusBar status(seat->foregroundFrame(), holder.get());
    status.setup();
    // One-to-one: a 35 high bar, 30 pixel icons, the volume at its 26 pixel picture.
    EXPECT_EQ(status.height(), 35);
    EXPECT_EQ(status.cameraClosedLabel()->size(), QSize(30, 30));
    ASSERT_NE(status.volumeLabel(), nullptr) << "the fake engine reports volume indication";
    EXPECT_EQ(status.volumeLabel()->size(), QSize(26, 26));
    EXPECT_FALSE(QPixmap(status.volumeLabel()->imagePath()).isNull()) << "the first picture is a resource";
    EXPECT_EQ(status.networkButton(), nullptr) << "only assistants get the network button";
    EXPECT_EQ(status.checkDevicesButton(), nullptr);
    holder->render();
    EXPECT_FALSE(status.isHidden());
    EXPECT_TRUE(status.volumeLabel()->imagePath().endsWith("preview_volume_level0.png"));
    struct Level
    {
        int level;
        const char *picture;
    };
    // Levels 3 and 8 have pictures of their own, while 9 and -1 lie outside the range and fall
    // back to level 0. The value 32767 selects the closed microphone.
    for (const Level &l : QList<Level>{{3, "preview_volume_level3.png"}, {8, "preview_volume_level8.png"},
                                       {9, "preview_volume_level0.png"}, {-1, "preview_volume_level0.png"},
                                       {32767, "bar_mic_close.png"}}) {
        emit holder->signal_volumeChanged(StreamVolumeLevel(l.level));
        EXPECT_TRUE(status.volumeLabel()->imagePath().endsWith(l.picture)) << l.level;
    }
    devices()->setRemoteDeviceStatus("s1", StreamTypeAudio, StreamDeviceStatusMuted);
    // The level would pick picture 5, but the muted device takes precedence.
    emit holder->signal_volumeChanged(StreamVolumeLevel5);
    EXPECT_TRUE(status.volumeLabel()->imagePath().endsWith("bar_mic_close.png"));
    for (StreamDeviceStatus camera : {StreamDeviceStatusMuted, StreamDeviceStatusNoDevice, StreamDeviceStatusNormal}) {
        devices()->setRemoteDeviceStatus("s1", StreamTypeVideo, camera);
        // Muted and missing cameras both show the label; a normal camera alone hides it.
        EXPECT_EQ(status.cameraClosedLabel()->isHidden(), camera == StreamDeviceStatusNormal);
    }
    // A host that hid the bar keeps it hidden through renders.
    status.setVisible(false);
    holder->render();
    EXPECT_TRUE(status.isHidden());
}

// Counts the holder signals that reach the bar.
class CountingStatusBar : public RyPreviewStatusBar
{
public:
    using RyPreviewStatusBar::RyPreviewStatusBar;
    // Counted in the overrides, which then call the base class, so the bar behaves as usual while
    // the test sees how often each signal arrived.
    int volumes = 0;
    int qualities = 0;
    int renders = 0;

protected:
    void onPlayerVolumeChanged(StreamVolumeLevel level) override
    {
        ++volumes;
        RyPreviewStatusBar::onPlayerVolumeChanged(level);
    }
    void onStreamQualitChanged(StreamQuality quality) override
    {
        ++qualities;
        RyPreviewStatusBar::onStreamQualitChanged(quality);
    }
    void onPreviewRendered() override
    {
        ++renders;
        RyPreviewStatusBar::onPreviewRendered();
    }
};

TEST_F(SeatBarsTest, AStatusBarMovedToAnotherHolderFollowsOnlyThatHolderOnce)
{
    enterAs("teacher", "1vs1");
    holdInSeat(student, false);
    ScriptedPlayer otherPlayer(QStringLiteral("stream-t1"));
    // Shares the seat with the first holder; only the signals are of interest here. It is declared
    // before the bar, so it outlives it.
    PreviewVideoHolder other(teacher, VideoSourceRemotePlayer, &otherPlayer, seat.get(), StreamTypeVideoAudio, false);
    CountingStatusBar status(seat->foregroundFrame(), holder.get());
    status.setup();

    // Binding the holder it already has must not add a second connection, or one emission would
    // count as two.
    status.setVideoHolder(holder.get());
    emit holder->signal_volumeChanged(StreamVolumeLevel3);
    emit holder->signal_streamQualityChanged(2);
    EXPECT_EQ(status.volumes, 1) << "the same holder keeps one connection";
    EXPECT_EQ(status.qualities, 1);

    status.setVideoHolder(&other);
    EXPECT_EQ(status.videoHolder(), &other);
    emit holder->signal_volumeChanged(StreamVolumeLevel3);
    emit holder->signal_streamQualityChanged(2);
    // The old holder still renders into the seat, but the bar stays at zero renders because it now
    // listens to the other holder.
    holder->render();
    EXPECT_EQ(status.volumes, 1) << "the old holder no longer reaches the bar";
    EXPECT_EQ(status.qualities, 1);
    EXPECT_EQ(status.renders, 0);

    emit other.signal_volumeChanged(StreamVolumeLevel5);
    emit other.signal_streamQualityChanged(1);
    // One more than before: the new holder is connected exactly once.
    EXPECT_EQ(status.volumes, 2);
    EXPECT_EQ(status.qualities, 2);
    other.render();
    EXPECT_EQ(status.renders, 1);
}

TEST_F(SeatBarsTest, APointerOnTheVolumeIconOfAMicrophoneInTroubleShowsItsState)
{
    struct Case
    {
        const char *viewer;
        bool ownSeat;
        bool popup;
    };
    // A teacher gets the popup on a student's seat and a student on its own seat, but a student
    // gets none on somebody else's.
    for (const Case &c : QList<Case>{{"teacher", false, true}, {"student", false, false}, {"student", true, true}}) {
        enterAs(c.viewer, "1vs1");
        User *seated = c.ownSeat ? context()->getCurrentUser() : student;
        seat.reset(makeSeat());
        holder = std::make_unique<PreviewVideoHolder>(seated, VideoSourceRemotePlayer, &player, seat.get(),
                                                      StreamTypeVideoAudio, false);
        RyPreviewStatusBar status(seat->foregroundFrame(), holder.get());
        status.setup();
        holder->render();
        ASSERT_NE(status.volumeLabel(), nullptr);
        // Sent directly to the icon, so no real pointer is needed. sendEvent() does not take
        // ownership, which is why the same two events can be used again and again.
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        // A normal microphone has no popup.
        status.updateMicStatus(StreamDeviceStatusNormal);
        QCoreApplication::sendEvent(status.volumeLabel(), &enter);
        EXPECT_EQ(status.micPopup(), nullptr) << c.viewer;
        status.updateMicStatus(StreamDeviceStatusNoDevice);
        QCoreApplication::sendEvent(status.volumeLabel(), &enter);
        EXPECT_EQ(status.micPopup() != nullptr, c.popup) << c.viewer << c.ownSeat;
        if (!c.popup)
            continue;
        EXPECT_EQ(status.micPopup()->text(), "Not found");
        // The popup is still open here, and its text has to change in place.
        status.updateMicStatus(StreamDeviceStatusMuted);
        EXPECT_EQ(status.micPopup()->text(), UISettings::instance()->getString("mic_closed"));
        QCoreApplication::sendEvent(status.volumeLabel(), &leave);
        EXPECT_EQ(status.micPopup(), nullptr);
        // Opened anew, because the leave event above closed it and the next check needs one on
        // show.
        QCoreApplication::sendEvent(status.volumeLabel(), &enter);
        ASSERT_NE(status.micPopup(), nullptr);
        // The microphone back to normal closes it.
        status.updateMicStatus(StreamDeviceStatusNormal);
        EXPECT_EQ(status.micPopup(), nullptr);
    }
    // A bar destroyed while its popup is open takes the popup along.
    QPointer<MicStatusPopupView> left;
    {
        RyPreviewStatusBar status(seat->foregroundFrame(), holder.get());
        status.setup();
        holder->render();
        status.updateMicStatus(StreamDeviceStatusMuted);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(status.volumeLabel(), &enter);
        // Kept in a QPointer, which turns null when the popup is deleted. No events are processed
        // between the end of this block and the check, so a popup merely queued for deletion would
        // still be there.
        left = status.micPopup();
        ASSERT_FALSE(left.isNull());
    }
    EXPECT_TRUE(left.isNull());
}

TEST_F(SeatBarsTest, AStudentsSeatCarriesItsGroupColourAndFollowsGroupChanges)
{
    enterAs("teacher", "smallClass");
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    // The group manager is a singleton, so groups left from elsewhere would shift the colours; it
    // is emptied again at the end.
    groups->clear();
    groups->parseGroupList(R"({"groups":[{"group_id":"1","group_name":"A","total_num":0,"group_users":[{"user_id":"s1"}]}]})");
    for (User *user : {student, teacher}) {
        seat.reset(makeSeat());
        holder = std::make_unique<PreviewVideoHolder>(user, VideoSourceRemotePlayer, &player, seat.get(),
                                                      StreamTypeVideoAudio, true);
        auto *small = new SmallClassPreviewControlBar(seat->foregroundFrame(), holder.get());
        small->setupUi();
        // The teacher comes second in the loop, when groups do exist, so the missing colour bar is
        // due to the role.
        if (user == teacher) {
            EXPECT_EQ(seat->groupColorBar(), nullptr) << "only students carry a group colour";
            continue;
        }
        ASSERT_NE(seat->groupColorBar(), nullptr);
        EXPECT_TRUE(seat->groupColorBar()->styleSheet().contains("#FF847A"));
        // In the second group of a new grouping the seat takes the second colour.
        groups->parseGroupList(R"({"groups":[{"group_id":"1","group_users":[{"user_id":"x"}]},)"
                               R"({"group_id":"2","group_users":[{"user_id":"s1"}]}]})");
        EXPECT_TRUE(seat->groupColorBar()->styleSheet().contains("#FFDB76"));
    }
    groups->clear();
}

TEST_F(SeatBarsTest, TheSlimStripAndTheAssistantsNetworkButton)
{
    enterAs("assistant", "1vsN");
    student->setClientType("windows");
    holdInSeat(student, false);
    RyPreviewStatusBarEx status(seat->foregroundFrame(), holder.get());
    status.setup();
    // Slimmer than the ordinary bar: 18 pixels high with 12 pixel icons, where the one-to-one bar
    // has 35 and 30.
    EXPECT_EQ(status.height(), 18);
    EXPECT_EQ(status.offlineLabel()->size(), QSize(12, 12));
    ASSERT_NE(status.networkButton(), nullptr);
    ASSERT_NE(status.checkDevicesButton(), nullptr);
    holder->render();
    EXPECT_FALSE(status.checkDevicesButton()->isHidden());
    // This bar uses picture files of its own, with the suffixes -2 and 3, for the same levels.
    EXPECT_TRUE(status.volumeLabel()->imagePath().endsWith("preview_volume_level0-2.png"));
    emit holder->signal_volumeChanged(StreamVolumeLevel(32767));
    EXPECT_TRUE(status.volumeLabel()->imagePath().endsWith("bar_mic_close3.png"));
    for (int quality : {1, 2, 3, 4, 7}) {
        const char *names[] = {"unknown", "excellent", "good", "poor", "bad"};
        emit holder->signal_streamQualityChanged(quality);
        // Qualities 1 to 4 index the list of names directly. The value 7 lies beyond its end, so
        // the expected picture is that of entry 0, unknown.
        EXPECT_TRUE(status.networkButton()->styleSheet().contains(
            QString("preview_network_%1_hover").arg(names[quality <= 4 ? quality : 0])))
            << quality;
    }
    // Presence arrives queued from the member list.
    emit MsgChannelManager::instance()->getOnlineListCommunicator()->signal_StudentOffline("s1", false);
    ASSERT_TRUE(qortest::waitUntil([&] { return !status.offlineLabel()->isHidden(); }));
    OnlineMemberItem back;
    back.userId = "s1";
    emit MsgChannelManager::instance()->getOnlineListCommunicator()->signal_StudentEnterRoom(back);
    ASSERT_TRUE(qortest::waitUntil([&] { return status.offlineLabel()->isHidden(); }));
}

TEST_F(SeatBarsTest, PresenceLinesCarryTheReceivedIdCutAndOnOneLine)
{
    enterAs("teacher", "1vsN");
    // The id contains a line feed followed by text that looks like a log label of the bar, then a
    // carriage return and 20,000 characters. Written as received, it would pass for an entry of
    // its own.
    const QString id = "s9\nRyPreviewStatusBar::forged\r" + QString(20000, QChar('x'));
    User *sender = UserManager::instance()->addOrUpdateUser(id, "Sam", "student", QString(), QString());
    holdInSeat(sender, false);
    RyPreviewStatusBarEx status(seat->foregroundFrame(), holder.get());
    status.setup();
    holder->render();
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    qortest::LogCapture log;
    emit members->signal_StudentOffline(id, false);
    // Presence arrives queued, so the label's change is the sign that the slot has run and written
    // its line.
    ASSERT_TRUE(qortest::waitUntil([&] { return !status.offlineLabel()->isHidden(); }));
    OnlineMemberItem back;
    back.userId = id;
    emit members->signal_StudentEnterRoom(back);
    ASSERT_TRUE(qortest::waitUntil([&] { return status.offlineLabel()->isHidden(); }));
    for (const char *label : {"RyPreviewStatusBar::onMemberOffline: ", "RyPreviewStatusBar::onMemberOnline: "}) {
        const QStringList lines = log.messagesWith(label);
        // One line per label; each must carry the id in the form loggedMessage() gives it, be free
        // of control characters and stay below 2000 characters.
        ASSERT_EQ(lines.size(), 1) << label;
        EXPECT_TRUE(lines.first().contains(label + loggedMessage(id))) << label;
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << label;
        EXPECT_LT(lines.first().size(), 2000) << label;
    }
}

// The pointer over a seat shows its bar's buttons and tells the container, which lends the seat its
// control frame; while the seat's network popup is open the pointer belongs to the popup.
TEST_F(SeatBarsTest, HoverShowsTheBarsContentAndAnnouncesTheSeatUnlessItsNetworkPopupIsOpen)
{
    enterAs("assistant", "1vsN");
    holdInSeat(student, false);
    bar = new PreviewControlBar(seat->foregroundFrame(), holder.get());
    bar->setupUi();
    bar->resize(240, 45);
    auto *status = new RyPreviewStatusBarEx(seat->foregroundFrame(), holder.get());
    status->setup();
    status->setObjectName("previewStatusBar");
    status->resize(240, status->height());
    seat->show();
    holder->render();
    QWidget *content = bar->findChild<QLabel *>("actorNameLabel")->parentWidget();
    ASSERT_NE(content, bar);
    QSignalSpy enters(seat.get(), &PreviewFrame::signal_enter);
    QSignalSpy lefts(seat.get(), &PreviewFrame::signal_left);
    VideoForegroundFrame *overlay = seat->foregroundFrame();

    // Leaving comes first, because in this class category the row is visible from the start and
    // hiding it proves that the signal arrived. The seat passes itself along, so a container can
    // tell which seat was left.
    emit overlay->signal_enter(false);
    EXPECT_TRUE(content->isHidden());
    ASSERT_EQ(lefts.count(), 1);
    EXPECT_EQ(lefts.at(0).at(0).value<PreviewFrame *>(), seat.get());
    emit overlay->signal_enter(true);
    EXPECT_FALSE(content->isHidden());
    ASSERT_EQ(enters.count(), 1);
    EXPECT_EQ(enters.at(0).at(0).value<PreviewFrame *>(), seat.get());

    // The seat's overlay receives the pointer, and releases are handed to the bar with their
    // screen position. This one lies on the network button and opens the popup.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(),
                        status->networkButton()->mapToGlobal(QPoint(0, 0)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    status->forwardMouseRelease(&release);
    ASSERT_TRUE(status->isNetworkPopupOpen());
    emit overlay->signal_enter(false);
    // The row appears again but no entry is announced, so the count stays at 1. The exit just
    // before it was announced, which brings that count to 2.
    emit overlay->signal_enter(true);
    EXPECT_FALSE(content->isHidden()) << "the content shows before the popup is looked at";
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(lefts.count(), 2) << "leaving is announced even with the popup open";
}

TEST_F(SeatBarsTest, TheNetworkPopupOpensFromAForwardedReleaseAndClosesWithTheBarOrTheSeat)
{
    enterAs("assistant", "1vsN");
    holdInSeat(student, false);
    RyPreviewStatusBarEx status(seat->foregroundFrame(), holder.get());
    status.setup();
    status.resize(240, status.height());
    seat->show();
    holder->render();
    QPushButton *network = status.networkButton();
    ASSERT_NE(network, nullptr);
    ASSERT_TRUE(network->isVisible()) << "a remote player's seat shows the assistant its network";
    // Only the screen position is filled in; the local and window positions are left empty, as the
    // bar has to find the button by the global point.
    const auto release = [&](const QPoint &global) {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(), QPointF(), global, Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        status.forwardMouseRelease(&event);
    };
    const QPoint corner = network->mapToGlobal(QPoint(0, 0));
    // One pixel above and to the left of the button, just outside its rectangle.
    release(corner - QPoint(1, 1));
    EXPECT_FALSE(status.isNetworkPopupOpen()) << "a release beside the button";
    // The popup is removed by a deferred deletion, so pending ones are delivered before the state
    // is read.
    const auto closed = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !status.isNetworkPopupOpen();
    };
    // Hiding the bar closes the popup and showing it again does not bring it back.
    release(corner);
    ASSERT_TRUE(status.isNetworkPopupOpen()) << "the button's corner belongs to it";
    status.setVisible(false);
    EXPECT_TRUE(closed());
    status.setVisible(true);
    EXPECT_FALSE(status.isNetworkPopupOpen());
    // A reset of the seat closes it too.
    release(corner + QPoint(network->width() - 1, network->height() - 1));
    ASSERT_TRUE(status.isNetworkPopupOpen());
    // Reaches the bar through signal_reseted, while the bar itself was not hidden by its host.
    holder->reset();
    EXPECT_TRUE(closed());
}

TEST_F(SeatBarsTest, APartialSmallClassShowsAStudentsVolumeToTheTeacherOnlyOnceItsStreamIsAuthorised)
{
    struct Case
    {
        const char *viewer;
        bool ownSeat;
        bool partial;
        bool before; // the volume icon after the render
        bool after;  // and after the seat's stream authorisation was accepted
    };
    // In partial mode two icons are missing after the render: that of a student seen by the
    // teacher and that of a student's own seat. The teacher's own seat, another student seen by a
    // student, and an ordinary small class show it immediately.
    const Case cases[] = {
        {"teacher", false, true, false, true},  {"teacher", true, true, true, true},
        {"student", false, true, true, true},   {"student", true, true, false, true},
        {"teacher", false, false, true, true},
    };
    for (const Case &c : cases) {
        enterAs(c.viewer, "smallClass");
        // Written before the bar is built and in every case, since the value would otherwise carry
        // over from the case before.
        setConfig("smallClassMode", c.partial ? "partial" : "");
        User *seated = c.ownSeat ? context()->getCurrentUser() : student;
        seat.reset(makeSeat());
        holder = std::make_unique<PreviewVideoHolder>(seated, VideoSourceRemotePlayer, &player, seat.get(),
                                                      StreamTypeVideoAudio, false);
        RyPreviewStatusBarEx status(seat->foregroundFrame(), holder.get());
        status.setup();
        ASSERT_NE(status.volumeLabel(), nullptr);
        holder->render();
        const std::string label = std::string(c.viewer) + (c.ownSeat ? " own" : " other") + (c.partial ? " partial" : "");
        EXPECT_EQ(!status.volumeLabel()->isHidden(), c.before) << label;
        // The state must differ from the initial 0, because setAuthorizeState() emits nothing for
        // an unchanged value and the bar would not look again.
        holder->setAuthorizeState(1);
        EXPECT_EQ(!status.volumeLabel()->isHidden(), c.after) << label;
    }
}

TEST_F(SeatBarsTest, AStudentIsToldOfGrantsOnItsOwnSeatAndOfARevocationOnlyAfterAGrant)
{
    struct Case
    {
        const char *viewer;
        bool ownSeat;
    };
    for (const Case &c : QList<Case>{{"student", true}, {"student", false}, {"teacher", false}}) {
        enterAs(c.viewer, "1vs1");
        User *seated = c.ownSeat ? context()->getCurrentUser() : student;
        const QString id = seated->getId();
        seat.reset(makeSeat());
        holder = std::make_unique<PreviewVideoHolder>(seated, VideoSourceRemotePlayer, &player, seat.get(),
                                                      StreamTypeVideoAudio, false);
        RyPreviewStatusBar status(seat->foregroundFrame(), holder.get());
        status.setup();
        holder->render();
        ASSERT_NE(status.virovovuLabel(), nullptr);
        UserState *state = UserManager::instance()->getOrCreateUserState(id);
        // Installed after the render, so it holds the toasts of the signals below alone. It ends
        // with the loop body and gives the previous host back.
        ToastRecorder toasts;
        // A revocation with no grant before it, which must not be announced.
        emit state->signal_userAuthorized(id, false);
        emit state->signal_userAuthorized(id, true);
        EXPECT_FALSE(status.virovovuLabel()->isHidden());
        emit state->signal_userAuthorized(id, true);
        // Addressed to another user although it comes from this user's state object; the id in the
        // signal decides, so the label stays.
        emit state->signal_userAuthorized("t1", false);
        EXPECT_FALSE(status.virovovuLabel()->isHidden()) << "another user's revocation";
        emit state->signal_userAuthorized(id, false);
        EXPECT_TRUE(status.virovovuLabel()->isHidden());
        // The second revocation in a row is silent again. The six signals therefore leave three
        // toasts: one for each of the two grants and one for the first revocation after them.
        emit state->signal_userAuthorized(id, false);
        const QString can = UISettings::instance()->getString("studentcanusevirovovu");
        const QString cannot = UISettings::instance()->getString("studentcannotusevirovovu");
        EXPECT_EQ(toasts.texts, c.ownSeat ? QStringList({can, can, cannot}) : QStringList()) << c.viewer << c.ownSeat;
    }
}

TEST_F(SeatBarsTest, TheCoursewareIconFollowsTheSeatUsersCoursewareAuthorisation)
{
    enterAs("teacher", "1vsN");
    holdInSeat(student, false);
    RyPreviewStatusBarEx status(seat->foregroundFrame(), holder.get());
    status.setup();
    ASSERT_NE(status.coursewareLabel(), nullptr);
    EXPECT_EQ(status.coursewareLabel()->size(), QSize(12, 12));
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    // Set without a notification, so the icon can show it only if render() reads the stored state.
    state->setCoursewareAuthorized(true);
    holder->render();
    EXPECT_FALSE(status.coursewareLabel()->isHidden()) << "a grant made before the render shows at once";
    emit state->signal_userAuthorizedCoursware("t1", false);
    EXPECT_FALSE(status.coursewareLabel()->isHidden()) << "another user's change is not this seat's";
    state->setCoursewareAuthorized(false);
    // The setter stores the value and this call announces it, so both are needed before the icon
    // is checked.
    state->notifyCoursewareAuthorized();
    EXPECT_TRUE(status.coursewareLabel()->isHidden());
    state->setCoursewareAuthorized(true);
    state->notifyCoursewareAuthorized();
    EXPECT_FALSE(status.coursewareLabel()->isHidden());
}

TEST_F(SeatBarsTest, AStudentSeesTheGrantOnItsOwnSeatAndTheLargeClassHangUp)
{
    enterAs("teacher", "largeClass");
    holdInSeat(student, false);
    RyPreviewStatusBar status(seat->foregroundFrame(), holder.get());
    status.setup();
    // The large class has a bar of its own: 34 high, with a button to end the talk and without the
    // offline and virovovu labels.
    EXPECT_EQ(status.height(), 34);
    EXPECT_EQ(status.offlineLabel(), nullptr);
    EXPECT_EQ(status.virovovuLabel(), nullptr);
    ASSERT_NE(status.stopTalkButton(), nullptr);
    QSignalSpy control(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    // Both lines are written without the "debuglog" setting, which governs only the drag traces.
    qortest::LogCapture log;
    holder->render();
    EXPECT_TRUE(log.contains("RyPreviewStatusBar::notifyVirovovuAuthorized:")) << qPrintable(log.text());
    // Hanging up is sent as a control request for s1 with no stream type, which asks for audio and
    // video to end together.
    status.stopTalkButton()->click();
    EXPECT_TRUE(log.contains("RyPreviewStatusBar::onStopStreamTalk")) << qPrintable(log.text());
    ASSERT_EQ(control.count(), 1);
    EXPECT_EQ(control.at(0).at(0).toString(), "s1");
    EXPECT_EQ(control.at(0).at(1).value<StreamType>(), StreamTypeNone);
}

TEST_F(SeatBarsTest, TheClassBoardsPictureSeatDropsTheOfflineIconOnTeacherPresenceWhoeverSitsThere)
{
    enterAs("teacher", "1vsN");
    // The cast is needed because combining the enum values with | gives an integer.
    holdInSeat(student, false, StreamType(StreamTypeVideoAudio | StreamTypeImage));
    RyPreviewStatusBar status(seat->foregroundFrame(), holder.get());
    status.setup();
    holder->render();
    ASSERT_NE(status.offlineLabel(), nullptr);
    holder->setPrimaryView(true);
    for (auto teacherSignal : {&NotificationCenter::signal_TeacherOffLine, &NotificationCenter::signal_TeacherJoin}) {
        // Shown again in each round, so that the label's disappearance is the work of the signal
        // under test.
        status.offlineLabel()->show();
        // Both signals have the same signature, so the loop can call them through a member
        // pointer. The seat holds a student, and still the label goes, because the holder is
        // marked as the primary view.
        emit (NotificationCenter::instance()->*teacherSignal)();
        // Teacher presence arrives queued.
        ASSERT_TRUE(qortest::waitUntil([&] { return status.offlineLabel()->isHidden(); }));
    }
}

class CoreVideoFrameTest : public SeatFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first; enterAs() builds on it, and the tests use the main
        // window as parent.
        SeatFixture::SetUp();
        enterAs("teacher");
    }
};

TEST_F(CoreVideoFrameTest, ASecondSeatReplacesTheFirstWithItsWindow)
{
    CoreVideoFrame core(mainWindow.get());
    // Before a seat exists the getters give null, 0 and false, and hiding the seat is allowed.
    EXPECT_EQ(core.renderWindow(), nullptr);
    EXPECT_EQ(core.deviceStatusSourceType(), 0);
    EXPECT_FALSE(core.isLayoutOutdated());
    core.hideSeat();
    core.resize(320, 180);
    core.show();
    VideoHolder holder;
    core.createPreviewFrame(&holder);
    // Watched through a QPointer, so that the deletion of the first window can be seen after the
    // second seat has taken its place.
    QPointer<FrameBase> firstWindow = core.window();
    ASSERT_NE(firstWindow, nullptr);
    EXPECT_TRUE(firstWindow->isWindow());
    // The seat is not a child of the core frame but of a top-level window made for it, which takes
    // the core frame's size.
    EXPECT_EQ(core.previewFrame()->parentWidget(), firstWindow.data());
    EXPECT_EQ(firstWindow->size(), QSize(320, 180));
    core.createPreviewFrame(&holder);
    // The replaced window is deleted later, so the pending deletion is delivered before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstWindow.isNull());
    EXPECT_NE(core.window(), nullptr);
    core.clear();
    EXPECT_EQ(core.previewFrame(), nullptr);
}

TEST_F(CoreVideoFrameTest, EveryForwardingOperationIsHarmlessWithoutASeat)
{
    CoreVideoFrame core(mainWindow.get());
    core.resize(320, 180);
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    VideoHolder holder;
    // Before the first seat, and again after the seat was cleared.
    for (const char *when : {"before the first seat", "after clear"}) {
        core.show();
        core.updateWindowGeometry();
        core.setLayersVisible(true, true);
        core.setPrimaryBarVisible(true);
        core.setStatusBarVisible(true);
        core.updateUserState(state);
        // No user state at all must be accepted as well.
        core.updateUserState(nullptr);
        core.hideSeat();
        core.resetPreview();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        core.forwardMouseRelease(&release);
        core.move(7, 9);
        core.hide();
        EXPECT_EQ(core.renderWindow(), nullptr) << when;
        EXPECT_EQ(core.deviceStatusSourceType(), 0) << when;
        EXPECT_FALSE(core.isLayoutOutdated()) << when;
        EXPECT_EQ(core.primaryBar(), nullptr) << when;
        EXPECT_EQ(core.statusBar(), nullptr) << when;
        EXPECT_EQ(core.window(), nullptr) << when;
        core.createPreviewFrame(&holder);
        core.clear();
        // Deletes what clear() queued before the next round begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CoreVideoFrameTest, WithoutForegroundTheSeatStaysAChildAndItsOverlayHidden)
{
    CoreVideoFrame core(mainWindow.get());
    // The second argument turns the foreground off. It is set before the seat is created, and the
    // seat then needs no window of its own and remains a child of the core frame.
    core.setLayersVisible(true, false);
    core.show();
    VideoHolder holder;
    core.createPreviewFrame(&holder);
    EXPECT_EQ(core.window(), nullptr);
    EXPECT_EQ(core.previewFrame()->parentWidget(), &core);
    EXPECT_TRUE(core.previewFrame()->foregroundFrame()->isHidden());
}

TEST_F(CoreVideoFrameTest, ThePrimaryBarNamesOthersWithVideoAndFollowsTheirHand)
{
    CoreVideoFrame core(mainWindow.get());
    core.show();
    ScriptedPlayer player;
    VideoHolder holder;
    // The holder is still empty, so the bar has nobody to name and stays hidden until the first
    // render below.
    core.createPreviewFrame(&holder);
    PrimaryViewControlBar *bar = core.primaryBar();
    EXPECT_TRUE(bar->isHidden());

    holder.setUser(student);
    holder.setVideoSource(VideoSourceRemotePlayer, &player);
    holder.setStreamTypes(StreamTypeVideoAudio);
    // Seat, user, source and types are all in place before render(), which is the step that fills
    // the bar.
    holder.setPreviewFrame(core.previewFrame());
    holder.render();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->nameLabel()->text(), "Sam Student");

    UserState *mine = UserManager::instance()->getOrCreateUserState("s1");
    UserState *other = UserManager::instance()->getOrCreateUserState("t1");
    // Another user's raised hand is passed in first and must not light the icon of a seat that
    // shows s1.
    other->setHandUp(true);
    core.updateUserState(other);
    EXPECT_TRUE(bar->handsUpIcon()->isHidden());
    mine->setHandUp(true);
    core.updateUserState(mine);
    EXPECT_FALSE(bar->handsUpIcon()->isHidden());

    holder.setStreamTypes(StreamTypeAudio);
    // Without video the name is gone after the next render, although the user has not changed.
    holder.render();
    EXPECT_TRUE(bar->nameLabel()->text().isEmpty());
    // The viewer's own picture with video: the name stays empty here too, so both conditions are
    // checked apart from each other.
    holder.setUser(context()->getCurrentUser());
    holder.setStreamTypes(StreamTypeVideoAudio);
    holder.render();
    EXPECT_TRUE(bar->nameLabel()->text().isEmpty());

    core.setPrimaryBarVisible(false);
    // A bar hidden by its host must not come back through a render; only the host's own call shows
    // it again.
    holder.render();
    EXPECT_TRUE(bar->isHidden());
    core.setPrimaryBarVisible(true);
    EXPECT_FALSE(bar->isHidden());
    // Hides the bar although the host wants it visible, as there is no longer a user to name.
    holder.reset();
    EXPECT_TRUE(bar->isHidden());
}

} // namespace
