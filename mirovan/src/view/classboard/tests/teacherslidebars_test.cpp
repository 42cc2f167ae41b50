// The teacher's courseware page bar: its own window over the bottom of the document area, shown
// for PowerPoint and H5 courseware, see-through while the gather view covers the class.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/gather/GatherManager.h"

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherSlideBarsTest : public TeacherBoardFixture
{
};

} // namespace

TEST_F(TeacherSlideBarsTest, TheBarWindowSitsUnderTheDocumentAreaAndOnlyShowsForCourseware)
{
    joinRunningClass({});
    QWidget *bars = board()->slideControlBarContainer();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->objectName(), "slideControlBarContainerFrame");
    EXPECT_TRUE(bars->isWindow());
    // The class opened its blank whiteboard page: no page bar for it.
    EXPECT_FALSE(bars->isVisible());
    board()->adjustSlidePageControlBarPos();
    const QPoint expected = board()->mapToGlobal(QPoint((board()->width() - 220) / 2, board()->height() - 35));
    EXPECT_EQ(bars->geometry(), QRect(expected, QSize(220, 30)));
}

TEST_F(TeacherSlideBarsTest, WhileGatheredTheShownBarIsSeeThroughAndComesBackAfterwards)
{
    joinRunningClass({});
    QWidget *bars = board()->slideControlBarContainer();
    ASSERT_NE(bars, nullptr);
    // As while a courseware is in front.
    bars->show();
    emit NotificationCenter::instance()->signal_massClicked();
    GatherManager *gather = board()->gatherManager();
    ASSERT_NE(gather, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return gather->isOpen(); }, 20000));
    EXPECT_TRUE(bars->isVisible());
    EXPECT_LT(bars->windowOpacity(), 0.05);
    QMetaObject::invokeMethod(gather, "slot_gatherStop", Qt::DirectConnection);
    ASSERT_TRUE(qortest::waitUntil([&] { return !gather->isOpen(); }, 20000));
    EXPECT_DOUBLE_EQ(bars->windowOpacity(), 1.0);
}
