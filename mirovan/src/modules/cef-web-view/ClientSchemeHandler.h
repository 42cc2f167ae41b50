#pragma once
// Answers a page's synchronous call ("client://call-cpp-request-sync" with the headers
// "object_name" and "method_name"): the method runs on the UI thread, the request waits for it
// on the browser's background thread for at most 3000 ms.
#include "cef/CefClient.h"
#include "cef/CefResource.h"
#include "modules/cef-web-view/JsBridge.h"

#include <QMutex>
#include <QWaitCondition>

class CallCppSyncTask : public CefTask
{
public:
    CallCppSyncTask(const std::string &key, std::weak_ptr<JsBridgeBrowserSide> bridge);
    void Execute() override;
    void Wait(unsigned long milliseconds);
    void Notify(const std::string &result);
    // The result when the task has run, else an empty text.
    std::string resultIfDone();

private:
    std::string key_;
    std::string result_;
    QMutex mutex_;
    QWaitCondition condition_;
    std::weak_ptr<JsBridgeBrowserSide> bridge_;
    bool done_ = false;
    IMPLEMENT_REFCOUNTING(CallCppSyncTask);
};

class ClientSchemeHandler : public CefResourceHandler
{
public:
    explicit ClientSchemeHandler(CefRefPtr<CefBrowser> browser);
    bool Open(CefRefPtr<CefRequest> request, bool &handle_request, CefRefPtr<CefCallback> callback) override;
    void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t &response_length,
                            CefString &redirectUrl) override;
    bool Read(void *data_out, int bytes_to_read, int &bytes_read,
              CefRefPtr<CefResourceReadCallback> callback) override;
    void Cancel() override;
    void InvokeSync(const std::string &object, const std::string &method, std::string &result);

private:
    std::string result_;
    std::string mimeType_;
    CefRefPtr<CefBrowser> browser_;
    IMPLEMENT_REFCOUNTING(ClientSchemeHandler);
};
