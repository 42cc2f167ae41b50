// The classic window's screen shares: the own share through the picker with the compact strip
// and the drawing program, a speaker's share shown in place of the documents, the sub streams
// (1074) the engine offers, the camera switch, and the screenshot of "CaptureBtn".
#include "CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"

#include "ScreenshotWriter.h"

#include "dialogs/CCaptureWndTIP.h"
#include "dialogs/UiShareSelect.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QDir>

#include <memory>
#include <string>

namespace tessaly {

namespace {

constexpr std::uint8_t ScreenShareBit = 0x04;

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

bool CMainWnd::mayShowSubStream(std::uint32_t userId) const
{
    if (!userId)
        return false;
    if (userId == m_screenSharerId)
        return true;
    const UserInfo *member = m_members.find(userId);
    if (!member)
        return false;
    return speakroles::runsClass(member->role, int(CGlobalContext::instance()->roomState()));
}

void CMainWnd::showShareView(std::uint32_t userId)
{
    m_shareViewUser = userId;
    TRTCCloudCore::instance()->startRemoteView(userId, TRTCVideoStreamTypeSub, TXView(0));
}

void CMainWnd::hideShareView()
{
    if (m_shareViewUser)
        TRTCCloudCore::instance()->stopRemoteView(m_shareViewUser, TRTCVideoStreamTypeSub);
    m_shareViewUser = 0;
}

void CMainWnd::onUserSubStream(WPARAM wParam, LPARAM lParam)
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

void CMainWnd::onStudentScreenShare(bool live)
{
    CLogger::instance().logf(L"Infor : On Live Screen Share, live=%d", live ? 1 : 0);
    CGlobalContext *context = CGlobalContext::instance();
    const bool runs = speakroles::runsClass(context->userRole(), int(context->roomState()));
    if (live) {
        if (m_screenSharerId != context->userId())
            showShareView(m_screenSharerId);
        if (runs) {
            for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn", L"VideoCheck"})
                if (DuiLib::CControlUI *c = control(name))
                    c->SetEnabled(true);
            if (DuiLib::CControlUI *share = control(L"ScreenShareCheck"))
                share->SetEnabled(false);
        }
        return;
    }
    if (m_screenSharerId == context->userId() && (m_liveState[0] & ScreenShareBit)) {
        stopOwnShare();
    } else {
        CLogger::instance().write(L"Infor : on close share screen");
        endDrawingProgram();
        if (DuiLib::CControlUI *small = control(L"smallwindowbtn"))
            small->SetVisible(false);
        if (m_compactStrip.on())
            setCompactMode(false, false, true);
    }
    hideShareView();
    if (runs) {
        for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn", L"VideoCheck", L"ScreenShareCheck"})
            if (DuiLib::CControlUI *c = control(name))
                c->SetEnabled(true);
    }
}

void CMainWnd::setCompactMode(bool on, bool wide, bool move)
{
    if (on)
        m_compactStrip.enter(m_hWnd, m_PaintManager, wide, move);
    else
        m_compactStrip.leave(m_hWnd, m_PaintManager);
}

void CMainWnd::endDrawingProgram()
{
    m_drawingProgram.end();
}

void CMainWnd::informLiveChanged(int kind, int value, bool wait)
{
    CLogger::instance().logf(L"Infor : InformLiveChanged(%d, %d)", kind, value);
    if (wait)
        ::SendMessageW(m_hWnd, 2030, WPARAM(kind), LPARAM(value));
    else
        ::PostMessageW(m_hWnd, 2030, WPARAM(kind), LPARAM(value));
}

bool CMainWnd::pickShareSource(bool asSpeaker)
{
    informLiveChanged(4, 1, false);
    UiShareSelect picker(false, [] { return TRTCCloudCore::instance()->screenCaptureSources(); });
    if (picker.Create(m_hWnd, L"选择分享内容", 0x80000000, 0)) {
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
    informLiveChanged(4, 0, false);
    return false;
}

void CMainWnd::onScreenShareCheck(bool checked)
{
    if (!checked) {
        stopOwnShare();
        return;
    }
    // In publish mode one stream carries either the camera or the share.
    auto *video = dynamic_cast<DuiLib::COptionUI *>(control(L"VideoCheck"));
    if (publishMode() && video && video->IsSelected()) {
        video->Selected(false, false);
        onVideoCheck(false);
        showSwitchTip(362, L"摄像头已关闭，正在共享屏幕");
    }
    if (!pickShareSource(false))
        selectQuietly(L"ScreenShareCheck", false);
}

bool CMainWnd::publishMode() const
{
    return CGlobalContext::instance()->roomInfo().publishMode != 0;
}

void CMainWnd::showCaptureTip(const CString &text, const QString &link, DWORD colour)
{
    CLogger::instance().logf(L"Infor : capture tip: %s %s", text.GetString(), link.toStdWString().c_str());
    if (!::IsWindow(m_captureTipWindow)) {
        auto *tip = new CCaptureWndTIP; // deletes itself with its window
        if (!tip->Create(m_hWnd, L"CapTipWnd", 0x90000000, 0x00000008)) {
            delete tip;
            return;
        }
        m_captureTip = tip;
        m_captureTipWindow = tip->GetHWND();
    }
    m_captureTip->setBackColor(colour);
    m_captureTip->setCaptureText(text.toQString(), link);
    win32::ShowWindow(m_captureTipWindow, SW_SHOWNOACTIVATE);
}

void CMainWnd::showSwitchTip(int textId, const wchar_t *fallback)
{
    if (::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd))
        showCaptureTip(languageText(textId, fallback), QString(), 0xFF363C42);
}

void CMainWnd::startSpeakerScreenShare(bool on)
{
    if (on) {
        pickShareSource(true);
        return;
    }
    stopOwnShare();
}

void CMainWnd::onScreenCaptureCovered(WPARAM, LPARAM)
{
    showMessageBox(CString(L"屏幕分享的窗口被遮挡或者关掉了"), CString(L"警告"));
}

void CMainWnd::startOwnShare(const TRTCScreenCaptureSourceInfo &source, bool withSound, bool asSpeaker)
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    core->stopScreenCapture();
    m_liveState[0] |= ScreenShareBit;
    const RECT whole{0, 0, 0, 0};
    core->selectScreenCaptureTarget(source, whole, true, source.type != 1);
    const VideoEncodeSettings &settings = context->screenShareSettings();
    if (trtc::ITRTCCloud *engine = core->cloud())
        engine->setSubStreamEncoderParam(encoderParam(settings));
    CLogger::instance().logf(L"Info : 分辨率%d, enableAdjust=%d, mode = %d", int(settings.resolution),
                             int(settings.adjustResolution), int(settings.resolutionMode));
    if (withSound) {
        m_sharingScreen = true;
        if (trtc::ITRTCCloud *engine = core->cloud())
            engine->startSystemAudioLoopback(nullptr);
    }
    const bool publishMode = context->roomInfo().publishMode != 0;
    core->startScreenCapture(TXView(0), publishMode ? TRTCVideoStreamTypeBig : TRTCVideoStreamTypeSub, nullptr);
    if (!asSpeaker)
        m_screenShareMode = 1;
    m_shareViewText = CString(L"正在共享") + shareDisplayName(source.sourceName);
    if (auto *check = control(L"ScreenShareCheck"))
        check->SetToolTip(languageText(401, L"停止共享"));
    if (DuiLib::CControlUI *small = control(L"smallwindowbtn"))
        small->SetVisible(true);
    // A screen gets the drawing program over it; a window does not. Without it the share goes on.
    if (source.type == 1)
        m_drawingProgram.ensureRunning();
    showStudentMonitor(false);
    setCompactMode(true, false, true);
}

void CMainWnd::stopOwnShare()
{
    CLogger::instance().write(L"Infor : on close share screen");
    m_sharingScreen = false;
    m_liveState[0] &= std::uint8_t(~ScreenShareBit);
    endDrawingProgram();
    if (DuiLib::CControlUI *small = control(L"smallwindowbtn"))
        small->SetVisible(false);
    if (m_compactStrip.on())
        setCompactMode(false, false, true);
    TRTCCloudCore::instance()->stopScreenCapture();
    if (trtc::ITRTCCloud *engine = TRTCCloudCore::instance()->cloud())
        engine->stopSystemAudioLoopback();
    const int role = CGlobalContext::instance()->userRole();
    if (speakroles::isTeacher(role) || role == 5) {
        if (auto *check = control(L"ScreenShareCheck"))
            check->SetToolTip(languageText(400, L"共享屏幕"));
    }
    m_shareViewText.Empty();
    if (m_screenShareMode == 1)
        m_screenShareMode = 0;
    win32::ShowWindow(m_hWnd, SW_SHOW);
    if (m_flags & RecordingFlag) {
        // A recording keeps the window maximised and its size buttons off.
        win32::ShowWindow(m_hWnd, SW_MAXIMIZE);
        for (const wchar_t *name : {L"restorebtn", L"maxbtn"})
            if (DuiLib::CControlUI *c = control(name))
                c->SetEnabled(false);
    }
    informLiveChanged(4, 0, true);
}

void CMainWnd::onVideoCheck(bool checked)
{
    if (!checked) {
        TRTCCloudCore::instance()->stopLocalPreview();
        // The presenter video closes.
        ::SendMessageW(m_hWnd, 2028, 1, 0);
        return;
    }
    auto *share = dynamic_cast<DuiLib::COptionUI *>(control(L"ScreenShareCheck"));
    if (publishMode() && share && share->IsSelected()) {
        share->Selected(false, false);
        onScreenShareCheck(false);
        showSwitchTip(363, L"屏幕共享已关闭，正在使用摄像头");
    }
    if (startCamera() == 1)
        showNotice(6);
}

bool CMainWnd::takeScreenshot()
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
    // The link opens the folder.
    showCaptureTip(languageText(352, L"截图已保存到"), QDir::toNativeSeparators(folder) + QDir::separator(), 0xFF363C42);
    return true;
}

bool CMainWnd::onShareClick(const CString &name)
{
    if (name == L"CaptureBtn") {
        takeScreenshot();
        return true;
    }
    if (name == L"smallwindowbtn" || name == L"restorewindowbtn") {
        showStudentMonitor(false);
        setCompactMode(name == L"smallwindowbtn", m_compactStrip.wide(), true);
        return true;
    }
    return false;
}

} // namespace tessaly
