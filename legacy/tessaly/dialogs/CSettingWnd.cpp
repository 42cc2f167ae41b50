/*
 * Edits a working copy of the client's options, page by page. InitWindow takes two copies:
 * m_options, which the controls change through Notify, and m_initial, which keeps the state at
 * opening. accept() stores the working copy; the other ways of closing go through dropChanges(). A
 * page's controls are filled when it is first shown, by fillCurrentPage(). Beauty values go to the
 * owner window while the slider moves, so giving up must send the old ones back. The microphone
 * and speaker tests report their levels as messages to this window and are stopped before it
 * closes.
 */
#include "dialogs/CSettingWnd.h"

#include "controls/CActProgressUI.h"
#include "controls/CTQLabelComboBoxUI.h"
#include "controls/CWinContainerUI.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "media/CxDSWaveInCapture.h"
#include "media/CxDSWaveOutPlay.h"
#include "media/TRTCLivePlayer.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "duilib/UISlider.h"
#include "mfc/FileDialog.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"

#include <QFileInfo>
#include <QThread>

namespace tessaly {

using namespace DuiLib;

namespace {

// Page option buttons by page, with the page numbers of message 2027.
struct PageButton
{
    const wchar_t *name;
    int number;
};
// The position in this table is also the tab index that Notify selects and the page number that
// fillCurrentPage switches on, so the order must match the skin's tabs. Message number 10, for
// example, finds "BeatySettingBtn" at index 5 and so opens tab 5.
const PageButton kPages[CSettingWnd::kPageCount] = {
    {L"DeviceTestingBtn", 9}, {L"MessageSettingBtn", 5}, {L"CaptureSettingBtn", 6}, {L"SigninSettingBtn", 7},
    {L"RecordSettingBtn", 4}, {L"BeatySettingBtn", 10}, {L"AboutSettingBtn", 8},
};

bool publishMode()
{
    return CGlobalContext::instance()->roomInfo().publishMode != 0;
}

bool studentLike()
{
    return isStudentRole(CGlobalContext::instance()->userRole());
}

// The device source used when the constructor is given an empty one. The live player has a speaker
// list of its own, apart from the one of the call engine.
std::vector<MediaDeviceInfo> systemDevices(CSettingWnd::DeviceList which)
{
    switch (which) {
    case CSettingWnd::Cameras: return TRTCCloudCore::instance()->cameraDevices();
    case CSettingWnd::Mics: return TRTCCloudCore::instance()->micDevices();
    case CSettingWnd::Speakers: return TRTCCloudCore::instance()->speakerDevices();
    case CSettingWnd::LivePlayerSpeakers: return TRTCLivePlayer::instance()->speakerDevices();
    }
    return {};
}

// Sliders answer "Progress"; the level bars answer only "ActProgress".
CProgressUI *progressOf(CControlUI *c)
{
    if (!c)
        return nullptr;
    if (auto *bar = static_cast<CProgressUI *>(c->GetInterface(L"Progress")))
        return bar;
    // GetInterface returns an untyped pointer, so the cast must name the class that answered. The
    // result is null for a control that answers neither name.
    return static_cast<CActProgressUI *>(c->GetInterface(L"ActProgress"));
}

} // namespace

CSettingWnd::CSettingWnd(DeviceSource devices)
    : m_devices(devices ? std::move(devices) : DeviceSource(systemDevices)),
      m_micTester(std::make_unique<CxDSWaveInCapture>()),
      m_speakerPlayer(std::make_unique<CxDSWaveOutPlay>())
{
}

// Defined here, where both audio classes are complete types, as unique_ptr needs them to be for
// deletion.
CSettingWnd::~CSettingWnd() = default;

CControlUI *CSettingWnd::CreateControl(LPCTSTR pstrClass)
{
    const CDuiString name(pstrClass);
    // The settings skin names its window container in exactly this case; only the other two tags
    // are matched without regard to case.
    if (name == L"WinContainer")
        return new CWinContainerUI;
    if (name.CompareNoCase(L"ActProgress") == 0)
        return new CActProgressUI;
    if (name.CompareNoCase(L"TQLabelComboBox") == 0)
        return new CTQLabelComboBoxUI;
    return nullptr;
}

void CSettingWnd::InitWindow()
{
    m_options = CGlobalContext::instance()->options();
    m_initial = m_options;
    CControlUI *tabs = find(L"ItemTab");
    auto *layout = tabs ? static_cast<CTabLayoutUI *>(tabs->GetInterface(L"TabLayout")) : nullptr;
    // One flag per tab, where 1 means that the page has not been filled yet.
    m_pageFlags.assign(size_t(layout ? layout->GetCount() : kPageCount), 1);
    // Students get no recording page. In publish mode they also lose the beauty page and the
    // microphone and camera parts of the device page, so fillCurrentPage then loads only the
    // speaker list.
    if (studentLike()) {
        if (CControlUI *c = find(L"RecordSettingBtn"))
            c->SetVisible(false);
        if (publishMode())
            for (const wchar_t *name : {L"BeatySettingBtn", L"micVerLayout", L"CameralLayout"})
                if (CControlUI *c = find(name))
                    c->SetVisible(false);
    }
    // Fills the page the skin opens with. If that is page 0, a microphone test starts right away.
    fillCurrentPage();
}

// Gives -1 without a tab layout, which fillCurrentPage turns away.
int CSettingWnd::currentPage()
{
    CControlUI *c = find(L"ItemTab");
    auto *tabs = c ? static_cast<CTabLayoutUI *>(c->GetInterface(L"TabLayout")) : nullptr;
    return tabs ? tabs->GetCurSel() : -1;
}

void CSettingWnd::setText(const wchar_t *name, const QString &text)
{
    if (CControlUI *c = find(name))
        c->SetText(text.toStdWString().c_str());
}

void CSettingWnd::showUnitValue(const wchar_t *label, int value, int textId)
{
    const CLanguageTable &texts = CGlobalContext::instance()->languageTable();
    // Without language texts the label keeps what the skin wrote, instead of a number without its
    // unit.
    if (texts.isEmpty())
        return;
    setText(label, QStringLiteral("%1 %2").arg(QString::number(value), texts.text(textId).toQString()));
}

void CSettingWnd::fillDeviceList(const wchar_t *name, DeviceList which)
{
    CControlUI *c = find(name);
    auto *combo = c ? static_cast<CComboUI *>(c->GetInterface(L"Combo")) : nullptr;
    if (!combo)
        return;
    combo->RemoveAll();
    int chosen = -1;
    for (const MediaDeviceInfo &device : m_devices(which)) {
        auto *item = new CListLabelElementUI;
        item->SetText(device.name.GetString());
        item->SetName(device.kind.GetString());
        combo->Add(item);
        // Taken right after Add, when the new item is the last one. If several devices are marked
        // as selected, the last of them wins; if none is, the list is left without a choice made
        // here.
        if (device.selected)
            chosen = combo->GetCount() - 1;
    }
    if (chosen >= 0)
        combo->SelectItem(chosen, false, false);
}

// Tests the device in the working copy, so a microphone just picked is heard before it is saved. A
// running test is stopped first, which makes the call fit for restarting too.
void CSettingWnd::startMicTest(const wchar_t *failureLog)
{
    m_micTester->stop();
    // 0 is a failed start too (no device opened): shown as a failure, not as a silent test.
    const int result = m_micTester->start(m_options.mic_id.GetString(), m_hWnd, WM_USER_MIC_LEVEL);
    if (result <= 0) {
        CLogger::instance().logf(failureLog, result);
        // A failed start takes the same path as a level message, with wParam 1 as the mark of
        // failure. Being posted, it is handled after fillCurrentPage has returned, so the failure
        // tip is not hidden again by that call.
        PostMessage(WM_USER_MIC_LEVEL, 1, 0);
    }
}

void CSettingWnd::stopTests()
{
    m_micTester->stop();
    m_speakerPlayer->stopPlay();
    // A stopped speaker test asks no more whether its sound was heard.
    ::KillTimer(m_hWnd, kSpeakerTestTimer);
    if (CControlUI *c = find(L"SpeakerActPorgress"))
        if (auto *bar = progressOf(c))
            bar->SetValue(0);
}

// Runs at opening and at each change of tab. The controls are filled only on the first visit, so
// returning to a page keeps what the user has changed there. The tests follow the visit itself:
// page 0 starts the microphone test each time, and the other pages stop both tests.
void CSettingWnd::fillCurrentPage()
{
    const int page = currentPage();
    if (page < 0 || page >= int(m_pageFlags.size()))
        return;
    const bool fill = m_pageFlags[size_t(page)] == 1;
    m_pageFlags[size_t(page)] = 0;
    const auto check = [this](const wchar_t *name, bool on) {
        if (CControlUI *c = find(name))
            if (auto *box = static_cast<COptionUI *>(c->GetInterface(L"Option")))
                box->Selected(on, false);
    };
    const auto slider = [this](const wchar_t *name, int value) {
        if (CControlUI *c = find(name))
            if (auto *bar = progressOf(c))
                bar->SetValue(value);
    };
    if (page == 0) {
        if (fill) {
            if (studentLike() && publishMode()) {
                fillDeviceList(L"SelectAudioTestingOutputCmb", LivePlayerSpeakers);
            } else {
                fillDeviceList(L"SelectAudioTestingInputCmb", Mics);
                fillDeviceList(L"SelectAudioTestingOutputCmb", Speakers);
                fillDeviceList(L"SelectVideoDeviceCmb", Cameras);
            }
        }
        // A new visit begins a new test, so the verdict of the last one is hidden until a level or
        // a failure arrives.
        for (const wchar_t *tip : {L"MicTestingTipSuccess", L"MicTestingTipFailure"})
            if (CControlUI *c = find(tip))
                c->SetVisible(false);
        slider(L"MicActProgress", 0);
        startMicTest(L"Error : Test Mic Start failed(%d) in show tab");
        return;
    }
    if (fill) {
        switch (page) {
        case 1:
            check(L"NotDisplaySysMsgChb", m_options.tip_option != 0);
            check(L"NotDisplaySpeakChb", m_options.content_option != 0);
            break;
        case 2:
            setText(L"CapturePathEdt", m_options.capturepath.toQString());
            break;
        case 3:
            setText(L"SigninPathEdt", m_options.signinpath.toQString());
            break;
        case 4:
            slider(L"DataRateSlider", m_options.ndatarate);
            showUnitValue(L"DataRateLabel", m_options.ndatarate, 250);
            slider(L"FrameRateSlider", m_options.nframerate);
            showUnitValue(L"FrameRateLabel", m_options.nframerate, 251);
            // The size in force is shown, as the other recording options are; the skin's own
            // selection would show another.
            if (CControlUI *c = find(L"VideoSizeCmb"))
                if (auto *sizes = static_cast<CComboUI *>(c->GetInterface(L"Combo"));
                    sizes && m_options.nvideosize_option >= 0 && m_options.nvideosize_option < sizes->GetCount())
                    sizes->SelectItem(m_options.nvideosize_option, false, false);
            check(L"RecordCursorChb", m_options.recordcursor != 0);
            check(L"RecordAuto", m_options.recordauto != 0);
            setText(L"RecordPathEdt", m_options.recordpath.toQString());
            // Adds the processor thread count to the text already in the control. A second run
            // would add it again, so this must stay among the steps done once.
            if (CControlUI *tip = find(L"TipRichEdit"))
                tip->SetText(QStringLiteral("%1%2。")
                                 .arg(tip->GetText().toQString(), QString::number(QThread::idealThreadCount()))
                                 .toStdWString()
                                 .c_str());
            break;
        case 5:
            slider(L"SkinSmoothSlider", m_options.skin_smooth);
            slider(L"SkinWhiteSlider", m_options.skin_white);
            setText(L"SkinSmoothLabel", QString::number(m_options.skin_smooth));
            setText(L"SkinWhiteLabel", QString::number(m_options.skin_white));
            break;
        // The version page needs nothing here: Notify calls showVersion when its button is
        // selected.
        default:
            break;
        }
    }
    stopTests();
}

// The option passed in is a field of the working copy, so the chosen folder lasts only if the user
// accepts.
void CSettingWnd::chooseFolder(CString &option, const wchar_t *edit)
{
    CFolderPickerDialog dialog(option.GetString());
    dialog.m_ofn.hwndOwner = m_hWnd;
    // Held in a variable because the dialog gets only a pointer to the characters, which must stay
    // valid until DoModal returns.
    const std::wstring title = CGlobalContext::instance()->languageTable().text(252).GetString();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const CString chosen = dialog.GetPathName();
    // Compared without regard to case, as Windows paths usually are: choosing the same folder in
    // other letter case leaves both the option and the edit field alone.
    if (chosen.IsEmpty() || chosen.toQString().compare(option.toQString(), Qt::CaseInsensitive) == 0)
        return;
    option = chosen;
    setText(edit, chosen.toQString());
}

void CSettingWnd::testSpeaker()
{
    const QString path = CPaintManagerUI::GetResourcePath().toQString() + QStringLiteral("test.snd");
    if (!QFileInfo::exists(path)) {
        CLogger::instance().logf(L"Error : test speaker, but the sound file(%s) not existed!", path.toStdWString().c_str());
        return;
    }
    // Stops a sound still playing before the next begins. Setting the timer again under the same
    // id also restarts its three seconds, so the question whether the sound was heard follows the
    // latest click.
    m_speakerPlayer->stopPlay();
    m_speakerPlayer->playFile(m_options.speaker_id.GetString(), path.toStdWString(), m_hWnd, WM_USER_SPEAKER_LEVEL);
    ::SetTimer(m_hWnd, kSpeakerTestTimer, 3000, nullptr);
}

void CSettingWnd::showVersion()
{
    CControlUI *label = find(L"VersionLabel");
    if (!label)
        return;
    const QString text = label->GetText().toQString();
    // Keeps the label up to and including its first full-width colon and replaces the rest, so
    // repeated visits do not pile up versions. "A：old" becomes "A：" followed by the version and
    // the build date and time. Without such a colon the whole text is replaced.
    const int colon = text.indexOf(QChar(0xFF1A));
    const QString kept = colon < 0 ? QString() : text.left(colon + 1);
    const QString shown = QStringLiteral("%1%2 (%3 %4)")
                              .arg(kept, QString::fromStdWString(getAppVersion()), QLatin1String(__DATE__),
                                   QLatin1String(__TIME__));
    label->SetText(shown.toStdWString().c_str());
}

// Codes 1, 2 and 3 tell of a changed camera, microphone and speaker and carry no value; 5 and 6
// carry the smoothing and whitening level. Being posted, they do not make this window wait for the
// owner.
void CSettingWnd::postOwner(WPARAM what, LPARAM value)
{
    const HWND owner = ::GetParent(m_hWnd);
    if (owner && ::IsWindow(owner))
        ::PostMessageW(owner, kChanged, what, value);
}

void CSettingWnd::accept()
{
    // Stored before the owner is told, since the device messages carry 0 and not the new id.
    CGlobalContext::instance()->setOptions(m_options);
    // Without a database the options still hold for the running client.
    if (IDBMgr *store = CSqliteMgr::instance())
        store->SaveOptionInfo(m_options);
    // Compared with the state at opening, so a device changed and then changed back sends nothing.
    if (m_options.camera_id != m_initial.camera_id)
        postOwner(1, 0);
    if (m_options.mic_id != m_initial.mic_id) {
        // The test lets go of the microphone before the owner hears of the change.
        m_micTester->stop();
        postOwner(2, 0);
    }
    if (m_options.speaker_id != m_initial.speaker_id)
        postOwner(3, 0);
    m_micTester->stop();
    m_speakerPlayer->stopPlay();
    // Set before Close, or OnClose would take this for a cancelled dialog and send the old beauty
    // values back to the owner.
    m_closing = true;
    Close(1);
}

// Undoes the preview: if smoothing was 3 at opening and the slider went to 7, the owner has
// already been sent 7 and now gets 3. Device and folder choices need no undoing, as they exist
// only in the working copy.
void CSettingWnd::dropChanges()
{
    if (m_options.skin_smooth != m_initial.skin_smooth)
        postOwner(5, LPARAM(m_initial.skin_smooth));
    if (m_options.skin_white != m_initial.skin_white)
        postOwner(6, LPARAM(m_initial.skin_white));
    m_micTester->stop();
    m_speakerPlayer->stopPlay();
}

void CSettingWnd::cancel(UINT result)
{
    dropChanges();
    m_closing = true;
    Close(result);
}

LRESULT CSettingWnd::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // Closed from its frame or the keyboard: as the close button, or the previewed beauty stays on.
    if (!m_closing) {
        m_closing = true;
        dropChanges();
    }
    return WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

void CSettingWnd::Notify(TNotifyUI &msg)
{
    CControlUI *sender = msg.pSender;
    if (!sender)
        return;
    const QString name = sender->GetName().toQString();
    if (msg.sType == L"click") {
        if (name == QLatin1String("closebtn"))
            cancel(1);
        else if (name == QLatin1String("CancelBtn"))
            cancel(2);
        else if (name == QLatin1String("OkBtn"))
            accept();
        else if (name == QLatin1String("RecordPathBtn"))
            chooseFolder(m_options.recordpath, L"RecordPathEdt");
        else if (name == QLatin1String("CapturePathBtn"))
            chooseFolder(m_options.capturepath, L"CapturePathEdt");
        else if (name == QLatin1String("SigninPathBtn"))
            chooseFolder(m_options.signinpath, L"SigninPathEdt");
        else if (name == QLatin1String("PlayTestingVoiceBtn"))
            testSpeaker();
        else
            WindowImplBase::Notify(msg);
        return;
    }
    if (msg.sType == L"selectchanged") {
        const CDuiString cls = sender->GetClass();
        // Check boxes and page buttons raise the same notification, so the class name tells them
        // apart. It also backs the cast below.
        if (cls == L"CheckBoxUI") {
            const bool on = static_cast<COptionUI *>(sender)->IsSelected();
            if (name == QLatin1String("NotDisplaySysMsgChb"))
                m_options.tip_option = on ? 1 : 0;
            else if (name == QLatin1String("NotDisplaySpeakChb"))
                m_options.content_option = on ? 1 : 0;
            else if (name == QLatin1String("RecordCursorChb"))
                m_options.recordcursor = on ? 1 : 0;
            else if (name == QLatin1String("RecordAuto"))
                m_options.recordauto = on ? 1 : 0;
            return;
        }
        for (int page = 0; page < kPageCount; ++page) {
            if (name != QString::fromWCharArray(kPages[page].name))
                continue;
            if (page == 6)
                showVersion();
            // Selecting the tab raises "tabselect", and that notification fills the page.
            CControlUI *c = find(L"ItemTab");
            if (auto *tabs = c ? static_cast<CTabLayoutUI *>(c->GetInterface(L"TabLayout")) : nullptr)
                tabs->SelectItem(page);
        }
        return;
    }
    if (msg.sType == L"itemselect") {
        auto *combo = static_cast<CComboUI *>(sender->GetInterface(L"Combo"));
        if (!combo)
            return;
        if (name == QLatin1String("VideoSizeCmb")) {
            // The video size is kept as its position in the list, while devices are kept by the
            // text shown.
            m_options.nvideosize_option = combo->GetCurSel();
            return;
        }
        CControlUI *item = combo->GetItemAt(combo->GetCurSel());
        const CString text(item ? item->GetText().toQString() : QString());
        // An empty text, as when no item is selected, must not wipe the stored device.
        if (text.IsEmpty())
            return;
        if (name == QLatin1String("SelectVideoDeviceCmb")) {
            m_options.camera_id = text;
        } else if (name == QLatin1String("SelectAudioTestingInputCmb")) {
            m_options.mic_id = text;
            // A new microphone is tested at once. A new speaker only silences the running sound
            // and is heard at the next click on the test button.
            startMicTest(L"Error : Test Mic Start failed(%d) in item selected");
        } else if (name == QLatin1String("SelectAudioTestingOutputCmb")) {
            m_options.speaker_id = text;
            m_speakerPlayer->stopPlay();
        }
        return;
    }
    if (msg.sType == L"valuechanged") {
        auto *bar = progressOf(sender);
        if (!bar)
            return;
        const int value = bar->GetValue();
        // The two recording sliders change only the working copy and their label. The two beauty
        // sliders also post each value, which is the live preview that dropChanges takes back.
        if (name == QLatin1String("DataRateSlider")) {
            m_options.ndatarate = value;
            showUnitValue(L"DataRateLabel", value, 250);
        } else if (name == QLatin1String("FrameRateSlider")) {
            m_options.nframerate = value;
            showUnitValue(L"FrameRateLabel", value, 251);
        } else if (name == QLatin1String("SkinSmoothSlider")) {
            m_options.skin_smooth = value;
            setText(L"SkinSmoothLabel", QString::number(value));
            postOwner(5, LPARAM(value));
        } else if (name == QLatin1String("SkinWhiteSlider")) {
            m_options.skin_white = value & 0xFF;
            setText(L"SkinWhiteLabel", QString::number(value));
            postOwner(6, LPARAM(value));
        }
        return;
    }
    if (msg.sType == L"tabselect" && name == QLatin1String("ItemTab"))
        fillCurrentPage();
}

LRESULT CSettingWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    switch (uMsg) {
    case kShowPage:
        if (wParam == 1)
            for (const PageButton &page : kPages)
                if (page.number == int(lParam)) {
                    // Selecting the button is enough: its "selectchanged" reaches Notify, which
                    // switches the tab. A page number not in the table changes nothing.
                    if (CControlUI *c = find(page.name))
                        if (auto *option = static_cast<COptionUI *>(c->GetInterface(L"Option")))
                            option->Selected(true);
                    CenterWindow();
                }
        break;
    case WM_USER_MIC_LEVEL: {
        const bool failed = wParam == 1;
        if (!failed)
            if (CControlUI *c = find(L"MicActProgress"))
                if (auto *bar = progressOf(c))
                    bar->SetValue(int(lParam));
        // A level of 0 changes neither tip. With levels 0, 0, 12, 0 the success tip appears at 12
        // and stays during the silence after it.
        const bool success = !failed && lParam > 0;
        if (failed || success) {
            if (CControlUI *c = find(L"MicTestingTipSuccess"))
                c->SetVisible(success);
            if (CControlUI *c = find(L"MicTestingTipFailure"))
                c->SetVisible(failed);
        }
        break;
    }
    case WM_USER_SPEAKER_LEVEL:
        if (CControlUI *c = find(L"SpeakerActPorgress"))
            if (auto *bar = progressOf(c))
                bar->SetValue(int(lParam));
        break;
    case WM_TIMER:
        // Other timers belong to the base class. This one is killed at its first tick, so the
        // question appears once per test.
        if (wParam != kSpeakerTestTimer)
            return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
        ::KillTimer(m_hWnd, kSpeakerTestTimer);
        if (CControlUI *c = find(L"SpeakerTestingTips"))
            c->SetVisible(true);
        break;
    case 2024:
        break;
    default:
        return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    bHandled = TRUE;
    return 0;
}

void CSettingWnd::OnFinalMessage(HWND hWnd)
{
    // The device property sheet this window opened: another program's stays.
    if (const HWND properties = win32::findOwnWindow(QStringLiteral("#32770"), QStringLiteral("Properties")))
        ::SendMessageW(properties, WM_CLOSE, 0, 0);
    WindowImplBase::OnFinalMessage(hWnd);
    // Also destroys the recorder and the player, so the base call has to come first and nothing
    // may follow.
    delete this;
}

LRESULT CSettingWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

// Opens the settings at a page, reusing a window that is already open; the owner and the device
// source then have no effect and only the page changes. Returns 0 if the window could not be made,
// in which case the dialog object is already deleted.
HWND showSettingPage(HWND owner, int pageNumber, CSettingWnd::DeviceSource devices)
{
    // This client's settings window, never that of another client on the machine.
    HWND window = win32::findOwnWindow(QStringLiteral("__tqv3SettingWnd__"), QStringLiteral("SettingWnd"));
    if (!window) {
        auto *dialog = new CSettingWnd(std::move(devices)); // deletes itself with its window
        window = DuiLib::CWindowWnd::CreateOrDelete(dialog, owner, L"SettingWnd", 0x96C80000,
                                                    DWORD(win32::WS_EX_TOPMOST));
        if (!window)
            return 0;
    }
    ::PostMessageW(window, CSettingWnd::kShowPage, 1, LPARAM(pageNumber));
    return window;
}

} // namespace tessaly
