// The sends of strokes and commands, as the test server decodes them: whose name they go in,
// their page keys, the store indexes and statuses of commands, and what goes nowhere.
#include "data/BrushPacket.h"
#include "data/CmdSend.h"
#include "interface/LegacyVariant.h"
#include "parlo/tests/LoggedInClients.h"
#include "user/RoomData.h"
#include "TestSupport.h"

#include "client_packet_virovovu.pb.h"

#include <gtest/gtest.h>

namespace pb = ClientPacketVirovovu;

namespace {

// Each test sends through the legacy functions, then reads back the frames that acc recorded under
// a command id. RoomData is a process-wide singleton that supplies the local user and room, so it
// is filled before each test and destroyed after it.
class LegacySend : public LoggedInClients
{
protected:
    void SetUp() override
    {
        LoggedInClients::SetUp();
        useLegacyVariant();
        // These two values come back as uid 101 and cid 123 in the stroke test. Strokes by author
        // 202 keep the sender and the author apart.
        RoomData::instance()->setUserId(101);
        RoomData::instance()->setRoomId(QStringLiteral("123"));
    }
    void TearDown() override
    {
        // Without this, a room id changed inside a test, such as "not-a-number", would still be
        // set in the next one.
        RoomData::destroyInstance();
        LoggedInClients::TearDown();
    }

    // Returns every frame recorded so far for cmdId, not just the new ones, so a test that sends
    // repeatedly must raise count each time. If the wait runs out the list is simply shorter,
    // which is why callers assert its size before indexing.
    template <typename M>
    QList<M> sent(quint32 cmdId, int count)
    {
        processUntil([&] { return acc.received(cmdId).size() >= count; }, 5000);
        QList<M> out;
        for (const auto &frame : acc.received(cmdId)) {
            M message;
            EXPECT_TRUE(message.ParseFromArray(frame.body.constData(), frame.body.size()));
            out.append(message);
        }
        return out;
    }

    // The stroke has no store index until a test sets one. Document doc7 and page 3 give the key
    // "doc7:3" that the tests expect.
    static BrushDataPtr stroke(int author, int id)
    {
        BrushDataPtr s(new BrushData);
        s->setUserId(author);
        s->setStrokeId(id);
        s->setDocId(QStringLiteral("doc7"));
        s->setPageId(3);
        Pen pen;
        pen.type = PenPen;
        s->setPen(pen);
        s->appendPoints({Point(1, 2, 0), Point(3, 4, 5)});
        return s;
    }
};

} // namespace

TEST_F(LegacySend, AStrokeGoesInTheLocalUsersNameAndKeepsItsAuthor)
{
    legacy::sendMessage(*stroke(202, 7));
    const auto messages = sent<pb::VirovovuMouseMsg_C2S>(0x80001, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].uid(), 101);
    EXPECT_EQ(messages[0].cid(), 123);
    EXPECT_EQ(messages[0].command(), 0);
    EXPECT_EQ(messages[0].page_type_id(), "doc7:3");
    EXPECT_EQ(messages[0].brush_data().uid(), 202);
    EXPECT_EQ(messages[0].brush_data().id(), 7);
    // This is the count of the repeated point field, not a pen size; the 5 below is the third
    // argument of the second Point.
    EXPECT_EQ(messages[0].brush_data().point_size(), 2);
    EXPECT_EQ(messages[0].brush_data().point(1).interval(), 5);
}

TEST_F(LegacySend, AnUpdateNeedsTheStoreIndexAndGoesInTheAuthorsName)
{
    BrushDataPtr s = stroke(202, 7);
    qortest::LogCapture log;
    legacy::sendUpdateMessage(*s);
    EXPECT_EQ(log.messagesWith(QStringLiteral("BrushData sendUpdateMessage, redisId is not set")).size(), 1);

    // Index 0 is a valid store index, the lowest one: only an unset index stops the update.
    s->setRedisId(0);
    legacy::sendUpdateMessage(*s);
    // Frames arrive in the order they were sent: one sent before would come first.
    const auto messages = sent<pb::UpdateVirovovuMsg_C2S>(0x80006, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].uid(), 202); // the author, not the local user
    EXPECT_EQ(messages[0].command(), 13);
    ASSERT_EQ(messages[0].brush_data_size(), 1);
    // Had the refused update gone out, its frame would be the first here and would not carry index
    // 0.
    EXPECT_EQ(messages[0].brush_data(0).rds_idx(), 0);
    EXPECT_EQ(messages[0].brush_data(0).uid(), 202);
    EXPECT_EQ(messages[0].brush_data(0).command(), 13);
    EXPECT_EQ(messages[0].brush_data(0).page_type_id(), "doc7:3");
}

TEST_F(LegacySend, StatusCommandsMapTheirFlagOntoEveryId)
{
    // A toggle's 1 or 0 is already the status, while both undo flags must become 1, the status of
    // a drawn stroke.
    const struct
    {
        int type;
        uchar flag;
        int status;
    } cases[] = {{CmdDelete, CmdFlagDelete, 3},  {CmdClear, CmdFlagClear, 5}, {CmdDrawToggle, 1, 1},
                 {CmdDrawToggle, 0, 0},             // a draw undone
                 {CmdDelete, CmdFlagRestore, 1},    // a delete undone: drawn again, not 253
                 {CmdClear, CmdFlagUnclear, 1}};    // a clear undone: drawn again, not 251
    int count = 0;
    for (const auto &c : cases) {
        CmdData command;
        command.setType(c.type);
        command.setFlag(c.flag);
        // Differs from the local user 101, so the uid check below proves that the command's own
        // user is sent.
        command.setUserId(-1);
        command.setDocId(QStringLiteral("doc7"));
        command.setPageId(3);
        command.setStrokeIds({4, 5, 6});
        // Ids and indexes pair up by position: 4 takes 40, 5 takes 50, and 6, which has no
        // partner, goes out with -1.
        legacy::sendCommand(command, {40, 50});
        // Earlier frames stay recorded, so the third case waits for three and reads the last. The
        // exact size check also shows that a command makes one request, not one per id.
        const auto messages = sent<pb::UpdateVirovovuStatus_C2S>(0x80004, ++count);
        ASSERT_EQ(messages.size(), count);
        const pb::UpdateVirovovuStatus_C2S &m = messages.last();
        EXPECT_EQ(m.uid(), -1);
        EXPECT_EQ(m.command(), c.type);
        EXPECT_EQ(m.page_type_id(), "doc7:3");
        ASSERT_EQ(m.virovovu_id_size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m.virovovu_id(i).msg_status(), c.status);
            EXPECT_EQ(m.virovovu_id(i).uid_draw_id(), 4 + i);
        }
        EXPECT_EQ(m.virovovu_id(0).rds_idx(), 40);
        EXPECT_EQ(m.virovovu_id(2).rds_idx(), -1);
    }
    // No ids: still one request.
    CmdData empty;
    empty.setType(CmdDelete);
    legacy::sendCommand(empty, {});
    EXPECT_EQ(sent<pb::UpdateVirovovuStatus_C2S>(0x80004, count + 1).size(), count + 1);
}

TEST_F(LegacySend, MovesAndChangesCarryTheirStrokesUnderTheCommandsPageKey)
{
    // A room id that is no number does not stop the send; it goes out as cid 0.
    RoomData::instance()->setRoomId(QStringLiteral("not-a-number"));
    for (int type : {CmdMove, CmdChange}) {
        CmdData command;
        command.setType(type);
        command.setUserId(101);
        command.setDocId(QStringLiteral("doc7"));
        // Page 1 differs from the strokes' page 3, so the checks can tell the command's key from
        // the stroke's own.
        command.setPageId(1);
        BrushDataPtr a = stroke(101, 1);
        // Only this stroke has an index. The other still travels, with -1, whereas
        // sendUpdateMessage refuses a stroke without one.
        a->setRedisId(8);
        command.setStrokes({a, stroke(202, 2)});
        legacy::sendCommand(command, {});
    }
    const auto messages = sent<pb::UpdateVirovovuMsg_C2S>(0x80006, 2);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].command(), CmdMove);
    EXPECT_EQ(messages[1].command(), CmdChange);
    EXPECT_EQ(messages[0].cid(), 0);
    ASSERT_EQ(messages[0].brush_data_size(), 2);
    EXPECT_EQ(messages[0].brush_data(0).rds_idx(), 8);
    EXPECT_EQ(messages[0].brush_data(1).rds_idx(), -1);
    EXPECT_EQ(messages[0].brush_data(1).uid(), 202);
    EXPECT_EQ(messages[0].brush_data(0).page_type_id(), "doc7:1"); // the command's, not the stroke's
    EXPECT_EQ(messages[0].brush_data(0).brush_data().page_type_id(), "doc7:3");
}

TEST_F(LegacySend, PageCommandsGoNowhere)
{
    for (int type : {CmdShowPage, CmdHidePage, CmdDestroyAllPages, CmdDestroyPage, CmdDrop}) {
        CmdData command;
        command.setType(type);
        command.setStrokeIds({1});
        legacy::sendCommand(command, {});
    }
    // A move sent last: by the time it arrives, anything sent before it has arrived too.
    CmdData move;
    move.setType(CmdMove);
    move.setStrokes({stroke(101, 1)});
    legacy::sendCommand(move, {});
    const auto updates = sent<pb::UpdateVirovovuMsg_C2S>(0x80006, 1);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].command(), CmdMove);
    // Status requests and stroke updates use separate command ids, so both are checked: none here,
    // and only the move above.
    EXPECT_TRUE(acc.received(0x80004).isEmpty());
}
