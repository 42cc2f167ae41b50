// The online-test page bridge with a real test page: the test calls reach the session and the
// page's callbacks receive what other clients sent, only as data; the red packets are handed
// out, reported and shown in the page.
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"

#include <QJsonArray>

using namespace browsertest;

namespace {

// Each test signs in through the session fixture, then lets openPage() wire a WebOnlineTest, the
// adapter and a browser view together. Calls made by the page or directly on the adapter end up as
// messages in sent, and signals and reports raised on test travel the other way into the page,
// whose log the tests read back. The class has to be joined before the page is opened.
class OnlineTestBridgeTest : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    // The views go first because the adapter they keep was built on the raw pointer test.get();
    // resetting test earlier would leave it dangling. The session goes last.
    void TearDown() override
    {
        // Direct children only: deleting a view also deletes the views nested in it, so a
        // recursive list would hold pointers that are already gone.
        qDeleteAll(window.findChildren<CefWebView *>(QString(), Qt::FindDirectChildrenOnly));
        test.reset();
        SessionFixture::TearDown();
    }

    // The test page in a view served by the online-test bridge.
    CefWebView *openPage()
    {
        // This replaces the object an earlier adapter was built on, so a test calls openPage()
        // once.
        test = std::make_unique<WebOnlineTest>();
        auto *view = new CefWebView(&window);
        view->resize(320, 200);
        window.show();
        adapter = new CefWebOnlineTestAdapter(test.get(), view, QStringLiteral("webAdapter"));
        // The bridge is set up before the load, so the page can find it under the name webAdapter
        // that the scripts below use.
        view->setup(adapter);
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(loadAndWait(view, pages->url("/onlinetest/test.html")));
        return view;
    }

    // Adds a student record for each id and marks its state online; the red packet shares are
    // counted over these.
    void onlineStudents(const QStringList &ids)
    {
        for (const QString &id : ids) {
            UserManager::instance()->addUser(contexttest::userJson(id, QStringLiteral("student")));
            UserManager::instance()->getOrCreateUserState(id)->setOnline(true);
        }
    }

    // The command object inside the newest message. With nothing sent it is an empty object, so a
    // comparison fails normally instead of last() being called on an empty list.
    QJsonObject lastCommand() const
    {
        return sent.isEmpty() ? QJsonObject() : sessiontest::object(sent.last().message).value("command").toObject();
    }

    // Members are destroyed in reverse order, which would take test before the window and its
    // views; TearDown() therefore releases them by hand.
    QWidget window;
    std::unique_ptr<WebOnlineTest> test;
    CefWebOnlineTestAdapter *adapter = nullptr; // kept by the view
};

TEST_F(OnlineTestBridgeTest, TheTeachersPageStartsATestAndReceivesTheAnswersAsData)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    CefWebView *view = openPage();
    // Drops whatever joining and starting the class sent, so that the size of 1 below counts the
    // start command alone.
    sent.clear();
    view->executeJavaScript(QStringLiteral(
        "webAdapter.startOnlineTest(JSON.stringify({tid: 'q1', type: 'single', interactionId: 0}), 'onTest');"));
    ASSERT_TRUE(waitForLog(view, 1));
    const QJsonArray started = pageLog(view).at(0).toArray();
    EXPECT_EQ(started.at(0), "test");
    // The page gets the id as a number while the command carries the same id as text, hence the
    // conversion below.
    const int id = started.at(1).toInt();
    EXPECT_EQ(started.at(2).toObject(), (QJsonObject{{"notify", "started"}}));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(lastCommand().value("cmd"), "start");
    EXPECT_EQ(lastCommand().value("id"), QString::number(id));

    // A student's answer reaches the page as an object; a text that is no JSON as a string.
    emit test->onSignal_Callback(id, QStringLiteral("onTest"), QStringLiteral(R"({"qid":"q1","qoption":"x"})"));
    // Pasted raw into a script, this text would end the string literal and call log(). It has to
    // arrive character for character as entry 2.
    emit test->onSignal_Callback(id, QStringLiteral("onTest"), QStringLiteral("'); log(['injected']); ('"));
    // A name that is no function name is never run.
    emit test->onSignal_Callback(id, QStringLiteral("log(['injected']);onTest"), QStringLiteral("{}"));
    // A lone JSON value arrives as that value; two values side by side are no JSON.
    emit test->onSignal_Callback(id, QStringLiteral("onTest"), QStringLiteral("\"last\""));
    // The blanks around the number are legal JSON, so the page gets the number 42 and not a
    // string.
    emit test->onSignal_Callback(id, QStringLiteral("onTest"), QStringLiteral(" 42 "));
    // Set between brackets this would read [1],[2], which is balanced but still two arrays, so it
    // has to stay a string.
    emit test->onSignal_Callback(id, QStringLiteral("onTest"), QStringLiteral("1],[2"));
    ASSERT_TRUE(waitForLog(view, 6));
    const QJsonArray log = pageLog(view);
    // One entry from the start and five from the six signals. The signal with the bad name came
    // before the last three, so a call made for it would show up as an extra entry here.
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log.at(1).toArray().at(2).toObject(), (QJsonObject{{"qid", "q1"}, {"qoption", "x"}}));
    EXPECT_EQ(log.at(2).toArray().at(2).toString(), QStringLiteral("'); log(['injected']); ('"));
    EXPECT_EQ(log.at(3).toArray().at(2), QJsonValue(QStringLiteral("last")));
    EXPECT_EQ(log.at(4).toArray().at(2), QJsonValue(42));
    EXPECT_EQ(log.at(5).toArray().at(2), QJsonValue(QStringLiteral("1],[2")));

    // The page asks for another address: the hosting window builds a new view for it.
    QSignalSpy newPage(adapter, &CefWebAdapter::signal_loadNewPage);
    // The signal is counted at once, without waiting, so load() has to emit it before it returns.
    adapter->load(QStringLiteral("https://quiz.example.test/next"));
    ASSERT_EQ(newPage.count(), 1);
    EXPECT_EQ(newPage.at(0).at(0).toString(), QStringLiteral("https://quiz.example.test/next"));
}

TEST_F(OnlineTestBridgeTest, RedPacketsAreSharedAmongTheOnlineStudents)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    CefWebView *view = openPage();
    // The count comes back to the page as text, and the signed-in teacher is not part of it.
    EXPECT_EQ(evalValue(view, QStringLiteral("webAdapter.GetOnlineStudentCount()")).toString(), QStringLiteral("0"));
    sent.clear();
    // Nobody online: nothing goes out.
    adapter->StartNormalRedPacket(QStringLiteral(R"({"packetType":"avg","totalScore":10,"bgName":"gold"})"));
    EXPECT_TRUE(sent.isEmpty());

    onlineStudents({"s1", "s2", "s3"});
    adapter->StartNormalRedPacket(QStringLiteral(R"({"packetType":"avg","totalScore":10,"bgName":"gold","interactionId":9})"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sessiontest::object(sent.last().message).value("api"), "redPacket");
    QJsonObject args = lastCommand().value("args").toObject();
    EXPECT_EQ(lastCommand().value("cmd"), "startRP");
    // The request said 9, yet the command carries 0: the page's interactionId is not passed on.
    EXPECT_EQ(args.value("interactionId").toInt(), 0);
    EXPECT_EQ(args.value("actorId"), "t1");
    // The page's bgName travels as toast.
    EXPECT_EQ(args.value("toast"), "gold");
    const QJsonArray shares = args.value("studentDiamondList").toArray();
    ASSERT_EQ(shares.size(), 3);
    // The average is a whole number: 10 diamonds for 3 students give 3 each, 9 in all, and the
    // remaining one is not handed out.
    for (const QJsonValue &share : shares)
        EXPECT_EQ(share.toObject().value("diamond").toInt(), 3);

    // Random shares add up to the total; a total below the count gives no shares.
    adapter->StartNormalRedPacket(QStringLiteral(R"({"packetType":"random","totalScore":20})"));
    int sum = 0;
    for (const QJsonValue &share : lastCommand().value("args").toObject().value("studentDiamondList").toArray()) {
        // Every student gets at least one diamond, however the 20 are split.
        EXPECT_GT(share.toObject().value("diamond").toInt(), 0);
        sum += share.toObject().value("diamond").toInt();
    }
    EXPECT_EQ(sum, 20);
    // The capture has to exist before the call whose log line it should catch.
    qortest::LogCapture capture;
    adapter->StartNormalRedPacket(QStringLiteral(R"({"packetType":"random","totalScore":2})"));
    EXPECT_TRUE(capture.contains(QStringLiteral("calculate red packet fail!")));
    // Two diamonds cannot give three students one each. The previous command held shares adding up
    // to 20, so an empty list also shows that a new command went out.
    EXPECT_TRUE(lastCommand().value("args").toObject().value("studentDiamondList").toArray().isEmpty());

    // A student's report reaches the report callback; an empty result calls it without argument.
    test->onReceivedRedReport(QStringLiteral("onRP"), QStringLiteral(R"({"userName":"A","score":"3"})"));
    test->onReceivedRedReport(QStringLiteral("onRP"), QString());
    ASSERT_TRUE(waitForLog(view, 2));
    // The report arrives parsed, but its values keep their types: the score stays the string "3".
    EXPECT_EQ(pageLog(view).at(0).toArray(), (QJsonArray{"rp", QJsonObject{{"userName", "A"}, {"score", "3"}}}));
    EXPECT_EQ(pageLog(view).at(1).toArray(), QJsonArray{"rp"});

    adapter->StopNormalRedPacket(QStringLiteral("{}"));
    // The whole object is compared, so an additional key fails too. The request was empty, so type
    // is empty, while mode and actorId are filled in without it.
    EXPECT_EQ(lastCommand(), (QJsonObject{{"cmd", "closeRP"},
                                          {"args", QJsonObject{{"mode", 2}, {"actorId", "t1"}, {"interactionId", 0}, {"type", ""}}}}));
}

TEST_F(OnlineTestBridgeTest, TheStudentsPageShowsThePacketAndReportsTheSnatchToTheTeacher)
{
    joinClass("student", "s1");
    session->classStarted(true);
    CefWebView *view = openPage();
    adapter->setRedPacketParam(QStringLiteral(
        R"({"cmd":"startInteraction","data":{"interactionName":"rp","interactionId":"7","diamondNum":4,"studentName":"A","mode":2,"type":"avg"}})"));
    adapter->setRedPacketParam(QStringLiteral(R"({"cmd":"stopInteraction","data":{"interactionName":"rp","interactionId":12}})"));
    adapter->setRedPacketParam(QStringLiteral(R"({"cmd":"other"})"));
    ASSERT_TRUE(waitForLog(view, 2));
    const QJsonArray log = pageLog(view);
    // The interactionId was sent as the string "7" and is read here as a number; a string would
    // make toInt() return 0.
    EXPECT_EQ(log.at(0).toArray().at(1).toObject().value("interactionId").toInt(), 7);
    EXPECT_EQ(log.at(0).toArray().at(1).toObject().value("diamondNum").toInt(), 4);
    // For the stop it is the other way round: the number 12 reaches the page as the string "12".
    EXPECT_EQ(log.at(1).toArray(), (QJsonArray{"stopInteraction", QJsonObject{{"interactionName", "rp"}, {"interactionId", "12"}}}));

    sent.clear();
    adapter->SnatchRedPacket(QStringLiteral(R"({"interactionId":0,"studentAvatarUrl":"http://a/1.png","diamondNum":4,"type":"avg","mode":2})"));
    ASSERT_EQ(sent.size(), 1);
    // The report is addressed to the teacher of the class, not broadcast; the page's request names
    // no receiver.
    EXPECT_EQ(sent.at(0).target, QStringLiteral("t1"));
    EXPECT_EQ(lastCommand().value("targetid"), "t1");
    // The student's id and name come from the signed-in user, as the request holds neither. The
    // request's studentAvatarUrl becomes userImg and its diamondNum of 4 becomes the score.
    EXPECT_EQ(lastCommand().value("args").toObject(),
              (QJsonObject{{"mode", 2}, {"interactionId", 0}, {"type", "avg"}, {"studentId", "s1"},
                           {"userName", "Name s1"}, {"userImg", "http://a/1.png"}, {"score", 4}}));
}

} // namespace
