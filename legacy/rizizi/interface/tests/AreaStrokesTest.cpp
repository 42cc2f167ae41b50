// Strokes, texts and commands drawn on a legacy area, as the test server receives them, for a
// teacher and a student; strokes and updates of others as they land on the page.
#include "BoardOnServer.h"

#include "data/BrushPacket.h"

#include <QDir>
#include <QSet>

namespace {

// Drives a drawing area with mouse input, text-edit signals and commands, then checks what the
// test server decoded, once as a teacher and once as a student, both without page synchronisation.
// Strokes are read back under 0x80001, statuses under 0x80004 and updates of stored strokes under
// 0x80006. The received lists grow through a test until they are cleared, so a later check waits
// for a higher count and looks at the last entry. A status or update names a stroke by its store
// index, which some tests set by hand. The last test runs the other way, from a second client to
// the page.
class AreaStrokes : public BoardOnServer, public ::testing::WithParamInterface<Virovovu::eRole>
{
protected:
    void SetUp() override { SetUpAs(GetParam(), false); }

    // The three helpers emit the widget's signals directly, so no real editor is opened. An edit
    // is played as opened, typed any number of times, then closed.
    void opened(const QString &text = QString()) { emit widget()->signal_textEditStarted(text, QRect()); }
    void typed(const QString &text) { emit widget()->signal_textEditChanged(text, QRect(0, 0, 80, 24), true); }
    void closed(const QString &text) { emit widget()->signal_textEditCompeleted(text, QRect(0, 0, 80, 24)); }
};

} // namespace

TEST_P(AreaStrokes, EachStrokeKindLeavesOneStrokeMessageInTheLocalUsersName)
{
    const int kinds[] = {PenPen, PenLine, PenLineArrow, PenTriangle, PenRect, PenEllipse};
    int count = 0;
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        setPen(kind);
        // Each drag starts 40 pixels further right: the sixth runs from x = 300 to 380, well
        // inside the 800 wide area.
        drag(QPoint(100 + 40 * count, 100), QPoint(180 + 40 * count, 200));
        ++count;
        // Waiting for quiet first lets a surplus message arrive, so the exact count below would
        // catch it; strokes(count) alone waits only for at least that many.
        settle();
        const auto messages = strokes(count);
        ASSERT_EQ(messages.size(), count);
        const pb::VirovovuMouseMsg_C2S &m = messages.last();
        EXPECT_EQ(m.uid(), LocalUser);
        EXPECT_EQ(m.cid(), 123);
        EXPECT_EQ(m.page_type_id(), "doc:1");
        EXPECT_EQ(m.brush_data().uid(), LocalUser);
        EXPECT_EQ(m.brush_data().page_type_id(), "doc:1");
        EXPECT_EQ(m.brush_data().pen().type(), kind);
        // Shapes keep their centre and size, lines their ends, the pen every point.
        EXPECT_GE(m.brush_data().point_size(), kind == PenPen || kind == PenLine || kind == PenLineArrow ? 2 : 1);
        EXPECT_EQ(m.brush_data().point_cnt(), m.brush_data().point_size());
    }
    // The free-hand stroke went whole: every point of the drag in one message.
    EXPECT_GE(strokes(count).first().brush_data().point_size(), 7);
    EXPECT_EQ(page()->strokes().size(), count);
}

TEST_P(AreaStrokes, ATextGoesOnceWhenEditedAndItsChangeAsOneUpdateOnceStored)
{
    setPen(PenText);
    opened();
    typed(QStringLiteral("he"));
    typed(QStringLiteral("hello"));
    settle();
    // Nothing may go while the editor is still open. The settle before this gives an early message
    // time to show up.
    EXPECT_TRUE(acc.received(0x80001).isEmpty());
    closed(QStringLiteral("hello"));
    const auto messages = strokes(1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].brush_data().text_drawable().text(), "hello");
    EXPECT_EQ(messages[0].brush_data().text_drawable().font_name(), "DejaVu Sans");
    EXPECT_EQ(messages[0].brush_data().pen().type(), PenText);

    // Changed before the service told its index: nothing goes.
    const StrokePtr text = page()->currentStroke();
    ASSERT_TRUE(text);
    opened(QStringLiteral("hello"));
    typed(QStringLiteral("hello!"));
    closed(QStringLiteral("hello!"));
    settle();
    EXPECT_TRUE(acc.received(0x80006).isEmpty());

    // Zero is a valid store index, so this is enough to let the next edit go out. A check that
    // took 0 for "not stored" would fail here.
    text->data()->setRedisId(0);
    opened(QStringLiteral("hello!"));
    typed(QStringLiteral("hello, you"));
    closed(QStringLiteral("hello, you"));
    const auto updates = received<pb::UpdateVirovovuMsg_C2S>(0x80006);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].command(), 13);
    EXPECT_EQ(updates[0].uid(), LocalUser);
    ASSERT_EQ(updates[0].brush_data_size(), 1);
    EXPECT_EQ(updates[0].brush_data(0).rds_idx(), 0);
    EXPECT_EQ(updates[0].brush_data(0).brush_data().text_drawable().text(), "hello, you");
    // Still the one message from the first close: later edits travel as updates and never as a
    // second stroke.
    EXPECT_EQ(acc.received(0x80001).size(), 1);
}

TEST_P(AreaStrokes, UndoDeleteClearAndMovesGoAsStatusesAndUpdates)
{
    setPen(PenRect);
    drag(QPoint(200, 200), QPoint(300, 280));
    ASSERT_EQ(strokes(1).size(), 1);
    const StrokePtr stroke = page()->strokes().first();
    // The index is set by hand, so the statuses and the update below have a known number to carry.
    stroke->data()->setRedisId(4);

    pages()->undo();
    auto statuses = received<pb::UpdateVirovovuStatus_C2S>(0x80004, 1);
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].command(), 1);
    ASSERT_EQ(statuses[0].virovovu_id_size(), 1);
    EXPECT_EQ(statuses[0].virovovu_id(0).rds_idx(), 4);
    EXPECT_EQ(statuses[0].virovovu_id(0).uid_draw_id(), stroke->data()->strokeId());
    pages()->redo();
    // The result is dropped on purpose. The call waits for the redo's status, so that the deletion
    // further down is the third in the list.
    received<pb::UpdateVirovovuStatus_C2S>(0x80004, 2);

    // Moved by the select tool.
    setPen(PenSelect);
    // The point lies on the stroke but away from the corners and centre lines of its frame, so
    // that the drag moves the stroke and does not catch a handle.
    const QPoint hit = hitPointOf(stroke);
    click(hit);
    ASSERT_TRUE(page()->selection().contains(stroke));
    drag(hit, hit + QPoint(60, 40));
    const auto moves = received<pb::UpdateVirovovuMsg_C2S>(0x80006, 1);
    // A drag of six steps is expected to give one update, not one for each step.
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].command(), 2);
    ASSERT_EQ(moves[0].brush_data_size(), 1);
    EXPECT_EQ(moves[0].brush_data(0).rds_idx(), 4);
    EXPECT_EQ(moves[0].brush_data(0).page_type_id(), "doc:1");

    area.setCmdType(Virovovu::CmdDeleteSelection);
    statuses = received<pb::UpdateVirovovuStatus_C2S>(0x80004, 3);
    // Undo, redo and delete make three; the move in between added no status.
    ASSERT_EQ(statuses.size(), 3);
    EXPECT_EQ(statuses[2].command(), 4);
    ASSERT_EQ(statuses[2].virovovu_id_size(), 1);
    EXPECT_EQ(statuses[2].virovovu_id(0).msg_status(), 3);
    // Undoing the deletion sends command 4 again, and only msg_status tells the two apart: 3 for
    // deleted, 1 for restored.
    pages()->undo();
    statuses = received<pb::UpdateVirovovuStatus_C2S>(0x80004, 4);
    ASSERT_EQ(statuses.size(), 4);
    EXPECT_EQ(statuses[3].command(), 4);
    ASSERT_EQ(statuses[3].virovovu_id_size(), 1);
    EXPECT_EQ(statuses[3].virovovu_id(0).msg_status(), 1); // the stroke's status: drawn again

    area.setCmdType(Virovovu::CmdClearPage);
    statuses = received<pb::UpdateVirovovuStatus_C2S>(0x80004, 5);
    ASSERT_EQ(statuses.size(), 5);
    EXPECT_EQ(statuses[4].command(), 5);
    ASSERT_GE(statuses[4].virovovu_id_size(), 1);
    EXPECT_EQ(statuses[4].virovovu_id(0).msg_status(), 5);

    // Hiding and destroying pages tell the service nothing of the pages (a hidden page only
    // takes the user's pointer off the others' screens).
    acc.clearReceived();
    area.hidePage(1);
    area.destroyPage(1);
    area.destroyAllPages();
    settle();
    for (const auto &frame : acc.received()) {
        if (frame.cmdId != 0x60016) // the online-number requests settle waits on
            EXPECT_EQ(frame.cmdId, 0x80010u);
    }
}

// A clear lists the strokes of every author by number: two strokes of one number, the user's own
// and another's, each give the service their own store index.
TEST_P(AreaStrokes, AClearOfTwoAuthorsStrokesOfOneNumberSendsBothStoreIndexes)
{
    setPen(PenRect);
    drag(QPoint(200, 200), QPoint(300, 280));
    ASSERT_EQ(strokes(1).size(), 1);
    const StrokePtr own = page()->strokes().first();
    own->data()->setRedisId(4);
    // The copy keeps the stroke number and differs in author, store index and remote flag, which
    // sets up the clash of numbers.
    BrushDataPtr theirs(new BrushData(*own->data()));
    theirs->setUserId(202);
    theirs->setRedisId(9);
    theirs->setRemote(true);
    // Handed straight to the page manager, without passing through the server.
    pages()->receiveStroke(theirs);
    ASSERT_EQ(page()->strokes().size(), 2);
    ASSERT_EQ(page()->strokes().last()->data()->userId(), 202);

    area.setCmdType(Virovovu::CmdClearPage);
    const auto statuses = received<pb::UpdateVirovovuStatus_C2S>(0x80004, 1);
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].command(), 5);
    ASSERT_EQ(statuses[0].virovovu_id_size(), 2);
    // A set, because the order of the two entries does not matter. Were one index sent twice, the
    // set would hold a single value and the comparison would fail.
    QSet<int> indexes;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(statuses[0].virovovu_id(i).uid_draw_id(), own->data()->strokeId());
        indexes.insert(statuses[0].virovovu_id(i).rds_idx());
    }
    EXPECT_EQ(indexes, (QSet<int>{4, 9}));
}

TEST_P(AreaStrokes, StrokesAndUpdatesOfOthersLandOnThePage)
{
    parlo::VirovovuMouseMsg_C2S theirs;
    theirs.uid = 202;
    theirs.cid = 123;
    theirs.page_type_id = "doc:1";
    BrushData stroke;
    stroke.setUserId(202);
    stroke.setStrokeId(9);
    stroke.setDocId(QStringLiteral("doc"));
    stroke.setPageId(1);
    stroke.setAction(ActionEnd);
    stroke.setFlags(FlagDrawn);
    Pen pen;
    pen.type = PenRect;
    pen.size = 4;
    pen.color = 0xFF00AA00;
    stroke.setPen(pen);
    stroke.setAreaWidth(800);
    stroke.setAreaHeight(600);
    stroke.appendPoints({Point(400, 300), Point(500, 380)});
    // Width and height match the two points: 500 - 400 = 100 and 380 - 300 = 80.
    stroke.setWidth(100);
    stroke.setHeight(80);
    legacy::toPacket(stroke, theirs.brush);
    // The second client sends it; the server's notice comes back through the relay to the room's
    // notify manager, which is why the page has to be polled.
    other.GetVirovovuMgr()->VirovovuMouseMsg(&theirs);
    ASSERT_TRUE(processUntil([&] { return page()->strokes().size() == 1; }, 5000));
    const StrokePtr landed = page()->strokes().first();
    EXPECT_EQ(landed->data()->userId(), 202);
    EXPECT_GE(landed->data()->redisId(), 0);
    EXPECT_TRUE(inkIn(landed->boundingRect()));
    // Kept now, because the update changes this same stroke object and its old place could not be
    // asked for afterwards.
    const QRect before = landed->boundingRect();
    QDir().mkpath(QStringLiteral(QOR_TEST_BIN_DIR "/../artefacts"));
    widget()->baseLayer().save(QStringLiteral(QOR_TEST_BIN_DIR "/../artefacts/legacy-area-received.png"));

    // Its author moves it through the store: command 13 changes it here.
    parlo::UpdateVirovovuMsg_C2S update;
    update.uid = 202;
    update.cid = 123;
    update.page_type_id = "doc:1";
    update.command = 13;
    parlo::SBrushDataEx element;
    // The index comes from the stroke that landed, as the update must name the entry under which
    // it is stored.
    element.rds_idx = landed->data()->redisId();
    element.uid = 202;
    element.command = 13;
    element.page_type_id = "doc:1";
    BrushData moved(stroke);
    // Both points shift by 300 left and 200 up, so the size stays 100 x 80 and the new place does
    // not overlap the old one.
    moved.setPoints({Point(100, 100), Point(200, 180)});
    legacy::toPacket(moved, element.brush);
    update.brushes.push_back(element);
    other.GetVirovovuMgr()->UpdateVirovovuMsg(&update);
    ASSERT_TRUE(processUntil([&] { return landed->boundingRect() != before; }, 5000));
    EXPECT_TRUE(inkIn(landed->boundingRect()));
    EXPECT_FALSE(inkIn(QRect(before.topLeft(), QSize(6, 6)))); // nothing left where it was
    widget()->baseLayer().save(QStringLiteral(QOR_TEST_BIN_DIR "/../artefacts/legacy-area-updated.png"));
}

INSTANTIATE_TEST_SUITE_P(Roles, AreaStrokes, ::testing::Values(Virovovu::RoleTeacher, Virovovu::RoleStudent),
    [](const ::testing::TestParamInfo<Virovovu::eRole> &info) {
        // Any role but the teacher is named "Student". A third role in the list needs its own
        // name, since GoogleTest requires the names to be unique.
        return std::string(info.param == Virovovu::RoleTeacher ? "Teacher" : "Student");
    });
