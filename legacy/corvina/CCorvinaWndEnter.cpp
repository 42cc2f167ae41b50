// Entering a class: older rooms start the legacy client with its key list, newer ones open the
// main client's launch URL.
#include "CCorvinaWnd.h"

#include "CLauncherConfig.h"
#include "CLocalStore.h"
#include "CProtocolWnd.h"
#include "CTQLiveClassItemUI.h"
#include "ClassEntryCommand.h"
#include "CourseRequests.h"
#include "LauncherUtils.h"
#include "WebRequest.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "win/MessageBox.h"
#include "win32/LastError.h"
#include "win32/process/Process.h"
#include "win32/shell/Shell.h"

#include <QDate>

#include <system_error>
#include <thread>

namespace corvina {

using namespace DuiLib;
using tessaly::CLogger;

namespace {

// The launcher does not wait for the client it started, but collects its exit status once it
// ends, so that no zombie of it stays behind while the launcher runs.
void reapWhenEnded(qint64 pid)
{
    try {
        std::thread([pid] { win32::waitForProcess(pid, INFINITE); }).detach();
    } catch (const std::system_error &error) {
        CLogger::instance().logf(L"Error : cannot watch the started client, code(%d)", error.code().value());
    }
}

std::wstring today()
{
    const QDate date = QDate::currentDate();
    return mfc::formatWindows(L"%4d-%2d-%2d", date.year(), date.month(), date.day());
}

// Whether a stored "%4d-%2d-%2d" date is before today.
bool beforeToday(const std::wstring &stored)
{
    auto number = [&](size_t at, size_t count) {
        return int(std::wcstol(stored.substr(std::min(at, stored.size()), count).c_str(), nullptr, 10));
    };
    const QDate now = QDate::currentDate();
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y != now.year())
        return y < now.year();
    if (m != now.month())
        return m < now.month();
    return d < now.day();
}

} // namespace

bool CCorvinaWnd::enterClass(CControlUI *control)
{
    auto *row = control ? static_cast<CTQLiveClassItemUI *>(control->GetInterface(L"TQLiveClassItem")) : nullptr;
    if (!row || !row->record())
        return false;
    // Entered from a copy: the row keeps the user's own account, so that a second entry does not
    // lose the avatar.
    LiveCourseRecord record = *row->record();
    return enter(record, false);
}

bool CCorvinaWnd::enterClassFromSignUp(LiveCourseRecord record)
{
    return enter(record, true);
}

bool CCorvinaWnd::enter(LiveCourseRecord &record, bool fromSignUp)
{
    if (record.roomType == 6)
        record.roomType = 3;
    if (record.roomType <= 3)
        return startLegacyClient(record, fromSignUp);
    if (record.roomType == 4 || record.roomType == 5 || record.roomType == 7)
        return openMainClient(record, fromSignUp);
    CLogger::instance().logf(L"room type is wrong :%d", int(record.roomType));
    return false;
}

bool CCorvinaWnd::startLegacyClient(LiveCourseRecord &record, bool fromSignUp)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CLocalStore *store = CLocalStore::instance();
    const std::wstring day = today();
    std::wstring stored;
    const bool prompt = !store->agreementDate(record.teacherId, stored) || beforeToday(stored);
    if (record.teacherId == record.userId && !getTeacherRewardAuthentication(record.teacherId) && prompt) {
        auto *window = new CProtocolWnd;
        UINT answer = UINT(-1); // what ShowModal gives for a window that is not there
        if (DuiLib::CWindowWnd::CreateOrDelete(window, m_hWnd, L"ChooseSpeakWnd", 0x80000000, 0)) {
            window->CenterWindow();
            answer = window->ShowModal();
        }
        if (answer == 6) {
            if (setTeacherRewardAuthentication(record.classTimeId, record.teacherId))
                store->saveAgreementDate(record.teacherId, day);
        } else if (!fromSignUp) {
            store->saveAgreementDate(record.teacherId, day);
        }
    }
    const std::wstring logged = legacyKeyList(record, std::wstring(), true);
    if (fromSignUp) {
        CLogger::instance().logf(L"Infor : Enter class, strParam(%s)", logged.c_str());
        CLogger::instance().logf(L"Infor : Enter class, roomtype(%d)", int(record.roomType));
    } else {
        CLogger::instance().logf(L"Infor : Enter class from control, strParam(%s)", logged.c_str());
    }
    const std::wstring list = legacyKeyList(record, tqussFromCookie(config->cookie));
    const QString program = win32::companionProgramPath("tessaly");
    const QString head = "\"" + program + "\" Rodaduri://";
    const QString commandLine = head + QString::fromStdWString(tessaly::encodeBase64Utf8(list));
    qint64 pid = 0;
    if (program.isEmpty() || !win32::startProcess(program, commandLine, &pid)) {
        CLogger::instance().logf(L"Error : start Tessaly program failed, code(%lu), path(%s), command(%s)",
                                 (unsigned long)win32::GetLastError(), program.toStdWString().c_str(),
                                 head.toStdWString().c_str());
        return false;
    }
    reapWhenEnded(pid);
    CLogger::instance().logf(fromSignUp ? L"Infor : create process, path=%s, ret=%d"
                                        : L"Infor : create process from control, path=%s, ret=%d",
                             program.toStdWString().c_str(), 1);
    CString report;
    // The account name goes percent-encoded: a name with "&" or "=" would cut the query or add a key.
    report.Format(L"http://%s:%d/ajax/live/process?userName=%s&liveCourseId=%d", config->liveHost.c_str(),
                  int(config->liveHostPort), queryValue(config->accountName).GetString(), int(record.id));
    queueBackgroundRequest(report);
    return true;
}

bool CCorvinaWnd::openMainClient(LiveCourseRecord &record, bool fromSignUp)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    const std::string token = launchToken(config->tokenSalt, record.id);
    int state = 0;
    if (!fetchClassTimeState(int(record.classTimeId), state)) {
        MessageBoxW(0, L"接口请求失败,请检查网络", L"提醒", MB_OK);
        return false;
    }
    std::wstring avatar;
    for (auto it = record.accList.begin(); it != record.accList.end(); ++it) {
        if (it->id == record.userId) {
            avatar = it->accountPhotoUrl;
            record.accList.erase(it);
            break;
        }
    }
    const std::string user = userObject(record, avatar, token);
    const std::string klass = classObject(record, fromSignUp ? 2 : state);
    const std::wstring url = launchUrl(user, klass);
    const std::intptr_t opened = win32::ShellExecuteW(0, L"open", url.c_str(), nullptr, nullptr, 1);
    const std::wstring logged = launchUrl(user, klass, true);
    if (fromSignUp)
        CLogger::instance().logf(L"Info :cloud cmd = %s", logged.c_str());
    else
        CLogger::instance().logf(L"Info ： start enter class， class id = %u, status = %d, cmd = %s", record.classTimeId,
                                 state, logged.c_str());
    // The shell's answer is checked, not ignored: a failed launch must not count as an entered class.
    if (opened <= 32) {
        CLogger::instance().logf(L"Error : open the main client failed, code(%d)", int(opened));
        return false;
    }
    return true;
}

} // namespace corvina
