// The student's AI courseware page: the teacher's read-along start and end reach the page and
// the evaluation intact, the video moves to the moment, and the score goes to the interaction
// service with the moment's id and the student's token.
#include "adapter/docadapter/webaiadapter/WebAiAdapter.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"

#include "TestHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebPage>
#include <QWebView>

namespace {

// Runs the adapter against a real page, a session whose commands are emitted by hand, and a local
// HTTP server in place of the interaction service.
class WebAiTest : public sessiontest::SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Joined as a student with the id "s1", which the score report must carry.
        joinClass(QStringLiteral("student"), QStringLiteral("s1"));
        ASSERT_TRUE(records.start());
        records.route(QStringLiteral("/api/interaction/record"),
                      qortest::TestHttpServer::Response::ok("{\"status\":1}", "application/json"));
        // The fixture's local server takes the test service's place; that address is the one used
        // as long as the environment is not "online".
        context()->setConfigValue(QStringLiteral("interactionTestServerUrl"), records.url(QString()));
        frame.resize(640, 360);
        // Made after the class is joined, because the constructor connects to the session that is
        // there at that moment.
        adapter = std::make_unique<WebAiAdapter>(QStringLiteral("aidocId"), &frame);
        // The page's read-along object records what it was given.
        adapter->eval(QStringLiteral("window.voiceFollow = {start: function (a) { window.got = a.word + '|' + "
                                     "a.duration; }, stop: function () { window.stopped = true; }};"));
    }
    void TearDown() override
    {
        // The adapter goes first, while the session it is connected to and the frame that holds
        // its view still exist.
        adapter.reset();
        SessionFixture::TearDown();
    }
    // Emits the session's own signal, so a command takes the same way through the adapter's
    // connection as one from the class.
    void command(const QJsonObject &object, const QString &sender = QStringLiteral("t1"))
    {
        emit session->signal_onRecievedOnlineReadCmd(QString::fromUtf8(QJsonDocument(object).toJson()),
                                                     QStringLiteral("1.0"), sender);
    }
    // n is the total number of reports since the test began, not the number of new ones, so a
    // second report is awaited with 2. The body returned is that of the latest request.
    QJsonObject reported(int n)
    {
        EXPECT_TRUE(qortest::waitUntil([&] { return records.requestCount("/api/interaction/record") >= n; }, 20000));
        return QJsonDocument::fromJson(records.requests().last().body).object();
    }

    qortest::TestHttpServer records;
    QWidget frame;
    std::unique_ptr<WebAiAdapter> adapter;
};

TEST_F(WebAiTest, AStartShowsTheWordIntactAndMovesTheVideoToTheMoment)
{
    QSignalSpy slider(adapter.get(), &WebAiAdapter::signal_updateAISlider);
    // Holds both kinds of quotes, a backslash and a tail that would close the script's string and
    // run a call of its own if the word went in unescaped.
    const QString word = QStringLiteral("it's a \\ \"quote\"');alert(1);//");
    // "time" comes as a string and "begin" as a number, so both forms a field may take are read.
    command({{"cmd", "start"}, {"id", "5"}, {"args", QJsonObject{{"content", word}, {"time", "2500"}, {"begin", 12000}}}});
    EXPECT_EQ(adapter->eval(QStringLiteral("window.got")).toString(), word + QStringLiteral("|2500"));
    ASSERT_EQ(slider.count(), 1);
    EXPECT_EQ(slider.first().first().toInt(), 12000);
    // A "begin" of 0 and, in the next command, none at all: both read as 0 and must not move the
    // video.
    command({{"cmd", "start"}, {"id", "6"}, {"args", QJsonObject{{"content", "x"}, {"time", "100"}, {"begin", 0}}}});
    command({{"cmd", "start"}, {"id", "7"}, {"args", QJsonObject{{"content", "y"}, {"time", "100"}}}});
    EXPECT_EQ(slider.count(), 1) << "no moment to move to";
    // Reading the parameters back as JSON must give the very same word, which shows that it
    // neither broke the object nor added keys to it.
    EXPECT_EQ(QJsonDocument::fromJson(WebAiAdapter::evalParameters(word).toUtf8()).object().value("RefText").toString(),
              word);
    EXPECT_EQ(WebAiAdapter::evalParameters("a\"b"), "{\"Cloud\":false, \"Eval\":true, \"EvalType\":1, \"RefText\":\"a\\\"b\"}");
}

TEST_F(WebAiTest, TheScoreCarriesTheIdOfTheLastEndAndTheStudentsToken)
{
    // The slot is called directly, as the evaluator's signal would do, so no speech is needed.
    adapter->slot_onEvalResult(QStringLiteral("{\"total_score\": 70}"));
    QJsonObject body = reported(1);
    EXPECT_EQ(body.value("interaction_id").toInt(), 0) << "no end yet";
    EXPECT_EQ(body.value("score").toInt(), 70);
    EXPECT_EQ(body.value("student_id").toString(), QStringLiteral("s1"));
    EXPECT_EQ(body.value("type").toInt(), 1);

    // The id comes as the string "57" and must be kept and reported as a number.
    command({{"cmd", "end"}, {"id", "57"}, {"args", QJsonObject{{"content", "x"}, {"time", "100"}}}});
    EXPECT_TRUE(adapter->eval(QStringLiteral("window.stopped")).toBool());
    EXPECT_EQ(adapter->interactionId(), 57);
    // A result that cannot be read still sends a report, with the score 0 and the id kept from the
    // last end.
    adapter->slot_onEvalResult(QStringLiteral("not json"));
    body = reported(2);
    EXPECT_EQ(body.value("interaction_id").toInt(), 57);
    EXPECT_EQ(body.value("score").toInt(), 0);
    EXPECT_EQ(records.requests().last().header("Authorization"), QByteArray("tok"));
    EXPECT_EQ(records.requests().last().header("Content-Type"), QByteArray("application/json"));
}

TEST_F(WebAiTest, TheEnvironmentChoosesTheProductionOrTheTestService)
{
    context()->setConfigValue(QStringLiteral("interactionServerUrl"), QStringLiteral("https://production"));
    context()->setConfigValue(QStringLiteral("interactionTestServerUrl"), QStringLiteral("http://testing"));
    const struct
    {
        const char *environment;
        const char *address;
    } cases[] = {{"online", "https://production"}, {"test", "http://testing"}, {"develop", "http://testing"},
                 {"", "http://testing"}};
    // Only "online" chooses the production address; an empty environment counts as a test one.
    for (const auto &c : cases) {
        context()->setConfigValue(QStringLiteral("evniornment"), QString::fromLatin1(c.environment));
        EXPECT_EQ(context()->interactionServiceUrl(), QString::fromLatin1(c.address)) << c.environment;
    }
}

TEST_F(WebAiTest, ThePageTakesTheSmallerAndTheViewTheLargerSize)
{
    QWidget parent;
    parent.resize(640, 360);
    WebAiAdapter page(QStringLiteral("aidocId"), &parent);
    // Larger than the parent in both directions, so the smaller size is the parent's 640x360 and
    // the larger the view's own 700x500.
    page.webView()->setFixedSize(700, 500);
    page.updateLayout(false);
    // Read from the engine's own page, to see that the size went through the wrapper to it.
    EXPECT_EQ(qobject_cast<QWebView *>(page.webView()->engineView())->page()->viewportSize(), QSize(640, 360));
    EXPECT_EQ(page.webView()->size(), QSize(700, 500));
    EXPECT_EQ(page.getDocType(), 9);
    page.close();
    // Null straight after close(), although the view itself is deleted only later by the event
    // loop.
    EXPECT_EQ(page.webView(), nullptr);
    EXPECT_TRUE(page.eval(QStringLiteral("1")).isNull()) << "no page, no script";
}

} // namespace
