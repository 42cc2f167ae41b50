/*
 * Loads pages into a view, watches each load with a timer and replaces a failed one with a
 * built-in error page, and answers the calls that pages have in common. load, reload and setUrl
 * reset the load flags and start the timer; the end of the load or the timer then decides between
 * success, another address and the error page. Scripts go out through runJavaScript or, where a
 * result is wanted, evalJavaScriptAsync, whose callback waits under a request id until OnResponse.
 * Most page calls become signals or go to shared helpers.
 */
#include "modules/cef-web-adapter/CefWebAdapter.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "report/ReportFunctions.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "modules/cef-web-view/CefWebView.h"
#include "win32/deviceid/CSeqIDGen.h"
#include "utils/json/Json.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QTimerEvent>
#include <stdexcept>

namespace {
const QString kErrorPage = QStringLiteral("errorpage");
// Used both to build the error page's address and, in reload, to recognise that page, so the two
// places must agree.
const QString kErrorPageAddressPrefix = QStringLiteral("data:text/html;base64,");

// Page addresses carry the user's token in their query: the log gets them without it.
QString withoutQuery(const QString &url)
{
    // "page?token=x" becomes "page"; an address without a question mark stays whole.
    return url.section(QLatin1Char('?'), 0, 0);
}
} // namespace

CefWebAdapter::CefWebAdapter(CefWebView *view, const QString &objectName)
    : m_view(view), m_objectName(objectName)
{
    qDebug() << "CefWebAdapter::CefWebAdapter";
    // Thrown before the first connect, so a constructed adapter has always started with a view.
    // Later code still tests m_view in many places.
    if (!view)
        throw std::invalid_argument("webView parameter can not be null");
    connect(view, &CefWebView::loadStarted, this, &CefWebAdapter::slot_loadStarted);
    connect(view, &CefWebView::urlChanged, this, &CefWebAdapter::slot_urlChanged);
    connect(view, &CefWebView::loadProgress, this, &CefWebAdapter::slotLoadProgress);
    connect(view, &CefWebView::loadFinished, this, &CefWebAdapter::slotLoadFinished);
    connect(view, &CefWebView::closeWindow, this, &CefWebAdapter::closeWindow);
    RegisterMethod(objectName);
}

CefWebAdapter::~CefWebAdapter()
{
    killLoadTimer();
}

QString CefWebAdapter::webClientDomain()
{
    return pagebridge::webClientDomain();
}

void CefWebAdapter::load(const QString &url)
{
    if (url.isEmpty() || !m_view) {
        qCritical() << "CefWebAdapter-load-url-is-invalid";
        return;
    }
    m_url = url;
    loadFromQurl(QUrl(url, QUrl::TolerantMode));
    if (m_loadTimeout > 0)
        startLoadTimer();
}

// Needs a view: load tests for it before coming here. The page callback and cached commands belong
// to the page being left, so they are cleared with the load flags.
void CefWebAdapter::loadFromQurl(const QUrl &url)
{
    m_url = url.toString();
    m_view->stop();
    m_badGateway = false;
    m_view->load(url.url());
    m_pageCallback.clear();
    m_cachedCommands.clear();
    m_serverResponded = false;
    m_loadFailureReported = false;
    m_loadFinished = false;
    startLoadTimer();
    // Counted after the timer has started, so the default wait grows from the second load on: 30
    // seconds, then 35, up to 50 from the fifth. reload and setUrl set the count back to 0.
    ++m_loadCount;
    qDebug().noquote() << "CefWebAdapter::loadFromQurl:" << loggedMessage(withoutQuery(m_url));
}

// Starts the wait over at its shortest default and forgets the old page's callback and commands,
// since the reloaded page has to name its callback again.
void CefWebAdapter::reload()
{
    qDebug().noquote() << "CefWebAdapter::reload" << loggedMessage(withoutQuery(m_url));
    m_cachedCommands.clear();
    m_view->stop();
    m_pageCallback.clear();
    m_loadCount = 0;
    m_serverResponded = false;
    m_loadFailureReported = false;
    m_loadFinished = false;
    startLoadTimer();
    // The error page is the view's current page: its own reload would only show it again.
    if (!m_url.isEmpty() && currentUrl().startsWith(kErrorPageAddressPrefix))
        m_view->load(QUrl(m_url).url());
    else
        m_view->reload();
}

void CefWebAdapter::setUrl(const QUrl &url)
{
    qDebug().noquote() << "CefWebAdapter::setUrl:" << loggedMessage(withoutQuery(url.toString()));
    m_url = url.toString();
    m_view->stop();
    m_loadCount = 0;
    m_serverResponded = false;
    m_loadFailureReported = false;
    m_loadFinished = false;
    startLoadTimer();
    m_view->load(url.url());
}

void CefWebAdapter::runJavaScript(const QString &script)
{
    if (m_view)
        m_view->executeJavaScript(script);
}

// The callback runs at most once, from OnResponse. It is dropped without a call when there is no
// view or the view returns id 0, and an id already waiting keeps its first callback, so callers
// must not count on an answer.
void CefWebAdapter::evalJavaScriptAsync(const QString &script, ResultCallback callback)
{
    if (!m_view)
        return;
    const unsigned int id = m_view->evalAsync(script);
    if (id != 0 && !m_pending.contains(id))
        m_pending.insert(id, std::move(callback));
}

QString CefWebAdapter::currentUrl() const
{
    return m_view ? m_view->url() : QString();
}

// A set time-out is in seconds and capped at 50: 30 gives 30000 ms, 120 gives 50000 ms. Without
// one the wait follows the load count, and three earlier loads give 45000 ms. The old timer is
// killed first, so one load timer runs at a time.
void CefWebAdapter::startLoadTimer()
{
    killLoadTimer();
    // Bounded before scaling, so that a long time-out or many loads cannot overflow past the cap
    // into a negative interval, which would leave the load unwatched.
    m_loadTimerInterval = m_loadTimeout > 0 ? qMin(m_loadTimeout, 50) * 1000 : 30000 + 5000 * qMin(m_loadCount, 4);
    m_loadTimer = startTimer(m_loadTimerInterval, Qt::CoarseTimer);
}

void CefWebAdapter::killLoadTimer()
{
    // 0 means that no timer runs, which makes a second call harmless.
    if (m_loadTimer != 0) {
        killTimer(m_loadTimer);
        m_loadTimer = 0;
    }
}

void CefWebAdapter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_loadTimer || m_loadTimer == 0)
        return;
    // Qt timers repeat, so it is killed at the first tick and the time-out is handled once per
    // start.
    killLoadTimer();
    // With a set time-out the error page comes at once, without signal_page_loadtimeout. That
    // signal belongs to the default wait and is sent only when the view has a real address.
    if (m_loadTimeout > 0 && !m_loadFinished) {
        displayLoadFailedAndRetry();
        return;
    }
    const QString url = currentUrl();
    if (url.isEmpty() || url == QLatin1String("about:blank"))
        return;
    emit signal_page_loadtimeout();
    qCritical().noquote() << "CefWebAdapter-load-timeout:" << loggedMessage(withoutQuery(url));
    if (!m_serverResponded || !m_loadFinished) {
        qCritical().noquote() << "CefWebAdapter-sever-no-response:" << loggedMessage(withoutQuery(url));
        displayLoadFailedAndRetry();
    }
}

void CefWebAdapter::slot_loadStarted()
{
    qDebug() << " CefWebAdapter::slot_loadStarted this=" << this;
}

void CefWebAdapter::slot_urlChanged(const QString &url)
{
    qDebug().noquote() << " CefWebAdapter::slot_urlChanged changetourl:" << loggedMessage(withoutQuery(url));
}

void CefWebAdapter::slotLoadProgress(int progress)
{
    if (progress == 10 || progress == 100)
        qInfo() << " CefWebAdapter::progress: " << progress;
    // Progress of any load lifts the block on retry clicks before its five seconds are over.
    m_retryAllowed = true;
}

void CefWebAdapter::slotLoadFinished(bool ok)
{
    // Stopped before the result is judged, so a load that has ended cannot time out as well.
    killLoadTimer();
    m_serverResponded = true;
    m_loadFinished = true;
    qDebug().noquote() << " CefWebAdapter::slotLoadFinished:" << ok
                       << ",url:" << loggedMessage(withoutQuery(currentUrl())) << " this=" << this;
    // A page can finish loading and still be an HTTP error answer, so the status noted by
    // slotNetworkFinished counts too.
    if (ok && m_mainResourceOk) {
        emit signal_loadFinished();
        return;
    }
    if (m_url == QLatin1String("about:blank"))
        return;
    // On a bad gateway another address is tried first. The error page is shown only if there is
    // none.
    if (m_badGateway && handleBadGatewayError())
        return;
    qCritical().noquote() << " CefWebAdapter::slotLoadFinished-failed:" << loggedMessage(withoutQuery(currentUrl()));
    displayLoadFailedAndRetry();
}

void CefWebAdapter::slotNetworkFinished(QNetworkReply *reply)
{
    if (!reply) {
        qCritical() << "CefWebAdapter::slotNetworkFinished-replay-is-null";
        m_mainResourceOk = false;
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    bool converted = false;
    const int status = statusAttribute.toInt(&converted);
    // Host, query and fragment are left out of the comparison: the main resource is recognised by
    // scheme and path alone.
    const QUrl::FormattingOptions strip = QUrl::RemoveAuthority | QUrl::RemoveQuery | QUrl::RemoveFragment;
    if (reply->url().adjusted(strip) == QUrl(currentUrl()).adjusted(strip)) {
        qDebug().noquote() << " CefWebAdapter::slotNetworkFinished mainResourceUrl:"
                           << loggedMessage(withoutQuery(reply->url().toString())) << " http status:" << status;
        // Local files and answers without an HTTP status count as good. With a status it must be
        // below 400: 302 passes, 404 does not.
        m_mainResourceOk = (converted && status < 400) || reply->url().scheme() == QLatin1String("file")
                           || !statusAttribute.isValid();
    } else if (converted && status >= 400) {
        qDebug().noquote() << "CefWebAdapter::slotNetworkFinished resource failed:"
                           << loggedMessage(withoutQuery(reply->url().toString())) << ",status:" << status;
    }
    // An answer from the cache does not show that the server is reachable, so it does not count as
    // a response.
    if (!reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool() && converted && status < 400)
        m_serverResponded = true;
    // Noted for whichever resource had it, but looked at only after the load as a whole has
    // failed.
    if (converted && status == 502)
        m_badGateway = true;
}

void CefWebAdapter::displayLoadFailedAndRetry()
{
    if (!m_view)
        return;
    qDebug() << " CefWebAdapter::displayLoadFailedAndRetry show loaderropage";
    UISettings *ui = UISettings::instance();
    // With both buttons hidden a different text is used, one that belongs to a page without
    // buttons.
    const QString message = ui->getString(m_showRetryButton || m_showCloseButton ? QStringLiteral("web_loadfailed")
                                                                                 : QStringLiteral("web_loadfailed_no_button"));
    QString page = ui->loadHtml(kErrorPage);
    page.replace(QStringLiteral("{$ERROR_MESSAGE$}"), message);
    page.replace(QStringLiteral("{$DISPLAY_CLOSE$}"), m_showCloseButton ? QStringLiteral("show") : QStringLiteral("hide"));
    page.replace(QStringLiteral("{$DISPLAY_RETRY$}"), m_showRetryButton ? QStringLiteral("show") : QStringLiteral("hide"));
    page.replace(QStringLiteral("{$CLOSE_CAPTION$}"), ui->getString(QStringLiteral("errorPageCloseCaption")));
    page.replace(QStringLiteral("{$RETRY_CAPTION$}"), ui->getString(QStringLiteral("errorPageRetryCaption")));
    // Clears the mark of the failed page. Otherwise the end of the error page's own load would
    // count as a failure and load the error page again.
    m_mainResourceOk = true;
    const QByteArray utf8 = page.toUtf8();
    // Base64 text can hold "+", "/" and "=", which have a meaning in an address, so it is
    // URI-encoded as well.
    const std::string encoded = cef_uriencode(cef_base64encode(utf8.constData(), static_cast<size_t>(utf8.size())), false);
    // Goes straight to the view: load would overwrite m_url, which must keep the failed address
    // for reload, and would start a timer for the error page.
    m_view->load(kErrorPageAddressPrefix + QString::fromStdString(encoded));
    qDebug().noquote() << page;
    // A failure is reported once per load, even if the error page is shown again. The load methods
    // reset the flag.
    if (!m_loadFailureReported) {
        m_loadFailureReported = true;
        emit signal_loadFailed();
    }
}

// True means that the click is to be ignored. A call that returns false uses up the permission, so
// the next one within five seconds is refused unless load progress restores it; ask once per
// click.
bool CefWebAdapter::ignoreRedundantClick()
{
    if (m_retryAllowed) {
        qDebug() << "can retry";
        m_retryAllowed = false;
        QTimer::singleShot(5000, Qt::CoarseTimer, this, [this] { m_retryAllowed = true; });
        return false;
    }
    qDebug() << "can not retry";
    return true;
}

bool CefWebAdapter::handleBadGatewayError()
{
    qDebug() << "CefWebAdapter::handleBadGatewayError";
    const QString url = m_url;
    // An empty address means that there is no other line to switch to. The false result then lets
    // slotLoadFinished show the error page.
    const QString target = pagebridge::lineSwitchAddress(url);
    if (target.isEmpty())
        return false;
    // Deferred, so the new load starts after slotLoadFinished has returned, not within it.
    QTimer::singleShot(1, this, [this, target] { load(target); });
    reportUrlSwitch(url, target);
    qDebug().noquote() << "CefWebAdapter::handleBadGatewayError: Bad Gateway Error" << ", targetUrl = "
                       << loggedMessage(withoutQuery(url)) << ", newTargetUrl = " << loggedMessage(withoutQuery(target));
    return true;
}

CefWebAdapter::ResultCallback CefWebAdapter::takePending(unsigned int requestId)
{
    return m_pending.take(requestId);
}

void CefWebAdapter::OnResponse(unsigned int requestId, JsBridge::CallbackInfo *info)
{
    qDebug() << "CefWebAdapter::OnResponse" << requestId;
    if (!m_pending.contains(requestId))
        return;
    // Taken out of the list before it runs, so an answer that comes twice finds nothing the second
    // time.
    ResultCallback callback = takePending(requestId);
    auto *cpp = dynamic_cast<JsBridgeBrowserSide::CppCallbackInfo *>(info);
    // An answer of another kind than CppCallbackInfo gives an invalid QVariant, which callbacks
    // must be ready for.
    if (callback)
        callback(cpp ? cpp->result : QVariant());
}

void CefWebAdapter::setPageGlobalCallback(QString callback)
{
    qDebug().noquote() << "CefWebAdapter::setPageGlobalCallback:" << loggedMessage(callback);
    m_pageCallback = callback;
    // Each cached command runs once: a page that names its callback again must not be asked to
    // start or end the class a second time.
    const QStringList commands = std::exchange(m_cachedCommands, QStringList());
    for (QString command : commands) {
        // Commands were cached with a placeholder for the callback name, which is filled in now
        // that the page has given it. The loop works on a copy of each command.
        command.replace(m_callbackReplacer, callback);
        runJavaScript(command);
        qDebug().noquote() << "CefWebAdapter::excute cached JS cmd:" << loggedMessage(command);
    }
}

QString CefWebAdapter::getClientType()
{
    const QString type = ClientContext::instance()->getClientType();
    qDebug().noquote() << "client type" << type;
    return type;
}

QString CefWebAdapter::getClientVersion()
{
    return ::getClientVersion();
}

QString CefWebAdapter::getOsType()
{
    return QStringLiteral("windows");
}

void CefWebAdapter::updateuserinfo(QString userJson)
{
    ClientContext *context = ClientContext::instance();
    // Marked ahead of the shared helper, which logs and reads the record in one call: only the
    // log line comes after it, and the mark does not depend on the record.
    if (RunTimeState *state = context->getRunTimeState())
        state->setTimetableLoaded();
    // False means that the record was refused, which is logged and shown to the user as a tip.
    if (pagebridge::updateCurrentUserFromPage(userJson, QStringLiteral("CefWebAdapter")))
        return;
    qCritical() << "updateuserinfo-userid-changed-can-not-update-info";
    popTipDialogWithKey(QStringLiteral("updateuserinfowrong"), true);
}

void CefWebAdapter::closeWindow()
{
    // Deferred, so listeners run from the event loop and not inside the page's call or the view's
    // own signal.
    QTimer::singleShot(1, this, [this] { emit signal_closeWindow(); });
}

void CefWebAdapter::checkClientUpdate()
{
    pagebridge::startManualUpdateCheck();
}

QString CefWebAdapter::getOsVersion()
{
    qDebug() << "CefWebAdapter::getOsVersion";
    // The manager names the kernel version with its bitness getOsVersion; its getArchitecture is the suffix alone.
    // Where the processor cannot be read it adds no suffix rather than "_x86": the manager's own contract rules.
    return SystemInfoManager::instance()->getOsVersion();
}

void CefWebAdapter::requestCenterWindow(QString type)
{
    emit signal_onRequestCenterWindow(type);
}

bool CefWebAdapter::openUrlByExternal(QString absoluteUrl)
{
    return pagebridge::openExternalWebUrl(absoluteUrl, QStringLiteral("CefWebAdapter"));
}

// Only announces the retry; loading the page again is up to the receiver of the signal.
void CefWebAdapter::retry()
{
    if (ignoreRedundantClick())
        return;
    qDebug() << "retry";
    emit signal_retry();
}

namespace {
void takeInnerInstitutionId(const QString &info)
{
    const QHash<QString, QString> members = Json(info).toStringHash();
    // A missing or non-numeric member reads as 0, so an update without it sets the id to 0.
    ClientContext::instance()->setInnerInstitutionId(members.value(QStringLiteral("inner_institution_id")).toInt());
}
} // namespace

void CefWebAdapter::setUpdateInfo(QString info)
{
    qDebug().noquote() << "CefWebAdapter::setUpdateInfo info" << loggedMessage(info);
    ClientContext::instance()->setRuntimeValue(QStringLiteral("update_info"), info);
    // The text is stored before the page's call returns, the rest follows from the event loop.
    // There the institution id is set first, so that listeners of both signals already find the
    // new one.
    QTimer::singleShot(0, this, [info] {
        takeInnerInstitutionId(info);
        emit NotificationCenter::instance()->signal_setUpdateInfo(info);
        emit NotificationCenter::instance()->signal_showDeviceTestViewLogin();
    });
}

// Does its work within the page's call and, unlike setUpdateInfo, neither stores the text as a
// runtime value nor announces the device test.
void CefWebAdapter::setUpdateInfoForMac(QString info)
{
    qDebug().noquote() << "CefWebAdapter::setUpdateInfoForMac info:" << loggedMessage(info);
    takeInnerInstitutionId(info);
    emit NotificationCenter::instance()->signal_setUpdateInfoForMac(info);
}

QString CefWebAdapter::getCurrentLanguage()
{
    qDebug() << "CefWebAdapter::getCurrentLanguage()";
    return ClientContext::instance()->getCurrentLanguage();
}

bool CefWebAdapter::setCurrentLanguage(QString language)
{
    qDebug().noquote() << "CefWebAdapter::setCurrentLanguage:" << loggedMessage(language);
    return ClientContext::instance()->setLanguage(language);
}

void CefWebAdapter::web_log(QString log)
{
    qDebug().noquote() << "CefWebAdapter::web_log:" << loggedMessage(log);
}

void CefWebAdapter::moveWindow(int x, int y)
{
    qDebug() << "CefWebAdapter::moveWindow" << x << y;
}

void CefWebAdapter::resizeWindow(int width, int height)
{
    emit signal_resizeWindow(width, height);
}

void CefWebAdapter::enablePageModal(bool modal)
{
    emit signal_enableModal(modal);
}

QString CefWebAdapter::getToken()
{
    User *user = ClientContext::instance()->getCurrentUser();
    // Empty when nobody is signed in.
    return user ? user->getToken() : QString();
}

void CefWebAdapter::pageAvailable()
{
    qDebug() << "CefWebAdapter::pageAvailable";
}

void CefWebAdapter::onReceivedDisconnectMsg(QString)
{
}

bool CefWebAdapter::passHelpContent(QString helpJson)
{
    qDebug().noquote() << "CefWebAdapter::passHelpContent helpJson:" << loggedMessage(helpJson);
    emit signal_userHelpContents(helpJson);
    // The answer is the same whether or not anything listens to the signal.
    return true;
}

QString CefWebAdapter::getClassroomInfo()
{
    return pagebridge::classroomInfoJson();
}

void CefWebAdapter::loadedPage()
{
    emit signal_onLoadedPage();
}

void CefWebAdapter::webConfirmDlg(QString hinttext, int dlgtype, int index)
{
    const int outcome = pagebridge::confirmDialogOutcome(hinttext, dlgtype);
    // The outcome goes back as a script call, not as a return value, together with the page's own
    // type and index: type 2, index 5 and outcome 1 run setWebConfirm(2,5,1). The page must have
    // window.stuList defined.
    runJavaScript(QStringLiteral("window.stuList.setWebConfirm(%1,%2,%3)").arg(dlgtype).arg(index).arg(outcome));
}

void CefWebAdapter::showWindow(QString type)
{
    emit signal_showWindow(type);
}
