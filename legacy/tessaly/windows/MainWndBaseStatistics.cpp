// The page reports of every main window and the task they go out on.
#include "MainWndBase.h"
#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/Utilities.h"

namespace tessaly {

namespace {

// The window message the statistics task ends with (wParam 1).
constexpr UINT kRequestTaskDone = 2040;

} // namespace

void MainWndBase::queueStatistics(const CString &url)
{
    if (m_statisticsTask) {
        if (m_statisticsTask->addRequest(url, 0, 0, 0))
            return;
        // The run found its queue empty already; its done message hands the URL to a new task.
        return;
    }
    m_statisticsTask = std::make_unique<CHttpRequestTask>(url);
    m_statisticsTask->setTarget(m_hWnd, kRequestTaskDone, 1);
    m_statisticsTask->start();
}

void MainWndBase::reportPageView(int page)
{
    if (page != 1 && page != 2)
        return;
    CString url;
    url.Format(L"http://%s/page.as?source=tessaly&page=%s&version=%s",
               CGlobalContext::instance()->pageStatisticsHost().GetString(), page == 1 ? L"ChatView" : L"UserList",
               reportQueryValue(CString(getAppVersion().c_str())).GetString());
    queueStatistics(url);
}

void MainWndBase::onStatisticsDone(WPARAM wParam, LPARAM)
{
    if (wParam != 1 || !m_statisticsTask)
        return;
    // URLs that came after the run had ended go out with a fresh task.
    m_statisticsTask = CHttpRequestTask::finish(std::move(m_statisticsTask));
}

} // namespace tessaly
