// The legacy room as a host sees it: the room export, pen and font operations, offline enter and
// leave, sync pauses, and rooms and areas outliving one another.
#include "interface/RiziziInterface.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "devices/smartpen/TestPad.h"
#include "interface/tests/HostFakes.h"
#include "net/RoomMessageService.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

class RoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        hostfake::useTestHome(home.path());
    }
    void TearDown() override { ASSERT_EQ(RoomImpl::liveRooms(), 0); }

    Virovovu::IRoom *createRoom()
    {
        void *out = nullptr;
        EXPECT_TRUE(DllCreateInstance(Virovovu::IID_Room, &out));
        return static_cast<Virovovu::IRoom *>(out);
    }

    QTemporaryDir home;
    hostfake::Notify notify;
    hostfake::Operate operate;
};

TEST_F(RoomTest, CreateInstanceFollowsTheTableOfIds)
{
    int marker = 0;
    struct Case
    {
        int iid;
        bool result;
        bool cleared; // false: *out left as it was
    };
    for (const Case &c : {Case{1000, false, true}, Case{1002, false, false}, Case{1004, false, false},
                          Case{1005, false, true}, Case{1006, false, false}, Case{42, false, false}}) {
        void *out = &marker;
        EXPECT_EQ(DllCreateInstance(c.iid, &out), c.result) << c.iid;
        EXPECT_EQ(out, c.cleared ? nullptr : &marker) << c.iid;
    }

    Virovovu::IRoom *room = createRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(RoomImpl::liveRooms(), 1);
    void *asked = &marker;
    EXPECT_FALSE(room->QueryInterface(Virovovu::IID_Area, &asked));
    EXPECT_EQ(asked, &marker);
    EXPECT_TRUE(room->QueryInterface(Virovovu::IID_Room, &asked));
    EXPECT_EQ(asked, room);
    EXPECT_EQ(room->AddRef(), 2);
    EXPECT_EQ(room->Release(), 1);
    EXPECT_EQ(room->Release(), 0);
    EXPECT_EQ(RoomImpl::liveRooms(), 0);
}

TEST_F(RoomTest, EnableSmartPenAnswersTheLowByte)
{
    EXPECT_EQ(EnableSmartPen(0x102), char(2));
    EXPECT_EQ(EnableSmartPen(0x100), char(0));
    EXPECT_EQ(EnableSmartPen(1), char(1));
}

TEST_F(RoomTest, PenAndFontOperationsStoreBytesAndMapPenTypes)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    struct Case
    {
        int host;
        int stored;
        int answered;
    };
    for (const Case &c : {Case{0, 100, 0}, Case{1, 0, 1}, Case{2, 1, 2}, Case{5, 4, 5}, Case{6, 6, 6}, Case{7, 5, 7},
                          Case{11, 10, 11}, Case{12, 0, 1}, Case{-1, 0, 1}}) {
        room->setPenType(Virovovu::PenType(c.host));
        EXPECT_EQ(RoomData::instance()->getPen().type, c.stored) << c.host;
        EXPECT_EQ(int(room->getPenType()), c.answered) << c.host;
    }
    room->setPenWidth(300);
    EXPECT_EQ(room->getPenWidth(), 44);
    room->setEraserSize(20);
    EXPECT_EQ(room->getEraserSize(), 20);
    // The low byte, read back signed.
    for (const auto &[size, answered] : {std::pair{200, -56}, std::pair{12, 12}, std::pair{300, 44}, std::pair{-1, -1}}) {
        room->setFontSize(size);
        EXPECT_EQ(room->getFontSize(), answered) << size;
    }
    room->setPenColor(QColor(10, 20, 30, 40));
    EXPECT_EQ(room->getPenColor(), QColor(10, 20, 30, 40));
    room->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(room->getLanguage(), QStringLiteral("en"));
    room->uninit();
    room->Release();
}

TEST_F(RoomTest, OfflineEnterAndLeaveReportAtOnceWithAFreshUserFolder)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleStudent, &notify, &operate, false, false, false);

    // What a user left in the folder goes; what a link in it points to stays.
    RoomData::instance()->setUserId(77);
    const QString userDir = RoomData::instance()->getUserDir();
    QFile(userDir + QStringLiteral("/old.dat")).open(QIODevice::WriteOnly);
    QDir().mkpath(home.path() + QStringLiteral("/keep"));
    QFile keep(home.path() + QStringLiteral("/keep/file"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/keep"), userDir + QStringLiteral("/link")));

    room->enter(77, QStringLiteral("555"), Virovovu::roomType(0), QString());
    EXPECT_EQ(operate.enterSuccesses, QList<int>{Virovovu::PermissionReadWrite});
    EXPECT_TRUE(operate.users.isEmpty());
    EXPECT_EQ(notify.connections, 1);
    EXPECT_EQ(RoomData::instance()->getUserName(), QStringLiteral("77"));
    EXPECT_EQ(RoomData::instance()->getRoomId(), QStringLiteral("555"));
    EXPECT_EQ(RoomData::instance()->getPermission(), Virovovu::PermissionReadWrite);
    EXPECT_FALSE(QFile::exists(userDir + QStringLiteral("/old.dat")));
    EXPECT_TRUE(QDir(userDir).exists());
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/keep/file")));
    EXPECT_TRUE(RoomImpl::behind(room)->isEntered());

    room->leave();
    EXPECT_EQ(operate.leaveSuccesses, 1);
    EXPECT_TRUE(operate.leaveFailures.isEmpty());
    EXPECT_FALSE(RoomImpl::behind(room)->isEntered());
    room->uninit();
    room->Release();
}

// The service's room-destroyed notice: a code of 0 hands the host the room's text, any other
// code the failure with its own text; each is logged.
TEST_F(RoomTest, TheServicesRoomDestroyedNoticeReachesTheHost)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    net::RoomMessageService *service = RoomImpl::behind(room)->messageService();
    qortest::LogCapture log;
    emit service->OnDestoryRoom(0, QStringLiteral("555"));
    emit service->OnDestoryRoom(7, QStringLiteral("555"));
    EXPECT_EQ(operate.destroyed, QStringList{QStringLiteral("555")});
    EXPECT_EQ(operate.destroyFailures, (QList<QPair<int, QString>>{{7, QStringLiteral("destory room fail!")}}));
    EXPECT_TRUE(log.contains(QStringLiteral("destory room success!!")));
    EXPECT_TRUE(log.contains(QStringLiteral("destory room fail!!")));
    room->uninit();
    room->Release();
}

TEST_F(RoomTest, PausingSyncKeepsItEnabledAndSignalsNothing)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    QSignalSpy changes(RoomImpl::behind(room), &RoomImpl::signal_syncChanged);
    for (bool paused : {true, true, false, true}) {
        room->setSyncPaused(paused);
        EXPECT_TRUE(room->isSyncEnabled()) << paused;
    }
    EXPECT_TRUE(changes.isEmpty());
    room->uninit();
    room->Release();
}

TEST_F(RoomTest, UninitDropsTheManagersAndAStudentGrantsNothing)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleStudent, &notify, &operate, false, false, false);
    RoomImpl *impl = RoomImpl::behind(room);
    EXPECT_NE(impl->getNotifyManager(), nullptr);
    room->authorize(5, Virovovu::PermissionReadWrite); // no network layer: must not reach it
    room->uninit();
    EXPECT_EQ(impl->getNotifyManager(), nullptr);
    EXPECT_EQ(impl->getResponseManager(), nullptr);
    // Pulls asked for after uninit find no manager.
    impl->requestStaticStrokes(QStringLiteral("doc"), 1);
    impl->pageShown(QStringLiteral("doc"), 1, true);
    room->Release();
}

// The room id is the host's text: a line break in it must not start a line of its own in the
// log of a grant.
TEST_F(RoomTest, AGrantLogsTheRoomIdOnOneLine)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleStudent, &notify, &operate, false, false, false);
    room->enter(8, QStringLiteral("555\nforged line"), Virovovu::roomType(0), QStringLiteral("ann"));
    qortest::LogCapture log;
    room->authorize(5, Virovovu::PermissionReadWrite);
    const QStringList lines = log.messagesWith(QStringLiteral("authorize room start!! roomId:555"));
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("forged line,userid:5,"))) << lines.first().toStdString();
    EXPECT_FALSE(std::any_of(lines.first().begin(), lines.first().end(), [](QChar ch) { return ch.unicode() < 0x20; }))
        << lines.first().toStdString();
    room->leave();
    room->uninit();
    room->Release();
}

TEST_F(RoomTest, DestroyingOneOfTwoRoomsLeavesTheOtherItsStateAndAreas)
{
    Virovovu::IRoom *first = createRoom();
    Virovovu::IRoom *second = createRoom();
    first->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    hostfake::Notify otherNotify;
    hostfake::Operate otherOperate;
    second->init(Virovovu::RoleTeacher, &otherNotify, &otherOperate, false, false, false);
    second->enter(8, QStringLiteral("9"), Virovovu::roomType(0), QStringLiteral("t"));
    first->enter(8, QStringLiteral("9"), Virovovu::roomType(0), QStringLiteral("t"));
    ASSERT_EQ(RoomData::instance()->getRoom(), RoomImpl::behind(first));

    QFrame frame;
    frame.resize(400, 300);
    VirovovuImpl area;
    area.init(nullptr, QStringLiteral("doc"), second, &frame);
    ASSERT_EQ(RoomImpl::behind(second)->findArea(QStringLiteral("doc")), &area);

    RoomData *shared = RoomData::instance();
    first->uninit();
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(RoomImpl::liveRooms(), 1);
    // The shared state stays and now serves the room still alive.
    EXPECT_EQ(RoomData::instance(), shared);
    EXPECT_EQ(shared->getRoom(), RoomImpl::behind(second));
    second->setPenWidth(9);
    EXPECT_EQ(second->getPenWidth(), 9);
    second->leave();
    EXPECT_EQ(otherOperate.leaveSuccesses, 1);

    // The area outlives the last room: it forgets the room, and a later uninit is harmless.
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(RoomImpl::liveRooms(), 0);
    area.uninit();
    RoomData::destroyInstance();
}

// An area whose id a second area took is no longer registered, yet it still holds the room: the
// room's end, by uninit or by its last release, tears it down like the registered one.
TEST_F(RoomTest, TheRoomsEndAlsoDetachesAnAreaWhoseIdWasTakenOver)
{
    const struct
    {
        const char *name;
        bool uninitFirst;
    } cases[] = {{"uninit, then release", true}, {"release alone", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Virovovu::IRoom *room = createRoom();
        room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
        QFrame firstFrame;
        QFrame secondFrame;
        VirovovuImpl first;
        VirovovuImpl second;
        first.init(nullptr, QStringLiteral("doc"), room, &firstFrame);
        second.init(nullptr, QStringLiteral("doc"), room, &secondFrame);
        ASSERT_EQ(RoomImpl::behind(room)->findArea(QStringLiteral("doc")), &second);
        ASSERT_EQ(firstFrame.findChildren<VirovovuArea *>().size(), 1);

        if (c.uninitFirst)
            room->uninit();
        EXPECT_EQ(room->Release(), 0);
        EXPECT_TRUE(firstFrame.findChildren<VirovovuArea *>().isEmpty());
        EXPECT_TRUE(secondFrame.findChildren<VirovovuArea *>().isEmpty());
        // Neither reaches the room that is gone.
        first.showArea();
        first.uninit();
        second.uninit();
    }
}

TEST_F(RoomTest, APictureTooLargeIsRefusedWithTheLegacyTextInTheRoomsLanguage)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    room->enter(8, QStringLiteral("9"), Virovovu::roomType(0), QStringLiteral("t"));
    QFrame frame;
    frame.resize(400, 300);
    VirovovuImpl area;
    area.init(nullptr, QStringLiteral("doc"), room, &frame);
    area.showPage(0); // a picture goes to the shown page
    QFile big(home.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(4 * 1024 * 1024 + 1));
    big.close();

    room->setLanguage(QStringLiteral("en"));
    area.insertImage(big.fileName(), true);
    room->setLanguage(QStringLiteral("ch"));
    area.insertImage(big.fileName(), true);
    EXPECT_EQ(operate.tips, (QStringList{QStringLiteral("Uploading failed,The pic size can't be over 2M"),
                                         QStringLiteral("上传失败，图片大小不得超过2M")}));
    area.uninit();
    room->uninit();
    EXPECT_EQ(room->Release(), 0);
}

} // namespace

// The room's init opens a plugged pen; its uninit lets the adapter go, closing the device.
TEST_F(RoomTest, InitConnectsThePenAndUninitReleasesIt)
{
    smartpen::TestPad pad;
    pad.plugIn("pad one", 48, 1000, 1000);
    Virovovu::IRoom *room = createRoom();
    EXPECT_FALSE(pad.isOpen());
    room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
    EXPECT_TRUE(pad.isOpen());
    EXPECT_TRUE(pad.hasCallback());
    room->uninit();
    EXPECT_FALSE(pad.isOpen());
    room->Release();
}

namespace {

// Messages at info level, while it is installed.
QStringList g_infoLines;

void keepInfoLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtInfoMsg)
        g_infoLines.append(message);
}

} // namespace

// The picture strokes download into the picture folder, which init makes where they look for it;
// an enter tells the connection to the host with one plain line at info level.
TEST_F(RoomTest, InitMakesThePictureFolderAndAnEnterLogsTheConnectionAtInfoLevel)
{
    const QString folder = home.path() + QStringLiteral("/texturecache");
    ASSERT_FALSE(QDir(folder).exists());
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleStudent, &notify, &operate, false, false, false);
    EXPECT_TRUE(QDir(folder).exists());

    g_infoLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepInfoLines);
    room->enter(8, QStringLiteral("556"), Virovovu::roomType(0), QStringLiteral("eight"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(notify.connections, 1);
    EXPECT_EQ(g_infoLines, QStringList{QStringLiteral("[virovovu]RoomImpl onEnterSuccess, notifyConnection")});
    g_infoLines.clear();
    room->uninit();
    room->Release();
}
