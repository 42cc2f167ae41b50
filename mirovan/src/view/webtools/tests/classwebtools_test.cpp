// The boards' entry to the web-page tools: the teacher's requests open each tool only when it
// may run, the roll-call and red-packet sessions get their messages until the board leaves,
// and the watermark follows the class's watermark setting.
#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/common/ToastTipManager.h"
#include "view/webtools/ClassWebTools.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QSignalSpy>
#include <QTimer>

using namespace browsertest;
using tooltest::gone;

namespace {

class ClassWebToolsTest : public tooltest::ToolPageTest
{
protected:
    void SetUp() override
    {
        ToolPageTest::SetUp();
        board = std::make_unique<QWidget>();
        board->resize(900, 600);
        board->show();
    }
    void TearDown() override
    {
        board.reset();
        ToolPageTest::TearDown();
    }

    std::unique_ptr<QWidget> board;
};

TEST_F(ClassWebToolsTest, TheTeachersDiceOpenOnlyInTheRoom)
{
    joinClass("teacher", "t1");
    auto *tools = new ClassWebTools(board.get());
    context()->getRunTimeState()->setInRoom(false);
    tools->onClickDice();
    EXPECT_EQ(tools->diceManager(), nullptr);
    context()->getRunTimeState()->setInRoom(true);
    QSignalSpy tracked(SensorsReportManager::instance(), &SensorsReportManager::signal_report);
    tools->onClickDice();
    ASSERT_NE(tools->diceManager(), nullptr);
    QPointer<DiceDisplayDialog> dialog = tools->diceManager()->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(sentOf("dice").size(), 1);
    // The board reports the click; the tools add no analytics event of their own.
    for (const QList<QVariant> &event : tracked)
        EXPECT_NE(event.first().toString(), "Dice_Click");
    // Leaving the class closes the dice everywhere.
    tools->leave();
    EXPECT_EQ(sentOf("dice").last().value("command").toObject().value("cmd"), "close");
    ASSERT_TRUE(gone(dialog));
}

TEST_F(ClassWebToolsTest, ARollCallNeedsTwoOnlineStudents)
{
    joinClass("teacher", "t1");
    context()->setConfigValue("randomRollCall", pages->url("/tools/rollcall.html"));
    auto *tools = new ClassWebTools(board.get());
    emit NotificationCenter::instance()->signal_randomRollCall();
    EXPECT_EQ(tools->rollCallView(), nullptr);
    addOnlineStudent("11");
    emit NotificationCenter::instance()->signal_randomRollCall();
    EXPECT_EQ(tools->rollCallView(), nullptr);
    addOnlineStudent("12");
    emit NotificationCenter::instance()->signal_randomRollCall();
    QPointer<RandomRollCallView> view = tools->rollCallView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return view->isPageLoaded(); }, 20000));
    // A student who joins while the page is open is announced to it once, by the teacher's class
    // board: the join and leave the classroom session hands the roll call's session add nothing.
    tools->rollCallSession()->notifyUserJoined("13", "N", "student");
    tools->rollCallSession()->notifyUserLeft("14", "student");
    bool handedOver = false;
    QTimer::singleShot(0, tools->rollCallSession().get(), [&] { handedOver = true; });
    ASSERT_TRUE(qortest::waitUntil([&] { return handedOver; }));
    view->updateStudentStatus("13", true); // the board's announcement
    view->slot_streamLogInSuccess();       // a last call, to know the page has seen the others
    ASSERT_TRUE(waitForLog(view->webView(), 2));
    EXPECT_EQ(pageLog(view->webView()), (QJsonArray {QJsonArray {"status", 13, 1}, QJsonArray {"connect", 1}}));
    view->CloseWindow();
    ASSERT_TRUE(gone(view));
}

TEST_F(ClassWebToolsTest, StudentsOpenNoSignIn)
{
    joinClass("student", "s1");
    context()->setConfigValue("largeClassSignIn", pages->url("/tools/signin.html"));
    auto *tools = new ClassWebTools(board.get());
    emit NotificationCenter::instance()->signal_LargeClassSignIn();
    EXPECT_EQ(tools->signInView(), nullptr);
}

TEST_F(ClassWebToolsTest, TheSignInOpensAtItsSize)
{
    joinClass("teacher", "t1");
    context()->setConfigValue("largeClassSignIn", pages->url("/tools/signin.html"));
    auto *tools = new ClassWebTools(board.get());
    // The board's tool anchor (its slide area), not its whole content, places the window.
    auto *slide = new QWidget(board.get());
    slide->setGeometry(50, 40, 601, 401);
    slide->show();
    tools->setToolAnchor(slide);
    emit NotificationCenter::instance()->signal_LargeClassSignIn();
    QPointer<SignInView> view = tools->signInView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(395, 270));
    EXPECT_EQ(view->pos(), slide->mapToGlobal(QPoint(0, 0)) + QPoint(103, 65));
    EXPECT_TRUE(view->url().contains("/tools/signin.html?lang=zh&duration=10&from=new"));
    emit NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    ASSERT_TRUE(gone(view));
}

TEST_F(ClassWebToolsTest, ALeftBoardsSessionsGetNoMoreMessages)
{
    joinClass("student", "s1");
    auto *tools = new ClassWebTools(board.get());
    QSignalSpy closes(tools->rollCallSession().get(), &RandomRollCallImSession::signal_randomRollCallClose);
    QSignalSpy unknown(session, &ImSession::signal_onRecievedUnKnownCmd);
    const QString close = contexttest::jsonText({{"api", "randomrollcall"}, {"command", QJsonObject {{"cmd", "close"}}}});
    receive(close, "t1");
    ASSERT_TRUE(closes.wait(5000));
    tools->leave();
    receive(close, "t1");
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown.first().first(), "randomrollcall");
    EXPECT_EQ(closes.size(), 1);
}

// Messages of an api without a session, each followed by a marker whose name every client shows,
// so that when the marker's turn has come the message's own toast is shown or never will be.
class UnknownToolTest : public ClassWebToolsTest
{
protected:
    void SetUp() override
    {
        ClassWebToolsTest::SetUp();
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        UISettings::instance()->loadStrings(":/json/scripts/string-ch.json", "ch");
        ToastTipManager::instance()->attach(board.get(), 0, 0);
        ToastTipManager::instance()->setReady();
    }
    void TearDown() override
    {
        ToastTipManager::instance()->reset();
        ClassWebToolsTest::TearDown();
    }

    // The toasts made for the message (the marker's left out).
    QStringList toastsFor(const QJsonValue &command)
    {
        ToastTipManager::instance()->clearTips();
        QSignalSpy unknown(session, &ImSession::signal_onRecievedUnKnownCmd);
        qortest::LogCapture log;
        QJsonObject message {{"api", "quizrace"}};
        if (!command.isUndefined())
            message.insert("command", command);
        receive(contexttest::jsonText(message), "t1");
        receive(contexttest::jsonText({{"api", "marker"}, {"command", QJsonObject {{"ENName", "MARK"}, {"CHName", "MARK"}}}}),
                "t1");
        EXPECT_TRUE(qortest::waitUntil([&] { return unknown.size() == 2; }));
        QStringList made = log.messages().filter("ToastTipManager::makeToast");
        made.erase(std::remove_if(made.begin(), made.end(), [](const QString &line) { return line.contains("MARK"); }),
                   made.end());
        return made;
    }
};

TEST_F(UnknownToolTest, AStudentIsToldTheNameOfAToolItCannotShow)
{
    joinClass("student", "s1");
    auto *tools = new ClassWebTools(board.get());
    const QJsonObject names {{"ENName", "Quiz race"}, {"CHName", "\u6296\u9898"}};
    const QString english = "The current version does not support displaying Quiz race, update after class";
    const QString chinese = QString::fromUtf8("\u5f53\u524d\u7248\u672c\u4e0d\u652f\u6301\u5c55\u793a\u6296\u9898\uff0c"
                                              "\u4e0b\u8bfe\u540e\u8d76\u5feb\u66f4\u65b0\u5ba2\u6237\u7aef\u5427");
    struct Case
    {
        const char *language;
        QJsonValue command;
        QString toast; // empty: none
    };
    const QList<Case> cases {
        {"en", names, english},
        {"ch", names, chinese},
        // The command may also come as JSON text.
        {"en", QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)), english},
        // No name in the client's language, no command, or a command that is no object: nothing.
        {"ch", QJsonObject {{"ENName", "Quiz race"}}, QString()},
        {"en", QJsonValue(QJsonValue::Undefined), QString()},
        {"en", QString("not json"), QString()},
    };
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(context()->setLanguage(cases[i].language));
        const QStringList made = toastsFor(cases[i].command);
        if (cases[i].toast.isEmpty()) {
            EXPECT_TRUE(made.isEmpty()) << made.join('\n').toStdString();
        } else {
            // An automatically closing toast (kind 0) with the named text.
            ASSERT_EQ(made.size(), 1);
            EXPECT_TRUE(made.first().endsWith(",0," + cases[i].toast)) << made.first().toStdString();
        }
    }
    delete tools;
}

// The assistant's board is a student board: the assistant is told as well.
TEST_F(UnknownToolTest, AnAssistantIsToldTheNameToo)
{
    joinClass("assistant", "a1");
    auto *tools = new ClassWebTools(board.get());
    ASSERT_TRUE(context()->setLanguage("en"));
    const QStringList made = toastsFor(QJsonObject {{"ENName", "Quiz race"}, {"CHName", "\u6296\u9898"}});
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().endsWith(",0,The current version does not support displaying Quiz race, update after class"))
        << made.first().toStdString();
    delete tools;
}

TEST_F(UnknownToolTest, TheTeacherGetsNoToast)
{
    joinClass("teacher", "t1");
    auto *tools = new ClassWebTools(board.get());
    ToastTipManager::instance()->clearTips();
    QSignalSpy unknown(session, &ImSession::signal_onRecievedUnKnownCmd);
    qortest::LogCapture log;
    receive(contexttest::jsonText({{"api", "quizrace"}, {"command", QJsonObject {{"ENName", "Quiz race"}}}}), "s1");
    ASSERT_TRUE(qortest::waitUntil([&] { return unknown.size() == 1; }));
    EXPECT_TRUE(log.messages().filter("ToastTipManager::makeToast").isEmpty());
    delete tools;
}

TEST_F(ClassWebToolsTest, TheWatermarkFollowsTheClassSetting)
{
    joinClass("student", "s1");
    auto *tools = new ClassWebTools(board.get());
    EXPECT_EQ(tools->updateWatermark(board.get()), nullptr);
    context()->setConfigValue("watermark_status", "1");
    context()->setConfigValue("watermark_type", "1");
    context()->setConfigValue("watermark_text", "Name s1");
    context()->setConfigValue("watermark_time", "20");
    WatermarkFrame *frame = tools->updateWatermark(board.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), board->size());
    ASSERT_TRUE(qortest::waitUntil([&] { return !frame->loadedUrl().isEmpty(); }));
    EXPECT_TRUE(frame->loadedUrl().endsWith("watermark.html?watermark=Name%20s1&randomTime=20"));
    EXPECT_EQ(tools->updateWatermark(board.get()), frame);
}

} // namespace
