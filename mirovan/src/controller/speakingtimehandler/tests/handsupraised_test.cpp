// The raised state a hands-up handler reports, which a reconnecting student announces again.
#include "controller/speakingtimehandler/HandsUpHandler.h"

#include "model/UserManager.h"
#include "model/UserState.h"

#include <gtest/gtest.h>

namespace {

class HandsUpRaised : public ::testing::Test
{
protected:
    UserManager *manager = UserManager::instance();

    void SetUp() override
    {
        // UserManager is shared by the whole test process, so users left by another test are
        // removed before s1 signs in.
        manager->clear();
        manager->setCurrentUser(R"({"id":"s1","type":"student"})");
        // A fatal failure here skips the test body, which dereferences the state unchecked.
        ASSERT_NE(manager->getCurrentUserState(), nullptr);
    }
    void TearDown() override { manager->clear(); }
};

} // namespace

TEST_F(HandsUpRaised, TheRaisedStateFollowsPressReleaseSetAndReset)
{
    // With a hold time of 0 no timer starts, so release() lowers the hand at once.
    HandsUpHandler handler(0);
    EXPECT_FALSE(handler.isRaised());
    handler.press();
    EXPECT_TRUE(handler.isRaised());
    handler.release();
    EXPECT_FALSE(handler.isRaised());
    handler.setHandsUp(true);
    EXPECT_TRUE(handler.isRaised());
    EXPECT_TRUE(manager->getCurrentUserState()->isHandUp());
    handler.reset();
    EXPECT_FALSE(handler.isRaised());
    EXPECT_FALSE(manager->getCurrentUserState()->isHandUp());
}

TEST_F(HandsUpRaised, AHeldPressStaysRaisedUntilItsTimeIsOver)
{
    // No event loop runs in this test, so the timer cannot fire and only reset() ends the hold.
    HandsUpHandler handler(60000);
    handler.press();
    // A release during the hold time leaves the hand up.
    handler.release();
    EXPECT_TRUE(handler.isRaised());
    handler.reset();
    EXPECT_FALSE(handler.isRaised());
}
