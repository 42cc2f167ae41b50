// The main window's part of the push conversation: acknowledgements, course notices, the
// server time and the alert list.
#include "CCorvinaWnd.h"

#include "CLauncherConfig.h"
#include "CTQAlertItemUI.h"
#include "CTQLiveClassListUI.h"
#include "CTQOptionUI.h"
#include "CourseRequests.h"
#include "PushPacket.h"
#include "WebRequest.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "duilib/UIContainer.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace corvina {

using namespace DuiLib;
using tessaly::CLogger;

namespace {

std::uint32_t u32(const std::string &body, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(body[at + size_t(i)]);
    return v;
}

} // namespace

bool CCorvinaWnd::handlePushMessage(const std::uint8_t *bytes, int length)
{
    PushPacket packet;
    CLauncherConfig *config = CLauncherConfig::instance();
    if (!bytes || length < PushPacket::kHeaderSize || !PushPacket::decode(bytes, length, packet) || packet.marker != 1
        || packet.userId != config->userId)
        return false;
    auto acknowledge = [&] {
        const auto ack = PushPacket::make(config->userId, packet.messageId, Action_ConfirmMsg);
        m_pushClient.sendPacket(ack.data(), int(ack.size()));
    };
    const std::wstring serverTime = std::to_wstring(packet.value);
    switch (packet.type) {
    case Action_Login:
        m_pushClient.setLoginConfirmed(true);
        if (CTQLiveClassListUI *mine = list(L"MyLiveClassList"))
            mine->refreshStates(serverTime);
        CLogger::instance().logf(L"Infor : 成功连接推送服务器.");
        return false;
    case Action_AddLiveCourse: {
        acknowledge();
        // The id text ends at 23 characters: a longer body is acknowledged and dropped.
        if (packet.body.size() > 23) {
            CLogger::instance().logf(L"Error : push message Action_AddLiveCourse, but data len = %d", int(packet.body.size()));
            return false;
        }
        char text[24] = {};
        std::memcpy(text, packet.body.data(), packet.body.size());
        // Course ids are 32 bits: a text beyond them (a sign too) would wrap to another course.
        const char *digits = text;
        while (std::isspace(static_cast<unsigned char>(*digits)))
            ++digits;
        errno = 0;
        const unsigned long long courseId = std::strtoull(digits, nullptr, 10);
        if (*digits == '-' || errno == ERANGE || courseId > 0xFFFFFFFFull) {
            CLogger::instance().logf(L"Error : push message Action_AddLiveCourse, but the course id is out of range");
            return false;
        }
        return addNotifiedCourse(std::uint32_t(courseId), serverTime);
    }
    case Action_QuerySvrTime: {
        auto *tab = static_cast<CTabLayoutUI *>(find(L"ListTab") ? find(L"ListTab")->GetInterface(L"TabLayout") : nullptr);
        const int page = tab ? tab->GetCurSel() : 0;
        ::KillTimer(m_hWnd, kServerTimeTimer);
        acknowledge();
        if (CTQLiveClassListUI *rows = list(page == 2 ? L"SearchClassList" : L"MyLiveClassList"))
            rows->refreshStates(serverTime);
        return false;
    }
    case Action_Disconnected:
        m_pushOnline = 0;
        ::SetTimer(m_hWnd, kReloadTimer, 1200000, nullptr);
        ::KillTimer(m_hWnd, kServerTimeTimer);
        CLogger::instance().logf(L"Infor : 连接推送服务器失败");
        return false;
    case Action_AddTime:
        acknowledge();
        if (packet.body.size() != 12) {
            CLogger::instance().logf(L"Error : push message Action_AddTime, but data len = %d", int(packet.body.size()));
            return false;
        }
        return onClassTimeExtended(u32(packet.body, 0), u32(packet.body, 4), u32(packet.body, 8));
    case Action_DeleteCourse:
        acknowledge();
        if (packet.body.size() != 4) {
            CLogger::instance().logf(L"Error : push message Action_DeleteCourse, but data len = %d", int(packet.body.size()));
            return false;
        }
        return onCourseDeleted(u32(packet.body, 0));
    case Action_Relogin:
        return showLoginWindow(1);
    default:
        return false;
    }
}

void CCorvinaWnd::queryServerTime()
{
    if (!m_pushOnline)
        return;
    const auto query = PushPacket::make(CLauncherConfig::instance()->userId, ::GetTickCount(), Action_QuerySvrTime);
    m_pushClient.sendPacket(query.data(), int(query.size()));
    ::SetTimer(m_hWnd, kServerTimeTimer, 30000, nullptr);
}

int CCorvinaWnd::fetchPushServer(std::wstring &address, std::uint16_t &port)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/live/getPushServer", config->liveHost.c_str(), int(config->liveHostPort));
    const WebReply reply = requestJson(url);
    switch (reply.step) {
    case ReplyStep::Transport:
        CLogger::instance().logf(L"Error : Request for version server ip Failed. Error = %d, url = %s", reply.errorCode,
                                 url.GetString());
        return -1;
    case ReplyStep::Status:
        CLogger::instance().logf(L"Error : Request for version server ip, but the http status = %d, url = %s", reply.status,
                                 url.GetString());
        return -2;
    case ReplyStep::EmptyBody:
        CLogger::instance().logf(L"Error : Request for version server ip, but the http body is empty. url = %s", url.GetString());
        return -3;
    case ReplyStep::NoObject:
        return -4;
    case ReplyStep::Ok:
        break;
    }
    std::wstring portText;
    if (!readText(*reply.json, "port", portText))
        return 0;
    port = std::uint16_t(tessaly::decimalInt(portText));
    // Port 0 names no server; the caller then keeps to the stored one.
    if (port == 0)
        CLogger::instance().logf(L"Error : Request for push server ip, but the reply names no port. url = %s", url.GetString());
    std::wstring idc;
    if (!readText(*reply.json, "idcList", idc))
        return 0;
    // An address the push client cannot use (none, a host name, a list) names no server: stored,
    // it would replace the one to fall back on.
    if (!CKeepAliveSrv::isServerAddress(idc)) {
        CLogger::instance().logf(L"Error : Request for push server ip, but the reply names no server. url = %s",
                                 url.GetString());
        return 0;
    }
    address = idc;
    if (address != config->pushServerAddress || port != config->pushServerPort)
        config->savePushServer(address, port);
    return 0;
}

bool CCorvinaWnd::addNotifiedCourse(std::uint32_t courseId, const std::wstring &serverTime)
{
    if (courseId == 0)
        return false;
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // The account name goes percent-encoded, so that no character of it can cut the query.
    url.Format(L"http://%s:%d/ajax/live/detail?userName=%s&liveCourseId=%ld", config->liveHost.c_str(),
               int(config->liveHostPort), queryValue(config->accountName).GetString(), long(courseId));
    LiveCourseList records;
    if (!fetchCourse(url, records)) {
        CLogger::instance().logf(L"Error : Add Class, but request information failed ,url=%s", url.GetString());
        return false;
    }
    if (records.empty())
        return false;
    if (CTQLiveClassListUI *recommended = list(L"RecommendLiveList")) {
        recommended->removeCourse(courseId);
        if (recommended->GetCount() == 0 && m_currentList == 1)
            showListTip(24);
    }
    CTQLiveClassListUI *mine = list(L"MyLiveClassList");
    if (!mine)
        return false;
    if (mine->GetCount() == 0 && m_currentList == 0) {
        if (CControlUI *tip = find(L"NoLiveClassTipLable"))
            tip->SetVisible(false);
    }
    if (!mine->addCourses(records, &serverTime)) {
        CLogger::instance().logf(L"Error : On Add Class, but add couse item failed");
        return false;
    }
    addAlert(records.front().title, 1);
    return true;
}

bool CCorvinaWnd::onClassTimeExtended(std::uint32_t courseId, std::uint32_t classTimeId, std::uint32_t duration)
{
    if (courseId == 0 || classTimeId == 0 || duration == 0)
        return false;
    CTQLiveClassListUI *mine = list(L"MyLiveClassList");
    LiveCourseRecord found;
    if (mine && mine->setClassTimeDuration(courseId, classTimeId, std::uint16_t(duration), &found))
        addAlert(found.title, 2);
    return true;
}

bool CCorvinaWnd::onCourseDeleted(std::uint32_t courseId)
{
    if (courseId == 0)
        return false;
    CTQLiveClassListUI *mine = list(L"MyLiveClassList");
    LiveCourseRecord removed;
    if (mine && mine->removeCourse(courseId, &removed))
        addAlert(removed.title, 3);
    return true;
}

bool CCorvinaWnd::addAlert(const std::wstring &title, int kind)
{
    auto *alerts = static_cast<CContainerUI *>(find(L"AlertTipLayout") ? find(L"AlertTipLayout")->GetInterface(L"Container") : nullptr);
    if (!alerts)
        return false;
    auto *line = new CTQAlertItemUI(title, kind);
    ++m_unreadAlerts;
    line->setRowNumber(m_unreadAlerts);
    if (!alerts->AddAt(line, 0)) {
        --m_unreadAlerts;
        CLogger::instance().logf(L"Error : Add alert item (%d) failed", int(m_unreadAlerts) + 1);
        delete line;
        return false;
    }
    const int height = std::min<int>(m_unreadAlerts, 3) * 60;
    RECT rc = alerts->GetPos();
    if (rc.left == rc.right) {
        alerts->SetFixedHeight(height);
    } else {
        rc.bottom = rc.top + height;
        alerts->SetPos(rc);
    }
    if (CControlUI *none = find(L"NoAlertTipLable"))
        none->SetVisible(false);
    if (CControlUI *option = find(L"alertOpt")) {
        CLauncherConfig *config = CLauncherConfig::instance();
        CString text;
        if (config->hasTexts())
            text.Format(L"%s(%d)", config->text(26).c_str(), int(m_unreadAlerts));
        else
            text.Format(L"Msg(%d)", int(m_unreadAlerts));
        option->SetText(text);
    }
    return true;
}

} // namespace corvina
