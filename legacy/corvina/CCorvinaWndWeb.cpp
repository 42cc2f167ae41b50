// The main window's purchases, search, reward agreement, session checks and page-view beacon.
#include "CCorvinaWnd.h"

#include "CLauncherConfig.h"
#include "CSignUpWnd.h"
#include "CTQLiveClassListUI.h"
#include "CourseRequests.h"
#include "LauncherUtils.h"
#include "WebRequest.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "duilib/UIContainer.h"
#include "win/MessageBox.h"
#include "win32/shell/Shell.h"

#include <QScopedValueRollback>
#include <QString>

#include <algorithm>

namespace corvina {

using namespace DuiLib;
using tessaly::CLogger;

namespace {

// The request service's error number stays 0, as the service is described, so today no attempt
// reports this code and its warnings stay unshown; the launcher keeps them for the code it names.
constexpr int kHostNotFound = 11004;

CLogger &log()
{
    return CLogger::instance();
}

// The reward requests' shared failure handling; the parsed reply or none.
const Json::Value *rewardReply(const WebReply &reply, const CString &url, const wchar_t *name)
{
    switch (reply.step) {
    case ReplyStep::Transport:
        log().logf(L"Error : Request for %s Failed. Error = %d, url = %s", name, reply.errorCode, url.GetString());
        return nullptr;
    case ReplyStep::Status:
        log().logf(L"Error : Request for %s, but the http status = %d, url = %s", name, reply.status, url.GetString());
        return nullptr;
    case ReplyStep::EmptyBody:
        log().logf(L"Error : Request for %s, but the http body is empty. url = %s", name, url.GetString());
        return nullptr;
    case ReplyStep::NoObject:
        return nullptr;
    case ReplyStep::Ok:
        break;
    }
    std::wstring message;
    if (readText(*reply.json, "message", message))
        log().logf(L"Error : Request for %s, parse Json item 'message' failed, message=%s", name, message.c_str());
    return reply.json.get();
}

// The session requests' failure logs; true when a reply with status 200 and a body came.
bool sessionReply(const WebReply &reply, const CString &url, bool bodyNeeded)
{
    if (reply.step == ReplyStep::Transport) {
        if (reply.errorCode == kHostNotFound)
            log().logf(L"Error : Request URL failed. [errormessage = %s]", reply.errorText.GetString());
        else
            log().logf(L"Error : Request URL failed. [errorcode = %d] [URL = %s]", reply.errorCode, url.GetString());
        return false;
    }
    if (reply.step == ReplyStep::Status) {
        log().logf(L"Error : Check User failed! [HTTP Status Code = %d]", reply.status);
        return false;
    }
    if (bodyNeeded && reply.step == ReplyStep::EmptyBody) {
        log().logf(L"Error : Request URL failed. Received HTTP Body is NULL! [Request Log = %s]", reply.errorText.GetString());
        return false;
    }
    return true;
}

} // namespace

void CCorvinaWnd::showFullCover(bool show)
{
    CControlUI *cover = find(L"UIFullCoverCtrl");
    if (!cover)
        return;
    if (show) {
        if (CControlUI *base = find(L"WndBaseLayout"))
            cover->SetPos(base->GetPos());
    }
    cover->SetVisible(show);
}

bool CCorvinaWnd::openBuyCourseWindow(CControlUI *control)
{
    auto *row = control ? static_cast<CTQLiveClassItemUI *>(control->GetInterface(L"TQLiveClassItem")) : nullptr;
    if (!row || !row->record())
        return false;
    runSignUpWindow(new CSignUpWnd(*row->record()), L"CorvinaBuyCourseWnd");
    return true;
}

void CCorvinaWnd::buyCourse(std::uint32_t courseId)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString target;
    target.Format(L"http://%s:%d/paymentRedirect.do?action=payForAbsOne&type=liveCourse&id=%d&courseType=lc",
                  config->webHost.c_str(), int(config->webPort), int(courseId));
    CString timeUrl;
    timeUrl.Format(L"http://%s:%d/player.do?action=getST", config->webHost.c_str(), int(config->webPort));
    const WebReply reply = requestJson(timeUrl);
    if (reply.step == ReplyStep::Transport) {
        if (reply.errorCode == kHostNotFound)
            MessageBoxW(m_hWnd, reply.errorText, L"提示", MB_OK | MB_ICONWARNING);
        log().logf(L"Error : Request for server time Faild, Error Msg is : %s. Url = %s", reply.errorText.GetString(),
                   timeUrl.GetString());
        return;
    }
    if (reply.step == ReplyStep::Status) {
        log().logf(L"Error : Request for server time, but Status Code = %d,  Url = %s", reply.status, timeUrl.GetString());
        return;
    }
    if (reply.body.empty()) {
        log().logf(L"Error : Request for server time, but Http Body is NULL, Error Msg is : %s. Url = %s",
                   reply.errorText.GetString(), timeUrl.GetString());
        return;
    }
    const QString st = QString::fromUtf8(reply.body.data(), int(reply.body.size()));
    const QString signedText = (QString::fromStdWString(config->passwordDigest) + st).toLower();
    const QString key = QString::fromStdString(md5HexUpper(signedText.toUtf8().toStdString())).toLower();
    CString url;
    // Values percent-encoded so that none can end the query; the server decodes st back unchanged.
    url.Format(L"http://%s:%d/redirect.do?uid=%s&key=%s&st=%s&redirecturl=%s", config->webHost.c_str(),
               int(config->webPort), queryValue(config->accountName).GetString(), CString(key).GetString(),
               queryValue(st.toStdWString()).GetString(), queryValue(target.str()).GetString());
    const std::intptr_t result = win32::ShellExecuteW(m_hWnd, L"open", url.GetString(), nullptr, nullptr, 1);
    if (result <= 32)
        log().logf(L"Error : Go to Web page failed! Error = %d\n Url = %s", int(result), target.GetString());
}

bool CCorvinaWnd::searchCourse()
{
    // Selecting the results page below runs the tab handler, which searches: that nested call
    // would send the same request again.
    if (m_searching)
        return true;
    const QScopedValueRollback<bool> searching(m_searching, true);
    CControlUI *edit = find(L"SearchEdit");
    auto *tab = static_cast<CTabLayoutUI *>(find(L"ListTab") ? find(L"ListTab")->GetInterface(L"TabLayout") : nullptr);
    CControlUI *searchBtn = find(L"SearchBtn");
    CControlUI *quitBtn = find(L"QuitSearchBtn");
    CTQLiveClassListUI *results = list(L"SearchClassList");
    CControlUI *tip = find(L"NoLiveClassTipLable");
    if (!edit || !tab || !searchBtn || !quitBtn || !results || !tip)
        return false;
    searchBtn->SetVisible(false);
    quitBtn->SetVisible(true);
    tab->SelectItem(2);
    results->RemoveAll();
    tip->SetVisible(false);
    const std::wstring text = edit->GetText().str();
    if (text.empty()) {
        tip->SetText(L"请输入课程号");
        tip->SetVisible(true);
        return true;
    }
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // The typed number goes in percent-encoded: a "&" or "#" in it cannot add or cut query keys.
    url.Format(L"http://%s:%d/ajax/live/queryLive?userName=%s&liveCourseId=%s", config->liveHost.c_str(),
               int(config->liveHostPort), queryValue(config->accountName).GetString(), queryValue(text).GetString());
    LiveCourseList records;
    if (!fetchCourse(url, records) || records.empty()) {
        CString notFound;
        notFound.Format(L"非常抱歉,未查找到课程号为\"%s\" 的课程", text.c_str());
        tip->SetText(notFound);
        tip->SetVisible(true);
        return true;
    }
    if (!results->addCourses(records, nullptr))
        return false;
    results->expandCourse(records.front().id, true);
    if (!(records.front().state & 0xF0))
        PostMessage(UM_QUERY_SERVER_TIME);
    return true;
}

bool CCorvinaWnd::getTeacherRewardAuthentication(std::uint32_t accountId)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/getTeacherRewardAuthentication?id=%lu", config->liveHost.c_str(),
               int(config->liveHostPort), (unsigned long)accountId);
    const WebReply reply = requestJson(url);
    const Json::Value *json = rewardReply(reply, url, L"getTeacherRewardAuthentication");
    if (!json)
        return false;
    // "canReward", read only after "success", has the last word.
    bool result = false;
    if (!readBool(*json, "success", result) || !readBool(*json, "canReward", result))
        log().logf(L"Error : Request for getTeacherRewardAuthentication Failed. no Json item 'sucess'. url=%s", url.GetString());
    return result;
}

bool CCorvinaWnd::setTeacherRewardAuthentication(std::uint32_t classTimeId, std::uint32_t accountId)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/setTeacherRewardAuthentication?classTimeId=%d&accountId=%lu",
               config->liveHost.c_str(), int(config->liveHostPort), int(classTimeId), (unsigned long)accountId);
    const WebReply reply = requestJson(url);
    const Json::Value *json = rewardReply(reply, url, L"setTeacherRewardAuthentication");
    if (!json)
        return false;
    bool success = false;
    if (!readBool(*json, "success", success))
        log().logf(L"Error : Request for setTeacherRewardAuthentication Failed. no Json item 'sucess'. url=%s", url.GetString());
    return success;
}

void CCorvinaWnd::checkSession()
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/check.do?action=checkIfOut", config->loginServer.c_str(), int(config->loginPort));
    const WebReply reply = requestJson(url, CString(config->cookie), kHostNotFound);
    if (!sessionReply(reply, url, true) || reply.step != ReplyStep::Ok)
        return;
    bool isOut = false;
    if (!readBool(*reply.json, "isOut", isOut)) {
        log().logf(L"Error : Check failed! [username = %s]", config->accountName.c_str());
        return;
    }
    if (isOut)
        showLoginWindow(1);
}

void CCorvinaWnd::keepSession()
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/keep.do?action=keepChatForApp", config->loginServer.c_str(), int(config->loginPort));
    sessionReply(requestJson(url, CString(config->cookie), kHostNotFound), url, false);
}

void CCorvinaWnd::queueBackgroundRequest(const CString &url)
{
    if (m_requestTask && m_requestTask->addRequest(url, 0, 0, 0))
        return;
    if (m_requestTask) {
        // The running task found its queue empty; it hands this URL to its successor.
        return;
    }
    m_requestTask = std::make_unique<tessaly::CHttpRequestTask>(url);
    m_requestTask->setTarget(m_hWnd, UM_REQUEST_TASK_DONE, 1);
    m_requestTask->start();
}

void CCorvinaWnd::sendPageView(int type)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s/page.as?source=tessaly&page=%s&version=%s", config->statisticsHost.c_str(),
               type == 1 ? L"MyLiveCourse" : L"RecommendLiveCourse", fileVersionText().c_str());
    queueBackgroundRequest(url);
}

} // namespace corvina
