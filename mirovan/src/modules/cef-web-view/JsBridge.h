#pragma once
// The JS bridge between a page and native adapter objects: the table of page-callable methods,
// the calls waiting for an answer, and the client's half that answers page calls and runs
// scripts in the page. The page's half is the render application (resources/renderer).
#include "cef/CefClient.h"

#include <QEventLoop>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <string>

class JsBridge
{
public:
    using MethodFunc = std::function<bool(CefRefPtr<CefListValue> arguments, std::string &result)>;

    struct MethodInfo
    {
        std::string objectName;
        std::string methodName;
        MethodFunc function;
        bool async = true;
    };

    struct CallbackInfo
    {
        virtual ~CallbackInfo() = default;
    };

    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void OnResponse(unsigned int requestId, CallbackInfo *info) = 0;
    };

    using MethodMap = std::map<std::string, std::unique_ptr<MethodInfo>>;

    virtual ~JsBridge() = default;
    // No V8 handler operation: the render half is the render application's script, so page calls
    // never reach a native handler in this process.
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          cef_process_id_t source, CefRefPtr<CefProcessMessage> message) = 0;

    // 1, 2, ... 0xFFFFFFFE, then 1 again: 0 means that no answer is wanted.
    unsigned int NextRequestId();
    void SetCallback(const std::shared_ptr<Callback> &callback) { callback_ = callback; }

protected:
    MethodMap methods_;
    std::map<unsigned int, std::unique_ptr<CallbackInfo>> pending_;
    unsigned int nextRequestId_ = 0;
    std::weak_ptr<Callback> callback_;
};

class JsBridgeBrowserSide : public JsBridge
{
public:
    // A native-to-page call waiting for the page's value.
    struct CppCallbackInfo : CallbackInfo
    {
        ~CppCallbackInfo() override;
        void Quit();
        std::string script;
        QVariant result;
        QEventLoop loop;
        bool async = true;
    };

    // Takes over the records of the adapter's table; its keys stay there without records.
    explicit JsBridgeBrowserSide(MethodMap &methods);

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message) override;
    bool CallCppRequest(CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message);
    void CallCppResponse(CefRefPtr<CefFrame> frame, const std::string &result, unsigned int requestId);
    bool CallCppRequestSync(const std::string &key, std::string &result);
    unsigned int CallJsRequest(CefRefPtr<CefFrame> frame, const std::string &script);
    // Waits at most 200 ms in a nested event loop: callers must expect re-entrant events.
    bool CallJsRequestSync(CefRefPtr<CefFrame> frame, const std::string &script, QVariant *result);
    bool CallJsResponse(unsigned int requestId, CefRefPtr<CefValue> value);
    void GetInjectInfo(CefRefPtr<CefDictionaryValue> &extraInfo);

private:
    // Keeps a pending record for the script and sends it to the page.
    std::map<unsigned int, std::unique_ptr<CallbackInfo>>::iterator sendScript(CefRefPtr<CefFrame> frame,
                                                                             const std::string &script, bool async);
};
