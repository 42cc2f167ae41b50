/*
 * Connects the client's web pages with the native class state, in both directions. Calls from a
 * page change the current user and current class in ClientContext or are passed on as signals,
 * while signals of NotificationCenter become small scripts that call a function of the page. Those
 * scripts are put together by the helpers at the top and leave through sendNotify or callbackInfo,
 * which ask notifyTarget for the function to call. The usual order is loginResponse, then a join
 * through joinClassRoomWithCallback and joinBody, then the class notifications, whose answers come
 * back through commonNotifyCallback. The login flags and the stored callback are shared by these
 * steps: a failed login blocks joins, and the kind of class joined decides whether a second login
 * is looked at.
 */
#include "modules/cef-web-adapter/CefClientWebAdapter.h"

#include "ClientContext.h"
#include "SingleApplication.h"
#include "adapter/docadapter/WebPPTCacheManager.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/ClientWindow.h"
#include "modules/cef-web-view/CefWebView.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/logreporter/LogReporterProxy.h"
#include "utils/viewutility/ViewUtility.h"
#include "utils/windows/winhelper.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDesktopWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
// The text as a JSON string, quotes included.
QString jsonString(const QString &text)
{
    // QJsonDocument takes an array or object at its top, so the text is wrapped in a one-element
    // array and the two brackets are cut off again: ab becomes ["ab"] and then "ab".
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A value of a notification: a canonical integer stays a number, any other text becomes a JSON
// string, so that no id from a class or a page can change the script.
QString idValue(const QString &text)
{
    // The number must print back to the very same text. 42 stays 42, while 007 reads as 7, differs
    // from its text and becomes "007". An empty text or one beyond 64 bits fails the conversion
    // and becomes a string too.
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok && QString::number(number) == text ? text : jsonString(text);
}

// Valid JSON text goes in as it is; anything else as a JSON string.
QString jsonValue(const QString &text)
{
    return Json::parseValue(text.toUtf8()) ? text : jsonString(text);
}

// The script of one notification after the page function's name: ({"notify": kind, "body":
// {...}}), its exceptions written to the client log with the label. The name is put in front
// by notifyScript, never through a place marker, so no "%" in a page's text is taken for one.
QString notifyTemplate(const QString &kind, const QStringList &members, const QString &label)
{
    // The kind and the members must already be JSON text, since they are joined without quoting.
    // The last brace closes the "try{" that notifyScript puts in front, so the result is not a
    // complete script by itself.
    const QString call = QStringLiteral("({  \"notify\": ") + kind + QStringLiteral(",  \"body\": {  ")
                         + members.join(QStringLiteral(",  ")) + QStringLiteral("  }})}");
    // The start notification's catch reads as it always has.
    if (label == QLatin1String("class start"))
        return call + QStringLiteral(" catch(e) {window.webAdapter.web_log('error: class start ' + e.toString());}");
    // The label lands inside a single-quoted script string without escaping, so it has to be a
    // fixed text without quotes.
    return call + QStringLiteral("catch(e) { window.webAdapter.web_log('error: ") + label
           + QStringLiteral(" ' + e.toString()); }");
}

// The function goes in as script text, not as a string. With the function onNotify the result
// begins try{onNotify({ "notify": and ends with the catch block of the template.
QString notifyScript(const QString &function, const QString &templ)
{
    return QStringLiteral("try{") + function + templ;
}

// Builds one "name": value pair. Neither part is escaped here: the name is a literal of the
// caller, and the value must have passed through idValue, jsonValue or QString::number first.
QString member(const char *name, const QString &value)
{
    return QLatin1Char('"') + QLatin1String(name) + QStringLiteral("\": ") + value;
}

// Accepts an object that arrives either as a real map or as JSON text holding one. Everything
// else, such as an array, a number or broken text, gives an empty map with ok set to false, so a
// caller can tell it from an object that is really empty. The ok pointer is written without a
// check and must not be null.
QVariantMap mapOrJsonText(const QVariant &value, bool *ok)
{
    *ok = true;
    if (value.type() == QVariant::Map)
        return value.toMap();
    if (value.type() == QVariant::String) {
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        if (doc.isObject())
            return doc.object().toVariantMap();
    }
    *ok = false;
    return QVariantMap();
}

// An empty or non-numeric text gives an invalid time rather than 1970-01-01.
QDateTime timeOf(const QString &text)
{
    // A colon marks the written form, which Qt reads as local time; a text without one is taken as
    // seconds since the epoch in UTC. Both give a point in time, so the two forms can be compared
    // with secsTo.
    if (text.contains(QLatin1Char(':')))
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}
} // namespace

CefClientWebAdapter::CefClientWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
    qDebug() << "CefClientWebAdapter::CefClientWebAdapter";
    connectNotifications();
    RegisterMethod(QStringLiteral("webAdapter"));
    // These handlers capture this and hand the page's first argument on to the method of the same
    // purpose. CefString converts to UTF-8, which is what fromStdString expects.
    Register("webAdapter", "showKivraWorkbench", [this](CefRefPtr<CefListValue> args, std::string &) {
        qDebug() << "CefClientWebAdapter::showKivraWorkbenchApi";
        showKivraWorkbench(QString::fromStdString(args->GetString(0)));
        return true;
    }, true);
    // The handler only emits the question and puts no answer into its result. The state reaches
    // the page separately, through the script that setKivraWorkbenchIsOpen runs.
    Register("webAdapter", "getKivraWorkbenchIsOpen", [this](CefRefPtr<CefListValue>, std::string &) {
        qDebug() << "CefClientWebAdapter::getKivraWorkbenchIsOpenApi";
        emit signal_getKivraWorkbenchIsOpen();
        return true;
    }, true);
    // Closing uses the same signal as opening, with an empty address. A receiver of
    // signal_showKivraWorkbench therefore has to handle both cases.
    Register("webAdapter", "closeKivraWorkbench", [this](CefRefPtr<CefListValue>, std::string &) {
        qDebug() << "CefClientWebAdapter::closeKivraWorkbenchApi";
        showKivraWorkbench(QString());
        return true;
    }, true);
    Register("webAdapter", "showDeviceTestView", [this](CefRefPtr<CefListValue> args, std::string &) {
        qDebug() << "CefClientWebAdapter::showDeviceTestViewApi";
        showDeviceTestView(QString::fromStdString(args->GetString(0)));
        return true;
    }, true);
}

CefClientWebAdapter::~CefClientWebAdapter() = default;

// Runs in the constructor and again on each successful join. Qt would add a second connection for
// a repeated connect, and one signal would then send its notification twice, so each pair is
// disconnected first. A connection added below needs its matching disconnect above.
void CefClientWebAdapter::connectNotifications()
{
    NotificationCenter *center = NotificationCenter::instance();
    disconnect(center, &NotificationCenter::signal_startClassReq, this, &CefClientWebAdapter::queueStartClass);
    disconnect(center, &NotificationCenter::signal_endClassReq, this, &CefClientWebAdapter::queueEndClass);
    disconnect(center, &NotificationCenter::signal_CallHelpReq, this, &CefClientWebAdapter::requestCallhelp);
    disconnect(center, &NotificationCenter::signal_enterClassRoomReq, this, &CefClientWebAdapter::requestEnterClassRoom);
    disconnect(center, &NotificationCenter::signal_leaveClassRoomReq, this, &CefClientWebAdapter::requestLeaveClassRoom);
    disconnect(center, &NotificationCenter::signal_refreshClassRoomReq, this,
               &CefClientWebAdapter::requestRefreshClassRoom);
    disconnect(center, &NotificationCenter::signal_callback_info, this, &CefClientWebAdapter::callbackInfo);
    // Start and end go through the queueing slots because they carry a ClassEntry pointer; the
    // others carry values and are connected to their request methods directly.
    connect(center, &NotificationCenter::signal_startClassReq, this, &CefClientWebAdapter::queueStartClass);
    connect(center, &NotificationCenter::signal_endClassReq, this, &CefClientWebAdapter::queueEndClass);
    connect(center, &NotificationCenter::signal_CallHelpReq, this, &CefClientWebAdapter::requestCallhelp);
    connect(center, &NotificationCenter::signal_enterClassRoomReq, this, &CefClientWebAdapter::requestEnterClassRoom);
    connect(center, &NotificationCenter::signal_leaveClassRoomReq, this, &CefClientWebAdapter::requestLeaveClassRoom);
    connect(center, &NotificationCenter::signal_refreshClassRoomReq, this, &CefClientWebAdapter::requestRefreshClassRoom);
    connect(center, &NotificationCenter::signal_callback_info, this, &CefClientWebAdapter::callbackInfo);
}

// Turns the page's login answer into the current user. An empty answer changes nothing. An
// unusable id or a user that cannot be created sets m_loginFailed, and the login flag is set only
// once a user really exists.
void CefClientWebAdapter::loginResponse(QString result)
{
    qDebug() << "CefClientWebAdapter::loginResponse:";
    if (result.isEmpty()) {
        qCritical() << "CefClientWebAdapter::loginResponse: result is null";
        return;
    }
    ClientContext *context = ClientContext::instance();
    User *current = context->getCurrentUser();
    // A repeated login is ignored unless the last class joined belonged to an institution. In that
    // case the same id refreshes the user's data, while a different id calls logOutResponse and
    // then goes on with the login below.
    if (current && m_loggedIn) {
        qDebug() << "--user has logined";
        if (!m_institutionClass)
            return;
        if (Json(result).getString(QStringLiteral("id")) == current->getId()) {
            updateuserinfo(result);
            return;
        }
        logOutResponse();
    }
    const QString id = Json(result).getString(QStringLiteral("id"));
    bool valid = !id.isEmpty();
    // Outside class mode 3 the id must be a plain int that prints back unchanged: 12345 passes,
    // while 012 and 3000000000 fail, the latter because it does not fit an int. In mode 3 it is
    // enough that the id is not empty.
    if (valid && context->getClassMode() != 3) {
        bool ok = false;
        const int number = id.toInt(&ok);
        valid = ok && QString::number(number) == id;
    }
    if (!valid) {
        // From here on joinClassRoomWithCallback turns down requests. Only a later successful
        // login clears the flag again; a logout leaves it as it is.
        m_loginFailed = true;
        popTipDialogWithKey(QStringLiteral("loginedUserIdIsInvalid"), true);
        return;
    }
    context->setCurrentUser(result);
    // Reading the user back is how a refused login text is noticed, since setCurrentUser's outcome
    // is not looked at directly.
    User *user = context->getCurrentUser();
    if (!user) {
        qCritical() << "CefClientWebAdapter::loginResponse: user is null, and the app will quit";
        m_loginFailed = true;
        popTipDialogWithKey(QStringLiteral("failedToFetchUserConfig"), true);
        return;
    }
    m_loggedIn = true;
    m_loginFailed = false;
    context->saveLocalData();
    reportDeviceInfo();
    if (LogReporterProxy *proxy = LogReporterProxy::instance())
        proxy->startProxy();
    qDebug().noquote() << "--userName=" << loggedMessage(user->getName());
    qDebug().noquote() << "--type=" << loggedMessage(user->getType());
    qDebug().noquote() << "--avatar=" << loggedMessage(user->getAvatar());
    qDebug().noquote() << "--mobile=" << loggedMessage(user->getMobile());
}

void CefClientWebAdapter::logOutResponse()
{
    qDebug() << "WebAdapter:logOutResponse";
    ClientContext *context = ClientContext::instance();
    // A logout during a class is dropped, not postponed: the user, the login flag and the saved
    // data stay, and no signal is sent. The page has to ask again after the class is left.
    if (context->getCurrentClass()) {
        qDebug() << "CefClientWebAdapter::logOutResponse -- current classroom not exit,just ignore";
        return;
    }
    context->setAppId(QString());
    context->setCurrentUser(QString());
    context->setUsign(QString(), true);
    // Saved after the three values are emptied, so the stored data matches the logged-out state.
    // The flag below is cleared before the signals, so a receiver that calls isLoggedIn already
    // sees false.
    context->saveLocalData();
    m_loggedIn = false;
    emit signal_logout();
    emit NotificationCenter::instance()->signal_userLogOut();
}

void CefClientWebAdapter::restartClient()
{
    qDebug() << "CefWebAdapter::restartClient";
    if (SingleApplication *app = SingleApplication::instance())
        app->requestRestart();
}

void CefClientWebAdapter::joinClassRoom(QString classInfo)
{
    qDebug().noquote() << "FUN:" << "CefClientWebAdapter::joinClassRoom" << " LINE:" << __LINE__ << " classInfo:"
                       << loggedMessage(classInfo);
    // The empty callback also clears the one of an earlier join, so notifyTarget falls back to the
    // page callback.
    joinClassRoomWithCallback(classInfo, QString());
}

// Shows a tip and never stops the join. Without a client window, a shown window or a screen it
// quietly does nothing.
void CefClientWebAdapter::showHighResolutionHint()
{
    QWidget *reference = m_clientWindow ? m_clientWindow->shownWindow() : nullptr;
    if (!reference)
        return;
    QScreen *screen = reference->screen();
    if (!screen)
        return;
    const QRect geometry = screen->geometry();
    // One side must exceed 1920x1080 while the other at least reaches it. Plain 1920x1080 does not
    // count, 1920x1200 and 2560x1080 do, and 2560x1000 does not.
    const bool high = (geometry.width() >= 1920 && geometry.height() > 1080)
                      || (geometry.width() > 1920 && geometry.height() >= 1080);
    if (!high)
        return;
    const QString model = winhelper::getComputerModel();
    if (!model.isEmpty() && model.contains(QLatin1String("surface"), Qt::CaseInsensitive))
        popTipDialogWithKey(QStringLiteral("highScoreScreenHint"), true);
}

// First half of a join: it checks whether a join may begin, marks it as running and leaves the
// work to joinBody. After a failed login the request ends before the hint is shown or the callback
// is stored.
void CefClientWebAdapter::joinClassRoomWithCallback(QString classInfo, QString callback)
{
    qDebug().noquote() << "CefClientWebAdapter::joinClassRoomWithCallback,classInfo:" << loggedMessage(classInfo)
                       << ", classRoomCallback:" << loggedMessage(callback);
    emit signal_enterRoomAsked();
    if (m_loginFailed) {
        qDebug() << "--login failed";
        return;
    }
    showHighResolutionHint();
    m_classRoomCallback = callback;
    ClientContext *context = ClientContext::instance();
    // One class at a time: a second click while a join is running, or a request made inside a
    // class, is discarded without a message to the user.
    if (context->getCurrentClass() || context->isJoining()) {
        qDebug() << "-- canot enter room and will discard this request!";
        return;
    }
    // Set before the timer starts, so a request that arrives in between is refused by the check
    // above. The failure paths here and in joinBody reset it; a successful joinBody leaves it set.
    context->setJoining(true);
    Json json(classInfo);
    // This kind of entry may go on without a current user. It needs all three conditions: a role
    // other than teacher, category 1 and a command that is not empty.
    const bool commandEntry = json.getString(QStringLiteral("role")) != QLatin1String("teacher")
                              && json.getInt(QStringLiteral("category")) == 1
                              && !json.getString(QStringLiteral("command")).isEmpty();
    const bool sameCity = json.getInt(QStringLiteral("supervisor_reason")) == 99;
    if (commandEntry || context->getCurrentUser()) {
        qDebug().noquote() << "FUN:" << "CefClientWebAdapter::joinClassRoomWithCallback" << " LINE:" << __LINE__
                           << " isSameCity:" << sameCity;
        // The delay lets the page's call return before the class is set up. The arguments are
        // captured by value because the call's own strings are gone by then, and with this as
        // context the timer does not fire after the adapter is destroyed.
        QTimer::singleShot(1, this, [this, classInfo, sameCity] { joinBody(classInfo, sameCity); });
        return;
    }
    qDebug() << "-- current user is null ";
    // Without this reset the isJoining check would refuse the next request, even after the user
    // has logged in.
    context->setJoining(false);
    popTipDialogWithKey(QStringLiteral("joinfailedclassreason"), true);
}

// Second half of a join, run from the event loop. It sets the current class, derives the
// institution state from it and announces it. Each early return must reset the joining flag first.
void CefClientWebAdapter::joinBody(const QString &classInfo, bool sameCity)
{
    ClientContext *context = ClientContext::instance();
    if (classInfo.isEmpty()) {
        qDebug() << "-- class info is null";
        qCritical() << "CefClientWebAdapter::joinClassRoomWithCallback: class-info-is-null";
        context->setJoining(false);
        return;
    }
    // A class entered from the page starts without document recovery.
    serializationCenter::instance()->setRecoverMode(false);
    qDebug().noquote() << "FUN:" << "CefClientWebAdapter::joinClassRoomWithCallback" << " LINE:" << __LINE__
                       << " isSameCity:" << sameCity;
    context->setCurrentClass(classInfo);
    // The entry is read back because a class text that cannot be used shows up only as a null
    // current class.
    ClassEntry *entry = context->getCurrentClass();
    if (!entry) {
        qDebug() << "-- current classEntry is null ";
        context->setJoining(false);
        popTipDialogWithKey(QStringLiteral("joinfailedclassreason"), true);
        return;
    }
    // The request's mark alone is not enough: the entry must also have status 1 or 2, otherwise it
    // stays an ordinary class.
    if (sameCity && (entry->getStatus() == 1 || entry->getStatus() == 2))
        entry->setSameCityClass(true);
    // An institution's id becomes the app id, so institution 12 gives "12". The flag is written in
    // both branches, because loginResponse uses it to decide whether a second login is handled or
    // ignored.
    if (entry->hasInstitution()) {
        const QString appId = QString::number(entry->getInstitutionId());
        context->setAppId(appId);
        qDebug().noquote() << "- change lightweight appid to:" << appId;
        m_institutionClass = true;
    } else {
        m_institutionClass = false;
    }
    // addEnteredClassId: the run-time state's own name for the classes joined in this run.
    if (RunTimeState *state = context->getRunTimeState())
        state->addEnteredClassId(entry->getClassUniqueId());
    ReportContext::instance()->setStreamService(context->getConfigValue(QStringLiteral("streamService")));
    // "n": not yet in the class room.
    reportJoinClassroom(QStringLiteral("n"));
    connectNotifications();
    // Emitted last, so that receivers find the class, the app id, the report settings and the
    // notification connections already in place.
    emit signal_joinClassRoom(entry);
}

// A direct join from the web uses only the page callback, even when it is still empty and a class
// callback is stored. Otherwise the callback given with the join comes first and the page callback
// is the fallback. An empty result means there is no function to call yet.
QString CefClientWebAdapter::notifyTarget() const
{
    if (ClientContext::instance()->isDirectJoinFromWeb())
        return m_pageCallback;
    return m_classRoomCallback.isEmpty() ? m_pageCallback : m_classRoomCallback;
}

// Has three outcomes: with a target the script runs at once; without one, a cacheable script is
// kept during a direct join from the web; in the remaining cases the notification is dropped and
// only nullLog is written. An empty sentLog means that sending is not logged.
void CefClientWebAdapter::sendNotify(const QString &templ, bool cacheable, const QString &sentLog,
                                     const QString &cacheLog, const QString &nullLog)
{
    const QString target = notifyTarget();
    if (!target.isEmpty()) {
        const QString script = notifyScript(target, templ);
        if (!sentLog.isEmpty())
            qDebug().noquote() << sentLog << loggedMessage(script);
        runJavaScript(script);
        return;
    }
    if (cacheable && ClientContext::instance()->isDirectJoinFromWeb()) {
        // The function's name is not known yet, so m_callbackReplacer takes its place in the
        // script. The order of m_cachedCommands is the order in which the requests were made.
        const QString script = notifyScript(m_callbackReplacer, templ);
        m_cachedCommands << script;
        qDebug().noquote() << cacheLog << loggedMessage(script);
        return;
    }
    qDebug().noquote() << nullLog;
}

void CefClientWebAdapter::sendClassRequest(const ClassEntry *classEntry, const QString &userId, const QString &kind,
                                           const QString &label, const QString &logName)
{
    // Here the kind arrives as plain text and is quoted by jsonString, whereas the callers that
    // use notifyTemplate directly pass literals with the quotes included. Room 42, user 7 and
    // institution 3 give the body "room_id": 42, "userid": 7, "institution_id": 3. The entry must
    // not be null; both callers check it.
    const QString templ = notifyTemplate(jsonString(kind),
                                         {member("room_id", idValue(classEntry->getId())),
                                          member("userid", idValue(userId)),
                                          member("institution_id", QString::number(classEntry->getInstitutionId()))},
                                         label);
    sendNotify(templ, true, logName + QStringLiteral(":excute cmd:"), logName + QStringLiteral(":cache cmd:"),
               logName + QStringLiteral(":callback is null"));
}

void CefClientWebAdapter::requestStartClass(const ClassEntry *classEntry)
{
    // Null is an expected case: the entry may have been deleted between queueStartClass and this
    // call.
    if (!classEntry)
        return;
    qDebug().noquote() << "ClientWebAdapter::requestStartClass:" << loggedMessage(classEntry->getId());
    User *user = ClientContext::instance()->getCurrentUser();
    if (!user)
        return;
    sendClassRequest(classEntry, user->getId(), QStringLiteral("startClass"), QStringLiteral("class start"),
                     QStringLiteral("ClientWebAdapter::requestStartClass"));
}

void CefClientWebAdapter::queueStartClass(const ClassEntry *classEntry)
{
    // QPointer turns null when the object is deleted, which a plain pointer captured in the lambda
    // would not. The queued call therefore sees either a live entry or null.
    const QPointer<const ClassEntry> entry(classEntry);
    QMetaObject::invokeMethod(this, [this, entry] { requestStartClass(entry.data()); }, Qt::QueuedConnection);
}

void CefClientWebAdapter::queueEndClass(const ClassEntry *classEntry)
{
    const QPointer<const ClassEntry> entry(classEntry);
    QMetaObject::invokeMethod(this, [this, entry] { requestEndClass(entry.data()); }, Qt::QueuedConnection);
}

void CefClientWebAdapter::requestEndClass(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    qDebug().noquote() << "ClientWebAdapter::requestEndClass:" << loggedMessage(classEntry->getClassUniqueId());
    User *user = ClientContext::instance()->getCurrentUser();
    if (!user)
        return;
    // Only a teacher's client asks the page to end the class; the start request has no such
    // condition.
    if (!user->isTeacher())
        return;
    sendClassRequest(classEntry, user->getId(), QStringLiteral("endClass"), QStringLiteral("class end"),
                     QStringLiteral("ClientWebAdapter::requestEndClass"));
}

void CefClientWebAdapter::requestCallhelp(int code, QString message)
{
    qDebug().noquote() << "CefClientWebAdapter::requestCallhelp,code:" << code << ",msg:" << loggedMessage(message);
    ClientContext *context = ClientContext::instance();
    User *user = context->getCurrentUser();
    ClassEntry *entry = context->getCurrentClass();
    if (!user || !entry)
        return;
    // An empty message becomes the word none, which is not JSON and so goes out as the string
    // "none". A message that is itself JSON keeps its type, so 12 arrives as a number and {"a":1}
    // as an object.
    const QString reason = jsonValue(message.isEmpty() ? QStringLiteral("none") : message);
    const QString templ = notifyTemplate(QStringLiteral("\"callhelp\""),
                                         {member("room_id", idValue(entry->getId())),
                                          member("userid", idValue(user->getId())),
                                          member("reasoncode", QString::number(code)), member("reasontext", reason)},
                                         QStringLiteral("callhelp"));
    sendNotify(templ, false, QString(), QString(), QStringLiteral("CefClientWebAdapter::requestCallhelp:callback is null"));
}

void CefClientWebAdapter::requestEnterClassRoom(QString clsID, QString uID)
{
    qDebug() << "CefClientWebAdapter::requestEnterClassRoom";
    ClientContext *context = ClientContext::instance();
    if (!context->getCurrentUser())
        return;
    // Entering an experience lesson is not announced to the page. The check needs a current class;
    // without one the notification goes out. requestLeaveClassRoom has no such exception.
    if (ClassEntry *entry = context->getCurrentClass(); entry && entry->isExperienceLesson())
        return;
    const QString templ = notifyTemplate(QStringLiteral("\"enterClassRoom\""),
                                         {member("room_id", idValue(clsID)), member("userid", idValue(uID))},
                                         QStringLiteral("enterClassRoom"));
    sendNotify(templ, false, QString(), QString(),
               QStringLiteral("CefClientWebAdapter::requestEnterClassRoom:callback is null"));
}

void CefClientWebAdapter::requestLeaveClassRoom(QString clsID, QString uID)
{
    qDebug() << "CefClientWebAdapter::requestLeaveClassRoom.";
    if (!ClientContext::instance()->getCurrentUser())
        return;
    const QString templ = notifyTemplate(QStringLiteral("\"leaveClassRoom\""),
                                         {member("room_id", idValue(clsID)), member("userid", idValue(uID))},
                                         QStringLiteral("leaveClassRoom"));
    sendNotify(templ, false, QString(), QString(),
               QStringLiteral("CefClientWebAdapter::requestLeaveClassRoom:callback is null"));
}

void CefClientWebAdapter::requestRefreshClassRoom(const QString &clsID, const QString &uID, eLeaveFrom reason)
{
    qDebug() << "CefClientWebAdapter::requestRefreshClassRoom:" << static_cast<int>(reason);
    if (!ClientContext::instance()->getCurrentUser())
        return;
    // The reason travels as the number of its enumerator, so renumbering eLeaveFrom would change
    // what the page receives.
    const QString templ = notifyTemplate(QStringLiteral("\"refreshClassRoom\""),
                                         {member("room_id", idValue(clsID)), member("userid", idValue(uID)),
                                          member("reason", QString::number(static_cast<int>(reason)))},
                                         QStringLiteral("leaveClassRoom"));
    sendNotify(templ, false, QString(), QString(),
               QStringLiteral("CefClientWebAdapter::requestRefreshClassRoom:callback is null"));
}

void CefClientWebAdapter::callbackInfo(QString notify, QString content)
{
    if (!ClientContext::instance()->getCurrentUser())
        return;
    // The notify name is the page's own; it goes in as a JSON string's text, so it cannot end
    // the string. The content goes in unchanged only when it is a JSON value; any other text
    // becomes a string, so it cannot run as script either.
    const QString name = jsonString(notify);
    const QString templ = notifyTemplate(name, {member("content", jsonValue(content))},
                                         QStringLiteral("callbackDeviceInfo"));
    // Uses the same target as sendNotify but never the cache: without a callback the notification
    // is lost, during a direct join from the web as well.
    const QString target = notifyTarget();
    if (target.isEmpty()) {
        qDebug() << "CefClientWebAdapter::callbackInfo:callback is null";
        return;
    }
    const QString script = notifyScript(target, templ);
    qDebug().noquote() << "CefClientWebAdapter::callbackInfo:" << loggedMessage(script);
    runJavaScript(script);
}

void CefClientWebAdapter::commonNotifyCallback(QString id, QString params)
{
    qDebug().noquote() << "ClientWebAdapter::commonNotifyCallback " << loggedMessage(id) << loggedMessage(params);
    // Handled from the event loop, so the page's call has returned before the signals below reach
    // their receivers. The strings are copied into the lambda for that reason.
    QTimer::singleShot(0, this, [this, id, params] { handleNotifyAnswer(id, params); });
}

// Reads the page's answer to a start or end request, shaped like {"notify": "startClass", "body":
// {"status": "1", "data": {...}}}. Status "1" means success, and any other notify name is ignored.
// An answer that arrives after the class was left is dropped, since there is no entry to apply it
// to.
void CefClientWebAdapter::handleNotifyAnswer(const QString &, const QString &params)
{
    ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    if (!entry) {
        qWarning() << "got a js requst after leaving room.";
        return;
    }
    Json json(params);
    const QString notify = json.getString(QStringLiteral("notify"));
    const QVariantMap body = json.getVariant(QStringLiteral("body")).toMap();
    const QString status = body.value(QStringLiteral("status")).toString();
    bool ok = false;
    // The page may send data as an object or as JSON text of one; mapOrJsonText takes both.
    const QVariantMap data = mapOrJsonText(body.value(QStringLiteral("data")), &ok);
    NotificationCenter *center = NotificationCenter::instance();
    if (notify == QLatin1String("startClass")) {
        // Only a warning: with unreadable data the map is empty and the answer is still reported,
        // with an empty lesson and message. The end branch below returns instead and sends no
        // signal.
        if (!ok)
            qWarning() << "commonNotifyCallback-startClass-error data format";
        const QString lesson = data.value(QStringLiteral("lesson")).toString();
        if (status != QLatin1String("1")) {
            emit center->signal_lightweight_startClassResponse(lesson, false, data.value(QStringLiteral("msg")).toString());
            return;
        }
        const QDateTime actual = timeOf(data.value(QStringLiteral("actual_time")).toString());
        const QDateTime server = timeOf(data.value(QStringLiteral("server_time")).toString());
        // Without both times the class clock stays as it is: a missing server time would move
        // the end time by decades.
        if (actual.isValid() && server.isValid()) {
            // The class has been running for the time between its start and the server's present:
            // a start at 1700000000 and a server time of 1700000300 give 300 seconds. The clock is
            // set before the signals, so receivers read the new values.
            entry->setElapsedSeconds(static_cast<int>(actual.secsTo(server)));
            entry->setLocalEndTime(entry->getEndTime(), server);
        } else {
            qWarning() << "commonNotifyCallback-startClass-error time format";
        }
        // An entry with status 1 gets the start response. With any other status a successful
        // answer only reports a status update and gives no start response.
        if (entry->getStatus() == 1)
            emit center->signal_lightweight_startClassResponse(lesson, true, QString());
        else
            emit center->signal_classStatusUpdated(entry);
    } else if (notify == QLatin1String("endClass")) {
        if (!ok) {
            qWarning().noquote() << "end _class - unrecongnized format: " << loggedMessage(params);
            return;
        }
        const QString lesson = data.value(QStringLiteral("lesson")).toString();
        if (status == QLatin1String("1"))
            emit center->sinnal_lightweight_endClassResponse(lesson, true, QString());
        else
            emit center->sinnal_lightweight_endClassResponse(lesson, false, data.value(QStringLiteral("msg")).toString());
    }
}

void CefClientWebAdapter::copyToClipboard(QString text)
{
    qDebug().noquote() << "CefClientWebAdapter::copyToClipboard" << loggedMessage(text);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void CefClientWebAdapter::endExperienceLesson(QString cls_id, QString user_id, QString class_type, QString scenario,
                                              QString callBack)
{
    qDebug().noquote() << "endExperienceLesson cls_id:" << loggedMessage(cls_id) << "user_id:" << loggedMessage(user_id)
                       << "class_type:" << loggedMessage(class_type) << "scenario:" << loggedMessage(scenario)
                       << "callBack:" << loggedMessage(callBack);
    serializationCenter::instance()->endExperienceLesson(cls_id, user_id, class_type, scenario);
    // The callback is a complete script that runs as it stands, unlike the join's callback, to
    // which notifyScript adds the arguments. It runs whatever became of the lesson, as no result
    // is checked.
    if (!callBack.isEmpty() && m_view)
        m_view->executeJavaScript(callBack);
}

void CefClientWebAdapter::exitApp(int exitCode)
{
    // The exit code only goes into the log; signal_exitApp does not carry it.
    qDebug() << "CefClientWebAdapter::exitApp: code=" << exitCode;
    emit signal_exitApp();
}

void CefClientWebAdapter::showNewView(QString text)
{
    emit signal_showCefView(text);
}

void CefClientWebAdapter::showKivraWorkbench(QString strUrl)
{
    emit signal_showKivraWorkbench(strUrl);
}

void CefClientWebAdapter::showDeviceTestView(QString strUrl)
{
    emit signal_showDeviceTestView(strUrl);
}

void CefClientWebAdapter::setKivraWorkbenchIsOpen(bool open)
{
    const QString script = QStringLiteral("window.notifyKivraWorkbenchIsOpen(%1);")
                               .arg(open ? QStringLiteral("true") : QStringLiteral("false"));
    runJavaScript(script);
    qDebug().noquote() << "CefClientWebAdapter::setKivraWorkbenchIsOpen" << script;
}

// Takes a JSON array of addresses and calls the page function with a string holding one
// {"offline": ..., "url": ...} object per address, in the same order. Input that is not an array
// still gets an answer, the text [], so the page is not left waiting. The page has to parse the
// string itself.
void CefClientWebAdapter::getPPTCacheStatus(QString pptInfo, QString callback)
{
    if (callback.isEmpty()) {
        qDebug() << "getPPTCacheStatus failed: callback function was empty";
        return;
    }
    QJsonArray answer;
    const QJsonDocument doc = QJsonDocument::fromJson(pptInfo.toUtf8());
    if (doc.isArray()) {
        for (const QJsonValue &item : doc.array()) {
            QJsonObject entry;
            // An item that is not a string is converted where QVariant can do so, 5 to "5", and
            // otherwise becomes an empty url. It still takes its place in the answer.
            entry.insert(QStringLiteral("url"), item.toVariant().toString());
            entry.insert(QStringLiteral("offline"), WebPPTCacheManager::instance()->isCached(entry.value(QStringLiteral("url")).toString()));
            answer.append(entry);
        }
    }
    const QString json = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    // The JSON goes into a single-quoted script string: escaped as a JSON string's text, so no
    // quote or line end of a page's URL ends it.
    QString literal = jsonString(json).mid(1);
    // Cuts off the closing quote, as the opening one is already gone, because the script below
    // supplies its own single quotes.
    literal.chop(1);
    // JSON escaping covers double quotes and backslashes but not the single quote: it's must
    // become it\'s here, or the script string would end after it.
    literal.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // Both values go through one arg call, which replaces the markers in a single pass. With
    // chained calls, a %2 inside the callback text would be taken for the second marker.
    runJavaScript(QStringLiteral("try{  (%1)('%2')} catch(e) {  window.webAdapter.web_log('error: getPPTCacheStatus callback failed ' + e.toString());}")
                      .arg(callback, literal));
}

// Answers with JSON text: {"ret":"none"} when the lookup fails, otherwise ret OK with the lesson's
// data. The status is written as a quoted text, not as a number.
QString CefClientWebAdapter::getExperienceLesson(QString user_id)
{
    QString classId;
    QString classType;
    QString scenario;
    int status = -1;
    QDateTime start;
    QDateTime end;
    // Any result but 0: the store has no lesson for the user. An invalid time gives an empty text.
    if (serializationCenter::instance()->getExperienceLessonByUserID(user_id, classId, scenario, classType, status,
                                                                     start, end)
        != 0)
        return QStringLiteral("{\"ret\":\"none\"}");
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // The lookup above fills scenario before classType, while the markers here expect classType
    // before scenario. Both are strings, so the compiler would not notice a swap.
    const QString answer = QStringLiteral("{\"ret\":\"OK\",\"user_id\": \"%1\",\"class_id\": \"%2\",\"class_type\":\"%3\",\"scenario\":\"%4\",\"class_status\":\"%5\",\"start_time\":\"%6\",\"end_time\":\"%7\"}")
                               .arg(user_id, classId, classType, scenario, QString::number(status),
                                    start.toString(format), end.toString(format));
    qDebug().noquote() << loggedMessage(answer);
    return answer;
}

QString CefClientWebAdapter::getLastExperienceLessonScenario(QString user_id)
{
    return serializationCenter::instance()->getLastExperienceLessonScenario(user_id);
}

// Adds only log lines; the base class handles the result for success and failure alike.
void CefClientWebAdapter::slotLoadFinished(bool bOK)
{
    qDebug() << "CefClientWebAdapter::slotLoadFinished" << bOK;
    // Without the query, which carries the user's token.
    if (!bOK)
        qDebug().noquote() << "CefClientWebAdapter::slotLoadFinished:change page:"
                           << loggedMessage(currentUrl().section(QLatin1Char('?'), 0, 0));
    CefWebAdapter::slotLoadFinished(bOK);
}
