/*
 * Serves a page's blocking call as a resource request. Open takes the method's name from the
 * headers, and InvokeSync posts a task to the UI thread and sleeps until the task wakes it or time
 * runs out. The text is kept in result_, whose size GetResponseHeaders reports before Read hands
 * it out piece by piece.
 */
#include "modules/cef-web-view/ClientSchemeHandler.h"

#include "logtext/LoggedMessage.h"
#include "modules/cef-web-view/BrowserHandler.h"

#include <QDebug>
#include <cstring>

CallCppSyncTask::CallCppSyncTask(const std::string &key, std::weak_ptr<JsBridgeBrowserSide> bridge)
    : key_(key), bridge_(std::move(bridge))
{
}

// Notify runs even when the bridge is gone, so the waiting thread wakes at once with an empty
// text.
void CallCppSyncTask::Execute()
{
    std::string text;
    if (auto bridge = bridge_.lock())
        bridge->CallCppRequestSync(key_, text);
    Notify(text);
}

void CallCppSyncTask::Notify(const std::string &result)
{
    QMutexLocker lock(&mutex_);
    result_ = result;
    done_ = true;
    condition_.wakeAll();
}

void CallCppSyncTask::Wait(unsigned long milliseconds)
{
    QMutexLocker lock(&mutex_);
    // The task may finish before the wait begins, and its wake-up would then be lost; testing
    // done_ under the lock prevents a needless full wait.
    if (!done_)
        condition_.wait(&mutex_, milliseconds);
}

std::string CallCppSyncTask::resultIfDone()
{
    QMutexLocker lock(&mutex_);
    return done_ ? result_ : std::string();
}

ClientSchemeHandler::ClientSchemeHandler(CefRefPtr<CefBrowser> browser)
    : browser_(browser)
{
}

bool ClientSchemeHandler::Open(CefRefPtr<CefRequest> request, bool &handle_request, CefRefPtr<CefCallback>)
{
    Q_ASSERT_X(!CefCurrentlyOn(TID_UI) && !CefCurrentlyOn(TID_IO), "ClientSchemeHandler::Open",
               "Check failed: !CefCurrentlyOn(TID_UI) && !CefCurrentlyOn(TID_IO). ");
    // Together with a false return this cancels the request at once; with true it goes straight on
    // to the response.
    handle_request = true;
    if (request->GetURL().find("call-cpp-request-sync") == std::string::npos)
        return false;
    CefRequest::HeaderMap headers;
    request->GetHeaderMap(headers);
    auto first = [&headers](const char *name) {
        // lower_bound stops at the next greater name when the header is absent, hence the
        // comparison. Of repeated headers the first counts.
        auto it = headers.lower_bound(name);
        if (it != headers.end() && it->first != name)
            it = headers.end();
        return it == headers.end() ? std::string() : it->second;
    };
    // This stays the body when InvokeSync returns early, for instance without a bridge; a timeout
    // gives an empty body instead.
    result_ = "null";
    InvokeSync(first("object_name"), first("method_name"), result_);
    mimeType_ = "text/plain";
    return true;
}

void ClientSchemeHandler::InvokeSync(const std::string &object, const std::string &method, std::string &result)
{
    // On the UI thread the wait would block the very thread that has to run the task.
    Q_ASSERT_X(!CefCurrentlyOn(TID_UI), "ClientSchemeHandler::InvokeSync", "Check failed: !CefCurrentlyOn(TID_UI). ");
    if (object.empty() && method.empty())
        return;
    // Object "app" and method "quit" give the key "app.quit", which is looked up in the bridge's
    // method table.
    const std::string key = object + "." + method;
    if (!browser_)
        return;
    auto *handler = dynamic_cast<BrowserHandler *>(browser_->GetHost()->GetClient().get());
    if (!handler)
        return;
    std::weak_ptr<JsBridgeBrowserSide> bridge = handler->GetJsBridge();
    if (bridge.expired())
        return;
    // Counted references keep the task alive for both threads: after a timeout it can still run
    // later, and its answer is then dropped.
    CefRefPtr<CallCppSyncTask> task = new CallCppSyncTask(key, bridge);
    CefPostTask(TID_UI, task.get());
    task->Wait(3000);
    result = task->resultIfDone();
    qDebug().noquote() << "ClientSchemeHandler::ClientSchemeHandler::InvokeSync " + loggedMessage(QString::fromStdString(key))
                              + " result: " + loggedMessage(QString::fromStdString(result));
}

void ClientSchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t &response_length, CefString &)
{
    Q_ASSERT_X(CefCurrentlyOn(TID_IO), "ClientSchemeHandler::GetResponseHeaders",
               "Check failed: CefCurrentlyOn(TID_IO). ");
    response->SetMimeType(mimeType_);
    // The status is 200 even for a call that got no answer; the page can tell only by the body.
    response->SetStatus(200);
    response->SetHeaderMap({{"Access-Control-Allow-Origin", "*"},
                            {"Access-Control-Allow-Credentials", "true"},
                            {"Access-Control-Allow-Headers", "*"},
                            {"Access-Control-Expose-Headers", "*"}});
    response_length = static_cast<int64_t>(result_.size());
}

// Each call removes what it delivered: 10 bytes read in steps of 4 give 4, 4 and 2, and then false
// with a count of 0 ends the response.
bool ClientSchemeHandler::Read(void *data_out, int bytes_to_read, int &bytes_read, CefRefPtr<CefResourceReadCallback>)
{
    Q_ASSERT_X(!CefCurrentlyOn(TID_UI) && !CefCurrentlyOn(TID_IO), "ClientSchemeHandler::Read",
               "Check failed: !CefCurrentlyOn(TID_UI) && !CefCurrentlyOn(TID_IO). ");
    bytes_read = 0;
    if (result_.empty())
        return false;
    const size_t count = std::min(result_.size(), static_cast<size_t>(bytes_to_read));
    std::memcpy(data_out, result_.data(), count);
    bytes_read = static_cast<int>(count);
    result_.erase(0, count);
    return true;
}

void ClientSchemeHandler::Cancel()
{
    Q_ASSERT_X(CefCurrentlyOn(TID_IO), "ClientSchemeHandler::Cancel", "Check failed: CefCurrentlyOn(TID_IO). ");
}
