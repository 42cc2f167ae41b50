// The local stack program: its servers answer on the addresses it wrote, its start page signs a
// user in and lists that user's classes, and it ends on SIGTERM and with its parent.
#include "SignallingServer.h"
#include "LegacyClassroomServer.h"
#include "LegacyStack.h"
#include "LocalStack.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// The status stays 0 when no HTTP answer came, as with a refused connection, so a comparison with
// 200 also tells that a server is gone.
struct Reply
{
    int status = 0;
    QByteArray body;
};

// Fetches the address and blocks until the answer is complete or ten seconds have passed. The
// nested event loop is what lets the request make progress, since the manager works through events
// of this thread.
Reply get(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object: when the reply finishes first, the late shot is
    // dropped with the loop and does not reach a dead one.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // After a timeout the reply is read as it stands: without response headers the attribute is
    // invalid and toInt gives 0, and the body holds what has arrived so far.
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    // The reply is deleted here, outside its own signals and before the manager, its parent, goes
    // out of scope.
    delete reply;
    return r;
}

bool accepts(quint16 port)
{
    // A bare TCP connection proves that something listens on the port. Nothing is sent, so this
    // says nothing of the protocol spoken there.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(3000);
}

// A socket.io server answers a WebSocket handshake on its path with 101.
bool upgradesToWebSocket(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Version: 13\r\n\r\n");
    // The answer may come in pieces, so it is collected until the first line is whole. When the
    // server closes or stays silent for five seconds, what came so far is judged, and an empty
    // answer counts as no upgrade.
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 101");
}

// Runs the built program as a child process with its files in a temporary folder of the test's
// own. The helpers give the paths that the command line and the checks share, so a test finds what
// its stack wrote.
class LocalStackProgram : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT in here keeps the test's body from running, so the tests can rely
    // on the base settings being there.
    void SetUp() override
    {
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(qortest::writeFile(basePath(), R"({"appId":"demo","language":"en"})"));
    }

    QString program() const { return qortest::binDir() + "/qor-local-stack"; }
    QString basePath() const { return root.filePath("base.ini"); }
    QString settingsPath() const { return root.filePath("app.ini"); }
    QString envPath() const { return root.filePath("stack.env"); }
    // The options the tests have in common; a test appends its own after them. Because --env is
    // among them, the environment file shows whether a stack got as far as writing it.
    QStringList arguments() const
    {
        return {"--base", basePath(), "--settings", settingsPath(), "--env", envPath()};
    }

    // A missing or unreadable file gives an empty object, whose values read as empty strings. The
    // tests therefore check the business address's beginning before they use it.
    QJsonObject settings() const { return QJsonDocument::fromJson(qortest::readFile(settingsPath())).object(); }

    // Reads the program's output into printed until it holds the text; false when the program
    // ended first.
    static bool readUntil(QProcess &stack, QByteArray &printed, const QByteArray &text)
    {
        // Stops waiting as soon as the program has ended, not after the full minute; the second
        // look at printed then tells success from such an early end. Since printed keeps all
        // earlier output, a text that was already read matches at once: wait for one that has not
        // occurred before.
        return qortest::waitUntil(
                   [&] {
                       printed += stack.readAllStandardOutput();
                       return printed.contains(text) || stack.state() == QProcess::NotRunning;
                   },
                   60000) &&
               printed.contains(text);
    }

    // Removed with its files when the fixture goes. The QProcess objects are locals of the test
    // bodies, so they are destroyed, and a process still running in one killed, before that.
    QTemporaryDir root;
};

// One run is followed from its start to its end. The checks before the signal need the servers up,
// so anything added that talks to them belongs above the SIGTERM.
TEST_F(LocalStackProgram, ServesWhatItWroteAndEndsOnSigterm)
{
    QProcess stack;
    stack.start(program(), arguments());
    QByteArray printed;
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            printed += stack.readAllStandardOutput();
            return printed.contains("ready\n") || stack.state() == QProcess::NotRunning;
        },
        60000));
    // The wait also succeeds when the program ends early, so this tells the two apart and shows
    // the program's own error text.
    ASSERT_EQ(stack.state(), QProcess::Running) << stack.readAllStandardError().constData();
    // No wait is needed: the program writes this file before it prints "ready".
    ASSERT_TRUE(QFile::exists(envPath()));
    // "name   address" lines.
    QHash<QString, QString> addresses;
    for (const QByteArray &line : printed.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2)
            addresses.insert(QString::fromUtf8(words.mid(0, words.size() - 1).join(' ')), QString::fromUtf8(words.last()));
    }

    const QJsonObject written = settings();
    EXPECT_EQ(written.value("appId").toString(), "demo"); // the base's members stay
    const QString business = written.value("configServerUrl").toString();
    ASSERT_TRUE(business.startsWith("http://127.0.0.1:")) << business.toStdString();
    // The business address ends in a slash, so paths are appended to it without one, here and
    // below.
    EXPECT_EQ(written.value("startPageUrl").toString(), business + "start/");
    const QHash<QString, QString> env = qortest::LocalStack::readEnvironmentFile(envPath());
    EXPECT_EQ(env.value("QOR_LOCAL_STACK_PID").toLongLong(), stack.processId());
    const QString relay = env.value("QOR_MEDIA_RELAY");
    ASSERT_TRUE(relay.startsWith("127.0.0.1:")) << relay.toStdString();
    // Takes the port behind the colon. Text that is no number would become port 0, to which no
    // connection succeeds.
    EXPECT_TRUE(accepts(quint16(relay.section(':', 1).toUInt())));

    EXPECT_EQ(addresses.value("business server"), business);
    EXPECT_EQ(get(business + "time").status, 200);
    // The report line answers beacons as the report service does.
    const Reply beacon = get(business + "report/common.gif?eventId=1&t=2");
    EXPECT_EQ(beacon.status, 200);
    EXPECT_TRUE(beacon.body.startsWith("GIF89a"));
    // The signalling server speaks socket.io; the whiteboard server takes connections.
    const QString signalling = addresses.value("signalling");
    ASSERT_TRUE(signalling.startsWith("http://127.0.0.1:")) << printed.constData();
    EXPECT_TRUE(upgradesToWebSocket(quint16(QUrl(signalling).port())));
    const QString whiteboard = addresses.value("whiteboard");
    ASSERT_TRUE(whiteboard.startsWith("127.0.0.1:")) << printed.constData();
    EXPECT_TRUE(accepts(quint16(whiteboard.section(':', 1).toUInt())));
    EXPECT_EQ(addresses.value("media relay"), relay);
    // A launch address for each kind of user signs the client in without a class.
    const QUrl launch(env.value("QOR_LOCAL_STACK_LAUNCH_STUDENT"), QUrl::TolerantMode);
    EXPECT_EQ(launch.scheme(), "nbcr");
    // The user is a JSON object inside one query item. QUrl keeps characters such as quotes
    // percent-encoded, so the item must be fully decoded before it can be parsed.
    const QJsonObject student =
        QJsonDocument::fromJson(QUrlQuery(launch).queryItemValue("user", QUrl::FullyDecoded).toUtf8()).object();
    EXPECT_EQ(student.value("id").toString(), "2001");
    EXPECT_EQ(student.value("name").toString(), "Demo Student One");
    EXPECT_EQ(student.value("token").toString(), "demo-student-one-token");
    EXPECT_FALSE(QUrlQuery(launch).hasQueryItem("class"));
    EXPECT_TRUE(env.value("QOR_LOCAL_STACK_LAUNCH_TEACHER").contains("\"id\":\"1001\""));
    EXPECT_TRUE(env.contains("QOR_LOCAL_STACK_LAUNCH_ASSISTANT"));

    // The start page and the classes of each user.
    const Reply page = get(business + "start/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("joinClassRoomWithCallback"));
    // Every class runs now; today's date would not do in a test that runs across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Text in another format gives an invalid date, which the check of each class's times tests
    // for first.
    const auto timeOf = [](const QString &text) { return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss"); };
    struct Row
    {
        const char *uid;
        const char *token;
        int status;
        QStringList rooms;
        const char *type;
    };
    // The first four rows hold a user's own token; the visitor's is accepted although he has no
    // classes, which sets an empty list apart from a refusal. The last three are another user's
    // token, no token and an unknown user.
    const Row rows[] = {
        {"1001", "demo-teacher-token", 200, {"5001", "5002", "5003", "5004", "5005", "5006"}, "teacher"},
        {"2002", "demo-student-two-token", 200, {"5002", "5003", "5004", "5005"}, "student"},
        {"3001", "demo-assistant-token", 200, {"5001", "5002", "5003", "5004", "5005"}, "assistant"},
        {"2003", "demo-visitor-token", 200, {}, "student"},
        {"1001", "demo-student-two-token", 401, {}, ""},
        {"1001", "", 401, {}, ""},
        {"9999", "x", 401, {}, ""},
    };
    for (const Row &row : rows) {
        const Reply reply = get(business + QStringLiteral("start/classes?uid=%1&token=%2").arg(row.uid, row.token));
        EXPECT_EQ(reply.status, row.status) << row.uid << " " << row.token;
        // A refusal without data gives an empty object here, so the refused rows pass through the
        // same checks and must show no rooms and no user type.
        const QJsonObject data = QJsonDocument::fromJson(reply.body).object().value("data").toObject();
        QStringList rooms;
        for (const QJsonValue &c : data.value("classes").toArray()) {
            // toString gives an empty string for a JSON number, so the comparison also requires
            // the ids to be sent as strings.
            rooms.append(c.toObject().value("roomid").toString());
            const QString startText = c.toObject().value("startTime").toString();
            const QString endText = c.toObject().value("endTime").toString();
            const QDateTime start = timeOf(startText);
            // The time now was taken before the requests, so a class must have begun by then; a
            // start stamped while answering could lie after it. The end is exclusive.
            EXPECT_TRUE(start.isValid() && start <= now && now < timeOf(endText))
                << startText.toStdString() << " to " << endText.toStdString();
        }
        // Compares the lists as sequences: the order in which the server lists the classes counts
        // too.
        EXPECT_EQ(rooms, row.rooms) << row.uid;
        // Only the large class with video chat says it has one.
        for (const QJsonValue &c : data.value("classes").toArray())
            EXPECT_EQ(c.toObject().value("needLianMai").toInt(), c.toObject().value("roomid") == "5004" ? 1 : 0);
        EXPECT_EQ(data.value("user").toObject().value("type").toString(), row.type);
    }

    // The signalling server's login check: the user's role in each class's room, for his own
    // token only.
    struct MemberRow
    {
        const char *uid;
        const char *token;
        int status;
        const char *role5002;
    };
    // The visitor is known but not in class 5002, so he gets 200 and no role. A wrong, made-up or
    // empty token gets 401.
    const MemberRow members[] = {
        {"1001", "demo-teacher-token", 200, "teacher"},
        {"2001", "demo-student-one-token", 200, "student"},
        {"3001", "demo-assistant-token", 200, "assistant"},
        {"2003", "demo-visitor-token", 200, ""},
        {"1001", "demo-student-one-token", 401, ""},
        {"9999", "forged", 401, ""},
        {"1001", "", 401, ""},
    };
    for (const MemberRow &row : members) {
        const Reply reply = get(business + QStringLiteral("signalling/member?uid=%1&token=%2").arg(row.uid, row.token));
        EXPECT_EQ(reply.status, row.status) << row.uid << " " << row.token;
        const QJsonObject rooms =
            QJsonDocument::fromJson(reply.body).object().value("data").toObject().value("rooms").toObject();
        // A room missing from the object reads as an empty string, which is what the rows without
        // a role expect.
        EXPECT_EQ(rooms.value("5002").toString(), QString::fromUtf8(row.role5002)) << row.uid;
    }

    // The signalling server takes a login only with the user's own token ("Bearer" as the client
    // writes it): a bare member of the namespace is refused with another's or a made-up one.
    struct LoginRow
    {
        const char *uid;
        const char *token;
        const char *outcome;
    };
    // The first two rows show that a token is taken with and without the "Bearer" prefix. The
    // visitor's login succeeds although the check above gives him no role in 5002: it depends on
    // who he is, not on his classes.
    const LoginRow logins[] = {
        {"2001", "Bearer demo-student-one-token", "authenticated"},
        {"2003", "demo-visitor-token", "authenticated"},
        {"9999", "Bearer forged", "unauthenticated"},
        {"1001", "Bearer demo-student-one-token", "unauthenticated"},
        {"1001", "", "unauthenticated"},
    };
    for (const LoginRow &row : logins) {
        QProcess member;
        // Errors of the script land in the same text, so they show in the failure message; one
        // printed ahead of the outcome also fails the row.
        member.setProcessChannelMode(QProcess::MergedChannels);
        member.start(QStringLiteral("node"), {qortest::SignallingServer::folder() + "/member.js", signalling, row.uid,
                                              row.token, "5002"});
        QByteArray said;
        EXPECT_TRUE(qortest::waitUntil([&] {
            said += member.readAll();
            // "unauthenticated" ends in the same word, so this one text ends the wait for both
            // outcomes. Telling them apart is left to the startsWith below.
            return said.contains("authenticated\n") || member.state() == QProcess::NotRunning;
        }, 30000));
        EXPECT_TRUE(said.startsWith(row.outcome)) << row.uid << " " << row.token << ": " << said.constData();
        // The script gets the end of its input and five seconds to leave. One that stays is
        // killed, which does not fail the test.
        member.closeWriteChannel();
        if (!member.waitForFinished(5000))
            member.kill();
    }

    // The teacher's cloud box lists the document host's documents, each of which it serves (the
    // image host's name reaches the same port).
    const QString cloudbox = written.value("cloudboxUrl").toString();
    EXPECT_EQ(addresses.value("cloud box"), cloudbox);
    EXPECT_EQ(get(cloudbox).status, 200);
    const QByteArray listing = get(QUrl(cloudbox).resolved(QUrl("documents.js")).toString()).body;
    ASSERT_TRUE(listing.startsWith("window.DOCUMENTS = ")) << listing.constData();
    // The listing is a script, not JSON: the 19 characters of "window.DOCUMENTS = " and the one
    // character after the array are cut off before parsing. Anything more around the array would
    // make the parse fail and the list come out empty.
    const QJsonArray documents = QJsonDocument::fromJson(listing.mid(19).chopped(1)).array();
    ASSERT_EQ(documents.size(), 4) << listing.constData();
    for (const QJsonValue &entry : documents) {
        QUrl url(entry.toObject().value("url").toString());
        // Only the host is replaced; port and path stay as listed. The listed names need not
        // resolve on the machine that runs the test.
        url.setHost("127.0.0.1");
        EXPECT_EQ(get(url.toString()).status, 200) << entry.toObject().value("name").toString().toStdString();
    }
    EXPECT_TRUE(documents.at(1).toObject().value("url").toString().contains("img.lumivo.example"));

    ::kill(pid_t(stack.processId()), SIGTERM);
    ASSERT_TRUE(stack.waitForFinished(30000));
    // A process killed by the signal's default action would be reported as a crash. A normal exit
    // with 0 shows that the handler's byte reached the event loop and main ran to its end.
    EXPECT_EQ(stack.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stack.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(envPath()));
    // Nothing listens on the port any more, so the status is 0.
    EXPECT_NE(get(business + "time").status, 200);
}

TEST_F(LocalStackProgram, EndsWithItsParent)
{
    // A shell starts the stack and waits for a line; closing its input ends the shell.
    QProcess shell;
    // The program becomes $0 and its options "$@", quoted so that paths with spaces stay whole.
    // The stack runs in the background as the shell's child with its output discarded, so the test
    // cannot wait for "ready" and watches for the environment file.
    shell.start("/bin/sh", QStringList{"-c", "\"$0\" \"$@\" >/dev/null & read line", program()} + arguments());
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(envPath()); }, 60000));
    // The file can be read as soon as it exists: the program writes it through QSaveFile, which
    // puts it in place complete.
    const qint64 pid = qortest::LocalStack::readEnvironmentFile(envPath()).value("QOR_LOCAL_STACK_PID").toLongLong();
    // kill takes 0 for the caller's own process group, so a pid that could not be read would make
    // the last check wait for the wrong processes.
    ASSERT_GT(pid, 0);
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    // It ends cleanly: its environment file goes.
    EXPECT_TRUE(qortest::waitUntil([&] { return !QFile::exists(envPath()); }, 30000));
    // Signal 0 delivers nothing and just asks whether the process exists. The environment file
    // goes a little before the process does, and an ended one still counts until its new parent
    // has collected it, hence the second wait.
    EXPECT_TRUE(qortest::waitUntil([&] { return ::kill(pid_t(pid), 0) != 0; }, 30000));
}

TEST_F(LocalStackProgram, UnreadableBaseSettingsAreRefused)
{
    // Replaces the valid base settings that SetUp wrote.
    ASSERT_TRUE(qortest::writeFile(basePath(), "not json"));
    QProcess stack;
    stack.start(program(), arguments());
    ASSERT_TRUE(stack.waitForFinished(30000));
    EXPECT_EQ(stack.exitCode(), 2);
    EXPECT_TRUE(stack.readAllStandardError().contains("cannot read the base settings"));
    // The base is read before the servers start and before a file is written, so a refusal leaves
    // nothing that looks like a running stack.
    EXPECT_FALSE(QFile::exists(envPath()));
}

TEST_F(LocalStackProgram, ListsFurtherDocumentsInTheCloudBoxAndRefusesMalformedOnes)
{
    // A test's own media and files join the cloud box after the document host's, as given.
    QProcess stack;
    // QProcess passes each argument whole, so the address with a space needs no quoting and must
    // come out of the listing unchanged.
    stack.start(program(), arguments() << "--document" << "Clip.mp4=http://127.0.0.1:9/clip.mp4" << "--document"
                                       << "Deck.pptx=/tmp/a b/deck.pptx");
    QByteArray printed;
    ASSERT_TRUE(qortest::waitUntil([&] {
        printed += stack.readAllStandardOutput();
        return printed.contains("ready\n") || stack.state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_EQ(stack.state(), QProcess::Running) << stack.readAllStandardError().constData();
    const QString cloudbox = settings().value("cloudboxUrl").toString();
    const QByteArray listing = get(QUrl(cloudbox).resolved(QUrl("documents.js")).toString()).body;
    const QJsonArray documents = QJsonDocument::fromJson(listing.mid(19).chopped(1)).array();
    // The four documents of the document host and the two given here, which follow at the indexes
    // 4 and 5 in the order of the command line.
    ASSERT_EQ(documents.size(), 6) << listing.constData();
    EXPECT_EQ(documents.at(4).toObject(), (QJsonObject{{"name", "Clip.mp4"}, {"url", "http://127.0.0.1:9/clip.mp4"}}));
    EXPECT_EQ(documents.at(5).toObject(), (QJsonObject{{"name", "Deck.pptx"}, {"url", "/tmp/a b/deck.pptx"}}));
    stack.terminate();
    ASSERT_TRUE(stack.waitForFinished(30000));

    // The program splits at the first "=" and wants text on both sides. "no-address" has none
    // (-1), "=http..." has it at 0, and in "Name=" it stands at 4, the last of five characters.
    for (const char *bad : {"no-address", "=http://127.0.0.1:9/x", "Name="}) {
        QProcess refused;
        refused.start(program(), arguments() << "--document" << bad);
        ASSERT_TRUE(refused.waitForFinished(60000));
        EXPECT_EQ(refused.exitCode(), 2) << bad;
        EXPECT_TRUE(refused.readAllStandardError().contains("a document is name=address")) << bad;
    }
}

// The business server's replacements as lines of text: what each line makes the server answer,
// which lines are refused, and the stack program taking them on its standard input.
// What the server said of the line: "ok" or why not.
std::string applied(qortest::BusinessServer &server, const char *line)
{
    const QString why = server.applyCommand(QString::fromUtf8(line));
    // Turning acceptance into "ok" lets a failed comparison print the server's reason.
    return why.isEmpty() ? "ok" : why.toStdString();
}

TEST(BusinessServerCommands, EachLineReplacesTheAnswersItNames)
{
    qortest::BusinessServer server;
    ASSERT_TRUE(server.start());
    const QString time = server.url("/time");

    // The text after the count is the body up to the line's end, spaces included, and is sent byte
    // for byte. The count 1 limits it to one request.
    EXPECT_EQ(applied(server, R"(reply /time 1 {"status":"error","message":"lesson date > today"})"), "ok");
    Reply r = get(time);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"status":"error","message":"lesson date > today"})");
    // The count ran out: the built-in answer again.
    EXPECT_EQ(get(time).body, "<html>time</html>");

    // The count 2 covers the next two requests; the third gets the built-in answer.
    EXPECT_EQ(applied(server, "fault /time error500 2"), "ok");
    EXPECT_EQ(get(time).status, 500);
    EXPECT_EQ(get(time).status, 500);
    EXPECT_EQ(get(time).status, 200);

    // Without a count the fault holds beyond the first request, here until "clear" takes it away.
    EXPECT_EQ(applied(server, "fault /time nonjson"), "ok");
    EXPECT_EQ(get(time).body, "<html><body>Bad Gateway</body></html>");
    EXPECT_EQ(get(time).body, "<html><body>Bad Gateway</body></html>");
    EXPECT_EQ(applied(server, "clear"), "ok");
    EXPECT_EQ(get(time).body, "<html>time</html>");

    // A delayed request still gets the built-in answer. The length of the wait is not measured
    // here.
    EXPECT_EQ(applied(server, "fault /time delay 1 50"), "ok");
    EXPECT_EQ(get(time).body, "<html>time</html>");
}

TEST(BusinessServerCommands, MalformedLinesAreRefusedAndChangeNothing)
{
    qortest::BusinessServer server;
    ASSERT_TRUE(server.start());
    // Besides missing, surplus and unknown words, these cover a path without its leading slash,
    // counts that are negative or no number, a negative delay and a body that is not JSON.
    const char *const lines[] = {
        "",
        "clear now",
        "fault",
        "fault /time",
        "fault time error500",
        "fault /time boom",
        "fault /time error500 x",
        "fault /time error500 -2",
        "fault /time delay 1 -5",
        "fault /time delay 1 5 6",
        "reply /time 1",
        "reply /time 1 {not json",
        "reply /time all {}",
        "restart /time error500",
    };
    for (const char *line : lines)
        EXPECT_FALSE(server.applyCommand(QString::fromUtf8(line)).isEmpty()) << line;
    // Asked after the whole list: a line that was refused but had still set something for /time
    // would show in this answer.
    const Reply r = get(server.url("/time"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "<html>time</html>");
}

TEST_F(LocalStackProgram, TakesBusinessServerReplacementsOnItsInput)
{
    QProcess stack;
    stack.start(program(), arguments() << "--commands");
    QByteArray printed;
    const auto waitFor = [&](const QByteArray &text) { return readUntil(stack, printed, text); };
    ASSERT_TRUE(waitFor("ready\n")) << stack.readAllStandardError().constData();
    const QString business = settings().value("configServerUrl").toString();
    ASSERT_TRUE(business.startsWith("http://127.0.0.1:")) << business.toStdString();

    // Two lines in one write, the second split over two.
    stack.write("fault /time error500 1\nfault /ti");
    // QProcess may hand both writes over together, so the split is not certain to reach the
    // program as two reads. The answers must be the same either way, because the program acts on
    // whole lines and keeps an unfinished rest.
    stack.write("me boom\n");
    // Both answers are matched as one text, which also fixes their order. The refused line leaves
    // the fault of the first in place, so one request fails and the next succeeds.
    ASSERT_TRUE(waitFor("command ok\ncommand error: unknown fault: boom\n")) << printed.constData();
    EXPECT_EQ(get(business + "time").status, 500);
    EXPECT_EQ(get(business + "time").status, 200);

    stack.terminate();
    EXPECT_TRUE(stack.waitForFinished(30000));
}

// Actions for the signalling server: a restart answered once it is over, a bad line and an action
// the server does not know refused; the server serves again after the restart.
TEST_F(LocalStackProgram, TakesSignallingActionsOnItsInput)
{
    QProcess stack;
    stack.start(program(), arguments() << "--commands");
    QByteArray printed;
    const auto waitFor = [&](const QByteArray &text) { return readUntil(stack, printed, text); };
    ASSERT_TRUE(waitFor("ready\n")) << stack.readAllStandardError().constData();
    const QRegularExpressionMatch signalling = QRegularExpression("signalling +http://127.0.0.1:(\\d+)").match(printed);
    ASSERT_TRUE(signalling.hasMatch()) << printed.constData();
    // Taken before the restart and used again after it, so the server has to come back on the same
    // port.
    const quint16 port = quint16(signalling.captured(1).toUInt());

    // The restart's answer comes after the other two, which the stack answers meanwhile.
    stack.write("signalling {\"action\":\"restart\",\"downMs\":1500}\nsignalling {\"action\"\n"
                "signalling {\"action\":\"boom\"}\n");
    // Of the three actions the restart alone can succeed, so this text marks its end.
    ASSERT_TRUE(waitFor("command ok\n")) << printed.constData();
    const QString answers = QString::fromUtf8(printed.mid(printed.indexOf("ready\n")));
    // Demands the order: the malformed line, refused at once on the main thread, then the unknown
    // action, then the restart. The [^c]* before "command ok" lets no other "command" line stand
    // between the last two.
    EXPECT_TRUE(answers.contains(QRegularExpression("command error: the action is no JSON object[^\n]*\n"
                                                    "command error: the signalling server refused[^\n]*unknown action boom"
                                                    "[^\n]*\n[^c]*command ok\n")))
        << answers.toStdString();
    EXPECT_TRUE(upgradesToWebSocket(port));

    stack.terminate();
    EXPECT_TRUE(stack.waitForFinished(30000));
}

} // namespace

// With --legacy: the launcher's and the legacy client's settings name the servers it started,
// the environment file carries the web client's transport, the demo teacher's login answers on
// the web port, and "legacy push-list" is taken (refused without --legacy).
TEST_F(LocalStackProgram, StartsTheLegacyServersWritesTheirSettingsAndTakesThePushCommand)
{
    // The legacy servers have a requirement of their own besides the one SetUp checks, so this
    // test can be skipped where the others run.
    QString why;
    if (!qortest::LegacyClassroomServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    QProcess stack;
    stack.start(program(), arguments() << "--commands" << "--legacy" << root.path());
    QByteArray printed;
    const auto waitFor = [&](const QByteArray &text) { return readUntil(stack, printed, text); };
    ASSERT_TRUE(waitFor("ready\n")) << stack.readAllStandardError().constData();
    const QHash<QString, QString> env = qortest::LocalStack::readEnvironmentFile(envPath());
    EXPECT_TRUE(env.value("QOR_WINHTTP_HOSTS").contains("beta.rodaduri.com=127.0.0.1"));
    // The variable holds a path, and the file must be there while the stack runs, not just be
    // named.
    EXPECT_TRUE(QFile::exists(env.value("QOR_WINHTTP_CA_FILE")));
    const QString webPort = env.value("QOR_WINHTTP_HTTP_PORT");
    ASSERT_GT(webPort.toInt(), 0);

    const QString corvina = QString::fromLatin1(qortest::readFile(root.filePath("Corvina.ini")));
    const QString tessaly = QString::fromLatin1(qortest::readFile(root.filePath("Tessaly.ini")));
    // Matches the section exactly, CRLF line ends and key order included, and captures the gate's
    // port. The launcher's settings and the printed address are then held against that same port.
    const QRegularExpression gate("\\[GateServer\\]\r\nid=1\r\nip=127\\.0\\.0\\.1\r\nport=(\\d+)");
    const QRegularExpressionMatch match = gate.match(tessaly);
    // Without a match the captured port would be empty and the comparisons below would mean
    // nothing.
    ASSERT_TRUE(match.hasMatch()) << tessaly.toStdString();
    EXPECT_TRUE(corvina.contains("[liveserver]\r\nip=127.0.0.1\r\nport=" + match.captured(1) + "\r\n")) << corvina.toStdString();
    EXPECT_TRUE(corvina.contains("webSiteBeta=beta.rodaduri.com\r\n"));
    EXPECT_TRUE(printed.contains("legacy gate      127.0.0.1:" + match.captured(1).toLatin1()));

    const auto login = get("http://127.0.0.1:" + webPort + "/login.do?j_username=teacher&j_password=x&src=android");
    EXPECT_EQ(login.status, 200);
    EXPECT_TRUE(login.body.contains("\"username\":\"teacher\"")) << login.body.constData();
    // An unknown user is refused in the body, so that is what is checked, not the HTTP status.
    EXPECT_TRUE(get("http://127.0.0.1:" + webPort + "/login.do?j_username=nobody&j_password=x").body.contains("\"success\":false"));

    // The main client's room is the main demo's small class, whose teacher the launcher names
    // (role type 1) and whose business server takes the launcher's token from him, also in the
    // teacher's own launch address.
    const QJsonArray courses = QJsonDocument::fromJson(get("http://127.0.0.1:" + webPort + "/ajax/live/client/myList?userName=teacher").body)
                                   .object().value("result").toObject().value("list").toArray();
    QJsonObject mainRoom;
    for (const QJsonValue &c : courses)
        mainRoom = c.toObject().value("roomType").toInt() == 7 ? c.toObject() : mainRoom;
    // Stops here when no course has room type 7; the lookups below would otherwise read defaults
    // from an empty object.
    ASSERT_FALSE(mainRoom.isEmpty());
    EXPECT_EQ(mainRoom.value("roleType").toInt(), 1);
    EXPECT_EQ(mainRoom.value("teacherId").toInt(), 1001);
    EXPECT_EQ(mainRoom.value("children").toObject().value("list").toArray().at(0).toObject().value("classTimeId").toInt(), 5002);
    const QString token = qortest::LegacyStack::mainClientToken();
    const QString business = settings().value("configServerUrl").toString();
    const Reply member = get(business + QStringLiteral("signalling/member?uid=1001&token=") + token);
    EXPECT_EQ(member.status, 200) << member.body.constData();
    EXPECT_EQ(QJsonDocument::fromJson(member.body).object().value("data").toObject().value("rooms").toObject().value("5002").toString(), "teacher");
    // The program's setToken replaced the teacher's token, so the one from the demo data, valid in
    // a stack without --legacy, is refused now.
    EXPECT_EQ(get(business + QStringLiteral("signalling/member?uid=1001&token=demo-teacher-token")).status, 401);
    // Holds because the program sets the token before it builds the launch addresses; the other
    // way round the file would carry the replaced one.
    EXPECT_TRUE(env.value("QOR_LOCAL_STACK_LAUNCH_TEACHER").contains(token));

    stack.write("legacy push-list\n");
    // The answer says that the legacy servers run and the push was asked for. No launcher is
    // connected in this test, so the delivery is not covered.
    EXPECT_TRUE(waitFor("command ok\n")) << printed.constData();
    stack.terminate();
    EXPECT_TRUE(stack.waitForFinished(30000));
}
