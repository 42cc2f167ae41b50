#include "modules/cef-web-view/BrowserHandler.h"

#include "logtext/LoggedMessage.h"
#include "modules/cef-web-view/CefWebView.h"

#include <QDebug>

namespace {
// A URL for the log: the query may carry a token; the rest is the page's text, cut and escaped.
QString loggable(const CefString &url)
{
    QString text = QString::fromStdString(url);
    const int query = text.indexOf(QLatin1Char('?'));
    return loggedMessage(query < 0 ? text : text.left(query));
}
} // namespace

BrowserHandler::BrowserHandler(CefWebView *view)
    : web_view_(view)
{
    qDebug() << "BrowserHandler::BrowserHandler";
    if (view)
        m_bridge = view->jsBridge();
}

BrowserHandler::~BrowserHandler() = default;

bool BrowserHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, const CefString &target_url,
                                   cef_window_open_disposition_t disposition)
{
    if (disposition >= WOD_NEW_FOREGROUND_TAB && disposition <= WOD_NEW_WINDOW) {
        browser->GetMainFrame()->LoadURL(target_url);
        return true;
    }
    return false;
}

void BrowserHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser)
{
    qDebug() << "BrowserHandler::OnAfterCreated" << browser->GetIdentifier();
    if (!web_view_)
        qDebug() << "web_view_ == NULL.";
}

void BrowserHandler::markClosing()
{
    if (m_closing)
        return;
    m_closing = true;
    if (web_view_) {
        web_view_->setClosing(true);
        emit web_view_->closeWindow();
    }
}

bool BrowserHandler::DoClose(CefRefPtr<CefBrowser> browser)
{
    qDebug() << "BrowserHandler" << "BrowserHandler::DoClose" << browser->GetIdentifier();
    markClosing();
    return true;
}

void BrowserHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser)
{
    qDebug() << "BrowserHandler::OnBeforeClose" << browser->GetIdentifier();
    web_view_.clear();
}

void BrowserHandler::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString &url)
{
    qDebug().noquote() << "BrowserHandler::OnAddressChange" << loggable(url);
    if (web_view_)
        emit web_view_->urlChanged(QString::fromStdString(url));
}

void BrowserHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString &title)
{
    // While a page loads its title is its address, query and token included.
    qDebug().noquote() << "BrowserHandler::OnTitleChange" << loggable(title);
    if (web_view_)
        emit web_view_->titleChanged(QString::fromStdString(title));
}

void BrowserHandler::OnLoadingProgressChange(CefRefPtr<CefBrowser>, double progress)
{
    // Truncated, but not below a whole percent the fraction stands for: 0.29 * 100 is 28.999... in binary.
    if (web_view_)
        emit web_view_->loadProgress(static_cast<int>(progress * 100 + 1e-9));
}

void BrowserHandler::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int)
{
    qDebug().noquote() << "BrowserHandler::OnLoadStart" << loggable(frame->GetURL());
    // The engine reports the main frame's loads only: one signal per load, not one per frame.
    if (web_view_)
        emit web_view_->loadStarted();
}

void BrowserHandler::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int httpStatusCode)
{
    qDebug().noquote() << "BrowserHandler::OnLoadEnd" << loggable(frame->GetURL()) << httpStatusCode;
    if (httpStatusCode == 200 && web_view_) {
        web_view_->injectTitleBar();
        emit web_view_->loadFinished(true);
    }
}

void BrowserHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t errorCode,
                                 const CefString &errorText, const CefString &failedUrl)
{
    qDebug().noquote() << "BrowserHandler::OnLoadError" << loggable(failedUrl) << errorCode
                       << QString::fromStdString(errorText);
    if (!web_view_)
        return;
    // The engine gives no HTTP status, so an error page (404, 502) fails here and reports a
    // failed load, where a status other than 200 would report nothing.
    web_view_->injectTitleBar();
    if (errorCode != ERR_ABORTED)
        emit web_view_->loadFinished(false);
}

void BrowserHandler::OnGotFocus(CefRefPtr<CefBrowser> browser)
{
    browser->GetHost()->SetFocus(true);
}

void BrowserHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                         CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model)
{
    if ((params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) && model->GetCount() > 0)
        model->Clear();
}

bool BrowserHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                              cef_process_id_t source, CefRefPtr<CefProcessMessage> message)
{
    if (m_closing || (web_view_ && web_view_->isClosing()))
        return false;
    auto bridge = m_bridge.lock();
    if (!bridge)
        return false;
    return bridge->OnProcessMessageReceived(browser, frame, source, message);
}
