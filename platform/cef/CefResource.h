#pragma once
// Requests of the browser's custom schemes, their handlers, and tasks posted to its threads.
// Threads: TID_UI is the Qt main thread; TID_IO and TID_FILE_BACKGROUND are threads of the
// layer. A handler's Open and Read run on the background thread, GetResponseHeaders and Cancel
// on the IO thread.
#include "cef/CefBase.h"

#include <map>

class CefBrowser;
class CefFrame;

class CefRequest : public CefBaseRefCounted
{
public:
    using HeaderMap = std::multimap<CefString, CefString>;
    CefRequest(const CefString &url, const CefString &method, const HeaderMap &headers)
        : url_(url), method_(method), headers_(headers) {}
    CefString GetURL() const { return url_; }
    CefString GetMethod() const { return method_; }
    void GetHeaderMap(HeaderMap &headers) const { headers = headers_; }

private:
    CefString url_, method_;
    HeaderMap headers_;
    IMPLEMENT_REFCOUNTING(CefRequest);
};

class CefResponse : public CefBaseRefCounted
{
public:
    using HeaderMap = std::multimap<CefString, CefString>;
    void SetMimeType(const CefString &mime) { mime_ = mime; }
    CefString GetMimeType() const { return mime_; }
    void SetStatus(int status) { status_ = status; }
    int GetStatus() const { return status_; }
    void SetHeaderMap(const HeaderMap &headers) { headers_ = headers; }
    void GetHeaderMap(HeaderMap &headers) const { headers = headers_; }

private:
    CefString mime_;
    int status_ = 0;
    HeaderMap headers_;
    IMPLEMENT_REFCOUNTING(CefResponse);
};

// Lets a handler finish later; the layer's handlers decide at once, so it only records the call.
class CefCallback : public CefBaseRefCounted
{
public:
    void Continue() {}
    void Cancel() {}
    IMPLEMENT_REFCOUNTING(CefCallback);
};

class CefResourceReadCallback : public CefBaseRefCounted
{
public:
    void Continue(int) {}
    IMPLEMENT_REFCOUNTING(CefResourceReadCallback);
};

class CefResourceHandler : public virtual CefBaseRefCounted
{
public:
    virtual bool Open(CefRefPtr<CefRequest> request, bool &handle_request, CefRefPtr<CefCallback> callback)
    {
        handle_request = false;
        return false;
    }
    virtual bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) { return false; }
    virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t &response_length,
                                    CefString &redirectUrl) = 0;
    virtual bool Skip(int64_t, int64_t &bytes_skipped, CefRefPtr<CefCallback>)
    {
        bytes_skipped = -2;
        return false;
    }
    virtual bool Read(void *data_out, int bytes_to_read, int &bytes_read, CefRefPtr<CefResourceReadCallback> callback)
    {
        bytes_read = -2;
        return false;
    }
    virtual bool ReadResponse(void *, int, int &bytes_read, CefRefPtr<CefCallback>)
    {
        bytes_read = 0;
        return false;
    }
    virtual void Cancel() = 0;
};

class CefSchemeHandlerFactory : public virtual CefBaseRefCounted
{
public:
    virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 const CefString &scheme_name, CefRefPtr<CefRequest> request) = 0;
};

// Registers the factory for requests of the scheme to the domain (the URL's host).
bool CefRegisterSchemeHandlerFactory(const CefString &scheme_name, const CefString &domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);

class CefTask : public virtual CefBaseRefCounted
{
public:
    virtual void Execute() = 0;
};

// Runs the task on the thread; the task is held until it has run.
bool CefPostTask(cef_thread_id_t thread, CefRefPtr<CefTask> task);
bool CefCurrentlyOn(cef_thread_id_t thread);
