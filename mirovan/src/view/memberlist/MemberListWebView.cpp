/*
 * Keeps a web page's member list in step with a student model. Member data is written to that
 * model first, as a whole list, as separate member and mute lists, or as a change to one user, and
 * then goes to the page as scripts sent through the web partner. initialize has to run before
 * loadPage, because it creates the view and the partner. The model is one shared instance, so
 * clearing it on disconnect or unload clears it for its other users as well.
 */
#include "view/memberlist/MemberListWebView.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/MemberListWebAdapter.h"
#include "adapter/webadapter/WebOrigin.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "plugins/LargeClassStudentInfo.h"
#include "report/ReportFunctions.h"
#include "utils/utility/Utility.h"
#include "view/memberlist/MemberListMaskView.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// An empty value counts as absent, so a setting stored as blank also gives the fallback.
QString setting(const QString &key, const QString &fallback = QString())
{
    const QString value = ClientContext::instance()->getConfigValue(key);
    return value.isEmpty() ? fallback : value;
}

bool webDebug()
{
    // The match is exact: "True" or "1" leaves the extra log lines off.
    return setting(QStringLiteral("enableWebDebug")) == QLatin1String("true");
}

// A limit as a decimal setting; absent or not a number: 0.
int limitOf(const QString &key)
{
    bool ok = false;
    const int value = setting(key).toInt(&ok);
    return ok ? value : 0;
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Defaults of the member page service's hosts: primary, second CDN, alternative CDN.
const QStringList kHosts = {QStringLiteral("stulist.lumivo.com"), QStringLiteral("cdn2-stulist.lumivo.com"),
                            QStringLiteral("alt-stulist.lumivo.com")};

LargeClassStudentInfo *students()
{
    return LargeClassStudentInfo::instance();
}

} // namespace

MemberListWebView::MemberListWebView(QWidget *parent) : QFrame(parent, Qt::FramelessWindowHint) {}

// The partner is deleted here, before the base class destroys the child web view it was built on.
// Its pending talk requests are cleared first, while it still exists.
MemberListWebView::~MemberListWebView()
{
    // Without initialize these connections were not made. The other connections to this object end
    // with QObject's own destructor.
    if (m_initialized) {
        disconnect(NotificationCenter::instance(), &NotificationCenter::signal_classStarted, this,
                   &MemberListWebView::slotMLWClassstatusChanged);
        disconnect(NotificationCenter::instance(), &NotificationCenter::signal_classEnd, this,
                   &MemberListWebView::slotMLWClassstatusChanged);
    }
    if (m_webAdapter) {
        m_webAdapter->clearPendingTalkRequests();
        delete m_webAdapter.data();
    }
    m_initialized = false;
}

bool MemberListWebView::initialize()
{
    // A repeated call must stop here, or every signal below would be connected twice and a second
    // view and layout created.
    if (m_initialized)
        return true;
    qDebug().noquote() << "MemberListWebView::initialize";
    m_webView = new WebKitView(this);
    m_webView->setAcceptDrops(false);
    connect(m_webView, &WebKitView::loadFinished, this, &MemberListWebView::loadFinished);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStarted, this, &MemberListWebView::slotMLWClassstatusChanged);
    connect(center, &NotificationCenter::signal_classEnd, this, &MemberListWebView::slotMLWClassstatusChanged);
    WebKitFrame *frame = m_webView->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);

    m_webAdapter = new MemberListWebAdapter(m_webView, QStringLiteral("webAdapter"));
    m_webAdapter->setDisplayCloseButton(false);
    m_webAdapter->setDisplayRetryButton(true);
    // The partner's retry button ends in reload, which loads the stored page address again.
    connect(m_webAdapter, &WebAdapter::signal_retry, this, &MemberListWebView::reload);
    connect(m_webAdapter, &MemberListWebAdapter::signal_readyToRefresh, this, &MemberListWebView::onReadyToRefresh);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_webView);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(center, &NotificationCenter::signal_userStreamAuthorizationAccept, this,
            &MemberListWebView::onUserStreamAuthorizationAccept);
    connect(center, &NotificationCenter::signal_enableStreamTalk, this, &MemberListWebView::onEnableStreamTalk);
    connect(UserManager::instance(), &UserManager::signal_userStateUpdated, this, &MemberListWebView::onUserStateUpdated);

    m_initialized = true;
    watchPageNetwork();
    return true;
}

void MemberListWebView::watchPageNetwork()
{
    // The partner's own loads (its retry) move the page onto the bridges' shared network, so the
    // page's current manager is followed rather than the one it had at set-up.
    QNetworkAccessManager *manager = m_webView->page()->networkAccessManager();
    // This function runs again with later loads, so the unique flag is needed to keep a manager
    // already followed from reporting each reply twice. A manager followed earlier stays
    // connected, and isFromThisPage sorts out the replies that belong to others.
    connect(manager, &QNetworkAccessManager::sslErrors, this, &MemberListWebView::handleSslErrors, Qt::UniqueConnection);
    // networkAccessibleChanged is deprecated in Qt 5.15, so the warning is silenced for this one
    // connection.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    connect(manager, &QNetworkAccessManager::networkAccessibleChanged, this, &MemberListWebView::netAccessStateChanged,
            Qt::UniqueConnection);
    QT_WARNING_POP
    connect(manager, &QNetworkAccessManager::finished, this, &MemberListWebView::slotNetworkFinished, Qt::UniqueConnection);
}

bool MemberListWebView::isFromThisPage(const QNetworkReply *reply) const
{
    // The shared network carries every bridge page's replies; one that another page asked for is
    // not this page's. A request that names no frame is counted.
    QObject *origin = reply->request().originatingObject();
    if (!origin)
        return true;
    // The object a page request names is normally a frame, which lies somewhere below the view in
    // the object tree, so the search climbs the parents until it meets this view or runs out.
    for (const QObject *object = origin; object; object = object->parent()) {
        if (object == m_webView)
            return true;
    }
    return false;
}

// Without a partner the script is dropped silently, so callers need no check of their own. The
// script's result is dropped too; code that needs it calls the partner directly.
void MemberListWebView::run(const QString &script)
{
    if (m_webAdapter)
        m_webAdapter->evaluateJavaScript(script);
}

// The parameter is appended with an ampersand, so the given url must already have a query:
// page?cid=7 becomes page?cid=7&pcnewarch=1.
void MemberListWebView::loadPage(const QString &url)
{
    // Before initialize there is no view to load into.
    if (!m_webView)
        return;
    // Ends the state set by unload; while it lasts, loadFinished ignores every result.
    m_unloaded = false;
    m_pageUrl = QStringLiteral("%1&pcnewarch=%2").arg(url, QString::number(1));
    // A 502 seen during the previous load must be forgotten, or the end of this one would try to
    // switch hosts again.
    m_badGateway = false;
    const QUrl address(m_pageUrl, QUrl::TolerantMode);
    // This load goes straight to the view, not through the partner's own load, so the partner has
    // to be told the address.
    if (m_webAdapter)
        m_webAdapter->setHostLoadedUrl(address);
    watchPageNetwork();
    m_webView->load(address);
    qDebug().noquote() << "MemberListWebView new load url:" << url;
}

void MemberListWebView::reload()
{
    qCritical().noquote() << "MemberListWebView::reload";
    // The stored address already carries the appended parameter and is passed on as it is. Before
    // the first loadPage it is empty and there is nothing to reload.
    if (m_webAdapter && !m_pageUrl.isEmpty()) {
        m_webAdapter->load(m_pageUrl);
        watchPageNetwork();
    }
}

void MemberListWebView::slotNetworkFinished(QNetworkReply *reply)
{
    if (!reply) {
        qCritical().noquote() << "MemberListWebView::slotNetworkFinished-replay-is-null";
        return;
    }
    if (!isFromThisPage(reply))
        return;
    bool isNumber = false;
    // The flag is set by any 502 among this page's replies, not just the one for the main
    // document, and loadFinished reads it later. A reply without an HTTP status converts to 0 with
    // isNumber false and changes nothing.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(&isNumber) == 502 && isNumber)
        m_badGateway = true;
}

// Decides what follows a load, in this order: ignore it after unload, switch to another host after
// a 502, give up on failure, otherwise put up the mask and start the experience lesson's check.
// The 502 comes before ok because a gateway's error page can itself load successfully.
void MemberListWebView::loadFinished(bool ok)
{
    if (m_unloaded)
        return;
    // An empty address means that no switch takes place, and the outcome then depends on ok alone.
    const QString newUrl = m_badGateway ? badGatewaySwitchAddress(m_pageUrl, QStringLiteral("memberPage"), kHosts)
                                        : QString();
    if (!newUrl.isEmpty()) {
        // The next load starts from the event loop, after the view has finished emitting the
        // signal handled here. With this object as the timer's context, the call is dropped if the
        // object is destroyed first.
        QTimer::singleShot(1, this, [this, newUrl] {
            // An unload meanwhile left the class: its page is not brought back.
            if (!m_unloaded)
                loadPage(newUrl);
        });
        reportUrlSwitch(m_pageUrl, newUrl);
        qWarning().noquote() << "MemberListWebView::pageLoadFinished: Bad Gateway Error" +
                                    QStringLiteral(", pageUrlStr = ") + m_pageUrl + QStringLiteral(", pageUrlNew = ") +
                                    newUrl;
        return;
    }
    if (!ok) {
        qWarning().noquote() << "MemberListWebView load failed";
        return;
    }
    qInfo().noquote() << "MemberListWebView load ok";
    // This asks for the mask, but updateMask keeps it hidden if the chat login came before the
    // page finished loading.
    updateMask(true, QStringLiteral("waitjoinclassroom"));
    ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    // In an experience lesson the document is checked every 500 ms until it is complete, and only
    // then is the chat permission sent to it.
    if (entry && entry->isExperienceLesson()) {
        // A timer left from an earlier load would go on polling beside the new one. Deleting a
        // null pointer is harmless.
        delete m_readyTimer;
        m_readyTimer = new QTimer(this);
        m_readyTimer->setInterval(500);
        connect(m_readyTimer, &QTimer::timeout, this, &MemberListWebView::recoverExperienceLessonSendMessageStatus);
        m_readyTimer->start();
    }
}

// The errors are only logged: this handler does not call ignoreSslErrors, so it does not let the
// request continue. A null reply cannot be matched to a page and is logged as well.
void MemberListWebView::handleSslErrors(QNetworkReply *reply, QList<QSslError> errors)
{
    if (reply && !isFromThisPage(reply))
        return;
    qWarning().noquote() << "MemberListWebView::handleSslErrors: ";
    for (const QSslError &error : errors)
        qWarning().noquote() << "--ssl error: " + error.errorString();
}

void MemberListWebView::netAccessStateChanged(QNetworkAccessManager::NetworkAccessibility accessible)
{
    qInfo().noquote() << "MemberListWebView::netAccessStateChanged: " << int(accessible);
}

void MemberListWebView::slotChatLogInSuccess()
{
    // The mark outlasts this call: as long as it is set, updateMask keeps the mask hidden even
    // when asked to show it.
    m_chatLoggedIn = true;
    updateMask(false, QStringLiteral("memberlistoffline"));
    qInfo().noquote() << "MemberListWebView::slotChatLogInSuccess";
}

void MemberListWebView::slotChatDisconnect()
{
    qInfo().noquote() << "MemberListWebView::slotChatDisconnect";
    // This must precede updateMask, which would otherwise still see a logged-in chat and leave the
    // mask hidden.
    m_chatLoggedIn = false;
    updateMask(true, QStringLiteral("memberlistoffline"));
    students()->clear();
    // The members were just dropped, so a half-received update no longer counts and both halves
    // have to arrive anew.
    m_dataFlags = 0;
}

// A null entry is reported to the page as status 0. The changes for status 3 reach the model even
// without a partner; only the scripts need one.
void MemberListWebView::slotMLWClassstatusChanged(const ClassEntry *classEntry)
{
    const int status = classEntry ? classEntry->getStatus() : 0;
    // The model is reset and pushed before the status script below, so the page has the new list
    // by the time it learns of the status.
    if (status == 3) {
        students()->setHandup(QString(), false);
        if (!m_onStageUserId.isEmpty()) {
            students()->setTalking(m_onStageUserId, false);
            // If the id stayed, updateMembers would mark the same student as talking again when
            // the next list arrives.
            m_onStageUserId.clear();
        }
        students()->setCanTalk(QString(), false);
        sendMemberData2JS();
    }
    qInfo().noquote() << "MemberListWebView::slotMLWClassstatusChanged:";
    if (!m_webAdapter)
        return;
    const QString script = QStringLiteral("window.stuList.updateClassStatus(%1);").arg(status);
    run(script);
    qInfo().noquote() << "--jsScript=" + script;
}

void MemberListWebView::slot_onRecvSearchResult(QString data)
{
    if (!m_webAdapter) {
        qWarning().noquote() << "--slot_onRecvSearchResult,but m_webAdapter is null";
        return;
    }
    // The page receives the result percent-encoded, while the log line below is made from the raw
    // text.
    run(QStringLiteral("window.stuList.setSearchReslt('%1')").arg(percentEncodeText(data)));
    qInfo().noquote() << "--slot_onRecvSearchResult=" + loggedMessage(data);
}

void MemberListWebView::onReadyToRefresh()
{
    qInfo().noquote() << "MemberListWebView::onReadyToRefresh";
    // Zero delay moves the work to the event loop, so that these scripts do not run inside the
    // partner's signal. The order matters: status and whole-class mute also change the model, and
    // the list sent last then includes those changes.
    QTimer::singleShot(0, this, [this] {
        slotMLWClassstatusChanged(ClientContext::instance()->getCurrentClass());
        if (m_allMuted)
            slotUnspeakOpResult(QStringLiteral("0"), QStringLiteral("enable"), 1);
        ClassController *controller = ClientContext::instance()->getClassController();
        if (controller && controller->isStreamTalkEnabled() && m_webAdapter)
            m_webAdapter->notifyStreamTalk(true);
        sendMemberData2JS();
    });
}

void MemberListWebView::setShown(bool show)
{
    setVisible(show);
    updateMask(show, QString());
}

// Creates the mask on first use. The text key is handed on even when the mask stays hidden, so a
// later call with an empty key shows the text chosen last.
void MemberListWebView::updateMask(bool show, const QString &textKey)
{
    if (!m_maskView) {
        m_maskView = new MemberListMaskView(this);
        m_maskView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_maskView->setupUi();
    }
    // A chat login outweighs the request: the mask is visible only if it is asked for and the chat
    // is not logged in.
    const bool visible = show && !m_chatLoggedIn;
    if (visible) {
        // The mask is not part of the layout, so it is placed by hand over the frame at its
        // present size and raised above the web view.
        m_maskView->move(0, 0);
        m_maskView->resize(width(), height());
        m_maskView->raise();
    }
    m_maskView->setShown(visible, textKey);
}

void MemberListWebView::unload()
{
    // From here until the next loadPage, a late load result and a host switch already waiting on
    // its timer are both ignored.
    m_unloaded = true;
    updateMask(false, QString());
    students()->clear();
    m_dataFlags = 0;
    m_onStageUserId.clear();
    if (m_webAdapter)
        m_webAdapter->clearPendingTalkRequests();
}

int MemberListWebView::getOnlineStudentCount()
{
    return students()->memberCount();
}

// Copies only what the item carries. Mute and talking states are not among it, so the callers fill
// them in from the model or from their own fields.
LargeClassStudent MemberListWebView::recordOf(const OnlineMemberItem &item) const
{
    LargeClassStudent record;
    record.uid = item.userId;
    record.uname = item.userName;
    record.device = item.device;
    record.talkNum = item.talkNum;
    record.handup = item.handup;
    record.canTalk = item.canTalk;
    // Text of four characters or fewer is not taken as an avatar: "null" has exactly 4, so the
    // record's avatar keeps its default.
    if (item.avatar.size() > 4)
        record.avatar = item.avatar;
    return record;
}

// Replaces the whole model when members or mute list differ from the last known ones. If neither
// does, only the member count is announced and the page gets no script.
void MemberListWebView::onRecvOnlineMembersList(QVector<OnlineMemberItem> jsList, QString unspeakList)
{
    if (webDebug())
        qDebug().noquote() << "MemberListWebView::onRecvOnlineMembersList";
    // The count the signalling service reported, not 0: the listeners show the value as the member count.
    emit NotificationCenter::instance()->signal_memberCountChanged(students()->memberCount());
    if (!membersChanged(jsList) && !unspeakListChanged(unspeakList)) {
        if (webDebug())
            qDebug().noquote() << "-- members list not changed";
        return;
    }
    m_unspeakList = unspeakList;
    // Clearing first removes members who are no longer listed, which updateMembers alone would not
    // do. It also means that the mutes come from the list applied next, not from older records.
    students()->clear();
    updateMembers(jsList);
    applyUnspeakList(unspeakList);
    if (m_allMuted)
        slotUnspeakOpResult(QStringLiteral("0"), QStringLiteral("enable"), 1);
    sendMemberData2JS();
    // Has to follow updateMembers, because the limits are compared with the model's online count.
    applyLimits();
}

// Position counts as well as content: a stored order of a, b against a list of b, a is a change.
// Of the other fields only canTalk, talkNum and handup are compared, so a new name, device or
// avatar alone does not cause an update.
bool MemberListWebView::membersChanged(const QVector<OnlineMemberItem> &list) const
{
    LargeClassStudentInfo *model = students();
    if (model->onlineCount() != list.size())
        return true;
    const QStringList order = model->order();
    for (int i = 0; i < list.size(); ++i) {
        const OnlineMemberItem &item = list.at(i);
        if (order.value(i) != item.userId)
            return true;
        LargeClassStudent stored;
        if (model->getStudent(item.userId, stored) &&
            (stored.canTalk != item.canTalk || stored.talkNum != item.talkNum || stored.handup != item.handup))
            return true;
    }
    return false;
}

void MemberListWebView::updateMembers(const QVector<OnlineMemberItem> &list)
{
    for (const OnlineMemberItem &item : list) {
        LargeClassStudent record = recordOf(item);
        LargeClassStudent stored;
        // The items bring no mute state, so the stored one is carried over; otherwise each new
        // list would unmute everybody in it.
        if (students()->getStudent(item.userId, stored))
            record.muted = stored.muted;
        // The test for an empty id keeps an item without a user id from matching while nobody is
        // on stage.
        record.talking = !m_onStageUserId.isEmpty() && item.userId == m_onStageUserId;
        students()->addStudent(record);
    }
    // Bit 1 stands for members received and bit 2, set by applyUnspeakList, for the mute list;
    // pushWhenComplete waits for both.
    m_dataFlags |= 1;
}

// Reads three forms: [] mutes nobody, ["0"] mutes the whole class, and anything else is a list of
// user ids. For example, ["12","34"] is stripped to 12,34 and split into the two ids. The
// whole-class case is only remembered here; the callers then pass it to slotUnspeakOpResult, which
// writes it to the model and the page.
void MemberListWebView::applyUnspeakList(const QString &text)
{
    if (text == QLatin1String("[]")) {
        m_allMuted = false;
    } else if (text == QLatin1String("[\"0\"]")) {
        m_allMuted = true;
    } else {
        m_allMuted = false;
        QString ids = text;
        for (const QChar c : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char('"'), QLatin1Char(' ')})
            ids.remove(c);
        for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Ids the model does not hold are skipped.
            if (students()->contains(id))
                students()->updateMuteState(id, true);
        }
    }
    m_dataFlags |= 2;
}

// Sends scripts only when a limit is crossed; the blocked marks in the model remember which side
// was reported last, so repeated lists cause no repeated scripts. The count is one above the
// model's: with a limit of 50, 49 online students give 50 and pass, while 50 give 51 and block.
void MemberListWebView::applyLimits()
{
    LargeClassStudentInfo *model = students();
    const int online = model->onlineCount() + 1;
    const int talkLimit = limitOf(QStringLiteral("large_stop_connect_student"));
    const int chatLimit = limitOf(QStringLiteral("large_stop_talk_student"));
    auto allowTalk = [this](bool allowed) {
        const QString script =
            QStringLiteral("window.stuList.setIsAllowTalk(JSON.stringify({'status':'%1'}));").arg(boolText(allowed));
        run(script);
        qInfo().noquote() << "MemberListWebView::setIsAllowTalk -- " + script;
    };
    auto allowChat = [this](bool allowed) {
        const QString script =
            QStringLiteral("window.stuList.setIsAllowChat(JSON.stringify({'status':'%1'}));").arg(boolText(allowed));
        run(script);
        qInfo().noquote() << "MemberListWebView::setIsAllowChat -- " + script;
        // A chat limit is also sent as a whole-class message permission, where mute is the
        // opposite of allowed: blocking chat sends mute 'true'.
        run(QStringLiteral("window.webAdapter.setMsgAuth(JSON.stringify({'uid':'%1', 'toAll':'%2', 'mute':'%3', "
                           "'error':'%4'}));")
                .arg(QStringLiteral("0"), QStringLiteral("true"), boolText(!allowed), QStringLiteral("false")));
    };
    // Blocking talk also switches the microphone off; lifting the block sends only the talk
    // permission.
    if (online > talkLimit) {
        if (!model->isTalkBlocked()) {
            allowTalk(false);
            const QString mic = QStringLiteral("window.stuList.switchMic(JSON.stringify({'status':'%1'}));")
                                    .arg(QStringLiteral("false"));
            run(mic);
            qInfo().noquote() << "MemberListWebView::switchMic -- " + mic;
            model->setTalkBlocked(true);
        }
    } else if (model->isTalkBlocked()) {
        allowTalk(true);
        model->setTalkBlocked(false);
    }
    // Chat has its own limit and its own mark, so it can be blocked while talk is open, and the
    // other way round.
    if (online > chatLimit) {
        if (!model->isChatBlocked()) {
            allowChat(false);
            model->setChatBlocked(true);
        }
    } else if (model->isChatBlocked()) {
        allowChat(true);
        model->setChatBlocked(false);
    }
}

void MemberListWebView::slotRecvOnlineMembers(QVector<OnlineMemberItem> jsList)
{
    qInfo().noquote() << "MemberListWebView::slotRecvOnlineMembers";
    // The members are merged without clearing the model, unlike in onRecvOnlineMembersList, so
    // students missing from this list stay in it.
    updateMembers(jsList);
    pushWhenComplete();
    // The count the signalling service reported, not 0: the listeners show the value as the member count.
    emit NotificationCenter::instance()->signal_memberCountChanged(students()->memberCount());
}

void MemberListWebView::sendMemberData2JS()
{
    const QString script = QStringLiteral("window.stuList.setStudentInfoEx(JSON.stringify(%1))").arg(students()->memberDataJs());
    run(script);
    // Every full push resets the marks, whoever asked for it, so the next push through
    // pushWhenComplete needs both halves again.
    m_dataFlags = 0;
    if (webDebug())
        qDebug().noquote() << "MemberListWebView::sendMemberData2JS -- " + loggedMessage(script);
}

// All nine values go into one arg call, which replaces the placeholders in a single pass; with
// chained calls, a "%2" inside a user id would itself be replaced. The name travels as base64. The
// page gets muted as quoted 'true' or 'false' but canTalk and handup as bare 1 or 0, and any inOut
// other than 1 as 'out'.
void MemberListWebView::notifyMemberChanged(QString uid, QString name, QString avatar, int device, bool muted, int inOut,
                                            bool handup, int talkNum, bool canTalk)
{
    // Ids and avatars come from the server: escaped, so they stay inside their quotes.
    const QString script =
        QStringLiteral("window.stuList.setStudentStatusEx(JSON.stringify({'data':{'uid':'%1', 'uname':'%2', 'muted':'%3', "
                       "'avatar':'%4', 'device':%5, 'talkNum': %6, 'canTalk': %7, 'handup': %8}, 'type':'%9'}));")
            .arg(escapeScriptText(uid), base64EncodeText(name), boolText(muted), escapeScriptText(avatar),
                 QString::number(device), QString::number(talkNum), flag(canTalk), flag(handup),
                 inOut == 1 ? QStringLiteral("in") : QStringLiteral("out"));
    run(script);
    qInfo().noquote() << "MemberListWebView::notifyMemberChanged -- " + loggedMessage(script);
}

void MemberListWebView::slotMemberEnterRoom(OnlineMemberItem userinfo)
{
    qInfo().noquote() << "MemberListWebView::slotMemberEnterRoom " + loggedMessage(userinfo.userId);
    LargeClassStudent record = recordOf(userinfo);
    LargeClassStudent stored;
    // Someone who comes back keeps the mute stored before, since the incoming item does not carry
    // one.
    if (students()->getStudent(userinfo.userId, stored)) {
        qInfo().noquote() << "user:" + loggedMessage(userinfo.userId) + ",mute:" << stored.muted;
        record.muted = stored.muted;
    }
    // A whole-class mute also covers those who enter later, whatever was stored for them.
    if (m_allMuted)
        record.muted = true;
    students()->addStudent(record);
    notifyMemberChanged(record.uid, record.uname, record.avatar, record.device, record.muted, 1, record.handup,
                        record.talkNum, record.canTalk);
}

void MemberListWebView::slotMemberOffline(QString userid, bool islogout)
{
    Q_UNUSED(islogout)
    qInfo().noquote() << "MemberListWebView::slotMemberOffline " + loggedMessage(userid);
    // The student is marked offline, not removed, because the stored record still supplies the
    // values for the page's 'out' message. An id the model does not know gets a warning and no
    // script.
    students()->setOnline(userid, false);
    LargeClassStudent stored;
    if (!students()->getStudent(userid, stored)) {
        qWarning().noquote() << "WARNING slotMemberOffline at map no uid: " + loggedMessage(userid);
        return;
    }
    notifyMemberChanged(stored.uid, stored.uname, stored.avatar, stored.device, stored.muted, 0, stored.handup,
                        stored.talkNum, stored.canTalk);
}

// Target "0" is the whole class, "enable" means muted, and a result other than 1 is a failure. So
// "0", "enable", 1 gives toAll and mute true, error false, and sets m_allMuted. A failure is still
// reported to the page but leaves the model and m_allMuted unchanged. Other methods here call it
// too, to state a mute again.
void MemberListWebView::slotUnspeakOpResult(QString targetid, QString unspeak, int result)
{
    const bool toAll = targetid == QLatin1String("0");
    const bool mute = unspeak == QLatin1String("enable");
    const bool error = result != 1;
    // The target comes from the chat server: escaped, so it stays inside its quotes.
    const QString script = QStringLiteral("window.stuList.setMsgAuthResult(JSON.stringify({'uid':'%1', 'toAll':'%2', "
                                          "'mute':'%3', 'error':'%4'}));")
                               .arg(escapeScriptText(targetid), boolText(toAll), boolText(mute), boolText(error));
    run(script);
    qInfo().noquote() << "MemberListWebView::slotUnspeakOpResult -- " + loggedMessage(script);
    if (!error)
        students()->updateMuteState(targetid, mute);
    if (toAll && !error) {
        students()->setAllMuteState(mute);
        m_allMuted = mute;
    }
}

void MemberListWebView::slotUnspeakNotify(QString targetid, QString unspeak)
{
    // A notification carries no result code, so it is handled as a success.
    slotUnspeakOpResult(targetid, unspeak, 1);
}

void MemberListWebView::slotUnspeakList(QString unspeaklist)
{
    qInfo().noquote() << "MemberListWebView::slotUnspeakList";
    applyUnspeakList(unspeaklist);
    pushWhenComplete();
}

// The two halves may come in either order: members alone give 1 and nothing is sent, then the mute
// list makes it 3 and the push follows, which sets the marks back to 0.
void MemberListWebView::pushWhenComplete()
{
    // Both halves of a member update (members and mute list) are taken since the last push.
    if (m_dataFlags != 3)
        return;
    // The mute is written to the model before the push, so the list that follows already shows
    // everyone muted.
    if (m_allMuted)
        slotUnspeakOpResult(QStringLiteral("0"), QStringLiteral("enable"), 1);
    sendMemberData2JS();
}

void MemberListWebView::onUserStreamAuthorizationAccept(QString userId, StreamType type)
{
    qInfo().noquote() << "MemberListWebView::onUserStreamAuthorizationAccept:userId=" + loggedMessage(userId) +
                             ",streamType=" + QString::number(int(type));
    students()->setTalking(userId, type != StreamTypeNone);
    // updateMembers reads this id to restore the talking state in records it builds anew.
    m_onStageUserId = type != StreamTypeNone ? userId : QString();
    if (m_webAdapter) {
        m_webAdapter->updateUserStreamAuthorization(userId, type);
        // The page is told of every change, but asked to refresh its list only when a stream was
        // granted.
        if (type != StreamTypeNone)
            m_webAdapter->onRefreshStudentList();
    }
}

void MemberListWebView::onEnableStreamTalk(bool enabled)
{
    qInfo().noquote() << "MemberListWebView::onEnableStreamTalk:" << enabled;
    // Switching off lowers the hands, forgets the student on stage and pushes the full list.
    // Switching on changes nothing in the model and only asks the page to refresh.
    if (!enabled) {
        students()->setHandup(QString(), false);
        m_onStageUserId.clear();
        sendMemberData2JS();
    }
    if (m_webAdapter)
        m_webAdapter->onRefreshStudentList();
}

void MemberListWebView::onUserStateUpdated(const UserState *state)
{
    if (!state)
        return;
    const QString userId = state->getId();
    const bool handup = state->isHandUp();
    qInfo().noquote() << "MemberListWebView::onUserStateUpdated:userId=" + loggedMessage(userId) + ",handup=" << handup;
    // The model is updated even without a partner, so the next full push includes the hand.
    students()->setHandup(userId, handup);
    if (m_webAdapter)
        m_webAdapter->updateUserHandupState(userId, handup);
}

// Called by the timer from loadFinished until the document is complete, then sends the whole-class
// mute state once.
void MemberListWebView::recoverExperienceLessonSendMessageStatus()
{
    // Like every script of this page, the ready check goes through the partner: none without it.
    if (!m_webAdapter ||
        m_webAdapter->evaluateJavaScript(QStringLiteral("document.readyState")).toString() != QLatin1String("complete"))
        return;
    if (m_readyTimer) {
        m_readyTimer->stop();
        // This slot runs inside the timer's own timeout signal, so the timer must not be deleted
        // at once. The pointer is cleared right away so that loadFinished cannot delete the same
        // timer a second time.
        m_readyTimer->deleteLater();
        m_readyTimer = nullptr;
    }
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    // The timer is already gone at this point, so without a class or a user nothing is sent and no
    // further try follows until another load.
    if (!entry || !context->getCurrentUser())
        return;
    // The local store keeps no chat permission yet; the one given in this run is kept in memory.
    bool allowed = false;
    const bool stored = MemberListWebAdapter::experienceChatPermission(entry->getClassUniqueId(), allowed);
    // Only a stored permission that is also granted lifts the mute: true and true give "disable".
    // Nothing stored, or stored as refused, gives "enable" and mutes the class.
    slotUnspeakOpResult(QStringLiteral("0"), stored && allowed ? QStringLiteral("disable") : QStringLiteral("enable"), 1);
}
