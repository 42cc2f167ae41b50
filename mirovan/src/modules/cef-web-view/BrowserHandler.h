#pragma once
// The event sink of one browser of a windowed view: turns the browser's events into the view's
// signals, keeps popups in the same view, suppresses context menus and drops, runs the close
// sequence with the view and passes the page's messages to the view's bridge.
#include "cef/CefClient.h"
#include "modules/cef-web-view/JsBridge.h"

#include <QPointer>

class CefWebView;

// No dialog or keyboard handler, and of the request, focus and display callbacks only those that
// change anything: the engine's defaults already give the browser's own file dialog, keys to the
// page, navigation that proceeds and credential or quota requests that are cancelled.
class BrowserHandler : public CefClient,
                       public CefLifeSpanHandler,
                       public CefDisplayHandler,
                       public CefLoadHandler,
                       public CefFocusHandler,
                       public CefRequestHandler,
                       public CefContextMenuHandler,
                       public CefDragHandler
{
public:
    explicit BrowserHandler(CefWebView *view);
    ~BrowserHandler() override;

    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
    CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString &target_url,
                       cef_window_open_disposition_t disposition) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
    void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString &url) override;
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString &title) override;
    bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString &, const CefString &,
                          int) override { return true; }
    void OnLoadingProgressChange(CefRefPtr<CefBrowser> browser, double progress) override;
    void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int transition_type) override;
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                     const CefString &errorText, const CefString &failedUrl) override;
    void OnGotFocus(CefRefPtr<CefBrowser> browser) override;
    bool OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t, const CefString &) override { return false; }
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
    bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, int) override { return true; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message) override;

    std::weak_ptr<JsBridgeBrowserSide> GetJsBridge() const { return m_bridge; }
    bool isClosing() const { return m_closing; }

protected:
    // The first close: marks both closing and tells the view's owner.
    void markClosing();

    QPointer<CefWebView> web_view_;
    std::weak_ptr<JsBridgeBrowserSide> m_bridge;
    bool m_closing = false;

public:
    IMPLEMENT_REFCOUNTING(BrowserHandler);
};
