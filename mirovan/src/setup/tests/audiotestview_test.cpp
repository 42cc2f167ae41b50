// The audio page: the placeholder without a speaker, the test sound started and stopped by the
// play button and kept through a reload of the list, its frames under the dialog's style, outside
// volume changes mirrored without echo on the context's polling capability, the mute guards
// while the page exists, and the microphone's error line by role.
#include "setup/AudioTestView.h"
#include "setup/MicrophoneTestView.h"
#include "setup/SpeakerTestView.h"
#include "setup/qSetupCombobox.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/tests/DeviceFixture.h"
#include "utils/uisettings/UISettings.h"
#include "setup/VolumeIndication.h"
#include "utils/stylesheetreader/StyleSheetReader.h"

#include <QImage>
#include <QMenu>

#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// Loads the English strings before each test, because the tests compare the texts shown on the
// page word for word.
class AudioPageTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        UISettings::instance()->setLanguage("en");
    }

    DeviceController *local() const { return context()->getClassController()->getDeviceController(); }
};

} // namespace

TEST_F(AudioPageTest, WithoutASpeakerThePlaceholderShowsAndTheVolumeRowGoes)
{
    // Cleared before the join and the refresh, so the page is built while no speaker is listed.
    devices.speakers.clear();
    join("student", "me");
    local()->refreshDevices();
    local()->setStreamRoomEntered(true);  // the pages follow the in-room device signal
    AudioTestView page;
    page.show();
    SpeakerTestView *speaker = page.speakerView();
    EXPECT_EQ(speaker->deviceList()->text(), "No available speaker device detected");
    EXPECT_TRUE(speaker->volumeFrame()->isHidden());
    // Inserted before the signal is emitted, so whatever handles the signal already finds the new
    // speaker in the list.
    devices.speakers.insert("spk-9", "New Speaker");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeSpeaker, "spk-9",
                                                               StreamDeviceWorkingStateAdded);
    EXPECT_TRUE(qortest::waitUntil([&] { return speaker->deviceList()->currentData() == "spk-9"; }));
    EXPECT_EQ(local()->currentSpeakerId(), "spk-9");
}

TEST_F(AudioPageTest, ThePlayButtonStartsAndStopsTheTestSound)
{
    join("student", "me");
    local()->refreshDevices();
    AudioTestView page;
    page.show();
    SpeakerTestView *speaker = page.speakerView();
    // Drops the calls recorded while the page was set up, so the checks below see what the clicks
    // cause.
    devices.calls.clear();
    speaker->playButton()->click();
    EXPECT_TRUE(speaker->isPlaying());
    EXPECT_TRUE(devices.calls.contains("speakerTest spk-1|speaker_test.wav"));
    // The "setup" property carries the frame of the play button. Reaching "2" shows that the
    // animation advances while the sound plays; after the stop it must be back at "0".
    EXPECT_TRUE(qortest::waitUntil([&] { return speaker->playButton()->property("setup").toString() == "2"; }));
    speaker->playButton()->click();
    EXPECT_FALSE(speaker->isPlaying());
    EXPECT_EQ(speaker->playButton()->property("setup").toString(), "0");
    EXPECT_EQ(devices.calls.last(), "stop");
    // A reload of the list while it plays, here for a speaker plugged in, leaves it playing: the
    // button still stops it.
    local()->setStreamRoomEntered(true);
    speaker->playButton()->click();
    devices.speakers.insert("spk-9", "New Speaker");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeSpeaker, "spk-9",
                                                               StreamDeviceWorkingStateAdded);
    // The two speakers of the fixture and spk-9 make three entries. Waiting for the third proves
    // that the list was reloaded; without that the checks of the playing state would show nothing,
    // hence the ASSERT.
    ASSERT_TRUE(qortest::waitUntil([&] { return speaker->deviceList()->menu()->actions().size() == 3; }));
    EXPECT_TRUE(speaker->isPlaying());
    EXPECT_EQ(speaker->playButton()->text(), "Stop");
    devices.calls.clear();
    speaker->playButton()->click();
    EXPECT_FALSE(speaker->isPlaying());
    // value(0) gives an empty string when no call was recorded, so a missing stop fails this check
    // and does not read past the end of an empty list.
    EXPECT_EQ(devices.calls.value(0), "stop");
    // Starts the sound once more, so that hiding the page below finds it playing.
    speaker->playButton()->click();
    // Leaving the page while it plays stops the sound the same way.
    devices.calls.clear();
    page.hide();
    EXPECT_FALSE(speaker->isPlaying());
    EXPECT_TRUE(devices.calls.contains("stop"));
}

TEST_F(AudioPageTest, TheDialogStyleDrawsThePlayFramesAndTheHelpIcon)
{
    join("student", "me");
    local()->refreshDevices();
    AudioTestView page;
    page.setStyleSheet(StyleSheetReader::instance()->readFile(":/qss/scripts/setupdlg.qss"));
    page.show();
    SpeakerTestView *speaker = page.speakerView();
    // Sets a frame and renders the button into an image, so that frames are compared by their
    // pixels and not by the property alone.
    const auto frame = [speaker](int n) {
        speaker->setPlayButtonFrame(n);
        return speaker->playButton()->grab().toImage();
    };
    const QImage idle = frame(0);
    const QImage first = frame(1);
    const QImage second = frame(2);
    const QImage third = frame(3);
    // Each frame must differ from the one before it, and going back to frame 0 must give exactly
    // the idle picture again, with nothing of frame 3 left.
    EXPECT_NE(first, idle);
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(frame(0), idle);

    const QImage help = speaker->findChild<QWidget *>("audiohelp")->grab().toImage();
    bool drawn = false;
    // Both loops also test drawn, so the scan ends at the first pixel that is not fully
    // transparent.
    for (int y = 0; y < help.height() && !drawn; ++y)
        for (int x = 0; x < help.width() && !drawn; ++x)
            drawn = qAlpha(help.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << "the help icon shows its picture";
}

TEST_F(AudioPageTest, OutsideVolumeChangesAreMirroredWithoutEchoAndMutesUndoneWhileThePageExists)
{
    join("student", "me");
    local()->refreshDevices();
    AudioTestView page;
    page.show();
    SpeakerTestView *speaker = page.speakerView();
    EXPECT_EQ(speaker->volumeSlider()->value(), 40);
    // No signal announces this change, so the page has to find the new volume by itself.
    devices.systemVolume = 65;
    EXPECT_TRUE(qortest::waitUntil([&] { return speaker->volumeSlider()->value() == 65; }));
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "");  // nothing written back
    // A change made on the slider goes the other way: it is applied to the device and kept as the
    // runtime value.
    speaker->volumeSlider()->setValue(20);
    EXPECT_EQ(devices.systemVolume, 20);
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "20");

    devices.calls.clear();
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(true);
    // The 0 is the unmute sent in answer to the reported mute.
    EXPECT_TRUE(devices.calls.contains("speakerMute 0"));
    // Another page of the dialog is shown: the page still exists, so the mutes are undone.
    page.hide();
    devices.calls.clear();
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(true);
    emit StreamContextSignal::instance()->signal_applicationMuteChanged(true);
    EXPECT_TRUE(devices.calls.contains("speakerMute 0"));
    EXPECT_TRUE(devices.calls.contains("appMute 0"));

    // A volume changed while the page was hidden is taken, and remembered, when it is shown again.
    devices.systemVolume = 70;
    page.show();
    // Checked straight after show() with no wait, so showing the page must itself read the volume;
    // a later poll would come too late for this line.
    EXPECT_EQ(speaker->volumeSlider()->value(), 70);
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "70");
}

TEST_F(AudioPageTest, TheSliderFollowsTheSystemVolumeOnThePollingCapabilityAlone)
{
    join("student", "me");
    local()->refreshDevices();
    AudioTestView page;
    page.show();
    SpeakerTestView *speaker = page.speakerView();
    // A device layer that denies system volume support, made current while the page is already
    // showing. The slider must still reach its 44, so following the volume may not depend on that
    // answer.
    class PollingOnly : public FakeDevices
    {
    protected:
        bool _supportsSystemVolume() override { return false; }
    } polling;
    polling.makeCurrent();
    polling.systemVolume = 44;
    EXPECT_TRUE(qortest::waitUntil([&] { return speaker->volumeSlider()->value() == 44; }));
    // The page was declared before polling and is destroyed after it. Hiding the page and making
    // the fixture's devices current again keeps the page from working with a device layer that is
    // already gone.
    page.hide();
    devices.makeCurrent();
}

TEST_F(AudioPageTest, TheMicrophoneErrorLineNamesWhoMutedIt)
{
    struct Case
    {
        const char *type;
        const char *text;
    };
    for (const Case &c : QList<Case>{{"teacher", "The microphone is muted, please unmute it to test"},
                                     {"student", "The microphone is muted by your teacher, it must be unmuted to test"}}) {
        // The preparation is repeated for each role, so that the student case does not start from
        // the state the teacher case left.
        fresh();
        devices.makeCurrent();
        FakeDevices::markInitialized(true);
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        join(c.type, "me");
        local()->refreshDevices();
        // Muted before the page exists, so the error line has to come from the state the page
        // reads when it is built and shown, not from a change reported later.
        local()->muteAudio(true, "", false, false);
        AudioTestView page;
        page.show();
        EXPECT_EQ(page.microphoneView()->errorText(), c.text) << c.type;
        EXPECT_TRUE(qortest::waitUntil([&] { return page.microphoneView()->levelIndication()->level() == 0; }));
        local()->muteAudio(false, "", false, false);
        EXPECT_TRUE(qortest::waitUntil([&] { return page.microphoneView()->errorText().isEmpty(); })) << c.type;
        // The level is 0 while muted and returns to 30 after the unmute, so the indication follows
        // the mute in both directions.
        EXPECT_TRUE(qortest::waitUntil([&] { return page.microphoneView()->levelIndication()->level() == 30; }));
    }
}
