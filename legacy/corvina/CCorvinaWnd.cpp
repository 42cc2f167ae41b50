#include "CCorvinaWnd.h"

#include "CCorvinaLoginWnd.h"
#include "CLauncherConfig.h"
#include "CLocalStore.h"
#include "CSignUpWnd.h"
#include "CTQHintEditUI.h"
#include "CTQLiveClassListUI.h"
#include "CTQOptionUI.h"
#include "CourseRequests.h"
#include "PushPacket.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIEdit.h"
#include "win/MessageLoop.h"
#include "win/WinUser.h"
#include "win32/msg/WindowLong.h"
#include "win32/shell/Shell.h"

#include <QUrl>

namespace corvina {

using namespace DuiLib;
using tessaly::CLogger;

namespace {

CKeepAliveSrv::Timing &pushTiming()
{
    static CKeepAliveSrv::Timing timing;
    return timing;
}

bool nameIs(const TNotifyUI &msg, const wchar_t *name)
{
    return msg.pSender && msg.pSender->GetName() == name;
}

template <typename T>
T *as(CControlUI *control, const wchar_t *interfaceName)
{
    return control ? static_cast<T *>(control->GetInterface(interfaceName)) : nullptr;
}

// The alert pop-up's switch: an option of either kind, the launcher's own or the kit's plain one.
class AlertOption
{
public:
    explicit AlertOption(CControlUI *control)
        : m_own(as<CTQOptionUI>(control, L"TQOption")), m_plain(m_own ? nullptr : as<COptionUI>(control, L"Option"))
    {
    }
    explicit operator bool() const { return m_own || m_plain; }
    bool selected() const { return m_own ? m_own->isSelected() : m_plain->IsSelected(); }
    void unselect()
    {
        if (m_own)
            m_own->setSelected(false);
        else
            m_plain->Selected(false);
    }

private:
    CTQOptionUI *m_own;
    COptionUI *m_plain;
};

} // namespace

void CCorvinaWnd::setPushTiming(const CKeepAliveSrv::Timing &timing)
{
    pushTiming() = timing;
}

CCorvinaWnd::CCorvinaWnd()
{
    m_pushClient.setTiming(pushTiming());
}

CCorvinaWnd::~CCorvinaWnd()
{
    // The request task ends its request in progress and is joined before it goes.
    m_requestTask.reset();
    m_pushClient.stop();
}

CTQLiveClassListUI *CCorvinaWnd::list(const wchar_t *name)
{
    return as<CTQLiveClassListUI>(find(name), L"TQLiveClassList");
}

CControlUI *CCorvinaWnd::CreateControl(LPCTSTR pstrClass)
{
    const QString name = QString::fromWCharArray(pstrClass);
    if (name.compare("TQLiveClassList", Qt::CaseInsensitive) == 0)
        return new CTQLiveClassListUI;
    if (name.compare("TQOption", Qt::CaseInsensitive) == 0)
        return new CTQOptionUI;
    if (name.compare("TQHintEdit", Qt::CaseInsensitive) == 0)
        return new CTQHintEditUI;
    return nullptr;
}

void CCorvinaWnd::InitWindow()
{
    CTQLiveClassListUI::setMainWindow(m_hWnd);
    if (CControlUI *alerts = find(L"AlertTipLayout"))
        alerts->SetAttribute(L"vscrollbarstyle",
                             L"width=\"10\" showbutton1=\"false\" showbutton2=\"false\" "
                             L"thumbnormalimage=\"file='Images.png' source='7,121,22,147' corner='10,10,10,10'\" "
                             L"thumbhotimage=\"file='Images.png' source='37,121,52,147' corner='10,10,10,10'\" "
                             L"thumbpushedimage=\"file='Images.png' source='37,121,52,147' corner='10,10,10,10'\" "
                             L"bkhotimage=\"file='Images.png' source='7,91,22,117' corner='10,10,10,10'\" "
                             L"bkpushedimage=\"file='Images.png' source='7,91,22,117' corner='10,10,10,10'\"");
    if (CControlUI *search = find(L"SearchEdit"))
        search->SetAttribute(L"numberonly", L"true");
}

LRESULT CCorvinaWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool &)
{
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN) {
        CControlUI *search = find(L"SearchEdit");
        if (search && m_PaintManager.GetFocus() == search) {
            searchCourse();
            return 1;
        }
    }
    // Nothing else is filtered: the kit's default would close the launcher on Escape.
    return 0;
}

void CCorvinaWnd::Notify(TNotifyUI &msg)
{
    const CDuiString &type = msg.sType;
    if (type == L"click") {
        if (!handleClick(msg))
            WindowImplBase::OnClick(msg);
        return;
    }
    if (type == L"selectchanged") {
        handleOption(msg);
        return;
    }
    if (type == L"tabselect") {
        handleTab(msg);
        return;
    }
    if (type == L"killfocus") {
        CControlUI *alerts = find(L"AlertTipLayout");
        if (alerts && alerts->IsVisible()) {
            AlertOption option(find(L"alertOpt"));
            const RECT rc = alerts->GetPos();
            if (option && !PtInRect(&rc, msg.ptMouse))
                option.unselect();
            if (msg.pSender)
                msg.pSender->SetFocus();
        }
        return;
    }
    if (type == L"textchanged" && nameIs(msg, L"SearchEdit")) {
        CControlUI *searchBtn = find(L"SearchBtn");
        CControlUI *quitBtn = find(L"QuitSearchBtn");
        if (searchBtn && quitBtn) {
            searchBtn->SetVisible(true);
            quitBtn->SetVisible(false);
        }
        auto *tab = as<CTabLayoutUI>(find(L"ListTab"), L"TabLayout");
        auto *mine = as<CTQOptionUI>(find(L"MyLiveOp"), L"TQOption");
        auto *recommended = as<CTQOptionUI>(find(L"RecommandLiveOp"), L"TQOption");
        if (msg.pSender->GetText().IsEmpty() && tab && mine && recommended && tab->GetCurSel() == 2) {
            if (CTQLiveClassListUI *results = list(L"SearchClassList"))
                results->RemoveAll();
            if (mine->isSelected()) {
                tab->SelectItem(0);
                mine->setSelected(true);
            } else {
                tab->SelectItem(1);
                recommended->setSelected(true);
            }
        }
        return;
    }
    if (msg.pSender && QString::fromWCharArray(msg.pSender->GetClass()).compare("TQLiveClassItemUI", Qt::CaseInsensitive) == 0) {
        auto *row = static_cast<CTQLiveClassItemUI *>(msg.pSender);
        if (type == L"enterclass") {
            enterClass(row);
        } else if (type == L"signupclass") {
            signUpCourse(row);
        } else if (type == L"buyclass") {
            openBuyCourseWindow(row);
        } else if (type == L"coursedetail") {
            const LiveCourseRecord *record = row->record();
            const QUrl url(record ? QString::fromStdWString(record->courseUrl) : QString());
            if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
                win32::shellOpen(url.toString());
        }
        return;
    }
    WindowImplBase::Notify(msg);
}

bool CCorvinaWnd::handleClick(TNotifyUI &msg)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    if (nameIs(msg, L"RefreshLiveClassBtn")) {
        if (refreshList(m_currentList)) {
            if (config->hasTexts())
                showTip(config->text(21));
            PostMessage(UM_QUERY_SERVER_TIME);
        } else if (config->hasTexts()) {
            showTip(config->text(22));
        }
        return true;
    }
    if (nameIs(msg, L"LogOutBtn")) {
        showLoginWindow(0);
        return true;
    }
    if (nameIs(msg, L"OkErrBtn")) {
        if (CControlUI *errors = find(L"ErrorTipLayout"))
            errors->SetVisible(false);
        if (CControlUI *mine = find(L"MyLiveClassList"))
            mine->SetEnabled(true);
        return true;
    }
    if (nameIs(msg, L"SearchBtn")) {
        searchCourse();
        return true;
    }
    if (nameIs(msg, L"QuitSearchBtn")) {
        CControlUI *edit = find(L"SearchEdit");
        CControlUI *searchBtn = find(L"SearchBtn");
        auto *tab = as<CTabLayoutUI>(find(L"ListTab"), L"TabLayout");
        auto *mine = as<CTQOptionUI>(find(L"MyLiveOp"), L"TQOption");
        auto *recommended = as<CTQOptionUI>(find(L"RecommandLiveOp"), L"TQOption");
        if (!edit || !searchBtn || !tab || !mine || !recommended)
            return false;
        msg.pSender->SetVisible(false);
        searchBtn->SetVisible(true);
        if (mine->isSelected()) {
            tab->SelectItem(0);
            mine->setSelected(true);
        } else {
            tab->SelectItem(1);
            recommended->setSelected(true);
        }
        edit->SetText(L"");
        return true;
    }
    return false;
}

bool CCorvinaWnd::handleOption(TNotifyUI &msg)
{
    const bool mine = nameIs(msg, L"MyLiveOp");
    if (mine || nameIs(msg, L"RecommandLiveOp")) {
        if (auto *tab = as<CTabLayoutUI>(find(L"ListTab"), L"TabLayout"))
            tab->SelectItem(mine ? 0 : 1);
        CControlUI *searchBtn = find(L"SearchBtn");
        CControlUI *quitBtn = find(L"QuitSearchBtn");
        if (searchBtn && quitBtn) {
            searchBtn->SetVisible(true);
            quitBtn->SetVisible(false);
        }
        sendPageView(mine ? 1 : 2);
        return true;
    }
    if (nameIs(msg, L"alertOpt")) {
        CControlUI *alerts = find(L"AlertTipLayout");
        const AlertOption option(msg.pSender);
        if (!alerts || !option)
            return false;
        if (option.selected()) {
            const RECT rc = msg.pSender->GetPos();
            const int w = alerts->GetFixedWidth();
            const int h = alerts->GetFixedHeight();
            alerts->SetPos(RECT{rc.right - w, rc.bottom - 2, rc.right, rc.bottom - 2 + h});
            alerts->SetVisible(true);
        } else {
            alerts->SetVisible(false);
            if (CControlUI *none = find(L"NoAlertTipLable")) {
                clearAlertLines(alerts, none);
                CLauncherConfig *config = CLauncherConfig::instance();
                if (!config->hasTexts())
                    return false;
                msg.pSender->SetText(config->text(26).c_str());
            }
        }
        return true;
    }
    return false;
}

bool CCorvinaWnd::handleTab(TNotifyUI &msg)
{
    auto *tab = as<CTabLayoutUI>(msg.pSender, L"TabLayout");
    if (!tab || !nameIs(msg, L"ListTab"))
        return false;
    const int page = tab->GetCurSel();
    if (page >= 0 && page <= 2)
        m_currentList = std::uint8_t(page);
    if (CControlUI *tip = find(L"NoLiveClassTipLable"))
        tip->SetVisible(false);
    if (page == 1 && !(m_viewState & 0x01)) {
        refreshList(1);
        m_viewState |= 0x01;
    } else if (page == 2) {
        refreshList(2);
    } else if (page == 0 || page == 1) {
        CTQLiveClassListUI *rows = list(page == 0 ? L"MyLiveClassList" : L"RecommendLiveList");
        if (rows && rows->GetCount() == 0)
            showListTip(page == 0 ? 23 : 24);
    }
    return true;
}

void CCorvinaWnd::showListTip(int textId)
{
    const std::wstring text = CLauncherConfig::instance()->text(textId);
    CControlUI *tip = find(L"NoLiveClassTipLable");
    if (!text.empty() && tip) {
        tip->SetText(text.c_str());
        tip->SetVisible(true);
    }
}

bool CCorvinaWnd::refreshList(int index)
{
    if (CControlUI *tip = find(L"NoLiveClassTipLable"))
        tip->SetVisible(false);
    if (index == 2)
        return searchCourse();
    if (index != 0 && index != 1)
        return false;
    auto *option = as<CTQOptionUI>(find(index == 0 ? L"MyLiveOp" : L"RecommandLiveOp"), L"TQOption");
    CTQLiveClassListUI *rows = list(index == 0 ? L"MyLiveClassList" : L"RecommendLiveList");
    if (!option || !rows)
        return false;
    LiveCourseList records;
    if (!fetchCourseList(index == 0 ? myCoursesUrl() : recommendedCoursesUrl(), records)) {
        if (CLauncherConfig::instance()->hasTexts())
            showListTip(29);
        return false;
    }
    rows->RemoveAll();
    if (records.empty()) {
        showListTip(index == 0 ? 23 : 24);
        return true;
    }
    for (const LiveCourseRecord &record : records) {
        if (rows->indexOfRecord(record) != -1)
            continue;
        auto *row = new CTQLiveClassItemUI(&record);
        if (!rows->Add(row))
            delete row;
    }
    option->setSelected(true);
    CLogger::instance().logf(L"Info : refresh list successfully");
    return true;
}

void CCorvinaWnd::showTip(const std::wstring &text)
{
    ::KillTimer(m_hWnd, kTipTimer);
    if (CControlUI *tip = find(L"TipLabel")) {
        tip->SetText(text.c_str());
        tip->SetVisible(true);
        ::SetTimer(m_hWnd, kTipTimer, 8000, nullptr);
    }
}

void CCorvinaWnd::clearAlertLines(CControlUI *alerts, CControlUI *none)
{
    auto *container = as<CContainerUI>(alerts, L"Container");
    if (m_unreadAlerts && container) {
        for (int i = container->GetCount() - 1; i >= 0; --i) {
            CControlUI *child = container->GetItemAt(i);
            if (child->GetName() == none->GetName())
                child->SetVisible(true);
            else
                container->RemoveAt(i);
        }
    }
    m_unreadAlerts = 0;
    if (alerts)
        alerts->SetFixedHeight(60);
}

bool CCorvinaWnd::resetView()
{
    CControlUI *alerts = find(L"AlertTipLayout");
    CControlUI *none = find(L"NoAlertTipLable");
    CControlUI *option = find(L"alertOpt");
    if (!alerts && !none && !option)
        return false;
    if (alerts)
        alerts->SetVisible(false);
    if (!none)
        return true;
    clearAlertLines(alerts, none);
    CLauncherConfig *config = CLauncherConfig::instance();
    if (!config->hasTexts())
        return false;
    if (option)
        option->SetText(config->text(26).c_str());
    auto *errors = as<CContainerUI>(find(L"ErrorTipLayout"), L"Container");
    if (!errors)
        return false;
    errors->RemoveAll();
    for (const wchar_t *name : {L"MyLiveClassList", L"RecommendLiveList", L"SearchClassList"}) {
        CTQLiveClassListUI *rows = list(name);
        if (!rows)
            return false;
        rows->RemoveAll();
    }
    auto *tab = as<CTabLayoutUI>(find(L"ListTab"), L"TabLayout");
    if (!tab)
        return false;
    tab->SelectItem(0);
    auto *mine = as<CTQOptionUI>(find(L"MyLiveOp"), L"TQOption");
    if (!mine)
        return false;
    mine->setSelected(true);
    CControlUI *searchBtn = find(L"SearchBtn");
    CControlUI *quitBtn = find(L"QuitSearchBtn");
    if (searchBtn && quitBtn) {
        searchBtn->SetVisible(true);
        quitBtn->SetVisible(false);
    }
    if (CControlUI *edit = find(L"SearchEdit"))
        edit->SetText(L"");
    m_viewState = 0;
    return true;
}

bool CCorvinaWnd::showLoginWindow(int mode)
{
    if (m_viewState & 0x02)
        return true;
    m_viewState |= 0x02;
    m_pushClient.stop();
    // Nothing of the ended session is sent again: the session timers stop and its cookie and
    // digest are forgotten. The reload of a given-up push (timer 4) sends none of them and runs on.
    for (UINT_PTR timer : {kServerTimeTimer, kCheckSessionTimer, kKeepSessionTimer})
        ::KillTimer(m_hWnd, timer);
    CLauncherConfig::instance()->clearSession();
    if (!m_loginWindow) {
        CLauncherConfig *config = CLauncherConfig::instance();
        const std::wstring title = config->hasTexts() ? config->text(104) : L"CorvinaLoginWnd";
        m_loginWindow = new CCorvinaLoginWnd(m_hWnd);
        if (!DuiLib::CWindowWnd::CreateOrDelete(m_loginWindow, m_hWnd, title.c_str(), 0x10CF0000, 0x00040000)) {
            m_loginWindow = nullptr;
            m_viewState &= ~0x02; // no log-out is under way: a later request tries again
            CLogger::instance().logf(L"Error : login window could not be created");
            return false; // no login window shown is no success
        }
    }
    m_loginWindow->SetIcon(128);
    win32::ShowWindow(m_hWnd, SW_HIDE);
    if (mode == 1 || mode == 2) {
        if (auto *tab = as<CTabLayoutUI>(m_loginWindow->paintManager().FindControl(L"LoginTab"), L"TabLayout"))
            tab->SelectItem(mode == 1 ? 2 : 3);
    }
    m_loginWindow->CenterWindow();
    m_loginWindow->ShowWindow(true, true);
    return true;
}

void CCorvinaWnd::onLoginDone()
{
    m_viewState &= ~0x02;
    m_loginWindow = nullptr;
    CLauncherConfig *config = CLauncherConfig::instance();
    if (auto *mine = as<CTQOptionUI>(find(L"MyLiveOp"), L"TQOption")) {
        if (mine->isSelected())
            sendPageView(1);
    }
    resetView();
    ShowWindow(true, true);
    if (CControlUI *name = find(L"UserNameLabel")) {
        name->SetText(config->displayName().c_str());
        name->SetToolTip(config->accountName.c_str());
    }
    const bool loaded = refreshList(0);
    if (config->hasTexts())
        showTip(config->text(loaded ? 21 : 22));
    const auto login = PushPacket::make(config->userId, ::GetTickCount(), Action_Login);
    const auto keepAlive = PushPacket::make(config->userId, ::GetTickCount(), Action_KeepAlive);
    // Seeded with the stored server, so that a failed or partial answer never leaves them unset.
    std::wstring address = config->pushServerAddress;
    std::uint16_t port = config->pushServerPort;
    // A reply whose port reads as 0 would leave the session without push: the stored server serves.
    if (fetchPushServer(address, port) < 0 || port == 0) {
        address = config->pushServerAddress;
        port = config->pushServerPort;
    }
    // A login done while a client still runs (no log-out in between) must not leave its threads behind.
    m_pushClient.stop();
    m_pushClient.start(address, port, login, m_hWnd, keepAlive, config->userId);
    ::SetTimer(m_hWnd, kCheckSessionTimer, 60000, nullptr);
    ::SetTimer(m_hWnd, kKeepSessionTimer, 60000, nullptr);
}

void CCorvinaWnd::activateInstance()
{
    auto raise = [](CWindowWnd *window) {
        window->CenterWindow();
        ::SetWindowPos(*window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        ::SetWindowPos(*window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    };
    if (::IsWindowVisible(m_hWnd))
        raise(this);
    else if (m_loginWindow && ::IsWindow(m_loginWindow->GetHWND()) && ::IsWindowVisible(m_loginWindow->GetHWND()))
        raise(m_loginWindow);
}

void CCorvinaWnd::fetchClassTimes(CTQLiveClassItemUI *row)
{
    const LiveCourseRecord *record = row ? row->record() : nullptr;
    if (!record)
        return;
    // On the search page the class times go to the search results.
    const wchar_t *name = m_currentList == 0 ? L"MyLiveClassList" : m_currentList == 1 ? L"RecommendLiveList" : L"SearchClassList";
    const CString url = courseDetailUrl(record->id);
    LiveCourseList records;
    if (!fetchCourseDetail(url, records)) {
        CLogger::instance().logf(L"Error : On push msg, but request information failed ,url=%s", url.GetString());
        return;
    }
    if (CTQLiveClassListUI *rows = list(name))
        rows->addClassTimes(records, row);
}

int CCorvinaWnd::runSignUpWindow(CSignUpWnd *window, const wchar_t *title)
{
    showFullCover(true);
    int result = -1; // what ShowModal gives for a window that is not there
    if (DuiLib::CWindowWnd::CreateOrDelete(window, m_hWnd, title,
                                           WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION
                                               | WS_SYSMENU,
                                           DWORD(win32::WS_EX_TOOLWINDOW))) {
        window->CenterWindow();
        result = int(window->ShowModal());
    }
    showFullCover(false);
    return result;
}

bool CCorvinaWnd::signUpCourse(CControlUI *control)
{
    auto *row = as<CTQLiveClassItemUI>(control, L"TQLiveClassItem");
    if (!row || !row->record())
        return false;
    const std::uint32_t courseId = row->record()->id;
    std::wstring message;
    LiveCourseList records;
    const int code = signUpForCourse(courseId, message, records);
    if (code == 0) {
        if (CTQLiveClassListUI *recommended = list(L"RecommendLiveList"))
            recommended->removeCourse(courseId);
        if (CTQLiveClassListUI *mine = list(L"MyLiveClassList"))
            mine->addCourses(records, nullptr);
        PostMessage(UM_QUERY_SERVER_TIME);
        // The first class time when there is one, else the course itself.
        const LiveCourseRecord &shown = records.size() > 1 ? records[1] : records.front();
        runSignUpWindow(new CSignUpWnd(shown), L"CorvinaSignUpWnd");
        return true;
    }
    if (code == -7) {
        if (runSignUpWindow(new CSignUpWnd(courseId), L"CorvinaSignUpWnd") == 1) {
            if (CTQLiveClassListUI *recommended = list(L"RecommendLiveList"))
                recommended->removeCourse(courseId);
        }
        return true;
    }
    if (!message.empty())
        runSignUpWindow(new CSignUpWnd(message), L"CorvinaSignUpWnd");
    return false;
}

LRESULT CCorvinaWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = TRUE;
    switch (uMsg) {
    case UM_LOGIN_DONE:
        onLoginDone();
        return 0;
    case UM_ACTIVATE_INSTANCE:
        activateInstance();
        return 0;
    case UM_ADD_MY_COURSES: {
        std::unique_ptr<LiveCourseList> records(reinterpret_cast<LiveCourseList *>(lParam));
        if (records) {
            if (CTQLiveClassListUI *mine = list(L"MyLiveClassList"))
                mine->addCourses(*records, nullptr);
            PostMessage(UM_QUERY_SERVER_TIME);
        }
        return 0;
    }
    case UM_ENTER_CLASS: {
        std::unique_ptr<LiveCourseRecord> record(reinterpret_cast<LiveCourseRecord *>(lParam));
        if (record)
            enterClassFromSignUp(*record);
        return 0;
    }
    case UM_PUSH_MESSAGE: {
        std::unique_ptr<std::uint8_t[]> packet(reinterpret_cast<std::uint8_t *>(lParam));
        handlePushMessage(packet.get(), int(wParam));
        return 0;
    }
    case UM_QUERY_SERVER_TIME:
        queryServerTime();
        return 0;
    case UM_BUY_COURSE:
        buyCourse(std::uint32_t(wParam));
        return 0;
    case UM_FETCH_CLASS_TIMES:
        fetchClassTimes(as<CTQLiveClassItemUI>(reinterpret_cast<CControlUI *>(wParam), L"TQLiveClassItem"));
        return 0;
    case UM_REQUEST_TASK_DONE:
        // Not just dropped: a request queued after the task found its queue empty would be lost.
        if (wParam == 1)
            m_requestTask = tessaly::CHttpRequestTask::finish(std::move(m_requestTask));
        return 0;
    case WM_TIMER:
        switch (wParam) {
        case kTipTimer:
            ::KillTimer(m_hWnd, kTipTimer); // one expiry per tip; the next tip starts it again
            if (CControlUI *tip = find(L"TipLabel"))
                tip->SetVisible(false);
            return 0;
        case kReloadTimer:
            if (m_currentList == 0)
                refreshList(0);
            return 0;
        case kServerTimeTimer:
            queryServerTime();
            return 0;
        case kCheckSessionTimer:
            checkSession();
            return 0;
        case kKeepSessionTimer:
            keepSession();
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    bHandled = FALSE;
    return 0;
}

LRESULT CCorvinaWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL &bHandled)
{
    bHandled = TRUE;
    POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &pt);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!::IsZoomed(m_hWnd)) {
        const RECT box = m_PaintManager.GetSizeBox();
        const bool left = pt.x < client.left + box.left;
        const bool right = pt.x >= client.right - box.right;
        if (pt.y < client.top + box.top)
            return left ? 13 : right ? 14 : 12;
        if (pt.y >= client.bottom - box.bottom)
            return left ? 16 : right ? 17 : 15;
        if (left)
            return 10;
        if (right)
            return 11;
    }
    const RECT caption = m_PaintManager.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top
        && pt.y < caption.bottom) {
        CControlUI *control = m_PaintManager.FindControl(pt);
        if (control) {
            const QString cls = QString::fromWCharArray(control->GetClass());
            bool interactive = false;
            // The title bar's own options (TQOptionUI) are options too: they take the click.
            for (const char *name : {"ButtonUI", "OptionUI", "TQOptionUI", "TextUI", "TQHintEditUI"})
                interactive = interactive || cls.compare(name, Qt::CaseInsensitive) == 0;
            if (!interactive)
                return 2;
        }
    }
    return 1;
}

void CCorvinaWnd::OnFinalMessage(HWND hWnd)
{
    if (m_pushOnline == 1) {
        const auto logoff = PushPacket::make(CLauncherConfig::instance()->userId, ::GetTickCount(), Action_Logoff);
        m_pushClient.sendPacket(logoff.data(), int(logoff.size()));
        m_pushClient.stop();
    }
    CTQLiveClassListUI::setMainWindow(0);
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
    // Closed with the window that quits the program, so that a window made again in the same
    // process opens the store afresh in its own data folder.
    CLocalStore::destroyInstance();
    CLauncherConfig::destroyInstance();
    ::PostQuitMessage(0);
}

} // namespace corvina
