// The class commands against the test server: two logged-in clients, one entering and leaving
// while the other sees the member notices; the cuts of received numbers; ignored ids.
#include "LoggedInClients.h"
#include "parlo/CClassMgr.h"
#include "TaskLogTail.h"

#include "client_packet_class.pb.h"

#include <string>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardProtocol;
using qortest::LegacyWhiteboardServer;

namespace {

// Notes the name of each callback in order and keeps a copy of its record, so a test can check
// both the sequence and the contents after the callback has returned.
struct ClassSink : IClassSink
{
    std::vector<std::string> events;
    ClassEnter_S2C enter;
    std::vector<ClassPubMem_S2C> members;
    ClassLeave_S2C leave;
    ClassForceLeave forced;
    ClassClose closed;

    // The comma expression notes the event, copies the record and then yields 0 as the result.
    int OnEnterClass(ClassEnter_S2C *r) override { return events.push_back("enter"), enter = *r, 0; }
    int OnClassPubMem(ClassPubMem_S2C *r) override { return events.push_back("member"), members.push_back(*r), 0; }
    int OnLeaveClassRsp(ClassLeave_S2C *r) override { return events.push_back("leave"), leave = *r, 0; }
    int OnForceLeaveClass(ClassForceLeave *r) override { return events.push_back("forced"), forced = *r, 0; }
    int OnCloseClassNotify(ClassClose *r) override { return events.push_back("closed"), closed = *r, 0; }
};

class ClassMgrTest : public LoggedInClients
{
protected:
    // The base runs first because both managers belong to clients it sets up. A fatal assertion
    // here keeps the test body from running with a null manager.
    void SetUp() override
    {
        LoggedInClients::SetUp();
        classA = TransactClassMgr();
        classB = other.GetClassMgr();
        ASSERT_NE(classA, nullptr);
        ASSERT_NE(classB, nullptr);
        classA->AddSink(&sinkA);
        classB->AddSink(&sinkB);
    }

    IClassMgr *classA = nullptr;
    IClassMgr *classB = nullptr;
    ClassSink sinkA;
    ClassSink sinkB;
};

} // namespace

TEST_F(ClassMgrTest, EnterMembersAndLeave)
{
    ClassEnter_C2S enterA;
    enterA.seq = 5;
    enterA.str_cid = "123";
    enterA.usr_role = 2;
    enterA.usr_name = u"Zo\u00eb\u4e2d";
    EXPECT_EQ(classA->EnterClass(&enterA), 0);
    // Results arrive through the event loop, so each step pumps events until the sink has what it
    // waits for, for at most five seconds.
    ASSERT_TRUE(processUntil([&] { return sinkA.events.size() == 1; }, 5000));
    EXPECT_EQ(sinkA.events[0], "enter");
    EXPECT_EQ(sinkA.enter.seq, 5u);
    EXPECT_EQ(sinkA.enter.rsp_code, 0);
    // The class was named by the text "123" alone; the answer carries it as a number.
    EXPECT_EQ(sinkA.enter.cid, 123);
    const auto sent = acc.received(0x70001);
    ASSERT_EQ(sent.size(), 1);
    ClientPacketClass::EnterClass_C2S decoded;
    ASSERT_TRUE(decoded.ParseFromArray(sent[0].body.constData(), sent[0].body.size()));
    EXPECT_EQ(decoded.str_cid(), "123");
    EXPECT_EQ(decoded.usr_role(), 2);
    // The UTF-16 name goes out as UTF-8: U+00EB becomes c3 ab and U+4E2D becomes e4 b8 ad.
    EXPECT_EQ(decoded.usr_name(), "Zo\xc3\xab\xe4\xb8\xad");
    EXPECT_EQ(sent[0].seq, 5u);
    EXPECT_EQ(sent[0].uid, 101u);

    ClassEnter_C2S enterB;
    enterB.str_cid = "123";
    enterB.usr_name = u"Bo";
    enterB.usr_role = 1;
    classB->EnterClass(&enterB);
    // A is told of B's entry by a member notice with flag 0; the notice for B's leaving below has
    // flag 1.
    ASSERT_TRUE(processUntil([&] { return sinkA.members.size() == 1; }, 5000));
    EXPECT_EQ(sinkA.members[0].flag, 0);
    EXPECT_EQ(sinkA.members[0].uid, 202);
    EXPECT_EQ(sinkA.members[0].usr_name, u"Bo");
    EXPECT_EQ(sinkA.members[0].usr_role, 1);

    ClassLeave_C2S leaveB;
    leaveB.cid = 123;
    classB->LeaveClass(&leaveB);
    // A's notice and B's own result travel on different connections and may come in either order,
    // so both are awaited.
    ASSERT_TRUE(processUntil([&] { return sinkA.members.size() == 2 && sinkB.events.back() == "leave"; }, 5000));
    EXPECT_EQ(sinkA.members[1].flag, 1);
    EXPECT_EQ(sinkA.members[1].uid, 202);
    // B saw A's entry before its own enter result.
    EXPECT_EQ(sinkB.events, (std::vector<std::string>{"member", "enter", "leave"}));
    EXPECT_EQ(sinkB.leave.cid, 123);

    // A refused enter carries the service's code.
    accProtocol.setEnterRefusal(7);
    classA->EnterClass(&enterA);
    // The fourth event for A: its first enter, two member notices for B, and now the refused
    // enter.
    ASSERT_TRUE(processUntil([&] { return sinkA.events.size() == 4; }, 5000));
    EXPECT_EQ(sinkA.enter.rsp_code, 7);
}

TEST_F(ClassMgrTest, AnEnterWithNothingSetStillGoesOutAndIsAnswered)
{
    // Every field at its default: the message serializes to no bytes at all.
    ClassEnter_C2S empty;
    EXPECT_EQ(classA->EnterClass(&empty), 0);
    ASSERT_TRUE(processUntil([&] { return sinkA.events.size() == 1; }, 5000));
    EXPECT_EQ(sinkA.events[0], "enter");
    EXPECT_EQ(sinkA.enter.cid, 0);
    const auto sent = acc.received(0x70001);
    // An empty body must still make a frame of its own, with the uid of the logged-in user in the
    // header.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_EQ(sent[0].uid, 101u);
}

TEST_F(ClassMgrTest, EveryRequestFieldGoesOutUnderItsOwnName)
{
    // Distinct values, so a field copied into a neighbour's place shows.
    ClassEnter_C2S enter;
    enter.inside_org = 11;
    enter.out_org = 12;
    enter.cid = 13;
    enter.str_cid = "14";
    enter.course_id = 15;
    enter.usr_name = u"N\u00e9";
    enter.avatar = u"\u4e2dA";
    enter.class_play_mode = 16;
    enter.class_type = 17;
    enter.usr_role = 65535; // widened, not sign-extended
    enter.reserved = 19;
    EXPECT_EQ(classA->EnterClass(&enter), 0);
    ClassLeave_C2S leave;
    leave.seq = 8;
    leave.inside_org = 21;
    leave.out_org = 22;
    // This is the cid the service answers for str_cid "14", not the 13 sent beside it.
    leave.cid = 14;
    leave.course_id = 24;
    EXPECT_EQ(classA->LeaveClass(&leave), 0);
    ASSERT_TRUE(processUntil([&] { return sinkA.events.size() == 2; }, 5000));

    const auto enters = acc.received(0x70001);
    ASSERT_EQ(enters.size(), 1);
    ClientPacketClass::EnterClass_C2S e;
    ASSERT_TRUE(e.ParseFromArray(enters[0].body.constData(), enters[0].body.size()));
    EXPECT_EQ(e.inside_org(), 11);
    EXPECT_EQ(e.out_org(), 12);
    EXPECT_EQ(e.cid(), 13);
    EXPECT_EQ(e.str_cid(), "14");
    EXPECT_EQ(e.course_id(), 15);
    EXPECT_EQ(e.usr_name(), "N\xc3\xa9");
    // The literal is split because an A directly behind \xad would be read as another hex digit.
    EXPECT_EQ(e.avatar(), "\xe4\xb8\xad" "A");
    EXPECT_EQ(e.class_play_mode(), 16);
    EXPECT_EQ(e.class_type(), 17);
    EXPECT_EQ(e.usr_role(), 65535);
    EXPECT_EQ(e.reserved(), 19);

    const auto leaves = acc.received(0x70005);
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0].seq, 8u);
    ClientPacketClass::LeaveClass_C2S l;
    ASSERT_TRUE(l.ParseFromArray(leaves[0].body.constData(), leaves[0].body.size()));
    EXPECT_EQ(l.inside_org(), 21);
    EXPECT_EQ(l.out_org(), 22);
    EXPECT_EQ(l.cid(), 14);
    EXPECT_EQ(l.course_id(), 24);
    // Neither field was set on the request, so both must read as zero and not pick up a
    // neighbour's value.
    EXPECT_EQ(l.class_type(), 0);
    EXPECT_EQ(l.reserved(), 0);

    // The results as the service filled them, field for field.
    EXPECT_EQ(sinkA.events, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(sinkA.enter.inside_org, 11);
    EXPECT_EQ(sinkA.enter.out_org, 12);
    // The service answers with str_cid as a number, so 14 comes back and not the 13 of the cid
    // field.
    EXPECT_EQ(sinkA.enter.cid, 14);
    EXPECT_EQ(sinkA.enter.course_id, 15);
    EXPECT_EQ(sinkA.enter.server_time, 1700000000);
    EXPECT_EQ(sinkA.leave.inside_org, 21);
    EXPECT_EQ(sinkA.leave.out_org, 22);
    EXPECT_EQ(sinkA.leave.cid, 14);
    EXPECT_EQ(sinkA.leave.course_id, 24);
}

TEST_F(ClassMgrTest, ReceivedNumbersAreCutToTheirRecordWidths)
{
    // Values wider than the record's 16-bit fields wrap: 65537 arrives as client_type 1, and 70000
    // as usr_role 70000 - 65536 = 4464.
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(9, 1, 5, 4294967295LL, 65537, 70000, "\xe4\xb8\xad"));
    // 65536 is added to the code and the reason, so only 4 and 9 may be left in the record.
    acc.sendRaw(LegacyWhiteboardProtocol::forceLeaveFrame(3, 65536 + 4, 5, 77, 65536 + 9));
    acc.sendRaw(LegacyWhiteboardProtocol::classCloseFrame(4, 5, 6, 65536));
    ASSERT_TRUE(processUntil([&] { return sinkA.events.size() == 3; }, 5000));
    ASSERT_EQ(sinkA.members.size(), 1u);
    const ClassPubMem_S2C &m = sinkA.members[0];
    EXPECT_EQ(m.seq, 9u);
    EXPECT_EQ(m.client_type, 1);
    EXPECT_EQ(m.usr_role, 4464);
    // Held in a signed 32-bit field this uid would read as -1.
    EXPECT_EQ(m.uid, 4294967295LL); // stays positive
    EXPECT_EQ(m.usr_name, u"\u4e2d");
    EXPECT_EQ(sinkA.forced.seq, 3u);
    EXPECT_EQ(sinkA.forced.rsp_code, 4);
    EXPECT_EQ(sinkA.forced.force_uid, 77);
    EXPECT_EQ(sinkA.forced.reason, 9);
    EXPECT_EQ(sinkA.closed.seq, 4u);
    EXPECT_EQ(sinkA.closed.course_id, 6);
    // 65536 has no low 16 bits set, so the cut leaves zero.
    EXPECT_EQ(sinkA.closed.reason, 0);
}

TEST_F(ClassMgrTest, IgnoredIdsAndBrokenBodiesReachNoSink)
{
    const TaskLogTail parseLog("parse_task");
    // The body is a well-formed message, field 1 holding 1, so these frames are dropped for their
    // id and not for their content.
    for (quint32 id : {0x70100u, 0x70102u, 0x7000au, 0x7000bu})
        acc.sendRaw(LegacyWhiteboardServer::frame(id, 0, QByteArray("\x08\x01", 2)));
    // An empty enter result is a valid message: rsp_code 0 and cid 0.
    acc.sendRaw(LegacyWhiteboardServer::frame(0x70001, 0, QByteArray()));
    acc.sendRaw(LegacyWhiteboardServer::frame(0x70001, 0, QByteArray("\x08", 1))); // cut varint
    // A valid enter result in a cipher mode the layer does not know: it cannot be deciphered.
    acc.sendRaw(LegacyWhiteboardServer::frame(0x70001, 0, QByteArray("\x08\x07", 2), 5));
    // Frames of one connection are handled in order, so once this one is reported the earlier ones
    // have had their chance to reach the sink.
    acc.sendRaw(LegacyWhiteboardProtocol::classCloseFrame(1, 1, 1, 1)); // a marker after them
    ASSERT_TRUE(processUntil([&] { return sinkA.events.size() == 2; }, 5000));
    EXPECT_EQ(sinkA.events, (std::vector<std::string>{"enter", "closed"}));
    EXPECT_EQ(sinkA.enter.rsp_code, 0);
    EXPECT_EQ(sinkA.enter.cid, 0);
    const std::string log = parseLog.text();
    // The cut varint causes the first line and the unknown cipher mode the second.
    EXPECT_NE(log.find("parse pb error\n"), std::string::npos);
    EXPECT_NE(log.find("unpacket_body error\n"), std::string::npos);
    // The ignored ids are passed over quietly and are not reported as ids without a handler.
    EXPECT_EQ(log.find("orphan cmd_id = 70100"), std::string::npos);
    EXPECT_EQ(log.find("orphan cmd_id = 7000a"), std::string::npos);
}
