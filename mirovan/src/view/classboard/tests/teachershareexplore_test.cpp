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
protected:
    // A class of the category whose board has a counting column, its share started.
    CountingExploreFrame *shareWithCountingColumn(const char *category)
    {
        joinRunningClass({"s1"}, category);
        EXPECT_TRUE(context()->isNewScreenShare());
        auto *column = new CountingExploreFrame(board());
        board()->attacheExploreFrame(column, board()->floatExploreFrame());
        answerShareDialogWithStart();
        emit board()->floatExploreFrame()->signal_shareScreen();
        EXPECT_TRUE(board()->isScreenSharing());
        return column;
    }
};

} // namespace

TEST_F(TeacherShareExploreTest, TheLargeClassColumnHearsTheShareStartAndEndOnce)
{
    CountingExploreFrame *column = shareWithCountingColumn("largeClass");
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
    CountingExploreFrame *column = shareWithCountingColumn("1vsN");
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onSharedScreenCancelled", Qt::DirectConnection));
    EXPECT_FALSE(board()->isScreenSharing());
    EXPECT_EQ(column->started, 0);
    EXPECT_EQ(column->stopped, 0);
}
