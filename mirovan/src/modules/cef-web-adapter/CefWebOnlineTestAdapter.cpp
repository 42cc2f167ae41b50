/*
 * Carries calls from an interaction page to the shared online-test object and the session, and
 * brings answers back to the page as scripts. Most page calls are forwarded unchanged; the
 * red-packet calls are rebuilt into a compact command JSON, sent out and then reported. Answers
 * arrive through the signals connected in the constructor and run only after the callback name has
 * passed the function-name check and the content has become a script value. The online-test
 * pointer is a guarded one that turns null when its object is destroyed, so each slot tests it
 * before use.
 */
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/SplitRandomParts.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/InteractionSteps.h"
#include "report/ReportConstants.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace {

const QString kSuccess = QStringLiteral("success");

// One-line JSON text, used both as the body of a session command and as an argument pasted into a
// script call.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that does not parse, or whose top level is no object, gives an empty object. Lookups in it
// then fall back to an empty string or 0, so callers need no separate parse check.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

int numberOf(const QJsonValue &value)
{
    // Pages may send a number as a number or as digits: 12 and "12" both give 12. A missing value,
    // a text such as "abc" and a fraction such as 1.5 give 0.
    return value.isString() ? value.toString().toInt() : value.toInt();
}

// Null without a client context, so callers test the result before reading the id or name from it.
User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

// The callback names come from pages; a name that is no function name is never run.
bool callable(const QString &callback, const char *who)
{
    if (pagebridge::isScriptFunctionName(callback))
        return true;
    // The caller's name goes into the log with the refused one, which shows the callback path that
    // dropped the call.
    qWarning().noquote() << QString::fromLatin1(who) + QStringLiteral(": not a function name, not called:")
                         << loggedMessage(callback);
    return false;
}

} // namespace

CefWebOnlineTestAdapter::CefWebOnlineTestAdapter(WebOnlineTest *onlineTest, CefWebView *view, const QString &objectName)
    : CefWebAdapter(view, objectName), m_onlineTest(onlineTest)
{
    // A bridge without an online test is allowed: nothing is connected, and the slots that forward
    // to it do nothing.
    if (onlineTest) {
        connect(onlineTest, &WebOnlineTest::onSignal_Callback, this, &CefWebOnlineTestAdapter::onWebOnlineTestCallback);
        connect(onlineTest, &WebOnlineTest::onSignal_StopTestCallback, this,
                &CefWebOnlineTestAdapter::onWebOnlineStopTestCallback);
        connect(onlineTest, &WebOnlineTest::signal_ReportRedPacketCallback, this,
                &CefWebOnlineTestAdapter::onReportRedPacketCallback);
    }
    // Registered under this fixed name, whatever objectName was handed to the base.
    RegisterMethod(QStringLiteral("webAdapter"));
}

// The base load is not called, so nothing is navigated here; the address only leaves through the
// signal.
void CefWebOnlineTestAdapter::load(const QString &url)
{
    emit signal_loadNewPage(url);
}

QString CefWebOnlineTestAdapter::scriptArgument(const QString &content)
{
    // Objects and arrays are parsed and written out again, so what enters the script is the
    // serialiser's text and not the raw input. For example {"a": 1} is inserted as {"a":1}, the
    // number 12 as 12, and the bare word hello as 'hello'.
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8());
    if (document.isObject() || document.isArray())
        return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    // A lone number, string, boolean or null is inserted as that value.
    QJsonValue value;
    if (Json::parseValue(content.toUtf8(), &value))
        return Json::compactText(value);
    // The text needs escaping because a quote inside it would otherwise end the literal early and
    // turn the rest into script.
    return QLatin1Char('\'') + escapeScriptText(content) + QLatin1Char('\'');
}

// The callback name is passed on untested; the test happens in onWebOnlineTestCallback, just
// before a name is put into a script.
void CefWebOnlineTestAdapter::startOnlineTest(QString json, QString callback)
{
    if (m_onlineTest)
        m_onlineTest->startOnlineTest(json, callback);
}

void CefWebOnlineTestAdapter::reportOnlineTest(QString result)
{
    if (m_onlineTest)
        m_onlineTest->reportOnlineTest(result);
}

// The same stop as stopOnlineTestV2, with no arguments to pass along.
void CefWebOnlineTestAdapter::stopOnlineTest(int testid)
{
    if (m_onlineTest)
        m_onlineTest->stopOnlineTest(testid, QString());
}

void CefWebOnlineTestAdapter::stopOnlineTestV2(int testid, QString args)
{
    qDebug().noquote() << "CefWebOnlineTestAdapter::stopOnlineTestV2:" << testid << "args: " + loggedMessage(args);
    if (m_onlineTest)
        m_onlineTest->stopOnlineTest(testid, args);
}

void CefWebOnlineTestAdapter::StartNormalRedPacket(QString json)
{
    qDebug().noquote() << "CefWebOnlineTestAdapter::StartNormalRedPacket Message:" << loggedMessage(json);
    if (!m_onlineTest || !ClientContext::instance())
        return;
    // Online students only: getUserIds lists every member of the table, teachers and the offline too.
    const QStringList students = UserManager::instance()->getOnlineStudentIds();
    // This return also guards the "avg" branch below, which divides by the number of students.
    if (students.isEmpty()) {
        qDebug() << "CefWebOnlineTestAdapter::StartNormalRedPacket: no online student";
        return;
    }
    const QJsonObject packet = objectOf(json);
    const QString type = packet.value(QStringLiteral("packetType")).toString();
    const int total = numberOf(packet.value(QStringLiteral("totalScore")));
    const QString background = packet.value(QStringLiteral("bgName")).toString();
    QJsonArray diamonds;
    // Any type other than "random" or "avg" leaves the diamond list empty.
    if (type == QLatin1String("random")) {
        qDebug() << "Start Red packet algorithm.";
        std::vector<int> shares;
        // Gives one share per student, matched by index in the loop below. A result other than 0
        // means failure, and the list then stays empty.
        if (splitRandomParts(total, students.size(), &shares) != 0) {
            qDebug() << "calculate red packet fail!";
        } else {
            for (int i = 0; i < students.size(); ++i)
                diamonds.append(QJsonObject{{QStringLiteral("studentId"), students.at(i)},
                                            {QStringLiteral("diamond"), shares.at(size_t(i))}});
        }
    } else if (type == QLatin1String("avg")) {
        // Integer division, so every student gets the same amount and the remainder is not handed
        // out: 10 among 3 students gives 3 each and leaves 1.
        const int share = total / students.size();
        for (const QString &student : students)
            diamonds.append(QJsonObject{{QStringLiteral("studentId"), student}, {QStringLiteral("diamond"), share}});
    }
    User *user = currentUser();
    // The command names the user as its actor, so without a user nothing is sent or reported.
    if (!user)
        return;
    const QJsonObject args{{QStringLiteral("mode"), 2},
                           {QStringLiteral("actorId"), user->getId()},
                           {QStringLiteral("interactionId"), 0},
                           {QStringLiteral("type"), type},
                           {QStringLiteral("toast"), background},
                           {QStringLiteral("studentDiamondList"), diamonds}};
    // Start, close and report commands share this form: the command name under "cmd" and its
    // parameters nested under "args".
    const QString command = compact({{QStringLiteral("cmd"), QStringLiteral("startRP")}, {QStringLiteral("args"), args}});
    qDebug().noquote() << " strJson" << loggedMessage(command);
    m_onlineTest->sendRedPacketCmd(command);
    // Reported after sending, with the same command text that was sent.
    WebOnlineTest::reportInteraction(2, ReportEvent::redpkInteraction, InteractionStep::sendStart,
                                     QStringLiteral("0"), command, kSuccess);
}

void CefWebOnlineTestAdapter::StopNormalRedPacket(QString json)
{
    qDebug().noquote() << "CefWebOnlineTestAdapter::StopNormalRedPacket:" << loggedMessage(json);
    User *user = currentUser();
    // Unlike the start, a close does not need a user: the actor id is then left empty and the
    // command still goes out.
    const QJsonObject args{{QStringLiteral("mode"), 2},
                           {QStringLiteral("actorId"), user ? user->getId() : QString()},
                           {QStringLiteral("interactionId"), 0},
                           {QStringLiteral("type"), QString()}};
    const QString command = compact({{QStringLiteral("cmd"), QStringLiteral("closeRP")}, {QStringLiteral("args"), args}});
    qDebug().noquote() << " strJson" << loggedMessage(command);
    // The close goes straight to the session and not through the online test, so it works for a
    // bridge that has none.
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendAfterJoin(buildApiCommandJson(QStringLiteral("redPacket"), command, QStringLiteral("1.0")), QString());
    WebOnlineTest::reportInteraction(2, ReportEvent::redpkInteraction, InteractionStep::sendClose,
                                     QStringLiteral("0"), command, kSuccess);
}

void CefWebOnlineTestAdapter::SnatchRedPacket(QString message)
{
    qDebug().noquote() << "CefWebOnlineTestAdapter::SnatchRedPacket  message:" << loggedMessage(message);
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // The class entry supplies the teacher id, which is both the receiver and the "targetid" of
    // the report.
    if (!entry) {
        qDebug() << "CefWebOnlineTestAdapter::SnatchRedPacket currentClass is NULL";
        return;
    }
    User *user = currentUser();
    if (!user) {
        qDebug() << "CefWebOnlineTestAdapter::SnatchRedPacket currentUser is NULL:";
        return;
    }
    const QJsonObject snatched = objectOf(message);
    const int interactionId = numberOf(snatched.value(QStringLiteral("interactionId")));
    const int mode = numberOf(snatched.value(QStringLiteral("mode")));
    // The id and name come from the current user and not from the page's message. The other fields
    // are copied under new names: "diamondNum" becomes "score" and "studentAvatarUrl" becomes
    // "userImg". A "diamondNum" of "5" is sent as the number 5.
    const QJsonObject args{{QStringLiteral("mode"), mode},
                           {QStringLiteral("interactionId"), interactionId},
                           {QStringLiteral("type"), snatched.value(QStringLiteral("type")).toString()},
                           {QStringLiteral("studentId"), user->getId()},
                           {QStringLiteral("userName"), user->getName()},
                           {QStringLiteral("userImg"), snatched.value(QStringLiteral("studentAvatarUrl")).toString()},
                           {QStringLiteral("score"), numberOf(snatched.value(QStringLiteral("diamondNum")))}};
    const QString command = compact({{QStringLiteral("cmd"), QStringLiteral("reportRP")},
                                     {QStringLiteral("args"), args},
                                     {QStringLiteral("targetid"), entry->getTeacherId()}});
    qDebug().noquote() << " strJson" << loggedMessage(command);
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendToUser(buildApiCommandJson(QStringLiteral("redPacket"), command, QStringLiteral("1.0")),
                            entry->getTeacherId());
    // Only an interaction id above 0 is passed to the online test for reporting.
    // StartNormalRedPacket sends its packets with id 0, so a snatch carrying that id skips this
    // step and still goes to the teacher through the session.
    if (m_onlineTest && interactionId > 0)
        m_onlineTest->http_report_redpacket_result(command);
    WebOnlineTest::reportInteraction(mode, ReportEvent::redpkInteraction, InteractionStep::sendReport,
                                     QString::number(interactionId), command, kSuccess);
}

// Counts the same list StartNormalRedPacket divides among, so the page sees the number of shares
// as long as nobody joins or leaves in between. It is returned as text.
QString CefWebOnlineTestAdapter::GetOnlineStudentCount()
{
    return QString::number(UserManager::instance()->getOnlineStudentIds().size());
}

// Raised on the online test itself, so it reaches the listeners of that object and not those of
// this bridge.
void CefWebOnlineTestAdapter::InteractionReady()
{
    if (m_onlineTest)
        emit m_onlineTest->signal_ReadyNty();
}

// The four Register calls only hand the name on. Nothing is kept in this bridge, so a registration
// made without an online test is lost.
void CefWebOnlineTestAdapter::RegisterTestCallback(QString strCallback)
{
    if (m_onlineTest)
        m_onlineTest->RegisterTestCallback(strCallback);
}

void CefWebOnlineTestAdapter::RegisterStopTestCallback(QString strCallback)
{
    qDebug().noquote() << "CefWebOnlineTestAdapter::RegisterStopTestCallback:" << loggedMessage(strCallback);
    if (m_onlineTest)
        m_onlineTest->RegisterStopTestCallback(strCallback);
}

void CefWebOnlineTestAdapter::RegisterRPReportCallback(QString strCallback)
{
    if (m_onlineTest)
        m_onlineTest->RegisterRPReportCallback(strCallback);
}

void CefWebOnlineTestAdapter::RegisterRpStopCallback(QString strCallback)
{
    if (m_onlineTest)
        m_onlineTest->RegisterRpStopCallback(strCallback);
}

// Turns a "startInteraction" or "stopInteraction" message into a call of the page's interaction
// object; other commands are ignored. The argument is built field by field, so only the listed
// fields reach the page, each with a fixed type, and a missing one becomes an empty string or 0.
void CefWebOnlineTestAdapter::setRedPacketParam(QString message)
{
    qDebug().noquote() << "CefWebOnlineTestAdapter::setRedPacketParam LINE:" << __LINE__
                       << " message: " + loggedMessage(message);
    const QJsonObject parsed = objectOf(message);
    const QString cmd = parsed.value(QStringLiteral("cmd")).toString();
    const QJsonObject data = parsed.value(QStringLiteral("data")).toObject();
    if (cmd == QLatin1String("startInteraction")) {
        const QJsonObject start{
            {QStringLiteral("interactionName"), data.value(QStringLiteral("interactionName")).toString()},
            {QStringLiteral("interactionId"), numberOf(data.value(QStringLiteral("interactionId")))},
            {QStringLiteral("specialTitle"), data.value(QStringLiteral("specialTitle")).toString()},
            {QStringLiteral("studentName"), data.value(QStringLiteral("studentName")).toString()},
            {QStringLiteral("studentAvatarUrl"), data.value(QStringLiteral("studentAvatarUrl")).toString()},
            {QStringLiteral("diamondNum"), numberOf(data.value(QStringLiteral("diamondNum")))},
            {QStringLiteral("type"), data.value(QStringLiteral("type")).toString()},
            {QStringLiteral("mode"), numberOf(data.value(QStringLiteral("mode")))}};
        qDebug().noquote() << "exec startInteraction [" + loggedMessage(compact(start)) + "]";
        // Compact JSON is itself a valid script literal, so it is pasted as the argument without
        // quotes.
        runJavaScript(QStringLiteral("interaction.startInteraction(%1)").arg(compact(start)));
    } else if (cmd == QLatin1String("stopInteraction")) {
        // Here the interaction id is sent as text, while the start sends it as a number: 7 and "7"
        // both become "7". Keep this difference when changing either call.
        const QJsonObject stop{
            {QStringLiteral("interactionName"), data.value(QStringLiteral("interactionName")).toString()},
            {QStringLiteral("interactionId"), QString::number(numberOf(data.value(QStringLiteral("interactionId"))))}};
        qDebug().noquote() << "exec stopInteraction [" + loggedMessage(compact(stop)) + "]";
        runJavaScript(QStringLiteral("interaction.stopInteraction(%1)").arg(compact(stop)));
    }
}

void CefWebOnlineTestAdapter::ForciblyStopRPInteraction()
{
    if (m_onlineTest)
        m_onlineTest->ForciblyStopRPInteraction();
}

void CefWebOnlineTestAdapter::onWebOnlineTestCallback(int test_id, QString callback, QString content)
{
    if (!callable(callback, "CefWebOnlineTestAdapter::onWebOnlineTestCallback"))
        return;
    // The three values are filled in by one arg call, so a "%2" inside the content is left alone;
    // chained calls could replace it. Callback f, test 7 and content {"a":1} give try{f(7,
    // {"a":1})}catch(e){}. The catch keeps a callback the page no longer has from raising a script
    // error.
    runJavaScript(QStringLiteral("try{%1(%2, %3)}catch(e){}").arg(callback, QString::number(test_id), scriptArgument(content)));
}

void CefWebOnlineTestAdapter::onWebOnlineStopTestCallback(QString callback)
{
    if (!callable(callback, "CefWebOnlineTestAdapter::onWebOnlineStopTestCallback"))
        return;
    runJavaScript(QStringLiteral("try{%1()}catch(e){}").arg(callback));
}

void CefWebOnlineTestAdapter::onReportRedPacketCallback(QString callback, QString strResult)
{
    if (!callable(callback, "CefWebOnlineTestAdapter::onReportRedPacketCallback"))
        return;
    // An empty result calls the function with no argument at all, so the page can tell it from a
    // result holding an empty string.
    if (strResult.isEmpty())
        runJavaScript(QStringLiteral("try{%1()}catch(e){}").arg(callback));
    else
        runJavaScript(QStringLiteral("try{%1(%2)}catch(e){}").arg(callback, scriptArgument(strResult)));
}
