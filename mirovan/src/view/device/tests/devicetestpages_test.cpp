// The pages of the step-by-step device test: the device choice and its one-time hint, the muted
// page by role and kind, the summary rows, the help line, the solutions file, the camera preview
// size, the microphone's own choice, the speaker's sound and slider in each role, and the pages
// of a remote check.
#include "StepDialogFixture.h"

#include "adapter/captureadapter/PlayerAdapter.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "utils/utility/Utility.h"
#include "view/device/CameraTestStateViews.h"
#include "view/device/DeviceStateView.h"
#include "view/device/MicrophoneTestStateViews.h"
#include "view/device/SpeakerTestStateViews.h"
#include "setup/VolumeIndication.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace steptest;
using devicetest::FakeDevices;

namespace {

// A player that only keeps its render target.
class FramePlayer : public PlayerAdapter
{
public:
    void setStream(const QString &, int) override {}
    // The only call with an effect: the target is kept so that videoFrame() tells who holds the
    // picture.
    void setVideoFrame(QFrame *frame) override { m_videoFrame = frame; }
    void play() override {}
    void stop() override {}
    void pause(bool) override {}
    // Reports a running stream, so a page finds something to show.
    bool isPlaying() override { return true; }
    bool isPaused() override { return false; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
};

// Adds a dialog that is built but not shown, and a remote check session for the tests that need
// one.
class DeviceTestPagesTest : public StepDialogFixture
{
protected:
    // Stays null unless startCheck() was called. It points at the shared session, which the
    // fixture does not own.
    RemoteDeviceCheckSession *check = nullptr;

    void TearDown() override
    {
        // The dialog goes first, since it may be working on a controller of the check. The check
        // is closed and stopped next, and the class is torn down last.
        dialog.reset();
        if (check) {
            check->closeCheck();
            check->stop();
        }
        StepDialogFixture::TearDown();
    }

    // A dialog built but not shown, on the kind's page of the state.
    StepDeviceTestDialog *build(bool inClassroom = true)
    {
        // The new dialog is constructed before the assignment destroys the one before it, so for a
        // moment both exist when build() is called in a loop. initialize() runs after the old one
        // is gone.
        dialog = std::make_unique<StepDeviceTestDialog>(local(), inClassroom, &anchor);
        // No page of a kind is chosen here; the callers follow with testDevice(), where open()
        // shows the dialog and waits for the first kind.
        dialog->initialize();
        return dialog.get();
    }

    // Brings up the shared check session: it is created before it is fetched, and the media
    // service is announced as initialised before start().
    void startCheck()
    {
        RemoteDeviceCheckSession::createInstance();
        check = RemoteDeviceCheckSession::instance();
        emit StreamContextSignal::instance()->signal_initializeSuccessed();
        check->start();
    }

    // Ids and names travel as base64 in the device lists of a remote check.
    static QString b64(const QString &text) { return base64EncodeText(text); }
};

} // namespace

TEST_F(DeviceTestPagesTest, TheDeviceChoiceOffersAnotherDeviceOnceAndOnlyWhenThereIsOne)
{
    joinAs("teacher");
    struct Case
    {
        int type;
        int devicesOfKind;
    };
    // The fake has two cameras and two speakers but one microphone, so a second is added to give
    // each kind another device to offer.
    devices.microphones.insert("mic-2", "Microphone 2");
    local()->refreshDevices();
    for (const Case &c : {Case{1, 2}, Case{2, 2}, Case{3, 2}}) {
        build()->testDevice(c.type);
        auto *normal = page<DeviceTestNormalStateView>();
        ASSERT_NE(normal, nullptr) << c.type;
        EXPECT_EQ(normal->comboBox()->count(), c.devicesOfKind);
        // The first offer opens the hint popup as a child dialog of the page and returns true. The
        // page remembers it, so the second call returns false.
        EXPECT_TRUE(normal->offerOtherDevice()) << c.type;
        EXPECT_NE(normal->findChild<QDialog *>(), nullptr) << "the hint popup of kind " << c.type;
        EXPECT_FALSE(normal->offerOtherDevice()) << "only once";
    }
    // Back to one microphone: there is nothing else to choose, so the first offer fails too and no
    // popup is made.
    devices.microphones.remove("mic-2");
    local()->refreshDevices();
    build()->testDevice(2);
    EXPECT_FALSE(page<DeviceTestNormalStateView>()->offerOtherDevice());
    EXPECT_EQ(page<DeviceTestNormalStateView>()->findChild<QDialog *>(), nullptr);

    // Shorter name lists give as many entries as names; an unknown id keeps the selection.
    auto *normal = page<DeviceTestNormalStateView>();
    const QSignalBlocker quiet(normal->comboBox());  // not a user's choice
    // Three ids and two names give two entries, so "c" is dropped and does not appear without a
    // name.
    normal->setOptions({"a", "b", "c"}, {"A", "B"});
    EXPECT_EQ(normal->comboBox()->count(), 2);
    normal->setCurrentOption("b");
    // "zz" is not in the list, so "b" stays selected.
    normal->setCurrentOption("zz");
    EXPECT_EQ(normal->currentOption(), "b");
}

TEST_F(DeviceTestPagesTest, TheMutedPageFollowsRoleAndKind)
{
    // One row is one joined user: the role, the kind tested, whether the microphone is enabled,
    // the expected hint and whether the unmute button is there. A null hint key expects an empty
    // label.
    struct Case
    {
        const char *role;
        int type;
        bool micEnabled;
        const char *hintKey;
        bool button;
    };
    // The first two rows differ only in the enabled flag: a student whose microphone is disabled
    // gets the disabled text even though it is muted as well. Students get no unmute button in
    // these rows, teachers do.
    const QList<Case> cases = {{"student", 2, false, "mic_is_disabled_student", false},
                               {"student", 2, true, "mic_is_muted_student", false},
                               {"teacher", 2, true, "mic_is_muted", true},
                               {"student", 1, true, "camera_is_muted_student", false},
                               {"teacher", 1, true, "camera_is_muted", true},
                               {"teacher", 3, true, nullptr, true}};
    for (const Case &c : cases) {
        // Role and mute state must not carry over between rows, so each starts with fresh(), and
        // the fake is made current and marked initialised again before joining.
        fresh();
        devices.makeCurrent();
        FakeDevices::markInitialized(true);
        joinAs(c.role);
        local()->enableMicrophone(c.micEnabled);
        local()->muteAudio(true, "", false, false);
        local()->muteVideo(true, "", false);
        // Camera and microphone are muted already, so testDevice() opens the muted page directly.
        // The speaker is not muted by the calls above; its page comes from the mute notice sent
        // next.
        build()->testDevice(c.type);
        if (c.type == 3)
            dialog->onDeviceMuteChanged(3, true);
        ASSERT_NE(page<DeviceTestMutedStateView>(), nullptr) << c.role << c.type;
        EXPECT_EQ(labelText("deviceMutedHintLabel"), c.hintKey ? ui(c.hintKey) : QString()) << c.role << c.type;
        // The button's presence is compared with the expected flag, so a button too many fails as
        // well as a missing one.
        EXPECT_EQ(dialog->currentStateView()->findChild<QPushButton *>("unmuteDeviceButton") != nullptr, c.button)
            << c.role << c.type;
        // The dialog uses this row's controller, so it goes before the next fresh().
        dialog.reset();
    }
}

TEST_F(DeviceTestPagesTest, TheSummaryListsSpeakerMicrophoneCameraAndAMutedCameraNeedsNoRetest)
{
    joinAs("teacher");
    // Outside the classroom an "ok" moves straight on to the next kind. The two presses below
    // answer the speaker and then the microphone, which leaves the camera page up.
    open(false);
    press("deviceIsOk");
    press("deviceIsOk");
    // Muting the camera while its page is up turns the page into the muted one, state 3; going on
    // from there leads to the summary, state 4.
    local()->muteVideo(true, "", false);
    ASSERT_EQ(dialog->currentState(), 3);
    press("checkNextDevice");
    ASSERT_EQ(dialog->currentState(), 4);
    QStringList names;
    for (QLabel *label : dialog->currentStateView()->findChildren<QLabel *>("deviceTestFinished_nameLabel"))
        names << label->text();
    // The rows keep the order of the test: speaker, microphone, camera.
    EXPECT_EQ(names, QStringList({"扬声器", "麦克风", "摄像头"}));
    QStringList states;
    for (QLabel *label : dialog->currentStateView()->findChildren<QLabel *>("deviceTestFinished_stateLabel"))
        states << label->text();
    EXPECT_EQ(states, QStringList({"正常", "正常", "已被禁用"}));
    EXPECT_EQ(labelText("deviceRetestPromptLabel"), "<none>") << "a muted camera never asks for a retest";

    // A camera whose device changed after its test shows so and asks for the retest.
    local()->muteVideo(false, "", false);
    // The second part starts with a new dialog and only the camera as a kind, so a single "ok"
    // already reaches the summary.
    dialog.reset();
    devices.setKinds({"camera"});
    open(false);
    // The id is kept because results are stored by device, and the current camera is about to
    // change.
    const QString tested = local()->currentCameraId();
    press("deviceIsOk");
    ASSERT_EQ(dialog->currentState(), 4);
    // The other camera is chosen after the test, so the "ok" no longer speaks for the camera in
    // use.
    local()->setCurrentCamera(tested == "@device:pnp:cam-a" ? "@device:pnp:cam-b" : "@device:pnp:cam-a");
    // The results are worked out again by hand. The camera's turns into 3, changed, and is stored
    // under the id that was tested.
    dialog->summarizeDeviceTest();
    EXPECT_EQ(dialog->cameraTestResult(), 3);
    EXPECT_EQ(local()->testResult(tested), 3);
    EXPECT_EQ(ui("device_is_changed"), "发生变化, 建议重新测试");

    // The summary built from that result: the changed text, the retest prompt, and a lone row
    // straight after the title's gap.
    DeviceTestFinishedStateView summary(dialog.get());
    // Built directly, outside the dialog's own change of pages. The summary is on the stack with
    // the dialog as parent; it is destroyed first and leaves the parent's children, so it is not
    // deleted twice.
    summary.setupCoreView();
    auto *layout = qobject_cast<QBoxLayout *>(summary.layout());
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->itemAt(2), nullptr);
    // Items 0 and 1 are the title and its gap. Item 2 must be the row's own layout; a spacer there
    // would return null from layout().
    EXPECT_NE(layout->itemAt(2)->layout(), nullptr) << "no spacing above a single row";
    ASSERT_NE(summary.findChild<QLabel *>("deviceTestFinished_stateLabel"), nullptr);
    EXPECT_EQ(summary.findChild<QLabel *>("deviceTestFinished_stateLabel")->text(), "发生变化, 建议重新测试");
    EXPECT_NE(summary.findChild<QLabel *>("deviceRetestPromptLabel"), nullptr);
}

TEST_F(DeviceTestPagesTest, TheHelpLineJoinsItsTextsAndTheSolutionsFileSplitsAtTheAsterisks)
{
    joinAs("teacher");
    for (const char *language : {"ch", "en"}) {
        // The language changes before the page is built, because the labels take their texts at
        // that time.
        useLanguage(language);
        // With no speaker at all testDevice(3) opens the exception page at once, without an answer
        // from the user.
        devices.speakers.clear();
        local()->refreshDevices();
        build()->testDevice(3);
        ASSERT_NE(page<SpeakerTestExceptionStateView>(), nullptr);
        const QList<QLabel *> help = dialog->currentStateView()->findChildren<QLabel *>("deviceHelpHintLabel");
        // Both help labels share one object name, so they are told apart by their order. The first
        // holds two strings joined into one text.
        ASSERT_EQ(help.size(), 2);
        EXPECT_EQ(help.at(0)->text(), ui("deviceHelpHint") + ui("help"));
        EXPECT_EQ(help.at(1)->text(), ui("deviceHelpHint2"));
        EXPECT_EQ(labelText("deviceNegativeEffectLabel"), ui("speakerNotFoundNegativeEffectHint"));
    }

    // The lists shipped beside the program, every kind in both languages.
    for (const char *kind : {"camera", "mic", "speaker"}) {
        for (const char *language : {"ch", "en"})
            EXPECT_EQ(DeviceTestStateView::readSolutions(
                          QString("%1/res/%2_solutions_%3.txt").arg(QOR_TEST_BIN_DIR, kind, language)).size(),
                      4)
                << kind << language;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    ASSERT_TRUE(qortest::writeFile(path, "first*\nsecond\nthird*\n"));
    // The asterisk ends an entry, not the line break: the text splits into "first", "second" and
    // "third" on two lines, and a rest of only a line break. The outer breaks are trimmed and the
    // empty rest gives no entry.
    EXPECT_EQ(DeviceTestStateView::readSolutions(path), QStringList({"first", "second\nthird"}));
    // A file that cannot be opened gives an empty list.
    EXPECT_TRUE(DeviceTestStateView::readSolutions(dir.filePath("missing.txt")).isEmpty());
    // The language names the file; any other language reads the Chinese list.
    context()->setLanguage("en");
    EXPECT_TRUE(DeviceTestStateView::solutionsFile("mic").endsWith("/res/mic_solutions_en.txt"));
}

TEST_F(DeviceTestPagesTest, ASpeakerPluggedInWhileItsExceptionPageIsUpReturnsToTheTest)
{
    joinAs("teacher");
    devices.speakers.clear();
    local()->refreshDevices();
    build()->testDevice(3);
    ASSERT_NE(page<SpeakerTestExceptionStateView>(), nullptr);
    // The speaker is in the list before the signal goes out, since the list is read again on the
    // signal. The exception page was opened for lack of a speaker, so it gives way to the normal
    // page.
    devices.speakers.insert("spk-5", "Speaker 5");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeSpeaker, "spk-5",
                                                               StreamDeviceWorkingStateAdded);
    ASSERT_NE(page<SpeakerTestNormalStateView>(), nullptr);

    // A camera exception page made while a camera exists does not follow plugging.
    dialog->testDevice(1);
    // With two cameras the first press only offers the other one in a popup; the second press,
    // with the offer used up, opens the exception page.
    press("deviceIsException");
    press("deviceIsException");
    ASSERT_NE(page<CameraTestExceptionStateView>(), nullptr);
    DeviceTestStateView *shown = dialog->currentStateView();
    devices.cameras.insert("@device:pnp:cam-z", "Camera Z");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, "@device:pnp:cam-z",
                                                               StreamDeviceWorkingStateAdded);
    // The same page pointer shows that the page was neither replaced nor rebuilt.
    EXPECT_EQ(dialog->currentStateView(), shown);
}

TEST_F(DeviceTestPagesTest, TheCameraPreviewSizeFollowsTheMediaService)
{
    joinAs("teacher");
    for (const char *service : {"km", "agora"}) {
        // The service is set before the page is built, which fixes the preview's size: 156 by 117
        // is 4:3, 210 by 118 is close to 16:9.
        context()->setStreamService(service);
        build()->testDevice(1);
        ASSERT_NE(page<CameraTestNormalStateView>(), nullptr);
        EXPECT_EQ(page<CameraTestNormalStateView>()->preview()->size(),
                  QString(service) == "km" ? QSize(156, 117) : QSize(210, 118));
    }
}

TEST_F(DeviceTestPagesTest, TheMicrophonePageShowsTheLevelAndIgnoresTheSameChoice)
{
    joinAs("teacher");
    // A second microphone is needed for the change of choice further down.
    devices.microphones.insert("mic-2", "Microphone 2");
    local()->refreshDevices();
    build()->testDevice(2);
    auto *microphone = page<MicrophoneTestNormalStateView>();
    ASSERT_NE(microphone, nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return microphone->levelBar()->level() == 30; }));
    devices.calls.clear();
    // The signal is emitted directly, because selecting the current entry again in the combo box
    // would emit nothing and test nothing.
    emit microphone->signal_optionChanged(local()->currentMicrophoneId());
    EXPECT_TRUE(devices.calls.isEmpty()) << "the same microphone changes nothing";
    // Looked up by id, since the order of the entries is not known here.
    const int other = microphone->comboBox()->findData(local()->currentMicrophoneId() == "mic-1" ? "mic-2" : "mic-1");
    microphone->comboBox()->setCurrentIndex(other);
    EXPECT_EQ(local()->currentMicrophoneId(), microphone->currentOption());
    // The input test moves to the new microphone, so the level bar shows the device that was
    // chosen.
    EXPECT_TRUE(devices.calls.contains("input " + microphone->currentOption() + "||0"));

    // A re-check of every device that keeps the microphone only reloads the list.
    devices.calls.clear();
    local()->recheckDevices();
    // The running input test is neither stopped nor started again when the chosen microphone is
    // still there.
    EXPECT_FALSE(devices.calls.filter("input").size() > 0) << devices.calls.join(",").toStdString();
    dialog.reset();
    // An empty id is the stop call; without it the microphone would stay open after the dialog.
    EXPECT_TRUE(devices.calls.contains("input ||0")) << "the input test stops with the page";
}

TEST_F(DeviceTestPagesTest, TheSpeakerPagePlaysOnItsButtonOrAtOnceAndFollowsTheChoice)
{
    joinAs("teacher");
    build()->testDevice(3);
    auto *speaker = page<SpeakerTestNormalStateView>();
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(speaker->button(), nullptr);
    EXPECT_TRUE(devices.calls.filter("speakerTest").isEmpty()) << "nothing plays before the button";
    devices.calls.clear();
    // A left release inside the button, sent straight to it because the dialog is not shown.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(speaker->button(), &release);
    // The second release comes while the sound is playing and is ignored; the list below holds
    // exactly one start.
    QCoreApplication::sendEvent(speaker->button(), &release);
    EXPECT_EQ(devices.calls.filter("speakerTest"), QStringList({"speakerTest spk-1|speaker_test.wav"}));
    EXPECT_TRUE(speaker->button()->isPlaying());
    speaker->comboBox()->setCurrentIndex(speaker->comboBox()->findData("spk-2"));
    // The sound that is playing moves to the newly chosen speaker.
    EXPECT_EQ(devices.calls.filter("speakerTest").last(), "speakerTest spk-2|speaker_test.wav");
    // The slider sets the system volume; an outside change comes back without a write.
    speaker->slider()->setValue(70);
    EXPECT_EQ(devices.systemVolume, 70);
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "70");
    // Changed behind the page's back; the slider follows by polling, while the stored value stays
    // at the 70 the user set.
    devices.systemVolume = 25;
    EXPECT_TRUE(qortest::waitUntil([&] { return speaker->slider()->value() == 25; }));
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "70");
    devices.calls.clear();
    dialog.reset();
    EXPECT_TRUE(devices.calls.contains("speakerTest |")) << "the sound stops with the page";

    // A context that cannot test speakers on demand: the page then has no play button, starts the
    // sound by itself and asks its question in other words.
    class WithoutButton : public FakeDevices
    {
    protected:
        bool _canTestSpeaker() override { return false; }
        // The page follows the system volume on the context's polling capability alone.
        bool _supportsSystemVolume() override { return false; }
    } plain;
    plain.makeCurrent();
    build()->testDevice(3);
    auto *withoutButton = page<SpeakerTestNormalStateView>();
    EXPECT_EQ(withoutButton->button(), nullptr);
    // Played as soon as the page is up, on spk-2, because the controller kept the choice made on
    // the earlier page.
    EXPECT_EQ(plain.calls.filter("speakerTest"), QStringList({"speakerTest spk-2|speaker_test.wav"}));
    EXPECT_EQ(labelText("deviceStateQuestionLabel"), ui("speakerStateQuestion2"));
    // A value the slider does not have yet, 34 if it stands at 33 and 33 otherwise, so the wait
    // cannot succeed without a real change.
    plain.systemVolume = withoutButton->slider()->value() == 33 ? 34 : 33;
    EXPECT_TRUE(qortest::waitUntil([&] { return withoutButton->slider()->value() == plain.systemVolume; }));

    // The sound follows the user's choice, and the re-selection when the chosen speaker is unplugged.
    plain.calls.clear();
    withoutButton->comboBox()->setCurrentIndex(withoutButton->comboBox()->findData("spk-1"));
    EXPECT_EQ(plain.calls.filter("speakerTest"), QStringList({"speakerTest spk-1|speaker_test.wav"}));
    // The spy is made after the user's own choice, so it records only the re-selection caused by
    // the unplugging.
    QSignalSpy reselected(withoutButton, &DeviceTestNormalStateView::signal_optionChanged);
    plain.calls.clear();
    // Removed from the fake before the signal, so the list read on the signal has only spk-2 left
    // and the controller falls back to it.
    plain.speakers.remove("spk-1");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeSpeaker, "spk-1",
                                                               StreamDeviceWorkingStateRemoved);
    EXPECT_EQ(local()->currentSpeakerId(), "spk-2");
    // value(0) gives an empty string when nothing was logged, so a missing call fails the check
    // instead of reading past the list.
    EXPECT_EQ(plain.calls.filter("speakerTest").value(0), "speakerTest spk-2|speaker_test.wav");
    ASSERT_FALSE(reselected.isEmpty());
    EXPECT_EQ(reselected.last().at(0).toString(), "spk-2");
    // The dialog closes while the local fake is still current, so its stop calls go to a live
    // object; the fixture's devices take over afterwards.
    dialog.reset();
    devices.makeCurrent();
}

TEST_F(DeviceTestPagesTest, AnAssistantDrivenTestFollowsTheAssistantAndReportsBack)
{
    joinAs("student");
    startCheck();
    // Accepting the check creates the controller that carries the assistant's commands. It has to
    // exist before the dialog is built for the dialog to be under the assistant's control.
    check->acceptCheck("a1", "assistant");
    ASSERT_NE(check->assistantController(), nullptr);
    build()->testDevice(3);
    EXPECT_TRUE(dialog->isControlledByAssistant());
    // The dialog is not shown, so isVisible() would be false; isVisibleTo() asks whether the label
    // would show with it.
    EXPECT_TRUE(dialog->findChild<QLabel *>("remoteLabel")->isVisibleTo(dialog.get()));
    auto *speaker = page<SpeakerTestNormalStateView>();
    ASSERT_NE(speaker, nullptr);
    // Slider, device choice and tabs are locked for the checked user, since the assistant moves
    // them from the other side.
    EXPECT_FALSE(speaker->slider()->isEnabled());
    EXPECT_FALSE(speaker->comboBox()->isEnabled());
    EXPECT_FALSE(dialog->tab(1)->isEnabled());
    // The current speaker is spk-1, so a volume for spk-2 leaves the system at 40.
    emit check->assistantController()->signal_speakerVolumeChanged("spk-2", 10);
    EXPECT_EQ(devices.systemVolume, 40) << "another speaker's volume is ignored";
    // For the speaker in use the volume reaches both the system and the locked slider.
    emit check->assistantController()->signal_speakerVolumeChanged(local()->currentSpeakerId(), 15);
    EXPECT_EQ(devices.systemVolume, 15);
    EXPECT_EQ(speaker->slider()->value(), 15);

    // The checked user's answers and retests go to the assistant.
    signalling->sent.clear();
    press("deviceIsOk");
    ASSERT_EQ(dialog->currentState(), 2);
    // After the "ok" the dialog waits in state 2; the assistant's choice of kind 2 brings up the
    // microphone page that the next press answers.
    emit check->assistantController()->signal_checkTypeChanged(StreamDeviceType(2));
    press("deviceIsException");
    ASSERT_EQ(dialog->currentState(), 1) << "no other microphone is offered: the assistant decides";
    press("recheckDevices");
    QStringList sent;
    // Other messages go out as well, so only results and retests addressed to "a1" are kept.
    for (const streamtest::SentMessage &one : signalling->sent) {
        const QJsonObject command = streamtest::object(one.message).value("command").toObject();
        if (one.target == "a1" && (command.value("cmd") == "testResult" || command.value("cmd") == "retest"))
            sent << QString("%1 %2 %3").arg(command.value("cmd").toString()).arg(command.value("type").toInt())
                        .arg(command.value("result").toInt());
    }
    // Read as command, kind, result: the speaker was ok (1), the microphone had an exception (2),
    // and the retest carries no result, which toInt() turns into 0.
    EXPECT_EQ(sent, QStringList({"testResult 3 1", "testResult 2 2", "retest 2 0"}));

    // The assistant's kind change opens that kind's normal page, also when nothing was found.
    devices.cameras.clear();
    local()->refreshDevices();
    // Tested locally, a kind without a device opens its exception page; on the assistant's command
    // the normal page opens although no camera is left.
    emit check->assistantController()->signal_checkTypeChanged(StreamDeviceType(1));
    EXPECT_EQ(dialog->currentDeviceType(), 1);
    EXPECT_NE(page<CameraTestNormalStateView>(), nullptr);
}

// The assistant's device choice is selected on the page of its kind; on the exception page it and
// the assistant's retest start the kind's test again with its stored result cleared.
TEST_F(DeviceTestPagesTest, TheAssistantsDeviceChoiceAndRetestRestartTheCheckedUsersStep)
{
    joinAs("student");
    startCheck();
    check->acceptCheck("a1", "assistant");
    AssistantDeviceCheckController *driver = check->assistantController();
    ASSERT_NE(driver, nullptr);
    build()->testDevice(1);
    auto *camera = page<CameraTestNormalStateView>();
    ASSERT_NE(camera, nullptr);
    // The camera that is not selected, so that the assistant's command has something to change.
    const QString other =
        camera->currentOption() == "@device:pnp:cam-a" ? "@device:pnp:cam-b" : "@device:pnp:cam-a";
    emit driver->signal_cameraChanged(other);
    EXPECT_EQ(camera->currentOption(), other);
    EXPECT_EQ(local()->currentCameraId(), other);

    // Two commands that must have the same effect on the exception page. They run in turn on one
    // dialog, each starting from the normal page the one before brought back.
    const struct
    {
        const char *what;
        std::function<void()> restart;
    } restarts[] = {
        {"the assistant's camera choice", [&] { emit driver->signal_cameraChanged(other); }},
        {"the assistant's camera retest", [&] { emit driver->signal_retestDevice(StreamDeviceType(1)); }},
    };
    for (const auto &one : restarts) {
        // One press is enough here even with two cameras: under an assistant no other device is
        // offered first.
        press("deviceIsException");
        ASSERT_NE(page<CameraTestExceptionStateView>(), nullptr) << one.what;
        ASSERT_EQ(local()->testResult(other), 2) << one.what;
        // A retest for kind 2 must leave the camera's exception page alone.
        emit driver->signal_retestDevice(StreamDeviceType(2));
        EXPECT_NE(page<CameraTestExceptionStateView>(), nullptr) << one.what << ": another kind's retest is ignored";
        one.restart();
        EXPECT_EQ(dialog->currentState(), 0) << one.what;
        EXPECT_NE(page<CameraTestNormalStateView>(), nullptr) << one.what;
        // The stored 2 is cleared under the camera's id, and the tab drops its badge with it.
        EXPECT_EQ(local()->testResult(other), 0) << one.what;
        EXPECT_EQ(dialog->tab(1)->testState(), 0) << one.what;
    }
}

TEST_F(DeviceTestPagesTest, InRemoteModeThePagesMirrorTheCheckedUserAndItsAnswersDriveTheTest)
{
    joinAs("assistant");
    startCheck();
    // Longer than the label allows: the text checked below keeps the first 20 characters, "A
    // student with a lon", and adds dots.
    UserManager::instance()->addOrUpdateUser("s1", "A student with a long name", "student", "", "");
    ASSERT_TRUE(check->checkDevices("s1"));
    // The checked user's own lists: one device of each kind, the ids and names in base64, and for
    // the speaker a volume of 55 that the slider must show.
    const QString devicesJson = QString(R"([{"type":1,"ids":"%1","names":"%2","current":"%1","status":1},)"
                                        R"({"type":2,"ids":"%3","names":"%4","current":"%3","status":1},)"
                                        R"({"type":3,"ids":"%5","names":"%6","current":"%5","volume":55,"muted":0}])")
                                    .arg(b64("rc"), b64("Remote cam"), b64("rm"), b64("Remote mic"), b64("rs"),
                                         b64("Remote speaker"));
    session->processReceivedMessage(
        QString(R"({"api":"checkDevices","command":{"cmd":"checkDevicesAck","result":1,"devices":%1},"actorId":"s1","actorType":"student","version":"1.0"})")
            .arg(devicesJson),
        "s1");
    // The arrived message is handled through a posted event; no loop is running, so it is
    // delivered here before the remote controller is asked for.
    QCoreApplication::sendPostedEvents(check, RemoteDeviceCheckSession::kCommandArrivedEvent);
    RemoteDeviceController *remote = check->remoteController();
    ASSERT_NE(remote, nullptr);
    ASSERT_EQ(remote->speakerCount(), 1);
    // Given the remote controller instead of the local one, the dialog runs in remote mode.
    dialog = std::make_unique<StepDeviceTestDialog>(remote, true, &anchor);
    dialog->initialize();
    EXPECT_TRUE(dialog->isRemoteMode());
    EXPECT_EQ(dialog->findChild<QLabel *>("remoteLabel")->text(), "您正在为A student with a lon...检测设备");
    // Cleared before show(), so the log has the change to the first kind that showing sends.
    signalling->sent.clear();
    dialog->show();
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog->currentDeviceType() == 3; }));
    EXPECT_TRUE(buttons().isEmpty()) << "the checked user answers";
    auto *speaker = page<SpeakerTestNormalStateView>();
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->slider()->value(), 55);
    EXPECT_TRUE(devices.calls.filter("speakerTest").isEmpty()) << "no local sound in remote mode";
    // A drag with the handle held: 60 and 65 are positions on the way, and only the 65 at release
    // is sent. This keeps a drag from flooding the checked user with commands.
    speaker->slider()->setSliderDown(true);
    speaker->slider()->setSliderPosition(60);
    speaker->slider()->setSliderPosition(65);
    speaker->slider()->setSliderDown(false);

    QStringList volumes;
    QStringList types;
    for (const streamtest::SentMessage &one : signalling->sent) {
        const QJsonObject command = streamtest::object(one.message).value("command").toObject();
        if (command.value("cmd") == "changeSpeakerVolume")
            volumes << QString::number(command.value("volume").toInt());
        if (command.value("cmd") == "changeType")
            types << QString::number(command.value("type").toInt());
    }
    EXPECT_EQ(volumes, QStringList({"65"})) << "one command when the handle is released";
    EXPECT_EQ(types, QStringList({"3"}));

    // The checked user's answers: another kind or id is ignored; an ok moves on.
    emit remote->signal_testResult(StreamDeviceType(2), "rm", 1);
    // The kind is right but the id is not the current speaker's, so the answer is dropped and the
    // state stays 0.
    emit remote->signal_testResult(StreamDeviceType(3), "other", 1);
    EXPECT_EQ(dialog->currentState(), 0);
    emit remote->signal_testResult(StreamDeviceType(3), "rs", 1);
    EXPECT_EQ(dialog->currentState(), 2);
    EXPECT_EQ(remote->testResult("rs"), 1);
    // A later answer for the same speaker replaces the first, and the page changes from ok to
    // exception.
    emit remote->signal_testResult(StreamDeviceType(3), "rs", 2);
    EXPECT_EQ(dialog->currentState(), 1);

    // The assistant's retest clears the result and asks the checked user to test the kind again.
    signalling->sent.clear();
    press("recheckDevices");
    EXPECT_EQ(dialog->currentState(), 0);
    EXPECT_EQ(remote->testResult("rs"), 0);
    QStringList commands;
    for (const streamtest::SentMessage &one : signalling->sent) {
        const QJsonObject command = streamtest::object(one.message).value("command").toObject();
        commands << QString("%1 %2").arg(command.value("cmd").toString()).arg(command.value("type").toInt());
    }
    // The order counts: the device lists are refreshed before the kind is tested again. The
    // refresh has no type, which reads as 0.
    EXPECT_EQ(commands, QStringList({"refreshDevices 0", "retestDevice 3"}));

    // The camera page shows the checked user's stream and gives the player its target back;
    // the microphone page shows the level the check reports.
    FramePlayer player;
    // Stands for the place where the stream was shown before the test borrowed the player.
    QFrame seat;
    player.setVideoFrame(&seat);
    remote->setStreamPlayer(&player);
    // Opening the camera page points the player at the page's preview; leaving it for the
    // microphone below must give the seat back.
    dialog->tab(1)->click();
    auto *camera = page<CameraTestNormalStateView>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(player.videoFrame(), camera->preview());
    dialog->tab(2)->click();
    EXPECT_EQ(player.videoFrame(), &seat);
    auto *microphone = page<MicrophoneTestNormalStateView>();
    ASSERT_NE(microphone, nullptr);
    // In remote mode the level comes from the check as a signal, so the bar shows 64 at once
    // without a wait.
    emit remote->signal_remoteVolumeChanged(64);
    EXPECT_EQ(microphone->levelBar()->level(), 64);
    // The player lives on this test's stack, so the controller lets go of it here.
    remote->setStreamPlayer(nullptr);

    // The assistant's own system mutes are not the test's business.
    devices.calls.clear();
    // In a local test a reported mute is lifted; in remote mode the same signals must cause no
    // mute call.
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(true);
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(true);
    EXPECT_TRUE(devices.calls.filter("Mute").isEmpty());

    // The checked user's close closes the dialog; the mirror is gone and nothing uses it.
    dialog->tab(3)->click();
    auto *speakerPage = page<SpeakerTestNormalStateView>();
    ASSERT_NE(speakerPage, nullptr);
    session->processReceivedMessage(
        R"({"api":"checkDevices","command":{"cmd":"closeCheckDevices"},"actorId":"s1","actorType":"student","version":"1.0"})",
        "s1");
    // Handling the close deletes the remote controller while the dialog object and its page still
    // exist.
    QCoreApplication::sendPostedEvents(check, RemoteDeviceCheckSession::kCommandArrivedEvent);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->deviceController(), nullptr);
    // Slider, choice and tab are all used once more without a controller behind them: none of them
    // may reach it, and the tab leaves the page as it is.
    speakerPage->slider()->setValue(10);
    emit speakerPage->signal_optionChanged("rs");
    dialog->tab(1)->click();
    EXPECT_EQ(dialog->currentStateView(), speakerPage);
}

TEST_F(DeviceTestPagesTest, ThePagesShowTheirKindsPicturesByState)
{
    joinAs("teacher");
    // The colours of the picture's disc by outcome: ok, exception and muted.
    const QColor green(0x56, 0xc8, 0xb4), red(0xf8, 0x5c, 0x5c), grey(0xa0, 0xa8, 0xb4);
    struct Case
    {
        const char *name;
        int type;
        const char *answer;  // the button pressed on the normal page, if any
        bool mute;
        QColor colour;
    };
    const QList<Case> cases = {{"speaker-ok", 3, "deviceIsOk", false, green},
                               {"microphone-exception", 2, "deviceIsException", false, red},
                               {"camera-muted", 1, nullptr, true, grey}};
    for (const Case &c : cases) {
        build()->testDevice(c.type);
        if (c.answer)
            press(c.answer);
        if (c.mute)
            local()->muteVideo(true, "", false);
        DeviceTestStateView *shown = dialog->currentStateView();
        ASSERT_NE(shown, nullptr) << c.name;
        // The dialog is not shown, so the page is given a size and shown by itself; the events
        // processed next let its layout settle before the labels are measured.
        shown->resize(580, 305);
        shown->show();
        QCoreApplication::processEvents();
        // The first fixed-size picture label of the page; its left edge is inside the disc and
        // outside the glyph.
        QLabel *icon = nullptr;
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            // Equal minimum and maximum sizes mark a fixed size; the width of at least 80 and the
            // empty text leave out small icons and captions.
            if (label->minimumSize() == label->maximumSize() && label->width() >= 80 && label->text().isEmpty()) {
                icon = label;
                break;
            }
        }
        ASSERT_NE(icon, nullptr) << c.name;
        const QImage picture = shown->grab().toImage();
        qortest::saveArtefact(picture, QString("device-test-page-%1").arg(c.name));
        // An eighth of the width in from the left, at half the height: for a label of 120 by 120
        // that is the point (15, 60).
        const QPoint probe = icon->geometry().topLeft() + QPoint(icon->width() / 8, icon->height() / 2);
        const QColor seen(picture.pixel(probe));
        // The differences of the three channels are added up and may reach 30, so 10 off in each
        // still passes while another outcome's colour does not.
        EXPECT_LE(qAbs(seen.red() - c.colour.red()) + qAbs(seen.green() - c.colour.green())
                      + qAbs(seen.blue() - c.colour.blue()),
                  30)
            << c.name << " " << seen.name().toStdString();
        // The camera is unmuted again so that no later row starts with it muted.
        local()->muteVideo(false, "", false);
        dialog.reset();
    }
}
