// The explore column hears the start and the end of the teacher's own share in a large class.
#include "TeacherBoardFixture.h"

#include "view/exploreframe/ExploreFrame.h"

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class CountingExploreFrame : public ExploreFrame
{
public:
    using ExploreFrame::ExploreFrame;
    void onShareScreenStarted() override { ++started; }
    void onShareScreenStopped() override { ++stopped; }
    int started = 0;
    int stopped = 0;
};

class TeacherShareExploreTest : public TeacherBoardFixture
{
};

} // namespace

TEST_F(TeacherShareExploreTest, TheLargeClassColumnHearsTheShareStartAndEndOnce)
{
    joinRunningClass({"s1"}, "largeClass");
    ASSERT_TRUE(context()->isNewScreenShare());
    auto *column = new CountingExploreFrame(board());
    board()->attacheExploreFrame(column, board()->floatExploreFrame());
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    EXPECT_EQ(column->started, 1);
    EXPECT_EQ(column->stopped, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onSharedScreenCancelled", Qt::DirectConnection));
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(column->stopped, 1);
    // A second end of the same share changes nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onSharedScreenCancelled", Qt::DirectConnection));
    EXPECT_EQ(column->stopped, 1);
}

TEST_F(TeacherShareExploreTest, OutsideTheLargeClassTheColumnIsNotTold)
{
    joinRunningClass({"s1"});
    ASSERT_TRUE(context()->isNewScreenShare());
    auto *column = new CountingExploreFrame(board());
    board()->attacheExploreFrame(column, board()->floatExploreFrame());
    answerShareDialogWithStart();
    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onSharedScreenCancelled", Qt::DirectConnection));
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(column->started, 0);
    EXPECT_EQ(column->stopped, 0);
}
