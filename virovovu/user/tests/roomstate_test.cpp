/*
 * Checks the room state alone, then the path from its drawing switch through a GlobalManager to
 * the EventDispatcher. The dispatcher tests swap the page manager for a recording target, so they
 * can count and inspect exactly what was let through. Signal spies count what the views would be
 * told. All objects live in one thread, so signals arrive before the setter returns and no event
 * loop is needed.
 */
#include "TestSupport.h"
#include "user/EventDispatcher.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"
#include "view/ViewManager.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Input that got through the dispatcher.
class RecordingTarget : public MouseActionTarget
{
public:
    void dispatchMouseEvent(const MouseAction &action) override { actions.append(action); }
    QList<MouseAction> actions;
};

// Type and buttons keep their defaults; the default type is the one for which the dispatcher
// tracks a stroke.
MouseAction input(int action, int x, int y)
{
    MouseAction a;
    a.action = action;
    a.point = Point(x, y);
    return a;
}

class RoomDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder tests create real directories, so the home folder is pointed at a temporary
        // one that is removed with the fixture.
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
    }
    QTemporaryDir home;
    RoomData data;
};

} // namespace

TEST_F(RoomDataTest, TeacherAlwaysHasReadAndWrite)
{
    QSignalSpy spy(&data, &RoomData::changPerimission);
    data.setRole(Virovovu::RoleTeacher);
    data.setPermi(Virovovu::PermissionRead);
    EXPECT_EQ(data.getPermission(), Virovovu::PermissionReadWrite);
    // Setting the role sends no permission signal, so the single one comes from setPermi and
    // carries the permission in force, not the one asked for.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).value<Virovovu::Permission>(), Virovovu::PermissionReadWrite);

    // The student role alone leaves the stored permission unchanged; the next setPermi call is
    // what applies the new rule.
    data.setRole(Virovovu::RoleStudent);
    data.setPermi(Virovovu::PermissionWrite);
    EXPECT_EQ(data.getPermission(), Virovovu::PermissionWrite);
}

// A default pen has type PenNone, so setPen stores it without a signal, while setEraserSize
// signals whatever the type is.
TEST_F(RoomDataTest, NoToolPenIsStoredSilentlyButEraserSizeAlwaysTells)
{
    QSignalSpy spy(&data, &RoomData::onPenChanged);
    Pen none;
    none.size = 7;
    data.setPen(none);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(data.getPen().size, 7);
    data.setEraserSize(9);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).value<Pen>().type, PenNone);
    EXPECT_EQ(data.getPen().eraserSize, 9);
}

TEST_F(RoomDataTest, UserIdNamesTheUsersCacheFolder)
{
    data.setUserId(42);
    const QString base = data.getBaseDir();
    // Shows that the redirected home took effect, so nothing was made in the real user's folders.
    EXPECT_TRUE(base.startsWith(home.path()));
    EXPECT_TRUE(base.endsWith(QStringLiteral("/sub")));
    EXPECT_EQ(data.getUserDir(), base + QStringLiteral("/sub_42"));
    EXPECT_TRUE(QDir(data.getUserDir()).exists());
}

TEST_F(RoomDataTest, DefaultsAndSignalsOfFontAndDrawing)
{
    EXPECT_EQ(data.getFont().size, 15);
    EXPECT_EQ(data.getFont().family, QStringLiteral("Microsoft YaHei"));
    EXPECT_EQ(data.getLanguage(), QStringLiteral("ch"));
    EXPECT_TRUE(data.isMouseMoveSync());
    EXPECT_TRUE(data.isDrawEnabled());
    EXPECT_EQ(data.getPermission(), Virovovu::PermissionRead);
    EXPECT_EQ(data.getRole(), Virovovu::RoleStudent);
    QSignalSpy font(&data, &RoomData::onFontChanged);
    QSignalSpy enable(&data, &RoomData::changEnable);
    // The font is set to its present value on purpose: a signal is still expected, because setters
    // do not filter out equal values.
    data.setFont(data.getFont());
    data.setDrawEnabled(false);
    EXPECT_EQ(font.count(), 1);
    EXPECT_EQ(enable.count(), 1);
}

class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry.setRoomData(&data);
        registry.getEventDispatcher()->setTarget(&target);
        // A fresh RoomData is a read-only student whose input would be dropped, so the tests start
        // from a teacher. The role comes first because setPermi consults it.
        data.setRole(Virovovu::RoleTeacher);
        data.setPermi(Virovovu::PermissionReadWrite);
    }
    EventDispatcher *dispatcher() { return registry.getEventDispatcher(); }

    // Members are destroyed in reverse order, so the registry and its dispatcher go before the
    // room state they point to.
    RoomData data;
    GlobalManager registry;
    RecordingTarget target;
};

TEST_F(DispatcherTest, ReadOnlyStudentDrawsNothing)
{
    data.setRole(Virovovu::RoleStudent);
    data.setPermi(Virovovu::PermissionRead);
    dispatcher()->dispatch(input(MousePress, 1, 1));
    dispatcher()->dispatch(input(MouseMove, 5, 5));
    EXPECT_TRUE(target.actions.isEmpty());
    // A dropped press must not start a stroke either, or a later finishPendingDraw would try to
    // release one the target never saw.
    EXPECT_FALSE(dispatcher()->isDrawing());
}

TEST_F(DispatcherTest, DisablingDrawingCompletesTheStrokeAtTheLastPoint)
{
    dispatcher()->dispatch(input(MousePress, 1, 1));
    dispatcher()->dispatch(input(MouseMove, 8, 9));
    data.setDrawEnabled(false); // reaches the dispatcher through the registry
    // Press, move and the release made by the dispatcher give three; the release takes its point
    // from the move.
    ASSERT_EQ(target.actions.size(), 3);
    EXPECT_EQ(target.actions.last().action, MouseRelease);
    EXPECT_EQ(target.actions.last().point, Point(8, 9));
    EXPECT_FALSE(dispatcher()->isDrawing());
    dispatcher()->dispatch(input(MouseMove, 10, 10));
    // The count stays at three because the switch is now off and the late move is dropped.
    EXPECT_EQ(target.actions.size(), 3);
}

TEST_F(DispatcherTest, PendingDrawIsFinishedOnce)
{
    dispatcher()->dispatch(input(MousePress, 2, 3));
    dispatcher()->finishPendingDraw();
    dispatcher()->finishPendingDraw();
    // One press and one release: the first call clears the drawing flag, so the second finds
    // nothing to finish.
    ASSERT_EQ(target.actions.size(), 2);
    EXPECT_EQ(target.actions.at(1).action, MouseRelease);
    EXPECT_EQ(target.actions.at(1).point, Point(2, 3));
}

TEST_F(DispatcherTest, DetachedRegistryNoLongerFollowsTheDrawingSwitch)
{
    registry.detachManagers();
    data.setDrawEnabled(false);
    // The switch went off in the room state, but the dispatcher keeps its own flag, which only the
    // cut connection could have changed.
    EXPECT_TRUE(dispatcher()->isDrawEnabled());
}

// The room state a registry is handed in place of another (null when its room goes first) is
// the only one its dispatcher follows.
TEST(GlobalManagerTest, ReplacedRoomStateNoLongerDrivesTheDispatcher)
{
    const struct {
        const char *name;
        bool withOther;
    } cases[] = {{"room gone", false}, {"other room", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RoomData first;
        RoomData other;
        GlobalManager registry;
        registry.setRoomData(&first);
        // In the first case null leaves the dispatcher with no room state; in the second it must
        // obey the new one alone, which the inner check proves.
        registry.setRoomData(c.withOther ? &other : nullptr);
        first.setDrawEnabled(false);
        EXPECT_TRUE(registry.getEventDispatcher()->isDrawEnabled());
        if (c.withOther) {
            other.setDrawEnabled(false);
            EXPECT_FALSE(registry.getEventDispatcher()->isDrawEnabled());
        }
    }
}

TEST(GlobalManagerTest, HoldsItsViewManagerAndGivesItItself)
{
    GlobalManager registry;
    auto *views = qobject_cast<ViewManager *>(registry.getManager(GlobalManager::ViewManagerId));
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(registry.getManager(7), nullptr);
    // Construction only stores the manager; the back pointer is set by attachManagers.
    EXPECT_EQ(views->getGlobalManager(), nullptr);
    registry.attachManagers();
    EXPECT_EQ(views->getGlobalManager(), &registry);
}
