// The settings dialog in a test owner window that plays the main window: one window for every
// request, the pages filled once from the options, the device lists, the microphone test's
// messages, the beauty preview put back on Cancel, what OK posts and stores, folders, the
// speaker test's timer, and what a student in publish mode sees.
#include "dialogs/CSettingWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/SoundDevice.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/FileDialog.h"
#include "win32/msg/Timers.h"

#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Stands in for the main window that owns the dialog. It answers the dialog's change message by
// storing both parameters in arrival order, so a test can compare the whole sequence, repeats and
// order included.
class OwnerWnd : public WindowImplBase
{
public:
    // First is the number of what changed, second its value. Moving the smoothing slider to 7
    // arrives as {5, 7} and whitening to 6 as {6, 6}, while a device choice arrives with 0, as {3,
    // 0} for the speaker.
    QList<std::pair<WPARAM, LPARAM>> changes;

protected:
    CDuiString GetSkinFile() override { return CDuiString(L"<Window size=\"900,700\"><VerticalLayout/></Window>"); }
    LPCTSTR GetWindowClassName() const override { return L"__qorSettingOwner__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override
    {
        // Other messages leave bHandled as it came in, so the window base goes on with its own
        // handling.
        if (uMsg == CSettingWnd::kChanged) {
            changes.append({wParam, lParam});
            bHandled = TRUE;
        }
        return 0;
    }
};

// No sound device opens: the microphone test fails at once, the speaker plays nothing.
struct NoSoundDevices : SoundDeviceProvider
{
    std::vector<std::wstring> outputNames() override { return {}; }
    std::vector<std::wstring> inputNames() override { return {}; }
    // The null device is what makes the microphone test fail in a repeatable way on any machine,
    // with or without sound hardware.
    std::unique_ptr<SoundOutputDevice> openOutput(const std::wstring &) override { return nullptr; }
    std::unique_ptr<SoundInputDevice> openInput(const std::wstring &) override { return nullptr; }
};

// The id repeats the name, so the ids in the options and in the expectations can be written as
// readable text such as "Cam B".
MediaDeviceInfo device(const wchar_t *name, const wchar_t *kind, bool selected)
{
    MediaDeviceInfo d;
    d.name = CString(name);
    d.kind = CString(kind);
    d.id = CString(name);
    d.selected = selected;
    return d;
}

// The dialog gets this function through showSettingPage and fills its combos from it. The selected
// flags agree with the ids SetUp stores: Cam B, Mic A and Spk A. The live player's only speaker
// has a name of its own, so a test can tell which list was asked for.
std::vector<MediaDeviceInfo> devices(CSettingWnd::DeviceList which)
{
    switch (which) {
    case CSettingWnd::Cameras: return {device(L"Cam A", L"camera", false), device(L"Cam B", L"camera", true)};
    case CSettingWnd::Mics: return {device(L"Mic A", L"mic", true), device(L"Mic B", L"mic", false)};
    case CSettingWnd::Speakers: return {device(L"Spk A", L"speaker", true), device(L"Spk B", L"speaker", false)};
    case CSettingWnd::LivePlayerSpeakers: return {device(L"Live Spk", L"speaker", false)};
    }
    return {};
}

// Each test starts from the same options, role and room mode with an owner window ready. The
// global context, the sound provider and the skin path are shared by the whole process, so they
// are set again for each test.
class SettingWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        dialogtest::loadUiTexts(); // the unit labels and the folder title need the table
        // Installed before any dialog exists, because showing the device page starts the
        // microphone test straight away.
        SoundDeviceProvider::install(std::make_unique<NoSoundDevices>());
        // Set for every test, since the speaker test points the path at a folder without the sound
        // file and does not put it back.
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        CGlobalContext *ctx = CGlobalContext::instance();
        ctx->setUserRole(3);
        ctx->roomInfo().publishMode = 0;
        // These are the values a cancelled dialog has to return to: smoothing 3 and whitening 2
        // come back as {5, 3} and {6, 2}.
        OptionInfo options;
        options.camera_id = L"Cam B";
        options.mic_id = L"Mic A";
        options.speaker_id = L"Spk A";
        options.capturepath = L"/tmp/shots";
        options.skin_smooth = 3;
        options.skin_white = 2;
        ctx->setOptions(options);
        ASSERT_NE(owner.Create(0, L"Main", WS_POPUP | WS_VISIBLE, 0, 0, 0, 900, 700), 0u);
        duitest::layout(owner);
    }
    // The windows go first, then settle() runs what they left in the queue, and only after that
    // are the sound provider and the options reset.
    void TearDown() override
    {
        // The tests' answerers hold references to local variables that are gone by now, so the
        // answerer is dropped before anything else can call it.
        mfc::setDialogAnswerer({});
        if (::IsWindow(dialog))
            ::DestroyWindow(dialog);
        ::DestroyWindow(owner);
        duitest::settle();
        SoundDeviceProvider::install(nullptr);
        CGlobalContext::instance()->setOptions(OptionInfo());
    }
    // Asks for a page and refreshes the handle and the object pointer. The request number is not
    // the tab index: 9 gives tab 0, 6 gives tab 2, 4 gives tab 4 and 10 gives tab 5. A failed
    // ASSERT_NE leaves only this helper, not the test that called it.
    void open(int page)
    {
        dialog = showSettingPage(owner, page, devices);
        ASSERT_NE(dialog, 0u);
        duitest::settle();
        duitest::layout(dialog);
        // Read again on each call, because after OK, Cancel or a close the next request makes a
        // new dialog.
        settings = reinterpret_cast<CSettingWnd *>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
    }
    CPaintManagerUI &pm() { return settings->paintManager(); }
    CControlUI *control(const wchar_t *name) { return pm().FindControl(name); }
    int page() { return static_cast<CTabLayoutUI *>(control(L"ItemTab"))->GetCurSel(); }
    // The notification carries no value of its own, so the slider has to be set before it is sent.
    // Sent the other way round, the dialog would still find the old value.
    void slide(const wchar_t *name, int value)
    {
        static_cast<CProgressUI *>(control(name))->SetValue(value);
        pm().SendNotify(control(name), L"valuechanged");
    }
    // Settling afterwards lets the work a click leaves in the queue finish before the test looks
    // at the result.
    void click(const wchar_t *name)
    {
        pm().SendNotify(control(name), L"click");
        duitest::settle();
    }
    // Settles first so that messages still in the queue are counted, then empties the list so that
    // the next call returns only what came after this one.
    QList<std::pair<WPARAM, LPARAM>> takeChanges()
    {
        duitest::settle();
        const auto got = owner.changes;
        owner.changes.clear();
        return got;
    }
    // Reads the log from a byte offset taken earlier with logSize(), so lines from other tests or
    // earlier steps cannot satisfy a check.
    QString logSince(qint64 from)
    {
        QFile f(QString::fromStdWString(CLogger::instance().logPath()));
        f.open(QIODevice::ReadOnly);
        f.seek(from);
        return QString::fromLocal8Bit(f.readAll());
    }
    qint64 logSize() { return QFile(QString::fromStdWString(CLogger::instance().logPath())).size(); }

    OwnerWnd owner;
    // Kept after the dialog closes, so a test can ask IsWindow whether it has really gone.
    HWND dialog = 0;
    CSettingWnd *settings = nullptr;
};

TEST_F(SettingWndTest, OneWindowServesEveryRequestAndEachPageFillsFromTheOptions)
{
    open(6);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(control(L"CapturePathEdt")->GetText(), L"/tmp/shots");
    // The owner has one settings dialog at a time, so a second request must come back with this
    // same handle.
    const HWND first = dialog;
    open(10);
    EXPECT_EQ(dialog, first) << "the open dialog is reused";
    EXPECT_EQ(page(), 5);
    EXPECT_EQ(static_cast<CProgressUI *>(control(L"SkinSmoothSlider"))->GetValue(), 3);
    EXPECT_EQ(control(L"SkinSmoothLabel")->GetText(), L"3");
    EXPECT_EQ(control(L"SkinWhiteLabel")->GetText(), L"2");
    open(3); // not a page number
    EXPECT_EQ(page(), 5);

    // Filled once: an edit changed by hand stays when the page comes back.
    open(6);
    // Changes only the edit, not the options behind it. If the page were filled again on its
    // return, the text would go back to "/tmp/shots".
    control(L"CapturePathEdt")->SetText(L"typed");
    open(10);
    open(6);
    EXPECT_EQ(control(L"CapturePathEdt")->GetText(), L"typed");

    // The about page keeps its text up to the full-width colon and never accumulates.
    open(8);
    const QString version = control(L"VersionLabel")->GetText().toQString();
    EXPECT_TRUE(version.startsWith(QStringLiteral("版本号：")));
    // The dialog's own build date: the test may have been compiled on another day.
    EXPECT_TRUE(version.contains(QRegularExpression(QStringLiteral("[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}"))))
        << version.toStdString();
    open(10);
    open(8);
    // Filling the page a second time must give the same text. Appending to the current text
    // instead would show the build date twice.
    EXPECT_EQ(control(L"VersionLabel")->GetText().toQString(), version);
}

TEST_F(SettingWndTest, TheDeviceListsShowTheChoicesAndTheMicrophoneTestReports)
{
    // Taken before the dialog opens, because the failure line is written while the page is being
    // shown.
    const qint64 log = logSize();
    open(9);
    EXPECT_EQ(page(), 0);
    auto *cameras = static_cast<CComboUI *>(control(L"SelectVideoDeviceCmb"));
    ASSERT_EQ(cameras->GetCount(), 2);
    EXPECT_EQ(cameras->GetItemAt(0)->GetText(), L"Cam A");
    EXPECT_EQ(cameras->GetItemAt(0)->GetName(), L"camera");
    // Row 1 is Cam B, the device marked as selected; the microphone and speaker lists have their
    // selected device in row 0.
    EXPECT_EQ(cameras->GetCurSel(), 1);
    EXPECT_EQ(static_cast<CComboUI *>(control(L"SelectAudioTestingOutputCmb"))->GetCurSel(), 0);
    // No microphone opens: logged, and the failure tip shows.
    EXPECT_TRUE(logSince(log).contains("Error : Test Mic Start failed(0) in show tab"));
    EXPECT_TRUE(control(L"MicTestingTipFailure")->IsVisible());
    EXPECT_FALSE(control(L"MicTestingTipSuccess")->IsVisible());
    ::SendMessageW(dialog, 2038, 0, 40);
    // Message 2038 carries the microphone level in its lParam. A level arriving also proves that
    // the microphone works, so the failure tip gives way to the success tip.
    EXPECT_EQ(static_cast<CProgressUI *>(control(L"MicActProgress"))->GetValue(), 40);
    EXPECT_TRUE(control(L"MicTestingTipSuccess")->IsVisible());
    EXPECT_FALSE(control(L"MicTestingTipFailure")->IsVisible());
    ::SendMessageW(dialog, 2039, 0, 55);
    // Message 2039 does the same for the speaker's level bar, here with 55, and the bar falls back
    // to 0 when the page is left.
    EXPECT_EQ(static_cast<CProgressUI *>(control(L"SpeakerActPorgress"))->GetValue(), 55);
    // Leaving the page stops both tests.
    open(5);
    EXPECT_EQ(static_cast<CProgressUI *>(control(L"SpeakerActPorgress"))->GetValue(), 0);

    // The speaker test runs three seconds, then asks whether it was heard.
    win32::ManualTickClock clock;
    open(9);
    click(L"PlayTestingVoiceBtn");
    EXPECT_FALSE(control(L"SpeakerTestingTips")->IsVisible());
    // The clock moves only when told to, so the three seconds pass at once; settle() then delivers
    // the timer that has come due.
    clock.advance(3000);
    duitest::settle();
    EXPECT_TRUE(control(L"SpeakerTestingTips")->IsVisible());
    // Without the sound file: logged, nothing played.
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly").toStdWString().c_str());
    // Measured again, so only what the second click writes is searched.
    const qint64 before = logSize();
    click(L"PlayTestingVoiceBtn");
    EXPECT_TRUE(logSince(before).contains("Error : test speaker, but the sound file(")) << logSince(before).toStdString();
}

// A speaker test stopped by leaving its page does not ask later whether it was heard.
TEST_F(SettingWndTest, LeavingTheDevicePageEndsTheSpeakerTestsQuestionToo)
{
    // Made before the click, so the timer the click starts is measured by this clock.
    win32::ManualTickClock clock;
    open(9);
    click(L"PlayTestingVoiceBtn");
    open(5);
    // By now the question would be due if the timer had outlived the page.
    clock.advance(3000);
    duitest::settle();
    // The tip is checked with its own page in front, so a hidden page cannot be the reason it is
    // not visible.
    open(9);
    EXPECT_FALSE(control(L"SpeakerTestingTips")->IsVisible());
}

TEST_F(SettingWndTest, BeautyMovesArePreviewedAndPutBackOnCancel)
{
    open(10);
    slide(L"SkinSmoothSlider", 5);
    slide(L"SkinSmoothSlider", 7);
    EXPECT_EQ(control(L"SkinSmoothLabel")->GetText(), L"7");
    click(L"CancelBtn");
    // Both moves are sent as they happen, then Cancel sends the starting value 3. Whitening was
    // never moved, so no {6, 2} follows.
    EXPECT_EQ(takeChanges(), (QList<std::pair<WPARAM, LPARAM>>{{5, 5}, {5, 7}, {5, 3}}));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(CGlobalContext::instance()->options().skin_smooth, 3) << "the working copy is dropped";

    // OK keeps the new value and sends nothing more for it.
    open(10);
    // The expected {6, 6} is the number for whitening followed by the new value. A second message
    // after OK would show up as an extra entry.
    slide(L"SkinWhiteSlider", 6);
    click(L"OkBtn");
    EXPECT_EQ(takeChanges(), (QList<std::pair<WPARAM, LPARAM>>{{6, 6}}));
    EXPECT_EQ(CGlobalContext::instance()->options().skin_white, 6);
}

// Closed from its frame, the dialog drops its changes as the close button does.
TEST_F(SettingWndTest, ClosingFromTheFramePutsTheBeautyBack)
{
    open(10);
    slide(L"SkinSmoothSlider", 7);
    slide(L"SkinWhiteSlider", 9);
    ::SendMessageW(dialog, WM_CLOSE, 0, 0);
    // Two previews, then both put back, smoothing before whitening. Each returns to what SetUp
    // stored, 3 and 2.
    EXPECT_EQ(takeChanges(), (QList<std::pair<WPARAM, LPARAM>>{{5, 7}, {6, 9}, {5, 3}, {6, 2}}));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(CGlobalContext::instance()->options().skin_smooth, 3);
}

TEST_F(SettingWndTest, AButtonTheDialogDoesNotKnowGetsTheKitsHandling)
{
    open(9);
    // An outside skin may add the kit's own frame buttons.
    control(L"PlayTestingVoiceBtn")->SetName(L"minbtn");
    // The button is found and handled by its name, so once renamed it no longer starts the speaker
    // test. The kit's handling minimizes the window and leaves it open.
    click(L"minbtn");
    EXPECT_TRUE(::IsIconic(dialog));
    EXPECT_TRUE(::IsWindow(dialog));
}

TEST_F(SettingWndTest, OkTellsTheOwnerOnlyWhatChangedAndStoresTheOptions)
{
    open(9);
    auto *speakers = static_cast<CComboUI *>(control(L"SelectAudioTestingOutputCmb"));
    // Row 0 is the speaker in force, so only row 1 counts as a change.
    speakers->SelectItem(1);
    open(5);
    static_cast<COptionUI *>(control(L"NotDisplaySysMsgChb"))->Selected(true);
    click(L"OkBtn");
    // The message option is stored but not announced; the speaker alone reaches the owner, with
    // the number 3.
    EXPECT_EQ(takeChanges(), (QList<std::pair<WPARAM, LPARAM>>{{3, 0}}));
    const OptionInfo stored = CGlobalContext::instance()->options();
    EXPECT_EQ(stored.speaker_id, CString(L"Spk B"));
    EXPECT_EQ(stored.tip_option, 1);
    // A setting nobody touched must come through OK with its old value.
    EXPECT_EQ(stored.camera_id, CString(L"Cam B"));
}

// A camera or microphone choice reaches the owner after OK with its own number, and only that one.
TEST_F(SettingWndTest, OkTellsTheOwnerWhichDeviceChanged)
{
    struct Case
    {
        const wchar_t *combo;
        int row;
        WPARAM what;
        // A pointer to the member lets one loop body check camera_id in one round and mic_id in
        // the next.
        CString OptionInfo::*field;
        const wchar_t *chosen;
    };
    // Each row is the one not in use: Cam B and Mic A are in force, so row 0 and row 1 are real
    // changes.
    for (const Case &c : {Case{L"SelectVideoDeviceCmb", 0, 1, &OptionInfo::camera_id, L"Cam A"},
                          Case{L"SelectAudioTestingInputCmb", 1, 2, &OptionInfo::mic_id, L"Mic B"}}) {
        SCOPED_TRACE(QString::fromWCharArray(c.combo).toStdString());
        const OptionInfo before = CGlobalContext::instance()->options();
        open(9);
        static_cast<CComboUI *>(control(c.combo))->SelectItem(c.row);
        // The choice is in the dialog's working copy at once; the shared options get it only after
        // OK.
        EXPECT_EQ(settings->workingOptions().*c.field, CString(c.chosen));
        click(L"OkBtn");
        EXPECT_EQ(takeChanges(), (QList<std::pair<WPARAM, LPARAM>>{{c.what, 0}}));
        EXPECT_EQ(CGlobalContext::instance()->options().*c.field, CString(c.chosen));
        // Puts the first choice back, so the next round again starts from the options SetUp
        // stored.
        CGlobalContext::instance()->setOptions(before);
    }
}

// Another microphone restarts its test at once; one that does not open says so on the page.
TEST_F(SettingWndTest, ChoosingAnotherMicrophoneRestartsItsTest)
{
    open(9);
    ::SendMessageW(dialog, 2038, 0, 40);
    // The success tip has to be showing first, otherwise the failure tip left from opening the
    // page would make the later checks pass by themselves.
    ASSERT_TRUE(control(L"MicTestingTipSuccess")->IsVisible());
    // Taken after opening, which has already logged a failure "in show tab"; the one expected now
    // ends "in item selected".
    const qint64 log = logSize();
    static_cast<CComboUI *>(control(L"SelectAudioTestingInputCmb"))->SelectItem(1);
    duitest::settle();
    EXPECT_EQ(settings->workingOptions().mic_id, CString(L"Mic B"));
    EXPECT_TRUE(logSince(log).contains("Error : Test Mic Start failed(0) in item selected")) << logSince(log).toStdString();
    EXPECT_TRUE(control(L"MicTestingTipFailure")->IsVisible());
    EXPECT_FALSE(control(L"MicTestingTipSuccess")->IsVisible());
}

// The recording page shows its options once and its check boxes and size choice are stored on OK.
TEST_F(SettingWndTest, TheRecordingPageShowsItsOptionsAndStoresItsChoices)
{
    // Set before the dialog opens, because the page reads the options once, when it is first
    // filled.
    OptionInfo options = CGlobalContext::instance()->options();
    options.recordcursor = 1;
    options.recordauto = 0;
    options.recordpath = L"/tmp/recordings";
    // The option is the row of the size combo: 1 selects row 1, and choosing row 2 later stores 2.
    options.nvideosize_option = 1;
    CGlobalContext::instance()->setOptions(options);
    open(4);
    EXPECT_EQ(page(), 4);
    EXPECT_EQ(static_cast<CComboUI *>(control(L"VideoSizeCmb"))->GetCurSel(), 1) << "the size in force";
    auto *cursor = static_cast<COptionUI *>(control(L"RecordCursorChb"));
    auto *automatic = static_cast<COptionUI *>(control(L"RecordAuto"));
    EXPECT_TRUE(cursor->IsSelected());
    EXPECT_FALSE(automatic->IsSelected());
    EXPECT_EQ(control(L"RecordPathEdt")->GetText(), L"/tmp/recordings");
    // Built from the same thread count on the machine running the test, so no fixed number is
    // expected.
    const QString processors = QStringLiteral("本机处理器个数：%1。").arg(QThread::idealThreadCount());
    EXPECT_EQ(control(L"TipRichEdit")->GetText().toQString(), processors);
    open(5);
    open(4);
    EXPECT_EQ(control(L"TipRichEdit")->GetText().toQString(), processors) << "the count is added once";

    cursor->Selected(false);
    automatic->Selected(true);
    static_cast<CComboUI *>(control(L"VideoSizeCmb"))->SelectItem(2);
    click(L"OkBtn");
    const OptionInfo stored = CGlobalContext::instance()->options();
    EXPECT_EQ(stored.recordcursor, 0);
    EXPECT_EQ(stored.recordauto, 1);
    EXPECT_EQ(stored.nvideosize_option, 2);
    EXPECT_EQ(stored.recordpath, CString(L"/tmp/recordings"));
    // Recording choices are stored without a message to the owner.
    EXPECT_TRUE(takeChanges().isEmpty());
}

TEST_F(SettingWndTest, AFolderChosenAgainInAnotherCaseChangesNothing)
{
    open(6);
    // The first answer is the current folder in capitals, the second a different one. takeFirst()
    // needs an entry for each request, so the list has to match the number of clicks.
    QStringList answers{"/TMP/SHOTS", "/tmp/new shots"};
    QList<mfc::DialogRequest> asked;
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &request) {
        asked.append(request);
        return QStringList{answers.takeFirst()};
    });
    click(L"CapturePathBtn");
    // The path keeps its old spelling: a choice that differs only in case does not replace it.
    EXPECT_EQ(settings->workingOptions().capturepath, CString(L"/tmp/shots"));
    click(L"CapturePathBtn");
    EXPECT_EQ(settings->workingOptions().capturepath, CString(L"/tmp/new shots"));
    EXPECT_EQ(control(L"CapturePathEdt")->GetText(), L"/tmp/new shots");
    // A folder browser, modal to the dialog, titled from the language table.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, mfc::DialogRequest::Folder);
    EXPECT_EQ(asked[0].owner, dialog);
    EXPECT_EQ(asked[0].title, CGlobalContext::instance()->languageTable().text(252).toQString());
    // Without this check, two empty strings would satisfy the comparison above.
    EXPECT_FALSE(asked[0].title.isEmpty());
}

TEST_F(SettingWndTest, TheRecordingUnitsAndTheFolderTitleComeOnlyFromALanguageTable)
{
    CLanguageTable &texts = CGlobalContext::instance()->languageTable();
    // With an empty table the unit texts would be empty too and the first half would prove
    // nothing.
    ASSERT_FALSE(texts.isEmpty());
    const QString kbps = texts.text(250).toQString();
    const QString fps = texts.text(251).toQString();
    open(4);
    // SetUp sets neither rate, so 300 and 8 are what the page shows before any choice.
    EXPECT_EQ(control(L"DataRateLabel")->GetText().toQString(), "300 " + kbps);
    EXPECT_EQ(control(L"FrameRateLabel")->GetText().toQString(), "8 " + fps);
    slide(L"DataRateSlider", 400);
    EXPECT_EQ(control(L"DataRateLabel")->GetText().toQString(), "400 " + kbps);

    // Without a table the labels are left as they are and the browser has no title.
    ::DestroyWindow(dialog);
    // The old dialog has to be gone before the table is cleared. It would otherwise be reused,
    // with its labels already filled.
    duitest::settle();
    texts.clear();
    open(4);
    // Remembered here and checked at the end, after the table is loaded again. It shows that
    // opening the dialog did not load the table itself.
    const bool tableless = texts.isEmpty();
    EXPECT_EQ(control(L"DataRateLabel")->GetText().toQString(), QString());
    EXPECT_EQ(control(L"FrameRateLabel")->GetText().toQString(), QString());
    slide(L"FrameRateSlider", 9);
    // The slider still works without a table: the value changes to 9 and only the label stays
    // empty.
    EXPECT_EQ(settings->workingOptions().nframerate, 9);
    EXPECT_EQ(control(L"FrameRateLabel")->GetText().toQString(), QString());
    // A start value that is not empty tells a browser opened without a title from one that never
    // opened.
    QString title = "unasked";
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &request) {
        title = request.title;
        return QStringList();
    });
    click(L"RecordPathBtn");
    EXPECT_EQ(title, QString());
    // The table belongs to the shared context, so it is filled again before the test ends.
    texts.load();
    EXPECT_TRUE(tableless);
}

// The window container's tag is matched in its exact case, the level bar's and the label combo's
// without regard to case.
TEST(SettingWndFactoryTest, TheContainerTagIsExactAndTheOtherTagsIgnoreCase)
{
    // The using declaration makes CreateControl callable from the test; no window is created for
    // this object.
    struct Factory : CSettingWnd
    {
        using CSettingWnd::CreateControl;
    } factory;
    for (const wchar_t *tag : {L"wincontainer", L"WINCONTAINER", L"Wincontainer"})
        EXPECT_EQ(std::unique_ptr<CControlUI>(factory.CreateControl(tag)), nullptr) << QString::fromWCharArray(tag).toStdString();
    // Each pair is a tag and the control class expected for it.
    dialogtest::expectFactoryMakes(factory, {{L"WinContainer", L"WinContainerUI"},
                                             {L"ActProgress", L"ActProgressUI"},
                                             {L"ACTPROGRESS", L"ActProgressUI"},
                                             {L"TQLabelComboBox", L"TQLabelComboBoxUI"},
                                             {L"tqlabelcombobox", L"TQLabelComboBoxUI"}});
}

TEST_F(SettingWndTest, AStudentInPublishModeSeesOnlyTheLivePlayersSpeakers)
{
    // Role and mode are both set before opening, so the page is filled for the student from the
    // start.
    CGlobalContext::instance()->setUserRole(1);
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    open(9);
    for (const wchar_t *hidden : {L"RecordSettingBtn", L"BeatySettingBtn", L"micVerLayout", L"CameralLayout"})
        EXPECT_FALSE(control(hidden)->IsVisible()) << QString::fromWCharArray(hidden).toStdString();
    auto *speakers = static_cast<CComboUI *>(control(L"SelectAudioTestingOutputCmb"));
    // The one entry is "Live Spk", which only the live player's list contains; the usual list
    // would give two.
    ASSERT_EQ(speakers->GetCount(), 1);
    EXPECT_EQ(speakers->GetItemAt(0)->GetText(), L"Live Spk");
    EXPECT_EQ(static_cast<CComboUI *>(control(L"SelectVideoDeviceCmb"))->GetCount(), 0);
    // SetUp sets both values again as well, so a failed assertion above does not carry them into
    // the next test.
    CGlobalContext::instance()->roomInfo().publishMode = 0;
    CGlobalContext::instance()->setUserRole(3);
}

} // namespace
