// The legacy drawing area's own behaviour: its 26 operations in order, counting, the
// announcements of a teacher whose room synchronises pages, freezing, pointer positions, the
// pull of an empty page, long free-hand strokes and a stroke across a page change.
#include "BoardOnServer.h"

#include "data/BrushPacket.h"
#include "interface/LibrarySettings.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QClipboard>
#include <QGuiApplication>
#include <QDataStream>
#include <QThread>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoGroup>

namespace {

class AreaTest : public BoardOnServer
{
};

class TeacherWithPageSync : public BoardOnServer
{
protected:
    void SetUp() override { SetUpAs(Virovovu::RoleTeacher, true); }
};

class StudentWithPageSync : public BoardOnServer
{
protected:
    void SetUp() override { SetUpAs(Virovovu::RoleStudent, true); }
};

// The operations' places in the table of virtual functions, as a host compiled against the
// interface calls them.
template <typename F>
std::ptrdiff_t slotOf(F f)
{
    union {
        F member;
        std::ptrdiff_t raw[2];
    } u{f};
    return (u.raw[0] - 1) / std::ptrdiff_t(sizeof(void *));
}

} // namespace

TEST(AreaInterface, TwentySixOperationsWithTheSmartPenOnesAtTwentyFourAndFive)
{
    using A = Virovovu::IArea;
    EXPECT_EQ(slotOf(&A::QueryInterface), 0);
    EXPECT_EQ(slotOf(&A::Release), 2);
    // Slots 3 and 4 are the destructor's two entries under this compiler.
    EXPECT_EQ(slotOf(&A::init), 5);
    EXPECT_EQ(slotOf(&A::capture), 24);
    EXPECT_EQ(slotOf(&A::attachSmartPen), 25);
    EXPECT_EQ(slotOf(&A::setSmartPenEnabled), 26);
}

TEST(AreaInterface, ReleaseBelowZeroDestroysAndUninitBeforeAnyInitIsHarmless)
{
    auto *area = new VirovovuImpl;
    void *out = nullptr;
    EXPECT_FALSE(area->QueryInterface(1003, &out));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(area->QueryInterface(1001, &out));
    EXPECT_EQ(out, static_cast<Virovovu::IArea *>(area));
    // Never initialised, and DllInit never ran: no lock exists yet.
    qortest::LogCapture log;
    area->uninit();
    area->uninit();
    EXPECT_EQ(area->createPage(), 0);
    area->showArea();
    // The line names the operation that refused, with no more text after it.
    QRegularExpression refused(
        QStringLiteral("^\\[virovovu\\],[^,]*interface/VirovovuImpl\\.cpp,\\d+,VirovovuImpl::showArea:This area has be uninit!!$"));
    EXPECT_FALSE(log.messages().filter(refused).isEmpty()) << log.text().toStdString();
    EXPECT_FALSE(area->canDo(Virovovu::CmdUndo));
    EXPECT_EQ(area->getAreaHeight(), 0);
    QPixmap pixmap;
    EXPECT_FALSE(area->capture(&pixmap));
    QRegularExpression noPage(QStringLiteral(
        "^\\[virovovu\\],[^,]*interface/VirovovuImpl\\.cpp,\\d+,VirovovuImpl::capture:capture failed, m_pageData is NULL$"));
    EXPECT_FALSE(log.messages().filter(noPage).isEmpty()) << log.text().toStdString();
    EXPECT_EQ(area->Release(), 0);
    EXPECT_EQ(area->Release(), -1);
}

TEST_F(AreaTest, SizesGrowOnlyAndUndoRedoFollowTheUndoGroup)
{
    area.setPDrawArea(0, 0, 1024, 400);
    area.setAreaSize(800, 600);
    EXPECT_EQ(area.getAreaHeight(), 600);
    QPixmap shot;
    EXPECT_FALSE(area.capture(nullptr));
    EXPECT_FALSE(area.canDo(Virovovu::CmdUndo));
    drag(QPoint(100, 100), QPoint(200, 150));
    EXPECT_TRUE(area.canDo(Virovovu::CmdUndo));
    EXPECT_FALSE(area.canDo(Virovovu::CmdRedo));
    EXPECT_FALSE(area.canDo(Virovovu::CmdClearPage));
    EXPECT_TRUE(area.capture(&shot));
    EXPECT_FALSE(shot.isNull());
    area.uninit();
    area.uninit(); // logs only
    EXPECT_EQ(area.getAreaHeight(), 0);
    EXPECT_FALSE(area.canDo(Virovovu::CmdUndo));
    area.init(nullptr, QStringLiteral("doc"), &room, &frame); // an uninitialised area may start again
    EXPECT_EQ(room.findArea(QStringLiteral("doc")), &area);
}

TEST_F(AreaTest, AnAreaReleasedWithoutUninitLeavesItsRoomAndItsFrame)
{
    auto *second = new VirovovuImpl;
    QFrame secondFrame;
    second->init(nullptr, QStringLiteral("doc2"), &room, &secondFrame);
    const QPointer<VirovovuArea> view = second->view();
    ASSERT_EQ(room.findArea(QStringLiteral("doc2")), second);
    EXPECT_EQ(second->Release(), -1);
    EXPECT_EQ(room.findArea(QStringLiteral("doc2")), nullptr);
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(secondFrame.findChildren<VirovovuArea *>().isEmpty());
    // The released area was the current one: showing another finds nothing to freeze.
    area.showArea();
    EXPECT_EQ(RoomData::instance()->getCurrentAreaId(), QStringLiteral("doc"));
    EXPECT_EQ(area.displayState(), VirovovuImpl::ShownAgain);
}

TEST_F(TeacherWithPageSync, ShowingAreasAndPagesIsAnnouncedAndFreezesTheAreaShownBefore)
{
    VirovovuImpl second;
    QFrame secondFrame;
    second.init(nullptr, QStringLiteral("doc2"), &room, &secondFrame);
    acc.clearReceived();
    RoomData::instance()->setCurrentAreaId(QStringLiteral("doc"));

    second.showArea();
    auto shown = received<pb::DisplayVirovovu_C2S>(0x8000c, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].command(), 11);
    EXPECT_EQ(shown[0].show_flag(), 1);
    EXPECT_EQ(shown[0].usr_role(), 1);
    EXPECT_EQ(shown[0].right(), 3);
    EXPECT_EQ(shown[0].uid(), LocalUser);
    EXPECT_EQ(area.displayState(), VirovovuImpl::Frozen);
    EXPECT_EQ(second.displayState(), VirovovuImpl::ShownAgain);
    EXPECT_EQ(RoomData::instance()->getCurrentAreaId(), QStringLiteral("doc2"));
    second.showArea(); // already current: no freezing
    EXPECT_EQ(area.displayState(), VirovovuImpl::Frozen);
    area.showArea();
    EXPECT_EQ(area.displayState(), VirovovuImpl::ShownAgain);
    EXPECT_EQ(second.displayState(), VirovovuImpl::Frozen);

    area.showPage(2);
    shown = received<pb::DisplayVirovovu_C2S>(0x8000c, 4);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[3].command(), 7);
    EXPECT_EQ(shown[3].page_type_id(), "doc:2");
    second.uninit();
}

TEST_F(StudentWithPageSync, AStudentAnnouncesNothingAndThePagesStillChange)
{
    area.showArea();
    area.showPage(2);
    settle();
    EXPECT_TRUE(acc.received(0x8000c).isEmpty());
    EXPECT_EQ(pages()->currentPageId(), 2);
}

TEST_F(AreaTest, PointerMovesGoToTheServiceAndDisablingDrawingHidesThePointer)
{
    setPen(PenLine);
    for (int i = 0; i < 4; ++i) {
        moveTo(QPoint(300 + 10 * i, 300), Qt::NoButton);
        QTest::qWait(110); // the time is the subject: moves further apart than the 100 ms between offers
    }
    auto moves = received<pb::VirovovuMouseMove_C2S>(0x80010, 2);
    ASSERT_GE(moves.size(), 2);
    EXPECT_EQ(moves[0].page_type_id(), "doc:1");
    EXPECT_EQ(moves[0].cid(), 123);
    EXPECT_EQ(moves[0].mouse_data().uid(), LocalUser);
    EXPECT_EQ(moves[0].mouse_data().usr_name(), "me");
    EXPECT_TRUE(moves[0].mouse_data().is_teacher());
    EXPECT_EQ(moves[0].mouse_data().stroke_type(), PenLine);
    EXPECT_TRUE(moves[0].mouse_data().is_show());

    acc.clearReceived();
    RoomData::instance()->setDrawEnabled(false);
    moves = received<pb::VirovovuMouseMove_C2S>(0x80010, 1);
    moveTo(QPoint(500, 500), Qt::NoButton);
    settle();
    moves = received<pb::VirovovuMouseMove_C2S>(0x80010, 1);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_FALSE(moves[0].mouse_data().is_show());
    EXPECT_EQ(moves[0].mouse_data().x(), 0);
    EXPECT_EQ(moves[0].mouse_data().width(), 0);
    // The hiding record names its sender as the others do.
    EXPECT_EQ(moves[0].mouse_data().uid(), LocalUser);
    EXPECT_EQ(moves[0].mouse_data().usr_name(), "me");
    EXPECT_TRUE(moves[0].mouse_data().is_teacher());
    EXPECT_EQ(moves[0].mouse_data().stroke_type(), PenLine);
    RoomData::instance()->setDrawEnabled(true);
    settle();
    EXPECT_EQ(acc.received(0x80010).size(), 1);
}

// Every page of the area hears the room's switch; the pointer is still hidden by one record,
// and only when drawing stops. A record sent after them on the same connection marks the end.
TEST_F(AreaTest, DisablingDrawingHidesThePointerOnceWhateverPagesTheAreaHolds)
{
    area.showPage(5);
    area.showPage(1); // page 5 is now a hidden page of the area
    const auto hiddenUntilMark = [&](int x) {
        MouseMoveData mark;
        mark.x = x;
        mark.userId = QString::number(LocalUser);
        mark.shown = true;
        legacy::sendCursor(mark);
        int hidden = 0;
        const auto ended = [&] {
            hidden = 0;
            for (const auto &frame : acc.received(0x80010)) {
                pb::VirovovuMouseMove_C2S move;
                if (!move.ParseFromArray(frame.body.constData(), frame.body.size()))
                    continue;
                if (move.mouse_data().is_show() && move.mouse_data().x() == x)
                    return true;
                if (!move.mouse_data().is_show())
                    ++hidden;
            }
            return false;
        };
        EXPECT_TRUE(processUntil(ended, 5000));
        acc.clearReceived();
        return hidden;
    };
    hiddenUntilMark(901);

    const struct
    {
        const char *what;
        QList<bool> switches;
        int hidden;
    } cases[] = {
        {"disabled", {false}, 1},
        {"disabled again", {false}, 0},
        {"enabled", {true}, 0},
        {"disabled after enabled", {false}, 1},
        {"enabled and disabled twice", {true, false, true, false}, 2},
    };
    int mark = 902;
    for (const auto &c : cases) {
        for (bool on : c.switches)
            RoomData::instance()->setDrawEnabled(on);
        EXPECT_EQ(hiddenUntilMark(mark++), c.hidden) << c.what;
    }
}

// A new page's pull names that page: the page it opens is current before the page is made.
TEST_F(AreaTest, ANewPagesPullNamesThatPage)
{
    drag(QPoint(100, 100), QPoint(200, 150));
    ASSERT_EQ(strokes(1).size(), 1); // page 1 holds a stroke: showing it again pulls nothing
    area.showPage(5);
    area.showPage(1);
    area.showPage(7);
    const auto named = [&](const std::string &key) {
        for (const auto &frame : acc.received(0x80003)) {
            pb::ReqVirovovuMsg_C2S pull;
            if (pull.ParseFromArray(frame.body.constData(), frame.body.size()) && pull.page_type_id() == key)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(processUntil([&] { return named("doc:7"); }, 5000));
    QStringList keys;
    for (const auto &pull : received<pb::ReqVirovovuMsg_C2S>(0x80003))
        keys << QString::fromStdString(pull.page_type_id());
    EXPECT_EQ(keys, (QStringList{QStringLiteral("doc:5"), QStringLiteral("doc:7")}));
}

TEST_F(AreaTest, AnEmptyPageZeroAsksForOnePull)
{
    area.showPage(0);
    const auto pulls = received<pb::ReqVirovovuMsg_C2S>(0x80003, 1);
    settle();
    ASSERT_EQ(acc.received(0x80003).size(), 1);
    EXPECT_EQ(pulls[0].page_type_id(), "doc:0");
    EXPECT_EQ(pulls[0].uid(), LocalUser);
    EXPECT_EQ(pulls[0].rds_id(), 0);
    area.showPage(0); // again within 10 seconds
    settle();
    EXPECT_EQ(acc.received(0x80003).size(), 1);

    // A page read from a stream asks for nothing.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(0);
    QDataStream in(bytes);
    area.unSerializePage(&in, 5, true);
    settle();
    EXPECT_EQ(acc.received(0x80003).size(), 1);

}

// A page read from a stream holds strokes, but none of what the service stores for it: showing
// it pulls that page once, where a page filled by a pull is shown again without one.
TEST_F(AreaTest, APageReadFromAStreamIsPulledWhenShown)
{
    drag(QPoint(100, 100), QPoint(200, 150));
    ASSERT_EQ(strokes(1).size(), 1);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    area.serializePage(&out, 1);
    QDataStream in(bytes);
    area.unSerializePage(&in, 5, true);
    ASSERT_EQ(pages()->findPage(5)->strokes().size(), 1);
    settle();
    ASSERT_TRUE(acc.received(0x80003).isEmpty());

    area.showPage(5);
    const auto pulls = received<pb::ReqVirovovuMsg_C2S>(0x80003, 1);
    ASSERT_EQ(pulls.size(), 1);
    EXPECT_EQ(pulls[0].page_type_id(), "doc:5");
    settle();
    area.showPage(1);
    settle();
    EXPECT_EQ(acc.received(0x80003).size(), 1);
}

TEST_F(AreaTest, ALongFreeHandDragReachesTheServerAsSeveralStrokes)
{
    press(QPoint(10, 10));
    for (int i = 1; i <= 10000; ++i) {
        // A zigzag over the page; every move a new point.
        const int x = 10 + (i % 700);
        const int y = 10 + (i / 700) * 30 + (i % 2);
        // Every fifth point comes a millisecond after the one before: its interval takes bytes.
        if (i % 5 == 0)
            QThread::usleep(1100); // the time is the subject: at least a millisecond between them
        moveTo(QPoint(x, y));
    }
    release(QPoint(20, 500));
    // The page splits the drag as it comes; the server then holds one piece for each stroke.
    EXPECT_TRUE(processUntil([&] {
        const int sent = acc.received(0x80001).size();
        return sent >= 2 && sent == page()->strokes().size();
    }, 30000));
    const auto messages = strokes(2);
    ASSERT_GE(messages.size(), 2);
    int points = 0;
    for (const auto &frame : acc.received(0x80001))
        EXPECT_LE(frame.body.size(), 65535);
    for (const auto &m : messages)
        points += m.brush_data().point_size();
    // Each piece starts where the one before ended; none was refused.
    EXPECT_GE(points, 10000);
    for (int i = 1; i < messages.size(); ++i) {
        const auto &before = messages[i - 1].brush_data();
        const auto &after = messages[i].brush_data();
        EXPECT_EQ(after.point(0).x(), before.point(before.point_size() - 1).x());
        EXPECT_NE(after.id(), before.id());
    }
    EXPECT_EQ(page()->strokes().size(), messages.size());
    EXPECT_EQ(acc.badFrames(), 0);
}

TEST_F(AreaTest, PastingOverAPageChangesNothing)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    widget()->setFocus();
    QTest::keyClick(widget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(widget(), Qt::Key_C, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(page()->strokes().isEmpty());
    EXPECT_TRUE(acc.received(0x80001).isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), picture.size());
}

TEST_F(AreaTest, APictureWithoutAPathIsChosenInADialogOpenedInTheRememberedFolder)
{
    LibrarySettings::instance()->pictureFolder.clear();
    // Notes where the dialog opened and cancels it.
    QString title, folder, filter;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = widget()->findChild<QFileDialog *>(QStringLiteral("virovovuPictureDialog"));
        if (!dialog || !dialog->isVisible())
            return;
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filter = dialog->nameFilters().value(0);
        dialog->reject();
    });
    poll.start(30);

    area.insertImage(QString(), true);
    EXPECT_EQ(title, QStringLiteral("Open Image"));
    EXPECT_EQ(filter, QStringLiteral("Images (*.png *.jpg)"));
    EXPECT_EQ(folder, QDir(QDir::homePath()).absolutePath());
    settle();
    EXPECT_TRUE(page()->strokes().isEmpty());
    EXPECT_TRUE(acc.received(0x80001).isEmpty());

    // The folder of the last chosen picture, while it exists.
    QTemporaryDir pictures;
    LibrarySettings::instance()->pictureFolder = pictures.path();
    area.insertImage(QString(), true);
    EXPECT_EQ(folder, QDir(pictures.path()).absolutePath());
    LibrarySettings::instance()->pictureFolder = pictures.path() + QStringLiteral("/gone");
    area.insertImage(QString(), true);
    EXPECT_EQ(folder, QDir(QDir::homePath()).absolutePath());
}

// Before any page is shown there is no page for a command or a picture to go to: no page is
// made up for them, and nothing is asked of the service for it.
TEST_F(AreaTest, CommandsAndPicturesBeforeAnyPageIsShownMakeNoPage)
{
    VirovovuImpl second;
    QFrame secondFrame;
    second.init(nullptr, QStringLiteral("doc2"), &room, &secondFrame);
    settle();
    acc.clearReceived();
    ASSERT_EQ(second.pageManager()->currentPageId(), -1);
    for (const Virovovu::CmdType type :
         {Virovovu::CmdDeleteSelection, Virovovu::CmdClearPage, Virovovu::CmdRedo, Virovovu::CmdUndo}) {
        SCOPED_TRACE(int(type));
        second.setCmdType(type);
        EXPECT_TRUE(second.pageManager()->pages().isEmpty());
    }
    QTemporaryDir dir;
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(path));
    second.insertImage(path, false);
    EXPECT_TRUE(second.pageManager()->pages().isEmpty());
    settle();
    EXPECT_TRUE(acc.received(0x80003).isEmpty());
    second.uninit();
}

// A host that initialises an area twice gets one widget in its frame, bound to the managers in use.
TEST_F(AreaTest, InitialisingAnInitialisedAreaAgainLeavesOneWidget)
{
    VirovovuImpl second;
    QFrame secondFrame;
    secondFrame.resize(400, 300);
    second.init(nullptr, QStringLiteral("doc2"), &room, &secondFrame);
    const QPointer<VirovovuArea> first = second.view();
    second.init(nullptr, QStringLiteral("doc3"), &room, &secondFrame);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(secondFrame.findChildren<VirovovuArea *>().size(), 1);
    EXPECT_EQ(room.findArea(QStringLiteral("doc2")), nullptr);
    EXPECT_EQ(room.findArea(QStringLiteral("doc3")), &second);
    second.showPage(0);
    EXPECT_EQ(second.pageManager()->currentPageId(), 0);
    second.uninit();
    EXPECT_TRUE(secondFrame.findChildren<VirovovuArea *>().isEmpty());
}

// A second area under an id already registered takes the id over; the first one's uninit leaves
// the room's entry to it, or the notices for that id would reach no area.
TEST_F(AreaTest, UninitOfAnAreaWhoseIdWasTakenOverKeepsTheNewOneRegistered)
{
    VirovovuImpl first;
    VirovovuImpl second;
    QFrame firstFrame;
    QFrame secondFrame;
    first.init(nullptr, QStringLiteral("doc2"), &room, &firstFrame);
    second.init(nullptr, QStringLiteral("doc2"), &room, &secondFrame);
    ASSERT_EQ(room.findArea(QStringLiteral("doc2")), &second);
    first.uninit();
    EXPECT_EQ(room.findArea(QStringLiteral("doc2")), &second);
    second.uninit();
    EXPECT_EQ(room.findArea(QStringLiteral("doc2")), nullptr);
}

// Destroying the shown page moves the current page to the largest one left, or to none; the room
// state names the same page, or the next pull and pointer name a page that is gone.
TEST_F(AreaTest, DestroyingTheCurrentPageMovesTheRoomsCurrentPageWithIt)
{
    area.showPage(7);
    area.showPage(4);
    settle();
    const struct
    {
        int destroyed;
        int current;
    } cases[] = {{4, 7}, {7, 1}, {1, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.destroyed);
        area.destroyPage(c.destroyed);
        EXPECT_EQ(pages()->currentPageId(), c.current);
        EXPECT_EQ(RoomData::instance()->getCurrentPageId(), c.current);
    }
}
