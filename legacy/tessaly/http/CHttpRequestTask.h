#pragma once
// A thread that sends a queue of fire-and-forget GET requests, one after another, and posts a
// done message to its owner once the queue has run empty. URLs that arrive after that (too late
// for this run) are kept, and finish() hands them to a fresh task.
#include "common/CThread.h"
#include "mfc/CString.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace tessaly {

class CHttpRequestTask : public CThread
{
public:
    struct Entry
    {
        CString url;
        HWND window = 0;
        UINT message = 0;
        int parameter = 0;
        CString cookie; // sent with this request only
    };

    // Queues the first URL (no window); the owner calls setTarget, then start().
    explicit CHttpRequestTask(const CString &firstUrl, const CString &firstCookie = CString());
    // Stops after the request in progress and waits for the thread.
    ~CHttpRequestTask() override;

    // Replaces an entry of the same URL (letter case aside) with this one at the end. False
    // when the run has already found its queue empty: the URL is kept for finish().
    bool addRequest(const CString &url, HWND window, UINT message, int parameter, const CString &cookie = CString());
    bool popRequest(Entry &entry);
    void setTarget(HWND window, UINT message, WPARAM wParam);
    void run() override;

    // For the owner's done message: deletes the finished task and returns a started one that
    // sends the URLs that came too late for it, with the same done target; null when none came.
    static std::unique_ptr<CHttpRequestTask> finish(std::unique_ptr<CHttpRequestTask> done);

private:
    bool takeOrClose(Entry &entry);

    std::mutex m_lock;
    std::deque<Entry> m_queue;
    std::deque<Entry> m_late;
    bool m_closed = false; // the run found the queue empty
    std::atomic<bool> m_stop{false};
    HWND m_doneWindow = 0;
    UINT m_doneMessage = 0;
    WPARAM m_doneWParam = 0;
};

} // namespace tessaly
