// Hands-up button handling and the speaking time of the current user.
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "controller/speakingtimehandler/SpeakingTimeHandler.h"

#include "model/UserManager.h"
#include "model/UserState.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class CurrentStudent : public ::testing::Test
{
protected:
    UserManager *manager = UserManager::instance();
    UserState *own = nullptr;

    void SetUp() override
    {
        qRegisterMetaType<StreamVolumeLevel>("StreamVolumeLevel");
        manager->clear();
        manager->setCurrentUser(R"({"id":"s1","type":"student"})");
        own = manager->getCurrentUserState();
        ASSERT_NE(own, nullptr);
    }
    void TearDown() override { manager->clear(); }
};

using HandsUp = CurrentStudent;

TEST_F(HandsUp, HeldButtonRaisesTheHandWhileItIsHeld)
{
    HandsUpHandler handler(0);
    QSignalSpy signalled(&handler, &HandsUpHandler::signal_handsUp);
    handler.press();
    EXPECT_TRUE(own->isHandUp());
    handler.release();
    EXPECT_FALSE(own->isHandUp());
    ASSERT_EQ(signalled.count(), 2);
    EXPECT_TRUE(signalled.at(0).at(0).toBool());
    EXPECT_FALSE(signalled.at(1).at(0).toBool());
    // A release without a press does nothing.
    handler.release();
    EXPECT_EQ(signalled.count(), 2);
}

TEST_F(HandsUp, APressWithAHoldTimeRaisesTheHandUntilTheTimeIsOver)
{
    HandsUpHandler handler(30);
    QSignalSpy signalled(&handler, &HandsUpHandler::signal_handsUp);
    handler.press();
    handler.release();
    EXPECT_TRUE(own->isHandUp());
    EXPECT_EQ(signalled.count(), 1);

    ASSERT_TRUE(qortest::waitUntil([&] { return signalled.count() == 2; }));
    EXPECT_FALSE(signalled.at(1).at(0).toBool());
    EXPECT_FALSE(own->isHandUp());
    handler.release();
    EXPECT_EQ(signalled.count(), 2);
}

TEST_F(HandsUp, SetAndReset)
{
    HandsUpHandler handler(60000);
    QSignalSpy signalled(&handler, &HandsUpHandler::signal_handsUp);
    handler.setHandsUp(true);
    EXPECT_TRUE(own->isHandUp());
    handler.press();
    handler.reset();
    EXPECT_FALSE(own->isHandUp());
    EXPECT_EQ(signalled.count(), 2); // the set and the press; reset is silent
    // After a reset the timer is gone and nothing is pressed.
    handler.release();
    EXPECT_EQ(signalled.count(), 2);
}

TEST(HandsUpWithoutUser, OnlyTheLocalFlagAndSignalChange)
{
    UserManager::instance()->clear();
    HandsUpHandler handler(0);
    QSignalSpy signalled(&handler, &HandsUpHandler::signal_handsUp);
    handler.press();
    handler.release();
    EXPECT_EQ(signalled.count(), 2);
}

// A speaking time handler on a clock that the test moves, reporting on a short timer.
class SpeakingTime : public CurrentStudent
{
protected:
    qint64 now = 1000;
    QList<int> reports;
    std::unique_ptr<SpeakingTimeHandler> handler;

    void SetUp() override
    {
        CurrentStudent::SetUp();
        SpeakingTimeHandler::Environment environment;
        environment.nowSeconds = [this] { return now; };
        environment.report = [this](int seconds) { reports.append(seconds); };
        environment.reportIntervalMs = 10;
        handler = std::make_unique<SpeakingTimeHandler>(environment, nullptr);
    }

    void level(qint64 at, StreamVolumeLevel volume)
    {
        now = at;
        own->setVolumeLevel(volume);
    }

    // The next report, taken at the given time.
    int reportAt(qint64 at)
    {
        now = at;
        const int count = reports.size();
        EXPECT_TRUE(qortest::waitUntil([&] { return reports.size() > count; }));
        return reports.size() > count ? reports.at(count) : -1;
    }
};

TEST_F(SpeakingTime, AClosedSpanIsReportedOnce)
{
    handler->start();
    level(1000, StreamVolumeLevel5);
    level(1003, StreamVolumeLevel5);
    level(1008, StreamVolumeLevel2);
    EXPECT_EQ(reportAt(1010), 8);
    EXPECT_EQ(reportAt(1030), 0);
}

// A span that is still open is reported up to each report and not again at the next.
TEST_F(SpeakingTime, AnOpenSpanIsNotCountedTwice)
{
    handler->start();
    level(1000, StreamVolumeLevel4);
    EXPECT_EQ(reportAt(1020), 20);
    EXPECT_EQ(reportAt(1040), 20);
    level(1045, StreamVolumeLevel0);
    EXPECT_EQ(reportAt(1060), 5);
}

TEST_F(SpeakingTime, StopClosesTheSpanAndResetForgetsIt)
{
    handler->start();
    level(1000, StreamVolumeLevel8);
    now = 1007;
    handler->stop();
    level(1010, StreamVolumeLevel8); // no longer followed
    handler->start();
    EXPECT_EQ(reportAt(1030), 7);

    level(1040, StreamVolumeLevel3);
    handler->reset();
    const int count = reports.size();
    level(1050, StreamVolumeLevel6); // reset dropped the connection
    handler->start();
    level(1051, StreamVolumeLevel6);
    EXPECT_EQ(reports.size(), count);
    EXPECT_EQ(reportAt(1060), 9);
}

// A reset while the user speaks: the next class counts only its own speaking.
TEST_F(SpeakingTime, ResetDropsTheOpenSpan)
{
    handler->start();
    level(1000, StreamVolumeLevel8);
    now = 1010;
    handler->reset();
    now = 5000;
    handler->start();
    level(5000, StreamVolumeLevel8);
    level(5004, StreamVolumeLevel2);
    EXPECT_EQ(reportAt(5010), 4);
}

} // namespace
