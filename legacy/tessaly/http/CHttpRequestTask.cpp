#include "CHttpRequestTask.h"

#include "CHttpRequest.h"
#include "common/CLogger.h"

#include "win/WinUser.h"

#include <algorithm>

namespace tessaly {

CHttpRequestTask::CHttpRequestTask(const CString &firstUrl, const CString &firstCookie)
{
    m_queue.push_back(Entry{firstUrl, 0, 0, 0, firstCookie});
}

CHttpRequestTask::~CHttpRequestTask()
{
    m_stop = true;
    join();
}

bool CHttpRequestTask::addRequest(const CString &url, HWND window, UINT message, int parameter, const CString &cookie)
{
    if (url.IsEmpty())
        return true;
    std::lock_guard<std::mutex> lock(m_lock);
    std::deque<Entry> &queue = m_closed ? m_late : m_queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const Entry &entry) {
                                   if (entry.url.CompareNoCase(url) != 0)
                                       return false;
                                   CLogger::instance().logf(L"Infor : the same url[%s]", entry.url.GetString());
                                   return true;
                               }),
                queue.end());
    queue.push_back(Entry{url, window, message, parameter, cookie});
    return !m_closed;
}

bool CHttpRequestTask::popRequest(Entry &entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_queue.empty())
        return false;
    entry = m_queue.front();
    m_queue.pop_front();
    return true;
}

bool CHttpRequestTask::takeOrClose(Entry &entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_queue.empty()) {
        m_closed = true;
        return false;
    }
    entry = m_queue.front();
    m_queue.pop_front();
    return true;
}

void CHttpRequestTask::setTarget(HWND window, UINT message, WPARAM wParam)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_doneWindow = window;
    m_doneMessage = message;
    m_doneWParam = wParam;
}

void CHttpRequestTask::run()
{
    Entry entry;
    while (!m_stop) {
        // An empty queue closes it in the same step, so a URL added later goes to the late list.
        if (!takeOrClose(entry))
            break;
        // A request object of its own for each entry: one for the whole run would keep every
        // reply's body for the task's life, and leave a failed request with the status of the
        // reply before it, announcing a request that never reached the server.
        CHttpRequest request;
        // The entry's own cookie is empty except where a caller must be recognised (a course removal).
        if (!request.get(entry.url, entry.cookie))
            CLogger::instance().logf(L"Error : HTTPRequestThead Do RequestForUrl Failed, Error = %d, url = %s", 0,
                                     entry.url.GetString());
        if (m_stop)
            return;
        if (request.statusCode() == 200) {
            if (entry.parameter == 0 && entry.window && entry.message)
                PostMessage(entry.window, entry.message, 0, 0);
        } else {
            CLogger::instance().logf(L"Error : HTTPRequestThead Do RequestForUrl, but the http status = %d, url = %s",
                                     request.statusCode(), entry.url.GetString());
        }
    }
    if (m_stop)
        return;
    HWND window;
    UINT message;
    WPARAM wParam;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        window = m_doneWindow;
        message = m_doneMessage;
        wParam = m_doneWParam;
    }
    if (window)
        PostMessage(window, message, wParam, 0);
    m_stop = true;
}

std::unique_ptr<CHttpRequestTask> CHttpRequestTask::finish(std::unique_ptr<CHttpRequestTask> done)
{
    if (!done)
        return nullptr;
    done->join();
    std::deque<Entry> late;
    HWND window;
    UINT message;
    WPARAM wParam;
    {
        std::lock_guard<std::mutex> lock(done->m_lock);
        late.swap(done->m_late);
        window = done->m_doneWindow;
        message = done->m_doneMessage;
        wParam = done->m_doneWParam;
    }
    done.reset();
    if (late.empty())
        return nullptr;
    auto next = std::make_unique<CHttpRequestTask>(late.front().url);
    {
        std::lock_guard<std::mutex> lock(next->m_lock);
        next->m_queue.front() = late.front();
        next->m_queue.insert(next->m_queue.end(), late.begin() + 1, late.end());
    }
    next->setTarget(window, message, wParam);
    next->start();
    return next;
}

} // namespace tessaly
