// Local recording, alike in the classic and teacher windows: the record box, the frame over the
// work area, the filled recording record, the sound switches, the elapsed time, the stop and its
// folder tip.
#include "MainWndBase.h"
#include "RecorderCalls.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CCaptureWndTIP.h"
#include "dialogs/CTQMessageBox.h"
#include "dialogs/ChooseRecorderWnd.h"

#include "duilib/UICommonControls.h"
#include "win/Monitor.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <algorithm>

namespace tessaly {

namespace {

// The option's index picks an entry of the table below directly, so the order of its entries
// matters, and recordingParam's upper bound of 3 must follow its length.
struct OutputSize
{
    int width;
    int height;
};
// By the options' size index; 2 is 1080 by 720 as the recorder has always been told.
constexpr OutputSize kOutputSizes[] = {{640, 480}, {800, 600}, {1080, 720}, {1920, 1080}};

// Deselects without a notification, so a start that was refused does not run stopRecording through
// the box's handler.
void clearRecordBox(DuiLib::COptionUI *box)
{
    box->Selected(false, false);
    box->SetText(L"");
}

} // namespace

// Adds the separator only where it is missing, so a folder stored either way gives the same path;
// an empty folder becomes "/".
QString MainWndBase::folderWithSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The time goes down to the second, so two starts within one second in the same folder get the
// same name.
CString MainWndBase::recordingFileName(const CString &folder, const QDateTime &at)
{
    CString name;
    // The folder is a path of this system, whose separator is '/', not the Windows '\\'.
    name.Format(L"%s%d-%02d-%02d_%02d-%02d-%02d.wmv", folderWithSeparator(folder.toQString()).toStdWString().c_str(),
                at.date().year(), at.date().month(),
                at.date().day(), at.time().hour(), at.time().minute(), at.time().second());
    return name;
}

// Works only from its arguments and touches no window or recorder. Frame rate, bit rate, output
// size and cursor come from the options, the captured size from the work area less the frame's
// border.
_RecParam MainWndBase::recordingParam(const RECT &workArea, int border, const OptionInfo &options, HWND frame,
                                   const CString &file)
{
    _RecParam param;
    param.nFrameRate = options.nframerate;
    param.nVideoBitRate = options.ndatarate;
    // Cut to 259 UTF-16 units before the copy; std::copy itself writes no terminator.
    const std::u16string path = file.toQString().left(259).toStdU16String();
    std::copy(path.begin(), path.end(), param.szFileName);
    param.nReserved1 = 6;
    param.hWnds[0] = std::uint32_t(frame);
    param.nWndCount = 1;
    // The border goes off both sides, then the integer division rounds down to a multiple of 4: a
    // work area 1366 wide with a border of 4 leaves 1358, which becomes 1356.
    param.nCapWidth = (workArea.right - border - workArea.left - border) / 4 * 4;
    param.nCapHeight = (workArea.bottom - border - border - workArea.top) / 4 * 4;
    param.nCropLeft = param.nCropTop = param.nCropRight = param.nCropBottom = border;
    // An index outside the table leaves both output fields as _RecParam set them.
    if (options.nvideosize_option >= 0 && options.nvideosize_option <= 3) {
        param.nOutWidth = kOutputSizes[options.nvideosize_option].width;
        param.nOutHeight = kOutputSizes[options.nvideosize_option].height;
    }
    param.nReserved2 = 64;
    param.nCapRate = 5;
    param.nAudioMode = 4;
    param.bCursor = options.recordcursor;
    return param;
}

bool MainWndBase::onRecordCheck(DuiLib::COptionUI *box)
{
    return box->IsSelected() ? startRecording(box) : stopRecording(box);
}

// Runs in a fixed order: refusals, maximised window, frame, then the recorder, since the capture
// size depends on the work area and the frame's border. A refusal or a failed frame returns false;
// a recorder that fails to start still returns true, with the box already cleared.
bool MainWndBase::startRecording(DuiLib::COptionUI *box)
{
    CGlobalContext *context = CGlobalContext::instance();
    const RecorderCalls &recorder = RecorderCalls::current();
    win32::OsVersionInfo version;
    // A failed version query counts as an old system. The refusal also needs a filled language
    // table, as its message has no fallback text.
    const bool oldSystem = !win32::GetVersionExW(&version) || version.majorVersion < 6;
    if (oldSystem && !context->languageTable().isEmpty()) {
        showMessageBox(languageText(157, L""), languageText(112, L"Prompt"));
        clearRecordBox(box);
        return false;
    }
    box->SetText(L"00:00:00");
    box->SetTextPadding(RECT{28, 0, 0, 0});
    // A hidden or already maximised window skips the question; any answer but OK gives up before
    // anything is created.
    if (::IsWindowVisible(m_hWnd) && !::IsZoomed(m_hWnd)) {
        const UINT answer = showTQMessageBox(m_hWnd, languageText(118, L"").toQString(),
                                             languageText(112, L"Prompt").toQString(), 1);
        if (answer != IDOK) {
            clearRecordBox(box);
            return false;
        }
        // Through the system command, so the frame's size buttons follow the new state.
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        QThread::msleep(50);
    }

    // The nearest monitor is taken even when the window lies outside all of them, and rcWork
    // leaves out the taskbar.
    HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(monitor, &info);
    const RECT work = info.rcWork;
    // A frame still open is reused and only moved to the current work area.
    if (!m_recordFrame || !::IsWindow(m_recordFrame->GetHWND())) {
        // Deletes itself when it is closed.
        m_recordFrame = new ChooseRecorderWnd;
        if (!DuiLib::CWindowWnd::CreateOrDelete(m_recordFrame, 0, L"ChooseRecorderWnd",
                                                WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS,
                                                win32::WS_EX_TOPMOST | win32::WS_EX_TOOLWINDOW)) {
            m_recordFrame = nullptr;
            CLogger::instance().logf(L"Error : create the recording frame window failed");
            clearRecordBox(box);
            return false;
        }
    }
    win32::MoveWindow(m_recordFrame->GetHWND(), work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
    const int border = m_recordFrame->borderWidth();

    const OptionInfo options = context->options();
    QDir().mkpath(options.recordpath.toQString());
    const CString file = recordingFileName(options.recordpath, QDateTime::currentDateTime());
    _RecParam param = recordingParam(work, border, options, m_recordFrame->GetHWND(), file);

    // Stored before the start, because the sound setters below do nothing while m_hRecorder is
    // null.
    m_hRecorder = recorder.create();
    const int result = recorder.start(m_hRecorder, 1, param);
    if (result > 0) {
        if (stageWantsSpeakerSound() || m_bSharingScreen)
            setRecorderSpeakerAudio(true);
        // Switched off directly here, since setRecorderMicAudio would ignore the call for roles
        // other than teacher and 5.
        if (recordsSpeakerSoundAlways())
            recorder.recMicAudio(m_hRecorder, 0);
        else
            setRecorderMicAudio(m_bMicOn);
        // The box already shows 00:00:00, and each tick adds one before it writes, so the first
        // tick shows 00:00:01.
        m_recordSeconds = 0;
        startTimer(RecordClockTimer, 1000);
        m_flags |= RecordingFlag;
        // The capture size is fixed once recording starts, so the window has to stay maximised
        // until stopRecording enables the buttons again.
        for (const wchar_t *name : {L"restorebtn", L"maxbtn"})
            if (DuiLib::CControlUI *c = control(name))
                c->SetEnabled(false);
        box->SetToolTip(languageText(82, L""));
        CLogger::instance().logf(L"Infor : recording to %s", file.GetString());
        return true;
    }
    // A recorder that did not start is destroyed at once, so none is left behind.
    if (m_hRecorder)
        recorder.destroy(m_hRecorder);
    m_hRecorder = nullptr;
    ::PostMessageW(m_hWnd, 2033, 2, LPARAM(result));
    clearRecordBox(box);
    box->SetToolTip(languageText(40, L""));
    closeRecordFrame();
    CLogger::instance().logf(L"Error : Recorder_Start failed (%d)", result);
    return true;
}

HWND MainWndBase::recordFrameWindow() const
{
    return m_recordFrame && ::IsWindow(m_recordFrame->GetHWND()) ? m_recordFrame->GetHWND() : HWND(0);
}

// Can be called with no frame open; the pointer is dropped in either case, so the next start makes
// a new frame.
void MainWndBase::closeRecordFrame()
{
    if (m_recordFrame && ::IsWindow(m_recordFrame->GetHWND()))
        m_recordFrame->Close();
    m_recordFrame = nullptr;
}

// Can be repeated: onClassOver calls it after stopRecording may have done so already. The clock
// stops even when there is no recorder.
void MainWndBase::destroyRecorder()
{
    if (m_hRecorder)
        RecorderCalls::current().destroy(m_hRecorder);
    m_hRecorder = nullptr;
    stopTimer(RecordClockTimer);
}

// The recording is fully ended and the controls restored before the tip is considered, so both
// early returns below skip only the tip.
bool MainWndBase::stopRecording(DuiLib::COptionUI *box)
{
    closeRecordFrame();
    destroyRecorder();
    m_flags &= ~RecordingFlag;
    for (const wchar_t *name : {L"restorebtn", L"maxbtn", L"minbtn"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetEnabled(true);
    box->SetToolTip(languageText(40, L""));
    box->SetText(L"");
    // A hidden or minimised window gets no tip.
    if (!::IsWindowVisible(m_hWnd) || ::IsIconic(m_hWnd))
        return true;
    CGlobalContext *context = CGlobalContext::instance();
    if (recordTipNeedsLanguage() && context->languageTable().isEmpty()) {
        // Made and placed, but with no text to give it the tip stays hidden.
        ensureCaptureTip();
        return false;
    }
    // The link names the folder with this system's separator.
    showCaptureTip(languageText(359, L""), folderWithSeparator(context->options().recordpath.toQString()), 0xff363c42);
    return true;
}

// Deselecting with the notification on leads through onRecordCheck to stopRecording. The last call
// covers a box that is missing or not selected while a recorder still exists.
void MainWndBase::onClassOver()
{
    // The box's own handler ends the recording, also one whose recorder has already gone.
    if (auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck")); box && box->IsSelected())
        box->Selected(false, true);
    destroyRecorder();
}

// For other roles, or with no recorder, the switch is ignored; startRecording passes the current
// m_bMicOn, so a change made before the recording is not lost.
void MainWndBase::setRecorderMicAudio(bool on)
{
    const int role = CGlobalContext::instance()->userRole();
    if (m_hRecorder && (isTeacherRole(role) || role == 5))
        RecorderCalls::current().recMicAudio(m_hRecorder, on ? 1 : 0);
}

// Role 5 needs the speaker sound while the teacher runs the class (state 2), and the teacher while
// the assistant runs it (state 5); in both cases the class is heard from the other side. Speakers
// on stage call for it in any state.
bool MainWndBase::stageWantsSpeakerSound() const
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    return recordsSpeakerSoundAlways() || (state == 2 && role == 5)
           || (state == 5 && isTeacherRole(role)) || speakersOnStage();
}

// Unlike the microphone switch this has no role check, so callers decide, as startRecording does
// with stageWantsSpeakerSound.
void MainWndBase::setRecorderSpeakerAudio(bool on)
{
    if (m_hRecorder)
        RecorderCalls::current().recSpeakerAudio(m_hRecorder, on ? 1 : 0);
}

// Counts timer ticks rather than reading a clock, so late or missed ticks make the shown time fall
// behind. 3725 ticks give 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as 01:02:05; hours do
// not wrap. The count goes on even when the box is not found.
void MainWndBase::recordClockTick()
{
    ++m_recordSeconds;
    if (auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck"))) {
        CString text;
        text.Format(L"%02d:%02d:%02d", int(m_recordSeconds / 3600), int(m_recordSeconds / 60 % 60),
                    int(m_recordSeconds % 60));
        box->SetText(text);
        box->SetTextPadding(RECT{28, 0, 0, 0});
    }
}

} // namespace tessaly
