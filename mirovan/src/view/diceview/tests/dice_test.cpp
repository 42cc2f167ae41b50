// The dice with the built-in pages: the teacher opens, rolls and closes, the student's die
// lands on the teacher's number, commands of students, other rooms and own echoes change
// nothing, and impossible numbers never reach the page.
#include "adapter/imsession/tests/SessionFixture.h"
#include "model/ClassEntry.h"
#include "utils/utility/Utility.h"
#include "view/diceview/DiceDialogManager.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QSignalSpy>
#include <QToolButton>

using namespace browsertest;
using tooltest::gone;

namespace {

class DiceTest : public tooltest::ToolPageTest
{
protected:
    void SetUp() override
    {
        ToolPageTest::SetUp();
        anchor = std::make_unique<QWidget>();
        anchor->resize(800, 600);
        anchor->show();
    }
    void TearDown() override
    {
        manager.reset();
        anchor.reset();
        ToolPageTest::TearDown();
    }

    QString command(const QString &cmd, int number, const QString &user, const QString &room) const
    {
        QJsonObject body {{"cmd", cmd}, {"userid", user}, {"roomid", room}};
        if (cmd == "start")
            body.insert("number", number);
        return contexttest::jsonText(body);
    }
    QString room() const { return context()->getCurrentClass()->getClassUniqueId(); }

    // The page's die once it has landed: its face and how many times it landed.
    static QJsonObject diceState(DiceDisplayDialog *dialog)
    {
        return pageJson(dialog->webView(), "JSON.stringify(window.diceState)");
    }

    std::unique_ptr<QWidget> anchor;
    std::unique_ptr<DiceDialogManager> manager;
};

TEST_F(DiceTest, TheTeacherOpensRollsAndClosesTheDice)
{
    joinClass("teacher", "t1");
    manager = std::make_unique<DiceDialogManager>(nullptr);
    manager->setParentWidget(anchor.get());
    manager->onBoardDiceClicked();
    QPointer<DiceDisplayDialog> dialog = manager->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(300, 330));
    EXPECT_EQ(dialog->webView()->size(), QSize(278, 273));
    EXPECT_TRUE(dialog->pageUrl().endsWith("/dice.html"));
    ASSERT_EQ(sentOf("dice").size(), 1);
    EXPECT_EQ(sentOf("dice").first().value("command").toObject(),
              (QJsonObject {{"cmd", "open"}, {"userid", "t1"}, {"roomid", room()}}));
    EXPECT_EQ(sentOf("dice").first().value("version"), "1.0");

    // A click on the resting die draws a number, sends it and lands the die on it.
    // Once the page has built its die (and named its callback), one click rolls.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return evalValue(dialog->webView(), "document.getElementById('cube').children.length").toInt() == 6;
    }, 20000));
    dialog->webView()->executeJavaScript("document.getElementById('cube').click()");
    ASSERT_TRUE(waitForSent("dice", 2));
    EXPECT_EQ(sentOf("dice").last().value("command").toObject().value("cmd"), "start");
    const int number = sentOf("dice").last().value("command").toObject().value("number").toInt();
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 6);
    EXPECT_EQ(dialog->number(), number);
    // A click while the die spins draws nothing new: the same number goes out again.
    ASSERT_TRUE(qortest::waitUntil([&] { return diceState(dialog).value("running").toBool(); }, 10000));
    dialog->webView()->executeJavaScript("document.getElementById('cube').click()");
    ASSERT_TRUE(waitForSent("dice", 3));
    EXPECT_EQ(sentOf("dice").last().value("command").toObject(),
              (QJsonObject {{"cmd", "start"}, {"number", number}, {"userid", "t1"}, {"roomid", room()}}));
    EXPECT_EQ(dialog->number(), number);
    ASSERT_TRUE(qortest::waitUntil([&] { return diceState(dialog).value("landed").toInt() >= 1; }, 10000));
    EXPECT_EQ(diceState(dialog).value("face"), number);

    // The close button tells the class and the window goes after its browser.
    auto *close = dialog->findChild<QToolButton *>("closeWebUIButton");
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(gone(dialog));
    EXPECT_EQ(sentOf("dice").last().value("command").toObject().value("cmd"), "close");
    int closes = 0;
    for (const QJsonObject &sent : sentOf("dice"))
        closes += sent.value("command").toObject().value("cmd") == "close";
    EXPECT_EQ(closes, 1);
}

TEST_F(DiceTest, TheStudentsDieLandsOnTheTeachersNumber)
{
    joinClass("student", "s1");
    manager = std::make_unique<DiceDialogManager>(nullptr);
    manager->setParentWidget(anchor.get());
    qortest::LogCapture log;
    // Own echoes and other rooms open nothing.
    manager->reciveDiceMessage(command("open", 0, "s1", room()));
    manager->reciveDiceMessage(command("open", 0, "t1", "other"));
    EXPECT_EQ(manager->dialog(), nullptr);
    EXPECT_EQ(log.messages().filter("room is not right").size(), 2);

    // "start" opens a closed window; the page takes only the last number held before it named its
    // callback, and a number the die does not have never reaches the page.
    manager->reciveDiceMessage(command("start", 7, "t1", room()));
    QPointer<DiceDisplayDialog> dialog = manager->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QToolButton *>("closeWebUIButton"), nullptr);
    manager->reciveDiceMessage(command("start", 4, "t1", room()));
    ASSERT_TRUE(qortest::waitUntil([&] { return diceState(dialog).value("landed").toInt() >= 1; }, 20000));
    EXPECT_EQ(diceState(dialog).value("face"), 4);
    manager->reciveDiceMessage(command("start", 0, "t1", room()));
    EXPECT_EQ(log.messages().filter("may be callback is not set yet").size(), 1);
    EXPECT_EQ(log.messages().filter("eval js:").size(), 1);
    // A student's click draws nothing and sends nothing.
    dialog->webView()->executeJavaScript("document.getElementById('cube').click()");
    manager->reciveDiceMessage(command("start", 2, "t1", room()));
    ASSERT_TRUE(qortest::waitUntil([&] { return diceState(dialog).value("landed").toInt() >= 2; }, 10000));
    EXPECT_EQ(diceState(dialog).value("face"), 2);
    EXPECT_TRUE(sentOf("dice").isEmpty());

    manager->reciveDiceMessage(command("close", 0, "t1", room()));
    ASSERT_TRUE(gone(dialog));
}

TEST_F(DiceTest, ASecondOpenRaisesTheWindowAndAStudentsResetSendsNothing)
{
    joinClass("student", "s1");
    manager = std::make_unique<DiceDialogManager>(nullptr);
    manager->setParentWidget(anchor.get());
    manager->reciveDiceMessage(command("open", 0, "t1", room()));
    QPointer<DiceDisplayDialog> dialog = manager->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->hide();
    manager->reciveDiceMessage(command("open", 0, "t1", room()));
    EXPECT_EQ(manager->dialog(), dialog) << "the open window is kept, not replaced";
    EXPECT_TRUE(dialog->isVisible());

    manager->reset();
    ASSERT_TRUE(gone(dialog));
    EXPECT_TRUE(sentOf("dice").isEmpty());
}

TEST_F(DiceTest, OnlyTheTeachersDiceCommandsReachTheBoard)
{
    joinClass("student", "s1");
    QSignalSpy dice(session, &ImSession::signal_onRecievedDiceCmd);
    const QString student = buildApiCommandJson("dice", command("open", 0, "s2", room()), "1.0");
    const QString teacher = buildApiCommandJson("dice", command("open", 0, "t1", room()), "1.0");
    receive(student, "s2");
    receive(teacher, "t1");
    ASSERT_EQ(dice.size(), 1);
    EXPECT_EQ(sessiontest::object(dice.first().at(0).toString()).value("userid"), "t1");
}

} // namespace
