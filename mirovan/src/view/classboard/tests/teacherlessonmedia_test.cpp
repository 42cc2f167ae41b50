// The large class's lesson media fetched ahead on the teacher's side: from the join of a class
// that has not ended until the class ends, the file in progress finishing when the teacher
// leaves; other class kinds fetch nothing.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherLessonMediaTest : public TeacherBoardFixture
{
protected:
    void SetUp() override
    {
        TeacherBoardFixture::SetUp();
        LessonCoursewareDownloader::instance()->stop(true);
    }
    void TearDown() override
    {
        TeacherBoardFixture::TearDown();
        LessonCoursewareDownloader::instance()->stop(true);
    }
};

} // namespace

TEST_F(TeacherLessonMediaTest, ALargeClassFetchesFromItsJoinUntilItsEnd)
{
    joinRunningClass({}, "largeClass");
    LessonCoursewareDownloader *media = LessonCoursewareDownloader::instance();
    EXPECT_TRUE(media->isRunning());
    emit NotificationCenter::instance()->signal_classEnd(board()->currentClass());
    EXPECT_FALSE(media->isRunning());
    EXPECT_TRUE(media->currentUrl().isEmpty());
}

TEST_F(TeacherLessonMediaTest, LeavingTheRoomEndsTheRun)
{
    joinRunningClass({}, "largeClass");
    LessonCoursewareDownloader *media = LessonCoursewareDownloader::instance();
    ASSERT_TRUE(media->isRunning());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "prevExitClassRoom", Qt::DirectConnection));
    EXPECT_FALSE(media->isRunning());
}

TEST_F(TeacherLessonMediaTest, OtherClassKindsFetchNothing)
{
    joinRunningClass({}, "smallClass");
    EXPECT_FALSE(LessonCoursewareDownloader::instance()->isRunning());
}
