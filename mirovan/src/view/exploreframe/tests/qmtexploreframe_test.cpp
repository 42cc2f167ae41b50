// The interactive lesson's explore column: its content from top to bottom, the width the seat
// strip asks for, the two widths of its own, and the student list page loaded when the board is
// ready and blanked on reset.
#include "adapter/webadapter/webkit/WebKitView.h"
#include "view/previewframe/tests/SeatFixture.h"

#include "view/exploreframe/ImFrame.h"
#include "view/exploreframe/QMTExploreFrame.h"
#include "view/memberlist/UserListAdapter.h"
#include "view/memberlist/UserListFrame.h"
#include "WidthContainer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace seattest;

namespace {

class QMTExploreFrameTest : public SeatFixture
{
};

TEST_F(QMTExploreFrameTest, TheColumnHoldsTheHiddenChatTheSeatsAndTheStudentList)
{
    enterAs("teacher", "QMT");
    QMTExploreFrame column(mainWindow.get());
    column.setup();
    QVBoxLayout *content = column.contentLayout();
    ASSERT_NE(content, nullptr);
    // The chat holder is built here but stays hidden, and the column starts at its normal width of
    // 240.
    column.setup(); // a second set-up changes nothing
    EXPECT_EQ(column.contentLayout(), content);
    EXPECT_EQ(column.findChildren<ImFrame *>().size(), 1);
    EXPECT_EQ(column.findChildren<UserListFrame *>().size(), 1);
    ASSERT_NE(column.imController(), nullptr);
    EXPECT_EQ(column.studentListFrame()->webView()->objectName(), "imContent");
    EXPECT_NE(column.chatHolder()->findChild<QLabel *>("imTitleBar"), nullptr);
    EXPECT_TRUE(column.chatHolder()->isHidden());
    EXPECT_EQ(column.width(), 240);

    // A null seat strip is ignored: the layout keeps its two items, the chat holder and the
    // student list's parent widget. The real strip then goes between them at index 1, which makes
    // three.
    column.setActorsPreviewFrame(nullptr);
    EXPECT_EQ(content->count(), 2);
    WidthContainer seats;
    column.setActorsPreviewFrame(&seats);
    ASSERT_EQ(content->count(), 3);
    EXPECT_EQ(content->itemAt(0)->widget(), column.chatHolder());
    EXPECT_EQ(content->itemAt(1)->widget(), &seats);
    EXPECT_EQ(content->itemAt(2)->widget(), column.studentListFrame()->parentWidget());

    // The strip's request passes through the column, which takes the width of 300 and announces
    // the change once. Full screen then sets 320 and the normal view 240, so neither of them keeps
    // the width that the strip asked for.
    QSignalSpy widths(&column, &ExploreFrame::signal_widthChanged);
    emit seats.signal_widthChanged(300);
    EXPECT_EQ(column.width(), 300);
    EXPECT_EQ(widths.count(), 1);
    column.showFullScreen();
    EXPECT_EQ(column.width(), 320);
    column.showNormal();
    EXPECT_EQ(column.width(), 240);
    // The strip lives on the stack, so it is taken out of the layout and out of Qt's parent-child
    // ownership before the scope ends.
    content->removeWidget(&seats);
    seats.setParent(nullptr);
}

TEST_F(QMTExploreFrameTest, TheStudentListLoadsWhenTheBoardIsReadyAndBlanksOnReset)
{
    enterAs("student", "QMT");
    // An about:blank address needs no server, so the page load does not depend on a network.
    context()->setConfigValue("userListPageUrl", "about:blank#list");
    QMTExploreFrame column(mainWindow.get());
    column.setup();
    UserListFrame *list = column.studentListFrame();
    // The adapter lives from classBoardReady() to reset(): it is null after set-up, present once
    // the board is ready and null again after the reset.
    EXPECT_EQ(list->adapter(), nullptr);
    column.classBoardReady();
    ASSERT_NE(list->adapter(), nullptr);
    EXPECT_EQ(list->adapter()->board(), nullptr); // a student's client has no lesson logic
    // With no board behind it the adapter still answers its getters, with an empty JSON array and
    // a reward of 0.
    EXPECT_EQ(list->adapter()->getStudents(), "[]");
    EXPECT_EQ(list->adapter()->getClassReward(), 0);
    EXPECT_TRUE(column.chatHolder()->isHidden());
    EXPECT_FALSE(list->isHidden());
    column.reset();
    EXPECT_EQ(list->adapter(), nullptr);
    // A second reset finds no adapter left and must still run through.
    column.reset();
}

} // namespace
