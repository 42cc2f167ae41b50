/*
 * Builds a QWebView with its own page inside a host WebKitView and ties the two together by signal
 * relays. createView makes the backend, whose constructor sets up the connections once. After
 * that, calls travel from the host through the backend to the view, the page or the page's main
 * frame, and signals travel back without further code here. Attributes pass through one index
 * table, both for a single page and globally. Backend and host may be destroyed in either order,
 * which the guarded view pointer allows.
 */
#include "adapter/webadapter/webkit/engine/QtWebKitEngine.h"

#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "adapter/webadapter/webkit/WebKitViewBackend.h"

#include <QPointer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSecurityOrigin>
#include <QWebSettings>
#include <QWebView>

#include <iterator>

namespace {

// QtWebKit's attribute for each of ours, in the order of WebKitSettings::WebAttribute.
constexpr QWebSettings::WebAttribute kEngineAttributes[] = {
    QWebSettings::JavascriptEnabled,
    QWebSettings::JavascriptCanCloseWindows,
    QWebSettings::PluginsEnabled,
    QWebSettings::DeveloperExtrasEnabled,
    QWebSettings::DnsPrefetchEnabled,
    QWebSettings::LocalStorageEnabled,
    QWebSettings::OfflineWebApplicationCacheEnabled,
    QWebSettings::OfflineStorageDatabaseEnabled,
    QWebSettings::LocalContentCanAccessRemoteUrls,
};
// Catches a missing or extra entry, but not two swapped ones: with nine entries, the last of our
// attributes must have the value 8. An attribute added after it needs a new entry above and its
// own name in this check.
static_assert(std::size(kEngineAttributes) == WebKitSettings::LocalContentCanAccessRemoteUrls + 1,
              "one engine attribute for each of ours");

QWebSettings::WebAttribute engineAttribute(WebKitSettings::WebAttribute attribute)
{
    // A plain index without a range check, so attribute must be one of the named enumerators.
    return kEngineAttributes[attribute];
}

// A page that can answer its own JavaScript dialogs (alerts dropped, the others answered yes).
class EnginePage : public QWebPage
{
public:
    using QWebPage::QWebPage;
    // While this is false, each dialog goes to QWebPage, which shows it and waits for the user.
    bool answersDialogs = false;

protected:
    void javaScriptAlert(QWebFrame *frame, const QString &message) override
    {
        if (!answersDialogs)
            QWebPage::javaScriptAlert(frame, message);
    }
    bool javaScriptConfirm(QWebFrame *frame, const QString &message) override
    {
        return answersDialogs || QWebPage::javaScriptConfirm(frame, message);
    }
    bool javaScriptPrompt(QWebFrame *frame, const QString &message, const QString &defaultValue,
                          QString *result) override
    {
        // The short circuit skips QWebPage, so nothing is shown and *result keeps what the engine
        // passed in, while the script sees an accepted prompt.
        return answersDialogs || QWebPage::javaScriptPrompt(frame, message, defaultValue, result);
    }
};

class QtWebKitViewBackend : public WebKitViewBackend
{
public:
    // view_ is declared before page_ and so is built first, which page_ needs for its parent. The
    // host must already have its page and main frame, since both are asked for here.
    explicit QtWebKitViewBackend(WebKitView *host) : view_(new QWebView(host)), page_(new EnginePage(view_))
    {
        // Installed before the signals are connected, so that the view shows and reports this page
        // and not a default one of its own.
        view_->setPage(page_);
        QObject::connect(view_, &QWebView::loadStarted, host, &WebKitView::loadStarted);
        QObject::connect(view_, &QWebView::loadProgress, host, &WebKitView::loadProgress);
        QObject::connect(view_, &QWebView::loadFinished, host, &WebKitView::loadFinished);
        QObject::connect(view_, &QWebView::urlChanged, host, &WebKitView::urlChanged);
        WebKitPage *page = host->page();
        QObject::connect(page_, &QWebPage::windowCloseRequested, page, &WebKitPage::windowCloseRequested);
        QObject::connect(page_, &QWebPage::geometryChangeRequested, page, &WebKitPage::geometryChangeRequested);
        WebKitFrame *frame = page->mainFrame();
        QWebFrame *engineFrame = page_->mainFrame();
        // Signal is tied to signal, so within one thread a client's handler runs before the engine
        // goes on, and the objects it adds are there when the page's scripts start.
        QObject::connect(engineFrame, &QWebFrame::javaScriptWindowObjectCleared, frame,
                         &WebKitFrame::javaScriptWindowObjectCleared);
        QObject::connect(engineFrame, &QWebFrame::loadFinished, frame, &WebKitFrame::loadFinished);
    }
    // The view is the host's child: the host's end deletes it, unless this goes first.
    ~QtWebKitViewBackend() override { delete view_.data(); }

    QWidget *widget() const override { return view_; }
    void load(const QUrl &url) override { view_->load(url); }
    void reload() override { view_->reload(); }
    void stop() override { view_->stop(); }
    void setContent(const QByteArray &data, const QString &mimeType, const QUrl &baseUrl) override
    {
        view_->setContent(data, mimeType, baseUrl);
    }
    void setHtml(const QString &html, const QUrl &baseUrl) override { view_->setHtml(html, baseUrl); }
    QUrl url() const override { return view_->url(); }
    QVariant evaluateJavaScript(const QString &script) override
    {
        return page_->mainFrame()->evaluateJavaScript(script);
    }
    void addToJavaScriptWindowObject(const QString &name, QObject *object) override
    {
        page_->mainFrame()->addToJavaScriptWindowObject(name, object);
    }
    QUrl frameUrl() const override { return page_->mainFrame()->url(); }
    QUrl requestedUrl() const override { return page_->mainFrame()->requestedUrl(); }
    WebKitSecurityOrigin securityOrigin() const override
    {
        const QWebSecurityOrigin origin = page_->mainFrame()->securityOrigin();
        return {origin.scheme(), origin.host(), origin.port()};
    }
    void setScrollBarPolicy(Qt::Orientation orientation, Qt::ScrollBarPolicy policy) override
    {
        page_->mainFrame()->setScrollBarPolicy(orientation, policy);
    }
    QNetworkAccessManager *networkAccessManager() const override { return page_->networkAccessManager(); }
    void setNetworkAccessManager(QNetworkAccessManager *manager) override
    {
        page_->setNetworkAccessManager(manager);
    }
    void setViewportSize(const QSize &size) override { page_->setViewportSize(size); }
    void setAttribute(WebKitSettings::WebAttribute attribute, bool on) override
    {
        // Counts for this page alone; an attribute not set on the page follows the global one from
        // setGlobalAttribute.
        page_->settings()->setAttribute(engineAttribute(attribute), on);
    }
    void setUserStyleSheetUrl(const QUrl &url) override { page_->settings()->setUserStyleSheetUrl(url); }
    void setAnswersJavaScriptDialogs(bool answers) override { page_->answersDialogs = answers; }

private:
    // Turns null when the host has already deleted the view, so the destructor then deletes
    // nothing instead of the same view twice.
    QPointer<QWebView> view_;
    EnginePage *page_; // the view's child
};

} // namespace

std::unique_ptr<WebKitViewBackend> QtWebKitEngine::createView(WebKitView *host)
{
    return std::make_unique<QtWebKitViewBackend>(host);
}

void QtWebKitEngine::setGlobalAttribute(WebKitSettings::WebAttribute attribute, bool on)
{
    QWebSettings::globalSettings()->setAttribute(engineAttribute(attribute), on);
}

void QtWebKitEngine::enablePersistentStorage(const QString &path)
{
    QWebSettings::enablePersistentStorage(path);
}

void QtWebKitEngine::setMaximumPagesInCache(int pages)
{
    QWebSettings::setMaximumPagesInCache(pages);
}

WebKitEngine *mirovan_webkit_engine()
{
    // Built on the first call and kept for the life of the process. Callers share it and must not
    // delete it.
    static QtWebKitEngine engine;
    return &engine;
}
