/*
 * Checks the explore column through its public calls: how seats and chat are stacked, which width
 * each call leaves, what is logged and how the title bar is worded. Each test signs a user in
 * through the fixture before it builds a column, as role and class category decide the results.
 * Seat containers are plain local frames, which the tests take back out of the column before they
 * end.
 */
#include "view/previewframe/tests/SeatFixture.h"

#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/ImFrame.h"
#include "WidthContainer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>

using namespace seattest;

namespace {

class ExploreFrameTest : public SeatFixture
{
};

TEST_F(ExploreFrameTest, TheColumnHoldsTheSeatsAboveTheChatAndFollowsTheirWidth)
{
    enterAs("teacher", "1vs1");
    ExploreFrame column(mainWindow.get());
    column.setup();
    // The second call must add nothing: the counts below would be 2 if it built the message frame
    // or the chat again.
    column.setup();
    EXPECT_EQ(column.width(), 240);
    EXPECT_EQ(column.findChildren<QFrame *>("messageFrame").size(), 1);
    EXPECT_EQ(column.findChildren<ImFrame *>().size(), 1);
    ASSERT_NE(column.imController(), nullptr);
    EXPECT_EQ(context()->chatWebView(), column.chatWebView());

    // A null container is accepted and adds no item, so the message frame stays the only one.
    column.setActorsPreviewFrame(nullptr);
    EXPECT_EQ(column.layout()->count(), 1);
    WidthContainer seats;
    column.setActorsPreviewFrame(&seats);
    EXPECT_EQ(column.layout()->itemAt(0)->widget(), &seats);
    QSignalSpy widths(&column, &ExploreFrame::signal_widthChanged);
    // The width a seat container announces becomes the column's own width, and the column passes
    // the change on exactly once.
    emit seats.signal_widthChanged(300);
    EXPECT_EQ(column.width(), 300);
    EXPECT_EQ(widths.count(), 1);
    // showNormal() goes back to 240 even though the seats had asked for 300, and showFullScreen()
    // sets 320 for this teacher.
    column.showNormal();
    EXPECT_EQ(column.width(), 240);
    column.showFullScreen();
    EXPECT_EQ(column.width(), 320);
    // A widget deletes its children, and this one is a local variable, so it is detached from the
    // column first.
    column.layout()->removeWidget(&seats);
    seats.setParent(nullptr);
}

// The reverse order of calls: the seats arrive while there is no message frame yet, and setup()
// must put that frame below them, not on top.
TEST_F(ExploreFrameTest, ASeatContainerHandedInBeforeSetupStaysAboveTheChat)
{
    enterAs("teacher", "1vs1");
    ExploreFrame column(mainWindow.get());
    WidthContainer seats;
    column.setActorsPreviewFrame(&seats);
    column.setup();
    ASSERT_EQ(column.layout()->count(), 2);
    EXPECT_EQ(column.layout()->itemAt(0)->widget(), &seats);
    QWidget *message = column.layout()->itemAt(1)->widget();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->objectName(), "messageFrame");
    EXPECT_EQ(message->parentWidget(), &column);
    EXPECT_EQ(column.findChildren<QFrame *>("messageFrame").size(), 1);
    column.layout()->removeWidget(&seats);
    seats.setParent(nullptr);
}

TEST_F(ExploreFrameTest, EveryOperationLogsItsName)
{
    enterAs("teacher", "1vs1");
    ExploreFrame column(mainWindow.get());
    WidthContainer seats;
    // Run in this order on one column, so later steps work on the state earlier ones left. The
    // null class entries show that classStarted() and classEnd() must cope with having no class.
    const std::pair<const char *, std::function<void()>> operations[] = {
        {"ExploreFrame::setup", [&] { column.setup(); }},
        {"ExploreFrame::setActorsPreviewFrame", [&] { column.setActorsPreviewFrame(&seats); }},
        {"ExploreFrame::showFullScreen", [&] { column.showFullScreen(); }},
        {"ExploreFrame::showNormal", [&] { column.showNormal(); }},
        {"ExploreFrame::reset", [&] { column.reset(); }},
        {"ExploreFrame::classStarted", [&] { column.classStarted(nullptr); }},
        {"ExploreFrame::classEnd", [&] { column.classEnd(nullptr); }},
        {"ExploreFrame::classBoardReady", [&] { column.classBoardReady(); }},
    };
    for (const auto &[line, run] : operations) {
        // A new capture for each step, so a line logged by an earlier operation cannot satisfy a
        // later check.
        qortest::LogCapture log;
        run();
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    }
    column.layout()->removeWidget(&seats);
    seats.setParent(nullptr);
}

TEST_F(ExploreFrameTest, OnlyTheTeacherWidensInALargeClassAndEveryoneElsewhere)
{
    struct Case
    {
        const char *role;
        const char *category;
        int width;
    };
    const Case cases[] = {
        {"student", "largeClass", 240}, {"assistant", "largeClass", 240}, {"teacher", "largeClass", 320},
        {"student", "1vs1", 320},       {"assistant", "1vs1", 320},       {"student", "QMT", 320},
    };
    // setup() is not called here: the width rule has to work on a bare column. A student in a
    // large class stays at 240, whereas the same role in "1vs1" gets 320.
    for (const Case &c : cases) {
        enterAs(c.role, c.category);
        ExploreFrame column(mainWindow.get());
        column.showFullScreen();
        EXPECT_EQ(column.width(), c.width) << c.role << " " << c.category;
    }
}

TEST_F(ExploreFrameTest, TheDefaultTitleBarNamesTheChatInTheCurrentLanguage)
{
    enterAs("teacher", "1vs1");
    ExploreFrame column(mainWindow.get());
    for (const auto &[language, title] : {std::pair{"en", "messages"}, std::pair{"ch", "聊天记录"}}) {
        setLanguage(language);
        // The test owns each bar it asks for, so the pointer deletes it before the next language
        // is tried.
        std::unique_ptr<QWidget> bar(column.createTitleBar());
        auto *label = bar->findChild<QLabel *>("imTitleBar");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(title)) << language;
    }
    // Leaves English set instead of the "ch" of the last round.
    setLanguage("en");
}

} // namespace
