/*
 * Carries a class's messages through a web page: C++ calls the page by running script strings in
 * it, and the page answers by calling this object's public slots. enterRoom finds a usable page,
 * going from the local copy to the server page and then to the server page with the https address,
 * and connectServerByJs logs in there. Two timers watch the login; dealLoadPageFailed and
 * dealConnectServerFailed try what is left before signal_loginFailed. reset leaves the room but
 * keeps the page for the next enterRoom. createPage has to come first, as scripts and loads need
 * the view.
 */
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"

#include "ClientContext.h"
#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/channelmanager/channeljs/ControlPageLoader.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

namespace {

// Query and fragment do not count: control.html?a=1 and control.html?a=2 on one host are the same
// page, while another scheme or port makes them differ.
bool samePage(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port() && a.path() == b.path();
}

QString setting(const QString &key)
{
    return ClientContext::instance()->getConfigValue(key);
}

// The counts of a self-health report; a text that is no JSON object counts nothing and is logged.
QJsonObject healthCounts(const QString &type, const QString &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject())
        qWarning().noquote() << "channellog:self health report " + type + " is no JSON object:" + loggedMessage(data);
    // For a text that is no object this is an empty object, whose values read as 0 through toInt,
    // so callers need no check of their own.
    return document.object();
}

} // namespace

MsgChannelByJs::MsgChannelByJs(QObject *parent) : MsgChannelBase(parent), mLoader(std::make_shared<ControlPageLoader>())
{
    connect(mLoader.get(), &ControlPageLoader::signal_loadFinished, this, &MsgChannelByJs::pageLoadFinished);
}

MsgChannelByJs::~MsgChannelByJs() = default;

// JSON-quoted rather than a backslash before five characters: a backslash before a line end
// continues the script line and drops it from the text, and the other texts went in unquoted.
QString MsgChannelByJs::scriptLiteral(const QString &text)
{
    // QJsonDocument takes only an array or an object at the top, hence the array. The text a"b
    // becomes ["a\"b"], and cutting the first and last character leaves the quoted "a\"b".
    QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    literal = literal.mid(1, literal.size() - 2);
    // JSON leaves these two as they are; older script engines end a line at them.
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

void MsgChannelByJs::createPage(WebKitView *view)
{
    if (mView || !view)
        return;
    mView = view;
    WebKitSettings *settings = view->settings();
    settings->setAttribute(WebKitSettings::JavascriptEnabled, true);
    settings->setAttribute(WebKitSettings::PluginsEnabled, true);
    const QString environment = setting(QStringLiteral("evniornment"));
    if (environment == QLatin1String("develop") || environment == QLatin1String("test") ||
        setting(QStringLiteral("enableWebDebug")) == QLatin1String("true"))
        settings->setAttribute(WebKitSettings::DeveloperExtrasEnabled, true);
    else
        view->setContextMenuPolicy(Qt::NoContextMenu);
    const QString testMode = setting(QStringLiteral("imtestmode"));
    if (testMode == QLatin1String("1") || testMode == QLatin1String("2")) {
        settings->setAttribute(WebKitSettings::DeveloperExtrasEnabled, true);
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        view->setVisible(true);
    } else {
        view->setVisible(false);
    }
    mLoader->attacheView(view);
    // QtWebKit clears the script objects when a new page loads, so they are added again at this
    // signal rather than once here.
    connect(view->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this,
            &MsgChannelByJs::injectJavaScriptWindowObject);
    connect(view->page()->networkAccessManager(), &QNetworkAccessManager::sslErrors, this,
            &MsgChannelByJs::handleSslErrors);
}

// mPageChoice and mUseHttps outlast the view, so a later one continues with the choice and address
// reached so far unless initLocalPage sets the choice back to 0.
void MsgChannelByJs::releaseView()
{
    if (mView) {
        // Qualified, because this class's own disconnect slot hides the QObject functions of that
        // name.
        QObject::disconnect(mView->page()->mainFrame(), nullptr, this, nullptr);
        QObject::disconnect(mView->page()->networkAccessManager(), nullptr, this, nullptr);
    }
    mView = nullptr;
    mLoader->attacheView(nullptr);
    // The page goes with its view, and so does the leave of its room: a later view's page is
    // not one that was left, so its load result counts.
    mPageLoaded = false;
    mPageUsable = false;
    mLocalPageStarted = false;
    mLeft = false;
}

void MsgChannelByJs::initLocalPage()
{
    if (mLoader->isLoading()) {
        qCritical().noquote() << "channellog:load local page error:is already loading now";
        return;
    }
    // Set before the steps that can fail, so enterRoom does not try a broken local copy again on
    // this view but moves on to the server page.
    mLocalPageStarted = true;
    const QString folder = getLocalAssetsDir();
    if (folder.isEmpty()) {
        qCritical().noquote() << "channellog:load local page error:create loacal dir failed";
        return;
    }
    ControlPageFiles files;
    if (!files.release(folder)) {
        reportKeyTipWithMessage(ReportModule::channel, ErrorCode::channel4001,
                                QStringLiteral("channel release local file failed"), QString());
        qCritical().noquote() << "channellog error:channel release local file failed";
        return;
    }
    if (!files.verify(folder)) {
        qCritical().noquote() << "channellog:load local page error:file wrong";
        return;
    }
    const QString page = getLocalControlPagePath();
    if (page.isEmpty()) {
        qCritical().noquote() << "channellog:load local page error:local url wrong";
        return;
    }
    qInfo().noquote() << "channellog:control load local page";
    mLoader->loadPage(page, true, 1);
    mPageChoice = 0;
    mPageLoaded = false;
}

// Decides by what is already known about the page. One that has logged in before is used at once,
// a loaded local page too, and a local page still loading gets the login postponed through
// mLoginAfterLoad. Otherwise a server page is loaded and logs in when ready. For example, if reset
// came during the local load, the loader is idle and mPageLoaded false, so the next call goes from
// choice 0 to 1.
void MsgChannelByJs::enterRoom()
{
    qInfo().noquote() << "channellog:control enterRoom";
    if (serverAddress().isEmpty()) {
        showToast(StayToast, UISettings::instance()->getString(QStringLiteral("getserverfailed")), 5000);
        reportKeyTipWithMessage(ReportModule::channel, ErrorCode::channel4002,
                                QStringLiteral("channel get server url failed"), QString());
        return;
    }
    mLeft = false;
    if (mPageUsable) {
        qInfo().noquote() << "channellog:enterRoom:page alreay usable,direct logIn!";
        connectServerByJs();
        return;
    }
    if (mPageChoice == 0) {
        if (mPageLoaded) {
            qInfo().noquote() << "channellog:enterRoom:local page load success,start logIn!";
            connectServerByJs();
            return;
        }
        // The start page starts the local page once it has loaded itself; a class entered before
        // that starts it here.
        if (!mLocalPageStarted && mView && !mLoader->isLoading())
            initLocalPage();
        if (mLoader->isLoading()) {
            qInfo().noquote() << "channellog:enterRoom:local is loading,wait";
            reportKeyTip(ReportModule::channel, KeyTipCode::channel3001,
                         QStringLiteral("channel-local-page-is-still-loading"));
            mLoginAfterLoad = true;
            return;
        }
        selectAnotherPage();
    }
    qInfo().noquote() << "channellog:enterRoom:load remote page:" << mPageChoice;
    loadSelectedPage();
}

// Goes 0, 1, 2 and stays at 2, where dealLoadPageFailed gives up.
void MsgChannelByJs::selectAnotherPage()
{
    if (mPageChoice < 2)
        ++mPageChoice;
    qInfo().noquote() << "channellog:select another page:" << mPageChoice;
}

void MsgChannelByJs::loadSelectedPage()
{
    mLoginAfterLoad = true;
    mPageLoaded = false;
    if (!mLoader) {
        qCritical().noquote() << "channellog-load-page-but-pageloader-is-null";
        return;
    }
    reportKeyTip(ReportModule::channel, KeyTipCode::channel3003,
                 QStringLiteral("channel-use-remote-page-%1").arg(mPageChoice));
    // Both choices load the same page address with up to two attempts; they differ in
    // serverAddress, which moves to https for choice 2. If nothing loads, that makes four server
    // page attempts before the login is reported as failed.
    if (mPageChoice == 1 || mPageChoice == 2)
        mLoader->loadPage(getImPageUrl(), false, 2);
    else
        qCritical().noquote() << "channellog:loadSelectedPage,page type is wrong:" << mPageChoice;
}

// Not a plain getter: a call with choice 2 sets mUseHttps, and nothing in the class clears it, so
// later logins stay on https even after the choice returns to 0.
QString MsgChannelByJs::serverAddress()
{
    if (mUseHttps)
        return getImServerHttpsUrl();
    if (mPageChoice == 2) {
        mUseHttps = true;
        return getImServerHttpsUrl();
    }
    return getImServerUrl();
}

// Both timers start ahead of the config checks, so a login that returns early there still runs
// into the page response time-out. A timer already running is not extended; it has to be stopped
// first to get a full period.
void MsgChannelByJs::connectServerByJs()
{
    if (!mView)
        return;
    if (mPageResponseTimerId == 0)
        mPageResponseTimerId = startTimer(kPageResponseTimeoutMs);
    // Cleared before the scripts run, because the page may call onStartConnect from inside them
    // and the flag must survive that.
    mPageResponded = false;
    if (mLoginWaitTimerId == 0)
        mLoginWaitTimerId = startTimer(kLoginWaitTimeoutMs);

    const QString address = serverAddress();
    qInfo().noquote() << "channellog:control connect:" + address;
    ChannelConfig channelConfig;
    const QString config = channelConfig.getConfigStr(QStringLiteral("1"), address);
    if (config.isEmpty())
        return;
    if (config == QLatin1String("NULL")) {
        qInfo().noquote() << "channellog: configinfo is null:already leave";
        return;
    }
    const QString room = channelConfig.getRoomConfigStr();
    const QString loggable = ChannelConfig::withoutSecrets(config);
    if (!mPageLoaded || room.isEmpty()) {
        qInfo().noquote() << "channellog: logIn stopped:" + loggable + "--roominfo:" + room + ",pageLoaded:"
                          << mPageLoaded;
        popTipDialog(QStringLiteral("channel init failed:something is empty"), true, mView);
        qCritical().noquote() << "channel-get-roominfo-failed";
        return;
    }
    qInfo().noquote() << "channellog:LogIn: user:" + loggable + ", room:" + room;
    runScript(QStringLiteral("ENTRY.setConfigInfo(%1);").arg(scriptLiteral(config)));
    runScript(QStringLiteral("ENTRY.enterRoom(%1);").arg(scriptLiteral(room)));
}

void MsgChannelByJs::pageLoadFinished(bool isLocal, bool ok)
{
    qInfo().noquote() << "channellog:pageLoadFinished,local:" << isLocal << ",success:" << ok;
    if (mLeft)
        return;
    // A plain single shot rather than afterDelay: the copied files have to go even if the room is
    // left within these 100 ms. They go after a failed load too; initLocalPage writes them anew.
    if (isLocal)
        QTimer::singleShot(100, this, &MsgChannelByJs::deleteFileLater);
    if (ok) {
        mPageLoaded = true;
        if (mLoginAfterLoad) {
            mLoginAfterLoad = false;
            connectServerByJs();
        }
        return;
    }
    afterDelay(10, "reLoadPageDelay", [this] { reLoadPageDelay(); });
}

void MsgChannelByJs::reLoadPageDelay()
{
    reportKeyTip(ReportModule::channel, KeyTipCode::channel3002, QStringLiteral("page load finished return not ok"));
    dealLoadPageFailed();
}

void MsgChannelByJs::deleteFileLater()
{
    ControlPageFiles().removeAll(getLocalAssetsDir());
}

// Takes the smallest step left: another attempt of the same page, then the next choice, then
// signal_loginFailed. A freshly loaded local page is at 1 of 1, so its failure leads to choice 1;
// a first failure there is 1 of 2 and reloads, a second moves to choice 2. Without a current user
// nothing is tried or reported.
void MsgChannelByJs::dealLoadPageFailed()
{
    qInfo().noquote() << "channellog:dealLoadPageFailed";
    if (!ClientContext::instance()->getCurrentUser())
        return;
    mLoginAfterLoad = true;
    mPageLoaded = false;
    if (mLoader->tryReload()) {
        qInfo().noquote() << "channellog:dealLoadPageFailed tryReload";
        return;
    }
    if (mPageChoice == 2) {
        qWarning().noquote() << "channellog error:already tried to load all pages,but all failed";
        emit signal_loginFailed(QStringLiteral("page-load-all-failed"));
        return;
    }
    qInfo().noquote() << "channellog:dealLoadPageFailed load another new page";
    selectAnotherPage();
    loadSelectedPage();
}

void MsgChannelByJs::stopTimer(int &timerId)
{
    if (timerId != 0) {
        killTimer(timerId);
        timerId = 0;
    }
}

// The visit number is captured now and compared when the timer fires: a step scheduled in visit 3
// is dropped if reset has made it 4. Only the pointer to name is kept, so pass a string literal.
// With this as context, nothing fires after the carrier is destroyed.
void MsgChannelByJs::afterDelay(int ms, const char *name, std::function<void()> action)
{
    QTimer::singleShot(ms, this, [this, visit = mVisit, name, action = std::move(action)] {
        if (visit != mVisit) {
            qInfo().noquote() << QStringLiteral("channellog:%1 dropped:the room was left since").arg(QLatin1String(name));
            return;
        }
        action();
    });
}

// Qt timers repeat until killed, so each branch stops its own to act once per login. The response
// timer gives the page 10 s to show a sign of life; the login timer gives the whole login 75 s.
void MsgChannelByJs::timerEvent(QTimerEvent *event)
{
    if (mLeft) {
        qInfo().noquote() << "channellog:timerEvent already logout";
        stopTimer(mPageResponseTimerId);
        stopTimer(mLoginWaitTimerId);
        return;
    }
    if (event->timerId() == mPageResponseTimerId && mPageResponseTimerId != 0) {
        stopTimer(mPageResponseTimerId);
        if (mPageResponded) {
            qInfo().noquote() << "channellog:timerEvent pageResponseTimerId pass";
            return;
        }
        qWarning().noquote() << "channellog:page is no response";
        // The reload ends in a new login, and connectServerByJs starts a fresh 75 s only if this
        // timer is stopped.
        stopTimer(mLoginWaitTimerId);
        reportKeyTip(ReportModule::channel, KeyTipCode::channel3002, QStringLiteral("page no response"));
        dealLoadPageFailed();
    } else if (event->timerId() == mLoginWaitTimerId && mLoginWaitTimerId != 0) {
        qWarning().noquote() << "channellog:wait login timeout";
        stopTimer(mLoginWaitTimerId);
        emit signal_loginFailed(QStringLiteral("channel-login-timeout"));
    }
}

// The first failure switches to https and logs in again after 100 ms; a failure with https already
// in use, as with page choice 2, is final.
void MsgChannelByJs::dealConnectServerFailed()
{
    if (mUseHttps) {
        qWarning().noquote() << "channellog:dealConnectServerFailed connect failed and finished";
        emit signal_loginFailed(QStringLiteral("server-connect-failed"));
        return;
    }
    mUseHttps = true;
    afterDelay(100, "reConnect", [this] { reConnect(); });
}

void MsgChannelByJs::reConnect()
{
    if (mLeft)
        return;
    logOut();
    qInfo().noquote() << "channellog:reConnect https address";
    reportKeyTip(ReportModule::channel, KeyTipCode::channel3004, QStringLiteral("channel-use-https-address"));
    connectServerByJs();
}

void MsgChannelByJs::logOut()
{
    if (mPageLoaded) {
        if (mView)
            runScript(QStringLiteral("ENTRY.leaveRoom()"));
        qInfo().noquote() << "channellog:logout";
        if (RunTimeState *state = ClientContext::instance()->getRunTimeState())
            state->setInRoom(false);
    }
}

// Leaves the visit, not the page: mPageLoaded and mPageUsable stay, so the next enterRoom can log
// in without a load. A second call before that changes nothing.
void MsgChannelByJs::reset()
{
    if (mLeft || !mView) {
        qInfo().noquote() << "channellog:reset logout:already reset";
        return;
    }
    stopTimer(mPageResponseTimerId);
    stopTimer(mLoginWaitTimerId);
    // Set before logOut, because the leave script may call back into the slots at once and
    // loginResponse checks mLeft. The new visit number cancels delayed steps already queued.
    mLeft = true;
    mInRoom = false;
    ++mVisit;
    logOut();
    mLoader->reset();
    mPageResponded = false;
    mLoginAfterLoad = false;
    mResendCount = 0;
    mUnconfirmedCount = 0;
}

void MsgChannelByJs::runScript(const QString &script)
{
    if (mView)
        mView->page()->mainFrame()->evaluateJavaScript(script);
}

// True means the message was handed to the page, not that it arrived; an experience lesson also
// gets true although nothing is sent. Unlike the reward and low-quality sends, this one does not
// ask for mInRoom.
bool MsgChannelByJs::sendStreamByChannel(const QString type, const QString &message, const QString &targetUserId,
                                         const QString save, bool noServerCache)
{
    if (isCurrentExperienceLesson())
        return true;
    if (!mView)
        return false;
    // One arg call with all the texts fills the places in a single pass. Chained calls would
    // search texts already put in, so a message holding %3 would be altered.
    runScript(QStringLiteral("CONTROL.sendStreamMsg(%1,%2,%3,%4,%5);")
                  .arg(scriptLiteral(type), scriptLiteral(message), scriptLiteral(targetUserId), scriptLiteral(save),
                       noServerCache ? QStringLiteral("1") : QStringLiteral("0")));
    return true;
}

bool MsgChannelByJs::sendRewardByChannel(const QString type, const QString &message, const QString &extra)
{
    if (isCurrentExperienceLesson())
        return true;
    if (!mView)
        return false;
    // mInRoom holds from loginResponse until disconnect, a force_exit push or reset.
    if (!mInRoom) {
        qInfo().noquote() << "channellog:sendRewardByChannel:not in room now";
        return false;
    }
    runScript(QStringLiteral("CONTROL.sendRewardMsg(%1,%2,%3);")
                  .arg(scriptLiteral(type), scriptLiteral(message), scriptLiteral(extra)));
    return true;
}

void MsgChannelByJs::sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId)
{
    if (!mView || !mInRoom)
        return;
    runScript(QStringLiteral("CONTROL.sendLowQualityMsg(%1,%2,%3);")
                  .arg(scriptLiteral(type), scriptLiteral(message), scriptLiteral(targetUserId)));
}

void MsgChannelByJs::sendOnlineMembeListReq(int start, int end)
{
    if (!mView || !mInRoom)
        return;
    runScript(QStringLiteral("CONTROL.getOnlineMemberList(%1,%2)").arg(start).arg(end));
}

void MsgChannelByJs::sendLargeClassMemberSearchReq(const QString &searchText)
{
    if (!mView || !mInRoom)
        return;
    // Percent-encoded first, quoted after; onRecvSearchResultData undoes the same encoding on the
    // answer.
    runScript(QStringLiteral("CONTROL.getSearchMembers(%1)").arg(scriptLiteral(percentEncodeText(searchText))));
}

bool MsgChannelByJs::isOwnPage() const
{
    if (!mView)
        return false;
    // The committed address only: the requested one stays ours after a redirect elsewhere.
    const QUrl url = mView->page()->mainFrame()->url();
    if (url.isLocalFile()) {
        const QString local = getLocalControlPagePath();
        return !local.isEmpty() && url.toLocalFile() == local;
    }
    return !url.isEmpty() && samePage(url, QUrl::fromUserInput(getImPageUrl()));
}

// Each public slot of this class becomes callable by the page under both names, so a new public
// slot widens what its script can do. Renaming one breaks scripts that call it, odd spellings
// included.
void MsgChannelByJs::injectJavaScriptWindowObject()
{
    if (!mView)
        return;
    // A page reached by a redirect or a link is not ours: it gets no handle on the carrier.
    if (!isOwnPage()) {
        qWarning().noquote() << "channellog:not the control page, nothing injected:"
                             << loggedMessage(mView->page()->mainFrame()->url().toString());
        return;
    }
    WebKitFrame *frame = mView->page()->mainFrame();
    frame->addToJavaScriptWindowObject(QStringLiteral("controlObj"), this);
    frame->addToJavaScriptWindowObject(QStringLiteral("onlinemeber"), this);
    qInfo().noquote() << "channellog:inject web adapter object";
}

// ignoreSslErrors is not called, so a request with such an error does not go on, be it for the
// page or for one of its resources.
void MsgChannelByJs::handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    qWarning().noquote() << "MsgChannelByJs::handleSslErrors: ";
    for (const QSslError &error : errors)
        qWarning().noquote() << "ssl error: " + error.errorString();
    reply->abort();
}

void MsgChannelByJs::onStartConnect()
{
    stopTimer(mPageResponseTimerId);
    mPageResponded = true;
    emit signal_startConnect();
}

void MsgChannelByJs::loginResponse()
{
    stopTimer(mLoginWaitTimerId);
    stopTimer(mPageResponseTimerId);
    mPageResponded = true;
    // Set before the mLeft check: a late answer still proves that the page works, so the next
    // enterRoom may skip loading, while mInRoom stays false.
    mPageUsable = true;
    if (mLeft) {
        qInfo().noquote() << "channellog:control loginResponse already logout";
        return;
    }
    mInRoom = true;
    emit signal_loginResponse();
}

void MsgChannelByJs::disconnect()
{
    mInRoom = false;
    emit signal_disconnect();
}

// The page calls this from its own script, so the failure is handled in a later turn of the event
// loop, outside that script. A reset before then drops it.
void MsgChannelByJs::loginFailed()
{
    afterDelay(0, "dealConnectServerFailed", [this] {
        stopTimer(mLoginWaitTimerId);
        dealConnectServerFailed();
    });
}

void MsgChannelByJs::onReciveStream(QString type, QString message, QString senderId)
{
    emit signal_onReciveStream(type, message, senderId, true);
}

void MsgChannelByJs::onMemberChanged(int num)
{
    emit signal_onMemberChanged(num);
}

void MsgChannelByJs::onReciveLowQualityMsg(QString type, QString message, QString senderId)
{
    emit signal_onReciveLowQualityMsg(type, message, senderId);
}

void MsgChannelByJs::onServerPushMessage(QString type, QString message)
{
    // Cleared before the signal, so a listener that sends a reward at once is refused.
    if (type == QLatin1String("force_exit"))
        mInRoom = false;
    emit signal_onServerPushMessage(type, message);
}

void MsgChannelByJs::onSupervisorState(QString json)
{
    Q_UNUSED(json) // the supervisor's help state has no user here
}

void MsgChannelByJs::onRecordJsLog(QString level, QString text)
{
    emit signal_onRecordLog(level, text);
}

void MsgChannelByJs::onPong(QString time)
{
    emit signal_onPong(time);
}

// The resend numbers come in two parts that are joined here. After resendcount with unconfirmcount
// 2 and count 5, a servercachedcount with count 3 reports 5, 2 and 3, then clears the stored pair
// so it is not reported twice. Without an earlier resendcount the first two are 0.
void MsgChannelByJs::onSelfHealthReport(QString type, QString data)
{
    if (type == QLatin1String("resendcount")) {
        const QJsonObject counts = healthCounts(type, data);
        mUnconfirmedCount = counts.value(QStringLiteral("unconfirmcount")).toInt();
        mResendCount = counts.value(QStringLiteral("count")).toInt();
    } else if (type == QLatin1String("servercachedcount")) {
        const QJsonObject counts = healthCounts(type, data);
        reportChannelResend(mResendCount, mUnconfirmedCount, counts.value(QStringLiteral("count")).toInt());
        mResendCount = 0;
        mUnconfirmedCount = 0;
    } else if (type == QLatin1String("report")) {
        reportUploadTip(data);
        qInfo().noquote() << "channellog:report self health:" + loggedMessage(data);
    }
}

void MsgChannelByJs::onRecvUnusualNOtify(QString json)
{
    emit signal_onRecvUnusualNOtify(json);
}

void MsgChannelByJs::onKeyMessageSent(QString name, QString sent)
{
    emit signal_onKeyMessageSent(name, sent);
}

void MsgChannelByJs::onDisplayClassOperate(QString type, QString unixtime)
{
    emit signal_onDisplayClassOperate(type, unixtime);
}

void MsgChannelByJs::onScanQRCodeUpload(QString json)
{
    emit signal_onScanQRCodeUpload(json);
}

void MsgChannelByJs::onRecvOnlineMemberData(QString json)
{
    emit signal_onRecvOnlineMemberData(json);
}

void MsgChannelByJs::onRecvSearchResultData(QString text)
{
    emit signal_onRecvSearchResultData(percentDecodeText(text));
}

void MsgChannelByJs::onRecvMemberStateChange(QString json)
{
    emit signal_onRecvMemberStateChange(json);
}
