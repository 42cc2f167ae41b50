// The large-class column during the teacher's own screen share: the chat goes into the floating
// chat window at the start and, only when the start moved it, back into the message frame at the end.
#include "LargeClassColumnFixture.h"

#include "view/chatviews/ChatView.h"
#include "view/exploreframe/ImFrame.h"

#include <QLayout>
#include <QPointer>

namespace {

class LargeClassExploreShareTest : public largeclasscolumntest::LargeClassColumnFixture
{
protected:
    void SetUp() override
    {
        LargeClassColumnFixture::SetUp();
        open();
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
