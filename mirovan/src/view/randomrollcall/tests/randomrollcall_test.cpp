// The random roll call with its test page: the teacher's page gets the class and its picks go
// to the class, a student's page shows the teacher's picks (held until the page is ready), and
// only the teacher's commands and online students count.
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "model/serialization/StateLocalSaver.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "modules/randomrollcall/RandomRollCallMessage.h"
#include "utils/uisettings/UISettings.h"
#include "view/randomrollcall/RandomRollCallView.h"
#include "view/webtools/ClassWebTools.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QSignalSpy>

using namespace browsertest;
using tooltest::gone;

namespace {

// Builds the text of a start command with the pick and its list nested in "command". The actorId
// stays "t1" whoever is meant to have sent it, so a test that wants another sender has to name
// that one in the second argument of receive().
QString startMessage(const QString &id, const QJsonArray &list)
{
    return contexttest::jsonText(
        {{"api", "randomrollcall"}, {"actorId", "t1"}, {"version", "1.0"},
         {"command", QJsonObject {{"cmd", "start"}, {"needAck", 0}, {"rollcallid", id}, {"studentlist", list}}}});
}

class RandomRollCallTest : public tooltest::ToolPageTest
{
protected:
    // The dialog goes before the board, and both go before the base fixture ends what they were
    // using. The QPointers turn null when their object has already been destroyed, so deleting
    // here is harmless after a test in which the dialog closed itself.
    void TearDown() override
    {
        delete view.data();
        delete board.data();
        ToolPageTest::TearDown();
    }

    QPointer<RandomRollCallView> view;
    QPointer<QWidget> board;
};

// Follows one roll call on the teacher's side from loading to closing. The later checks depend on
// the earlier steps: the sent commands and the marks are counted over the whole test, so an extra
// pick or mark added in the middle shifts the indexes below.
TEST_F(RandomRollCallTest, TheTeachersPageGetsTheClassAndItsPicksGoToTheClass)
{
    joinClass("teacher", "t1");
    startLocalStore();
    // The second argument decides the supportRollCall flag checked below: 3 gives true for "11", 2
    // gives false for "12".
    addOnlineStudent("11", 3);
    addOnlineStudent("12", 2);
    // Known to the user manager but never put online, so "13" must be missing from the count and
    // the list and cannot be picked.
    UserManager::instance()->addOrUpdateUser("13", "Offline", "student", QString(), QString());
    context()->setConfigValue("randomRollCall", pages->url("/tools/rollcall.html"));
    auto rollCall = std::make_shared<RandomRollCallImSession>();
    view = new RandomRollCallView(nullptr);
    view->setImSession(rollCall);
    // The spy has to exist before the first pick, because the mark at index 0 is part of what is
    // checked.
    QSignalSpy marks(view.data(), &RandomRollCallView::signal_showStudentFrame);
    view->loadPage(0);
    EXPECT_TRUE(view->pageUrl().endsWith("/tools/rollcall.html#testTeacher"));
    view->show();
    ASSERT_TRUE(qortest::waitUntil([&] { return view->isPageLoaded(); }, 20000));

    const QJsonObject info = pageJson(view->webView(), "window.classInfo");
    EXPECT_EQ(info.value("onlineStudentNum"), 2);
    EXPECT_EQ(info.value("lessonId").toString(), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(info.value("insId"), "7");
    EXPECT_EQ(info.value("token"), "tok");
    EXPECT_EQ(info.value("LastCheckedId"), "");
    QJsonArray students = info.value("studentList").toArray();
    ASSERT_EQ(students.size(), 2);
    QMap<QString, bool> support;
    for (const QJsonValue &s : students)
        support.insert(s.toObject().value("studentId").toString(), s.toObject().value("supportRollCall").toBool());
    EXPECT_EQ(support, (QMap<QString, bool> {{"11", true}, {"12", false}}));

    // A pick that is not an online student goes nowhere; the next real one does.
    view->webView()->executeJavaScript("pick('13'); pick('12');");
    ASSERT_TRUE(waitForSent("randomrollcall", 1));
    const QJsonObject command = sentOf("randomrollcall").first().value("command").toObject();
    EXPECT_EQ(command.value("cmd"), "start");
    EXPECT_EQ(command.value("rollcallid"), "12");
    // The class receives the same list the page was given, in the same order, since the arrays are
    // compared whole.
    EXPECT_EQ(command.value("studentlist").toArray(), students);
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("RandomRollCallLastStudentID"), "12");
    view->webView()->executeJavaScript("end();");
    ASSERT_TRUE(qortest::waitUntil([&] { return marks.size() >= 2; }));
    // A new pick first takes away the mark of the previous student. Nobody was picked before, so
    // that first signal carries an empty id; the second shows the mark for "12".
    EXPECT_EQ(marks.at(0), (QVariantList {QString(), false}));
    EXPECT_EQ(marks.at(1), (QVariantList {"12", true}));

    // Joins and leaves reach the page; an id that is not a number arrives as a string.
    view->updateStudentStatus("14", true);
    // The quotes and brackets would end a string literal if they were pasted into a script as they
    // are. The log entry below shows that the page gets the id back as one unchanged value.
    view->updateStudentStatus("x\");alert(1);(\"", false);
    ASSERT_TRUE(waitForLog(view->webView(), 2));
    const QJsonArray log = pageLog(view->webView());
    // "14" reaches the page as the number 14, and joined or left as 1 or 0.
    EXPECT_EQ(log.at(0).toArray(), (QJsonArray {"status", 14, 1}));
    EXPECT_EQ(log.at(1).toArray(), (QJsonArray {"status", "x\");alert(1);(\"", 0}));

    // Closing removes the mark, tells the class and closes after the browser.
    view->webView()->executeJavaScript("closeTool();");
    ASSERT_TRUE(qortest::waitUntil([&] { return view->webView()->isClosing() && !view->isVisible(); }, 20000));
    // Two in total, the start for "12" and the close, which also proves that neither the refused
    // pick nor end() sent a command of its own.
    ASSERT_EQ(sentOf("randomrollcall").size(), 2);
    EXPECT_EQ(sentOf("randomrollcall").at(1).value("command").toObject().value("cmd"), "close");
    EXPECT_EQ(marks.last(), (QVariantList {"12", false}));
}

// Goes through ClassWebTools instead of creating the dialog directly, so it also covers that a
// received start opens the dialog. All three commands are delivered before the page can have
// reported itself ready.
TEST_F(RandomRollCallTest, AStudentSeesTheTeachersLastPickOnceThePageIsReady)
{
    joinClass("student", "s1");
    context()->setConfigValue("randomRollCall", pages->url("/tools/rollcall.html"));
    board = new QWidget;
    board->resize(800, 600);
    board->show();
    auto *tools = new ClassWebTools(board);
    const QJsonArray list {QJsonObject {{"studentId", "s1"}}, QJsonObject {{"studentId", "s2"}}};
    // A student's command changes nothing; the teacher's two picks before the page is ready show
    // only the second.
    receive(startMessage("s9", list), "s2");
    receive(startMessage("s1", list), "t1");
    receive(startMessage("s2", list), "t1");
    // The dialog may appear some time after receive() returns, so wait for the pointer before
    // using it.
    ASSERT_TRUE(qortest::waitUntil([&] { return tools->rollCallView() != nullptr; }));
    view = tools->rollCallView();
    ASSERT_TRUE(qortest::waitUntil([&] { return view->isPageLoaded(); }, 20000));
    EXPECT_TRUE(view->pageUrl().endsWith("/tools/rollcall.html"));
    ASSERT_TRUE(waitForLog(view->webView(), 1));
    // Called directly in place of a real reconnection. It also serves as an end marker in the
    // page's log: whatever was delivered before it must stand in front of it.
    view->slot_streamLogInSuccess();
    ASSERT_TRUE(waitForLog(view->webView(), 2));
    const QJsonArray log = pageLog(view->webView());
    // The page gets the picked id, the list and the id of this client's own user, here "s1". With
    // the connect entry directly behind it, the log leaves no room for a second pick, so "s1" was
    // replaced by "s2" and not queued in front of it.
    EXPECT_EQ(log.at(0).toArray(), (QJsonArray {"pick", "s2", list, "s1"}));
    EXPECT_EQ(log.at(1).toArray(), (QJsonArray {"connect", 1}));
    EXPECT_EQ(view->currentStudentId(), "s2");

    // The teacher's close closes the student's dialog; the student sends nothing.
    QSignalSpy marks(tools, &ClassWebTools::signal_showRandomRollCallStudent);
    receive(contexttest::jsonText(
                {{"api", "randomrollcall"}, {"version", "1.0"}, {"command", QJsonObject {{"cmd", "close"}}}}),
            "t1");
    // The student's dialog must be destroyed and not merely hidden, unlike the teacher's one
    // above, which is still read after it has closed.
    ASSERT_TRUE(gone(QPointer<QWidget>(view.data())));
    EXPECT_TRUE(sentOf("randomrollcall").isEmpty());
    ASSERT_TRUE(qortest::waitUntil([&] { return !marks.isEmpty(); }));
    EXPECT_EQ(marks.last(), (QVariantList {"s2", false}));
}

// Covers both ways the close button changes: a failed load shows it, a retry hides it until the
// next failure.
TEST_F(RandomRollCallTest, AFailedPageShowsTheCloseButtonAndItsRetryLoadsThePageAgain)
{
    joinClass("teacher", "t1");
    // The test needs this load to fail, so nothing may answer at this address.
    context()->setConfigValue("randomRollCall", QStringLiteral("http://127.0.0.1:9/rollcall.html"));
    view = new RandomRollCallView(nullptr);
    view->setImSession(std::make_shared<RandomRollCallImSession>());
    QSignalSpy failed(view->webAdapter(), &CefWebAdapter::signal_loadFailed);
    qortest::LogCapture log;
    view->loadPage(0);
    view->show();
    ASSERT_TRUE(failed.wait(20000));
    // Runs slots that are still queued when the failure signal arrives, so that the button has its
    // final state.
    QCoreApplication::processEvents();
    auto *close = view->dragBar()->findChild<QWidget *>("closeWebUIButton");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisibleTo(view));
    // Counted before the retry, so that the check below only has to see the number grow and does
    // not depend on how often the first load was logged.
    const int loads = log.messages().filter("CefWebAdapter::loadFromQurl: http://127.0.0.1:9/rollcall.html").size();
    // The retried load fails again at once and brings the button back, so look at it right after
    // the view's own queued retry has run.
    int closeVisibleAfterRetry = -1;
    QObject::connect(view->webAdapter(), &CefWebAdapter::signal_retry, view.data(),
            [&] { closeVisibleAfterRetry = close->isVisibleTo(view) ? 1 : 0; }, Qt::QueuedConnection);
    view->webAdapter()->retry();
    ASSERT_TRUE(qortest::waitUntil([&] { return closeVisibleAfterRetry != -1; }));
    EXPECT_EQ(closeVisibleAfterRetry, 0);
    EXPECT_GT(log.messages().filter("CefWebAdapter::loadFromQurl: http://127.0.0.1:9/rollcall.html").size(), loads);
    ASSERT_TRUE(qortest::waitUntil([&] { return failed.size() >= 2; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(close->isVisibleTo(view));
}

// The mode passed to loadPage chooses the address, not the role of the user: the mode 1 rows run
// in a teacher's class and still expect the student's address. An empty setting leaves the
// fragment alone, and a mode other than 0 or 1 gives no address at all.
TEST_F(RandomRollCallTest, TheAddressFollowsTheRoleTheLanguageAndTheSetting)
{
    joinClass("teacher", "t1");
    const QString base = QStringLiteral("http://127.0.0.1:9/rollcall.html");
    struct Case {
        int mode;
        const char *language;
        QString setting;
        QString url;
    };
    const Case cases[] = {
        {0, "ch", base, base + "#testTeacher"},
        // The query stands behind the fragment.
        {0, "en", base, base + "#testTeacher?lang=en"},
        {0, "ch", QString(), "#testTeacher"},
        {1, "ch", base, base},
        {1, "en", base, base + "?lang=en"},
        {2, "en", base, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.language + " " + c.setting.toStdString());
        ASSERT_TRUE(context()->setLanguage(QString::fromLatin1(c.language)));
        context()->setConfigValue("randomRollCall", c.setting);
        // A fresh dialog for each row, so no address is left over from the row before. It is never
        // shown, since only the address is compared.
        view = new RandomRollCallView(nullptr);
        view->loadPage(c.mode);
        EXPECT_EQ(view->pageUrl(), c.url);
        delete view.data();
    }
}

// Asks getClassInfo() directly, without a page. The refusal must come before the session is
// touched: the list set beforehand has to be the same afterwards, or a student's client would lose
// the list it received.
TEST_F(RandomRollCallTest, AStudentsClientGivesThePageNoClassInformation)
{
    joinClass("student", "s1");
    addOnlineStudent("s2");
    addOnlineStudent("s3");
    auto rollCall = std::make_shared<RandomRollCallImSession>();
    const QJsonArray kept {QJsonObject {{"studentId", "s2"}}};
    rollCall->setStudentList(kept);
    view = new RandomRollCallView(nullptr);
    view->setImSession(rollCall);
    qortest::LogCapture log;
    EXPECT_TRUE(view->getClassInfo().isEmpty());
    EXPECT_EQ(rollCall->studentList(), kept);
    EXPECT_TRUE(log.contains("RandomRollCallView::getClassInfo:not a teacher"));
}

TEST_F(RandomRollCallTest, APageOfAnotherOriginGetsNoClassInformation)
{
    joinClass("teacher", "t1");
    addOnlineStudent("11");
    context()->setConfigValue("randomRollCall", pages->url("/tools/rollcall.html"));
    view = new RandomRollCallView(nullptr);
    view->setImSession(std::make_shared<RandomRollCallImSession>());
    view->loadPage(0);
    view->show();
    ASSERT_TRUE(qortest::waitUntil([&] { return view->isPageLoaded(); }, 20000));
    // A second server has its own port, and the port is part of an origin, so its page counts as
    // foreign although the host is the same.
    qortest::PageServer foreign;
    ASSERT_TRUE(foreign.start());
    // The page leaves by itself inside the same browser view, after the roll-call page has loaded,
    // so the view and its adapter are the ones that served the first page.
    view->webView()->executeJavaScript(QStringLiteral("location.href = '%1';").arg(foreign.url("/tools/foreign.html")));
    ASSERT_TRUE(qortest::waitUntil([&] { return !foreign.queries("/report").isEmpty(); }, 15000));
    // The foreign page reports what it obtained in the query of /report; "info=none" means it got
    // nothing.
    EXPECT_EQ(foreign.queries("/report").first(), "info=none");
}

TEST_F(RandomRollCallTest, TheShowCommandNamesTheToolInBothLanguages)
{
    // Both string tables are needed because one command carries both names. Chinese is loaded
    // last, and the English name must still come out in English.
    UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
    UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
    QJsonObject json;
    RandomRollCallShowCmd().addToJsonObj(&json);
    EXPECT_EQ(json.value(QStringLiteral("cmd")).toString(), QStringLiteral("show"));
    EXPECT_EQ(json.value(QStringLiteral("ENName")).toString(), QStringLiteral("Random Call"));
    EXPECT_EQ(json.value(QStringLiteral("CHName")).toString(), QString::fromUtf8("\u968f\u673a\u70b9\u540d"));
}

// Works on the session alone, without a dialog, and watches its signals. The counts at the end
// cover all five messages, so they also show that the three bad ones raised neither signal.
TEST_F(RandomRollCallTest, UnknownCommandsAndBadTextsAreLoggedAndIgnored)
{
    joinClass("student", "s1");
    RandomRollCallImSession rollCall;
    QSignalSpy starts(&rollCall, &RandomRollCallImSession::signal_randomRollCallStart);
    QSignalSpy closes(&rollCall, &RandomRollCallImSession::signal_randomRollCallClose);
    qortest::LogCapture log;
    // The third text is valid JSON with an unknown command, yet it is logged as a failed parse
    // just like the two that are not JSON.
    for (const char *text : {"", "not json", R"({"api":"randomrollcall","command":{"cmd":"stop"}})"})
        rollCall.dealRecvMessage(QString::fromLatin1(text), "t1");
    EXPECT_EQ(log.messages().filter("RandomRollCallImSession::dealRecvMessage:parse failed").size(), 3);
    // A command given as text, and a start without a list.
    rollCall.dealRecvMessage(R"({"api":"randomrollcall","command":"{\"cmd\":\"start\",\"rollcallid\":\"s3\"}"})", "t1");
    rollCall.dealRecvMessage(R"({"api":"randomrollcall","command":{"cmd":"close"}})", "t1");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().at(0), "s3");
    // An empty text and the text of an empty array both parse to an empty array here, so a missing
    // list may be passed on in either form.
    EXPECT_EQ(QJsonDocument::fromJson(starts.first().at(1).toString().toUtf8()).array(), QJsonArray());
    EXPECT_EQ(closes.size(), 1);
}

// Ids may come as text or as numbers, also inside a command that is itself text, and the signal
// always carries the pick as text: 1002 becomes "1002". The list is not converted, so its numeric
// studentId must still be a number after the round trip.
TEST_F(RandomRollCallTest, AStartGivesItsPickAsTextWhetherTheIdCameAsTextOrNumber)
{
    joinClass("student", "s1");
    const QJsonArray list {QJsonObject {{"studentId", "1001"}}, QJsonObject {{"studentId", 1002}}};
    struct Case {
        const char *name;
        QJsonValue id;
        bool commandAsText;
        QString pick;
    };
    const Case cases[] = {
        {"text id", "1001", false, "1001"},
        {"numeric id", 1002, false, "1002"},
        {"numeric id in a command given as text", 1002, true, "1002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session and spy for each row, so each one starts counting at zero.
        RandomRollCallImSession rollCall;
        QSignalSpy starts(&rollCall, &RandomRollCallImSession::signal_randomRollCallStart);
        const QJsonObject command {{"cmd", "start"}, {"needAck", 0}, {"rollcallid", c.id}, {"studentlist", list}};
        const QJsonValue body = c.commandAsText ? QJsonValue(contexttest::jsonText(command)) : QJsonValue(command);
        rollCall.dealRecvMessage(contexttest::jsonText({{"api", "randomrollcall"}, {"version", "1.0"}, {"command", body}}), "t1");
        ASSERT_EQ(starts.size(), 1);
        EXPECT_EQ(starts.first().at(0).toString(), c.pick);
        EXPECT_EQ(QJsonDocument::fromJson(starts.first().at(1).toString().toUtf8()).array(), list);
    }
}

} // namespace
