/*
 * Binds a web view to the object its pages know as "webAdapter", watches each load to its end and
 * answers the pages' calls. loadFromQurl stops the old page, resets the flags, starts the new load
 * and arms a timer. noteReply then records what the server answered, and slotLoadFinished or
 * timerEvent reads those flags to announce success, switch the service line or show the failure
 * page. Scripts that need the page's callback name wait in m_cachedCommands until
 * setPageGlobalCallback supplies it. The network manager and the table of view accessibility are
 * shared between adapters, so changes to them reach beyond one view.
 */
#include "adapter/webadapter/WebAdapter.h"

#include "ClientContext.h"
#include "SingleApplication.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/BridgeNetworkManager.h"
#include "adapter/webadapter/JSInjectObject.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/webadapter/WebOrigin.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QNetworkReply>
#include <QTimer>
#include <QTimerEvent>

#include <stdexcept>

// The page's network accessibility is deprecated in Qt 5.15 but still what QtWebKit follows.
QT_WARNING_DISABLE_DEPRECATED

namespace {

// Also the mark by which injection and reload recognise the client's failure page, so those
// comparisons and displayLoadFailedAndRetry must use the same text.
const QString kErrorPageUrl = QStringLiteral("about:error");

// The last network accessibility seen for one view, as the number of Qt's enumeration, where 1 is
// Accessible. restoreNetworkAccessibility uses it to find the views that need switching back.
struct WebViewAccessState
{
    QPointer<WebKitView> view;
    int accessibility = 1;
};

// By view address; entries stay for the process (a destroyed view's pointer turns null).
QHash<const WebKitView *, WebViewAccessState> &webViewAccessStates()
{
    static QHash<const WebKitView *, WebViewAccessState> states;
    return states;
}

// Returns a reference to the pointer itself, so that loadFromQurl can fill it in and the clean-up
// routine can set it back to null.
BridgeNetworkManager *&sharedManager()
{
    static BridgeNetworkManager *manager = nullptr;
    return manager;
}

void makeAccessible(WebKitView *view)
{
    if (!view)
        return;
    // Only an explicit NotAccessible is lifted; an unknown state is left as it is.
    QNetworkAccessManager *manager = view->page()->networkAccessManager();
    if (manager && manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
}

} // namespace

WebAdapter::WebAdapter(WebKitView *webView, const QString &name)
    : m_view(webView), m_name(name)
{
    // Refused before the view's page and settings are used below.
    if (!webView)
        throw std::invalid_argument("webView parameter can not be null");
    setObjectName(name);
    WebKitSettings *settings = webView->page()->settings();
    settings->setAttribute(WebKitSettings::JavascriptEnabled, true);
    // The failure page's close button is the page's window.close(): the host window receives it.
    settings->setAttribute(WebKitSettings::JavascriptCanCloseWindows, true);
    ClientContext *context = ClientContext::instance();
    const QString environment = context ? context->getConfigValue(QStringLiteral("evniornment")) : QString();
    const QString debug = context ? context->getConfigValue(QStringLiteral("enableWebDebug")) : QString();
    // Either of the two environments, or the debug setting written exactly "true", turns on the
    // context menu and the developer tools. Without a context both texts are empty, and the
    // context menu is off.
    if (environment == QLatin1String("develop") || environment == QLatin1String("test") ||
        debug == QLatin1String("true")) {
        webView->setContextMenuPolicy(Qt::DefaultContextMenu);
        settings->setAttribute(WebKitSettings::DeveloperExtrasEnabled, true);
    } else {
        webView->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The key is an address, which a later view may be given again. Inserting then replaces the
    // entry of the destroyed view and starts from accessible.
    webViewAccessStates().insert(webView, WebViewAccessState{webView, 1});
    // WebKit clears the window object for each new page, and the bridge object goes with it, so it
    // has to be added again every time this signal comes.
    connect(webView->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this,
            &WebAdapter::injectJavaScriptWindowObject);
    connect(webView, &WebKitView::loadStarted, this, &WebAdapter::slot_loadStarted);
    connect(webView, &WebKitView::urlChanged, this, &WebAdapter::slot_urlChanged);
    connect(webView, &WebKitView::loadProgress, this, &WebAdapter::slotLoadProgress);
    connect(webView, &WebKitView::loadFinished, this, &WebAdapter::slotLoadFinished);
}

WebAdapter::~WebAdapter()
{
    if (m_view) {
        // Stopping can make the view report a failed load; the flag keeps slotLoadFinished from
        // answering with a line switch or the failure page. It is not reset, as the adapter is
        // going away.
        m_stopping = true;
        m_view->stop();
    }
    stopLoadTimer();
    qDebug().noquote() << "WebAdapter::~WebAdapter" << m_name;
}

QString WebAdapter::callbackPlaceholder()
{
    // Stands in a queued script where the callback name belongs. It must stay a text that does not
    // otherwise occur in a script, because setPageGlobalCallback replaces every occurrence.
    return QStringLiteral("callback_replacer_1f75nb7d-d857-4e61-8ee1-b2f233b4fa41");
}

QNetworkAccessManager *WebAdapter::sharedNetworkAccessManager()
{
    // Null until some adapter has run loadFromQurl, and null again once the application object is
    // being torn down.
    return sharedManager();
}

void WebAdapter::injectJavaScriptWindowObject()
{
    if (!m_view)
        return;
    WebKitFrame *frame = m_view->page()->mainFrame();
    // The client's own failure page has no origin of its own; it needs the bridge for its retry.
    const bool ownFailurePage = m_showingFailurePage && (frame->requestedUrl().toString() == kErrorPageUrl ||
                                                         frame->url().toString() == kErrorPageUrl);
    // Any other page has to pass mayInjectInto, which is given the address last recorded by
    // setLoadedUrl.
    if (ownFailurePage || mayInjectInto(frame, m_loadedUrl, "WebAdapter:"))
        frame->addToJavaScriptWindowObject(QStringLiteral("webAdapter"), this);
}

void WebAdapter::setLoadedUrl(const QUrl &url)
{
    // The address is kept twice, in the member for this adapter's own injection check and as a
    // property on the view under the name JSInjectObject supplies. The two have to change
    // together.
    m_loadedUrl = url;
    if (m_view)
        m_view->setProperty(JSInjectObject::loadedUrlProperty(), url);
}

void WebAdapter::setHostLoadedUrl(const QUrl &url)
{
    setLoadedUrl(url);
    // A new page replaces any failure page shown before: its end and its failure count again.
    resetLoadFlags();
}

void WebAdapter::makeOwnViewAccessible()
{
    makeAccessible(m_view);
}

// Without a view nothing runs and the result is an invalid QVariant. Network access is restored
// first, so that requests started by the script are not refused.
QVariant WebAdapter::evaluateJavaScript(const QString &script)
{
    if (!m_view)
        return QVariant();
    makeOwnViewAccessible();
    return m_view->page()->mainFrame()->evaluateJavaScript(script);
}

// build receives the callback name and returns the whole script. It is called at once even when
// the script has to wait, so the values it writes in are those of this moment, not of the later
// run. Waiting scripts keep their order.
void WebAdapter::runWithPageCallback(const std::function<QString(const QString &)> &build)
{
    if (!m_pageCallback.isEmpty()) {
        evaluateJavaScript(build(m_pageCallback));
        return;
    }
    m_cachedCommands << build(callbackPlaceholder());
}

QString WebAdapter::viewUrl() const
{
    if (!m_view || m_view->url().isEmpty())
        return QString();
    return m_view->url().toString();
}

// Starts the record of a new load. Clearing m_loadFailedEmitted lets signal_loadFailed go out once
// more, and clearing m_showingFailurePage makes slotLoadFinished listen again.
void WebAdapter::resetLoadFlags()
{
    m_serverResponded = false;
    m_loadFailedEmitted = false;
    m_loadFinishedOnce = false;
    m_showingFailurePage = false;
}

void WebAdapter::load(const QString &url)
{
    if (url.isEmpty() || !m_view) {
        qCritical().noquote() << "WebAdapter-load-url-is-invalid";
        return;
    }
    m_currentUrl = url;
    loadFromQurl(QUrl(url, QUrl::TolerantMode));
    // loadFromQurl has already armed the timer, but before it raised the load count. With a
    // time-out of 10 seconds and a count of 0 beforehand, the first timer is 10 seconds and this
    // one replaces it with 12.
    if (m_loadTimeoutSeconds != 0)
        startLoadTimer();
}

void WebAdapter::loadFromQurl(const QUrl &url)
{
    if (!m_view)
        return;
    m_currentUrl = url.toString();
    // The bridge's own stop: the interrupted page is no failure.
    m_stopping = true;
    m_view->stop();
    m_stopping = false;
    m_loadedUrls.clear();
    m_badGateway = false;
    BridgeNetworkManager *&manager = sharedManager();
    if (!manager) {
        manager = new BridgeNetworkManager;
        manager->setCache(nullptr);
        connect(manager, &QNetworkAccessManager::sslErrors, this, &WebAdapter::onSSLError);
        // Deleted as the application object goes, not by a singleton's exit hook: no QObject may
        // outlive it. Only the main thread creates it, so no lock guards the creation.
        qAddPostRoutine([] {
            delete sharedManager();
            sharedManager() = nullptr;
        });
    }
    // Disconnecting first leaves one connection per adapter however often it loads. The manager is
    // shared, so the slot also hears replies meant for other views, and noteReply has to compare
    // addresses.
    disconnect(manager, &QNetworkAccessManager::finished, this, &WebAdapter::slotNetworkFinished);
    connect(manager, &QNetworkAccessManager::finished, this, &WebAdapter::slotNetworkFinished);
    // The head is judged as it arrives too: the view may report the end of the load before the
    // manager reports the reply finished.
    connect(manager, &BridgeNetworkManager::signal_responseHead, this, &WebAdapter::noteReply, Qt::UniqueConnection);
    if (m_view->page()->networkAccessManager() != manager)
        m_view->page()->setNetworkAccessManager(manager);
    WebKitSettings::setMaximumPagesInCache(10);
    m_internalVersion.clear();
    // Recorded before the view starts, because the injection check for the new page relies on this
    // address.
    setLoadedUrl(url);
    // Cleared before the view starts: the end of a load that the view reports at once stays seen.
    resetLoadFlags();
    m_view->load(url);
    // The name and the waiting scripts belonged to the page that was left. Until the new page
    // registers its own callback, runWithPageCallback queues again.
    m_pageCallback.clear();
    resetPageState();
    m_cachedCommands.clear();
    startLoadTimer();
    // Raised after the timer was armed, so it lengthens the wait of the next load and not of this
    // one.
    ++m_loadCount;
    qDebug().noquote() << "WebAdapter::load:" << pagebridge::urlForLog(m_currentUrl);
}

void WebAdapter::setUrl(const QUrl &url)
{
    if (!m_view)
        return;
    qDebug().noquote() << "WebAdapter::setUrl:" << pagebridge::urlForLog(url.toString());
    m_stopping = true;
    m_view->stop();
    m_stopping = false;
    // Zeroed before the timer is armed, so the wait starts from its base length. Unlike
    // loadFromQurl, this path keeps the network manager the view already has.
    m_loadCount = 0;
    resetLoadFlags();
    startLoadTimer();
    m_loadedUrls.clear();
    m_internalVersion.clear();
    setLoadedUrl(url);
    m_view->load(url);
}

void WebAdapter::reload()
{
    if (!m_view)
        return;
    qDebug().noquote() << "WebAdapter::reload";
    m_cachedCommands.clear();
    m_stopping = true;
    m_view->stop();
    m_stopping = false;
    // The reloaded page has to register its callback again; the scripts that waited for the old
    // registration were dropped above.
    m_pageCallback.clear();
    resetPageState();
    m_loadCount = 0;
    resetLoadFlags();
    startLoadTimer();
    m_loadedUrls.clear();
    // After the failure page the view shows "about:error": go back to the page itself.
    if (m_view->url().toString() == kErrorPageUrl && !m_loadedUrl.isEmpty())
        m_view->load(m_loadedUrl);
    else
        m_view->reload();
}

// Arms the watchdog, with a longer wait for each counted load. Without a configured time-out a
// count of 0 gives 30 seconds, 1 gives 35, and from 4 on it is 50. With 20 seconds configured and
// a count of 3 it is 26. The cap of 50 seconds also holds for a configured 60.
void WebAdapter::startLoadTimer()
{
    // Only the stored timer id is recognised in timerEvent, so an older timer must be ended before
    // its id is overwritten.
    stopLoadTimer();
    // In 64 bits: a long configured time-out must reach the cap, not overflow past it into a
    // negative interval that would leave the load unwatched.
    qint64 interval = m_loadTimeoutSeconds != 0 ? qint64(m_loadTimeoutSeconds) * 1000 + qint64(m_loadCount) * 2000
                                                : 30000 + qint64(m_loadCount) * 5000;
    if (interval > 50000)
        interval = 50000;
    m_loadTimerInterval = int(interval);
    m_loadTimerId = startTimer(m_loadTimerInterval, Qt::CoarseTimer);
}

void WebAdapter::stopLoadTimer()
{
    // An id of 0 means that no timer runs, which makes repeated calls do nothing.
    if (m_loadTimerId != 0) {
        killTimer(m_loadTimerId);
        m_loadTimerId = 0;
    }
}

void WebAdapter::timerEvent(QTimerEvent *event)
{
    // Timers with another id are left to the base class.
    if (event->timerId() != m_loadTimerId) {
        QObject::timerEvent(event);
        return;
    }
    // Qt's timers repeat, so the watchdog is ended here to fire once per load.
    stopLoadTimer();
    // With a configured time-out an unfinished load goes straight to the failure page, without the
    // time-out signal and without trying another line.
    if (m_loadTimeoutSeconds != 0 && !m_loadFinishedOnce) {
        displayLoadFailedAndRetry();
        return;
    }
    if (!m_view)
        return;
    const QString address = m_view->page()->mainFrame()->url().toString();
    // An empty or blank view has no page whose load could be late.
    if (address.isEmpty() || address == QLatin1String("about:blank"))
        return;
    emit signal_page_loadtimeout();
    qCritical().noquote() << "WebAdapter-load-timeout:" << pagebridge::urlForLog(address);
    // Both are needed to call the load done: the server has answered and the view has reported the
    // end.
    if (m_serverResponded && m_loadFinishedOnce)
        return;
    // True means that a load from the other line is already scheduled, so the failure page must
    // not be shown over it.
    if (handleBadGatewayError())
        return;
    qCritical().noquote() << "WebAdapter-sever-no-response:" << pagebridge::urlForLog(address);
    displayLoadFailedAndRetry();
}

void WebAdapter::slotNetworkFinished(QNetworkReply *reply)
{
    if (!reply) {
        qCritical().noquote() << "WebAdapter::slotNetworkFinished-replay-is-null";
        // With no reply to judge, the main resource counts as failed, which sends slotLoadFinished
        // down its failure path even if the view reports success.
        m_mainResourceOk = false;
        return;
    }
    noteReply(reply);
}

// Runs when a reply's head arrives and again when the reply is finished, so one reply can pass
// through twice. It therefore only sets flags and logs, and counts nothing.
void WebAdapter::noteReply(QNetworkReply *reply)
{
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    bool ok = false;
    const int status = statusValue.toInt(&ok);
    ok = ok && statusValue.isValid();
    // Host, query and fragment are left out of the comparison, so a reply is taken for the main
    // resource by its scheme and path.
    const QUrl::FormattingOptions compare = QUrl::RemoveAuthority | QUrl::RemoveQuery | QUrl::RemoveFragment;
    const QUrl address = reply->url().adjusted(compare);
    // Before the page commits, the main frame's address is still the one being requested.
    const bool mainResource = m_view && (address == m_view->page()->mainFrame()->url().adjusted(compare) ||
                                         address == m_view->page()->mainFrame()->requestedUrl().adjusted(compare));
    if (mainResource) {
        qDebug().noquote() << "WebAdapter::slotNetworkFinished main resource:"
                           << pagebridge::urlForLog(reply->url().toString()) << ",status:" << status;
        // Status 200 passes and 404 fails. A local file, or a reply with no HTTP status, passes
        // here too; whether such a load failed is then left to the view's own result in
        // slotLoadFinished.
        m_mainResourceOk = (ok && status < 400) || reply->url().scheme() == QLatin1String("file") || !statusValue.isValid();
    } else if (ok && status >= 400) {
        qDebug().noquote() << "WebAdapter::slotNetworkFinished resource failed:"
                           << pagebridge::urlForLog(reply->url().toString()) << ",status:" << status;
    }
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    // A reply from the cache says nothing about whether the server can be reached, so it does not
    // count as an answer.
    if (!fromCache && ok && status < 400)
        m_serverResponded = true;
    // A 502 on any resource is noted, not only on the page itself. It leads to a line switch only
    // once the load as a whole has failed.
    if (ok && status == 502)
        m_badGateway = true;
}

void WebAdapter::slot_loadStarted()
{
    qDebug() << " WebAdapter::slot_loadStarted this=" << this;
}

void WebAdapter::slot_urlChanged(const QUrl &url)
{
    qDebug().noquote() << " WebAdapter::slot_urlChanged changetourl:" << pagebridge::urlForLog(url.toString());
}

void WebAdapter::slotLoadProgress(int progress)
{
    if (progress == 10 || progress == 100)
        qInfo() << " WebAdapter::progress: " << progress;
    // Any progress ends the guard set by ignoreRedundantClick early: once a page is loading again,
    // the next click on retry counts.
    m_retryAllowed = true;
}

void WebAdapter::slotLoadFinished(bool bOK)
{
    // The failure page's own loading says nothing about the page that failed.
    if (m_showingFailurePage)
        return;
    // The load has ended one way or the other, so the watchdog must not fire for it later.
    stopLoadTimer();
    m_serverResponded = true;
    m_loadFinishedOnce = true;
    qDebug().noquote() << " WebAdapter::slotLoadFinished:" << bOK << ",url:" << pagebridge::urlForLog(viewUrl())
                       << " this=" << this;
    // Both conditions are needed, since the view can report success for an error document that the
    // server sent with a status such as 404.
    if (bOK && m_mainResourceOk) {
        if (m_view) {
            // One connection, not one more per load: each change is then logged and recorded once.
            connect(m_view->page()->networkAccessManager(), &QNetworkAccessManager::networkAccessibleChanged, this,
                    &WebAdapter::slot_webViewNetworkAccessibleChanged, Qt::UniqueConnection);
        }
        // A page that has announced an internal version is not finished yet; its signal comes
        // later, through notifyCoursewareLoadCompleted.
        if (m_internalVersion.isEmpty())
            emit signal_loadFinished();
        return;
    }
    if (m_currentUrl == QLatin1String("about:blank"))
        return;
    // A page the bridge stops itself did not fail: a line switch now would replace the address
    // just asked for (or report a switch that never happens when the bridge goes).
    if (m_badGateway && !m_stopping && handleBadGatewayError())
        return;
    qCritical().noquote() << " WebAdapter::slotLoadFinished-failed:" << pagebridge::urlForLog(viewUrl());
    if (!m_stopping)
        displayLoadFailedAndRetry();
}

void WebAdapter::displayLoadFailedAndRetry()
{
    if (!m_view)
        return;
    qDebug() << " WebAdapter::displayLoadFailedAndRetry show loaderropage";
    UISettings *texts = UISettings::instance();
    // The wording depends on whether the page will offer any button at all.
    const QString message = texts->getString((m_displayCloseButton || m_displayRetryButton)
                                                 ? QStringLiteral("web_loadfailed")
                                                 : QStringLiteral("web_loadfailed_no_button"));
    QString page = texts->loadHtml(QStringLiteral("errorpage"));
    // The texts go in as HTML text, never as markup of the page.
    page.replace(QStringLiteral("{$ERROR_MESSAGE$}"), message.toHtmlEscaped());
    page.replace(QStringLiteral("{$DISPLAY_CLOSE$}"), m_displayCloseButton ? QStringLiteral("show") : QStringLiteral("hide"));
    page.replace(QStringLiteral("{$DISPLAY_RETRY$}"), m_displayRetryButton ? QStringLiteral("show") : QStringLiteral("hide"));
    page.replace(QStringLiteral("{$CLOSE_CAPTION$}"), texts->getString(QStringLiteral("errorPageCloseCaption")).toHtmlEscaped());
    page.replace(QStringLiteral("{$RETRY_CAPTION$}"), texts->getString(QStringLiteral("errorPageRetryCaption")).toHtmlEscaped());
    // The failed page's verdict must not carry over to the next load.
    m_mainResourceOk = true;
    m_internalVersion.clear();
    // The failure page is no load to watch: an expiring watchdog would show it again.
    stopLoadTimer();
    // Set before the view is touched, because slotLoadFinished and the injection check both read
    // it while the failure page is being put in place.
    m_showingFailurePage = true;
    m_stopping = true;
    m_view->load(QUrl(kErrorPageUrl));
    // The prepared HTML is shown under the error address, by which the injection check and reload
    // recognise it.
    m_view->setContent(page.toUtf8(), QStringLiteral("text/html"), QUrl(kErrorPageUrl));
    m_stopping = false;
    // Access is given back to all recorded views before the user can press retry, so that the new
    // requests are not refused.
    restoreNetworkAccessibility();
    makeOwnViewAccessible();
    // Showing the failure page again within the same load does not signal the failure a second
    // time.
    if (!m_loadFailedEmitted) {
        m_loadFailedEmitted = true;
        emit signal_loadFailed();
    }
}

void WebAdapter::setPageGlobalCallback(QString callback)
{
    qDebug().noquote() << "WebAdapter::setPageGlobalCallback:" << loggedMessage(callback);
    // Stored before the loop, so that a script which leads to another runWithPageCallback call
    // finds the name and runs at once.
    m_pageCallback = callback;
    // The scripts stay until the next load with the first name written in, so a second
    // registration runs them again; by index, as a script may reload and so empty the list.
    for (int i = 0; i < m_cachedCommands.size(); ++i) {
        m_cachedCommands[i].replace(callbackPlaceholder(), callback);
        const QString command = m_cachedCommands.at(i);
        evaluateJavaScript(command);
        qDebug().noquote() << "WebAdapter::excute cached JS cmd:" << loggedMessage(command);
    }
}

bool WebAdapter::handleBadGatewayError()
{
    qDebug() << "WebAdapter::handleBadGatewayError";
    const QString target = pagebridge::lineSwitchAddress(m_currentUrl);
    // False leaves the failure to the caller, which then goes on to show the failure page.
    if (target.isEmpty())
        return false;
    // Deferred, because callers are still inside the handling of the old load, which a new load
    // would stop and reset underneath them. The target is captured by value, and the call is
    // dropped if the adapter is destroyed first.
    QTimer::singleShot(1, this, [this, target] { load(target); });
    // The load has not run yet, so m_currentUrl is still the address being left.
    reportUrlSwitch(m_currentUrl, target);
    qDebug().noquote() << "WebAdapter::handleBadGatewayError: Bad Gateway Error" << ", targetUrl = "
                       << pagebridge::urlForLog(m_currentUrl) << ", newTargetUrl = " << pagebridge::urlForLog(target);
    return true;
}

// True means that the click is to be ignored. An accepted click closes the guard, and it opens
// again after 5 seconds or at the next load progress, whichever comes first.
bool WebAdapter::ignoreRedundantClick()
{
    if (m_retryAllowed) {
        qDebug() << "can retry";
        m_retryAllowed = false;
        QTimer::singleShot(5000, this, [this] { m_retryAllowed = true; });
        return false;
    }
    qDebug() << "can not retry";
    return true;
}

void WebAdapter::restoreNetworkAccessibility()
{
    for (WebViewAccessState &state : webViewAccessStates()) {
        // Covers the views of other adapters as well, and skips those already destroyed or still
        // accessible.
        if (!state.view || state.accessibility == 1)
            continue;
        state.view->page()->networkAccessManager()->setNetworkAccessible(QNetworkAccessManager::Accessible);
        state.accessibility = 1;
    }
}

void WebAdapter::slot_webViewNetworkAccessibleChanged(QNetworkAccessManager::NetworkAccessibility ability)
{
    qWarning() << "web view network access ability changed: " << ability;
    // Only the record of this adapter's own view is updated, and no new one is created if it is
    // absent.
    auto it = webViewAccessStates().find(m_view.data());
    if (it != webViewAccessStates().end())
        it->accessibility = int(ability);
}

void WebAdapter::onSSLError(QNetworkReply *)
{
    // Certificate errors are not ignored: the request fails.
}

// Page methods.

void WebAdapter::enablePageModal(bool modal)
{
    emit signal_enableModal(modal);
}

QString WebAdapter::getToken()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    return user ? user->getToken() : QString();
}

void WebAdapter::pageAvailable()
{
    qDebug() << "WebAdapter::pageAvailable";
}

void WebAdapter::onReceivedDisconnectMsg(QString)
{
}

QString WebAdapter::getClientVersion()
{
    // The leading "::" selects the global function; without it the method would call itself
    // without end.
    return ::getClientVersion();
}

void WebAdapter::checkClientUpdate()
{
    pagebridge::startManualUpdateCheck();
}

void WebAdapter::restartClient()
{
    qDebug() << "WebAdapter::restartClient";
    if (SingleApplication *application = SingleApplication::instance())
        application->requestRestart();
}

void WebAdapter::setUpdateInfo(QString info)
{
    qDebug().noquote() << "WebAdapter::setUpdateInfo info" << loggedMessage(info);
    // Stored before the signal goes out, so a listener can already read the value. The signal
    // itself waits until the page's call has returned.
    ClientContext::instance()->setRuntimeValue(QStringLiteral("update_info"), info);
    QTimer::singleShot(0, this, [info] { emit NotificationCenter::instance()->signal_setUpdateInfo(info); });
}

void WebAdapter::setUpdateInfoForMac(QString info)
{
    qDebug().noquote() << "WebAdapter::setUpdateInfoForMac info:" << loggedMessage(info);
    // Signalled in the same deferred way as setUpdateInfo, but nothing is stored in the context.
    QTimer::singleShot(0, this, [info] { emit NotificationCenter::instance()->signal_setUpdateInfoForMac(info); });
}

QString WebAdapter::getOsType()
{
    return QStringLiteral("windows");
}

QString WebAdapter::getOsVersion()
{
    // The kernel version with the bitness is the manager's OS version; its architecture is the suffix alone.
    return SystemInfoManager::instance()->getOsVersion();
}

bool WebAdapter::openUrlByExternal(QString absoluteUrl)
{
    return pagebridge::openExternalWebUrl(absoluteUrl, QStringLiteral("WebAdapter"));
}

bool WebAdapter::passHelpContent(QString helpJson)
{
    qDebug().noquote() << "WebAdapter::passHelpContent helpJson:" << loggedMessage(helpJson);
    // The result is true regardless of what listeners do with the content.
    emit signal_userHelpContents(helpJson);
    return true;
}

QString WebAdapter::getCurrentLanguage()
{
    return ClientContext::instance()->getCurrentLanguage();
}

bool WebAdapter::setCurrentLanguage(QString language)
{
    qDebug().noquote() << "WebAdapter::setCurrentLanguage:" << loggedMessage(language);
    return ClientContext::instance()->setLanguage(language);
}

QString WebAdapter::getClientType()
{
    const QString type = ClientContext::instance()->getClientType();
    qDebug().noquote() << "client type" << type;
    return type;
}

QString WebAdapter::getClassroomInfo()
{
    return pagebridge::classroomInfoJson();
}

void WebAdapter::web_log(QString log)
{
    qDebug().noquote() << "WebAdapter::web_log:" << loggedMessage(log);
}

void WebAdapter::closeWindow()
{
    // Delayed until the page's script has returned, since a listener may close the window or
    // destroy the view the script runs in.
    QTimer::singleShot(1, this, [this] { emit signal_closeWindow(); });
}

void WebAdapter::retry()
{
    if (ignoreRedundantClick())
        return;
    qDebug() << "retry";
    // The adapter does not load anything here; what a retry means is decided by whoever receives
    // the signal.
    emit signal_retry();
}

void WebAdapter::ajaxTimeout()
{
    qInfo() << "ajaxTimeout called.";
    // A timed-out page request may come from a network manager marked as not accessible, so access
    // is restored for the recorded views and then for this one.
    restoreNetworkAccessibility();
    makeOwnViewAccessible();
}

void WebAdapter::loadedPage()
{
    emit signal_onLoadedPage();
}

void WebAdapter::updateuserinfo(QString userJson)
{
    if (!pagebridge::updateCurrentUserFromPage(userJson, QStringLiteral("WebAdapter")))
        qDebug() << "WebAdapter::updateuserinfo:userid changed,can not update info";
}

void WebAdapter::webConfirmDlg(QString hinttext, int dlgtype, int index)
{
    const int confirmed = pagebridge::confirmDialogOutcome(hinttext, dlgtype);
    // Type and index are handed back unchanged next to the answer, so the page can tell which
    // question was answered.
    evaluateJavaScript(QStringLiteral("window.stuList.setWebConfirm(%1,%2,%3)").arg(dlgtype).arg(index).arg(confirmed));
}

void WebAdapter::requestCenterWindow(QString type)
{
    emit signal_onRequestCenterWindow(type);
}

void WebAdapter::showWindow(QString type)
{
    emit signal_showWindow(type);
}

void WebAdapter::notifyInternalVersion(QString strversion)
{
    // A non-empty value makes slotLoadFinished hold back signal_loadFinished. It is cleared by a
    // new load and by the failure page.
    m_internalVersion = strversion;
}

void WebAdapter::notifyCoursewareLoadCompleted()
{
    // The second source of this signal, for pages that gave an internal version and so were held
    // back in slotLoadFinished.
    emit signal_loadFinished();
}
