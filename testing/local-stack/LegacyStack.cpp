/*
 * Puts the legacy services together on one machine, with fixed demo users and courses. start
 * brings up the web, classroom, file and push servers, prepares the classroom and push servers,
 * and adds the web routes last, because some answers carry the other servers' ports. Login, list
 * and detail answers are built from demoUser and course at each request, so no login state is
 * kept. writeSettings and environment pass the ports and the web transport on to the programs that
 * use the stack, so they belong after a successful start.
 */
#include "LegacyStack.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrlQuery>

namespace qortest {

namespace {

// The launcher's hosts are the service's test hosts: plain HTTP, on this machine by the web
// client's transport.
const char kWebHost[] = "beta.rodaduri.com";
const char kLiveHost[] = "livebeta.rodaduri.com";

// Room ids of the demo courses: a classic room, a publish-mode room and a room of the main client.
constexpr int kClassicCourse = 1;
constexpr int kPublishCourse = 2;
constexpr int kMainClientCourse = 3;
// myList leaves this one out: pushListChanged announces it, and the detail routes know it from the
// start.
constexpr int kPushedCourse = 4;
// The main client's room is the main demo's small class (room type 7): the launcher hands the
// main client its class time id.
constexpr int kMainDemoClass = 5002;
// The launcher's token salt: the course id takes the place of "%u".
const char kTokenSalt[] = "%uRodaduriLiv_";

// QSaveFile writes to a temporary file and puts it in place only at commit. A failed open or short
// write ends the chain before that, so an existing file keeps its old contents.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Reads only the query part of the request target; without a question mark or without the key the
// result is empty, which callers take as not given. A target ending in ?liveCourseId=2 gives "2"
// for liveCourseId.
QString queryValue(const TestHttpServer::Request &request, const char *key)
{
    const QByteArray target = request.target;
    const int question = target.indexOf('?');
    const QUrlQuery query(QString::fromUtf8(question < 0 ? QByteArray() : target.mid(question + 1)));
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

TestHttpServer::Response reply(const QJsonObject &object)
{
    return LegacyWebServer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject account(const QJsonObject &user)
{
    return QJsonObject{{"id", user.value("id")},
                       {"username", user.value("username")},
                       {"screenName", user.value("screenName")},
                       {"accountPhotoUrl", ""}};
}

// A course as the lists and its detail carry it, with one class time open from now on.
QJsonObject course(int id, const QJsonObject &user)
{
    struct Room
    {
        int id;
        const char *title;
        int roomType;
        bool publishMode;
    };
    static const Room rooms[] = {
        {kClassicCourse, "Classic room (demo)", 6, false},
        {kPublishCourse, "Publish-mode room (demo)", 3, true},
        {kMainClientCourse, "Main client room (demo)", 7, false},
        {kPushedCourse, "A course added now (demo)", 6, false},
    };
    // An id without a room leaves room null, and the detail routes turn the resulting empty object
    // into success false. A liveCourseId that is absent or not a number arrives here as 0 and ends
    // the same way.
    const Room *room = nullptr;
    for (const Room &r : rooms)
        room = r.id == id ? &r : room;
    if (!room)
        return QJsonObject();
    // Taken anew on each call, to the minute, so a demo course does not grow old while the stack
    // is up. A list and a later detail answer can therefore differ in startTime.
    const QString start = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    QJsonArray accounts;
    for (const char *name : {"teacher", "student", "assistant"})
        accounts.append(account(LegacyStack::demoUser(QLatin1String(name))));
    const QJsonObject teacher = LegacyStack::demoUser(QStringLiteral("teacher"));
    // Course 3 gives the teacher role type 1, where courses 1, 2 and 4 give 2; the student's 4 and
    // the assistant's 8 are the same in each course.
    const bool mainClient = room->id == kMainClientCourse;
    // The main client's launch names a teacher by role type 1, the legacy client by 2.
    const int roleType = mainClient && user.value("id") == teacher.value("id") ? 1 : user.value("roleType").toInt();
    // Most ids are a base plus the course id: course 1 has class time 51, agency class time 5001
    // and agency course 6001. Course 3 has 5003 and 6003 but takes class time 5002.
    const QJsonObject classTime{{"classTimeId", mainClient ? kMainDemoClass : 50 + room->id},
                                {"agencyClassTimeId", 5000 + room->id},
                                {"subTitle", QStringLiteral("Lesson 1")},
                                {"startTime", start},
                                {"dur", 90},
                                {"operationState", "intoClass"}};
    return QJsonObject{{"id", room->id},
                       {"agencyLiveCourseId", 6000 + room->id},
                       {"title", QLatin1String(room->title)},
                       {"roomType", room->roomType},
                       {"publicOpenflag", room->publishMode},
                       {"signupStatus", 1},
                       {"teacher", teacher.value("screenName")},
                       {"teacherId", teacher.value("id")},
                       {"userId", user.value("id")},
                       {"userName", user.value("username")},
                       {"screenName", user.value("screenName")},
                       {"roleType", roleType},
                       {"sex", "male"},
                       {"desp", QStringLiteral("A class on this machine")},
                       {"maxAttend", 6},
                       {"maxAud", 100},
                       {"quality", "2"},
                       {"startTime", start},
                       {"dur", 90},
                       {"accList", QJsonObject{{"list", accounts}}},
                       {"children", QJsonObject{{"list", QJsonArray{classTime}}}}};
}

} // namespace

LegacyStack::LegacyStack() : m_web({"www.rodaduri.com", "live.rodaduri.com", "passport.rodaduri.com"}, {kWebHost, kLiveHost}) {}

LegacyStack::~LegacyStack() = default;

// Matches the account name exactly, case included. An unknown or empty name gives an empty object,
// which login and myList test for.
QJsonObject LegacyStack::demoUser(const QString &account)
{
    // Role types as the legacy client reads them: 2 teacher, 4 student, 8 assistant.
    struct User
    {
        const char *name;
        int id;
        const char *screenName;
        int roleType;
    };
    // The main demo's teacher, first student and assistant.
    static const User users[] = {{"teacher", 1001, "Teacher Tan", 2},
                                 {"student", 2001, "Student Sun", 4},
                                 {"assistant", 3001, "Assistant An", 8}};
    for (const User &u : users) {
        if (account == QLatin1String(u.name))
            return QJsonObject{{"id", u.id},
                               {"username", QLatin1String(u.name)},
                               {"screenName", QLatin1String(u.screenName)},
                               {"roleType", u.roleType}};
    }
    return QJsonObject();
}

// Stops at the first step that fails and leaves the reason in m_error; servers already started are
// not stopped here.
bool LegacyStack::start()
{
    QString why;
    if (!LegacyClassroomServer::available(&why)) {
        m_error = QStringLiteral("the legacy classroom server cannot run: ") + why;
        return false;
    }
    if (!m_web.start()) {
        m_error = QStringLiteral("legacy web server: cannot listen");
        return false;
    }
    if (!m_classroom.start()) {
        m_error = QStringLiteral("legacy classroom server: ") + m_classroom.error();
        return false;
    }
    // Has to listen before the serverList control below, which tells the classroom server this
    // port.
    if (!m_files.start()) {
        m_error = QStringLiteral("legacy file server: cannot listen");
        return false;
    }
    if (!m_push.start()) {
        m_error = QStringLiteral("launcher push server: cannot listen");
        return false;
    }
    // The launcher sets its class times' states by the push server's time, and the class times
    // start when they are asked for: the server's clock is this machine's.
    m_push.setServerTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toULongLong());
    // The gate's server list names this file server.
    const QJsonObject answer = m_classroom.control(
        QJsonObject{{"action", "serverList"}, {"udp", "ok"}, {"tcp", "ok"}, {"filePort", int(m_files.port())}});
    // An answer without an ok field counts as a refusal too, since toBool gives false for a
    // missing value.
    if (!answer.value(QStringLiteral("ok")).toBool()) {
        m_error = QStringLiteral("legacy classroom server: the server list was refused");
        return false;
    }
    // A demo class has not begun when its first members enter (room state 4): the teacher begins
    // it, and the server tells those who enter later the state his room record set.
    if (!m_classroom.control(QJsonObject{{"action", "join"}, {"roomState", 4}}).value(QStringLiteral("ok")).toBool()) {
        m_error = QStringLiteral("legacy classroom server: the join answer was refused");
        return false;
    }
    // Comes after the servers are up: the getPushServer and getLiveServer answers are made once,
    // with the ports as they are now.
    routeWebApi();
    return true;
}

quint16 LegacyStack::webPort() const
{
    return quint16(m_web.transport().httpPort);
}

void LegacyStack::routeWebApi()
{
    // Each request names its user itself, by userName or, failing that, j_username; the cookies
    // from login are not looked at. The handlers hold copies of this lambda because they outlive
    // the function.
    const auto userOf = [](const TestHttpServer::Request &request) {
        const QString name = queryValue(request, "userName");
        return demoUser(name.isEmpty() ? queryValue(request, "j_username") : name);
    };
    m_web.route(QStringLiteral("/login.do"), [userOf](const TestHttpServer::Request &request) {
        const QJsonObject user = userOf(request);
        // Any password will do as long as it is not empty.
        if (user.isEmpty() || queryValue(request, "j_password").isEmpty())
            return reply(QJsonObject{{"success", false}});
        TestHttpServer::Response r = reply(QJsonObject{{"success", true},
                                                       {"username", user.value("username")},
                                                       {"screenName", user.value("screenName")},
                                                       {"id", user.value("id")}});
        // The user id tells the sessions apart: the teacher, 1001, gets demo1001 and
        // demo-session-1001, each in a Set-Cookie header of its own.
        const QByteArray id = QByteArray::number(user.value("id").toInt());
        r.headers.append(TestHttpServer::Header("Set-Cookie", "JSESSIONID=demo" + id + "; Path=/"));
        r.headers.append(TestHttpServer::Header("Set-Cookie", "MTQUSS=demo-session-" + id + "; Path=/"));
        return r;
    });
    m_web.route(QStringLiteral("/ajax/live/client/myList"), [userOf](const TestHttpServer::Request &request) {
        const QJsonObject user = userOf(request);
        QJsonArray list;
        // An unknown user gets an empty list with success true, unlike login, which answers
        // success false.
        if (!user.isEmpty()) {
            for (int id : {kClassicCourse, kPublishCourse, kMainClientCourse})
                list.append(course(id, user));
        }
        return reply(QJsonObject{{"success", true}, {"result", QJsonObject{{"list", list}}}});
    });
    m_web.route(QStringLiteral("/ajax/live/client/recommendList"),
                reply(QJsonObject{{"success", true}, {"result", QJsonObject{{"list", QJsonArray()}}}}));
    const auto detail = [userOf](const TestHttpServer::Request &request) {
        const QJsonObject found = course(queryValue(request, "liveCourseId").toInt(), userOf(request));
        return found.isEmpty() ? reply(QJsonObject{{"success", false}})
                               : reply(QJsonObject{{"success", true}, {"dto", found}, {"result", found}});
    };
    m_web.route(QStringLiteral("/ajax/live/client/detail"), detail);
    m_web.route(QStringLiteral("/ajax/live/detail"), detail);
    m_web.route(QStringLiteral("/ajax/live/getPushServer"),
                reply(QJsonObject{{"idcList", "127.0.0.1"}, {"port", QString::number(m_push.port())}}));
    m_web.route(QStringLiteral("/ajax/live/getLiveServer"),
                reply(QJsonObject{{"idcList", "127.0.0.1"}, {"port", QString::number(m_classroom.gatePort())}}));
    // Read only on the way to the main client, whose class has not begun (state 0).
    m_web.route(QStringLiteral("/qor/getLiveClassTimeState"), reply(QJsonObject{{"success", true}, {"state", 0}}));
    m_web.route(QStringLiteral("/ajax/liveReward/getTeacherRewardAuthentication"),
                reply(QJsonObject{{"success", true}, {"canReward", true}}));
    m_web.route(QStringLiteral("/check.do"), reply(QJsonObject{{"success", true}, {"isOut", false}}));
    m_web.route(QStringLiteral("*"), reply(QJsonObject{{"success", true}}));
}

// Needs a successful start, as both files carry the running servers' ports. If the first file
// fails, the second is not tried; if the second fails, the first stays written.
bool LegacyStack::writeSettings(const QString &programFolder) const
{
    const QDir folder(programFolder);
    // The two-argument arg fills %1 and %2 wherever they occur, then each further arg takes the
    // lowest number left: gate port, push port, salt. The salt's own "%u" is no place marker and
    // reaches the file unchanged. The file says port 80 whatever webPort returns.
    const QByteArray corvina =
        QStringLiteral("; Written by the local stack: its legacy services on this machine.\r\n"
                       "[host]\r\nhost=%1\r\nport=80\r\nloginServer=%1\r\nloginPort=80\r\nLiveHost=%2\r\n"
                       "LiveHostPort=80\r\nwebSite=www.rodaduri.com\r\nwebSiteBeta=%1\r\nstatisticsHost=%2\r\n"
                       "[liveserver]\r\nip=127.0.0.1\r\nport=%3\r\n[pushserver]\r\nip=127.0.0.1\r\nport=%4\r\n"
                       "[language]\r\ntype=1\r\n[launch]\r\ntokenSalt=%5\r\n")
            .arg(QLatin1String(kWebHost), QLatin1String(kLiveHost))
            .arg(gatePort())
            .arg(pushPort())
            .arg(QLatin1String(kTokenSalt))
            .toLatin1();
    const QByteArray tessaly =
        QStringLiteral("; Written by the local stack: its classroom gate on this machine.\r\n"
                       "[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n")
            .arg(gatePort())
            .toLatin1();
    return writeFile(folder.filePath(QStringLiteral("Corvina.ini")), corvina)
           && writeFile(folder.filePath(QStringLiteral("Tessaly.ini")), tessaly);
}

// Holds only what the web server's transport adds and none of this process's own variables; a
// caller that needs those has to merge them.
QProcessEnvironment LegacyStack::environment() const
{
    QProcessEnvironment environment;
    m_web.addTransportTo(environment);
    return environment;
}

// The MD5 of the salt with "3" in place of "%u", as 32 upper-case hex digits. It takes the course
// id, not the class time id 5002, and must use the same salt that writeSettings gives the
// launcher.
QString LegacyStack::mainClientToken()
{
    QString salted = QLatin1String(kTokenSalt);
    salted.replace(QLatin1String("%u"), QString::number(kMainClientCourse));
    return QString::fromLatin1(QCryptographicHash::hash(salted.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

// Sends the course id as the text "4". This is only the announcement: myList keeps its three
// courses.
void LegacyStack::pushListChanged()
{
    m_push.send(3, std::to_string(kPushedCourse));
}

} // namespace qortest
