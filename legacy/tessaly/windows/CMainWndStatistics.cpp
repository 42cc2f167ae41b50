// The classic window's start and page reports and their task.
#include "CMainWnd.h"
#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "http/CHttpRequestTask.h"

#include "win/WinUser.h"

#include <QUrl>

namespace tessaly {

namespace {

// The window message the statistics task ends with (wParam 1).
constexpr UINT kRequestTaskDone = 2040;

} // namespace

void CMainWnd::queueStatistics(const CString &url)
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

void CMainWnd::reportAppLogin()
{
    queueStatistics(appLoginReportUrl());
}

void CMainWnd::reportPageView(int page)
{
    const CString url = pageViewReportUrl(page);
    if (!url.IsEmpty())
        queueStatistics(url);
}

void CMainWnd::onStatisticsDone(WPARAM wParam, LPARAM)
{
    if (wParam != 1 || !m_statisticsTask)
        return;
    // URLs that came after the run had ended go out with a fresh task.
    m_statisticsTask = CHttpRequestTask::finish(std::move(m_statisticsTask));
}

} // namespace tessaly
