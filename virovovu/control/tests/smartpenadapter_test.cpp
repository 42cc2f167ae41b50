/*
 * Drives RobotSmartPenAdapter against a simulated pad and checks what comes out: signals, page
 * managers, device state and mouse actions. Most tests follow one path, in which a poll finds the
 * pad, opens it and chooses a thinning step, after which pen records are thinned, mapped to view
 * coordinates and turned into down, draw, up or hover signals. Polls are triggered by hand through
 * onReconnectDevice, so a change made to the pad counts only once the next such call has run. The
 * later tests cover views, teardown, the single shared instance and the handover from one room to
 * the next.
 */
#include "TestSupport.h"
#include "control/PageManager.h"
#include "control/RobotSmartPenAdapter.h"
#include "devices/smartpen/TestPad.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "user/EventDispatcher.h"
#include "user/GlobalManager.h"
#include "user/MouseAction.h"
#include "user/RoomData.h"
#include "view/ViewManager.h"
#include "view/VirovovuArea.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using PenRecord = RobotSmartPenAdapter::PenInfo;

// One drawing area's registry with a view size, and an adapter writing into it on a simulated
// pad. Records are fed straight to the packet handler unless a test goes through the pad thread.
class SmartPenAdapterTest : public ::testing::Test
{
protected:
    // The pad is plugged in before the adapter's first poll, so each fixture test starts with an
    // open pad of type 48. The room holds PenPen because records are dropped while another tool is
    // selected. A view of 800 by 600 on a pad of 1000 by 1000 gives the factor 0.8 behind the
    // expected coordinates below.
    void SetUp() override
    {
        createLibraryLock();
        Pen pen;
        pen.type = PenPen;
        room.setPen(pen);
        room.setRole(Virovovu::RoleTeacher);
        room.setPermi(Virovovu::PermissionReadWrite);
        page.viewWidth = 800;
        page.viewHeight = 600;
        registry.setRoomData(&room);
        registry.setPageData(&page);
        registry.attachManagers();
        pad.plugIn("pad one", 48, 1000, 1000);
        adapter = std::make_unique<RobotSmartPenAdapter>();
        adapter->setPageManager(pageManager());
        adapter->setSmartPenUse(true);
        // The slot is looked up by its name at run time, so renaming it still compiles and must be
        // repeated in these strings. Adapter and test share a thread, so the call is direct and
        // the poll has finished when it returns.
        QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice"); // finds and opens the pad
    }
    PageManager *pageManager() { return static_cast<PageManager *>(registry.getManager(GlobalManager::PageManagerId)); }
    // Passes the same record to the handler the given number of times. With a thinning step of 6,
    // fewer than six records produce no pen event, which is why most calls ask for 6 or 12.
    void feed(quint8 status, quint16 x, quint16 y, int times = 1)
    {
        PenRecord record;
        record.status = status;
        record.x = x;
        record.y = y;
        for (int i = 0; i < times; ++i)
            adapter->onOriginalPacket(record);
    }
    // mapToView changes its arguments in place, so the point returned on success holds view
    // coordinates. (-1, -1) stands for a refused mapping; it can't be mistaken for a result, since
    // mapped values are clamped to 0 or more.
    QPoint mapped(int x, int y)
    {
        return adapter->mapToView(x, y) ? QPoint(x, y) : QPoint(-1, -1);
    }

    smartpen::TestPad pad;
    RoomData room;
    PageData page;
    GlobalManager registry;
    // Declared last and so destroyed first, while the pad, the page data and the registry it works
    // with still exist.
    std::unique_ptr<RobotSmartPenAdapter> adapter;
};

// Reads the first two arguments of each recorded emission as x and y, in the order of emission.
QList<QPoint> points(const QSignalSpy &spy)
{
    QList<QPoint> out;
    for (const QList<QVariant> &args : spy)
        out.append(QPoint(args.at(0).toInt(), args.at(1).toInt()));
    return out;
}

} // namespace

// The larger of the two ratios is the scale, and the pad's centre falls on the view's centre. For
// 1000 by 1000 that is max(0.8, 0.6) = 0.8, so y = 750 gives 300 + 250 * 0.8 = 500, while y = 1
// would land near -99 and is clamped to 0.
TEST_F(SmartPenAdapterTest, PadCoversTheViewCentredAndClampsAtItsEdges)
{
    EXPECT_EQ(mapped(500, 500), QPoint(400, 300));
    EXPECT_EQ(mapped(500, 750), QPoint(400, 500));
    EXPECT_EQ(mapped(500, 1), QPoint(400, 0));
    EXPECT_EQ(mapped(500, 999), QPoint(400, 600));

    // A wider pad changes the scale to max(0.4, 0.6) = 0.6. Now x overflows instead of y: 2 would
    // map to 400 - 998 * 0.6, about -199, and becomes 0. The size is picked up without another
    // poll.
    pad.plugIn("pad one", 48, 2000, 1000);
    EXPECT_EQ(mapped(1000, 500), QPoint(400, 300));
    EXPECT_EQ(mapped(2, 500), QPoint(0, 300));

    // No view size: nothing to map onto.
    page.viewHeight = 0;
    EXPECT_EQ(mapped(1000, 500), QPoint(-1, -1));
}

TEST_F(SmartPenAdapterTest, EverySixthRecordIsUsedAndEdgesLiftThePen)
{
    QSignalSpy down(adapter.get(), &SmartPenAdapter::signal_onSmartPenDown);
    QSignalSpy draw(adapter.get(), &SmartPenAdapter::signal_onSmartPenDraw);
    QSignalSpy up(adapter.get(), &SmartPenAdapter::signal_onSmartPenUp);
    QSignalSpy hover(adapter.get(), &SmartPenAdapter::signal_onCursorMove);
    // Every count passed to feed below relies on this step, so the test stops here if it differs.
    ASSERT_EQ(adapter->thinningStep(), 6);

    feed(17, 500, 500, 5);
    EXPECT_TRUE(down.isEmpty());
    feed(17, 500, 500);
    EXPECT_EQ(points(down), (QList<QPoint>{QPoint(400, 300)}));
    // Six records at x = 510 to 560 make one step, and only the sixth is used: 400 + 60 * 0.8 =
    // 448. The five before it leave no trace.
    for (quint16 i = 1; i <= 6; ++i)
        feed(17, quint16(500 + i * 10), 500);
    EXPECT_EQ(points(draw), (QList<QPoint>{QPoint(448, 300)}));
    feed(17, 560, 500, 6); // same mapped position: nothing
    EXPECT_EQ(draw.count(), 1);

    feed(16, 600, 500, 6); // hovering: up, then the cursor follows
    EXPECT_EQ(points(up), (QList<QPoint>{QPoint(480, 300)}));
    EXPECT_EQ(points(hover), (QList<QPoint>{QPoint(480, 300)}));

    feed(17, 500, 500, 6);
    ASSERT_EQ(down.count(), 2);
    feed(0, 500, 500, 6); // out of range: only the up
    EXPECT_EQ(up.count(), 2);
    EXPECT_EQ(hover.count(), 1);

    feed(17, 700, 500, 6);
    ASSERT_TRUE(adapter->isPenDown());
    // A single record is enough here, although five more would be needed to complete a step: the
    // check for a zero coordinate comes before the thinning.
    feed(17, 0, 500); // x is 0: pen down cleared without an event
    EXPECT_FALSE(adapter->isPenDown());
    EXPECT_EQ(up.count(), 2);
}

// Twelve records are two full steps, so thinning can't be the reason that no pen down is seen.
// Each condition is restored before the next is tried, which leaves one cause at a time: the wrong
// tool, use switched off, then no page manager. The last case also leaves a log entry.
TEST_F(SmartPenAdapterTest, RecordsAreDroppedForOtherToolsAndWithoutUse)
{
    QSignalSpy down(adapter.get(), &SmartPenAdapter::signal_onSmartPenDown);
    Pen line;
    line.type = PenLine;
    room.setPen(line);
    feed(17, 500, 500, 12);
    Pen pen;
    pen.type = PenPen;
    room.setPen(pen);
    adapter->setSmartPenUse(false);
    feed(17, 500, 500, 12);
    EXPECT_TRUE(down.isEmpty());
    adapter->setSmartPenUse(true);
    adapter->setPageManager(nullptr);
    qortest::LogCapture log;
    feed(17, 500, 500, 12);
    EXPECT_TRUE(log.contains(QStringLiteral("Activated")));
    EXPECT_TRUE(down.isEmpty());
}

TEST_F(SmartPenAdapterTest, PollReportsEachChangeOfPresenceOnce)
{
    QSignalSpy connected(adapter.get(), &SmartPenAdapter::signal_onConnect);
    QSignalSpy activated(adapter.get(), &SmartPenAdapter::signal_onT8SActivateSucceed);
    QSignalSpy disconnected(adapter.get(), &SmartPenAdapter::signal_onDisconnect);
    EXPECT_TRUE(adapter->isPolling());

    // The fixture's first poll found the pad: it was opened, turned and activated.
    EXPECT_TRUE(adapter->isDevicePresent());
    EXPECT_TRUE(adapter->isDeviceOpen());
    EXPECT_EQ(pad.orientation(), 180);
    EXPECT_EQ(pad.sentCommands(), std::vector<int>{9});
    EXPECT_EQ(adapter->deviceName(), QStringLiteral("pad one"));
    EXPECT_EQ(adapter->pollInterval(), RobotSmartPenAdapter::PollPresentMs);
    // Activation is reported some time after the poll that opened the pad, so the spy, made after
    // the fixture's poll, still catches it. waitUntil gives it up to 10000 ms.
    EXPECT_TRUE(qortest::waitUntil([&] { return activated.count() == 1; }, 10000));

    // One poll with the pad still present, then two without it. Only the first poll after the
    // unplugging is a change, hence a single disconnect signal, which still carries the name of
    // the pad that left.
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    pad.unplug();
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(disconnected.first().first().toString(), QStringLiteral("pad one"));
    EXPECT_EQ(pad.orientation(), -180);
    EXPECT_EQ(adapter->pollInterval(), RobotSmartPenAdapter::PollAbsentMs);

    // A pad of type 30 comes back silently, with the step for its type; type 45 is reported.
    pad.plugIn("pad two", 30, 1000, 1000);
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    EXPECT_TRUE(connected.isEmpty());
    pad.unplug();
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    pad.plugIn("pad three", 45, 1000, 1000);
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    ASSERT_EQ(connected.count(), 1);
    EXPECT_EQ(connected.first().first().toString(), QStringLiteral("pad three"));
    // The step belongs to the pad's type and is chosen anew with each pad: 6 for type 48, 4 for
    // type 45.
    EXPECT_EQ(adapter->thinningStep(), 4);
    EXPECT_TRUE(qortest::waitUntil([&] { return activated.count() == 2; }, 10000));

    adapter->setSmartPenUse(false);
    EXPECT_FALSE(adapter->isPolling());
}

// Each refused case breaks one condition: a pad is present, the flag in the third byte is 0, or
// the first byte isn't 45. Only the last row meets all three and is answered with command 9.
TEST_F(SmartPenAdapterTest, AnActivationPacketIsAnsweredOnlyWhileNoPadIsPresent)
{
    struct Case {
        bool present;
        quint8 type;
        quint8 flag;
        bool answered;
    };
    const Case cases[] = {
        {true, 45, 1, false},
        {false, 45, 0, false},
        {false, 44, 1, false},
        {false, 45, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "present " << c.present << ", type " << int(c.type) << ", flag " << int(c.flag));
        pad.unplug();
        QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
        if (c.present) {
            pad.plugIn("pad one", 48, 1000, 1000);
            QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
        }
        ASSERT_EQ(adapter->isDevicePresent(), c.present);
        // Taken after the polls, because opening a pad also sends command 9 and the list keeps
        // growing over the whole test. Only what onPacket adds is compared.
        const size_t before = pad.sentCommands().size();
        const quint8 packet[] = {c.type, 0, c.flag};
        adapter->onPacket(packet, int(sizeof packet));
        const std::vector<int> sent = pad.sentCommands();
        ASSERT_EQ(sent.size(), before + (c.answered ? 1 : 0));
        if (c.answered)
            EXPECT_EQ(sent.back(), 9);
    }
}

// A nonzero open result makes opening fail. The adapter then stays in use without an open device,
// and the following poll tries again although the pad never left in between.
TEST_F(SmartPenAdapterTest, APadThatFailsToOpenIsTriedAgainByTheNextPoll)
{
    pad.unplug();
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    pad.setOpenResult(1);
    pad.plugIn("pad one", 48, 1000, 1000);
    qortest::LogCapture log;
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    EXPECT_TRUE(log.contains(QStringLiteral("Get robot pen controller failed.")));
    EXPECT_FALSE(adapter->isDeviceOpen());
    EXPECT_TRUE(adapter->isInUse());
    EXPECT_EQ(pad.sentCommands(), std::vector<int>{9}); // only the first, successful opening

    pad.setOpenResult(0);
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    EXPECT_TRUE(adapter->isDeviceOpen());
    EXPECT_EQ(pad.sentCommands(), (std::vector<int>{9, 9}));
    EXPECT_EQ(pad.orientation(), 180);
}

// Device mode is entered when a pad of type 63 is opened and left again by disconnectDevice, which
// also ends the adapter's use.
TEST_F(SmartPenAdapterTest, OnlyAPadOfType63IsSwitchedIntoItsDeviceMode)
{
    EXPECT_FALSE(pad.deviceMode()); // the fixture's pad is of type 48
    pad.unplug();
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    pad.plugIn("pad four", 63, 1000, 1000);
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    ASSERT_TRUE(adapter->isDeviceOpen());
    EXPECT_EQ(adapter->deviceType(), 63);
    EXPECT_TRUE(pad.deviceMode());
    EXPECT_EQ(adapter->thinningStep(), 4);
    adapter->disconnectDevice();
    EXPECT_FALSE(pad.deviceMode());
    EXPECT_FALSE(adapter->isDeviceOpen());
    EXPECT_FALSE(adapter->isInUse());
}

TEST_F(SmartPenAdapterTest, PacketsFromThePadThreadReachTheFirstVisibleViewOnTheMainThread)
{
    struct Recorder : MouseActionTarget {
        void dispatchMouseEvent(const MouseAction &action) override { actions.append(action); }
        QList<MouseAction> actions;
    } target;
    registry.getEventDispatcher()->setTarget(&target);
    auto *views = static_cast<ViewManager *>(registry.getManager(GlobalManager::ViewManagerId));
    // Never shown, and registered first, so the adapter has to pass over it to reach the visible
    // view.
    std::unique_ptr<VirovovuArea> hidden(static_cast<VirovovuArea *>(views->createView(nullptr, ViewManager::DrawingView)));
    std::unique_ptr<VirovovuArea> shown(static_cast<VirovovuArea *>(views->createView(nullptr, ViewManager::DrawingView)));
    hidden->attachManager(&registry);
    shown->attachManager(&registry);
    shown->resize(800, 600);
    shown->show();
    adapter->addView(hidden.get());
    adapter->addView(shown.get());
    // Adding a view a second time has no effect; the count stays at 2.
    adapter->addView(shown.get());
    EXPECT_EQ(adapter->viewCount(), 2);

    for (int i = 0; i < 6; ++i)
        pad.sendPen(17, 500, 500);
    for (int i = 0; i < 6; ++i)
        pad.sendPen(17, 600, 600);
    pad.flush();
    // The records come from the pad's thread, so the actions reach the target only once the main
    // thread has processed its events. Twelve records make two steps: a press at the centre, then
    // a move.
    ASSERT_TRUE(qortest::waitUntil([&] { return target.actions.size() == 2; }));
    EXPECT_EQ(target.actions.at(0).action, MousePress);
    EXPECT_EQ(target.actions.at(0).point, Point(400, 300));
    EXPECT_EQ(target.actions.at(1).action, MouseMove);
    EXPECT_TRUE(shown->isSmartPenWriting());
    EXPECT_FALSE(hidden->isSmartPenWriting());

    // Removing the shown view leaves nobody visible: events are dropped.
    adapter->removeView(shown.get());
    EXPECT_EQ(adapter->viewCount(), 1);
    for (int i = 0; i < 6; ++i)
        pad.sendPen(17, 700, 700);
    pad.flush();
    // Runs whatever is queued for the main thread, so an event forwarded by mistake would show up
    // before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(target.actions.size(), 2);
    // Null empties the whole list: the hidden view was still registered, and the page manager is
    // dropped with it.
    adapter->removeView(nullptr);
    EXPECT_EQ(adapter->viewCount(), 0);
    EXPECT_EQ(adapter->pageManager(), nullptr);
}

TEST_F(SmartPenAdapterTest, DestructionUnregistersAndClosesTheVendorLibrary)
{
    // Makes sure a callback was registered at all, as its absence after the destruction would
    // otherwise prove nothing.
    ASSERT_TRUE(pad.hasCallback());
    adapter.reset();
    EXPECT_FALSE(pad.hasCallback());
    EXPECT_FALSE(pad.isOpen());
    EXPECT_EQ(pad.recogClosed(), 1);
    EXPECT_EQ(pad.destroyed(), 1);
}

TEST(SmartPenSingleton, IsMadeOnceAndAgainAfterDestruction)
{
    RobotSmartPenAdapter *first = RobotSmartPenAdapter::instance();
    EXPECT_EQ(RobotSmartPenAdapter::instance(), first);
    RobotSmartPenAdapter::destroyInstance();
    RobotSmartPenAdapter *second = RobotSmartPenAdapter::instance();
    // Only checked for not being null: the new object may be given the address of the destroyed
    // one, so comparing it with the first pointer would say nothing.
    ASSERT_NE(second, nullptr);
    RobotSmartPenAdapter::destroyInstance();
}

// connectDevice opens the pad before any poll has run. A new adapter's first poll must still count
// the pad as newly found and emit the connect signal, even though the device is already open.
TEST_F(SmartPenAdapterTest, TheAdapterOfTheNextRoomReportsAPadThatIsAlreadyThere)
{
    ASSERT_TRUE(adapter->isDevicePresent());
    adapter.reset();

    // As the next room does: it opens the pad, its area starts the polling.
    adapter = std::make_unique<RobotSmartPenAdapter>();
    QSignalSpy connected(adapter.get(), &SmartPenAdapter::signal_onConnect);
    adapter->setPageManager(pageManager());
    ASSERT_TRUE(adapter->connectDevice());
    adapter->setSmartPenUse(true);
    QMetaObject::invokeMethod(adapter.get(), "onReconnectDevice");
    ASSERT_EQ(connected.count(), 1);
    EXPECT_EQ(connected.first().first().toString(), QStringLiteral("pad one"));
    EXPECT_EQ(adapter->pollInterval(), RobotSmartPenAdapter::PollPresentMs);
}

TEST_F(SmartPenAdapterTest, AnAreaLeavingWhileNoViewIsVisibleTakesItsPageManagerAlong)
{
    auto *views = static_cast<ViewManager *>(registry.getManager(GlobalManager::ViewManagerId));
    std::unique_ptr<VirovovuArea> staying(static_cast<VirovovuArea *>(views->createView(nullptr, ViewManager::DrawingView)));
    staying->attachManager(&registry);
    adapter->addView(staying.get());

    // The area the pen writes into, registered last; its widget is hidden before it leaves.
    RoomData otherRoom;
    PageData otherPage;
    // Declared before the view attached to it, so that the view is destroyed first.
    GlobalManager other;
    other.setRoomData(&otherRoom);
    other.setPageData(&otherPage);
    other.attachManagers();
    auto *otherViews = static_cast<ViewManager *>(other.getManager(GlobalManager::ViewManagerId));
    std::unique_ptr<VirovovuArea> leaving(static_cast<VirovovuArea *>(otherViews->createView(nullptr, ViewManager::DrawingView)));
    leaving->attachManager(&other);
    adapter->setPageManager(static_cast<PageManager *>(other.getManager(GlobalManager::PageManagerId)));
    adapter->addView(leaving.get());

    // Neither view is visible, so visibility can't decide which page manager follows. The adapter
    // falls back to the one of the view still registered, and to null once the last view is gone.
    adapter->removeView(leaving.get());
    EXPECT_EQ(adapter->pageManager(), pageManager());
    adapter->removeView(staying.get());
    EXPECT_EQ(adapter->pageManager(), nullptr);
}
