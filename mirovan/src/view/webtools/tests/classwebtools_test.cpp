// The boards' entry to the web-page tools: the teacher's requests open each tool only when it
// may run, the roll-call and red-packet sessions get their messages until the board leaves,
// and the watermark follows the class's watermark setting.
#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "report/SensorsReportManager.h"
#include "view/webtools/ClassWebTools.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QSignalSpy>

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
    if (SensorsReportManager::instance()->isStarted()) {
        ASSERT_FALSE(tracked.isEmpty());
        EXPECT_EQ(tracked.first().first(), "Dice_Click");
    }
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
    // A student who joins while the page is open is announced to it.
    tools->rollCallSession()->notifyUserJoined("13", "N", "student");
    ASSERT_TRUE(waitForLog(view->webView(), 1));
    EXPECT_EQ(pageLog(view->webView()).first().toArray(), (QJsonArray {"status", 13, 1}));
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
    emit NotificationCenter::instance()->signal_LargeClassSignIn();
    QPointer<SignInView> view = tools->signInView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(395, 270));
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
