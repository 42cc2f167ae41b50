/*
 * Loads the chat page, watches over the load and logs in through the channel once the page is
 * there. initPage starts the load and a timer; a load that overruns its budget is repeated, then
 * tried once over https, then reported as failed. A 502 reply instead moves the page to another
 * host when the load finishes. Each switch goes through resetPageState and then initPage, and
 * m_isReset keeps late signals of an abandoned page from being acted on. The remaining methods run
 * scripts in the loaded page.
 */
#include "view/chatviews/ChatWebView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/WebOrigin.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatwebChannel.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

namespace {

QString setting(const QString &key, const QString &fallback = QString())
{
    // An empty value counts as not configured.
    const QString value = ClientContext::instance()->getConfigValue(key);
    return value.isEmpty() ? fallback : value;
}

// Defaults of the chat page service's hosts: primary, second CDN, alternative CDN.
const QStringList kHosts = {QStringLiteral("im.lumivo.com"), QStringLiteral("im-cdn2.lumivo.com"),
                            QStringLiteral("im-alt.lumivo.com")};

} // namespace

ChatWebView::ChatWebView(QWidget *parent) : WebKitView(parent), m_channel(new ChatwebChannel)
{
    WebKitSettings *web = settings();
    web->setAttribute(WebKitSettings::JavascriptEnabled, true);
    web->setAttribute(WebKitSettings::PluginsEnabled, true);
    setAcceptDrops(false);
    const QString environment = setting(QStringLiteral("evniornment"));
    // Developer tools need a develop or test environment or the debug setting; otherwise the
    // page's context menu is switched off too.
    if (environment == QLatin1String("develop") || environment == QLatin1String("test") ||
        setting(QStringLiteral("enableWebDebug")) == QLatin1String("true")) {
        qInfo().noquote() << "chat:set develop mode";
        web->setAttribute(WebKitSettings::DeveloperExtrasEnabled, true);
    } else {
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    WebKitFrame *frame = page()->mainFrame();
    // The page's window object is cleared for each new document, which drops the native objects,
    // so they have to be injected again on this signal.
    connect(frame, &WebKitFrame::javaScriptWindowObjectCleared, this, &ChatWebView::injectJavaScriptWindowObject);
    connect(frame, &WebKitFrame::loadFinished, this, &ChatWebView::pageLoadFinished);
    QNetworkAccessManager *manager = page()->networkAccessManager();
    connect(manager, &QNetworkAccessManager::sslErrors, this, &ChatWebView::handleSslErrors);
    connect(manager, &QNetworkAccessManager::finished, this, &ChatWebView::slotNetworkFinished);
    m_channel->setAttachView(this);
    User *user = ClientContext::instance()->getCurrentUser();
    // The role is read once, here: a user who is set only after the view is built does not get
    // this connection.
    if (user && user->isTeacher()) {
        connect(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept,
                m_channel.data(), &ChatwebChannel::onAuthorizeAudioNotify);
    }
}

ChatWebView::~ChatWebView()
{
    // The channel may outlive the view in another holder's pointer.
    m_channel->setAttachView(nullptr);
    // The context is cleared only if it still points to this view, so a newer view registered
    // there is left alone.
    if (ClientContext::instance() && ClientContext::instance()->chatWebView() == this)
        ClientContext::instance()->setChatWebView(nullptr);
}

int ChatWebView::loadBudgetSeconds()
{
    // A setting beside the fixed 30 s so that the reload and fall-back path can be run without
    // sitting through three times three such periods.
    bool ok = false;
    const int seconds = setting(QStringLiteral("chatPageLoadBudget")).toInt(&ok);
    // Zero is accepted, while text that is not a number and negative values fall back: "5" gives
    // 5, "0" gives 0, "abc" and "-1" give the default.
    return ok && seconds >= 0 ? seconds : kLoadBudgetSeconds;
}

void ChatWebView::run(const QString &script)
{
    // The script's result is dropped; code that needs it calls evaluateJavaScript itself, as
    // saveExperienceLessonChatLog does.
    page()->mainFrame()->evaluateJavaScript(script);
}

void ChatWebView::initPage(const QString &url)
{
    ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    const bool experience = entry && entry->isExperienceLesson();
    if (!experience && url.isEmpty()) {
        qWarning().noquote() << "url is invalid.";
        popTipDialog(QStringLiteral("chat init failed,address is null"), true, this);
        return;
    }
    m_isReset = false;
    // An experience lesson loads without the watchdog, so it gets neither timed reloads nor the
    // https attempt.
    if (!experience)
        startWatchdog();
    // Once login has started, a further call does not reload the page but only logs in again.
    // Experience lessons load the page each time.
    if (!m_loginStarted || experience) {
        m_pageUrl = url;
        qInfo().noquote() << "chat:chat load page:" + url;
        m_badGateway = false;
        m_reloadCount = 0;
        load(QUrl(url, QUrl::TolerantMode));
        m_loadStartTime = QDateTime::currentDateTime();
    } else {
        qInfo().noquote() << "chat:chat init direct login";
        logIn();
    }
}

void ChatWebView::setWatchdogIntervalMs(int milliseconds)
{
    // Zero would make the timer fire on every pass of the event loop, hence the minimum of 1. A
    // running watchdog keeps its old interval until it is started again.
    m_watchdogIntervalMs = qMax(1, milliseconds);
}

void ChatWebView::startWatchdog()
{
    // An id of 0 means that no timer runs, so repeated calls never leave two timers behind.
    if (m_checkTimerId == 0)
        m_checkTimerId = startTimer(m_watchdogIntervalMs);
}

void ChatWebView::stopWatchdog()
{
    if (m_checkTimerId != 0) {
        killTimer(m_checkTimerId);
        m_checkTimerId = 0;
    }
}

void ChatWebView::onLoginStarted()
{
    // From here on the page counts as working: the watchdog ends, and initPage takes its direct
    // login path.
    m_loginStarted = true;
    stopWatchdog();
}

void ChatWebView::timerEvent(QTimerEvent *event)
{
    // Other timers of the base class arrive here as well and must be passed on.
    if (event->timerId() != m_checkTimerId || m_checkTimerId == 0) {
        WebKitView::timerEvent(event);
        return;
    }
    if (m_isReset) {
        qInfo().noquote() << "chat:timerEvent already reset";
        stopWatchdog();
    } else if (m_loginStarted) {
        // The comparison uses whole seconds and is strict: with a budget of 30 the check passes at
        // 31 and not at 30.
        stopWatchdog();
    } else if (m_loadStartTime.isValid() && m_loadStartTime.secsTo(QDateTime::currentDateTime()) > loadBudgetSeconds()) {
        timeOutCheckPageLoadResult();
    }
}

void ChatWebView::timeOutCheckPageLoadResult()
{
    if (m_loginStarted || m_pageUrl.isEmpty()) {
        stopWatchdog();
        return;
    }
    ++m_reloadCount;
    // The first two expiries reload the same address with counts 1 and 2. The third brings the
    // count to 3 and leaves this branch, so each address gets three loads in all.
    if (m_reloadCount < 3) {
        stop();
        load(QUrl(m_pageUrl, QUrl::TolerantMode));
        qInfo().noquote() << "chat:reload chat page,time:" << m_reloadCount;
        m_loadStartTime = QDateTime::currentDateTime();
        const QString text = QStringLiteral("chat:reload chat page,time:%1").arg(m_reloadCount);
        qInfo().noquote() << text;
        reportKeyTip(ReportModule::common, KeyTipCode::common7, text);
        return;
    }
    m_reloadCount = 0;
    stopWatchdog();
    const QString address = percentEncodeText(m_pageUrl);
    // The first round that fails moves on to https. If the second round fails too, the failure is
    // final; the counter returns to 0 so that a later initPage can go through both rounds again.
    if (m_httpsTryCount == 0) {
        reportKeyTip(ReportModule::common, KeyTipCode::common6,
                     QStringLiteral("chat-page-load-failed,now try https:") + address);
        switchToHttps();
        ++m_httpsTryCount;
    } else {
        m_httpsTryCount = 0;
        qWarning().noquote() << "chat-page-load-failed-final:" + address;
        reportKeyTipWithMessage(ReportModule::common, ErrorCode::common6,
                                QStringLiteral("chat-page-load-failed-final:") + address, QString());
    }
}

void ChatWebView::switchToHttps()
{
    reportKeyTip(ReportModule::common, KeyTipCode::common16, QStringLiteral("chat use https page"));
    QUrl url(m_pageUrl, QUrl::TolerantMode);
    // Only the scheme changes: replacing every "http" would corrupt a host, path or query holding it.
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("https"));
    // The address has to be taken before resetPageState, which clears m_pageUrl. A URL that is
    // already https comes out with its scheme unchanged and simply gets a fresh round.
    const QString secure = url.toString();
    resetPageState();
    initPage(secure);
}

void ChatWebView::resetPageState()
{
    stopWatchdog();
    // Signals still due from the old page are ignored until initPage clears this flag again.
    m_isReset = true;
    m_reloadCount = 0;
    m_pageUrl.clear();
    m_loadStartTime = QDateTime();
    if (m_loginStarted && m_channel)
        m_channel->logOut();
}

void ChatWebView::reset()
{
    // A repeated reset must not log out a second time.
    if (m_isReset)
        return;
    qInfo().noquote() << "chat:reset logout";
    resetPageState();
}

void ChatWebView::injectJavaScriptWindowObject()
{
    if (!m_channel)
        return;
    // A page the chat page navigated to elsewhere must not reach the native objects.
    if (!mayInjectInto(page()->mainFrame(), QUrl(m_pageUrl, QUrl::TolerantMode), "chat:"))
        return;
    m_channel->injectObjects();
}

void ChatWebView::pageLoadFinished(bool ok)
{
    if (m_isReset)
        return;
    // Without a 502 the address stays empty and the normal path below is taken; an empty answer
    // from the switch function leads there too.
    const QString newUrl = m_badGateway ? badGatewaySwitchAddress(m_pageUrl, QStringLiteral("chatPage"), kHosts)
                                        : QString();
    if (!newUrl.isEmpty()) {
        const QString oldUrl = m_pageUrl;
        reportUrlSwitch(oldUrl, newUrl);
        qWarning().noquote() << "ChatWebView::pageLoadFinished: Bad Gateway Error" + QStringLiteral(", pageUrlStr = ") +
                                    oldUrl + QStringLiteral(", pageUrlNew = ") + newUrl;
        // The switch runs after this handler has returned, not from inside the load's own finished
        // signal. newUrl is copied into the lambda because the local is gone by then.
        QTimer::singleShot(1, this, [this, newUrl] {
            resetPageState();
            initPage(newUrl);
        });
        return;
    }
    if (ok) {
        qInfo().noquote() << "chat:pageLoadFinished ok";
        logIn();
        if (m_channel)
            m_channel->onSendUnreadMessage(0, isVisible());
        updateImageDisplay();
    } else {
        // A failed load is only reported here. The watchdog, where one runs, is still active and
        // reloads the page when the budget is used up.
        reportKeyTip(ReportModule::common, KeyTipCode::common6,
                     QStringLiteral("chat-page-load-failed,webview ret not ok"));
    }
}

void ChatWebView::slotNetworkFinished(QNetworkReply *reply)
{
    if (!reply) {
        qCritical().noquote() << "ChatWebView::slotNetworkFinished-replay-is-null";
        return;
    }
    bool isNumber = false;
    // A reply without an HTTP status, for instance after a connection failure, yields no number
    // and is skipped.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(&isNumber);
    if (isNumber && status == 502)
        m_badGateway = true;
}

void ChatWebView::handleSslErrors(QNetworkReply *reply, QList<QSslError> errors)
{
    Q_UNUSED(reply)
    // Certificate errors are not ignored: the request fails like any other failed load.
    qWarning().noquote() << "chat:handleSslErrors: ";
    for (const QSslError &error : errors)
        qWarning().noquote() << "ssl error: " + error.errorString();
}

void ChatWebView::logIn()
{
    if (!m_channel) {
        qCritical().noquote() << "chat:channel is null";
        return;
    }
    // m_pageUrl is read when the delay ends, not when login is requested, and the channel is
    // checked again at that point.
    QTimer::singleShot(kLoginDelayMs, this, [this] {
        if (m_channel)
            m_channel->StartLogIn(m_pageUrl);
    });
}

void ChatWebView::appendText(QString msg)
{
    User *user = ClientContext::instance()->getCurrentUser();
    const QString name = user ? user->getName() : QString();
    const QString avatar = user ? user->getAvatar() : QString();
    // The message may come unescaped from a logged-out editor: every value is escaped here.
    const QString script =
        QStringLiteral("CHAT.username=\"%1\";CHAT.avatar=\"%2\";CHATDIS.addSendMsgDisplayItemWhenSend(\"%3\");")
            .arg(escapeScriptText(name), escapeScriptText(avatar), escapeScriptText(msg));
    run(QStringLiteral("try{") + script + QStringLiteral("}catch(e){w.ENTRY.recordLogToFile('e','") +
        QStringLiteral("appendText failed") + QStringLiteral("');}"));
}

void ChatWebView::experienceLessonStatusChanged(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    // The script appends '000' as text, turning seconds into milliseconds: 1700000000 becomes
    // "1700000000000". Status 2 sends the class start, status 3 the current server time, and other
    // statuses send nothing.
    if (classEntry->getStatus() == 2) {
        run(QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('start', %1+'000');")
                .arg(classEntry->startTime().toSecsSinceEpoch()));
    } else if (classEntry->getStatus() == 3) {
        // The class keeps no server time of its own; the client's server clock is read at the end, which calls this.
        run(QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('end', %1+'000');")
                .arg(ClientContext::instance()->getServerTime().toSecsSinceEpoch()));
    }
}

void ChatWebView::saveExperienceLessonChatLog()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    if (!context->getCurrentUser() || !entry || !entry->isExperienceLesson())
        return;
    // The script joins the outer HTML of the elements of class right_total, so the log can only be
    // taken while the page is still loaded.
    const QString html =
        page()
            ->mainFrame()
            ->evaluateJavaScript(QStringLiteral(
                "function getHtml(){var htm='';var obj = document.getElementsByClassName('right_total');if(obj!=null)"
                "{for(var i=0; i<obj.length;i++){htm+=obj[i].outerHTML}} return htm;};getHtml();"))
            .toString();
    serializationCenter::instance()->saveExperienceLessonChatLog(entry->getId(), context->getCurrentUser()->getId(),
                                                                 entry->getCategory(), html);
}

void ChatWebView::updateImageDisplay()
{
    MainWindow *window = MainWindow::instance();
    const bool sharing = window && window->isSharingScreen();
    // The page gets 0 while the screen is shared and 1 otherwise. It is told after loading and
    // again on each show, since sharing may have changed while the view was hidden.
    run(QStringLiteral("CHAT.isDisplayImage(%1)").arg(sharing ? 0 : 1));
}

void ChatWebView::showEvent(QShowEvent *event)
{
    updateImageDisplay();
    WebKitView::showEvent(event);
}
