/*
 * Drives the room library as a host would, through RoomImpl and the exported functions, and reads
 * the outcome from fake callbacks, Qt signals, log lines and the messages a test server has
 * received. The fixture prepares the folder, the server and the library settings, and makeRoom
 * builds rooms on top of them. Online results arrive later, so those tests wait with waitUntil
 * before they check; offline rooms answer within the call and are checked at once. Callback
 * objects are declared before the room that uses them, so the room is destroyed first and its
 * callbacks outlive it.
 */
#include "HostFakes.h"

#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "control/PageManager.h"
#include "control/RenderContext.h"
#include "data/BrushData.h"
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "model/TextureStroke.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/RoomData.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qortest::waitUntil;

namespace {

// Rooms write their page cache under the data location and make the picture cache: both go to
// a temporary folder of the test's own.
class RoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without its
        // folder or server.
        ASSERT_TRUE(home.isValid());
        hostfake::useTestHome(home.path());
        ASSERT_TRUE(server.start());
        // Comes last because the port is known only once the server has started, and because rooms
        // made afterwards take their server from these settings.
        DllInit(L"127.0.0.1", server.port(), L"bucket");
    }

    // A room of the role, online, with the test's callbacks, its link reconnecting quickly.
    std::unique_ptr<RoomImpl, void (*)(RoomImpl *)> makeRoom(Virovovu::eRole role, hostfake::Notify *notify,
                                                           hostfake::Operate *operate, bool online = true)
    {
        // The deleter uninitialises the room before giving up the single reference a new RoomImpl
        // starts with. The lambda captures nothing, which is what lets it convert to the plain
        // function pointer in the return type.
        std::unique_ptr<RoomImpl, void (*)(RoomImpl *)> room(new RoomImpl, [](RoomImpl *r) {
            r->uninit();
            r->Release();
        });
        room->getMessageService()->connection()->setKeepAliveInterval(40);
        room->init(role, notify, operate, false, false, online);
        return room;
    }
    // Enters room-1 and waits for one more answer than there was before the call. A refusal counts
    // as an answer, so true does not mean the room was entered; callers check the lists
    // themselves. The operate object must be the one the room was initialised with, or the wait
    // runs out.
    bool enter(RoomImpl *room, hostfake::Operate &operate, int userId)
    {
        const int before = operate.enterSuccesses.size() + operate.enterFailures.size();
        room->enter(userId, QStringLiteral("room-1"), Virovovu::RoomType3, QString());
        return waitUntil([&] { return operate.enterSuccesses.size() + operate.enterFailures.size() > before; });
    }

    QTemporaryDir home;
    qortest::WhiteboardServer server;
};

// Builds a stroke whose estimated size comes out at exactly the given number: 62 fixed, 12 for
// each point and 1 for each character of the document id. For 100, the remaining 38 become 3
// points and 2 characters. The size must be at least 62.
BrushDataPtr strokeOfEstimate(int strokeId, int size)
{
    auto record = BrushDataPtr::create();
    record->setStrokeId(strokeId);
    for (int i = 0; i < (size - 62) / 12; ++i)
        record->appendPoint(Point(i, i));
    // The id only takes up the remainder that whole points cannot fill; its letters have no other
    // use here.
    record->setDocId(QString((size - 62) % 12, QLatin1Char('d')));
    return record;
}

// Puts drawn free-hand strokes on one of the area's pages, as a page loaded from the host.
void drawOnPage(VirovovuImpl &area, int pageId, const QList<BrushDataPtr> &records)
{
    // The records are shared pointers, so the pen and the flag are set on the caller's own strokes
    // and not on copies.
    for (const BrushDataPtr &record : records) {
        Pen pen;
        pen.type = PenPen;
        record->setPen(pen);
        record->setFlags(FlagDrawn);
    }
    area.pageManager()->unSerializatePageDataWithOutShow(pageId, records);
}

} // namespace

// Each host tool number is set, checked as the pen kind stored in the room data, then read back as
// the same host number, so both directions of the mapping are covered.
TEST_F(RoomTest, HostToolsMapToPenKinds)
{
    RoomImpl room;
    const QPair<int, int> table[] = {{0, PenNone},     {1, PenSelect},    {2, PenPen},     {3, PenLaser},
                                     {4, PenLine},     {5, PenLineArrow}, {6, PenRect},    {7, PenTriangle},
                                     {8, PenEllipse},  {9, PenImage},     {10, PenText},   {11, PenEraser},
                                     {12, PenDoc}};
    for (const auto &row : table) {
        room.setPenType(Virovovu::PenType(row.first));
        EXPECT_EQ(room.getRoomData()->getPen().type, row.second) << row.first;
        EXPECT_EQ(room.getPenType(), row.first);
    }
    // A number outside the table falls back to the select tool in both views, rather than keeping
    // the last valid one.
    room.setPenType(Virovovu::PenType(99));
    EXPECT_EQ(room.getRoomData()->getPen().type, PenSelect);
    EXPECT_EQ(room.getPenType(), Virovovu::PenTypeSelect);
}

// With no tool chosen, neither the choice itself nor a new colour emits onPenChanged. Choosing the
// pen then gives one signal, although both the type and the colour have changed by that time.
TEST_F(RoomTest, NoToolKeepsPenChangesSilentUntilARealToolIsChosen)
{
    RoomImpl room;
    QSignalSpy pens(room.getRoomData(), &RoomData::onPenChanged);
    room.setPenType(Virovovu::PenTypeNone);
    room.setPenColor(QColor(1, 2, 3));
    EXPECT_EQ(pens.count(), 0);
    room.setPenType(Virovovu::PenTypePen);
    EXPECT_EQ(pens.count(), 1);
}

// Pins down where the value a host reads differs from the one it set, as hosts may depend on it.
TEST_F(RoomTest, PenValuesAsTheHostReadsThemBack)
{
    RoomImpl room;
    room.setPenColor(QColor(10, 20, 30, 128));
    EXPECT_EQ(room.getRoomData()->getPen().color, qRgba(10, 20, 30, 128));
    // The stored pen keeps alpha 128, but the getter hands out an opaque colour.
    EXPECT_EQ(room.getPenColor(), QColor(10, 20, 30, 255));
    room.setPenWidth(300);
    // 300 reads back as 44, which is 300 - 256, so widths above 255 do not survive the round trip.
    EXPECT_EQ(room.getPenWidth(), 44);
    room.setEraserSize(6);
    EXPECT_EQ(room.getEraserSize(), 6);
    room.setFontSize(30);
    EXPECT_EQ(room.getFontSize(), 30);
}

TEST_F(RoomTest, LogLineCarriesPathLineAndQualifiedName)
{
    RoomImpl room;
    qortest::LogCapture log;
    room.setPenWidth(5);
    // The line number is matched by digits alone, so edits to RoomImpl.cpp do not break the test;
    // renaming the file or the method, or rewording the message, does.
    const QRegularExpression line(
        QStringLiteral("^\\[virovovu\\],interface/RoomImpl\\.cpp,\\d+,RoomImpl::setPenWidth:set pen width:5$"));
    EXPECT_EQ(log.messages().filter(line).size(), 1) << log.messages().join('\n').toStdString();
}

// Follows the counts by hand: a new room starts at one reference, and setDelegate holds one on the
// delegate it keeps and drops the one it replaces.
TEST_F(RoomTest, ReferencesAndTheDelegate)
{
    auto *room = new RoomImpl;
    EXPECT_EQ(room->AddRef(), 2);
    EXPECT_EQ(room->Release(), 1);
    hostfake::Delegate a;
    hostfake::Delegate b;
    room->setDelegate(&a);
    room->setDelegate(&b);
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 1);
    room->setDelegate(&b); // handed over again: never let go in between
    EXPECT_EQ(b.refs, 1);
    EXPECT_EQ(b.releasedToZero, 0);
    Virovovu::IRoomDelegate *out = nullptr;
    EXPECT_TRUE(room->getDelegate(&out));
    EXPECT_EQ(out, &b);
    // getDelegate adds a reference for the caller: one is the room's, the second belongs to out.
    EXPECT_EQ(b.refs, 2);
    // The last Release returns -1, not 0, and the room must not be touched after it.
    EXPECT_EQ(room->Release(), -1);
}

// Every check follows its call without a wait, because an offline room calls back before the call
// returns. A student gets read and write here, whereas the server grants an online student read
// only.
TEST_F(RoomTest, OfflineRoomEntersLeavesAndDestroysAtOnce)
{
    hostfake::Notify notify;
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleStudent, &notify, &operate, false);
    room->enter(5, QStringLiteral("r-9"), Virovovu::RoomType1, QString());
    EXPECT_EQ(operate.enterSuccesses, QList<int>{Virovovu::PermissionReadWrite});
    // Offline there is no user list to report, so the users callback stays unused.
    EXPECT_TRUE(operate.users.isEmpty());
    EXPECT_TRUE(room->isEntered());
    // An empty user name is replaced by the user id as text.
    EXPECT_EQ(room->getRoomData()->getUserName(), QStringLiteral("5"));
    room->destory();
    EXPECT_EQ(operate.destroyed, QStringList{QStringLiteral("r-9")});
    room->leave();
    EXPECT_EQ(operate.leaveSuccesses, 1);
    EXPECT_FALSE(room->isEntered());
    EXPECT_EQ(server.connectionCount(), 0);
}

// The room id comes from outside: every line that carries it stays one line.
TEST_F(RoomTest, RoomIdIsLoggedEscapedOnOneLine)
{
    auto room = makeRoom(Virovovu::RoleTeacher, nullptr, nullptr, false);
    qortest::LogCapture log;
    room->enter(1, QStringLiteral("r\nforged"), Virovovu::RoomType1, QString());
    room->authorize(2, Virovovu::PermissionWrite);
    for (const char *label : {"enter room start!!", "enter room result!!", "authorize room start!!"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        // One captured message, with no line break in it and the text after the break still
        // present, shows that the id was escaped and not cut off at the break.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(lines.first().contains(QLatin1Char('\n'))) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("forged")));
    }
}

TEST_F(RoomTest, EnteringEmptiesThePageCacheButLeavesHiddenEntries)
{
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleTeacher, nullptr, &operate, false);
    // The user id is set before the folder is asked for, and the same id enters below, so the
    // files are planted in the folder that entering clears.
    room->getRoomData()->setUserId(5);
    const QString userDir = room->getRoomData()->getUserDir();
    ASSERT_TRUE(qortest::writeFile(userDir + QStringLiteral("/doc/0"), "page"));
    ASSERT_TRUE(qortest::writeFile(userDir + QStringLiteral("/.keep"), "x"));
    const QString outside = home.path() + QStringLiteral("/outside");
    ASSERT_TRUE(qortest::writeFile(outside + QStringLiteral("/precious"), "y"));
    ASSERT_TRUE(QFile::link(outside, userDir + QStringLiteral("/link")));

    room->enter(5, QStringLiteral("r"), Virovovu::RoomType1, QStringLiteral("Ann"));
    EXPECT_FALSE(QFile::exists(userDir + QStringLiteral("/doc/0")));
    // Asks about the link itself. QFile::exists would follow it and report on the target instead.
    EXPECT_FALSE(QFileInfo(userDir + QStringLiteral("/link")).isSymLink());
    EXPECT_TRUE(QFile::exists(userDir + QStringLiteral("/.keep")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/precious"))); // links are not followed
    EXPECT_TRUE(QDir(userDir).exists());
}

TEST_F(RoomTest, TeacherAndStudentShareTheRoomOnTheServer)
{
    hostfake::Notify teacherNotify, studentNotify;
    hostfake::Operate teacherOperate, studentOperate;
    auto teacher = makeRoom(Virovovu::RoleTeacher, &teacherNotify, &teacherOperate);
    auto student = makeRoom(Virovovu::RoleStudent, &studentNotify, &studentOperate);
    // The teacher goes in first, so that the student's user list, checked below, holds both of
    // them.
    ASSERT_TRUE(enter(teacher.get(), teacherOperate, 1));
    ASSERT_TRUE(enter(student.get(), studentOperate, 2));
    // 3 is read and write, 1 is read only.
    EXPECT_EQ(teacherOperate.enterSuccesses, QList<int>{3});
    EXPECT_EQ(studentOperate.enterSuccesses, QList<int>{1});
    EXPECT_EQ(studentOperate.users.value(1), Virovovu::PermissionReadWrite);
    EXPECT_EQ(studentOperate.users.value(2), Virovovu::PermissionRead);
    EXPECT_EQ(student->getRoomData()->getPermission(), Virovovu::PermissionRead);

    // A stroke the teacher sends reaches the student as the teacher's, whatever the record says.
    QSignalSpy received(student->getMessageService(), &net::RoomMessageService::OnMessageReceived);
    BrushData stroke;
    stroke.setUserId(999);
    stroke.setDocId(QStringLiteral("doc-1"));
    stroke.appendPoint(Point(3, 4));
    stroke.sendTo(teacher->getMessageService()->messageSender());
    // Other messages may reach the student first, so the wait looks for the command in the first
    // signal argument and does not count signals.
    ASSERT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &args : received)
            if (args.at(0).toInt() == net::cmd::VirovovuMouseNotify)
                return true;
        return false;
    }));
    net::MessagePtr msg;
    for (const QList<QVariant> &args : received)
        if (args.at(0).toInt() == net::cmd::VirovovuMouseNotify)
            msg = args.at(1).value<net::MessagePtr>();
    // The cast gives null if the message is of another class, and the assertion stops the test
    // before it is dereferenced.
    auto notice = msg.dynamicCast<net::VirovovuMouseMsgNotify>();
    ASSERT_TRUE(notice && notice->brush());
    // The sender wrote 999 into the record, yet it arrives with 1, the id the teacher entered
    // with.
    EXPECT_EQ(notice->brush()->userId(), 1);
    EXPECT_EQ(notice->brush()->points(), QList<Point>{Point(3, 4)});
    EXPECT_EQ(notice->pageTypeId(), QStringLiteral("doc-1"));
    // The student records what it received.
    EXPECT_FALSE(studentNotify.recorded.isEmpty());
}

TEST_F(RoomTest, OnlyATeacherAuthorisesAndTheServerAnswers)
{
    hostfake::Operate teacherOperate, studentOperate;
    auto teacher = makeRoom(Virovovu::RoleTeacher, nullptr, &teacherOperate);
    auto student = makeRoom(Virovovu::RoleStudent, nullptr, &studentOperate);
    ASSERT_TRUE(enter(teacher.get(), teacherOperate, 1));
    ASSERT_TRUE(enter(student.get(), studentOperate, 2));

    // Issued before the teacher's request. Had it gone out, the server would have counted two
    // requests below instead of one.
    student->authorize(1, Virovovu::PermissionWrite);
    teacher->authorize(2, Virovovu::PermissionReadWrite);
    ASSERT_TRUE(waitUntil([&] { return teacherOperate.authorizeSuccesses == QList<int>{2}; }));
    EXPECT_EQ(server.receivedCount(net::cmd::SetPermission), 1);
    // The student's attempt is dropped without any callback, neither success nor failure.
    EXPECT_TRUE(studentOperate.authorizeSuccesses.isEmpty());
    EXPECT_TRUE(studentOperate.authorizeFailures.isEmpty());

    teacher->authorize(77, Virovovu::PermissionWrite); // not in the room: refused
    ASSERT_TRUE(waitUntil([&] { return teacherOperate.authorizeFailures.size() == 1; }));
    EXPECT_EQ(teacherOperate.authorizeFailures.first(), qMakePair(77, 1));
}

// Asks for a permission the server will not apply as given, to show that the callback passes on
// the value now in force and not the one requested.
TEST_F(RoomTest, TheNoticeOfANewPermissionCarriesWhatTheRoomHolds)
{
    hostfake::Notify teacherNotify, studentNotify;
    hostfake::Operate teacherOperate, studentOperate;
    auto teacher = makeRoom(Virovovu::RoleTeacher, &teacherNotify, &teacherOperate);
    auto student = makeRoom(Virovovu::RoleStudent, &studentNotify, &studentOperate);
    ASSERT_TRUE(enter(teacher.get(), teacherOperate, 1));
    ASSERT_TRUE(enter(student.get(), studentOperate, 2));

    // The server keeps a teacher at read and write whatever is asked for.
    teacher->authorize(1, Virovovu::PermissionRead);
    teacher->authorize(2, Virovovu::PermissionWrite);
    // The second answer comes after the first notice on the teacher's link.
    ASSERT_TRUE(waitUntil([&] { return teacherOperate.authorizeSuccesses == (QList<int>{1, 2}); }));
    EXPECT_EQ(teacherNotify.authorized, QList<int>{Virovovu::PermissionReadWrite});
    ASSERT_TRUE(waitUntil([&] { return !studentNotify.authorized.isEmpty(); }));
    EXPECT_EQ(studentNotify.authorized, QList<int>{Virovovu::PermissionWrite});
}

// The log tells a reader how the server answered even when the host took no operate callback.
TEST_F(RoomTest, AuthorisationResultsAreLoggedWithoutAnOperateCallback)
{
    hostfake::Operate studentOperate;
    auto teacher = makeRoom(Virovovu::RoleTeacher, nullptr, nullptr);
    auto student = makeRoom(Virovovu::RoleStudent, nullptr, &studentOperate);
    // The enter helper needs an operate callback to count answers, and this teacher has none, so
    // the test waits on the room's own state.
    teacher->enter(1, QStringLiteral("room-1"), Virovovu::RoomType3, QString());
    ASSERT_TRUE(waitUntil([&] { return teacher->isEntered(); }));
    ASSERT_TRUE(enter(student.get(), studentOperate, 2));

    const struct {
        int userId;
        const char *line;
    } cases[] = {{2, "onAuthorizeSuccess!!"}, {77, "onAuthorizeFailed!!"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh capture for each case keeps the first case's result line from ending the second
        // case's wait at once.
        qortest::LogCapture log;
        teacher->authorize(c.userId, Virovovu::PermissionWrite);
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("authorize room result!!")); }));
        const QStringList lines = log.messages();
        // QStringList::indexOf with a pattern wants the whole line to match, hence the leading
        // wildcard that skips the log prefix.
        const int answered = lines.indexOf(QRegularExpression(QStringLiteral(".*%1$").arg(c.line)));
        const int result = lines.indexOf(QRegularExpression(QStringLiteral(".*authorize room result!!.*")));
        // indexOf returns -1 for a missing line, and -1 would pass the order check below, so
        // presence is checked on its own.
        EXPECT_GE(answered, 0);
        EXPECT_LT(answered, result);
    }
}

// The server answers with 1, but the failure callback gets 0; the reason reaches the host only as
// text through the error notice. The enter helper still returns true, since a refusal is an
// answer.
TEST_F(RoomTest, RefusedEnterReportsCodeZeroAndTheServersReason)
{
    hostfake::Notify notify;
    hostfake::Operate operate;
    server.setEnterResult(1);
    auto room = makeRoom(Virovovu::RoleStudent, &notify, &operate);
    ASSERT_TRUE(enter(room.get(), operate, 3));
    EXPECT_EQ(operate.enterFailures, QList<int>{0});
    EXPECT_FALSE(room->isEntered());
    EXPECT_TRUE(notify.errors.contains(QStringLiteral("EnterRoom result:room is full")));
}

// The settings are shared by the whole library, so the second call must come before makeRoom.
// Finding user 4 on the new server and nobody on the first shows which one the room used. SetUp
// calls DllInit again, so later tests are not affected.
TEST_F(RoomTest, SecondDllInitPointsNewRoomsElsewhere)
{
    qortest::WhiteboardServer other;
    ASSERT_TRUE(other.start());
    DllInit(L"127.0.0.1", other.port(), L"second");
    EXPECT_EQ(LibrarySettings::instance()->bucketName, QStringLiteral("second"));
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleTeacher, nullptr, &operate);
    ASSERT_TRUE(enter(room.get(), operate, 4));
    EXPECT_EQ(other.members(QStringLiteral("room-1")), QList<int>{4});
    EXPECT_TRUE(server.members(QStringLiteral("room-1")).isEmpty());
}

// Null texts do not make the call fail: it returns true, stores empty strings, still takes the
// port and logs each missing text.
TEST_F(RoomTest, DllInitTakesMissingTextsAsEmpty)
{
    qortest::LogCapture log;
    EXPECT_TRUE(DllInit(nullptr, 7, nullptr));
    EXPECT_TRUE(LibrarySettings::instance()->serverHost.isEmpty());
    EXPECT_TRUE(LibrarySettings::instance()->bucketName.isEmpty());
    EXPECT_EQ(LibrarySettings::instance()->serverPort, 7);
    EXPECT_TRUE(log.contains(QStringLiteral("serverHost is null, taken as empty")));
    EXPECT_TRUE(log.contains(QStringLiteral("bucketName is null, taken as empty")));
}

TEST_F(RoomTest, ReconnectedTeacherAsksForItsShownPagesAgain)
{
    hostfake::Notify notify;
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleTeacher, &notify, &operate);
    // The shown page is set before the link drops, because it is what the room asks for again
    // after reconnecting.
    room->renderContext(QStringLiteral("doc-a"))->setShownPageId(3);
    QSignalSpy reconnect(room->getRoomData(), &RoomData::sigReconnect);
    ASSERT_TRUE(enter(room.get(), operate, 1));
    // Clears what entering sent, so the single request counted below can only come from the time
    // after the drop.
    server.clearReceived();
    server.dropConnection(1);
    ASSERT_TRUE(waitUntil([&] { return notify.connections == 1; }));
    // The number of disconnection notices is left open, while the reconnection must be reported
    // exactly once.
    EXPECT_GE(notify.disconnections, 1);
    EXPECT_EQ(reconnect.count(), 1);
    EXPECT_TRUE(room->isEntered());
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::ReStaticDablo) == 1; }));
    QDataStream body(server.received(net::cmd::ReStaticDablo).first().body);
    QString pageTypeId;
    qint32 pageId = 0;
    // The fields must be read in the order they were written: the area's id, then the page number
    // as 32 bits.
    body >> pageTypeId >> pageId;
    EXPECT_EQ(pageTypeId, QStringLiteral("doc-a"));
    EXPECT_EQ(pageId, 3);
}

TEST_F(RoomTest, SyncPauseIsSignalledOncePerChange)
{
    RoomImpl room;
    QSignalSpy spy(&room, &RoomImpl::signal_syncChanged);
    room.setSyncPaused(true);
    room.setSyncPaused(true);
    EXPECT_EQ(spy.count(), 1);
    // The signal carries whether sync is on, the opposite of the argument to setSyncPaused, so
    // pausing sends false.
    EXPECT_FALSE(spy.first().at(0).toBool());
    room.setSyncPaused(false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(room.isSyncEnabled());
    room.setSyncPaused(true);
    room.uninit();
    // uninit lifts a pause, so a room that is initialised again does not start out paused.
    EXPECT_TRUE(room.isSyncEnabled());
}

// Runs the same steps for both roles: pausing exports nothing, and resuming exports the strokes of
// a teacher's pages but none of a student's.
TEST_F(RoomTest, ResumingSyncExportsTheTeachersPages)
{
    for (const Virovovu::eRole role : {Virovovu::RoleTeacher, Virovovu::RoleStudent}) {
        SCOPED_TRACE(int(role));
        hostfake::Notify notify;
        auto room = makeRoom(role, &notify, nullptr, false);
        VirovovuImpl area;
        area.init(nullptr, QStringLiteral("doc-1"), room.get(), nullptr);
        ASSERT_NE(area.pageManager(), nullptr);
        // Estimates of 100 and 200 are small enough to share a package, which is why one package
        // with a total of 2 is expected.
        drawOnPage(area, 4, {strokeOfEstimate(1, 100), strokeOfEstimate(2, 200)});
        ASSERT_EQ(area.pageManager()->pageStrokes(4).size(), 2);
        const int pages = area.pageManager()->pages().size();
        room->setSyncPaused(true);
        EXPECT_TRUE(notify.exported.isEmpty());
        room->setSyncPaused(false);
        if (role == Virovovu::RoleStudent) {
            EXPECT_TRUE(notify.exported.isEmpty());
        } else {
            // One package for the page with strokes; a page without strokes exports nothing.
            ASSERT_EQ(notify.exported.size(), 1) << pages;
            net::S2C_RequestPatchedMouseMsgAck package;
            QDataStream in(notify.exported.first());
            ASSERT_TRUE(package.read(in));
            EXPECT_EQ(package.pageTypeId(), QStringLiteral("doc-1"));
            EXPECT_EQ(package.pageId(), 4);
            EXPECT_EQ(package.totalCount(), 2);
        }
        area.uninit();
    }
}

// No area of that id was ever made in this room, yet the message still goes out with the id as
// given and the sender's user id, so other members can drop an area that only they have.
TEST_F(RoomTest, DestroyingAnUnknownAreaStillTellsTheOthers)
{
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleTeacher, nullptr, &operate);
    ASSERT_TRUE(enter(room.get(), operate, 1));
    room->destroyArea(QStringLiteral("nowhere"));
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::VirovovuMouse) == 1; }));
    net::VirovovuMouseMsg sent;
    QDataStream in(server.received(net::cmd::VirovovuMouse).first().bytes);
    ASSERT_TRUE(sent.read(in));
    EXPECT_EQ(sent.cmdType(), CmdDestroyAllPages);
    EXPECT_EQ(sent.pageTypeId(), QStringLiteral("nowhere"));
    EXPECT_EQ(sent.userId(), 1);
}

TEST_F(RoomTest, ExportedPackagesLeaveOutOversizedStrokes)
{
    hostfake::Notify notify;
    auto room = makeRoom(Virovovu::RoleTeacher, &notify, nullptr, false);
    // An offline room that is never entered has no user id of its own, so one is set here to be
    // found in the packages.
    room->getRoomData()->setUserId(6);
    VirovovuImpl area;
    area.init(nullptr, QStringLiteral("doc-1"), room.get(), nullptr);

    // Page 2 has no strokes yet, so nothing is exported.
    room->exportPageStrokes(QStringLiteral("doc-1"), 2);
    drawOnPage(area, 3, {strokeOfEstimate(4, 100)});
    // Page 3 does hold a stroke by now, so the empty result comes from the unknown area id and not
    // from an empty page.
    room->exportPageStrokes(QStringLiteral("unknown"), 3);
    EXPECT_TRUE(notify.exported.isEmpty());

    // 20000 and 15000 each fit in a package but not together, which gives two packages; 40000 is
    // too large even alone, so it is logged and left out.
    drawOnPage(area, 2, {strokeOfEstimate(1, 20000), strokeOfEstimate(2, 15000), strokeOfEstimate(3, 40000)});
    ASSERT_EQ(area.pageManager()->pageStrokes(2).size(), 3);
    qortest::LogCapture log;
    room->exportPageStrokes(QStringLiteral("doc-1"), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("not send this data,index = 2,size = 40000")))
        << log.messages().join('\n').toStdString();
    ASSERT_EQ(notify.exported.size(), 2);
    QList<int> ids;
    for (const QByteArray &bytes : notify.exported) {
        net::S2C_RequestPatchedMouseMsgAck package;
        QDataStream in(bytes);
        ASSERT_TRUE(package.read(in));
        EXPECT_EQ(package.userId(), 6);
        EXPECT_EQ(package.result(), 0);
        // Both packages carry the total of the whole export, not their own single stroke, and the
        // stroke left out is not counted.
        EXPECT_EQ(package.totalCount(), 2);
        EXPECT_EQ(package.pageTypeId(), QStringLiteral("doc-1"));
        EXPECT_EQ(package.pageId(), 2);
        QList<BrushDataPtr> records;
        ASSERT_TRUE(net::readStrokePackage(package.package(), &records));
        ASSERT_EQ(records.size(), 1);
        ids.append(records.first()->strokeId());
    }
    // The strokes keep their order on the page across the packages.
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    area.uninit();
}

// A render context is made when its id is first asked for, and later calls return the same
// pointer. Having one does not mean there is an area of that id, so areaById still gives null.
TEST_F(RoomTest, RegistryKeepsRenderContextsAfterAreasGo)
{
    RoomImpl room;
    RenderContext *context = room.renderContext(QStringLiteral("b"));
    EXPECT_EQ(room.renderContext(QStringLiteral("b")), context);
    room.renderContext(QStringLiteral("a"));
    ASSERT_EQ(room.renderContexts().size(), 2);
    // The list is ordered by id: a comes first although b was made earlier.
    EXPECT_EQ(room.renderContexts().first()->areaId(), QStringLiteral("a"));
    EXPECT_EQ(room.areaById(QStringLiteral("b")), nullptr);
    room.removeArea(QStringLiteral("b")); // nothing registered: nothing happens
}

// The service's signals are emitted by hand, so no server is needed. If the second init kept the
// first one's connections, the counts would be 2 or the first object would be called too.
TEST_F(RoomTest, ASecondInitReplacesTheCallbacksAndReportsOnce)
{
    hostfake::Notify first;
    hostfake::Notify second;
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleStudent, &first, &operate, false);
    room->init(Virovovu::RoleStudent, &second, &operate, false, false, false);
    emit room->getMessageService()->notifyDisconnection();
    emit room->getMessageService()->notifyReConnection();
    emit room->getMessageService()->onEnterRoomCompleted(QStringLiteral("r-1"), 5, true, false, 3);
    EXPECT_EQ(first.disconnections + first.connections, 0);
    EXPECT_EQ(second.disconnections, 1);
    EXPECT_EQ(second.connections, 1);
    EXPECT_EQ(operate.enterSuccesses.size(), 1);
}

// Leaving after uninit must not reach the callback, since a host may already have destroyed it.
// This room does not come from makeRoom, so the test releases it itself.
TEST_F(RoomTest, UninitForgetsTheOperateCallback)
{
    hostfake::Operate operate;
    auto *room = new RoomImpl;
    room->init(Virovovu::RoleTeacher, nullptr, &operate, false, false, false);
    room->uninit();
    room->leave();
    EXPECT_EQ(operate.leaveSuccesses, 0);
    room->Release();
}

// The online counterpart of a repeated init, with uninit in between: the server's answer reaches
// the new callback once and the old one not at all.
TEST_F(RoomTest, RoomInitialisedAgainReportsEachResultOnce)
{
    hostfake::Operate first;
    hostfake::Operate operate;
    auto room = makeRoom(Virovovu::RoleTeacher, nullptr, &first);
    room->uninit();
    room->init(Virovovu::RoleTeacher, nullptr, &operate, false, false, true);
    ASSERT_TRUE(enter(room.get(), operate, 1));
    EXPECT_EQ(operate.enterSuccesses, QList<int>{Virovovu::PermissionReadWrite});
    EXPECT_TRUE(first.enterSuccesses.isEmpty());
}

TEST_F(RoomTest, ExportsCreateIndependentObjects)
{
    // Starts as a pointer that is not null, so the check below proves that a refused interface id
    // clears the output.
    void *out = reinterpret_cast<void *>(0x1);
    EXPECT_FALSE(DllCreateInstance(Virovovu::IID_AreaCallBack, &out));
    EXPECT_EQ(out, nullptr);
    void *a = nullptr;
    void *b = nullptr;
    ASSERT_TRUE(DllCreateInstance(Virovovu::IID_Room, &a));
    ASSERT_TRUE(DllCreateInstance(Virovovu::IID_Room, &b));
    EXPECT_NE(a, b);
    // A static_cast from void * adjusts nothing, so the export has to store an IRoom pointer and
    // not the address of another base.
    static_cast<Virovovu::IRoom *>(a)->setPenWidth(4);
    EXPECT_NE(static_cast<Virovovu::IRoom *>(b)->getPenWidth(), 4);
    static_cast<Virovovu::IRoom *>(a)->Release();
    static_cast<Virovovu::IRoom *>(b)->Release();
    EnableSmartPen(false);
    EXPECT_FALSE(smartPenEnabled());
    // The switch is global to the library, so it is left on for the tests that follow.
    EnableSmartPen(true);
}
