// The business server's replacements as lines of text: what each line makes the server answer,
// which lines are refused, and the local stack program taking them on its standard input.
#include "BusinessServer.h"
#include "SignallingServer.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A request that got no HTTP answer leaves status at 0, because the missing attribute converts to
// 0, so it matches none of the codes expected below.
struct Reply
{
    int status = 0;
    QByteArray body;
};

// Blocks the test but keeps this thread's events running in a local loop until the reply is
// finished.
Reply get(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Caps the wait at ten seconds, so a server that stays silent fails the test's comparisons
    // instead of hanging the run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return r;
}

// What the server said of the line: "ok" or why not.
std::string applied(qortest::BusinessServer &server, const char *line)
{
    const QString why = server.applyCommand(QString::fromUtf8(line));
    return why.isEmpty() ? "ok" : why.toStdString();
}

TEST(BusinessServerCommands, EachLineReplacesTheAnswersItNames)
{
    qortest::BusinessServer server;
    ASSERT_TRUE(server.start());
    const QString time = server.url("/time");

    // The body holds spaces and a '>', so the comparison below also shows that the text after the
    // count reaches the client unsplit.
    EXPECT_EQ(applied(server, R"(reply /time 1 {"status":"error","message":"lesson date > today"})"), "ok");
    Reply r = get(time);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"status":"error","message":"lesson date > today"})");
    // The count ran out: the built-in answer again.
    EXPECT_EQ(get(time).body, "<html>time</html>");

    // A count of 2 covers exactly two requests: 500, 500, then 200 again.
    EXPECT_EQ(applied(server, "fault /time error500 2"), "ok");
    EXPECT_EQ(get(time).status, 500);
    EXPECT_EQ(get(time).status, 500);
    EXPECT_EQ(get(time).status, 200);

    // Without a count the fault does not wear off: two requests in a row see it, and it takes
    // "clear" to end it.
    EXPECT_EQ(applied(server, "fault /time nonjson"), "ok");
    EXPECT_EQ(get(time).body, "<html><body>Bad Gateway</body></html>");
    EXPECT_EQ(get(time).body, "<html><body>Bad Gateway</body></html>");
    EXPECT_EQ(applied(server, "clear"), "ok");
    EXPECT_EQ(get(time).body, "<html>time</html>");

    // The count comes before the delay. Only the body is checked here, not the time the answer
    // took.
    EXPECT_EQ(applied(server, "fault /time delay 1 50"), "ok");
    EXPECT_EQ(get(time).body, "<html>time</html>");
}

TEST(BusinessServerCommands, MalformedLinesAreRefusedAndChangeNothing)
{
    qortest::BusinessServer server;
    ASSERT_TRUE(server.start());
    // The lines fail at different depths: no command, missing or surplus words, a path without its
    // slash, an unknown fault, a bad count or delay, a body that is not JSON.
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
    // Several refused lines had a valid path and fault before the bad part, such as "fault /time
    // error500 x". The built-in answer shows that none of them was half applied.
    const Reply r = get(server.url("/time"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "<html>time</html>");
}

TEST(BusinessServerCommands, TheStackProgramTakesThemOnItsInput)
{
    QString why;
    if (!qortest::SignallingServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess stack;
    stack.start(qortest::binDir() + "/qor-local-stack", {"--commands"});
    QByteArray printed;
    // Gathers output across calls, so text printed earlier still counts. An exit of the program
    // ends the wait early, and the second check then tells a found text from a dead process.
    const auto waitFor = [&](const QByteArray &text) {
        return qortest::waitUntil(
            [&] {
                printed += stack.readAllStandardOutput();
                return printed.contains(text) || stack.state() == QProcess::NotRunning;
            },
            60000) &&
               printed.contains(text);
    };
    ASSERT_TRUE(waitFor("ready\n")) << stack.readAllStandardError().constData();
    QString business;
    for (const QByteArray &line : printed.split('\n')) {
        if (line.startsWith("business server"))
            business = QString::fromUtf8(line.simplified().split(' ').last());
    }
    ASSERT_TRUE(business.startsWith("http://127.0.0.1:")) << printed.constData();

    // Two lines in one write, the second split over two.
    stack.write("fault /time error500 1\nfault /ti");
    stack.write("me boom\n");
    // The name "boom" in the error shows that "/ti" and "me boom" were joined into one line before
    // it was read.
    ASSERT_TRUE(waitFor("command ok\ncommand error: unknown fault: boom\n")) << printed.constData();
    // The printed address has to end in a slash, since the path is appended to it directly.
    EXPECT_EQ(get(business + "time").status, 500);
    EXPECT_EQ(get(business + "time").status, 200);

    stack.terminate();
    EXPECT_TRUE(stack.waitForFinished(30000));
}

} // namespace
