/*
 * Builds the class board's action row for a chosen role, class mode and status, then checks which
 * buttons exist, which are shown, which icon they carry and what they send on. A test enters a
 * class, sets configuration, runtime or engine values, and then builds a fresh frame, because the
 * row is put together from those values at build time. State is then pushed in through direct
 * calls, through slots invoked by name, or through signals emitted on shared singletons. Checks
 * look buttons up by object name and read icons from style sheet text, so renaming either breaks
 * them. A second fixture covers screenshots, whose file is written after the slot has returned, so
 * those tests wait for an outcome.
 */
#include "HeaderFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "modules/screenshare/ScreenMask.h"
#include "view/device/VolumePopupView.h"
#include "view/headview/RyClassBoardActionFrame.h"
#include "view/popup/network/NetworkPopupView.h"
#include "view/replayer/playbackChangeChannelPopupView.h"

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using headertest::HeaderFixture;

namespace {

// Opens the hooks the tests drive directly.
class TestActionFrame : public RyClassBoardActionFrame
{
public:
    using ClassBoardActionFrame::adjustVolume;
    using ClassBoardActionFrame::onSpeakerVolumeChanged;
    using ClassBoardActionFrame::volumeSliderHide;
    using RyClassBoardActionFrame::onLargeClassPlayStatus;
    using RyClassBoardActionFrame::onStreamQosChanged;
    using RyClassBoardActionFrame::onStreamQualityChanged;
    using RyClassBoardActionFrame::RyClassBoardActionFrame;
};

// Holds one frame at a time. The lookup helpers search inside it, so build() has to run before any
// of them.
class ActionFrameTest : public HeaderFixture
{
protected:
    std::unique_ptr<TestActionFrame> frame;

    void TearDown() override
    {
        // The frame was built on the fixture's main window, so it goes before the base class
        // starts its own teardown.
        frame.reset();
        HeaderFixture::TearDown();
    }
    // Replaces the current frame with one for the class entered last. The returned pointer stays
    // owned by the fixture and dangles after the next build() or TearDown().
    TestActionFrame *build()
    {
        // Assigning the new frame alone would construct it while the old one still lives, and both
        // would then hear the singleton signals.
        frame.reset();
        frame = std::make_unique<TestActionFrame>(mainWindow.get());
        frame->setup();
        // A child widget gets its show event only while its parents are visible, and the event
        // recorders below depend on those events.
        frame->show();
        return frame.get();
    }
    // Gives null for a button the row was built without, which lets tests tell an absent button
    // from a hidden one.
    QWidget *child(const char *name) const { return frame->findChild<QWidget *>(name); }
    // Asks for the widget's own hidden flag, not for real visibility: a button that was not hidden
    // itself counts as shown even while the row around it is hidden. A missing button counts as
    // not shown.
    bool shown(const char *name) const
    {
        QWidget *widget = child(name);
        return widget && !widget->isHidden();
    }
    // The icon is set through the style sheet, so its file name can be read from there. Both style
    // helpers need the button to exist.
    QString volumeStyle() const { return frame->findChild<QToolButton *>("volumeButton")->styleSheet(); }
    QString networkStyle() const { return frame->findChild<QToolButton *>("networkStatusButton")->styleSheet(); }
};

// Checks existence, not visibility. For example, a teacher in "1vsN" gets the line button and a
// help button with text, while the same teacher in "largeClass" loses the line button and the help
// text.
TEST_F(ActionFrameTest, RowsByRoleAndMode)
{
    struct Case
    {
        const char *role, *category;
        bool voiceWatch, line, help, textHelp;
    };
    const QList<Case> cases{
        {"assistant", "1vs1", true, true, false, false},
        {"assistant", "largeClass", false, true, false, false},
        {"teacher", "largeClass", false, false, true, false},
        {"teacher", "1vsN", false, true, true, true},
        {"student", "1vsN", false, false, true, true},
        {"student", "largeClass", false, true, true, false},
        {"student", "1vs1", false, false, false, false},
    };
    for (const Case &c : cases) {
        enter(c.role, c.category, 1);
        build();
        const QString where = QString("%1 %2").arg(c.role, c.category);
        EXPECT_EQ(child("voiceWatchButton") != nullptr, c.voiceWatch) << where.toStdString();
        EXPECT_NE(child("networkStatusButton"), nullptr);
        EXPECT_EQ(child("line_status_button") != nullptr, c.line) << where.toStdString();
        EXPECT_EQ(child("helpButton") != nullptr, c.help) << where.toStdString();
        // The help button comes as a pair with one name for each button set, so both exist or
        // neither does.
        EXPECT_EQ(child("helpButtonInactive") != nullptr, c.help) << where.toStdString();
        if (c.help) {
            auto *help = frame->findChild<QToolButton *>("helpButton");
            EXPECT_EQ(help->text() == "Help", c.textHelp) << where.toStdString();
        }
        for (const char *always : {"refreshClassroomButton", "volumeButton", "checkDeviceButton", "screenshot",
                                   "playbackChangeChannelButton"})
            EXPECT_NE(child(always), nullptr) << always;
        // A new frame starts disabled. Tests that click a button first enable the command
        // controller.
        EXPECT_FALSE(frame->isEnabled());
    }
}

// Without the setting the two stream buttons show at status 2 and not at 1 or 3. With "true" they
// count as shown at all three, even at 3, where the active row around them is hidden, because
// shown() reads the button's own flag.
TEST_F(ActionFrameTest, StreamButtonsFollowTheClassStateAndTheSetting)
{
    for (const char *value : {"", "true"}) {
        enter("teacher", "1vsN", 1);
        setConfig("streamSessionEnabledAfterJoinClass", value);
        build();
        ClassEntry *entry = context()->getCurrentClass();
        const bool always = QString(value) == "true";
        for (int status : {1, 2, 3}) {
            entry->setStatus(status);
            frame->classStatusUpdated(entry);
            EXPECT_EQ(shown("networkStatusButton"), always || status == 2) << value << status;
            EXPECT_EQ(shown("line_status_button"), always || status == 2) << value << status;
            EXPECT_EQ(shown("refreshClassroomButton"), status != 3);
            EXPECT_EQ(shown("actionActiveFrame"), status != 3);
            EXPECT_EQ(shown("actionInactiveFrame"), status == 3);
        }
        // After reset() neither set is shown, whatever the last status was. Here that was 3, which
        // had the inactive set up.
        frame->reset();
        EXPECT_FALSE(shown("actionActiveFrame"));
        EXPECT_FALSE(shown("actionInactiveFrame"));
    }
    // An assistant outside the large class always sees them.
    enter("assistant", "1vsN", 1);
    // No status update follows this build, so the visibility checked here comes from the build
    // alone.
    build();
    EXPECT_TRUE(shown("networkStatusButton"));
    EXPECT_TRUE(shown("line_status_button"));
}

// Records the show and hide events of the two button sets, in order.
class SetSwitchRecorder : public QObject
{
public:
    QStringList events;
    // Returns false so that the events still reach the widgets; the recorder only listens.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            events << (event->type() == QEvent::Show ? "show " : "hide ") + watched->objectName();
        return false;
    }
};

// Showing the arriving set first would leave both sets visible for a moment, so the order of
// events is compared and not just the final state.
TEST_F(ActionFrameTest, SwitchingSetsHidesTheLeavingSetFirst)
{
    enter("teacher", "1vsN", 2);
    build();
    // Puts the inactive set up before recording starts. Otherwise the first case would start a
    // class whose active set may already be showing, and there would be no switch to record.
    frame->classEnd(context()->getCurrentClass());
    SetSwitchRecorder recorder;
    for (const char *name : {"actionActiveFrame", "actionInactiveFrame"})
        child(name)->installEventFilter(&recorder);
    struct Case
    {
        bool start;
        QStringList events;
    };
    for (const Case &c : QList<Case>{{true, {"hide actionInactiveFrame", "show actionActiveFrame"}},
                                     {false, {"hide actionActiveFrame", "show actionInactiveFrame"}}}) {
        recorder.events.clear();
        if (c.start)
            frame->classStarted(context()->getCurrentClass());
        else
            frame->classEnd(context()->getCurrentClass());
        EXPECT_EQ(recorder.events.join(", ").toStdString(), c.events.join(", ").toStdString()) << c.start;
    }
}

// Records every button that shows as a window of its own.
class WindowShowRecorder : public QObject
{
public:
    QStringList shownWindows;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // A button shown before it has a parent becomes a top-level window and flashes up on the
        // screen. Its parent may be set right afterwards, so this has to be caught at the moment
        // of the show event.
        if (event->type() == QEvent::Show && button && button->isWindow())
            shownWindows << button->objectName();
        return false;
    }
};

// Both cases are ones where the stream buttons show straight from the build: an assistant in
// "1vsN" without the setting, and a student in the large class with it.
TEST_F(ActionFrameTest, StreamButtonsShownAtBuildStayInTheirRow)
{
    struct Case {
        const char *role, *category, *setting;
    } cases[] = {
        {"assistant", "1vsN", ""},
        {"student", "largeClass", "true"},
    };
    for (const Case &c : cases) {
        enter(c.role, c.category, 2);
        setConfig("streamSessionEnabledAfterJoinClass", c.setting);
        WindowShowRecorder recorder;
        // The buttons do not exist yet, so the filter goes on the application, which sees the
        // events of all objects. It comes off right after the build, which is the only stretch of
        // interest.
        qApp->installEventFilter(&recorder);
        build();
        qApp->removeEventFilter(&recorder);
        EXPECT_TRUE(recorder.shownWindows.isEmpty()) << c.role << " " << recorder.shownWindows.join(',').toStdString();
        EXPECT_TRUE(shown("networkStatusButton")) << c.role;
        EXPECT_TRUE(shown("line_status_button")) << c.role;
        EXPECT_EQ(child("networkStatusButton")->parentWidget(), child("actionActiveFrame")) << c.role;
    }
}

// Lesson type 2 overrides both things that would show the stream buttons, the running class
// (status 2) and the setting "true". The first case runs the same steps without a lesson type as
// the control.
TEST_F(ActionFrameTest, ExperienceLessonKeepsTheStreamButtonsHidden)
{
    struct Case
    {
        int lessonType;
        bool shownOnStart;
    };
    for (const Case &c : QList<Case>{{0, true}, {2, false}}) {
        QJsonObject extra;
        // Type 0 is left out of the class data instead of being written as 0, so the control case
        // has no such field at all.
        if (c.lessonType)
            extra.insert("lessonType", c.lessonType);
        enter("teacher", "1vsN", 2, extra);
        setConfig("streamSessionEnabledAfterJoinClass", "true");
        build();
        ClassEntry *entry = context()->getCurrentClass();
        frame->classStatusUpdated(entry);
        EXPECT_EQ(shown("networkStatusButton"), c.shownOnStart) << c.lessonType;
        EXPECT_EQ(shown("line_status_button"), c.shownOnStart) << c.lessonType;
        // Hiding the buttons by hand proves that classStarted() shows them itself; without this
        // the state left by the status update would pass the next checks. For lesson type 2 they
        // are hidden already and have to stay so.
        child("networkStatusButton")->hide();
        child("line_status_button")->hide();
        frame->classStarted(entry);
        EXPECT_EQ(shown("networkStatusButton"), c.shownOnStart) << c.lessonType;
        EXPECT_EQ(shown("line_status_button"), c.shownOnStart) << c.lessonType;
    }
}

TEST_F(ActionFrameTest, ReplayLineButtonNeedsTwoReplayAddresses)
{
    struct Case
    {
        const char *vodUrls;
        bool shown;
    };
    for (const Case &c : QList<Case>{{"http://a/1.m3u8", false}, {";;;", false}, {"http://a;;http://b", true}}) {
        enter("student", "1vsN", 3);
        setConfig("vodUrls", c.vodUrls);
        build();
        ClassEntry *entry = context()->getCurrentClass();
        frame->classEnd(entry);
        EXPECT_EQ(shown("playbackChangeChannelButton"), c.shown) << c.vodUrls;
        frame->setReplayAvailable(false);
        EXPECT_FALSE(shown("playbackChangeChannelButton"));
        // Making the replay available again does not force the button to show; the address count
        // still decides.
        frame->setReplayAvailable(true);
        EXPECT_EQ(shown("playbackChangeChannelButton"), c.shown) << c.vodUrls;
    }
    enter("student", "1vsN", 3, {{"lessonType", 2}});
    build();
    EXPECT_EQ(child("playbackChangeChannelButton"), nullptr);
    // There is no button to show in this lesson, so the call passes simply by coping with its
    // absence.
    frame->setReplayAvailable(true);
}

TEST_F(ActionFrameTest, ReplayChooserOpensOnTheLastLine)
{
    enter("student", "1vsN", 3);
    setConfig("vodUrls", "http://a/one;http://b/two;http://c/three");
    for (const QString &last : {QString(), QString("HTTP://B/TWO?t=1")}) {
        context()->setRuntimeValue("lastPlaybackChannelUrl", last);
        build();
        frame->classEnd(context()->getCurrentClass());
        // The slot is looked up by its name at run time, so a rename still compiles and shows up
        // only as a missing chooser. The same goes for the other slots invoked this way.
        QMetaObject::invokeMethod(frame.get(), "playbackChangeChannel");
        auto *chooser = frame->findChild<playbackChangeChannelPopupView *>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->currentIndex(), last.isEmpty() ? 0 : 1);
        // The frame of the last round is used again below, where an old chooser would be found in
        // place of the new one.
        delete chooser;
    }
    // Choosing a line asks the replay to switch; the class board, which hears it, remembers it.
    QSignalSpy switched(NotificationCenter::instance(), &NotificationCenter::signal_vodUrlChanged);
    QMetaObject::invokeMethod(frame.get(), "playbackChangeChannel");
    QPointer<playbackChangeChannelPopupView> chooser = frame->findChild<playbackChangeChannelPopupView *>();
    // Button names count from 1, so "Channel2" is index 1, the line remembered in the last round.
    chooser->findChild<QToolButton *>("Channel2")->click(); // the current one: nothing
    EXPECT_FALSE(chooser.isNull());
    chooser->findChild<QToolButton *>("Channel3")->click();
    // Waiting for a count of exactly 1 also proves that the click on the current line sent
    // nothing.
    ASSERT_TRUE(qortest::waitUntil([&] { return switched.count() == 1; }));
    EXPECT_EQ(switched.at(0).at(0).toString(), "http://c/three");
    // Deferred deletions otherwise wait for the event loop, so they are run here before checking
    // that the chooser is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chooser.isNull());
}

// Lesson type 4 and the same-city flag each hide both help buttons. The third class is the same
// without either and shows help, so the class mode is not what hides it.
TEST_F(ActionFrameTest, HelpHiddenInCommandAndSameCityLessons)
{
    enter("teacher", "smallClass", 2, {{"lessonType", 4}});
    build();
    frame->classStatusUpdated(context()->getCurrentClass());
    EXPECT_FALSE(shown("helpButton"));
    EXPECT_FALSE(shown("helpButtonInactive"));
    enter("teacher", "smallClass", 2, {{"isSameCityClass", true}});
    context()->getCurrentClass()->setSameCityClass(true);
    build();
    frame->classStatusUpdated(context()->getCurrentClass());
    EXPECT_FALSE(shown("helpButton"));
    EXPECT_FALSE(shown("helpButtonInactive"));
    enter("teacher", "smallClass", 2);
    build();
    frame->classStatusUpdated(context()->getCurrentClass());
    EXPECT_TRUE(shown("helpButton"));
    QSignalSpy help(frame.get(), &ClassBoardActionFrame::signal_help);
    // click() honours the enabled state just as a mouse click does, and a button is disabled
    // together with its parent.
    static_cast<QToolButton *>(child("helpButton"))->click();
    EXPECT_EQ(help.count(), 0); // the frame is disabled until the commands are
    context()->getClassController()->getCommandController()->setEnabled(true);
    static_cast<QToolButton *>(child("helpButton"))->click();
    EXPECT_EQ(help.count(), 1);
}

// The engine's volume mode picks both the runtime value that is read and the control that is set.
// With nothing saved, 80 goes to the play volume or 40 to the system volume. A saved "0" is a real
// value and is applied as 0, not replaced by the default.
TEST_F(ActionFrameTest, SavedVolumeIsAppliedToTheRightEngineControl)
{
    struct Case
    {
        bool system;
        QString saved;
        int applied;
    };
    for (const Case &c : QList<Case>{{false, "", 80}, {true, "", 40}, {false, "25", 25}, {true, "0", 0}}) {
        enter("student", "1vsN", 2);
        engine->systemVolume = c.system;
        // The engine's lists collect the volumes sent to it. Emptied before the build, they must
        // hold one value after applyVolume(), so the build may not send one of its own.
        engine->playVolumes.clear();
        engine->systemVolumes.clear();
        context()->setRuntimeValue("audioVolume", c.system ? "" : c.saved);
        context()->setRuntimeValue("systemVolume", c.system ? c.saved : "");
        build();
        frame->applyVolume();
        EXPECT_EQ(c.system ? engine->systemVolumes : engine->playVolumes, QList<int>({c.applied}));
        EXPECT_TRUE(c.system ? engine->playVolumes.isEmpty() : engine->systemVolumes.isEmpty());
        EXPECT_EQ(frame->isVolumeZero(), c.applied == 0);
    }
}

// The icon combines two states: the popup being open gives the hover picture, and a volume of 0
// gives the silent one. Open at 0 therefore shows the silent hover picture, and closing at 30
// brings back the plain one.
TEST_F(ActionFrameTest, SilentLookFollowsTheSlider)
{
    enter("student", "1vsN", 2);
    build();
    context()->getClassController()->getCommandController()->setEnabled(true);
    // The closing quote matters: "icon_ry_volume" is also the start of the hover and silent names,
    // so without it this check would match those too.
    EXPECT_TRUE(volumeStyle().contains("icon_ry_volume')"));
    static_cast<QToolButton *>(child("volumeButton"))->click();
    ASSERT_NE(frame->volumePopup(), nullptr);
    EXPECT_EQ(frame->volumePopup()->volume(), 80);
    EXPECT_TRUE(volumeStyle().contains("icon_ry_volume_hover')"));

    frame->volumePopup()->slider()->setValue(0);
    EXPECT_TRUE(volumeStyle().contains("url(':/icon/images/icon_ry_volume_slience_hover')"));
    EXPECT_EQ(context()->getRuntimeValue("audioVolume"), "0");
    frame->volumePopup()->slider()->setValue(30);
    EXPECT_TRUE(volumeStyle().contains("url(':/icon/images/icon_ry_volume_hover')"));
    // Opening the popup at 80 sent nothing to the engine; only the two slider changes did.
    EXPECT_EQ(engine->playVolumes, QList<int>({0, 30}));
    frame->volumePopup()->close();
    EXPECT_TRUE(volumeStyle().contains("url(':/icon/images/icon_ry_volume')"));
}

// In system mode a volume of 0 also mutes the speaker and the next volume above 0 unmutes it, so
// the engine gets the pairs 0 with true and 20 with false.
TEST_F(ActionFrameTest, SystemVolumeMutesAndUnmutesTheSpeaker)
{
    enter("student", "1vsN", 2);
    engine->systemVolume = true;
    build();
    DeviceController *devices = context()->getClassController()->getDeviceController();
    frame->adjustVolume(0);
    EXPECT_TRUE(devices->isSystemSpeakerMuted());
    EXPECT_TRUE(frame->isSpeakerMuted());
    EXPECT_TRUE(volumeStyle().contains("icon_ry_volume_slience"));
    frame->adjustVolume(20);
    EXPECT_FALSE(devices->isSystemSpeakerMuted());
    EXPECT_EQ(engine->systemVolumes, QList<int>({0, 20}));
    EXPECT_EQ(engine->speakerMutes, QList<bool>({true, false}));
    // A volume reported from outside the frame is taken over and saved as well, so the popup and
    // the next build start from it.
    emit StreamContextSignal::instance()->signal_speakerVolumeChanged(55);
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "55");
    EXPECT_EQ(frame->volume(), 55);
}

TEST_F(ActionFrameTest, QualityIconsAndTheMainStreamFilter)
{
    enter("teacher", "1vsN", 2);
    // The stream buttons have to be showing here, since a hidden quality button ignores updates,
    // as the step after the loop proves.
    setConfig("streamSessionEnabledAfterJoinClass", "true");
    build();
    struct Case
    {
        int quality;
        const char *image;
    };
    // Values 1 to 4 each have their own icon. The 7 stands for a value outside that range and
    // falls back to the excellent one.
    for (const Case &c : QList<Case>{{1, "icon_wifi_excellent"}, {2, "icon_wifi_good"}, {3, "icon_wifi_poor"},
                                     {4, "icon_wifi_bad"}, {7, "icon_wifi_excellent"}}) {
        emit StreamContextSignal::instance()->signal_streamQualityChanged(c.quality);
        EXPECT_TRUE(networkStyle().contains(QString("images/%1'").arg(c.image))) << c.quality;
    }
    emit StreamContextSignal::instance()->signal_streamQualityChanged(4);
    // While the button is hidden the update to 2 is dropped, so the icon for 4 stays.
    child("networkStatusButton")->hide();
    emit StreamContextSignal::instance()->signal_streamQualityChanged(2);
    EXPECT_TRUE(networkStyle().contains("icon_wifi_bad"));

    // A student of the large class follows the main stream's QoS only.
    enter("student", "largeClass", 2);
    build();
    frame->classStatusUpdated(context()->getCurrentClass());
    emit StreamContextSignal::instance()->signal_streamQosUpdated("rtmp://x/main_1", R"({"downQuality":"3"})");
    EXPECT_FALSE(networkStyle().contains("icon_wifi_poor")); // main stream not known yet
    context()->getClassController()->setMainStreamName("main_1");
    struct Qos
    {
        const char *url, *json, *image;
    };
    // The rows run in order on one frame, so some expect the icon left by an earlier row. The
    // first matches "main_1" at the end of the address and sets poor; another stream and an empty
    // quality both leave that alone. "abc" is no number and gives excellent, and text that is not
    // JSON brings up no other icon.
    for (const Qos &q : QList<Qos>{{"rtmp://x/main_1", R"({"downQuality":"3"})", "icon_wifi_poor"},
                                   {"rtmp://x/other", R"({"downQuality":"4"})", "icon_wifi_poor"},
                                   {"rtmp://x/main_1", R"({"downQuality":""})", "icon_wifi_poor"},
                                   {"rtmp://x/main_1", R"({"downQuality":"abc"})", "icon_wifi_excellent"},
                                   {"rtmp://x/main_1", "not json", "icon_wifi_excellent"}}) {
        emit StreamContextSignal::instance()->signal_streamQosUpdated(q.url, q.json);
        EXPECT_TRUE(networkStyle().contains(q.image)) << q.url << " " << q.json;
    }
}

TEST_F(ActionFrameTest, BuildTakesTheCurrentStreamQuality)
{
    struct Case
    {
        const char *role, *category, *setting;
        int quality;
        const char *image;
    };
    // The icon is set while the row is built, whether or not the setting shows the button yet.
    for (const Case &c : QList<Case>{{"teacher", "1vsN", "true", 3, "icon_wifi_poor"},
                                     {"teacher", "1vsN", "", 4, "icon_wifi_bad"},
                                     {"student", "largeClass", "", 2, "icon_wifi_good"}}) {
        enter(c.role, c.category, 1);
        setConfig("streamSessionEnabledAfterJoinClass", c.setting);
        // Set before the build, so the frame has to read the current quality itself and cannot
        // rely on the next change to tell it.
        engine->setQuality(c.quality);
        build();
        EXPECT_TRUE(networkStyle().contains(QString("images/%1'").arg(c.image))) << c.role << " " << c.quality;
    }
    engine->setQuality(0);
}

// In the large class the stream buttons go when the teacher leaves. On return they come back with
// the excellent icon, not with the bad one from before. In "1vsN" the teacher's leaving changes
// nothing.
TEST_F(ActionFrameTest, TeacherPresenceInTheLargeClass)
{
    enter("student", "largeClass", 2);
    build();
    frame->classStatusUpdated(context()->getCurrentClass());
    EXPECT_TRUE(shown("networkStatusButton"));
    frame->onStreamQualityChanged(4);
    ASSERT_TRUE(networkStyle().contains("icon_wifi_bad"));
    frame->teacherLeft();
    EXPECT_FALSE(shown("networkStatusButton"));
    EXPECT_FALSE(shown("line_status_button"));
    frame->teacherJoined();
    EXPECT_TRUE(shown("networkStatusButton"));
    EXPECT_TRUE(shown("line_status_button"));
    EXPECT_TRUE(networkStyle().contains("icon_wifi_excellent"));
    enter("student", "1vsN", 2);
    build();
    frame->classStatusUpdated(context()->getCurrentClass());
    frame->teacherLeft();
    EXPECT_TRUE(shown("networkStatusButton"));
}

// A popup may open without any of the three rows, as for an assistant in "1vsN", so opening and
// contents are checked separately. A student in "1vsN" gets no popup at all.
TEST_F(ActionFrameTest, NetworkPopupItemsByRoleAndMode)
{
    struct Case
    {
        const char *role, *category;
        bool opens;
        QStringList rows;
    };
    const QList<Case> cases{
        {"student", "1vsN", false, {}},
        {"student", "largeClass", true, {"downBitrate", "downQuality"}},
        {"teacher", "largeClass", true, {"upQuality"}},
        {"teacher", "1vsN", true, {"upQuality"}},
        {"assistant", "largeClass", true, {"downBitrate", "downQuality"}},
        {"assistant", "1vsN", true, {}},
    };
    for (const Case &c : cases) {
        enter(c.role, c.category, 2);
        build();
        // Switching off and then on makes sure that the state really changes to enabled after this
        // frame was built, whatever it was before.
        context()->getClassController()->getCommandController()->setEnabled(false);
        context()->getClassController()->getCommandController()->setEnabled(true);
        QMetaObject::invokeMethod(frame.get(), "showNetworkPopView");
        NetworkPopupView *popup = frame->networkPopup();
        EXPECT_EQ(popup != nullptr, c.opens) << c.role << c.category;
        if (!popup)
            continue;
        for (const char *row : {"upQuality", "downBitrate", "downQuality"})
            EXPECT_EQ(popup->findChild<QLabel *>(row) != nullptr, c.rows.contains(row)) << c.role << c.category << row;
        delete popup;
    }
    // An ordinary "1vsN" teacher got a popup above; the same-city flag alone takes it away.
    enter("teacher", "1vsN", 2, {{"isSameCityClass", true}});
    context()->getCurrentClass()->setSameCityClass(true);
    build();
    QMetaObject::invokeMethod(frame.get(), "showNetworkPopView");
    EXPECT_EQ(frame->networkPopup(), nullptr);
}

// The quality indicator only shows; the popup belongs to the line button, which a teacher
// in a large class does not get.
TEST_F(ActionFrameTest, OnlyTheLineButtonOpensTheNetworkPopup)
{
    for (const char *role : {"teacher", "student"}) {
        enter(role, "largeClass", 2);
        build();
        context()->getClassController()->getCommandController()->setEnabled(false);
        context()->getClassController()->getCommandController()->setEnabled(true);
        frame->classStatusUpdated(context()->getCurrentClass());
        auto *status = frame->findChild<QToolButton *>("networkStatusButton");
        // The quality button has to be enabled, or its click would do nothing for the wrong reason
        // and the next check would prove nothing.
        ASSERT_TRUE(status && status->isEnabled()) << role;
        status->click();
        EXPECT_EQ(frame->networkPopup(), nullptr) << role;
        auto *line = frame->findChild<QToolButton *>("line_status_button");
        EXPECT_EQ(line != nullptr, QByteArray(role) == "student") << role;
        if (!line)
            continue;
        line->click();
        EXPECT_NE(frame->networkPopup(), nullptr) << role;
        delete frame->networkPopup();
    }
}

TEST_F(ActionFrameTest, StudentsDownQualityOnlyAndLineStatus)
{
    enter("student", "largeClass", 2);
    context()->getClassController()->setDownQualityOnly(true);
    build();
    QMetaObject::invokeMethod(frame.get(), "showNetworkPopView");
    ASSERT_NE(frame->networkPopup(), nullptr);
    EXPECT_EQ(frame->networkPopup()->findChild<QLabel *>("downBitrate"), nullptr);
    EXPECT_NE(frame->networkPopup()->findChild<QLabel *>("downQuality"), nullptr);
    // reset() also disposes of an open popup, but through a deferred deletion, so networkPopup()
    // is null only once that has been run.
    frame->reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->networkPopup(), nullptr);
    frame->onLargeClassPlayStatus(1, 0); // no popup: nothing to mark
}

// The reported index counts from 0 and the button names from 1, so index 1 marks
// "channel_button_2".
TEST_F(ActionFrameTest, LineManagerMarksThePlayedLineInTheOpenPopup)
{
    service->largeClassLines =
        R"({"new_pull_list":[{"url":"rtmp://a/{sid}","weight":1},{"url":"rtmp://b/{sid}","weight":1}],"lineKey":"L"})";
    enter("student", "largeClass", 2);
    build();
    QMetaObject::invokeMethod(frame.get(), "showNetworkPopView");
    NetworkPopupView *popup = frame->networkPopup();
    ASSERT_NE(popup, nullptr);
    auto line = [popup](int number) {
        return popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(number));
    };
    ASSERT_NE(line(2), nullptr);
    struct Case
    {
        int status, index;
        bool secondChecked;
    };
    for (const Case &c : QList<Case>{{4, 1, true}, {2, 0, true}, {8, 0, false}, {1, 1, true}}) {
        emit LargeClassLineManager::instance()->signal_playStatus(c.status, c.index);
        EXPECT_EQ(line(2)->isChecked(), c.secondChecked) << c.status;
        EXPECT_EQ(line(1)->isChecked(), !c.secondChecked) << c.status;
    }
}

TEST_F(ActionFrameTest, RefreshAsksMasksAndAnnounces)
{
    enter("teacher", "1vsN", 2);
    build();
    QSignalSpy refreshed(NotificationCenter::instance(), &NotificationCenter::signal_refreshClassroom);
    // Refusing comes first, while the count is still 0. Accepting then has to raise the mask and
    // announce the refresh exactly once.
    for (bool accept : {false, true}) {
        // The reply is handed over before the action, because the dialog to be answered opens
        // inside that action.
        answering([accept](ConfirmDialog *dialog) { accept ? dialog->clickOk() : dialog->clickCancel(); },
                  [this] { QMetaObject::invokeMethod(frame.get(), "refreshClassroom"); });
        ScreenMask *mask = mainWindow->screenMask();
        EXPECT_EQ(mask && !mask->isHidden(), accept);
        EXPECT_EQ(refreshed.count(), accept ? 1 : 0);
        if (mask && accept)
            EXPECT_EQ(mask->message(), "On refreshing classroom...");
    }
}

// The text names what the next press will do, not the current state: after the first toggle the
// signal carries true and the button reads "Close Mic".
TEST_F(ActionFrameTest, VoiceWatchTogglesItsText)
{
    enter("assistant", "1vs1", 2);
    build();
    QSignalSpy status(frame.get(), &ClassBoardActionFrame::signal_voiceWatchStatus);
    auto *button = frame->findChild<QToolButton *>("voiceWatchButton");
    EXPECT_EQ(button->text(), "Open Mic");
    QMetaObject::invokeMethod(frame.get(), "toggleVoiceWatchStatus");
    EXPECT_EQ(button->text(), "Close Mic");
    QMetaObject::invokeMethod(frame.get(), "toggleVoiceWatchStatus");
    EXPECT_EQ(button->text(), "Open Mic");
    ASSERT_EQ(status.count(), 2);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_FALSE(status.at(1).at(0).toBool());
}

// Points the desktop at a temporary folder and fills the screen with one known colour, so both the
// saved file and its contents can be checked.
class ScreenshotTest : public HeaderFixture
{
protected:
    QString desktop;
    std::unique_ptr<TestActionFrame> frame;

    void SetUp() override
    {
        HeaderFixture::SetUp();
        // The desktop folder comes from the user-dirs file of the configuration folder.
        const QString config = temp->filePath("config");
        desktop = temp->filePath("Desktop");
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        setDesktop(desktop);
        // The folder itself has to exist for the write to succeed; the failure test names one that
        // was not created.
        QDir().mkpath(desktop);
        enter("teacher", "1vsN", 2);
        frame = std::make_unique<TestActionFrame>(mainWindow.get());
        frame->setup();
        // Something known on the whole screen, so the saved picture can be checked; the main
        // window, shown by the class, goes out of the way.
        mainWindow->hide();
        cover.setWindowFlag(Qt::FramelessWindowHint);
        cover.setStyleSheet("background-color: rgb(10, 200, 30);");
        cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
        cover.show();
        // The picture is taken from the real screen, so the cover must have arrived there first.
        // The repaint() after it draws at once instead of queueing an update.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        cover.repaint();
    }
    void TearDown() override
    {
        frame.reset();
        HeaderFixture::TearDown();
    }
    // Rewriting the file is enough to move the desktop, even after SetUp() has built the frame.
    void setDesktop(const QString &path)
    {
        ASSERT_TRUE(qortest::writeFile(temp->filePath("config/user-dirs.dirs"),
                                       QString("XDG_DESKTOP_DIR=\"%1\"\n").arg(path).toUtf8()));
    }
    // Takes a screenshot and waits for its end; true when the success tip showed.
    bool shoot()
    {
        bool tipped = false;
        answering(
            [&](ConfirmDialog *dialog) {
                // Only the exact success text counts, so another dialog would be closed but still
                // reported as false.
                tipped = dialog->findChild<QLabel *>("text")->text() == "The screenshot has been saved to the desktop";
                dialog->clickOk();
            },
            [&] {
                // The slot returns before the file is written, so the event loop has to keep
                // running until an outcome is seen. A failure opens no dialog and is recognised by
                // its log entry; if neither comes, the wait runs out and the result is false.
                QMetaObject::invokeMethod(frame.get(), "slot_screenshot");
                // The write ends with either the tip or the logged failure.
                qortest::waitUntil([&] { return tipped || log.contains("RyClassBoardActionFrame::saveScreenshot"); },
                                   10000);
            });
        return tipped;
    }
    qortest::LogCapture log;
    QWidget cover;
};

TEST_F(ScreenshotTest, SavedPictureOnTheDesktopIsReported)
{
    ASSERT_TRUE(shoot());
    const QStringList files = QDir(desktop).entryList({"screenshot_*.png"});
    ASSERT_EQ(files.size(), 1);
    QImage saved(QDir(desktop).filePath(files.first()));
    EXPECT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QGuiApplication::primaryScreen()->size());
    // The cover's colour in the middle shows that the screen's contents were saved, not an empty
    // picture of the right size.
    EXPECT_EQ(QColor(saved.pixel(saved.width() / 2, saved.height() / 2)), QColor(10, 200, 30));
}

// Sees the watchers that the screenshot task reports its end to.
class WatcherSpy : public QObject
{
public:
    // Guarded pointers turn null when a watcher is destroyed, which is how the test learns of it
    // without touching a dead object.
    QList<QPointer<QObject>> watchers;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt delivers a future's progress to its watcher as events of this type, so the receivers
        // are the watchers themselves. One watcher may get several and is listed once.
        if (event->type() == QEvent::FutureCallOut && !watchers.contains(watched))
            watchers << watched;
        return false;
    }
};

TEST_F(ScreenshotTest, AFrameGoneBeforeTheWriteEndsLeavesNoWatcherBehind)
{
    WatcherSpy spy;
    qApp->installEventFilter(&spy);
    QMetaObject::invokeMethod(frame.get(), "slot_screenshot");
    // Destroyed before control returns to the event loop, so the frame is gone by the time the end
    // of the write is delivered.
    frame.reset();
    // The write still ends, and its watcher goes with its end although nobody hears it.
    EXPECT_TRUE(qortest::waitUntil([&] {
        // The check for an empty list is needed because all_of() is true for no elements, which
        // would end the wait before any watcher had been seen.
        return !spy.watchers.isEmpty() && std::all_of(spy.watchers.cbegin(), spy.watchers.cend(),
                                                      [](const QPointer<QObject> &w) { return w.isNull(); });
    }, 10000));
    qApp->removeEventFilter(&spy);
    // Losing the frame does not cancel the write: the picture is still saved.
    EXPECT_EQ(QDir(desktop).entryList({"screenshot_*.png"}).size(), 1);
}

TEST_F(ScreenshotTest, FailedWriteIsLoggedAndNotReportedAsSaved)
{
    setDesktop(temp->filePath("no/such/folder"));
    EXPECT_FALSE(shoot());
    EXPECT_TRUE(log.contains("RyClassBoardActionFrame::saveScreenshot:write failed:"));
    // The failed picture must not end up in the desktop folder that was set before either.
    EXPECT_TRUE(QDir(desktop).entryList({"*.png"}).isEmpty());
}

} // namespace
