// The screen shares, the shared video and the devices as the classic and teacher windows have
// them alike: the picker, the own share with the compact strip and the drawing program, a sharer's
// sub stream in the share view, the covered share target, the network warning, the capture tip,
// and the settings window's and volume popup's device choices.
#include "MainWndBase.h"
#include "MainWndDevices.h"
#include "MainWndSpeakers.h"
#include "ScreenshotWriter.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"

#include "controls/CWinContainerUI.h"
#include "dialogs/CCaptureWndTIP.h"
#include "dialogs/CVideoStreamWnd.h"
#include "dialogs/UiShareSelect.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"


#include <memory>
#include <string>

namespace tessaly {

namespace {

constexpr std::uint8_t ScreenShareBit = 0x04;
constexpr DWORD QualityWarningGapMs = 60000;

// "Screen1" to "Screen5" are shown as the display's number; a window by its own name.
CString shareDisplayName(const char *sourceName)
{
    const QString name = QString::fromUtf8(sourceName ? sourceName : "");
    if (name.size() == 7 && name.startsWith(QLatin1String("Screen")) && name[6] >= QLatin1Char('1') &&
        name[6] <= QLatin1Char('5'))
        return CString(QStringLiteral("显示器-%1").arg(name[6]));
    return CString(name);
}

} // namespace

bool MainWndBase::publishMode() const
{
    return CGlobalContext::instance()->roomInfo().publishMode != 0;
}

void MainWndBase::informLiveChanged(int kind, int value, bool wait)
{
    CLogger::instance().logf(L"Infor : InformLiveChanged(%d, %d)", kind, value);
    if (wait)
        ::SendMessageW(m_hWnd, 2030, WPARAM(kind), LPARAM(value));
    else
        ::PostMessageW(m_hWnd, 2030, WPARAM(kind), LPARAM(value));
}

bool MainWndBase::pickShareSource(bool asSpeaker)
{
    // A speaker's share is his role (133), not the room's: the room hears nothing of it here.
    if (!asSpeaker)
        informLiveChanged(4, 1, false);
    UiShareSelect picker(false, [] { return TRTCCloudCore::instance()->screenCaptureSources(); });
    if (picker.Create(m_hWnd, L"选择分享内容", 0x96C80000, 0)) {
        picker.CenterWindow();
        if (picker.ShowModal() == IDOK) {
            TRTCScreenCaptureSourceInfo source;
            picker.selectedSource(source);
            if (source.sourceName) {
                startOwnShare(source, picker.systemAudioAllowed(), asSpeaker);
                return true;
            }
        }
    }
    if (!asSpeaker)
        informLiveChanged(4, 0, false);
    return false;
}

void MainWndBase::startOwnShare(const TRTCScreenCaptureSourceInfo &source, bool withSound, bool asSpeaker)
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    core->stopScreenCapture();
    // Set here for a speaker's share too: the role-change handlers tell his running share by it.
    m_liveState[0] |= ScreenShareBit;
    onShareStarting(source, asSpeaker);
    const RECT whole{0, 0, 0, 0};
    // The own share highlights a window source only; a speaker's share highlights any source.
    core->selectScreenCaptureTarget(source, whole, true, asSpeaker || source.type != 1);
    const VideoEncodeSettings &settings = context->screenShareSettings();
    if (trtc::ITRTCCloud *engine = core->cloud())
        engine->setSubStreamEncoderParam(encoderParam(settings));
    if (withSound) {
        m_bSharingScreen = true;
        setRecorderSpeakerAudio(true);
        if (trtc::ITRTCCloud *engine = core->cloud())
            engine->startSystemAudioLoopback(nullptr);
    }
    CLogger::instance().logf(L"Info : 分辨率%d, enableAdjust=%d, mode = %d", int(settings.resolution),
                             int(settings.adjustResolution), int(settings.resolutionMode));
    // The presenter's share is the published main stream; a speaker's goes on his sub stream,
    // where the others' share views look for it.
    TRTCVideoEncParam param = encoderParam(settings);
    core->startScreenCapture(TXView(0), publishMode() && !asSpeaker ? TRTCVideoStreamTypeBig : TRTCVideoStreamTypeSub,
                             &param);
    m_shareViewText = CString(L"正在共享") + shareDisplayName(source.sourceName);
    // The share view takes the document area and names what is shared.
    showDocInMain(false);
    if (hostShareView())
        shareVideoWindow()->setShareText(m_shareViewText.toQString());
    if (auto *check = control(L"ScreenShareCheck"))
        check->SetToolTip(languageText(401, L""));
    if (DuiLib::CControlUI *small = control(L"smallwindowbtn"))
        small->SetVisible(true);
    // A screen gets the drawing program over it; a window does not. Without it the share goes on.
    if (source.type == 1)
        m_drawingProgram.ensureRunning();
    showStudentMonitor(false);
    setCompactMode(true, false, true);
}

// Runs with or without a language table: a share that is running must always be able to stop.
void MainWndBase::stopOwnShare()
{
    CLogger::instance().write(L"Infor : on close share screen");
    CGlobalContext *context = CGlobalContext::instance();
    const bool roomShare = !isStudentRole(context->userRole());
    // A speaker's share was his role (133; no role 9 exists, speak choice 9 is 133): ending it puts
    // him back among the listeners.
    if (context->userRole() == 133) {
        UserInfo self = context->userInfo();
        self.role = 1;
        m_protocol->changeRole(&self);
    }
    m_liveState[0] &= std::uint8_t(~ScreenShareBit);
    endShareCapture();
    const int role = context->userRole();
    if (isTeacherRole(role) || role == 5) {
        if (auto *check = control(L"ScreenShareCheck"))
            check->SetToolTip(languageText(400, L""));
    }
    m_shareViewText.Empty();
    // Whatever the role: a speaker's own view would stay over the documents until his role change came back.
    hideShareView();
    if (isTeacherRole(role) || role == 5)
        showDocInMain(true);
    win32::ShowWindow(m_hWnd, SW_SHOW);
    if (m_flags & RecordingFlag) {
        // A recording keeps the window maximised and its size buttons off.
        win32::ShowWindow(m_hWnd, SW_MAXIMIZE);
        for (const wchar_t *name : {L"restorebtn", L"maxbtn"})
            if (DuiLib::CControlUI *c = control(name))
                c->SetEnabled(false);
    }
    reshowAfterShare();
    // A speaker's share was announced by his role, not to the room, so its end is not either.
    if (roomShare)
        informLiveChanged(4, 0, true);
    // Last, with the window shown again: the document capture needs a visible window.
    onShareStopped();
}

void MainWndBase::reshowAfterShare()
{
    if (const HWND tip = startClassTip())
        win32::ShowWindow(tip, SW_SHOWNOACTIVATE);
}

void MainWndBase::endShareCapture()
{
    m_bSharingScreen = false;
    // Only the share's own sound goes: speakers on the stage would be silent in the recording
    // until the next change of the stage.
    if (!stageWantsSpeakerSound())
        setRecorderSpeakerAudio(false);
    m_drawingProgram.end();
    if (DuiLib::CControlUI *small = control(L"smallwindowbtn"))
        small->SetVisible(false);
    if (m_compactStrip.on())
        setCompactMode(false, false, true);
    TRTCCloudCore::instance()->stopScreenCapture();
    if (trtc::ITRTCCloud *engine = TRTCCloudCore::instance()->cloud())
        engine->stopSystemAudioLoopback();
}

void MainWndBase::setCompactMode(bool on, bool wide, bool move)
{
    // A strip already so wide stays where the user dragged it.
    if (on && m_compactStrip.on() && m_compactStrip.wide() == wide)
        return;
    if (on)
        m_compactStrip.enter(m_hWnd, m_PaintManager, wide, move);
    else
        m_compactStrip.leave(m_hWnd, m_PaintManager);
}

bool MainWndBase::mayShowSubStream(std::uint32_t userId) const
{
    if (!userId)
        return false;
    if (userId == screenSharer())
        return true;
    const UserInfo *member = m_members.find(userId);
    if (!member)
        return false;
    return speakroles::runsClass(member->role, int(CGlobalContext::instance()->roomState()));
}

void MainWndBase::showShareView(std::uint32_t userId)
{
    m_shareViewUser = userId;
    // The share takes the document area from the documents.
    showDocInMain(false);
    hostShareView();
    TRTCCloudCore::instance()->startRemoteView(userId, TRTCVideoStreamTypeSub, sdkView(m_shareVideoHwnd));
}

void MainWndBase::hideShareView()
{
    if (m_shareViewUser)
        TRTCCloudCore::instance()->stopRemoteView(m_shareViewUser, TRTCVideoStreamTypeSub);
    m_shareViewUser = 0;
    if (CVideoStreamWnd *share = shareVideoWindow()) {
        share->setShareText(QString());
        win32::ShowWindow(share->GetHWND(), SW_HIDE);
    }
}

void MainWndBase::onUserSubStream(WPARAM wParam, LPARAM lParam)
{
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(wParam));
    if (!text || !CGlobalContext::instance()->userId())
        return;
    bool ok = false;
    const std::uint32_t userId = QString::fromStdString(*text).toUInt(&ok);
    if (!ok) {
        CLogger::instance().logf(L"Warning : sub stream of user \"%s\" dropped", CString(text->c_str()).GetString());
        return;
    }
    if (!lParam) {
        // His stream gone, the view he filled goes too: it would keep his last frame over the documents.
        if (userId == m_shareViewUser)
            hideShareView();
        return;
    }
    // Only the one running the class or the speaker whose share is on may fill the share view.
    if (!mayShowSubStream(userId)) {
        CLogger::instance().logf(L"Warning : sub stream of user %u is not the shown share, dropped", userId);
        return;
    }
    showShareView(userId);
}

void MainWndBase::onScreenShareReset(WPARAM wParam, LPARAM)
{
    if (wParam != 1)
        return;
    win32::ShowWindow(m_hWnd, SW_SHOW);
    hideShareView();
    // Unticked with its notification: the own share's capture stops with it.
    if (auto *share = dynamic_cast<DuiLib::COptionUI *>(control(L"ScreenShareCheck")))
        if (share->IsSelected())
            share->Selected(false);
    ::PostMessageW(m_hWnd, 2030, 4, 0);
}

void MainWndBase::onScreenCaptureCovered(WPARAM, LPARAM)
{
    showMessageBox(CString(L"屏幕分享的窗口被遮挡或者关掉了"), CString(L"警告"));
    showScreenShare();
}

void MainWndBase::onNetworkQuality(WPARAM wParam, LPARAM lParam)
{
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(wParam));
    if (!text)
        return;
    bool ok = false;
    const std::uint32_t userId = QString::fromStdString(*text).toUInt(&ok);
    if (!ok || userId != CGlobalContext::instance()->userId() || lParam <= 4)
        return;
    // The gap counts from tick 0 too: no tip before the clock has passed its first minute.
    const DWORD now = ::GetTickCount();
    if (now - m_qualityWarnedAt < QualityWarningGapMs)
        return;
    m_qualityWarnedAt = now;
    const CString warning = languageText(953, L"Net quality is so bad");
    CLogger::instance().logf(L"%s", warning.GetString());
    // Only while the camera or a share is on the air, over whatever the document area shows.
    const bool sending = (m_liveState[0] & ScreenShareBit) || m_liveState[16] >= 64;
    const CWinContainerUI *area = documentArea();
    const HWND hosted = area ? area->window() : HWND(0);
    if (sending && hosted && ::IsWindowVisible(hosted) && !::IsIconic(m_hWnd))
        showCaptureTip(warning, QString(), 0xFFFE4D4D);
}

bool MainWndBase::ensureCaptureTip()
{
    if (::IsWindow(m_captureTipWindow))
        return true;
    auto *tip = new CCaptureWndTIP; // deletes itself with its window
    if (!DuiLib::CWindowWnd::CreateOrDelete(tip, m_hWnd, L"CapTipWnd", 0x90000000, 0x00000008)) {
        return false;
    }
    m_captureTip = tip;
    m_captureTipWindow = tip->GetHWND();
    win32::ShowWindow(m_captureTipWindow, SW_HIDE);
    placeCaptureTip();
    return true;
}

void MainWndBase::showCaptureTip(const CString &text, const QString &link, DWORD colour)
{
    CLogger::instance().logf(L"Infor : capture tip: %s %s", text.GetString(), link.toStdWString().c_str());
    if (!ensureCaptureTip())
        return;
    m_captureTip->setBackColor(colour);
    m_captureTip->setCaptureText(text.toQString(), link);
    win32::ShowWindow(m_captureTipWindow, SW_SHOWNOACTIVATE);
}

void MainWndBase::showSwitchTip(int textId, const wchar_t *fallback)
{
    if (::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd))
        showCaptureTip(languageText(textId, fallback), QString(), 0xFF363C42);
}

void MainWndBase::destroyCaptureTip()
{
    if (::IsWindow(m_captureTipWindow))
        DestroyWindow(m_captureTipWindow);
    m_captureTipWindow = 0;
    m_captureTip = nullptr;
}

int MainWndBase::openMic()
{
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    if (engine->micDevices().empty()) {
        CLogger::instance().logf(L"Error : getMicList failed ");
        return 1;
    }
    refreshOwnSpeakerWindow();
    if (trtc::ITRTCCloud *cloud = engine->cloud()) {
        // This SDK generation takes the start's quality (2) in a call of its own just before it.
        cloud->setAudioQuality(2);
        cloud->startLocalAudio();
    }
    if (m_micVolume == 0)
        m_micVolume = 80;
    engine->setMicVolume(m_micVolume);
    m_bMicOn = true;
    setRecorderMicAudio(true);
    return 0;
}

void MainWndBase::onHostSpeakCheck(bool checked)
{
    // A box ticked with no microphone tells so, as every other opener of the microphone does.
    if (!checked)
        closeMic();
    else if (openMic() == 1)
        showNotice(17);
}

void MainWndBase::closeMic()
{
    closeVolumeSlider();
    // Without an engine there is no audio to stop, but the box, slider and flag still say off.
    if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
        cloud->stopLocalAudio();
    m_bMicOn = false;
    setRecorderMicAudio(false);
}

void MainWndBase::switchSpeaker(bool on)
{
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    if (!on) {
        closeVolumeSlider();
        engine->setSpeakerVolume(0);
        return;
    }
    if (trtc::ITRTCCloud *cloud = engine->cloud())
        cloud->muteAllRemoteAudio(false);
    if (m_speakerVolume == 0)
        m_speakerVolume = 80;
    engine->setSpeakerVolume(m_speakerVolume);
}

bool MainWndBase::hasCamera() const
{
    if (!TRTCCloudCore::instance()->cameraDevices().empty())
        return true;
    CLogger::instance().logf(L"Error : getCameraList failed ");
    return false;
}

int MainWndBase::startCamera()
{
    if (!hasCamera()) {
        if (auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"VideoCheck"))) {
            check->Selected(false, false);
            // The reason is worded by the language table only.
            if (!CGlobalContext::instance()->languageTable().isEmpty())
                check->SetToolTip(languageText(402, L""));
        }
        return 1;
    }
    // One stream: the camera takes it from the published document area.
    if (publishMode())
        TRTCCloudCore::instance()->stopScreenCapture();
    TRTCCloudCore::instance()->startLocalPreview(sdkView(ownCameraTarget()));
    return 0;
}

void MainWndBase::startSpeakerVideo(std::uint32_t userId, HWND target)
{
    TRTCCloudCore *core = TRTCCloudCore::instance();
    if (trtc::ITRTCCloud *engine = core->cloud()) {
        TRTCRenderParams params;
        params.rotation = 0;
        params.fillMode = 0;
        params.mirrorType = 2;
        engine->setRemoteRenderParams(std::to_string(userId).c_str(), TRTCVideoStreamTypeBig, params);
    }
    core->startRemoteView(userId, TRTCVideoStreamTypeBig, sdkView(target));
}

void MainWndBase::onSettingChanged(WPARAM wParam, LPARAM lParam)
{
    m_flags |= MainWndDevices::applyChoice(m_PaintManager, int(wParam), int(lParam), {m_micVolume, m_speakerVolume});
}

void MainWndBase::onVolumeChanged(WPARAM wParam, LPARAM lParam)
{
    MainWndDevices::changeVolume(int(wParam), std::uint32_t(lParam), {m_micVolume, m_speakerVolume});
}

void MainWndBase::onVolumeSwitch(WPARAM wParam, LPARAM lParam)
{
    MainWndDevices::switchVolume(m_PaintManager, int(wParam), lParam != 0);
}

bool MainWndBase::takeScreenshot(bool tipNeedsLanguage)
{
    CGlobalContext *context = CGlobalContext::instance();
    RECT rect{};
    if (!context->mainWindow() || !::GetWindowRect(context->mainWindow(), &rect))
        return false;
    const QString folder = context->options().capturepath.toQString();
    const QString path = ScreenshotWriter::capture(rect, folder);
    if (path.isEmpty())
        return false;
    m_lastScreenshot = path;
    if (tipNeedsLanguage && context->languageTable().isEmpty()) {
        ensureCaptureTip();
        return true;
    }
    // The link opens the folder; it names it with this system's separator, as the recording's tip does.
    showCaptureTip(languageText(352, L""), folderWithSeparator(folder), 0xFF363C42);
    return true;
}

} // namespace tessaly
