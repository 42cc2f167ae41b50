/*
 * Runs a class quiz between a web page and the chat session, for the teacher who starts it and the
 * students who answer. A page's call becomes a JSON command sent through DefaultImSession; an
 * arriving command is parsed, handled by the user's role and passed on as signals. Both roles
 * share the state of one current test, whose id is -1 while none runs, so a new test replaces the
 * old one. Red packet commands take a parallel path without that state. connectSession must come
 * first, or no commands arrive.
 */
#include "adapter/webonlinetest/WebOnlineTest.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/InteractionSteps.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// One counter for all instances, kept for the life of the process. It starts at 1 and counts up,
// so its ids stay clear of -1, the mark for no test.
int &testIdCounter()
{
    static int counter = 1;
    return counter;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is unreadable or not an object gives an empty object, so later lookups yield empty
// strings and zeros instead of failing.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A page's JSON text as a value of a command: any one JSON value as it is, anything else {}.
QJsonValue jsonValueOf(const QString &text)
{
    QJsonValue value;
    return Json::parseValue(text.toUtf8(), &value) ? value : QJsonValue(QJsonObject());
}

// Ids arrive as numbers or as text, since the commands sent here write the test id as a string: 12
// and "12" both give 12. A missing value, or text that is not a number, gives 0.
int numberOf(const QJsonValue &value)
{
    return value.isString() ? value.toString().toInt() : value.toInt();
}

// Null when there is no client context, so the result needs a test before use.
User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

bool isTeacherOrAssistant(const QString &senderId)
{
    return UserManager::instance()->isTeacherOrAssistant(senderId);
}

// Without a session nothing is sent, and the caller gets no sign of it.
void sendTestCommand(const QJsonObject &command, const QString &target)
{
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendOnlineTestCmd(compact(command), target);
}

const QString kSuccess = QStringLiteral("success");

} // namespace

// The network manager is a child, so it and its running replies go when this object goes.
WebOnlineTest::WebOnlineTest(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

WebOnlineTest::~WebOnlineTest() = default;

// A null session is ignored. Call it once for each session: Qt keeps duplicate connections, so a
// second call would make each command be handled twice.
void WebOnlineTest::connectSession(DefaultImSession *session)
{
    if (!session)
        return;
    connect(session, &ImSession::signal_onRecivedOnlineTestCmd, this, &WebOnlineTest::onRecivedOnlineTestCmd);
    connect(session, &ImSession::signal_onRecievedRedPacketCmd, this, &WebOnlineTest::onReceivedRedPacketCmd);
}

void WebOnlineTest::reportInteraction(int level, const QString &module, const QString &event, const QString &value,
                                      const QString &content, const QString &result)
{
    reportInteractionKey(level, module, event, value, content, result);
}

// Returns to the idle state. Both test callbacks go too, so a new test must set its own after this
// call. The interaction ids, the report level, the red packet callbacks and m_startedFromApp stay
// as they were.
void WebOnlineTest::clearCurrentTest()
{
    m_testCallback.clear();
    m_stopCallback.clear();
    m_testTid.clear();
    m_testType.clear();
    m_currentTestId = -1;
}

void WebOnlineTest::reset()
{
    clearCurrentTest();
}

// Returns the new test's id, or -1 when the user is not a teacher. json describes the test and
// travels as the command's args; tid, type and interactionId are also read out of it. Text that is
// not JSON becomes {}, and the test then starts with an empty tid.
int WebOnlineTest::startOnlineTest(const QString &json, const QString &callback)
{
    // Cleared before the stop below, because stopOnlineTest returns early while it is set.
    m_startedFromApp = false;
    User *user = currentUser();
    if (!user || !user->isTeacher())
        return -1;
    // Ends the old test before the new id is taken. The other way round, its clearCurrentTest
    // would wipe the new test's state.
    if (m_currentTestId != -1)
        stopOnlineTest(m_currentTestId, QString());
    m_currentTestId = testIdCounter()++;
    m_testCallback = callback;
    const QJsonValue test = jsonValueOf(json);
    const QJsonObject testObject = test.toObject();
    // Going through a variant accepts a number as well as text: 51 and "51" give the same tid,
    // which must equal the qid of each report.
    m_testTid = testObject.value(QStringLiteral("tid")).toVariant().toString();
    m_testType = testObject.value(QStringLiteral("type")).toVariant().toString();
    m_interactionId = numberOf(testObject.value(QStringLiteral("interactionId")));
    const QString answerUrl = ClientContext::instance()->getConfigValue(QStringLiteral("onlinetestAnswerUrl"));
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("start")},
                              {QStringLiteral("id"), QString::number(m_currentTestId)},
                              {QStringLiteral("args"), test},
                              {QStringLiteral("url"), answerUrl}};
    sendTestCommand(command, QString());
    emit onSignal_Callback(m_currentTestId, callback, QStringLiteral("{\"notify\": \"started\"}"));
    reportInteraction(2, ReportEvent::xzInteraction, InteractionStep::sendStart, QStringLiteral("0"),
                      compact(command), kSuccess);
    return m_currentTestId;
}

// Sends a student's answer to the teacher, with result passed on as a string. The test stays
// current, so another answer can follow until a stop, a close or a new start.
void WebOnlineTest::reportOnlineTest(const QString &result)
{
    qDebug().noquote() << "WebOnlineTest::reportOnlineTest:" << loggedMessage(result);
    User *user = currentUser();
    if (!user || user->isTeacher() || m_currentTestId == -1)
        return;
    // qid repeats the tid of the start command; onTeacherCommand drops the report if it differs
    // from the running test's.
    const QJsonObject args{{QStringLiteral("qid"), m_testTid}, {QStringLiteral("qoption"), result}};
    // interactionId sits beside args here, not inside as in a start command, and onTeacherCommand
    // reads it from there.
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("report")},
                              {QStringLiteral("id"), QString::number(m_currentTestId)},
                              {QStringLiteral("args"), args},
                              {QStringLiteral("interactionId"), m_answerInteractionId}};
    if (ClassEntry *entry = currentClass()) {
        sendTestCommand(command, entry->getTeacherId());
        if (m_interactionId != -1 && entry->isSameCityClass())
            http_report_answer_result(result);
        if (BusinessService *service = ClientContext::instance()->getBusinessService()) {
            const QMap<QString, QString> fields{{QStringLiteral("cid"), entry->getClassUniqueId()},
                                                {QStringLiteral("ctype"), entry->getType()},
                                                {QStringLiteral("uid"), user->getId()},
                                                {QStringLiteral("uname"), user->getName()},
                                                {QStringLiteral("tid"), m_testTid},
                                                {QStringLiteral("option"), result},
                                                {QStringLiteral("type"), m_testType}};
            service->getQuestionResult(user->getToken(), fields);
        }
    }
    reportInteraction(m_reportLevel, ReportEvent::xzInteraction, InteractionStep::sendReport,
                      QString::number(m_answerInteractionId), compact(command), kSuccess);
}

// Tells the class that testId stops. The id may differ from the current test's: the command still
// goes out, but the local state is cleared only when they match.
void WebOnlineTest::stopOnlineTest(int testId, const QString &args)
{
    // Set when a start came from another of the teacher's clients. It holds until a closedialog
    // command arrives or startOnlineTest is called here.
    if (m_startedFromApp) {
        qDebug().noquote() << "WebOnlineTest::stopOnlineTest: a test started on another client stays, isLecture:"
                           << m_startedFromApp;
        return;
    }
    User *user = currentUser();
    if (!user || !user->isTeacher())
        return;
    // args goes in as parsed JSON, so {"a":1} travels as an object under qoption and not as quoted
    // text. Empty args become {}.
    const QJsonObject wrapped{{QStringLiteral("reason"), QStringLiteral("stop_by_teacher")},
                              {QStringLiteral("qoption"), jsonValueOf(args.isEmpty() ? QStringLiteral("{}") : args)}};
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("stop")},
                              {QStringLiteral("id"), QString::number(testId)},
                              {QStringLiteral("args"), wrapped}};
    sendTestCommand(command, QString());
    if (testId == m_currentTestId)
        clearCurrentTest();
    reportInteraction(2, ReportEvent::xzInteraction, InteractionStep::sendClose, QStringLiteral("0"),
                      compact(command), kSuccess);
}

// Works like stopOnlineTest, but m_startedFromApp does not hold it back, so a test from another
// client can be closed from here.
void WebOnlineTest::closeDialog(int testId)
{
    User *user = currentUser();
    if (!user || !user->isTeacher())
        return;
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("closedialog")},
                              {QStringLiteral("id"), QString::number(testId)}};
    sendTestCommand(command, QString());
    if (testId == m_currentTestId)
        clearCurrentTest();
    // The key tip of module, code, event and parameters; reportKeyTipWithParams here takes a channel before the code.
    reportUserOpt(QStringLiteral("common"), QStringLiteral("84"), QStringLiteral("close_onlinetest"),
                           {{QStringLiteral("extra_id"), QString::number(testId)}}, QStringLiteral("close_onlinetest"));
}

// Replaces the callback given to startOnlineTest and notifies it at once, with the id -1 if no
// test is running.
void WebOnlineTest::RegisterTestCallback(const QString &callback)
{
    m_testCallback = callback;
    emit onSignal_Callback(m_currentTestId, callback, QStringLiteral("{\"notify\": \"started\"}"));
}

// Handed on when a closedialog command reaches the teacher. clearCurrentTest drops it, so it has
// to be registered again for a later test.
void WebOnlineTest::RegisterStopTestCallback(const QString &callback)
{
    m_stopCallback = callback;
}

// Kept apart from the test's state: the end of a test leaves it in place.
void WebOnlineTest::RegisterRPReportCallback(const QString &callback)
{
    qDebug().noquote() << "WebOnlineTest::RegisterRPReportCallback:" << loggedMessage(callback);
    m_rpReportCallback = callback;
}

void WebOnlineTest::RegisterRpStopCallback(const QString &callback)
{
    qDebug().noquote() << "WebOnlineTest::RegisterRpStopCallback:" << loggedMessage(callback);
    m_rpStopCallback = callback;
}

// Parses a command from the session and passes it on by role. The raw text goes along, because the
// handlers also read members outside args. A user who is neither student nor teacher gets nothing.
void WebOnlineTest::onRecivedOnlineTestCmd(const QString &command, const QString &version, const QString &senderId)
{
    if (command.isEmpty())
        return;
    qDebug().noquote() << "WebOnlineTest::onReceiveOnlineTestCmd: msg:[" + loggedMessage(command) + "] version=" +
                              loggedMessage(version);
    User *user = currentUser();
    if (!user)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(command.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "WebOnlineTest: unreadable test command, dropped:" << loggedMessage(command);
        return;
    }
    const QJsonObject object = document.object();
    const QString cmd = object.value(QStringLiteral("cmd")).toString();
    const QJsonValue argsValue = object.value(QStringLiteral("args"));
    // The handlers take args as text: an object or array is put back into compact JSON, a plain
    // string stays without quotes, and missing args give an empty string.
    const QString args = argsValue.isObject() ? compact(argsValue.toObject())
                                              : argsValue.isArray() ? QString::fromUtf8(QJsonDocument(argsValue.toArray()).toJson(QJsonDocument::Compact))
                                                                    : argsValue.toVariant().toString();
    const int id = numberOf(object.value(QStringLiteral("id")));
    if (user->isStudent())
        onStudentCommand(cmd, command, args, id, senderId);
    else if (user->isTeacher())
        onTeacherCommand(cmd, command, args, id, senderId);
}

// Follows the teacher's test on the student's side. The stop and close signals go out before
// clearCurrentTest, which resets the id they carry to -1.
void WebOnlineTest::onStudentCommand(const QString &cmd, const QString &command, const QString &args, int id,
                                     const QString &senderId)
{
    // Only the class's teacher or an assistant starts, stops and closes a student's test.
    if ((cmd == QLatin1String("start") || cmd == QLatin1String("stop") || cmd == QLatin1String("closedialog")) &&
        !isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "WebOnlineTest: test command not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId) + ", cmd=" + loggedMessage(cmd);
        return;
    }
    const QJsonObject argsObject = objectOf(args);
    const int interactionId = numberOf(argsObject.value(QStringLiteral("interactionId")));
    // An interaction id of 1 or more gives level 1. A missing one reads as 0 and gives level 2.
    const int level = interactionId >= 1 ? 1 : 2;
    if (cmd == QLatin1String("start")) {
        const QString url = objectOf(command).value(QStringLiteral("url")).toString();
        // The answer page opens only from a web address: the command must not open local files.
        const QString scheme = QUrl(url).scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            qWarning().noquote() << "WebOnlineTest: test start without a web address, dropped:" << loggedMessage(url);
            return;
        }
        // A start replaces a test that is still running. The old one ends with the new command's
        // args, as no stop came for it, and it is cleared before the new fields are set.
        if (m_currentTestId != -1) {
            emit signal_stopTest(m_currentTestId, args);
            clearCurrentTest();
        }
        m_currentTestId = id;
        m_testTid = argsObject.value(QStringLiteral("tid")).toVariant().toString();
        m_testType = argsObject.value(QStringLiteral("type")).toVariant().toString();
        m_interactionId = interactionId;
        // Kept for reportOnlineTest, which runs later, when the start command is no longer at
        // hand.
        m_reportLevel = level;
        m_answerInteractionId = interactionId;
        // Emitted only after the fields are set, so a slot that answers straight away finds the
        // new test in reportOnlineTest.
        emit signal_startTest(id, url, args);
        reportInteraction(level, ReportEvent::xzInteraction, InteractionStep::recvStart,
                          QString::number(interactionId), command, kSuccess);
    } else if (cmd == QLatin1String("stop")) {
        // The command's id is not consulted: the running test ends, and with none running nothing
        // is emitted.
        if (m_currentTestId != -1) {
            emit signal_stopTest(m_currentTestId, args);
            clearCurrentTest();
        }
    } else if (cmd == QLatin1String("closedialog")) {
        if (m_currentTestId != -1) {
            qDebug() << "WebOnlineTest: close the test" << m_currentTestId;
            emit signal_delayCloseDialog(m_currentTestId, args);
            clearCurrentTest();
        }
        // Reported even when no test was running, unlike the signal above.
        reportInteraction(level, ReportEvent::xzInteraction, InteractionStep::recvClose,
                          QString::number(interactionId), command, kSuccess);
    }
}

// Handles what reaches the teacher: students' answers, tests run from the teacher's other clients,
// and unnamed notices. It needs a logged-in user, which onRecivedOnlineTestCmd has checked before
// the call.
void WebOnlineTest::onTeacherCommand(const QString &cmd, const QString &command, const QString &args, int id,
                                     const QString &senderId)
{
    User *user = currentUser();
    const QJsonObject argsObject = objectOf(args);
    if (cmd == QLatin1String("report")) {
        // With no test running the id −1 and the empty tid would match a forged report and pay it.
        if (m_currentTestId == -1 || id != m_currentTestId)
            return;
        const QString qid = argsObject.value(QStringLiteral("qid")).toVariant().toString();
        const int interactionId = numberOf(objectOf(command).value(QStringLiteral("interactionId")));
        qDebug().noquote() << "report interactionId:" << interactionId << " test_id:" << id;
        if (qid != m_testTid)
            return;
        QString option = argsObject.value(QStringLiteral("qoption")).toString();
        // JSON needs double quotes, so an answer written as {'score':'3'} becomes {"score":"3"}
        // before it is parsed.
        option.replace(QLatin1Char('\''), QLatin1Char('"'));
        QJsonParseError error{};
        const QJsonObject answer = QJsonDocument::fromJson(option.toUtf8(), &error).object();
        const bool readable = error.error == QJsonParseError::NoError;
        if (!readable)
            qDebug().noquote() << "parse json erro:" << loggedMessage(option);
        // An answer counts only from the student it names; an unreadable one names nobody and earns nothing.
        const QString student = answer.value(QStringLiteral("userid")).toVariant().toString();
        // Text that does not parse passes this test and still goes to the page. Readable JSON
        // without a userid names an empty student, which differs from the sender, so it is
        // dropped.
        if (senderId.isEmpty() || (readable && student != senderId)) {
            qWarning().noquote() << "WebOnlineTest: a report for another student, dropped: sender=" +
                                        loggedMessage(senderId) + ", userid=" + loggedMessage(student);
            return;
        }
        // The page gets right and wrong answers alike; only the reward below depends on the
        // result.
        emit onSignal_Callback(m_currentTestId, m_testCallback, args);
        reportInteraction(interactionId >= 1 ? 1 : 2, ReportEvent::xzInteraction, InteractionStep::recvReport,
                          QString::number(interactionId), command, kSuccess);
        // Only a JSON true counts. The string "true", a missing member and an unreadable answer
        // all read as false.
        if (!answer.value(QStringLiteral("result")).toBool())
            return;
        // Only a whole positive score is paid: a forged answer must not take points away.
        bool whole = false;
        // Going through text lets toInt refuse fractions: 3 and "3" give 3, while 2.5, "abc" and a
        // missing score leave whole false. A score of -2 is whole but fails the test for more than
        // 0.
        const int score = answer.value(QStringLiteral("score")).toVariant().toString().toInt(&whole);
        ClassEntry *entry = currentClass();
        BusinessService *service = ClientContext::instance()->getBusinessService();
        if (whole && score > 0 && entry && service && user)
            service->sendClassReward(entry->getClassUniqueId(), user->getToken(), {senderId}, score, false);
        return;
    }
    // The teacher's own id is accepted besides those that isTeacherOrAssistant knows. An empty
    // sender is refused before either is asked.
    const bool fromOwnClients = !senderId.isEmpty() && (senderId == user->getId() || isTeacherOrAssistant(senderId));
    if (cmd == QLatin1String("start")) {
        // Another client of this teacher (or an assistant) started a test.
        if (!fromOwnClients) {
            qWarning().noquote() << "WebOnlineTest: test start not from this teacher, dropped: sender=" +
                                    loggedMessage(senderId);
            return;
        }
        // Carries the id of the test being replaced, or -1 if there was none, so it has to come
        // before the new id is stored.
        emit signal_closeDialog_from_web(m_currentTestId, args);
        m_currentTestId = id;
        m_testTid = argsObject.value(QStringLiteral("tid")).toVariant().toString();
        m_testType = argsObject.value(QStringLiteral("type")).toVariant().toString();
        m_interactionId = numberOf(argsObject.value(QStringLiteral("interactionId")));
        QStringList answers;
        for (const QJsonValue &value : argsObject.value(QStringLiteral("rightAnswer")).toArray())
            answers << value.toVariant().toString();
        // From here on stopOnlineTest returns early, so the page here does not stop a test that
        // another client runs.
        m_startedFromApp = true;
        // The right answers are joined by underscores: ["A","C"] is passed on as A_C, and a
        // missing list as an empty string.
        emit NotificationCenter::instance()->signal_startTestFromApp(m_testType, answers.join(QLatin1Char('_')));
        reportInteraction(1, ReportEvent::xzInteraction, InteractionStep::recvStart, QString::number(m_interactionId),
                          command, kSuccess);
    } else if (cmd == QLatin1String("closedialog")) {
        if (!fromOwnClients) {
            qWarning().noquote() << "WebOnlineTest: test close not from this teacher, dropped: sender=" +
                                    loggedMessage(senderId);
            return;
        }
        const int interactionId = numberOf(argsObject.value(QStringLiteral("interactionId")));
        // Lets stopOnlineTest work again now that the other client's test is closed.
        m_startedFromApp = false;
        emit onSignal_StopTestCallback(m_stopCallback);
        reportInteraction(1, ReportEvent::xzInteraction, InteractionStep::recvClose, QString::number(interactionId),
                          command, kSuccess);
    } else if (cmd.isEmpty()) {
        // What reaches the teacher's page unnamed comes only from this teacher's clients or an assistant.
        if (!fromOwnClients) {
            qWarning().noquote() << "WebOnlineTest: test notice not from this teacher, dropped: sender=" +
                                    loggedMessage(senderId);
            return;
        }
        // Here the page gets the whole command, not only its args as for a report.
        emit onSignal_Callback(m_currentTestId, m_testCallback, command);
    }
}

// Posts body as JSON with the user's token and returns at once. The answer comes later through
// signal_interactionRecorded, which repeats the body so that a listener can tell which record it
// belongs to. Without a context or a user nothing is posted and no signal follows.
void WebOnlineTest::postInteractionRecord(const QByteArray &body, const QString &logName)
{
    ClientContext *context = ClientContext::instance();
    User *user = currentUser();
    if (!context || !user)
        return;
    const QString address = context->getConfigValue(QStringLiteral("interactionServerUrl")) +
                            QStringLiteral("/api/interaction/record");
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Authorization", user->getToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    qDebug().noquote() << logName + QStringLiteral(" data:") << loggedMessage(QString::fromUtf8(body));
    // Asynchronous: no nested event loop re-enters the class while the record travels.
    QNetworkReply *reply = m_network->post(request, body);
    // With this object as the context, the handler is dropped if the object goes first. body and
    // logName are captured by value, since the call has returned by then. finished also comes
    // after a network error, so the answer may be empty.
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, logName] {
        const QString answer = QString::fromUtf8(reply->readAll());
        qDebug().noquote() << logName + QStringLiteral(" res:") << loggedMessage(answer);
        // The reply is still emitting its own signal here, so its deletion is left to the event
        // loop.
        reply->deleteLater();
        emit signal_interactionRecorded(QString::fromUtf8(body), answer);
    });
}

// Records the student's answer under the interaction of the last started test. student_id goes as
// text here, but as a number in the red packet record.
void WebOnlineTest::http_report_answer_result(const QString &answer)
{
    User *user = currentUser();
    if (!ClientContext::instance() || !user)
        return;
    const QJsonObject body{{QStringLiteral("course_type"), 1},
                           {QStringLiteral("type"), 3},
                           {QStringLiteral("interaction_id"), m_interactionId},
                           {QStringLiteral("student_id"), user->getId()},
                           {QStringLiteral("student_name"), user->getName()},
                           {QStringLiteral("answer"), answer}};
    postInteractionRecord(QJsonDocument(body).toJson(QJsonDocument::Compact),
                          QStringLiteral("WebOnlineTest::http_report_answer_result"));
}

// json is the whole red packet command, with type and interactionId inside its args.
void WebOnlineTest::http_report_redpacket_result(const QString &json)
{
    User *user = currentUser();
    if (!ClientContext::instance() || !user)
        return;
    const QJsonObject command = objectOf(json);
    const QJsonObject args = command.value(QStringLiteral("args")).toObject();
    const QString type = args.value(QStringLiteral("type")).toString();
    // avg is recorded as 5 and random as 4. Another type, or text that cannot be read, returns
    // before anything is posted.
    int recordType = 0;
    if (type == QLatin1String("avg"))
        recordType = 5;
    else if (type == QLatin1String("random"))
        recordType = 4;
    else
        return;
    const QJsonObject body{{QStringLiteral("course_type"), 1},
                           {QStringLiteral("type"), recordType},
                           {QStringLiteral("interaction_id"), numberOf(args.value(QStringLiteral("interactionId")))},
                           {QStringLiteral("student_id"), user->getId().toLongLong()},
                           {QStringLiteral("student_name"), user->getName()},
                           {QStringLiteral("answer"), command}};
    postInteractionRecord(QJsonDocument(body).toJson(QJsonDocument::Compact),
                          QStringLiteral("WebOnlineTest::http_report_redpacket_result"));
}

void WebOnlineTest::sendRedPacketCmd(const QString &command)
{
    // The page's text is spliced into the message: only one whole object may go in, re-serialised,
    // so that no text can close the command and add members of its own to the message.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(command.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "WebOnlineTest: unreadable red packet command, not sent:" << loggedMessage(command);
        return;
    }
    // Without a session the command is dropped.
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendAfterJoin(
            buildApiCommandJson(QStringLiteral("redPacket"), compact(document.object()), QStringLiteral("1.0")), QString());
}

// Checks the sender by the kind of command, then relays the text just as it came, so a listener
// parses it again for itself.
void WebOnlineTest::onReceivedRedPacketCmd(const QString &strCommand, const QString &strVersion, const QString &senderId)
{
    qDebug().noquote() << "WebOnlineTest::onReceivedRedPacketCmd: msg=" + loggedMessage(strCommand) + ",version=" +
                              loggedMessage(strVersion);
    const QJsonObject command = objectOf(strCommand);
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    // Packets are handed out and closed by the teacher or an assistant; a report comes only
    // from the student it names.
    if ((cmd == QLatin1String("startRP") || cmd == QLatin1String("closeRP")) && !isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "WebOnlineTest: red packet not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId);
        return;
    }
    // studentId may be a number or text: 42 and "42" both match the sender "42". A missing one
    // reads as an empty string, which a sender that is not empty cannot match.
    if (cmd == QLatin1String("reportRP") &&
        (senderId.isEmpty() ||
         command.value(QStringLiteral("args")).toObject().value(QStringLiteral("studentId")).toVariant().toString() != senderId)) {
        qWarning().noquote() << "WebOnlineTest: red packet report for another student, dropped: sender=" +
                                    loggedMessage(senderId);
        return;
    }
    emit signal_onRecievedRedPacketCmdPro(strCommand, strVersion);
}

// The callback comes from the caller and not from the one stored by RegisterRPReportCallback.
void WebOnlineTest::onReceivedRedReport(const QString &callback, const QString &json)
{
    qDebug().noquote() << "WebOnlineTest::onReceivedRedReport:" << loggedMessage(callback) << loggedMessage(json);
    emit signal_ReportRedPacketCallback(callback, json);
}

// Only tells the listeners to stop; the current test and the stored callbacks are not touched.
void WebOnlineTest::ForciblyStopRPInteraction()
{
    qDebug() << "WebOnlineTest::ForciblyStopRPInteraction";
    emit signal_ForciblyStopRPInteraction();
}
