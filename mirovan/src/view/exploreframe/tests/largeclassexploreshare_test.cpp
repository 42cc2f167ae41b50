// The large-class column during the teacher's own screen share: the chat goes into the floating
// chat window at the start and, only when the start moved it, back into the message frame at the end.
#include "view/previewframe/tests/SeatFixture.h"

#include "plugins/LargeClassStudentInfo.h"
#include "view/chatviews/ChatView.h"
#include "view/exploreframe/ImFrame.h"
#include "view/exploreframe/LargeClassExploreFrame.h"

#include <QLayout>
#include <QPointer>

using namespace seattest;

namespace {

class LargeClassExploreShareTest : public SeatFixture
{
protected:
    std::unique_ptr<LargeClassExploreFrame> column;

    void SetUp() override
    {
        SeatFixture::SetUp();
        enter(QStringLiteral("teacher"), QStringLiteral("largeClass"), 2, {});
        column = std::make_unique<LargeClassExploreFrame>(mainWindow.get());
        column->setup();
        column->resize(240, 700);
        column->show();
    }

    void TearDown() override
    {
        column.reset();
        LargeClassStudentInfo::instance()->clear();
        SeatFixture::TearDown();
    }

    bool chatInMessageFrame() const
    {
        ImFrame *im = column->imFrame();
        return im && im->parentWidget() == column->messageFrame() && column->messageFrame()->layout()->indexOf(im) >= 0;
    }
};

TEST_F(LargeClassExploreShareTest, AShareTakesTheChatIntoItsWindowAndItsEndPutsItBack)
{
    QPointer<ImFrame> im = column->imFrame();
    ASSERT_TRUE(chatInMessageFrame());
    column->onShareScreenStarted();
    ASSERT_NE(column->chatWindow(), nullptr);
    EXPECT_EQ(column->chatWindow()->contentWidget(), im.data());
    EXPECT_FALSE(chatInMessageFrame());
    // A second start changes nothing; the end brings it back once.
    column->onShareScreenStarted();
    column->onShareScreenStopped();
    EXPECT_TRUE(chatInMessageFrame());
    EXPECT_NE(column->chatWindow()->contentWidget(), im.data());
    column->onShareScreenStopped();
    EXPECT_TRUE(chatInMessageFrame());
}

TEST_F(LargeClassExploreShareTest, AChatTheClassPageAlreadyMovedStaysInItsWindowAfterTheShare)
{
    QPointer<ImFrame> im = column->imFrame();
    column->onPageSetupFinished();
    ASSERT_EQ(column->chatWindow()->contentWidget(), im.data());
    column->onShareScreenStarted();
    column->onShareScreenStopped();
    EXPECT_EQ(column->chatWindow()->contentWidget(), im.data());
    EXPECT_FALSE(chatInMessageFrame());
    // The page reset still takes it back, and a share end after it moves nothing.
    column->onPageReset();
    EXPECT_TRUE(chatInMessageFrame());
    column->onShareScreenStopped();
    EXPECT_TRUE(chatInMessageFrame());
}

TEST_F(LargeClassExploreShareTest, AResetDuringAShareLeavesTheChatInTheMessageFrame)
{
    column->onShareScreenStarted();
    ASSERT_FALSE(chatInMessageFrame());
    column->reset();
    EXPECT_TRUE(chatInMessageFrame());
    EXPECT_EQ(column->chatWindow(), nullptr);
    column->onShareScreenStopped();
    EXPECT_TRUE(chatInMessageFrame());
}

} // namespace
