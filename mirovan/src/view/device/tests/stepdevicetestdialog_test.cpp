// The step-by-step device test: the guided and the free flow, answers stored per device id, the
// hint to try another device before the exception page, devices pulled and plugged, mutes and
// system mutes while it is open, the summary's results and its retest, and the window rules.
#include "view/device/StepDeviceTestDialog.h"

#include "StepDialogFixture.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "TestHttpServer.h"
#include "view/dialog/background/BackgroundDialog.h"
#include "view/device/CameraTestStateViews.h"
#include "view/device/DeviceStateView.h"
#include "view/device/MicrophoneTestStateViews.h"
#include "view/device/SpeakerTestStateViews.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace steptest;
using qortest::TestHttpServer;

namespace {

// Adds nothing to its base but the suite name. The tests share bare numbers. Kinds are 3 speaker,
// 2 microphone, 1 camera; currentState is 0 on the test page, 1 on the exception page, 2 on the ok
// page and 4 on the summary. Results are 1 for ok, 2 for a no, 3 for a device changed since its
// test and 4 for one that is gone.
class StepDeviceTestDialogTest : public StepDialogFixture
{
};

} // namespace

// open(false) gives the guided flow, which walks the kinds downwards, 3, 2, 1, and ends in state
// 4. An answer is looked up in three places: on the tab, in the dialog's result for the kind and
// in the controller's store under the device id.
TEST_F(StepDeviceTestDialogTest, TheGuidedFlowWalksSpeakerMicrophoneCameraAndStoresEachAnswer)
{
    joinAs("teacher");
    open(false);
    EXPECT_EQ(dialog->currentDeviceType(), 3);
    ASSERT_NE(page<SpeakerTestNormalStateView>(), nullptr);
    EXPECT_FALSE(dialog->findChild<QPushButton *>("closeButton")->isVisible());
    EXPECT_FALSE(dialog->tab(3)->isEnabled()) << "tabs are not clickable in the guided flow";
    EXPECT_TRUE(dialog->tab(3)->isSelected());
    EXPECT_EQ(buttons(), QStringList({"能", "不能"}));

    press("deviceIsOk");
    EXPECT_EQ(dialog->currentDeviceType(), 2) << "an ok answer moves straight on";
    ASSERT_NE(page<MicrophoneTestNormalStateView>(), nullptr);
    EXPECT_FALSE(dialog->tab(3)->isSelected());
    EXPECT_EQ(dialog->tab(3)->testState(), 1);
    press("deviceIsOk");
    EXPECT_EQ(dialog->currentDeviceType(), 1);
    ASSERT_NE(page<CameraTestNormalStateView>(), nullptr);
    // The recorded call carries the camera's id between bars, so the id is read from the
    // controller instead of assuming which camera is current.
    EXPECT_TRUE(devices.calls.contains("input |" + local()->currentCameraId() + "|1")) << "the camera preview runs";
    press("deviceIsOk");

    EXPECT_EQ(dialog->currentState(), 4);
    EXPECT_EQ(buttons(), QStringList({"完成"}));
    EXPECT_EQ(dialog->speakerTestResult(), 1);
    EXPECT_EQ(dialog->microphoneTestResult(), 1);
    EXPECT_EQ(dialog->cameraTestResult(), 1);
    EXPECT_EQ(local()->testResult(local()->currentSpeakerId()), 1);
    EXPECT_EQ(local()->testResult("mic-1"), 1);
    EXPECT_EQ(local()->testResult(local()->currentCameraId()), 1);
    // With three results of 1 the summary has no retest prompt and a single button that ends the
    // dialog. One result of 2 is enough for the prompt and a yes/no pair, as the camera test with
    // the exception page shows.
    EXPECT_EQ(labelText("deviceRetestPromptLabel"), "<none>");
    press("deviceChecked");
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(StepDeviceTestDialogTest, TheFreeFlowShowsTheOkPageAndStaysOnTheKind)
{
    joinAs("teacher");
    open(true);
    EXPECT_TRUE(dialog->findChild<QPushButton *>("closeButton")->isVisible());
    press("deviceIsOk");
    EXPECT_EQ(dialog->currentDeviceType(), 3);
    ASSERT_NE(page<DeviceTestSimpleOkStateView>(), nullptr);
    // The ok page has one text and no button, so the tabs are the way on from here. In the guided
    // flow the same answer would have moved to the microphone.
    EXPECT_EQ(labels(), QStringList({ui("speaker_is_ok")}));
    EXPECT_TRUE(buttons().isEmpty());
    dialog->tab(1)->click();
    EXPECT_EQ(dialog->currentDeviceType(), 1);
    EXPECT_TRUE(dialog->tab(1)->isSelected());
    EXPECT_FALSE(dialog->tab(3)->isSelected());
}

// The detour depends on a second camera being there: the first no leaves state 0 with a popup on
// the page, and the second no gives state 1. With a single device the first no goes straight to
// state 1, as the microphone does in the reporting test.
TEST_F(StepDeviceTestDialogTest, NoOnACameraWithAnotherCameraFirstOffersItThenShowsTheExceptionPage)
{
    joinAs("teacher");
    open(false);
    press("deviceIsOk");
    press("deviceIsOk");
    ASSERT_EQ(dialog->currentDeviceType(), 1);
    // Taken before the answers, so that the result is looked up under the camera the no was given
    // for.
    const QString camera = local()->currentCameraId();
    // The file has to be in place before the exception page comes up and lists it. Its two lines
    // give the two entries counted below.
    ASSERT_TRUE(qortest::writeFile(getApplicationDirPath() + "/res/camera_solutions_ch.txt", "Plug it in.*\nTry again.*\n"));
    press("deviceIsException");
    EXPECT_EQ(dialog->currentState(), 0) << "the first no only offers the other camera";
    EXPECT_NE(page<CameraTestNormalStateView>()->findChild<QDialog *>(), nullptr) << "the hint popup is up";
    press("deviceIsException");
    EXPECT_EQ(dialog->currentState(), 1);
    ASSERT_NE(page<CameraTestExceptionStateView>(), nullptr);
    EXPECT_EQ(labelText("deviceNegativeEffectLabel"), ui("cameraExceptionNegativeEffectHint"));
    EXPECT_EQ(local()->testResult(camera), 2);
    EXPECT_EQ(dialog->tab(1)->testState(), 2);
    // The guided flow adds a way on to the next step beside the retest. In the free flow the
    // exception page has the retest alone, as the end of the summary test shows.
    EXPECT_EQ(buttons(), QStringList({"重新检测", "下一步"}));
    EXPECT_EQ(page<CameraTestExceptionStateView>()->solutions()->count(), 2) << "the solutions beside the program";

    press("checkNextDevice");
    EXPECT_EQ(dialog->currentState(), 4);
    EXPECT_EQ(dialog->cameraTestResult(), 2);
    EXPECT_EQ(labelText("deviceRetestPromptLabel"), ui("deviceRetestPrompt"));
    EXPECT_EQ(buttons(), QStringList({"是", "否"}));
}

TEST_F(StepDeviceTestDialogTest, APulledCameraTurnsTheStepIntoTheExceptionPageAndAPluggedOneBack)
{
    joinAs("teacher");
    devices.setKinds({"camera"});
    local()->refreshDevices();
    open(true);
    ASSERT_EQ(dialog->currentDeviceType(), 1);
    // The ids are copied first because the list is emptied before the signals go out. Whoever
    // reads the list in answer to a signal then finds no camera left, not even the second one.
    const QHash<QString, QString> cameras = devices.cameras;
    devices.cameras.clear();
    for (const QString &id : cameras.keys())
        emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, id,
                                                                   StreamDeviceWorkingStateRemoved);
    ASSERT_NE(page<CameraTestExceptionStateView>(), nullptr);
    // A missing camera has a text of its own, different from the one shown after the user's no.
    EXPECT_EQ(labelText("deviceNegativeEffectLabel"), ui("cameraNotFoundNegativeEffectHint"));
    EXPECT_EQ(dialog->tab(1)->testState(), 2);

    // The camera enters the list before its signal, so a look at the list in answer to the signal
    // finds it.
    devices.cameras.insert("@device:pnp:cam-c", "Camera C");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, "@device:pnp:cam-c",
                                                               StreamDeviceWorkingStateAdded);
    ASSERT_NE(page<CameraTestNormalStateView>(), nullptr);
    EXPECT_EQ(page<CameraTestNormalStateView>()->currentOption(), local()->currentCameraId());
    // Without this the comparison above would also hold if the page and the controller both had no
    // camera.
    EXPECT_FALSE(local()->currentCameraId().isEmpty());
}

// On the ok page a device change that leaves the kind's device without an ok result starts the
// kind's test again; a change of another kind leaves the ok page up.
TEST_F(StepDeviceTestDialogTest, ADeviceChangeOnTheOkPageRetestsTheKindOnlyWhenItsDeviceLostTheOk)
{
    joinAs("teacher");
    // A round takes one device out of the lists, so the full lists are kept here and put back at
    // the start of the next round.
    const QHash<QString, QString> cameras = devices.cameras;
    const QHash<QString, QString> microphones = devices.microphones;
    const struct
    {
        const char *what;
        StreamDeviceType removed;
        int expectedState;
    } cases[] = {
        {"the tested camera is pulled", StreamDeviceTypeCamera, 0},
        {"the microphone is pulled", StreamDeviceTypeMicrophone, 2},
    };
    for (const auto &one : cases) {
        devices.cameras = cameras;
        devices.microphones = microphones;
        local()->refreshDevices();
        open(true);
        dialog->tab(1)->click();
        press("deviceIsOk");
        ASSERT_EQ(dialog->currentState(), 2) << one.what;
        const QString tested = local()->currentCameraId();
        const QString gone = one.removed == StreamDeviceTypeCamera ? tested : QString("mic-1");
        (one.removed == StreamDeviceTypeCamera ? devices.cameras : devices.microphones).remove(gone);
        emit StreamContextSignal::instance()->signal_deviceChanged(one.removed, gone, StreamDeviceWorkingStateRemoved);
        EXPECT_EQ(dialog->currentState(), one.expectedState) << one.what;
        EXPECT_EQ(dialog->currentDeviceType(), 1) << one.what;
        EXPECT_EQ(page<CameraTestNormalStateView>() != nullptr, one.expectedState == 0) << one.what;
        // When the tested camera is pulled, the tab goes back to 0, since the camera that takes
        // its place has no answer yet. When the microphone is pulled, the camera's 1 stays.
        EXPECT_EQ(dialog->tab(1)->testState(), one.expectedState == 0 ? 0 : 1) << one.what;
    }
}

TEST_F(StepDeviceTestDialogTest, AMuteDuringTheStepShowsTheMutedPageUntilTheUnmuteButton)
{
    joinAs("teacher");
    open(true);
    dialog->tab(2)->click();
    ASSERT_NE(page<MicrophoneTestNormalStateView>(), nullptr);
    // The mute is made on the controller and not in the dialog, so the open page has to change by
    // following the controller.
    local()->muteAudio(true, "", false, false);
    ASSERT_NE(page<DeviceTestMutedStateView>(), nullptr);
    EXPECT_EQ(labelText("deviceMutedHintLabel"), ui("mic_is_muted"));
    EXPECT_EQ(dialog->tab(2)->testState(), 2);
    QPushButton *unmute = page<DeviceTestMutedStateView>()->findChild<QPushButton *>("unmuteDeviceButton");
    ASSERT_NE(unmute, nullptr);
    unmute->click();
    EXPECT_FALSE(local()->isAudioMuted(""));
    ASSERT_NE(page<MicrophoneTestNormalStateView>(), nullptr);

    // A mute from elsewhere and its lifting.
    local()->muteVideo(true, "", false);
    // The camera was muted while the microphone tab was up, so here the muted page comes from
    // entering the tab. The microphone above was muted with its test page showing.
    dialog->tab(1)->click();
    ASSERT_NE(page<DeviceTestMutedStateView>(), nullptr);
    local()->muteVideo(false, "", false);
    EXPECT_NE(page<CameraTestNormalStateView>(), nullptr);
}

TEST_F(StepDeviceTestDialogTest, SystemMutesAreLiftedWhileItIsOpen)
{
    joinAs("student");
    dialog = std::make_unique<StepDeviceTestDialog>(local(), true, &anchor);
    dialog->initialize();
    // Drops what the setup recorded, so that a mute call found below can come from the signal
    // alone.
    devices.calls.clear();
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(true);
    EXPECT_TRUE(devices.calls.filter("Mute").isEmpty()) << "not before it is shown";
    open(true);
    devices.calls.clear();
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(true);
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(true);
    emit StreamContextSignal::instance()->signal_applicationMuteChanged(true);
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(false);
    // Three mutes and one unmute go in and three calls come out: a mute is answered with 0 for the
    // same target, and the unmute gets no answer.
    EXPECT_EQ(devices.calls.filter("Mute"), QStringList({"micMute 0", "speakerMute 0", "appMute 0"}));
}

TEST_F(StepDeviceTestDialogTest, TheSummaryMarksChangedAndVanishedDevicesAndTheRetestStartsWithTheFirst)
{
    joinAs("teacher");
    open(false);
    press("deviceIsOk");  // speaker
    press("deviceIsOk");  // microphone
    ASSERT_EQ(dialog->currentDeviceType(), 1);
    // The speaker changes after its test; the only microphone goes away.
    local()->setCurrentSpeaker("spk-2");
    // The list is emptied ahead of the signal, as with a real unplugging, and the camera step
    // stays up meanwhile.
    devices.microphones.clear();
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeMicrophone, "mic-1",
                                                               StreamDeviceWorkingStateRemoved);
    ASSERT_EQ(local()->microphoneCount(), 0);
    press("deviceIsOk");  // camera
    ASSERT_EQ(dialog->currentState(), 4);
    // Both kinds were answered with ok, yet neither counts as 1 any more: the speaker in use is
    // now spk-2 while spk-1 was tested, which gives 3, and the microphone is gone, which gives 4.
    EXPECT_EQ(dialog->speakerTestResult(), 3);
    EXPECT_EQ(dialog->microphoneTestResult(), 4);
    EXPECT_EQ(dialog->cameraTestResult(), 1);
    // The entry stored for spk-1 itself has gone from 1 to 3, not just the summary's view of it.
    EXPECT_EQ(local()->testResult("spk-1"), 3);
    EXPECT_EQ(labelText("deviceRetestPromptLabel"), ui("deviceRetestPrompt"));

    // The retest turns the guided dialog into a free one, with close button and clickable tabs. It
    // starts at the first kind in walking order whose result is not 1: the speaker with 3, before
    // the microphone with 4.
    press("deviceNeedRetest");
    EXPECT_TRUE(dialog->isInClassroom());
    EXPECT_TRUE(dialog->findChild<QPushButton *>("closeButton")->isVisible());
    EXPECT_TRUE(dialog->tab(1)->isEnabled());
    EXPECT_EQ(dialog->currentDeviceType(), 3) << "the speaker needs the retest first";
    EXPECT_EQ(dialog->currentState(), 0);
    dialog->tab(2)->click();
    EXPECT_EQ(dialog->currentDeviceType(), 2);
    EXPECT_EQ(dialog->currentState(), 1) << "no microphone left";
    EXPECT_EQ(buttons(), QStringList({"重新检测"}));
}

TEST_F(StepDeviceTestDialogTest, OnlyASpeakerGivesOneTabAndTheSummaryAfterIt)
{
    joinAs("teacher");
    // A kind left out here gets no tab and no step. That differs from a kind whose list is merely
    // empty, which keeps its step, as the camera does in the reporting test.
    devices.setKinds({"speaker"});
    open(false);
    EXPECT_EQ(dialog->tab(1), nullptr);
    EXPECT_EQ(dialog->tab(2), nullptr);
    ASSERT_NE(dialog->tab(3), nullptr);
    press("deviceIsOk");
    EXPECT_EQ(dialog->currentState(), 4);

    // With no kinds the dialog has neither page nor buttons and its type is 0; it does not jump to
    // the summary.
    devices.setKinds({});
    open(false);
    EXPECT_EQ(dialog->currentDeviceType(), 0);
    EXPECT_EQ(dialog->currentStateView(), nullptr);
    EXPECT_TRUE(buttons().isEmpty());
}

TEST_F(StepDeviceTestDialogTest, WindowRules)
{
    joinAs("teacher");
    // The language is set before opening because the width depends on it: 620 here, 580 in the
    // centring test.
    useLanguage("en");
    context()->setLanguage("en");
    open(true);
    EXPECT_EQ(dialog->width(), 620);
    // A plain QDialog closes on Escape, so staying visible is this dialog's own doing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());

    // A left-button drag moves it with its background frame 7 px around it.
    const QPoint start = dialog->pos();
    // The three events are built before the first is sent, so their global points refer to the
    // position before the move: (90,70) less (50,50) is the (40,20) expected below. From here on
    // the name press hides the fixture's press() in this test.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), dialog->mapToGlobal(QPoint(50, 50)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent drag(QEvent::MouseMove, QPointF(90, 70), dialog->mapToGlobal(QPoint(90, 70)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(90, 70), dialog->mapToGlobal(QPoint(90, 70)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &press);
    QCoreApplication::sendEvent(dialog.get(), &drag);
    QCoreApplication::sendEvent(dialog.get(), &release);
    EXPECT_EQ(dialog->pos(), start + QPoint(40, 20));
    BackgroundDialog *frame = dialog->findChild<BackgroundDialog *>();
    ASSERT_NE(frame, nullptr);
    // Waited for, as the frame may follow after the dialog has moved. For the width of 620 it is
    // 634 wide.
    EXPECT_TRUE(qortest::waitUntil([&] { return frame->geometry() == dialog->geometry().adjusted(-7, -7, 7, 7); }))
        << frame->geometry().x() << "," << frame->geometry().y();

    // Refused while the main window holds another modal dialog; nothing is stopped.
    MainWindow window;
    QDialog other;
    window.setModalDialog(&other);
    devices.calls.clear();
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_FALSE(devices.calls.contains("stop"));
    // Gives the window's modal place back, or the next exec() would be refused too.
    window.setModalDialog(nullptr);

    // Run modally: the close ends it, stops the test and marks the devices checked.
    local()->setDevicesChecked(false);
    // Queued before exec(), which blocks in its own event loop; the timer fires once that loop
    // runs.
    QTimer::singleShot(0, dialog.get(), [&] { dialog->close(); });
    dialog->exec();
    EXPECT_TRUE(devices.calls.contains("stop"));
    EXPECT_TRUE(local()->isDevicesChecked());
    EXPECT_TRUE(window.hasNoModalDialog());
}

// Centred on the anchor with the halves rounded down, also on an anchor smaller than the dialog.
TEST_F(StepDeviceTestDialogTest, ItCentresOnItsAnchorRoundingHalvesDown)
{
    joinAs("teacher");
    // The dialog is 580 by 530. An anchor 579 wide leaves -1, whose half -0.5 has to become -1,
    // where C++ integer division would give 0; 577 leaves -3, and -1.5 becomes -2. On the positive
    // side 581 leaves 1, and 0.5 becomes 0.
    const struct
    {
        QSize anchorSize;
        QPoint expected;
    } cases[] = {
        {{1000, 700}, {100 + 210, 50 + 85}},
        {{581, 531}, {100 + 0, 50 + 0}},
        {{579, 529}, {100 - 1, 50 - 1}},
        {{577, 530}, {100 - 2, 50 + 0}},
    };
    anchor.move(100, 50);
    for (const auto &one : cases) {
        anchor.resize(one.anchorSize);
        open(true);
        // The expected positions are worked out from this size, so another size ends the test
        // here.
        ASSERT_EQ(dialog->size(), QSize(580, 530));
        EXPECT_EQ(dialog->pos(), one.expected) << one.anchorSize.width() << "x" << one.anchorSize.height();
    }
}

TEST_F(StepDeviceTestDialogTest, EachAnswerAndEachMissingDeviceIsReported)
{
    TestHttpServer reports;
    reports.route("/report/critical.gif", TestHttpServer::Response::ok("", "image/gif"));
    ASSERT_TRUE(reports.start());
    joinAs("teacher");
    context()->setConfigValue("reportServerUrl", reports.url("/report"));
    // The camera kind stays while its list is empty, so the flow still comes to a camera step and
    // reports the absence without an answer being pressed.
    devices.cameras.clear();
    local()->refreshDevices();
    open(false);
    press("deviceIsOk");        // the speaker works
    press("deviceIsException"); // the only microphone does not: no other to offer
    ASSERT_EQ(dialog->currentState(), 1);
    press("checkNextDevice");   // no camera at all
    ASSERT_EQ(dialog->currentDeviceType(), 1);

    // type, test result, media result, in class. Each is a beacon of its own, and beacons go out
    // on parallel connections: the server may take them in another order than they were sent.
    QStringList expected = {"3 1 1 false", "2 2 1 false", "1 4 4 false"};
    QStringList seen;
    ASSERT_TRUE(qortest::waitUntil([&] {
        // The list is built anew on each poll, or beacons already seen would be counted again.
        seen.clear();
        for (const TestHttpServer::Request &one : reports.requests()) {
            const QUrlQuery query(QUrl::fromEncoded(one.target).query());
            if (query.queryItemValue("subopt") == "device_test")
                seen << QStringList({query.queryItemValue("device_type"), query.queryItemValue("test_result"),
                                     query.queryItemValue("sdk_result"), query.queryItemValue("in_classroom")})
                            .join(' ');
        }
        // Not an exact match: a surplus beacon seen by then ends the wait and shows up in the
        // comparison, instead of running into the timeout.
        return seen.size() >= expected.size();
    }, 20000)) << seen.join(",").toStdString();
    seen.sort();
    expected.sort();
    EXPECT_EQ(seen, expected);
}
