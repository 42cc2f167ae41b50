// The whiteboard kinds between two logged-in clients through the test server: every request sent
// and decoded there, every response and notice delivered as its record, and the cuts of received
// numbers.
#include "AceLogCapture.h"
#include "LoggedInClients.h"
#include "parlo/CVirovovuMgr.h"

#include "client_packet_virovovu.pb.h"

#include <map>
#include <string>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardServer;
namespace pb = ClientPacketVirovovu;

namespace {

// Stands in for the board's listener. Each callback counts its command id in kinds and copies the
// record by value, so a test can read the fields after the callback has returned. Only the newest
// record of a kind is kept: a test must check one before it causes the next of that kind.
struct Sink : IVirovovuSink
{
    std::map<int, int> kinds; // command id -> records delivered
    VirovovuMouseMsg_S2C stroke;
    NotifyVirovovuMouseMsg_S2C strokeNotice;
    ReqVirovovuMsg_S2C pull;
    NotifyUpdateVirovovuStatus_S2C status;
    NotifyUpdateVirovovuMsg_S2C update;
    NotifyClearVirovovu_S2C clear;
    NotifyDestroyVirovovu_S2C destroy;
    NotifyDisplayVirovovu_S2C display;
    NotifySetPermisson_S2C permission;
    NotifyVirovovuMouseMove_S2C mouse;
    // Shared by the seven answers from which only the code is kept, so it shows the latest of
    // them. It starts at -1, so a 0 read here proves that at least one such answer came in.
    int lastCode = -1;

    // The comma expression counts the record, copies it and returns 0, in that order.
    int OnVirovovuMouseMsg(VirovovuMouseMsg_S2C *r) override { return ++kinds[0x80001], stroke = *r, 0; }
    int OnNotifyVirovovuMouseMsg(NotifyVirovovuMouseMsg_S2C *r) override
    {
        return ++kinds[0x80002], strokeNotice = *r, 0;
    }
    int OnReqVirovovuMsg(ReqVirovovuMsg_S2C *r) override { return ++kinds[0x80003], pull = *r, 0; }
    int OnUpdateVirovovuStatus(UpdateVirovovuStatus_S2C *r) override { return ++kinds[0x80004], lastCode = r->rsp_code, 0; }
    int OnNotifyUpdateVirovovuStatus(NotifyUpdateVirovovuStatus_S2C *r) override { return ++kinds[0x80005], status = *r, 0; }
    int OnUpdateVirovovuMsg(UpdateVirovovuMsg_S2C *r) override { return ++kinds[0x80006], lastCode = r->rsp_code, 0; }
    int OnNotifyUpdateVirovovuMsg(NotifyUpdateVirovovuMsg_S2C *r) override { return ++kinds[0x80007], update = *r, 0; }
    int OnClearVirovovu(ClearVirovovu_S2C *r) override { return ++kinds[0x80008], lastCode = r->rsp_code, 0; }
    int OnNotifyClearVirovovu(NotifyClearVirovovu_S2C *r) override { return ++kinds[0x80009], clear = *r, 0; }
    int OnDestroyVirovovu(DestroyVirovovu_S2C *r) override { return ++kinds[0x8000a], lastCode = r->rsp_code, 0; }
    int OnNotifyDestroyVirovovu(NotifyDestroyVirovovu_S2C *r) override { return ++kinds[0x8000b], destroy = *r, 0; }
    int OnDisplayVirovovu(DisplayVirovovu_S2C *r) override { return ++kinds[0x8000c], lastCode = r->rsp_code, 0; }
    int OnNotifyDisplayVirovovu(NotifyDisplayVirovovu_S2C *r) override { return ++kinds[0x8000d], display = *r, 0; }
    int OnVirovovuSetPermission(VirovovuSetPermission_S2C *r) override { return ++kinds[0x8000e], lastCode = r->rsp_code, 0; }
    int OnNotifySetPermission(NotifySetPermisson_S2C *r) override { return ++kinds[0x8000f], permission = *r, 0; }
    int OnVirovovuMouseMove(VirovovuMouseMove_S2C *r) override { return ++kinds[0x80010], lastCode = r->rsp_code, 0; }
    int OnNotifyVirovovuMouseMove(NotifyVirovovuMouseMove_S2C *r) override { return ++kinds[0x80011], mouse = *r, 0; }
};

// Client A is the process-wide manager and client B the base fixture's second one. Tests act
// through boardA or boardB, look at what the server received through acc, and read what came back
// from sinkA and sinkB.
class VirovovuMgrTest : public LoggedInClients
{
protected:
    void SetUp() override
    {
        // Must run first, since both boards come from managers the base prepares. An ASSERT
        // failing in there returns from the base's SetUp alone, so the pointers are checked again
        // below before use.
        LoggedInClients::SetUp();
        boardA = TransactVirovovuMgr();
        boardB = other.GetVirovovuMgr();
        ASSERT_NE(boardA, nullptr);
        ASSERT_NE(boardB, nullptr);
        boardA->AddSink(&sinkA);
        boardB->AddSink(&sinkB);
    }

    // The count is a running total since the fixture was made, not since this call: to wait for a
    // second record of a kind, pass 2. Asking for a kind not seen yet adds it to the map with 0,
    // which changes nothing for the tests.
    bool waitFor(Sink &sink, int kind, int count = 1)
    {
        return processUntil([&] { return sink.kinds[kind] >= count; }, 5000);
    }

    // Decodes the body of the newest frame the server holds for this command. With no such frame
    // the message comes back with every field at its default, so a check for 0 or an empty text
    // alone does not prove that something was sent.
    template <typename M>
    M lastSent(quint32 cmdId)
    {
        M message;
        const auto frames = acc.received(cmdId);
        if (!frames.isEmpty())
            message.ParseFromArray(frames.last().body.constData(), frames.last().body.size());
        return message;
    }

    // A stroke by user 101 with values at the edges: a negative x, a type of 65535 that a signed
    // 16-bit field would turn into -1, and a point_cnt of 5 that disagrees with the three points.
    static VirovovuMouseMsg_C2S stroke(const std::string &page, std::int32_t id)
    {
        VirovovuMouseMsg_C2S request;
        request.uid = 101;
        request.cid = 123;
        request.command = 1;
        request.page_type_id = page;
        request.brush.uid = 101;
        request.brush.id = id;
        request.brush.color = 0xFF0000;
        request.brush.type = 65535;
        request.brush.text = "hi";
        request.brush.points = {{-2, 3, 4}, {5, 6, 7}, {8, 9, 10}};
        request.brush.point_cnt = 5; // not what travels
        return request;
    }

    IVirovovuMgr *boardA = nullptr;
    IVirovovuMgr *boardB = nullptr;
    Sink sinkA;
    Sink sinkB;
};

} // namespace

// Follows strokes from A to the server, back to A as an answer, on to B as a notice, and then out
// again through B's pulls. The indexes build on each other: the first stroke on page p1 gets 0 and
// the second gets 1, which the pulls rely on.
TEST_F(VirovovuMgrTest, StrokesAreStoredAnsweredNoticedAndPulled)
{
    VirovovuMouseMsg_C2S first = stroke("p1", 7);
    first.seq = 3;
    EXPECT_EQ(boardA->VirovovuMouseMsg(&first), 0);
    ASSERT_TRUE(waitFor(sinkA, 0x80001));
    ASSERT_TRUE(waitFor(sinkB, 0x80002));
    const auto sent = lastSent<pb::VirovovuMouseMsg_C2S>(0x80001);
    // The sequence number is read from the frame's header, not from the decoded body.
    EXPECT_EQ(acc.received(0x80001).last().seq, 3u);
    // The count is taken from the list of points, so 3 is sent although the request said 5.
    EXPECT_EQ(sent.brush_data().point_cnt(), 3);
    ASSERT_EQ(sent.brush_data().point_size(), 3);
    EXPECT_EQ(sent.brush_data().point(0).x(), -2);
    EXPECT_EQ(sent.brush_data().pen().type(), 65535);
    EXPECT_EQ(sent.brush_data().text_drawable().text(), "hi");
    EXPECT_EQ(sinkA.stroke.seq, 3u);
    EXPECT_EQ(sinkA.stroke.rsp_code, 0);
    EXPECT_EQ(sinkA.stroke.rds_idx, 0);
    EXPECT_EQ(sinkA.stroke.uid_draw_id, 7);
    EXPECT_EQ(sinkA.stroke.page_type_id, "p1");
    const SBrushData &noticed = sinkB.strokeNotice.brush;
    EXPECT_EQ(sinkB.strokeNotice.cid, 123);
    EXPECT_EQ(noticed.point_cnt, 3);
    ASSERT_EQ(noticed.points.size(), 3u);
    EXPECT_EQ(noticed.points[0].x, -2);
    EXPECT_EQ(noticed.points[2].interval, 10);
    EXPECT_EQ(noticed.type, 65535);
    EXPECT_EQ(noticed.color, 0xFF0000);

    VirovovuMouseMsg_C2S second = stroke("p1", 8);
    second.brush.points.clear(); // no points: point_cnt 0
    second.brush.uid = 202;      // a stroke of another author
    boardA->VirovovuMouseMsg(&second);
    ASSERT_TRUE(waitFor(sinkA, 0x80001, 2));
    EXPECT_EQ(sinkA.stroke.rds_idx, 1);
    EXPECT_EQ(sinkA.stroke.uid, 202); // the answer names the stroke by its author
    // The others hear the stroke under the index its author was given, not the 0 it was sent with.
    ASSERT_TRUE(waitFor(sinkB, 0x80002, 2));
    EXPECT_EQ(sinkB.strokeNotice.rds_idx, 1);
    EXPECT_EQ(lastSent<pb::VirovovuMouseMsg_C2S>(0x80001).brush_data().point_cnt(), 0);

    // Pulls: all at once, in batches of one, and an empty page.
    ReqVirovovuMsg_C2S pull;
    // The largest unsigned 32-bit number: widened by way of a signed 32-bit one, it would arrive
    // as -1.
    pull.uid = 4294967295u;
    pull.cid = 123;
    pull.seq_id = 9;
    pull.page_type_id = "p1";
    boardB->ReqVirovovuMsg(&pull);
    ASSERT_TRUE(waitFor(sinkB, 0x80003));
    EXPECT_EQ(lastSent<pb::ReqVirovovuMsg_C2S>(0x80003).uid(), 4294967295LL); // stays positive
    // The highest index stored on the page, not the number of strokes: two strokes give 1.
    EXPECT_EQ(sinkB.pull.max_rds_id, 1);
    EXPECT_EQ(sinkB.pull.seq_id, 9);
    ASSERT_EQ(sinkB.pull.brushes.size(), 2u);
    EXPECT_EQ(sinkB.pull.brushes[0].rds_idx, 0);
    EXPECT_EQ(sinkB.pull.brushes[0].brush.points.size(), 3u);
    EXPECT_EQ(sinkB.pull.brushes[1].brush.id, 8);
    accProtocol.setPullBatch(1);
    // The pull starts at this index, so stroke 1 comes back and stroke 0 does not.
    pull.rds_id = 1;
    boardB->ReqVirovovuMsg(&pull);
    ASSERT_TRUE(waitFor(sinkB, 0x80003, 2));
    ASSERT_EQ(sinkB.pull.brushes.size(), 1u);
    EXPECT_EQ(sinkB.pull.brushes[0].rds_idx, 1);
    pull.page_type_id = "empty";
    pull.rds_id = 0;
    boardB->ReqVirovovuMsg(&pull);
    ASSERT_TRUE(waitFor(sinkB, 0x80003, 3));
    // An empty page answers -1, because 0 would mean that one stroke is stored.
    EXPECT_EQ(sinkB.pull.max_rds_id, -1);
    EXPECT_TRUE(sinkB.pull.brushes.empty());
}

// Sends one request of each of the seven remaining kinds before waiting for anything, then checks
// answers at A and notices at B. The fields set here differ from their defaults, so a field lost
// on the way shows up at B.
TEST_F(VirovovuMgrTest, EveryOtherKindIsAnsweredToTheAuthorAndNoticedToTheOthers)
{
    UpdateVirovovuStatus_C2S status;
    status.uid = 101;
    status.page_type_id = "p";
    status.command = 4;
    // The second number of each triple is msg_status and the third uid_draw_id: the checks below
    // expect 6 from {4, 5, 6} and 8 from {7, 8, 9}.
    status.ids = {{1, 2, 3}, {4, 5, 6}};
    boardA->UpdateVirovovuStatus(&status);

    UpdateVirovovuMsg_C2S update;
    update.command = 6;
    update.brushes.resize(2);
    update.brushes[0].rds_idx = 5;
    // point_cnt is left unset here; B must still see 1, counted from the list.
    update.brushes[0].brush.points = {{1, 1, 1}};
    update.brushes[1].page_type_id = "q";
    boardA->UpdateVirovovuMsg(&update);

    ClearVirovovu_C2S clear;
    clear.usr_role = 65535;
    clear.right = 3;
    clear.page_type_id = "p";
    boardA->ClearVirovovu(&clear);

    DestroyVirovovu_C2S destroy;
    destroy.target_idx = 11;
    destroy.ids = {{7, 8, 9}};
    boardA->DestroyVirovovu(&destroy);

    DisplayVirovovu_C2S display;
    // Above 32767, so a signed 16-bit step on the way would deliver -25536.
    display.show_flag = 40000;
    boardA->DisplayVirovovu(&display);

    VirovovuSetPermission_C2S permission;
    permission.target_uid = 202;
    permission.target_client_type = 2;
    permission.right = 65535;
    boardA->VirovovuSetPermission(&permission);

    VirovovuMouseMove_C2S mouse;
    mouse.cid = 123;
    mouse.page_type_id = "p";
    mouse.mouse.x = -5;
    mouse.mouse.usr_name = "Ann";
    mouse.mouse.is_teacher = true;
    boardA->VirovovuMouseMove(&mouse);

    // These are the answers' ids; the notice that belongs to each is the next id up, such as
    // 0x80005 for 0x80004.
    for (int kind : {0x80004, 0x80006, 0x80008, 0x8000a, 0x8000c, 0x8000e, 0x80010}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(waitFor(sinkA, kind));
        ASSERT_TRUE(waitFor(sinkB, kind + 1));
        EXPECT_EQ(sinkA.kinds[kind + 1], 0); // the author gets no notice of its own
    }
    // Holds the code of whichever of the seven answers came last.
    EXPECT_EQ(sinkA.lastCode, 0);
    ASSERT_EQ(sinkB.status.ids.size(), 2u);
    EXPECT_EQ(sinkB.status.ids[1].uid_draw_id, 6);
    EXPECT_EQ(sinkB.status.command, 4);
    ASSERT_EQ(sinkB.update.brushes.size(), 2u);
    EXPECT_EQ(sinkB.update.brushes[0].rds_idx, 5);
    EXPECT_EQ(sinkB.update.brushes[0].brush.point_cnt, 1);
    EXPECT_EQ(sinkB.update.brushes[1].page_type_id, "q");
    EXPECT_EQ(lastSent<pb::UpdateVirovovuMsg_C2S>(0x80006).brush_data(0).cid(), 0); // never set
    EXPECT_EQ(sinkB.clear.usr_role, 65535);
    EXPECT_EQ(lastSent<pb::ClearVirovovu_C2S>(0x80008).usr_role(), 65535);
    EXPECT_EQ(sinkB.destroy.target_idx, 11);
    ASSERT_EQ(sinkB.destroy.ids.size(), 1u);
    EXPECT_EQ(sinkB.destroy.ids[0].msg_status, 8);
    EXPECT_EQ(sinkB.display.show_flag, 40000);
    EXPECT_EQ(sinkB.permission.target_uid, 202);
    EXPECT_EQ(sinkB.permission.right, 65535);
    EXPECT_EQ(sinkB.mouse.mouse.x, -5);
    EXPECT_EQ(sinkB.mouse.mouse.usr_name, "Ann");
    EXPECT_TRUE(sinkB.mouse.mouse.is_teacher);
}

// Feeds A hand-made frames with numbers no client request here would carry. Numbers wider than 16
// bits keep their low 16 bits: 65537 becomes 1, 65536 becomes 0 and 70000 becomes 70000 - 65536 =
// 4464.
TEST_F(VirovovuMgrTest, ReceivedNumbersAreCutAndCountsRecounted)
{
    pb::NotifyVirovovuMouseMsg_S2C notice;
    auto *brush = notice.mutable_brush_data();
    // A false count: four points follow, and the record must say 4.
    brush->set_point_cnt(10);
    for (int i = 0; i < 4; ++i) {
        auto *p = brush->add_point();
        p->set_x(i == 0 ? 65537 : i);
    }
    brush->mutable_pen()->set_rude(70000);
    pb::NotifySetPermisson_S2C permission;
    permission.set_right(65536);
    permission.set_target_client_type(65537);
    pb::ReqVirovovuMsg_S2C pull;
    // The cid has no place in the delivered record, but the entry itself must still count as one
    // brush.
    pull.add_brush_data()->set_cid(77); // dropped
    const auto bytes = [](const google::protobuf::MessageLite &m) { return QByteArray::fromStdString(m.SerializeAsString()); };
    acc.sendRaw(LegacyWhiteboardServer::frame(0x80002, 5, bytes(notice)));
    acc.sendRaw(LegacyWhiteboardServer::frame(0x8000f, 6, bytes(permission)));
    acc.sendRaw(LegacyWhiteboardServer::frame(0x80003, 7, bytes(pull)));
    // An empty body is a valid protobuf message, so the record is still delivered, with its
    // sequence number taken from the header.
    acc.sendRaw(LegacyWhiteboardServer::frame(0x80001, 8, QByteArray())); // every field at its default
    acc.sendRaw(LegacyWhiteboardServer::frame(0x8000d, 9, QByteArray()));
    // This frame was sent last, and frames are delivered in the order they arrive, so the records
    // checked below are in by then.
    ASSERT_TRUE(waitFor(sinkA, 0x8000d));
    ASSERT_TRUE(waitFor(sinkA, 0x80001));
    EXPECT_EQ(sinkA.strokeNotice.seq, 5u);
    EXPECT_EQ(sinkA.strokeNotice.brush.point_cnt, 4);
    ASSERT_EQ(sinkA.strokeNotice.brush.points.size(), 4u);
    EXPECT_EQ(sinkA.strokeNotice.brush.points[0].x, 1);
    EXPECT_EQ(sinkA.strokeNotice.brush.rude, 4464);
    EXPECT_EQ(sinkA.permission.right, 0);
    EXPECT_EQ(sinkA.permission.target_client_type, 1);
    EXPECT_EQ(sinkA.pull.seq, 7u);
    EXPECT_EQ(sinkA.pull.brushes.size(), 1u);
    EXPECT_EQ(sinkA.stroke.seq, 8u);
    EXPECT_EQ(sinkA.stroke.rsp_code, 0);
    EXPECT_EQ(sinkA.display.seq, 9u);
}

TEST_F(VirovovuMgrTest, AStrokeAbove65535BytesIsRefusedAndNothingSent)
{
    VirovovuMouseMsg_C2S big = stroke("p1", 1);
    // The address alone is longer than the 65535 bytes a body may have.
    big.brush.texture_url.assign(70000, 'u');
    {
        AceLogCapture log;
        EXPECT_EQ(boardA->VirovovuMouseMsg(&big), -1);
        EXPECT_TRUE(log.contains("virovovu_mgr: packet_body error\n")) << log.text();
    }
    VirovovuMouseMsg_C2S small = stroke("p1", 2);
    EXPECT_EQ(boardA->VirovovuMouseMsg(&small), 0);
    ASSERT_TRUE(waitFor(sinkA, 0x80001));
    // One frame in all: the small stroke was sent after the refused one, so a frame of the big
    // stroke would have been counted here too.
    EXPECT_EQ(acc.received(0x80001).size(), 1);
    EXPECT_EQ(sinkA.stroke.uid_draw_id, 2);
}

// Tests both sides of the limit with bodies of an exact size. The size is that of the encoded
// message, so the address length that gives it has to be found first.
TEST_F(VirovovuMgrTest, AStrokeOfExactly65535BytesGoesOutAndOneByteMoreDoesNot)
{
    // The sent stroke as the server decoded it is the model for sizing the picture address.
    VirovovuMouseMsg_C2S probe = stroke("p1", 1);
    ASSERT_EQ(boardA->VirovovuMouseMsg(&probe), 0);
    ASSERT_TRUE(waitFor(sinkA, 0x80001));
    auto model = lastSent<pb::VirovovuMouseMsg_C2S>(0x80001);
    // Tries lengths until the encoded message has the wanted size. A plain subtraction would miss,
    // because setting the address also adds its tag and length prefix and can lengthen the prefix
    // of the brush around it. The other fields must fit in the 200 bytes left for them; 0 means no
    // length fits.
    const auto urlLengthFor = [&model](std::size_t size) {
        for (std::size_t length = size - 200; length < size; ++length) {
            model.mutable_brush_data()->set_texture_url(std::string(length, 'u'));
            if (model.ByteSizeLong() == size)
                return length;
        }
        return std::size_t(0);
    };

    const struct
    {
        std::size_t size;
        int result;
    } cases[] = {{65535, 0}, {65536, -1}};
    // Starts at 1 because the probe's own answer is already counted in sinkA.
    int sent = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const std::size_t length = urlLengthFor(c.size);
        ASSERT_NE(length, 0u);
        // Same page and id as the probe, so the body differs from the model in the address alone.
        VirovovuMouseMsg_C2S request = stroke("p1", 1);
        request.brush.texture_url.assign(length, 'u');
        AceLogCapture log;
        EXPECT_EQ(boardA->VirovovuMouseMsg(&request), c.result);
        EXPECT_EQ(log.contains("virovovu_mgr: packet_body error\n"), c.result != 0) << log.text();
        if (c.result == 0) {
            ++sent;
            ASSERT_TRUE(waitFor(sinkA, 0x80001, sent));
            EXPECT_EQ(std::size_t(acc.received(0x80001).last().body.size()), c.size);
        }
    }
    // A later stroke's answer comes after anything the refused one could have sent.
    VirovovuMouseMsg_C2S last = stroke("p1", 2);
    ASSERT_EQ(boardA->VirovovuMouseMsg(&last), 0);
    ASSERT_TRUE(waitFor(sinkA, 0x80001, sent + 1));
    // Three frames in all: the probe, the stroke of 65535 bytes and the last one. The refused
    // stroke left none.
    EXPECT_EQ(acc.received(0x80001).size(), sent + 1);
}

// Uses the test server's switches to split a pull, falsify its sequence id, and drop or delay an
// answer. All strokes go to page "long", so the indexes run on: 0 for the long stroke, 1 for the
// one whose answer is dropped, 2 for the late one.
TEST_F(VirovovuMgrTest, ALongStrokeIsPulledInPiecesAndRepliesCanBeStaleDroppedOrLate)
{
    VirovovuMouseMsg_C2S longStroke = stroke("long", 1);
    longStroke.brush.points.clear();
    for (std::int16_t i = 0; i < 5; ++i)
        longStroke.brush.points.push_back({i, i, i});
    boardA->VirovovuMouseMsg(&longStroke);
    ASSERT_TRUE(waitFor(sinkA, 0x80001));

    // Five points at no more than two a part make three parts, of 2, 2 and 1 points.
    accProtocol.setPullMaxPoints(2);
    ReqVirovovuMsg_C2S pull;
    pull.page_type_id = "long";
    pull.seq_id = 4;
    std::vector<std::int16_t> xs;
    for (int round = 1; round <= 3; ++round) {
        boardB->ReqVirovovuMsg(&pull);
        ASSERT_TRUE(waitFor(sinkB, 0x80003, round));
        ASSERT_EQ(sinkB.pull.brushes.size(), 1u);
        EXPECT_EQ(sinkB.pull.max_data, 5);
        // 1 says that more parts follow and 2 marks the last one.
        EXPECT_EQ(sinkB.pull.msg_status, round < 3 ? 1 : 2);
        EXPECT_EQ(sinkB.pull.offset, round - 1); // the number of the part
        EXPECT_EQ(sinkB.pull.stroke_type, 65535); // the split stroke's pen type
        for (const SPoint &p : sinkB.pull.brushes[0].brush.points)
            xs.push_back(p.x);
        // The client has to hand back the status and pen type it received and ask for the next
        // part number; with offset left at 0 the loop would not move on to the second part.
        pull.msg_status = sinkB.pull.msg_status;
        pull.stroke_type = sinkB.pull.stroke_type;
        pull.offset = sinkB.pull.offset + 1; // the next part
    }
    // All five points in order: no part was repeated, skipped or overlapped.
    EXPECT_EQ(xs, (std::vector<std::int16_t>{0, 1, 2, 3, 4}));

    accProtocol.setStalePullSeq(true);
    boardB->ReqVirovovuMsg(&pull);
    ASSERT_TRUE(waitFor(sinkB, 0x80003, 4));
    // The pull asked with seq_id 4, and the board passes the differing 5 on without dropping the
    // record.
    EXPECT_EQ(sinkB.pull.seq_id, 5); // delivered as it came: the glue judges it

    // A dropped answer: the notice still reaches B, A hears nothing; a late one arrives late.
    accProtocol.dropReplies(0x80001, 1);
    VirovovuMouseMsg_C2S next = stroke("long", 2);
    boardA->VirovovuMouseMsg(&next);
    // B's notice shows that the server has dealt with this stroke, so the delay set next applies
    // to the following one only. The count is 2 because the long stroke was noticed first.
    ASSERT_TRUE(waitFor(sinkB, 0x80002, 2));
    accProtocol.delayReplies(0x80001, 300);
    QElapsedTimer late;
    late.start();
    boardA->VirovovuMouseMsg(&next);
    ASSERT_TRUE(waitFor(sinkA, 0x80001, 2));
    // The delay is 300 ms; the lower bound leaves room for timer inaccuracy.
    EXPECT_GE(late.elapsed(), 250);
    // The long stroke's answer and the late one; the dropped answer never arrived.
    EXPECT_EQ(sinkA.kinds[0x80001], 2);
    EXPECT_EQ(sinkA.stroke.rds_idx, 2);
}

namespace {

// Notes its name for each page-display answer, to show which sinks a record reaches and in what order.
struct NamedSink : IVirovovuSink
{
    // The list is held by reference and shared by the sinks, which is what makes the order between
    // them visible. It must outlive them, so the test declares it first.
    NamedSink(std::string name, std::vector<std::string> &calls) : name(std::move(name)), calls(calls) {}
    int OnDisplayVirovovu(DisplayVirovovu_S2C *) override { return calls.push_back(name), 0; }
    std::string name;
    std::vector<std::string> &calls;
};

} // namespace

TEST_F(VirovovuMgrTest, ARecordReachesEachSinkOnceInListPlaceOrder)
{
    std::vector<std::string> calls;
    NamedSink first("first", calls), second("second", calls), third("third", calls);
    boardA->AddSink(&first);
    boardA->AddSink(&second);
    boardA->AddSink(&first); // already there: still one place
    // A bare answer frame sets off a delivery without any request from A.
    acc.sendRaw(LegacyWhiteboardServer::frame(0x8000c, 1, QByteArray()));
    // sinkA has been in the list since SetUp and receives the same record, so it serves as the
    // signal to wait for.
    ASSERT_TRUE(waitFor(sinkA, 0x8000c));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    calls.clear();
    boardA->RemoveSink(&first);
    boardA->RemoveSink(&third); // never added: nothing changes
    // The freed place comes before the second sink's, so the newcomer is called ahead of it;
    // adding at the end would give second, third.
    boardA->AddSink(&third);    // takes the place the first one left
    acc.sendRaw(LegacyWhiteboardServer::frame(0x8000c, 2, QByteArray()));
    ASSERT_TRUE(waitFor(sinkA, 0x8000c, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "second"}));

    // These sinks are locals that end with this test, while the board lives on into the fixture's
    // teardown, so they must leave its list first.
    boardA->RemoveSink(&second);
    boardA->RemoveSink(&third);
}
