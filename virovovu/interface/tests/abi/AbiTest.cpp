// The exported interfaces as a separately built host sees them: this program knows only the
// interface header and loads libvirovovu.so by name. Every call below goes through the virtual
// tables, so a slot out of order on either side shows up as a wrong result or a wrong callback.
#include "interface/VirovovuInterface.h"

#include <QFrame>
#include <QLibrary>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "interface/tests/NullRoomNotify.h"

#include <gtest/gtest.h>

namespace {

// A null pointer here means the library didn't load or lacks that name; `SetUp` checks all three
// before a test uses them.
struct Exports
{
    DllInitFunc init = nullptr;
    DllCreateInstanceFunc create = nullptr;
    EnableSmartPenFunc enableSmartPen = nullptr;
};

// Loaded once and never unloaded while objects live.
const Exports &exports()
{
    // The static is filled on the first call only, so all tests in the process share one loaded
    // library.
    static const Exports loaded = [] {
        static QLibrary library(QStringLiteral(VIROVOVU_LIBRARY));
        Exports e;
        if (!library.load())
            return e;
        // The cast is unchecked: the type in the interface header must match the export exactly,
        // or the call passes its arguments wrongly.
        e.init = reinterpret_cast<DllInitFunc>(library.resolve("DllInit"));
        e.create = reinterpret_cast<DllCreateInstanceFunc>(library.resolve("DllCreateInstance"));
        e.enableSmartPen = reinterpret_cast<EnableSmartPenFunc>(library.resolve("EnableSmartPen"));
        return e;
    }();
    return loaded;
}

// Host side of the room's callbacks: records what arrived.
class Operate : public Virovovu::IRoomOperateCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    void onDestoryRoom(const QString &roomId) override { destroyed = roomId; }
    // Callbacks the offline test doesn't expect share this one counter. A call that lands in a
    // neighbouring slot raises it, and the final check for 0 fails.
    void onDestoryRoomFail(int, const QString &) override { ++failures; }
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users) override
    {
        entered = permission;
        userCount = users.size();
    }
    void onEnterFailed(int, const QString &) override { ++failures; }
    void onLeaveSuccess() override { ++left; }
    void onLeaveFailed(int, const QString &) override { ++failures; }
    void onAuthorizeSuccess(int) override { ++failures; }
    void onAuthorizeFailed(int, int, const QString &) override { ++failures; }
    void onShowTips(const QString &) override { ++failures; }
    void pullStaticStrokesBegin() override { ++failures; }
    void pullStaticStrokesEnd() override { ++failures; }

    int entered = 0;
    // Starts at -1 so that an empty user map, which gives 0, differs from a callback that never
    // came.
    int userCount = -1;
    int left = 0;
    QString destroyed;
    int failures = 0;
};

using Notify = NullRoomNotify;

class AbiTest : public ::testing::Test
{
protected:
    // A failed `ASSERT` in here keeps the test body from running, so no test calls through a null
    // export.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before `DllInit`, so that the library already finds the temporary home when it
        // starts.
        qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_NE(exports().init, nullptr) << "libvirovovu.so did not load";
        ASSERT_NE(exports().create, nullptr);
        ASSERT_NE(exports().enableSmartPen, nullptr);
        ASSERT_TRUE(exports().init(L"127.0.0.1", 0, L"bucket"));
    }

    Virovovu::IRoom *createRoom()
    {
        void *out = nullptr;
        // An `EXPECT`, since `ASSERT` can't be used in a function that returns a value. On failure
        // the result is null.
        EXPECT_TRUE(exports().create(Virovovu::IID_Room, &out));
        return static_cast<Virovovu::IRoom *>(out);
    }

    QTemporaryDir home;
};

TEST_F(AbiTest, OnlyTheAreaAndRoomIdsCreateObjects)
{
    // A value that is neither null nor a real object, never dereferenced: it proves that the
    // refused call writes null to `out` instead of leaving it alone.
    void *out = reinterpret_cast<void *>(0x1);
    EXPECT_FALSE(exports().create(Virovovu::IID_AreaCallBack, &out));
    EXPECT_EQ(out, nullptr);
    // Without a place to hand it to, no object is made.
    for (int iid : {int(Virovovu::IID_Area), int(Virovovu::IID_Room)})
        EXPECT_FALSE(exports().create(iid, nullptr)) << iid;
    exports().enableSmartPen(false);
}

// The count runs 1, 2 after `AddRef`, 1, and then the last `Release` answers -1. The room's
// `QueryInterface` adds nothing, or the first `Release` would answer 2; an area differs in this.
TEST_F(AbiTest, RoomCountsReferencesFromOne)
{
    Virovovu::IRoom *room = createRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->AddRef(), 2);
    void *same = nullptr;
    EXPECT_TRUE(room->QueryInterface(Virovovu::IID_Room, &same));
    EXPECT_EQ(same, room);
    EXPECT_FALSE(room->QueryInterface(Virovovu::IID_Area, &same));
    EXPECT_EQ(same, room); // left alone
    EXPECT_FALSE(room->QueryInterface(Virovovu::IID_Room, nullptr));
    EXPECT_EQ(room->Release(), 1);
    EXPECT_EQ(room->Release(), -1);
}

TEST_F(AbiTest, RoomOperationsAnswerThroughTheirOwnSlots)
{
    Virovovu::IRoom *room = createRoom();
    // The numbers 5, 9 and 21 all differ, so a setter or getter in the wrong slot reads back a
    // wrong value.
    room->setPenWidth(5);
    room->setEraserSize(9);
    room->setPenColor(QColor(10, 20, 30, 128));
    room->setPenType(Virovovu::PenTypeTriangle);
    room->setFontSize(21);
    room->setLanguage(QStringLiteral("en"));
    room->setRoomFlag(false);
    room->setSyncPaused(true);

    EXPECT_EQ(room->getPenWidth(), 5);
    EXPECT_EQ(room->getEraserSize(), 9);
    // The colour went in with an alpha of 128 and is expected back opaque: the room's pen colour
    // doesn't carry transparency.
    EXPECT_EQ(room->getPenColor(), QColor(10, 20, 30));
    EXPECT_EQ(room->getPenType(), Virovovu::PenTypeTriangle);
    EXPECT_EQ(room->getFontSize(), 21);
    EXPECT_EQ(room->getLanguage(), QStringLiteral("en"));
    EXPECT_FALSE(room->getRoomFlag());
    // The opposite of the value set above: paused is true, so enabled must be false.
    EXPECT_FALSE(room->isSyncEnabled());
    room->Release();
}

TEST_F(AbiTest, OfflineRoomReportsThroughTheHostCallbacks)
{
    Virovovu::IRoom *room = createRoom();
    Notify notify;
    Operate operate;
    room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    room->enter(7, QStringLiteral("room-1"), Virovovu::RoomType1, QStringLiteral("Ann"));
    // Checked straight after `enter` without running an event loop, so an offline room has to
    // report before the call returns.
    EXPECT_EQ(operate.entered, Virovovu::PermissionReadWrite);
    EXPECT_EQ(operate.userCount, 0);
    room->destory();
    EXPECT_EQ(operate.destroyed, QStringLiteral("room-1"));
    room->leave();
    EXPECT_EQ(operate.left, 1);
    EXPECT_EQ(operate.failures, 0);
    // The callbacks live on this stack and the room holds plain pointers to them, so the room is
    // taken down before the function ends.
    room->uninit();
    room->Release();
}

TEST_F(AbiTest, AreaCountsReferencesFromZero)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleTeacher, nullptr, nullptr, false, false, false);
    void *out = nullptr;
    ASSERT_TRUE(exports().create(Virovovu::IID_Area, &out));
    auto *area = static_cast<Virovovu::IArea *>(out);

    void *same = nullptr;
    // Takes the count from 0 to 1, which is why the end of the test sees 0 first and -1 only on
    // the second `Release`.
    EXPECT_TRUE(area->QueryInterface(Virovovu::IID_Area, &same));
    EXPECT_EQ(same, area);
    EXPECT_FALSE(area->QueryInterface(Virovovu::IID_Room, &same));

    QFrame frame;
    frame.resize(640, 480);
    area->init(nullptr, QStringLiteral("doc-1"), room, &frame);
    area->setPDrawArea(0, 0, 1000, 500);
    area->setAreaSize(800, 600);
    // The draw area set a height of 500; 600 shows that the later `setAreaSize` reached the page
    // record.
    EXPECT_EQ(area->getAreaHeight(), 600);
    EXPECT_EQ(area->createPage(), 0);
    EXPECT_EQ(area->reserved(), 0);
    EXPECT_FALSE(area->canDo(Virovovu::CmdClearPage));
    QPixmap pixmap;
    EXPECT_FALSE(area->capture(&pixmap));
    EXPECT_FALSE(area->haveStoke());
    // Must come before the last `Release`, and while the frame and the room still exist, because
    // it detaches the widget from the one and unregisters from the other.
    area->uninit();

    EXPECT_EQ(area->Release(), 0);
    EXPECT_EQ(area->Release(), -1);
    room->uninit();
    room->Release();
}

} // namespace
