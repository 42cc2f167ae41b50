/*
 * Runs complete rooms in one process against a local test server and checks how pages, strokes,
 * commands and permissions travel between members. A test builds a member with make, brings it in
 * with enter, then works through the room's objects or lets the server send hand-made frames.
 * Results are read from the fake host callbacks, the pages' strokes, the frames the server
 * recorded and the log. Messages cross a connection, so a test waits for the expected state before
 * it compares exact counts. The log is common to the members, so one count can cover several of
 * them.
 */
#include "interface/tests/HostFakes.h"

#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "control/NotifyManager.h"
#include "control/PageManager.h"
#include "control/ResponseManager.h"
#include "data/BrushData.h"
#include "data/CmdData.h"
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "model/TextureStroke.h"
#include "new_net/Message.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/RoomMessageService.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/RoomData.h"

#include <QDataStream>
#include <QFile>
#include <QTest>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using qortest::waitUntil;

namespace {

// The length of this id, five characters, enters the size arithmetic in strokeOfEstimate.
const QString Doc = QStringLiteral("doc-1");
constexpr int Teacher = 1;
constexpr int Student = 2;
constexpr int Third = 3;

using RoomPtr = std::unique_ptr<RoomImpl, void (*)(RoomImpl *)>;

// Builds a finished pen stroke whose estimated size comes close to `size` without exceeding it.
// The estimate is taken as 62, plus the length of the document id, plus 12 for each point. For
// size 200 that is (200 - 62 - 5) / 12 = 11 points, an estimate of 199; for size 100 it is 2
// points. A size below 79 gives a stroke without points.
BrushDataPtr strokeOfEstimate(int author, int strokeId, int size)
{
    auto record = BrushDataPtr::create();
    record->setUserId(author);
    record->setStrokeId(strokeId);
    record->setDocId(Doc);
    record->setFlags(FlagDrawn);
    Pen pen;
    pen.type = PenPen;
    record->setPen(pen);
    for (int i = 0; i < (size - 62 - Doc.size()) / 12; ++i)
        record->appendPoint(Point(i % 300, i % 200));
    return record;
}

// One member of the room: its room object, callbacks and one drawing area on "doc-1".
struct Member {
    // The order of these fields matters: destruction runs backwards, so the area goes before the
    // room it was initialised with, and the room before the two callback objects whose addresses
    // it was given.
    hostfake::Notify notify;
    hostfake::Operate operate;
    // A unique_ptr with a function pointer as deleter has no default constructor, hence the empty
    // one here. Assigning a room in make brings the real deleter along.
    RoomPtr room{nullptr, [](RoomImpl *) {}};
    std::unique_ptr<VirovovuImpl> area;

    // Needs a member made with an area; without one `area` is null.
    PageManager *pages() const { return area->pageManager(); }
    // Gives an empty list for a page that does not exist as well as for one without strokes, so an
    // empty result does not tell the two apart.
    QList<StrokePtr> strokes(int pageId = 0) const
    {
        QSharedPointer<PageRender> page = pages()->findPage(pageId);
        return page ? page->strokes() : QList<StrokePtr>();
    }
};

// A teacher and a student on the test server. Rooms write their caches to the test's own
// temporary home.
class RoomSyncTest : public ::testing::Test
{
protected:
    // The home folder is switched before a room exists, because rooms write their caches there.
    // The server has to be started before DllInit, which is given its port.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        hostfake::useTestHome(home.path());
        ASSERT_TRUE(server.start());
        DllInit(L"127.0.0.1", server.port(), L"bucket");
    }
    // Runs while the server and the temporary home still exist. For each member the area is shut
    // down and deleted before its room, since the area was initialised with a pointer to that
    // room. Members that a test did not make are passed over: their area is null and resetting an
    // empty room does nothing.
    void TearDown() override
    {
        for (Member *m : {&third, &student, &teacher}) {
            if (m->area)
                m->area->uninit();
            m->area.reset();
            m->room.reset();
        }
    }
    // Builds the member without connecting it to a room; that is left to enter. With `pageSync`
    // the member pulls the page by itself on entering, so tests that count or trigger pulls by
    // hand leave it off. With `online` false the room is used without entering.
    void make(Member &m, Virovovu::eRole role, bool pageSync, bool withArea = true, bool online = true)
    {
        // The deleter shuts the room down and then calls Release instead of deleting it.
        m.room = RoomPtr(new RoomImpl, [](RoomImpl *r) {
            r->uninit();
            r->Release();
        });
        m.room->init(role, &m.notify, &m.operate, false, pageSync, online);
        if (withArea) {
            m.area = std::make_unique<VirovovuImpl>();
            m.area->init(nullptr, Doc, m.room.get(), nullptr);
            // Shows page 0 so that tests which look at strokes() find a page there.
            m.area->showPage(0);
        }
    }
    // Stops waiting on success or failure, so a refused entry returns false at once instead of
    // using up the time-out. The result lists are not cleared here, so a second call for the same
    // member would see the first answer.
    bool enter(Member &m, int userId)
    {
        m.room->enter(userId, QStringLiteral("room-1"), Virovovu::RoomType3, QString());
        return waitUntil([&] { return !m.operate.enterSuccesses.isEmpty() || !m.operate.enterFailures.isEmpty(); })
            && !m.operate.enterSuccesses.isEmpty();
    }
    // Teacher and student in the room; the server answers no pull, and the student's time-out is short.
    bool enterWhereNoPullIsAnswered()
    {
        make(teacher, Virovovu::RoleTeacher, false);
        if (!enter(teacher, Teacher))
            return false;
        // Pulls are held back before the student enters, so that no request of its can reach the
        // teacher. The time-out is set on the student's own response manager, and therefore after
        // make.
        server.setForwardPulls(false);
        make(student, Virovovu::RoleStudent, false);
        student.room->getResponseManager()->setRequestTimeout(50);
        return enter(student, Student);
    }
    net::MessageSender *senderOf(Member &m) { return m.room->getMessageService()->messageSender(); }
    // Sends the command straight to the server under the member's own user id. The member's own
    // page is not touched, so a test can send a command that the member has no right to.
    void sendCommand(Member &m, int type, int pageId = 0)
    {
        CmdData cmd;
        cmd.setType(type);
        cmd.setUserId(m.room->getRoomData()->getUserId());
        cmd.setDocId(Doc);
        cmd.setPageId(pageId);
        cmd.sendTo(senderOf(m));
    }
    // A package for the student as the server relays it, under the serial id given.
    QByteArray packageFrame(quint32 serial, int total, const QList<BrushDataPtr> &records, int result = 0,
                            int pageId = 0)
    {
        net::RequestPatchedMouseMsgAck ack;
        ack.setSerialId(serial);
        ack.setUserId(Student);
        ack.setResult(result);
        ack.setTotalCount(total);
        ack.setPageTypeId(Doc);
        ack.setPageId(pageId);
        ack.setPackage(net::writeStrokePackage(records));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ack.write(out);
        return bytes;
    }

    QTemporaryDir home;
    qortest::WhiteboardServer server;
    Member teacher;
    Member student;
    Member third;
};

} // namespace

TEST_F(RoomSyncTest, LateJoinerGetsTheTeachersPageInOnePackage)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    QList<BrushDataPtr> page;
    for (int i = 0; i < 12; ++i)
        page.append(strokeOfEstimate(Teacher, i, 200));
    // The strokes are put into the teacher's page directly and not sent, so the student can get
    // them by a pull alone.
    teacher.pages()->unSerializatePageData(Doc, 0, page);
    ASSERT_EQ(teacher.strokes().size(), 12);

    // Page sync is on for this student, so entering starts the pull; the test makes no request
    // itself.
    make(student, Virovovu::RoleStudent, true);
    ASSERT_TRUE(enter(student, Student));
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    EXPECT_EQ(student.operate.pullBegins, 1);
    EXPECT_EQ(student.strokes().size(), 12);
    const QList<qortest::WhiteboardServer::Frame> packages = server.received(net::cmd::S2C_RequestPatchedMouseAck);
    // Twelve strokes with an estimate of at most 200 each stay under 2400 together, far below the
    // size at which a package is split.
    ASSERT_EQ(packages.size(), 1);
    QDataStream body(packages.first().body);
    qint32 requester = 0, result = -1, total = 0;
    body >> requester >> result >> total;
    EXPECT_EQ(requester, Student);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(total, 12);
    EXPECT_FALSE(student.room->getResponseManager()->isPulling());
}

TEST_F(RoomSyncTest, PackagesFollowTheEstimateAndAnOversizedStrokeIsLeftOut)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    // The capture starts before the pull, because the line about the stroke left out is logged
    // while the teacher builds its answer.
    qortest::LogCapture log;
    teacher.pages()->unSerializatePageData(Doc, 0,
        {strokeOfEstimate(Teacher, 0, 20000), strokeOfEstimate(Teacher, 1, 15000), strokeOfEstimate(Teacher, 2, 10000),
         strokeOfEstimate(Teacher, 3, 40000), strokeOfEstimate(Teacher, 4, 300)});

    make(student, Virovovu::RoleStudent, true);
    ASSERT_TRUE(enter(student, Student));
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    // 20000 | 15000 + 10000 + 300; the 40000 one is too large for any package.
    QList<int> counts;
    // The frames are read back in the order in which the server received them. Each announces 4
    // strokes, not 5: the one left out must not be counted, or the student would wait for a stroke
    // that does not come.
    for (const auto &frame : server.received(net::cmd::S2C_RequestPatchedMouseAck)) {
        net::RequestPatchedMouseMsgAck ack;
        QDataStream in(frame.bytes);
        ASSERT_TRUE(ack.read(in));
        EXPECT_EQ(ack.totalCount(), 4);
        QList<BrushDataPtr> records;
        ASSERT_TRUE(net::readStrokePackage(ack.package(), &records));
        counts.append(records.size());
    }
    EXPECT_EQ(counts, (QList<int>{1, 3}));
    EXPECT_EQ(student.strokes().size(), 4);
    // The index counts from 0, so 3 is the fourth stroke, the one of 40000. The comma in the
    // logged text is the full-width U+FF0C; an ordinary comma would not match.
    const QString leftOut = QStringLiteral("Error!!single Brush Data is SO Bigger") + QChar(0xFF0C) +
                            QStringLiteral("not send this data,index = 3,size = ");
    EXPECT_TRUE(log.contains(leftOut));
}

TEST_F(RoomSyncTest, APageOfOnlyOversizedStrokesIsAnsweredAsEmpty)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    // With its one stroke left out the page has nothing to send. The teacher must still answer, or
    // the student's pull would stay open until its retries ran out.
    teacher.pages()->unSerializatePageData(Doc, 0, {strokeOfEstimate(Teacher, 0, 40000)});

    make(student, Virovovu::RoleStudent, true);
    ASSERT_TRUE(enter(student, Student));
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    EXPECT_FALSE(student.room->getResponseManager()->isPulling());
    EXPECT_TRUE(student.strokes().isEmpty());
}

TEST_F(RoomSyncTest, TheTeacherPausesAfterEveryFifthPackage)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    QList<BrushDataPtr> page;
    // Two strokes of 30000 do not fit into one package, so 11 strokes make 11 packages.
    for (int i = 0; i < 11; ++i)
        page.append(strokeOfEstimate(Teacher, i, 30000));
    teacher.pages()->unSerializatePageData(Doc, 0, page);

    qortest::LogCapture log;
    make(student, Virovovu::RoleStudent, true);
    ASSERT_TRUE(enter(student, Student));
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    EXPECT_EQ(server.receivedCount(net::cmd::S2C_RequestPatchedMouseAck), 11);
    // The pauses come after packages 5 and 10; the eleventh follows the second pause. The student
    // must still receive the whole page across them.
    EXPECT_EQ(log.messages().filter(QStringLiteral("had send 5 packages, sleep 300ms.")).size(), 2);
    EXPECT_EQ(student.strokes().size(), 11);
}

TEST_F(RoomSyncTest, AnUnansweredPullEndsAfterItsRetries)
{
    ASSERT_TRUE(enterWhereNoPullIsAnswered());
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 0);
    // The wait is long because the pull ends only after its whole series of time-outs.
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }, 20000));
    // MaxRetries counts the first request too: it is the total number of requests sent, not the
    // number added after the first.
    EXPECT_EQ(server.receivedCount(net::cmd::RequestPatchedMouse, Student), ResponseManager::MaxRetries);
    EXPECT_EQ(student.operate.pullBegins, 1); // retries are the same pull for the host
    EXPECT_FALSE(student.room->getResponseManager()->isPulling());

    // Late packages of the abandoned page are ignored; a new request for it is answered again.
    // A heartbeat sent behind the late package: once the student answers it, the package was read.
    const int answers = server.receivedCount(net::cmd::PintAck, Student);
    // The package is complete in itself, one stroke announced and one sent, so it would show up on
    // the page if the student still accepted it.
    server.sendRaw(Student, packageFrame(90, 1, {strokeOfEstimate(Teacher, 0, 100)}));
    server.sendHeartbeat(Student);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::PintAck, Student) > answers; }));
    EXPECT_TRUE(student.strokes().isEmpty());
    // From here on the server passes pulls to the teacher again. The second end therefore comes
    // from an answer, and it shows that giving the page up does not block a later request for it.
    server.setForwardPulls(true);
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 0);
    EXPECT_TRUE(waitUntil([&] { return student.operate.pullEnds == 2; }));
}

TEST_F(RoomSyncTest, AfterAPageIsGivenUpAnotherUnansweredPageIsStillRetried)
{
    ASSERT_TRUE(enterWhereNoPullIsAnswered());
    // Counts the student's requests for one page of the document by reading target, area id and
    // page number from the frame bodies. The server's plain count could not tell page 0 from page
    // 1.
    const auto requestsFor = [&](int pageId) {
        int count = 0;
        for (const auto &frame : server.received(net::cmd::RequestPatchedMouse, Student)) {
            QDataStream body(frame.body);
            qint32 target = 0, page = -1;
            QString pageTypeId;
            body >> target >> pageTypeId >> page;
            if (pageTypeId == Doc && page == pageId)
                ++count;
        }
        return count;
    };
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 0);
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }, 20000));
    // Page 1 must get its own full series of requests. If the state of the abandoned page 0 were
    // carried over, page 1 would be given up early or not retried.
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 1);
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 2; }, 20000));
    EXPECT_EQ(requestsFor(0), ResponseManager::MaxRetries);
    EXPECT_EQ(requestsFor(1), ResponseManager::MaxRetries);
    // The total equals the sum of the two pages, so no request went out for anything else.
    EXPECT_EQ(server.receivedCount(net::cmd::RequestPatchedMouse, Student), 2 * ResponseManager::MaxRetries);
}

TEST_F(RoomSyncTest, APullWhoseRetryCannotGoOutEndsForTheHost)
{
    ASSERT_TRUE(enterWhereNoPullIsAnswered());
    qortest::LogCapture log;
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 0);
    // The class is paused before the first time-out: the retry is refused.
    student.room->setSyncPaused(true);
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    EXPECT_TRUE(log.contains(QStringLiteral("room sync disabled because class is not started")));
    EXPECT_EQ(student.operate.pullBegins, 1);
    // The first request is the one the server saw. The refused retry adds none, yet the host still
    // gets its end callback, so begin and end stay paired.
    EXPECT_EQ(server.receivedCount(net::cmd::RequestPatchedMouse, Student), 1);
    EXPECT_FALSE(student.room->getResponseManager()->isPulling());
}

TEST_F(RoomSyncTest, OutOfOrderPackagesAreDroppedAndFailuresEndThePull)
{
    // This teacher is made without an area, so it has nothing to answer a pull for the document
    // with.
    make(teacher, Virovovu::RoleTeacher, false, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));

    // The teacher lacks the area: the answer is -1001 and the pull ends.
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 0);
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));

    qortest::LogCapture log;
    server.sendRaw(Student, packageFrame(30, -1, {}));
    // Waiting for this line makes sure the bad package has been handled before the next ones are
    // sent. Log texts are compared letter by letter, so they must be spelled as the room logs
    // them.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("bad total count -1")); }));
    // Serial ids 40 and 41 rise and are taken, then 39 falls behind 41 and is dropped. Two of the
    // three announced strokes have arrived, so the count is 2 and no further end is reported:
    // pullEnds keeps the 1 from the failed answer above.
    server.sendRaw(Student, packageFrame(40, 3, {strokeOfEstimate(Teacher, 0, 100)}));
    server.sendRaw(Student, packageFrame(41, 3, {strokeOfEstimate(Teacher, 1, 100)}));
    server.sendRaw(Student, packageFrame(39, 3, {strokeOfEstimate(Teacher, 2, 100)}));
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("sequenceId is biggger:current id = 41,recv id = 39")); }));
    EXPECT_EQ(student.room->getResponseManager()->receivedCount(), 2);
    EXPECT_EQ(student.operate.pullEnds, 1);
}

TEST_F(RoomSyncTest, APackageBeyondTheAnnouncedCountStillEndsThePull)
{
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));
    // One stroke is announced and two arrive. The count goes from 0 to 2 without ever being 1, so
    // a pull that ended only on an exact match would stay open.
    server.sendRaw(Student, packageFrame(50, 1, {strokeOfEstimate(Teacher, 0, 100), strokeOfEstimate(Teacher, 1, 100)}));
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    EXPECT_EQ(student.strokes().size(), 2);
    EXPECT_FALSE(student.room->getResponseManager()->isPulling());
}

TEST_F(RoomSyncTest, APackageOfAnotherPageIsNotCountedIntoAPartialPull)
{
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));
    // Page 0 announces two strokes and sends one; page 1 then sends its only stroke.
    server.sendRaw(Student, packageFrame(60, 2, {strokeOfEstimate(Teacher, 0, 100)}));
    // The last two arguments are result 0 and page 1. Page 1 is complete with this package, while
    // page 0 still lacks one of its two strokes.
    server.sendRaw(Student, packageFrame(61, 1, {strokeOfEstimate(Teacher, 7, 100)}, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return student.operate.pullEnds == 1; }));
    const QList<StrokePtr> page1 = student.strokes(1);
    ASSERT_EQ(page1.size(), 1);
    EXPECT_EQ(page1.first()->data()->strokeId(), 7);
    // The stroke of the unfinished page 0 is not put on that page, and it must not turn up on page
    // 1 either, where the single stroke has id 7.
    EXPECT_TRUE(student.strokes(0).isEmpty());
    EXPECT_FALSE(student.room->getResponseManager()->isPulling());
}

TEST_F(RoomSyncTest, NoticesOfMembersPermissionsAndHeartbeats)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));
    ASSERT_TRUE(waitUntil([&] { return teacher.notify.entered == QList<int>{Student}; }));
    // A student entering is not taken for a teacher.
    EXPECT_FALSE(teacher.room->getMessageService()->userPermissions().contains(Student));

    // The right travels through the server: the teacher asks, and the student learns of it by a
    // notice, which must update both its host and its own room data.
    teacher.room->authorize(Student, Virovovu::PermissionWrite);
    ASSERT_TRUE(waitUntil([&] { return student.notify.authorized == QList<int>{Virovovu::PermissionWrite}; }));
    EXPECT_EQ(student.room->getRoomData()->getPermission(), Virovovu::PermissionWrite);

    // A teacher told of read-only permission stays at read and write, and the host hears the value.
    QByteArray readOnly;
    QDataStream(&readOnly, QIODevice::WriteOnly) << qint32(Virovovu::PermissionRead);
    // The server sends this notice by itself, without a request from anyone, so the teacher's
    // handling of it is tested alone.
    server.sendRaw(Teacher, qortest::WhiteboardServer::frame(net::cmd::SetPermissionNotify, 77, readOnly));
    ASSERT_TRUE(waitUntil([&] { return teacher.notify.authorized == QList<int>{Virovovu::PermissionRead}; }));
    EXPECT_EQ(teacher.room->getRoomData()->getPermission(), Virovovu::PermissionReadWrite);

    // Each answer takes a serial id though its frame carries none: the exit after two answers
    // comes three ids on.
    student.room->getMessageService()->connection()->setKeepAliveInterval(3600 * 1000);
    server.clearReceived();
    // With the counter at N here, the two answers take N+1 and N+2, and the exit message must
    // carry N+3.
    const quint32 before = senderOf(student)->counter();
    server.sendHeartbeat(Student);
    server.sendHeartbeat(Student);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::PintAck, Student) == 2; }));
    EXPECT_EQ(senderOf(student)->counter(), before + 2);

    student.room->leave();
    ASSERT_TRUE(waitUntil([&] { return teacher.notify.exited == QList<int>{Student}; }));
    ASSERT_EQ(server.received(net::cmd::ExitRoom, Student).size(), 1);
    EXPECT_EQ(server.received(net::cmd::ExitRoom, Student).first().serialId, before + 3);
}

// A page the teacher creates is pulled like any other: from the member with full permission
// whose id is smallest, which is the teacher itself when no other has it.
class OwnPagePullTest : public RoomSyncTest
{
protected:
    // Has the teacher enter under the given id, show a new page and pull it from itself. A failed
    // ASSERT leaves just this helper, so a caller with further checks has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void expectTheTeacherAsksItself(int teacherId)
    {
        ASSERT_TRUE(enter(teacher, teacherId));
        teacher.area->showArea();  // as the host does, so that requests name the area
        // The host records "begin" and "end" in one list, so an odd size means that a pull is
        // still open. Clearing the list before that end arrived would leave a stray "end" in front
        // of the pair expected below.
        ASSERT_TRUE(waitUntil([&] { return teacher.operate.pulls.size() % 2 == 0; }));  // no pull left open
        teacher.operate.pulls.clear();
        server.clearReceived();
        qortest::LogCapture log;

        // Page 5 is new to the area, so showing it starts the pull under test.
        teacher.area->showPage(5);
        ASSERT_TRUE(waitUntil([&] { return teacher.operate.pulls.size() == 2; })) << log.text().toStdString();
        EXPECT_EQ(teacher.operate.pulls, (QStringList{"begin", "end"}));
        const auto requests = server.received(net::cmd::RequestPatchedMouse, teacherId);
        ASSERT_EQ(requests.size(), 1);
        QDataStream body(requests.first().body);
        qint32 target = 0, pageId = -1;
        QString pageTypeId;
        body >> target >> pageTypeId >> pageId;
        EXPECT_EQ(target, teacherId);
        EXPECT_EQ(pageTypeId, Doc);
        EXPECT_EQ(pageId, 5);
        // The teacher answered itself with the new page's empty package.
        const auto answers = server.received(net::cmd::S2C_RequestPatchedMouseAck, teacherId);
        ASSERT_EQ(answers.size(), 1);
        QDataStream answer(answers.first().body);
        qint32 requester = 0, result = -1, total = -1;
        answer >> requester >> result >> total;
        EXPECT_EQ(requester, teacherId);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(total, 0);
        EXPECT_FALSE(log.contains(QStringLiteral("No  Teacher Info!!")));
        EXPECT_FALSE(teacher.room->getResponseManager()->isPulling());
    }
};

TEST_F(OwnPagePullTest, ATeacherAloneAsksItself)
{
    make(teacher, Virovovu::RoleTeacher, false);
    expectTheTeacherAsksItself(Teacher);
}

TEST_F(OwnPagePullTest, AStudentOfALowerIdIsNotAsked)
{
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));
    make(teacher, Virovovu::RoleTeacher, false);
    // The teacher enters as 7, above the student's 2. Choosing the smallest id without regard to
    // permission would pick the student, who has read permission only.
    ASSERT_NO_FATAL_FAILURE(expectTheTeacherAsksItself(7));
    EXPECT_EQ(teacher.room->getMessageService()->userPermissions().value(Student), Virovovu::PermissionRead);
    EXPECT_EQ(server.receivedCount(net::cmd::S2C_RequestPatchedMouseAck, Student), 0);  // it was not asked
}

TEST_F(RoomSyncTest, WithoutAMemberOfFullPermissionNobodyIsAsked)
{
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));
    qortest::LogCapture log;
    server.clearReceived();
    student.room->getResponseManager()->requestPatchedMouseMsgWithParam(Doc, 0);
    // Checked without waiting: the request is refused inside the call itself. The host hears
    // neither a begin nor an end for it.
    EXPECT_TRUE(log.contains(QStringLiteral("No  Teacher Info!!")));
    EXPECT_EQ(server.receivedCount(net::cmd::RequestPatchedMouse), 0);
    EXPECT_TRUE(student.operate.pulls.isEmpty());
}

TEST_F(RoomSyncTest, StrokesAndCommandsReachThePageByTheRelayedAuthor)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));

    // The body claims user 7; the server relays the sender's id and that is the author.
    BrushDataPtr stroke = strokeOfEstimate(7, 0, 200);
    // Sent over the connection without being added to the teacher's own page.
    stroke->sendTo(senderOf(teacher));
    ASSERT_TRUE(waitUntil([&] { return student.strokes().size() == 1; }));
    EXPECT_EQ(student.strokes().first()->data()->userId(), Teacher);

    // A stroke for an area the student does not have is dropped.
    qortest::LogCapture log;
    // The stroke is valid except for its area id, so that id is the reason it is ignored.
    BrushDataPtr elsewhere = strokeOfEstimate(Teacher, 1, 200);
    elsewhere->setDocId(QStringLiteral("doc-9"));
    elsewhere->sendTo(senderOf(teacher));
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("ignore virovovu")); }));

    // A student may not clear the page or destroy the area for everybody.
    teacher.pages()->unSerializatePageData(Doc, 0, {strokeOfEstimate(Teacher, 5, 200)});
    sendCommand(student, CmdClear);
    sendCommand(student, CmdDestroyArea);
    // The clear (5) was sent before the destroy (12). Once the refusal of the later one is logged
    // the earlier one has been handled too, so it is checked without a wait.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("ignore command:12 from user 2 without the right to it")); }));
    EXPECT_TRUE(log.contains(QStringLiteral("ignore command:5 from user 2 without the right to it")));
    EXPECT_TRUE(teacher.notify.destroyedAreas.isEmpty());
    EXPECT_TRUE(teacher.strokes().first()->data()->isLive());

    // The teacher shows and destroys the area.
    sendCommand(teacher, CmdShowArea, 3);
    // The page number of the command, 3, has to reach the student's host together with the area
    // id.
    ASSERT_TRUE(waitUntil([&] { return student.notify.shownAreas.size() == 1; }));
    EXPECT_EQ(student.notify.shownAreas.first(), qMakePair(Doc, 3));
    sendCommand(teacher, CmdDestroyArea);
    ASSERT_TRUE(waitUntil([&] { return student.notify.destroyedAreas == QStringList{Doc}; }));
    // Destroying the area also takes it out of the student's room, so it is no longer found by its
    // id.
    EXPECT_EQ(student.room->areaById(Doc), nullptr);

    log.clear();
    // The notice to show an area is meant for the other members. Called on a teacher's room it
    // must be logged and stopped before it reaches the host.
    teacher.room->getNotifyManager()->notifyShowArea(Doc, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Invalide notify showarea for teacher")));
    EXPECT_TRUE(teacher.notify.shownAreas.isEmpty());
}

// The server tells a new right only to the member concerned and, by its answer, to the teacher.
// A student granted write later clears the page for everybody: the teacher takes the clear from
// the relay, and a third member, who cannot know the right, pulls the teacher's page instead. A
// read-only student's clear is refused everywhere.
TEST_F(RoomSyncTest, AStudentGrantedWriteLaterClearsThePageForEveryone)
{
    make(teacher, Virovovu::RoleTeacher, false);
    ASSERT_TRUE(enter(teacher, Teacher));
    make(student, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(student, Student));
    make(third, Virovovu::RoleStudent, false);
    ASSERT_TRUE(enter(third, Third));
    // True for a page with exactly one stroke that has not been cleared; an empty page counts as
    // not live.
    const auto isLive = [](const Member &m) { return m.strokes().size() == 1 && m.strokes().first()->data()->isLive(); };

    BrushDataPtr stroke = strokeOfEstimate(Teacher, 0, 200);
    // The same stroke, with the same author and id, goes onto the teacher's page and over the
    // network, so a clear that names it fits every member's copy.
    teacher.pages()->unSerializatePageData(Doc, 0, {stroke});
    stroke->sendTo(senderOf(teacher));
    ASSERT_TRUE(waitUntil([&] { return isLive(student) && isLive(third); }));

    qortest::LogCapture log;
    // Built by hand and sent directly, so the student's own page stays as it is and the refusal by
    // the others is what gets tested.
    CmdData clear;
    clear.setType(CmdClear);
    clear.setUserId(Student);
    clear.setDocId(Doc);
    clear.setStrokeIds({0});
    clear.setFlag(CmdFlagClear);
    clear.sendTo(senderOf(student));
    // Two refusals are expected, one from the teacher and one from the third member, who both log
    // into the same capture.
    ASSERT_TRUE(waitUntil([&] { return log.text().count(QStringLiteral("ignore command:5 from user 2 without the right to it")) == 2; }));
    // After refusing, the third member pulls the teacher's page. The teacher refused the clear as
    // well, so the stroke must still be live once that pull is over.
    ASSERT_TRUE(waitUntil([&] { return !third.room->getResponseManager()->isPulling(); }));
    EXPECT_TRUE(isLive(teacher));
    EXPECT_TRUE(isLive(third));

    teacher.room->authorize(Student, Virovovu::PermissionWrite);
    ASSERT_TRUE(waitUntil([&] { return student.notify.authorized == QList<int>{Virovovu::PermissionWrite}; }));
    // The teacher learns the student's new right from the server's answer. The clear must wait for
    // that, or the teacher could still refuse it.
    ASSERT_TRUE(waitUntil([&] { return teacher.operate.authorizeSuccesses == QList<int>{Student}; }));
    EXPECT_EQ(teacher.room->getMessageService()->userPermissions().value(Student), int(Virovovu::PermissionWrite));
    EXPECT_EQ(student.room->getMessageService()->userPermissions().value(Student), int(Virovovu::PermissionWrite));

    student.pages()->clearPage(0);
    EXPECT_TRUE(waitUntil([&] { return !teacher.strokes().first()->data()->isLive(); }));
    // The third member's page is replaced by a pull, so the list is tested for emptiness before
    // its first stroke is read.
    EXPECT_TRUE(waitUntil([&] { return !third.strokes().isEmpty() && !third.strokes().first()->data()->isLive(); }));
    // Two refusals from the first clear and one more from the third member make 3. The teacher
    // adds none this time, as it now knows the right.
    EXPECT_EQ(log.text().count(QStringLiteral("ignore command:5 from user 2 without the right to it")), 3);
}

namespace {

// A host that creates the area it is asked for, as the replay needs.
class CreatingNotify : public hostfake::Notify
{
public:
    // Records the request through the base class, then creates the area before returning, so that
    // the stroke being replayed finds a page to go to. `room` must be set before the first replay,
    // since the new area is initialised with it.
    void onNotifyCreateArea(const QString &areaId) override
    {
        hostfake::Notify::onNotifyCreateArea(areaId);
        area = std::make_unique<VirovovuImpl>();
        area->init(nullptr, areaId, room, nullptr);
        area->showPage(0);
    }
    RoomImpl *room = nullptr;
    std::unique_ptr<VirovovuImpl> area;
};

} // namespace

TEST_F(RoomSyncTest, AReplayedStrokeForAnUnknownAreaHasTheHostCreateIt)
{
    // Declared before the room and therefore destroyed after it, so the callbacks outlive the room
    // that holds their addresses.
    CreatingNotify host;
    hostfake::Operate operate;
    RoomPtr room(new RoomImpl, [](RoomImpl *r) {
        r->uninit();
        r->Release();
    });
    host.room = room.get();
    // Offline and without page sync: the messages come from replayMessage and not from the server.
    room->init(Virovovu::RoleStudent, &host, &operate, false, false, false);

    net::VirovovuMouseMsgNotify notice;
    notice.setUserId(Teacher);
    notice.setCmdType(0);
    notice.setPageTypeId(Doc);
    // The message takes ownership of its brush, so it gets a copy of the record.
    notice.setBrush(std::make_unique<BrushData>(*strokeOfEstimate(Teacher, 0, 200)));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        notice.write(out);
    }
    room->replayMessage(bytes);
    EXPECT_EQ(host.createRequests, QStringList{Doc});
    ASSERT_TRUE(host.area);
    QSharedPointer<PageRender> page = host.area->pageManager()->findPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->strokes().size(), 1);

    // An area id that would leave the page cache folder is never asked for.
    notice.setPageTypeId(QStringLiteral("../x"));
    // A write-only QDataStream writes from the start of the array without shortening it. The bytes
    // of the first message are removed so that none can remain behind the second.
    bytes.clear();
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        notice.write(out);
    }
    room->replayMessage(bytes);
    // Still the single request from the first message: the second id contains "../", and the host
    // is not asked to create it.
    EXPECT_EQ(host.createRequests, QStringList{Doc});
    // The area outlives the room here because its owner `host` does, so it is shut down while the
    // room still exists.
    host.area->uninit();
}

TEST_F(RoomSyncTest, AnAreaIsKnownByItsIdWhateverThePage)
{
    // The room stays offline, as the lookup needs just the registered area.
    make(student, Virovovu::RoleStudent, false, true, false);
    const NotifyManager *notify = student.room->getNotifyManager();
    EXPECT_TRUE(notify->areaExists(Doc, 0));
    // Page 42 was never shown in this area. The page number must not affect the answer, while an
    // unknown area id gives false even for page 0.
    EXPECT_TRUE(notify->areaExists(Doc, 42));
    EXPECT_FALSE(notify->areaExists(QStringLiteral("doc-9"), 0));
}
