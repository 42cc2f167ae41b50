// Two clients in one room exchange every type a client sends; each side's record is checked
// in one table (the peer relays to the others, to all, to the addressee, or answers).
#include "ProtocolTestSupport.h"

#include <functional>

using namespace tessaly;
using namespace tessalytest;
using qortest::LegacyClassroomServer;

namespace {

// Runs two protocol clients, A and B, against a test classroom server and compares what one sends
// with the message and record that reach a window. The fixture brings both into a room before a
// test body starts, so later waits count from a known state. The first test lets further clients
// join as the room state changes, the second walks a table of sends in a fixed order, and the
// third sends a chat too long for one fragment. The server keeps state between sends, so steps and
// rows depend on those before them.
constexpr std::uint32_t kA = 1001;
constexpr std::uint32_t kB = 1002;

// Holds one server and two joined clients, built anew for each test, so no room state or message
// count passes from one test to the next. A failed ASSERT in SetUp keeps the test body from
// running.
class ProtocolExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useProgramDataFolder();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        // The size is above 32 bits on purpose: 5000000000 is 1 * 4294967296 + 705032704, so a
        // record that lost its high word would fail the 826 row. The literal is a double because
        // the number does not fit an int.
        const QJsonObject files{{"action", "files"},
                                {"files", QJsonArray{QJsonObject{{"id", 77}, {"size", 5000000000.0},
                                                                 {"md5", "12ab0000000000000000000000000000"},
                                                                 {"owner", int(kA)}, {"name", "课件.pptx"}}}}};
        ASSERT_TRUE(server_.control(files).value("ok").toBool());
        // A has to be in the room before B links, as the wait for a presence message at A below
        // depends on that order. That message stays counted, which is why the end of the table
        // test waits for a second one.
        linkClient(a_, kA, server_.gatePort());
        ASSERT_TRUE(a_.waitCount(WM_USER_JOINROOM_RESULT, 1));
        linkClient(b_, kB, server_.gatePort());
        ASSERT_TRUE(b_.waitCount(WM_USER_JOINROOM_RESULT, 1));
        // A learns that B joined.
        ASSERT_TRUE(a_.waitCount(WM_USER_PRESENCE, 1));
    }

    // Members are destroyed in reverse order, so both clients go before the server they are linked
    // to.
    LegacyClassroomServer server_;
    Client a_;
    Client b_;
};

// Joins two 32-bit halves into one id or size. The high half is widened before the shift, since
// shifting a 32-bit value by 32 is undefined; low 0x55667788 with high 0x11 gives 0x1155667788.
std::uint64_t join64(std::uint32_t low, std::uint32_t high)
{
    return (std::uint64_t(high) << 32) | low;
}

// Each step may change the room's state through A, then lets a new client join and reads the state
// from its join result. The steps build on each other: the last one expects 4 because the step
// before it set 4, and the step for room 5002 expects 4 while room 5001 stands at 2.
TEST_F(ProtocolExchangeTest, AJoinIsToldTheStateTheRoomsLastRecordSet)
{
    // Not begun when its members entered; A runs the class, B sees each record arrive.
    ASSERT_TRUE(server_.control({{"action", "join"}, {"roomState", 4}}).value("ok").toBool());
    const struct
    {
        const char *name;
        int sent; // the state A's room record carries; -1: none sent
        std::uint32_t room;
        // The state that the join result must carry for a client entering the room of this step.
        int told;
    } steps[] = {
        {"before any record", -1, 5001, 4},
        {"the teacher begins the class", 2, 5001, 2},
        {"another room has not begun", -1, 5002, 4},
        {"the assistant begins it", 5, 5001, 5},
        {"it ends", 4, 5001, 4},
        {"a state the client does not know keeps the room's", 9, 5001, 4},
    };
    // Goes up with each joiner, so the six late clients use ids 2001 to 2006 and never share one
    // with A, B or each other.
    std::uint32_t late = 2001;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.sent >= 0) {
            // Taken before the send, so the wait below ends on this step's record and not on one
            // from an earlier step.
            const int seen = b_.window.count(WM_USER_ROOM_STATE);
            RoomInfo room;
            room.roomId = 5001;
            room.roomState = std::uint32_t(step.sent);
            ASSERT_TRUE(a_.protocol.sendType811(room));
            // Once B has the record, the server has relayed it, so the joiner below enters after
            // the change and not in a race with it.
            ASSERT_TRUE(b_.waitCount(WM_USER_ROOM_STATE, seen + 1));
        }
        // Lives for one step. Its window owns the join record read below, so the client must stay
        // alive until the last check.
        Client joiner;
        linkClient(joiner, late++, server_.gatePort(), L"3.2.1.7", step.room);
        ASSERT_TRUE(joiner.waitCount(WM_USER_JOINROOM_RESULT, 1));
        const MSG *joined = joiner.last(WM_USER_JOINROOM_RESULT);
        // Checked with ASSERT because the next line reads through lParam, which is done just for a
        // join that reports 1.
        ASSERT_EQ(joined->wParam, 1u);
        EXPECT_EQ(int(reinterpret_cast<const std::uint8_t *>(joined->lParam)[22]), step.told);
    }
}

// Sends the table's rows from A one after the other and checks the resulting message at B, or at A
// where the server answers the sender. Before the table it checks the presence record that B's
// joining left at A; after it, that nothing was echoed or doubled, and that B's leaving is
// reported.
TEST_F(ProtocolExchangeTest, EverySendableTypeReachesThePeerAsItsRecord)
{
    const auto *joined = a_.lastRecord<PresenceRecord>(WM_USER_PRESENCE);
    EXPECT_EQ(a_.last(WM_USER_PRESENCE)->wParam, 805u);
    EXPECT_EQ(joined->joined, 1);
    EXPECT_EQ(joined->user.userId, kB);
    EXPECT_EQ(joined->user.screenName, CString(L"学生1002"));
    EXPECT_EQ(joined->user.userName, CString(L"user1002"));

    // Describes B but is sent by A, so the 810 and 836 rows can tell the user in the payload from
    // the sender in the header.
    UserInfo speaker;
    speaker.userId = kB;
    speaker.serverId = 21;
    speaker.role = 2;
    speaker.userName = L"user1002";
    speaker.screenName = L"学生1002";
    RoomInfo room;
    room.roomId = 5001;
    room.roomState = 2;
    room.actFlags = 0x1234;
    // The raw bytes have the packed layout of LiveWbRecord, low byte first: page 3, state 1. The
    // next array is a LiveDocRecord in the same way, with page 2, id 0x1122334455667788 and state
    // 1, and the two camera bytes read as 0x0201.
    const std::uint8_t wb[3] = {3, 0, 1};
    const std::uint8_t doc[11] = {2, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 1};
    const std::uint8_t camera[2] = {1, 2};
    std::uint8_t live[17];
    // Values 1 to 17 make every position different, so checking the first and last byte also shows
    // a shifted or shortened copy.
    for (int i = 0; i < 17; ++i)
        live[i] = std::uint8_t(i + 1);
    const std::uint8_t quiz[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    const std::uint8_t signin[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    FontInfo font;
    font.bold = true;
    font.size = 14;
    font.colour = 0x00FF00;
    font.family = L"SimSun";
    const NotationHead strokeHead{0x12, 9999}; // a claimed owner the record must not keep
    const NotationPlace place{2, 7, 0};
    const StrokeStyle style{1, 800, 600};
    // x is the low and y the high half: the first point is x 32, y 16. The second has 0xFFF0 as
    // its y, with the top bit set, so all 16 bits of it must survive the trip.
    const std::vector<std::uint32_t> points{0x00100020u, 0xFFF00030u};
    TextStyle textStyle;
    textStyle.box[0] = 10;
    textStyle.box[2] = 200;

    // One send and what it must cause. atB and atA name the message awaited at each window, and 0
    // means that the row waits for none there.
    struct Row
    {
        const char *name;
        std::function<bool()> send;
        UINT atB;   // 0: nothing
        UINT atA;   // 0: nothing
        std::function<void(const MSG &)> check; // on B's message (A's when B gets none)
    };
    // The order of the rows matters. The 819 row expects the pen, stroke and text that earlier
    // rows left at the server, and the quiz is started and answered before its results are asked
    // for. The lambdas hold references to the locals above, so the table must not outlive this
    // function.
    const Row rows[] = {
        {"810 role change to all", [&] { return a_.protocol.changeRole(&speaker); }, WM_USER_ROLE_CHANGED,
         WM_USER_ROLE_CHANGED,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const RoleChangeRecord *>(m.lParam);
             EXPECT_EQ(r->user.userId, kB);
             EXPECT_EQ(r->user.role, 2);
             EXPECT_EQ(r->user.userName, CString(L"user1002"));
             EXPECT_EQ(r->user.screenName, CString(L"学生1002"));
             // The user in the record is B while the sender is A: one is the member whose role
             // changes, the other the client that asked for it.
             EXPECT_EQ(r->sender, kA);
         }},
        {"811 room state", [&] { return a_.protocol.sendType811(room); }, WM_USER_ROOM_STATE, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const RoomStateRecord *>(m.lParam);
             EXPECT_EQ(r->roomState, 2);
             EXPECT_EQ(r->actFlags, 0x1234);
             // The block starts with the room id, low byte first: 5001 is 0x1389, so its first
             // byte is 0x89.
             EXPECT_EQ(r->roomBlock[0], 0x89);
         }},
        {"812 member right", [&] { return a_.protocol.sendType812(kB, 0x7FFF); }, WM_USER_MEMBER_RIGHT, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const MemberRightRecord *>(m.lParam);
             EXPECT_EQ(r->userId, kB);
             EXPECT_EQ(r->value, 0x7FFF);
         }},
        {"820 live whiteboard", [&] { return a_.protocol.sendLiveWb(wb); }, WM_USER_LIVE_WB, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const LiveWbRecord *>(m.lParam);
             EXPECT_EQ(r->page, 3);
             EXPECT_EQ(r->state, 1);
         }},
        {"821 live document", [&] { return a_.protocol.sendLiveDoc(doc); }, WM_USER_LIVE_DOC, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const LiveDocRecord *>(m.lParam);
             EXPECT_EQ(r->page, 2);
             EXPECT_EQ(r->documentId, 0x1122334455667788u);
             EXPECT_EQ(r->state, 1);
         }},
        {"822 camera", [&] { return a_.protocol.sendType822(camera); }, WM_USER_LIVE_CAMERA, 0,
         [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const LiveCameraRecord *>(m.lParam)->value, 0x0201); }},
        {"823 screen share", [&] { return a_.protocol.sendType823(true); }, WM_USER_SCREEN_SHARE, 0,
         [](const MSG &m) {
             // No record is attached here: wParam is the sender's id and lParam the flag itself,
             // so it must not be read as a pointer.
             EXPECT_EQ(m.wParam, kA);
             EXPECT_EQ(m.lParam, 1);
         }},
        {"824 kick-out to B", [&] { return a_.protocol.sendType824(kB); }, WM_USER_KICKED_OFF, 0,
         [](const MSG &m) { EXPECT_EQ(m.wParam, kA) << "the sender, for the window's check"; }},
        {"828 living state", [&] { return a_.protocol.sendLivingState(live); }, WM_USER_LIVING_STATE, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const LivingStateRecord *>(m.lParam);
             EXPECT_EQ(r->bytes[0], 1);
             EXPECT_EQ(r->bytes[16], 17);
         }},
        {"831 extend time to all", [&] { return a_.protocol.sendType831(600); }, WM_USER_EXTEND_TIME,
         WM_USER_EXTEND_TIME, [](const MSG &m) { EXPECT_EQ(m.lParam, 4200); }},
        {"835 document close to all", [&] { return a_.protocol.sendType835(0x55667788, 0x11, 77); }, WM_USER_DOC_REMOVE,
         WM_USER_DOC_REMOVE,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const DocRemoveRecord *>(m.lParam);
             // The id went out as two halves, low first, and must come back as the single value
             // 0x1155667788.
             EXPECT_EQ(r->documentId, join64(0x55667788, 0x11));
             EXPECT_EQ(r->argument, 77);
         }},
        {"836 gift", [&] { return a_.protocol.sendType836(speaker, 5, 3); },
         WM_USER_GIFT, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const GiftRecord *>(m.lParam);
             EXPECT_EQ(r->user.userId, kA) << "the sender is the link's user";
             // The names come from the UserInfo that was passed in, although its id, B's, was
             // replaced by A's.
             EXPECT_EQ(r->user.userName, CString(L"user1002"));
             EXPECT_EQ(r->giftId, 5);
             EXPECT_EQ(r->count, 3);
         }},
        {"839 media file", [&] { return a_.protocol.sendType839(true); }, WM_USER_LIVE_MEDIA_FILE, 0,
         [](const MSG &m) { EXPECT_EQ(m.lParam, 1); }},
        {"840 whiteboard close to all", [&] { return a_.protocol.sendType840(9); }, WM_USER_DOC_SELECT, WM_USER_DOC_SELECT,
         [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const DocSelectRecord *>(m.lParam)->documentId, 9u); }},
        {"818 pen record", [&] { return a_.protocol.sendForwardMsg12(kA, 1, 44, 0x0302, 1); }, WM_USER_NOTATION, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const NotationItem *>(m.lParam);
             EXPECT_EQ(r->shape(), 1);
             EXPECT_EQ(r->head.owner, kA);
             // Colour and size were passed together as 0x0302: the low byte 2 is the colour, the
             // high byte 3 the size.
             EXPECT_EQ(r->pointer.colour, 2);
             EXPECT_EQ(r->pointer.size, 3);
             EXPECT_EQ(r->pointer.mode, 1);
             EXPECT_EQ(r->pointer.itemId, 44u);
         }},
        {"818 operation record", [&] { return a_.protocol.sendForwardMsg19(kA, 0x23, 0x1122334455u, 66, 3); },
         WM_USER_FORWARD, 0,
         [](const MSG &m) {
             // Here wParam is a pointer as well, so this message carries two records, both owned
             // by the window.
             const auto *head = reinterpret_cast<const ForwardHead *>(m.wParam);
             const auto *body = reinterpret_cast<const ForwardBody *>(m.lParam);
             EXPECT_EQ(head->kind, 0x23);
             EXPECT_EQ(head->sender, kA);
             EXPECT_EQ(body->page, 3);
             EXPECT_EQ(body->objectId, 66u);
             EXPECT_EQ(body->documentId, 0x1122334455u);
         }},
        {"818 stroke", [&] { return a_.protocol.sendStroke(strokeHead, place, style, points, 5); }, WM_USER_NOTATION, 0,
         [&](const MSG &m) {
             const auto *r = reinterpret_cast<const NotationItem *>(m.lParam);
             // Kind 0x12 splits into action 1 in the high four bits and shape 2 in the low four,
             // so the stroke body and points are the parts that count.
             EXPECT_EQ(r->shape(), 2);
             EXPECT_EQ(r->head.owner, kA) << "not the owner the payload claims";
             EXPECT_EQ(r->stroke.place.page, 2);
             EXPECT_EQ(r->stroke.place.itemId, 7u);
             EXPECT_EQ(r->stroke.style.zoneWidth, 800);
             EXPECT_EQ(r->points, points);
             // The last argument of sendStroke travels in the message header, not in the stroke's
             // own bytes; 0xFFFF is what the field holds when nothing sets it.
             EXPECT_EQ(r->argument, 5);
         }},
        {"818 text", [&] { return a_.protocol.sendForwardText({0x14, kA}, place, textStyle, L"你好 text"); },
         WM_USER_NOTATION, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const NotationItem *>(m.lParam);
             EXPECT_EQ(r->shape(), 4);
             // box[0] and box[2] were set to different values, 10 and 200, so a box read at a
             // wrong offset would be noticed.
             EXPECT_EQ(r->text.style.box[2], 200);
             EXPECT_EQ(r->textValue, CString(L"你好 text"));
         }},
        {"808 chat", [&] { return a_.protocol.sendChatMessage(CGlobalContext::instance()->userInfo(), font, L"hello 你好"); },
         WM_USER_CHAT_MESSAGE, 0,
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const ChatRecord *>(m.lParam);
             EXPECT_EQ(r->kind, 1);
             EXPECT_EQ(r->sender.userId, kA);
             EXPECT_EQ(r->text, CString(L"hello 你好"));
             EXPECT_TRUE(r->font.bold);
             EXPECT_FALSE(r->font.italic);
             EXPECT_EQ(r->font.size, 14);
             EXPECT_EQ(r->font.colour, 0x00FF00u);
             EXPECT_EQ(r->font.family, CString(L"SimSun"));
         }},
        {"841 quiz", [&] { return a_.protocol.sendPoll(quiz); }, WM_USER_POLL_START, 0,
         [&](const MSG &m) {
             const auto *r = reinterpret_cast<const PollRecord *>(m.lParam);
             // All 12 bytes are compared, the u64 and the u32 behind it, as the quiz must come
             // back unchanged in later messages.
             EXPECT_EQ(std::memcmp(r->id, quiz, 12), 0);
             EXPECT_EQ(r->sender, kA);
         }},
        {"842 answer", [&] { return a_.protocol.sendAnswerPoll(quiz); }, WM_USER_POLL_ANSWER, 0,
         [](const MSG &m) { EXPECT_EQ(m.wParam, kA); }},
        {"844 quiz results", [&] { return a_.protocol.sendStopPoll(quiz, 0); }, WM_USER_POLL_RESULT, 0,
         [&](const MSG &m) {
             // A last argument of 0 asks for the results, and the next row's 1 closes the quiz,
             // which arrives as a different message. The single answer expected here follows the
             // 842 row, so that row has to stay in front.
             const auto *r = reinterpret_cast<const PollResultRecord *>(m.lParam);
             EXPECT_EQ(m.wParam, 100u);
             EXPECT_EQ(r->total, 1);
             EXPECT_EQ(r->answered, 1);
             EXPECT_EQ(r->counters.size(), 4u);
             EXPECT_EQ(std::memcmp(r->poll.id, quiz, 12), 0);
         }},
        {"844 quiz closed", [&] { return a_.protocol.sendStopPoll(quiz, 1); }, WM_USER_POLL_STOP, 0, [](const MSG &) {}},
        {"845 sign-in", [&] { return a_.protocol.sendSignin(signin); }, WM_USER_SIGNIN_START, 0,
         [&](const MSG &m) { EXPECT_EQ(std::memcmp(reinterpret_cast<const SigninRecord *>(m.lParam)->id, signin, 9), 0); }},
        {"846 sign-in reply", [&] { return a_.protocol.sendReplySignin(signin); }, WM_USER_SIGNIN_REPLY, 0,
         [](const MSG &m) { EXPECT_EQ(m.wParam, kA); }},
        {"847 sign-in ended", [&] { return a_.protocol.sendStopSignin(signin, 0); }, WM_USER_SIGNIN_STOP, 0,
         [](const MSG &m) {
             EXPECT_EQ(m.wParam, kA);
             EXPECT_EQ(reinterpret_cast<const SigninRecord *>(m.lParam)->sender, kA);
         }},
        {"847 sign-in closed", [&] { return a_.protocol.sendStopSignin(signin, 1); }, WM_USER_SIGNIN_CANCEL, 0,
         [](const MSG &) {}},
        {"804 members", [&] { return a_.protocol.queryMembers(); }, 0, WM_USER_MEMBER_LIST,
         [](const MSG &m) {
             EXPECT_EQ(m.wParam, 1u);
             const auto *users = reinterpret_cast<const std::vector<UserInfo> *>(m.lParam);
             // ASSERT guards the index below. Inside a lambda it leaves just the lambda, so the
             // rows that follow still run.
             ASSERT_EQ(users->size(), 2u);
             EXPECT_EQ((*users)[1].userId, kB);
             EXPECT_EQ((*users)[1].screenName, CString(L"学生1002"));
         }},
        {"833 attendance", [&] { return a_.protocol.sendType833(); }, 0, WM_USER_MEMBER_LIST,
         [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const std::vector<UserInfo> *>(m.lParam)->size(), 2u); }},
        {"819 notations", [&] { return a_.protocol.sendType819(); }, 0, WM_USER_NOTATION_LIST,
         [&](const MSG &m) {
             const auto *items = reinterpret_cast<const std::vector<NotationItem> *>(m.lParam);
             // The list keeps the order in which the items were sent, and the 818 operation
             // record, sent between pen and stroke, is not one of its items. ASSERT protects the
             // indexing that follows.
             ASSERT_EQ(items->size(), 3u) << "pen, stroke and text kept by the server";
             EXPECT_EQ((*items)[0].shape(), 1);
             EXPECT_EQ((*items)[1].points, points);
             EXPECT_EQ((*items)[2].textValue, CString(L"你好 text"));
         }},
        {"826 files", [&] { return a_.protocol.queryFileDownloadData(); }, 0, WM_USER_FILE_LIST,
         [](const MSG &m) {
             const auto *files = reinterpret_cast<const std::vector<FileRecord> *>(m.lParam);
             ASSERT_EQ(files->size(), 1u);
             EXPECT_EQ((*files)[0].fileId, 77u);
             // Low and high words are joined again; the low word by itself would give 705032704.
             EXPECT_EQ(join64((*files)[0].sizeLow, (*files)[0].sizeHigh), 5000000000u);
             EXPECT_EQ((*files)[0].md5, CString(L"12ab0000000000000000000000000000")) << "as the file's MD5 is written";
             EXPECT_EQ((*files)[0].name, CString(L"课件.pptx"));
             EXPECT_EQ((*files)[0].ownerId, kA);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Counts are taken before the send because several rows share a message id: 804 and 833
        // both answer with a member list, and pen, stroke and text all arrive as notations.
        // Waiting for one more than before ties the wait to this row.
        const int beforeA = row.atA ? a_.window.count(row.atA) : 0;
        const int beforeB = row.atB ? b_.window.count(row.atB) : 0;
        // A refused send or a missing message ends the whole test, since later rows rely on what
        // this one left at the server.
        ASSERT_TRUE(row.send());
        if (row.atB) {
            ASSERT_TRUE(b_.waitCount(row.atB, beforeB + 1));
            row.check(*b_.last(row.atB));
        }
        if (row.atA) {
            ASSERT_TRUE(a_.waitCount(row.atA, beforeA + 1));
            // When both windows get the message, its content is checked at B and its arrival alone
            // at A.
            if (!row.atB)
                row.check(*a_.last(row.atA));
        }
    }
    // Nothing was posted twice; what A sent was not echoed to A except where the table says.
    QCoreApplication::processEvents();
    EXPECT_EQ(a_.window.count(WM_USER_CHAT_MESSAGE), 0);
    EXPECT_EQ(a_.window.count(WM_USER_NOTATION), 0);
    // Pen, stroke and text make three; the operation record came as WM_USER_FORWARD and is not
    // counted here.
    EXPECT_EQ(b_.window.count(WM_USER_NOTATION), 3);

    // B leaves: A sees 806 with B's id.
    b_.protocol.stop();
    // The first presence message is B's joining, which SetUp waited for, so the second is B's
    // leaving.
    ASSERT_TRUE(a_.waitCount(WM_USER_PRESENCE, 2));
    EXPECT_EQ(a_.last(WM_USER_PRESENCE)->wParam, 806u);
    EXPECT_EQ(a_.lastRecord<PresenceRecord>(WM_USER_PRESENCE)->user.userId, kB);
}

// Sends a chat longer than two fragment payloads and checks it at both ends of the path: the text
// as B receives it, and the length that the server recorded after putting the fragments together.
TEST_F(ProtocolExchangeTest, LongMessagesTravelInFragmentsAndComeBackWhole)
{
    // 3000 characters of chat: three fragments each way.
    const std::wstring text(3000, L'字');
    ASSERT_TRUE(a_.protocol.sendChatMessage(CGlobalContext::instance()->userInfo(), FontInfo(), text));
    ASSERT_TRUE(b_.waitCount(WM_USER_CHAT_MESSAGE, 1));
    // Comparing the whole text would show a lost, repeated or swapped fragment by its length, and
    // a character cut at a fragment border by its content.
    EXPECT_EQ(b_.lastRecord<ChatRecord>(WM_USER_CHAT_MESSAGE)->text, CString(text));
    const QJsonArray events = server_.state().value("events").toArray();
    // More than two full payloads cannot fit into two fragments, so this proves that at least
    // three were needed. The last event is taken to be the chat, as the test sends nothing after
    // it.
    EXPECT_GT(events.last().toObject().value("length").toInt(), 2 * kMaxFragmentPayload)
        << "the server reassembled what the client cut";
}

} // namespace
