// Life-cycle steps of the teacher's board around its documents: the network lost withdraws the
// courseware from the student who held it, and a restored window brings a large class's page bar
// and refresh button back.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "model/UserState.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherLifeCycleTest : public TeacherBoardFixture
{
};

} // namespace

TEST_F(TeacherLifeCycleTest, LosingTheNetworkTakesTheCoursewareBack)
{
    joinRunningClass({"s1", "s2"});
    UserState *state = UserManager::instance()->findUserState("s2");
    ASSERT_NE(state, nullptr);
    state->setCoursewareAuthorized(true);
    QSignalSpy told(state, &UserState::signal_userAuthorizedCoursware);
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    EXPECT_FALSE(state->isCoursewareAuthorized());
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.first().at(0).toString(), "s2");
    EXPECT_FALSE(told.first().at(1).toBool());
}

TEST_F(TeacherLifeCycleTest, ARestoredWindowShowsTheLargeClassesPageBarAgain)
{
    joinRunningClass({}, "largeClass");
    QWidget *bars = board()->slideControlBarContainer();
    QWidget *refresh = board()->slideRefreshFrame();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(refresh, nullptr);
    ASSERT_EQ(board()->contentMode(), 2);
    bars->hide();
    refresh->hide();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "restoreChildWindow", Qt::DirectConnection));
    EXPECT_FALSE(bars->isHidden());
    EXPECT_FALSE(refresh->isHidden());
}
