// Frames written byte by byte into a linked client's connection: split, merged, fragmented out
// of order, repeated, and malformed in every way the dispatcher checks. Each case is judged after
// a marker frame (817) has come through: the expected post or none, and one clear log line.
#include "ProtocolTestSupport.h"

#include <functional>

using namespace tessaly;
using namespace tessalytest;
using qortest::LegacyClassroomServer;

namespace {

// Builds protocol frames by hand and has the classroom server write them into the connection of a
// linked client, then compares what the client posted to its window and logged. The large test
// drives a table of cases over one link, and smaller tests cover fixed sizes, a half-received
// member list and an oversized frame. Each case ends with a marker frame, so a missing post can be
// told from a late one. A last test covers the string encoding with no link. kOwn is the linked
// user's id; frames that keep the default sender arrive as user 42.
constexpr std::uint32_t kOwn = 1001;

// Puts the text last, after 35 bytes made up of three fixed bytes, two names, eight zero bytes,
// the font family and the text's own two-byte count. The text alone therefore decides how many
// fragments a chat needs.
QByteArray chatPayload(const QString &text)
{
    // The explicit length of 3 is needed because the literal holds a zero byte; built from the
    // bare pointer, the array would end after its first byte.
    return QByteArray("\x01\x00\x01", 3) + protoString("peer") + protoString("同学") + QByteArray(4, '\0') + le(std::uint32_t(0))
           + protoString("SimSun") + protoString(text);
}

// The message cut into frames of 1360 bytes; `count` overrides the fragments field.
std::vector<QByteArray> fragmentsOf(std::uint16_t type, const QByteArray &payload, std::uint16_t sequence, int count = -1)
{
    std::vector<QByteArray> out;
    // Rounds up. 1300 characters of three UTF-8 bytes make 3900 + 35 = 3935 bytes, and (3935 +
    // 1359) / 1360 gives 3 frames; 500 characters make 1535 bytes and 2 frames. An empty payload
    // gives no frame at all.
    const int n = (payload.size() + kMaxFragmentPayload - 1) / kMaxFragmentPayload;
    for (int i = 0; i < n; ++i) {
        FrameFields f;
        f.type = type;
        f.sequence = sequence;
        // Fragment numbers start at 1, so the last one equals the count.
        f.fragment = std::uint8_t(i + 1);
        f.fragments = std::uint8_t(count < 0 ? n : count);
        // mid() stops at the end of the payload, so the last piece is just shorter: 1215 bytes of
        // the 3935.
        out.push_back(frame(f, payload.mid(i * kMaxFragmentPayload, kMaxFragmentPayload)));
    }
    return out;
}

// Fixture with one server and one client that has already joined the room. Tests inject bytes,
// call marker() to wait until they are handled, and then look at the window's messages and the
// log. Partly received messages and posted messages outlive a single injection, so tests compare
// against a count taken beforehand and give their fragmented messages separate sequence numbers.
class ProtocolFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useProgramDataFolder();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        linkClient(client_, kOwn, server_.gatePort());
        // The join result has to be in before a test starts; otherwise it could arrive after a
        // test has noted its message count and be taken for the answer to an injected frame. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(client_.waitCount(WM_USER_JOINROOM_RESULT, 1));
    }
    // Hands the bytes to the server as hex text, since the control call takes JSON, and the server
    // writes them to the connection of kOwn. A failed assertion leaves this helper only, not the
    // test that called it.
    void inject(const QByteArray &bytes)
    {
        ASSERT_TRUE(server_.control({{"action", "inject"}, {"user", int(kOwn)}, {"hex", QString::fromLatin1(bytes.toHex())}})
                        .value("ok")
                        .toBool());
    }
    // Sends the marker and waits until it is posted: everything injected before has been handled.
    void marker()
    {
        // Markers add up over a test, so the wait is for one more than there were before this one
        // was sent.
        const int before = client_.window.count(WM_USER_SAME_NAME_LOGIN);
        inject(frame({817}));
        ASSERT_TRUE(client_.waitCount(WM_USER_SAME_NAME_LOGIN, before + 1));
    }

    // Declared before the client so that it is destroyed after it: the client is torn down while
    // its server still exists.
    LegacyClassroomServer server_;
    Client client_;
};

// Runs the whole table over one connection, so a case also shows that the malformed input before
// it did no harm to the link or to later messages. A case expecting a post checks the last message
// posted; a case expecting none requires that nothing but the marker came through.
TEST_F(ProtocolFramesTest, EachInjectedCaseGivesItsPostOrNoneAndItsLogLine)
{
    // 44 bytes, a header of 40 and one 32-bit number. The split case cuts it at 20, inside the
    // header, so the client has to keep half a header until the next receive.
    const QByteArray countdown = frame({816}, le(std::uint32_t(1234)));
    const QByteArray longChat = chatPayload(QString(1300, QChar(0x5B57))); // three fragments
    std::vector<QByteArray> outOfOrder = fragmentsOf(808, longChat, 9);
    // Gives the arrival order 2, 1, 3. The text comes out right only if the pieces are put
    // together by fragment number.
    std::swap(outOfOrder[0], outOfOrder[1]);
    const std::vector<QByteArray> twoParts = fragmentsOf(808, chatPayload(QString(500, QChar(0x6587))), 10);
    // Two messages of one sender, told apart by their sequence numbers only; the second stays open.
    const std::vector<QByteArray> first = fragmentsOf(808, longChat, 13);
    // Another character than in the first message, so a piece joined to the wrong message would
    // show in the text compared at the end.
    const std::vector<QByteArray> second = fragmentsOf(808, chatPayload(QString(1300, QChar(0x6587))), 14);
    // The third fragment of the second message is left out, so exactly one of the two can complete
    // and one post is expected.
    const std::vector<QByteArray> interleaved = {first[0], second[0], first[1], second[1], first[2]};
    FrameFields zero{808};
    zero.fragments = 0;
    FrameFields past{808};
    past.fragment = 3;
    past.fragments = 2;
    FrameFields firstOfTwo{808};
    firstOfTwo.sequence = 11;
    firstOfTwo.fragments = 2;
    // Copied from firstOfTwo to keep its sequence number 11: both frames must belong to one
    // message for their counts of 2 and 3 to be compared.
    FrameFields secondOfThree = firstOfTwo;
    secondOfThree.fragment = 2;
    secondOfThree.fragments = 3;
    // 49 full fragments make 66640 bytes, the smallest number of full ones above the limit of
    // 65535; 48 make 65280 and would still fit.
    std::vector<QByteArray> huge = fragmentsOf(808, QByteArray(49 * kMaxFragmentPayload, 'x'), 12);
    std::vector<QByteArray> manyOpen;
    // One more than the 64 messages that may be open, each with its own sequence number and one of
    // two fragments sent. That is one message too many, so the log line is expected once.
    for (int i = 0; i < 65; ++i) {
        FrameFields f{808};
        f.sequence = std::uint16_t(100 + i);
        f.fragments = 2;
        manyOpen.push_back(frame(f, "x"));
    }
    // The fixed part of a file record, 8 + 8 + 16 + 4 = 36 bytes, with file id 5 and owner id 7. A
    // counted name follows it. The single record that claims a name of 9 bytes and brings 2 is 36
    // + 2 + 2 = 40 bytes long, the nlen in its log line.
    const QByteArray fileHead = le(std::uint64_t(5)) + le(std::uint64_t(10)) + QByteArray(16, '\x01') + le(std::uint32_t(7));
    // The first record takes 36 + 7 = 43 bytes. The second claims a name of 50 bytes but has one,
    // which brings the total to 82; these are the two numbers in the expected log line.
    const QByteArray twoFiles = fileHead + protoString("a.ppt") + fileHead + le(std::uint16_t(50)) + "b";
    FrameFields members{804};
    members.result = -1;
    // Sent under the client's own id. A closing notice that comes back to the user who sent it
    // must not be posted again.
    FrameFields ownStop{844};
    ownStop.sender = kOwn;
    ownStop.argument = 1;
    FrameFields ownSigninStop{847};
    ownSigninStop.sender = kOwn;
    ownSigninStop.argument = 1;
    // Result 1 with an empty payload: the list was granted and has nobody in it, which must stay
    // distinct from the refusal with result -1.
    FrameFields noMembers{804};
    noMembers.result = 1;
    // Twelve filler bytes that open a quiz result; the total and then the number of answers
    // follow. The cases for short records reuse it cut to 11, 4 and 8 bytes.
    const QByteArray quiz(12, '\x05');
    // Four different values, so that the swap within each pair can be seen: 1, 2, 3, 4 must be
    // read as 2, 1, 4, 3.
    const QByteArray fourWords = le(std::uint32_t(1)) + le(std::uint32_t(2)) + le(std::uint32_t(3)) + le(std::uint32_t(4));
    // A signed byte, the question text, the number of options, and for each option one byte and
    // its text. Dropping the last byte removes the "B" but leaves its count of 1, so the second
    // option is cut inside its text.
    const QByteArray question = fourWords + QByteArray("\xFE", 1) + protoString("几点?") + le(std::uint16_t(2))
                                + QByteArray("\x01", 1) + protoString("A") + QByteArray("\x00", 1) + protoString("B");
    // 24 bytes, the last four being the zone's width and height, which left(20) takes off so that
    // zeros can replace them. The low half of the kind byte is the shape, here 2. In a list a
    // point count follows: five points announced and one sent after a 12-byte pointer give 12 + 24
    // + 2 + 4 = 42 bytes, and the stroke is cut short at 12.
    const QByteArray strokeHead = QByteArray("\x12", 1) + le(std::uint32_t(9)) + le(std::uint16_t(3)) + le(std::uint32_t(21))
                                  + le(std::uint64_t(0x55)) + QByteArray("\x01", 1) + le(std::uint16_t(800)) + le(std::uint16_t(600));
    FrameFields strokeFields{818};
    strokeFields.argument = 6;
    // The second field is the header's result. A removal is posted for -1991, while 0 means
    // refused and posts nothing.
    FrameFields removed{835, -1991};
    FrameFields refusedRemove{835, 0};
    FrameFields converted{830, 3};
    FrameFields ownRight{812};
    ownRight.sender = kOwn;

    struct Case
    {
        const char *name;
        std::vector<QByteArray> injects;
        UINT post;      // 0: none expected
        QString line;   // expected once in the log; empty: none checked
        // Runs on the last message posted; left empty where the type of the post says enough.
        std::function<void(const MSG &)> check;
    };
    const std::vector<Case> cases = {
        {"frame split across two receives", {countdown.left(20), countdown.mid(20)}, WM_USER_CLASS_COUNTDOWN, {},
         [](const MSG &m) { EXPECT_EQ(*reinterpret_cast<const std::uint32_t *>(m.lParam), 1234u); }},
        {"two frames in one receive", {countdown + frame({823}, QByteArray(1, '\x01'))}, WM_USER_SCREEN_SHARE, {},
         [](const MSG &m) {
             // The sender comes from the header and the 1 from the payload byte. The countdown in
             // front posts a message of its own, so this is the second of two.
             EXPECT_EQ(m.wParam, 42u);
             EXPECT_EQ(m.lParam, 1);
         }},
        {"fragments 2, 1, 3", outOfOrder, WM_USER_CHAT_MESSAGE, {},
         [](const MSG &m) {
             EXPECT_EQ(reinterpret_cast<const ChatRecord *>(m.lParam)->text, CString(QString(1300, QChar(0x5B57))));
         }},
        {"a repeated fragment replaces its copy", {twoParts[0], twoParts[0], twoParts[1]}, WM_USER_CHAT_MESSAGE,
         "type = 808, cupack = 1, totalpack = 2",
         [](const MSG &m) {
             // Had the repeated fragment been appended or counted as a new one, the text would be
             // wrong or the message would have completed before its second half came.
             EXPECT_EQ(reinterpret_cast<const ChatRecord *>(m.lParam)->text, CString(QString(500, QChar(0x6587))));
         }},
        {"fragment count 0", {frame(zero, "x")}, 0, "fragment 1 of 0 dropped with its message", {}},
        {"fragment past the count", {frame(past, "x")}, 0, "fragment 3 of 2 dropped with its message", {}},
        {"disagreeing counts", {frame(firstOfTwo, "x"), frame(secondOfThree, "y")}, 0, "fragment counts 2 and 3 disagree", {}},
        {"a message above 65535 bytes", huge, 0, "message above 65535 bytes dropped, type=808", {}},
        {"more than 64 open messages", manyOpen, 0, "too many open messages, the oldest dropped", {}},
        {"unknown type", {frame({899}, "abc")}, 0, "unknown message type(899), datalen=3", {}},
        {"strings past the payload", {frame({808}, QByteArray("\x01\x00\x01\xC8\x00peer", 9))}, 0,
         "malformed, dropped, type=808, len=9", {}},
        {"member list refused", {frame(members)}, WM_USER_MEMBER_LIST, {},
         [](const MSG &m) {
             // A refusal is still posted: wParam is 0 and lParam carries the header's result in
             // place of a list.
             EXPECT_EQ(m.wParam, 0u);
             EXPECT_EQ(int(m.lParam), -1);
         }},
        {"gift ending after the user name", {frame({836}, le(std::uint16_t(1)) + le(std::uint16_t(9)) + QByteArray("\x03\x00\x01", 3) + protoString("name"))},
         WM_USER_GIFT, {},
         [](const MSG &m) {
             // The payload may stop between two fields, and those not sent stay empty or zero. The
             // next case stops inside the name, 2 + 2 + 3 + 4 = 11 bytes, and the whole message is
             // dropped.
             const auto *r = reinterpret_cast<const GiftRecord *>(m.lParam);
             EXPECT_EQ(r->user.userName, CString(L"name"));
             EXPECT_TRUE(r->user.screenName.IsEmpty());
             EXPECT_EQ(r->giftId, 0);
             EXPECT_EQ(r->user.userId, 42u);
         }},
        {"gift cut inside a field", {frame({836}, le(std::uint16_t(1)) + le(std::uint16_t(9)) + QByteArray("\x03\x00\x01", 3) + protoString("name").left(4))},
         0, "parse Gift message failed, data len=11", {}},
        {"quiz results 2 of 3", {frame({844}, quiz + le(std::uint16_t(3)) + le(std::uint16_t(2)) + le(std::uint16_t(2)))},
         WM_USER_POLL_RESULT, {},
         [](const MSG &m) {
             // The share in percent, rounded to nearest: 2 of 3 is 66.7 and gives 67, where
             // cutting off would give 66.
             EXPECT_EQ(m.wParam, 67u);
             EXPECT_EQ(reinterpret_cast<const PollResultRecord *>(m.lParam)->counters.size(), 1u);
         }},
        {"quiz results 0 of 0", {frame({844}, quiz + le(std::uint16_t(0)) + le(std::uint16_t(0)))}, WM_USER_POLL_RESULT, {},
         [](const MSG &m) {
             // With a total of 0 there is nothing to divide by, and the share is given as 0.
             EXPECT_EQ(m.wParam, 0u);
             EXPECT_TRUE(reinterpret_cast<const PollResultRecord *>(m.lParam)->counters.empty());
         }},
        {"quiz results 3 of 2", {frame({844}, quiz + le(std::uint16_t(2)) + le(std::uint16_t(3)))}, 0,
         "quiz result dropped, answered=3 above total=2", {}},
        {"own quiz close", {frame(ownStop)}, 0, {}, {}},
        {"own sign-in close", {frame(ownSigninStop)}, 0, {}, {}},
        {"member list granted with no members", {frame(noMembers)}, WM_USER_MEMBER_LIST, {},
         [](const MSG &m) {
             EXPECT_EQ(m.wParam, 1u);
             EXPECT_TRUE(reinterpret_cast<const std::vector<UserInfo> *>(m.lParam)->empty());
         }},
        {"818 kind 0x11 is a pointer", {frame({818}, QByteArray("\x11\x01\x00\x00\x00\x01\x02\x03\x04\x00\x00\x00", 12))},
         WM_USER_NOTATION, {}, [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const NotationItem *>(m.lParam)->pointer.itemId, 4u); }},
        {"818 kind 0x16 is dropped", {frame({818}, QByteArray("\x16\x01\x00\x00\x00", 5))}, 0, "unknown shape dropped, kind=0x16", {}},
        {"818 kind 0x02 is a forward item", {frame({818}, QByteArray("\x02", 1) + le(std::uint32_t(9)) + le(std::uint64_t(3)) + le(std::uint32_t(8)) + le(std::uint16_t(4)))},
         WM_USER_FORWARD, {},
         [](const MSG &m) {
             // The payload starts with a 9 of its own, which must not be taken for the sender.
             EXPECT_EQ(reinterpret_cast<const ForwardHead *>(m.wParam)->sender, 42u) << "the header's sender";
             EXPECT_EQ(reinterpret_cast<const ForwardBody *>(m.lParam)->page, 4);
             EXPECT_EQ(reinterpret_cast<const ForwardBody *>(m.lParam)->objectId, 8u);
             EXPECT_EQ(reinterpret_cast<const ForwardBody *>(m.lParam)->documentId, 3u);
         }},
        {"818 stroke shorter than its head", {frame({818}, QByteArray("\x12\x01\x00\x00\x00\x01", 6))}, 0,
         "malformed, dropped, type=818, len=6", {}},
        {"file list whose second record is cut", {frame({826, 1}, twoFiles)}, WM_USER_FILE_LIST,
         "parse PPT file failed, parsed_len=43, total_len=82",
         [](const MSG &m) {
             // The list is posted with the records read in full before the cut; the broken second
             // one is left out.
             const auto *files = reinterpret_cast<const std::vector<FileRecord> *>(m.lParam);
             ASSERT_EQ(files->size(), 1u);
             EXPECT_EQ((*files)[0].name, CString(L"a.ppt"));
         }},
        {"notation list whose text is cut in its head",
         {frame({819, 1}, QByteArray("\x11\x01\x00\x00\x00\x01\x02\x03\x04\x00\x00\x00", 12) + QByteArray("\x14\x02\x00\x00\x00", 5)
                              + le(std::uint16_t(2)) + le(std::uint32_t(33)) + le(std::uint64_t(0)) + QByteArray(10, '\x01'))},
         WM_USER_NOTATION_LIST, "text cut short, parsed_len=31, total_len=41",
         [](const MSG &m) {
             // The pointer takes 12 bytes and the text's kind, page, item id and next field take 5
             // + 2 + 4 + 8 = 19, so reading stops at 31 of 41 with ten bytes left over. Unlike a
             // cut stroke, a cut text stays in the list.
             const auto *items = reinterpret_cast<const std::vector<NotationItem> *>(m.lParam);
             ASSERT_EQ(items->size(), 2u) << "the cut text is kept with what was read";
             EXPECT_EQ((*items)[1].shape(), 4);
             EXPECT_EQ((*items)[1].text.place.page, 2);
             EXPECT_EQ((*items)[1].text.place.itemId, 33u);
             EXPECT_TRUE((*items)[1].textValue.IsEmpty());
         }},
        {"notation list whose stroke runs past the payload",
         {frame({819, 1}, QByteArray("\x11\x01\x00\x00\x00\x01\x02\x03\x04\x00\x00\x00", 12) + strokeHead + le(std::uint16_t(5))
                              + le(std::uint32_t(1)))},
         WM_USER_NOTATION_LIST, "Parse notation item cut short at 12 of 42, shape_type=2",
         [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const std::vector<NotationItem> *>(m.lParam)->size(), 1u); }},
        {"notation list ending inside an item's head", {frame({819, 1}, QByteArray("\x11\x01\x00", 3))}, WM_USER_NOTATION_LIST,
         "Parse notation item cut short at 0 of 3, shape_type=1",
         [](const MSG &m) { EXPECT_TRUE(reinterpret_cast<const std::vector<NotationItem> *>(m.lParam)->empty()); }},
        {"notation list with an unknown shape", {frame({819, 1}, QByteArray("\x16\x01\x00\x00\x00", 5))}, WM_USER_NOTATION_LIST,
         "Parse notation item, shape_type=6",
         [](const MSG &m) { EXPECT_TRUE(reinterpret_cast<const std::vector<NotationItem> *>(m.lParam)->empty()); }},
        {"question with its words swapped in pairs", {frame({813}, question + QByteArray("\x01\x01", 2))}, WM_USER_QUESTION,
         "strQuestion = 几点?",
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const QuestionRecord *>(m.lParam);
             EXPECT_EQ(std::vector<std::uint32_t>(r->values, r->values + 4), (std::vector<std::uint32_t>{2, 1, 4, 3}));
             // The byte 0xFE is read as signed.
             EXPECT_EQ(r->value, -2);
             EXPECT_EQ(r->question, CString(L"几点?"));
             EXPECT_EQ(r->optionCount, 2);
             ASSERT_EQ(r->options.size(), 2u);
             EXPECT_EQ(r->options[1], CString(L"B"));
         }},
        {"question cut inside its second option", {frame({813}, question.left(question.size() - 1))}, WM_USER_QUESTION, {},
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const QuestionRecord *>(m.lParam);
             EXPECT_EQ(r->question, CString(L"几点?"));
             ASSERT_EQ(r->options.size(), 1u) << "what was read is kept";
         }},
        {"answer statistics with three counters", {frame({815}, fourWords + QByteArray("\x09", 1) + le(std::uint16_t(7)) + le(std::uint16_t(8)) + le(std::uint16_t(9)))},
         WM_USER_ANSWER_STAT, {},
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const AnswerStatRecord *>(m.lParam);
             EXPECT_EQ(r->values[0], 2u);
             EXPECT_EQ(r->values[3], 3u);
             // The record has 20 counters whatever the message brings; the three sent fill the
             // first places and the rest are 0.
             ASSERT_EQ(r->counters.size(), 20u);
             EXPECT_EQ(r->counters[2], 9);
             EXPECT_EQ(r->counters[3], 0);
         }},
        {"818 stroke keeps its argument and drops an odd tail", {frame(strokeFields, strokeHead + le(std::uint32_t(0x00050006)) + le(std::uint32_t(7)) + "x")},
         WM_USER_NOTATION, {},
         [](const MSG &m) {
             // A single stroke carries no point count: its points run to the end of the payload.
             // Nine bytes follow the head here, which makes two points of four bytes and one byte
             // to drop.
             const auto *item = reinterpret_cast<const NotationItem *>(m.lParam);
             EXPECT_EQ(item->argument, 6);
             EXPECT_EQ(item->points, (std::vector<std::uint32_t>{0x00050006u, 7u}));
             EXPECT_EQ(item->stroke.place.itemId, 21u);
             EXPECT_EQ(item->stroke.style.zoneHeight, 600);
         }},
        {"818 text runs to the end", {frame({818}, QByteArray("\x14", 1) + le(std::uint32_t(9)) + QByteArray(29, '\x02') + "便签")},
         WM_USER_NOTATION, {}, [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const NotationItem *>(m.lParam)->textValue, CString(L"便签")); }},
        {"818 stroke with a zero zone is kept", {frame({818}, strokeHead.left(20) + le(std::uint16_t(0)) + le(std::uint16_t(0)) + le(std::uint32_t(1)))},
         WM_USER_NOTATION, "recv single notation the zone is zero, width=0, height=0, objid=21", {}},
        {"role change of the fixed fields only", {frame({810}, le(std::uint32_t(5)) + le(std::uint16_t(2)) + QByteArray("\x84\x01\x01", 3))},
         WM_USER_ROLE_CHANGED, {},
         [](const MSG &m) {
             // Nine bytes with neither name behind them are enough for a role change; the names
             // stay empty.
             const auto *r = reinterpret_cast<const RoleChangeRecord *>(m.lParam);
             EXPECT_EQ(r->user.userId, 5u);
             EXPECT_EQ(r->user.role, 0x84);
             EXPECT_TRUE(r->user.userName.IsEmpty());
         }},
        {"conversion result", {frame(converted, fileHead + protoString("c.ppt"))}, WM_USER_FILE_INFO,
         "recv  PPT_ConvertRet, ret=3 ,fileid=5, ownerid=7, name(c.ppt)",
         [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const FileRecord *>(m.lParam)->result, 3); }},
        {"file record cut in its name", {frame({825}, fileHead + le(std::uint16_t(9)) + "ab")}, 0,
         "parse PPT file failed, type=825, nlen=40", {}},
        {"document removed with result -1991", {frame(removed, QByteArray(16, '\x01') + le(std::uint64_t(12)))}, WM_USER_DOC_REMOVE, {},
         [](const MSG &m) { EXPECT_EQ(reinterpret_cast<const DocRemoveRecord *>(m.lParam)->documentId, 12u); }},
        {"document removal refused", {frame(refusedRemove, QByteArray(16, '\x01') + le(std::uint64_t(12)))}, 0, {}, {}},
        {"own member right", {frame(ownRight, QByteArray(24, '\x01'))}, 0, {}, {}},
        {"quiz start shorter than its record", {frame({841}, quiz.left(11))}, 0, "too short, dropped, type=841, len=11", {}},
        {"quiz answer shorter than its record", {frame({842}, quiz.left(4))}, 0, "too short, dropped, type=842, len=4", {}},
        {"sign-in reply shorter than its record", {frame({846}, quiz.left(8))}, 0, "too short, dropped, type=846, len=8", {}},
        {"sign-in stop shorter than its record", {frame({847})}, 0, "too short, dropped, type=847, len=0", {}},
        {"private text", {frame({807}, chatPayload("悄悄话"))}, WM_USER_CHAT_MESSAGE, {},
         [](const MSG &m) {
             const auto *r = reinterpret_cast<const ChatRecord *>(m.lParam);
             EXPECT_EQ(r->kind, 0);
             EXPECT_EQ(r->sender.userId, 42u);
             EXPECT_EQ(r->sender.userName, CString(L"peer"));
             EXPECT_EQ(r->font.family, CString(L"SimSun"));
         }},
        {"fragments of two messages interleaved", interleaved, WM_USER_CHAT_MESSAGE, {},
         [](const MSG &m) {
             EXPECT_EQ(reinterpret_cast<const ChatRecord *>(m.lParam)->text, CString(QString(1300, QChar(0x5B57))));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the injections so that the count covers this case's log lines and not those
        // of earlier cases.
        const LogMark log;
        const size_t before = client_.window.messages.size();
        for (const QByteArray &bytes : c.injects)
            inject(bytes);
        marker();
        std::vector<MSG> posted;
        // The marker's own post is left out, so `posted` holds just what the case caused.
        for (size_t i = before; i < client_.window.messages.size(); ++i)
            if (client_.window.messages[i].message != WM_USER_SAME_NAME_LOGIN)
                posted.push_back(client_.window.messages[i]);
        if (c.post) {
            // One post is expected, and a second where a single injection starts with the
            // countdown and goes on after it. That is true of the "two frames in one receive"
            // case; the split countdown comes as two injections and gives one.
            ASSERT_EQ(posted.size(), 1u + (c.injects.size() == 1 && c.injects[0].size() > countdown.size()
                                           && c.injects[0].startsWith(countdown)));
            EXPECT_EQ(posted.back().message, c.post);
            if (c.check)
                c.check(posted.back());
        } else {
            // The message behind << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(posted.empty()) << posted.front().message;
        }
        if (!c.line.isEmpty())
            EXPECT_EQ(log.count(c.line), 1) << log.text().toStdString();
        // A malformed message costs the client that message and not the connection, unlike a frame
        // whose announced length is above 1360.
        EXPECT_TRUE(client_.protocol.isLinked());
    }
}

// Tries each type one byte below its size and then at its size, which pins the limit from both
// sides.
TEST_F(ProtocolFramesTest, FixedTypesShorterThanTheirSizeAreDroppedWithTypeAndLength)
{
    // Message type and the payload bytes it needs at least.
    const std::pair<int, int> sizes[] = {{803, 66}, {811, 39}, {812, 24}, {835, 24}, {840, 24}, {816, 4}, {831, 4},
                                         {820, 3},  {821, 11}, {822, 2},  {823, 1},  {839, 1},  {828, 17}};
    for (const auto &[type, size] : sizes) {
        SCOPED_TRACE(type);
        const LogMark log;
        const size_t before = client_.window.messages.size();
        FrameFields f{std::uint16_t(type)};
        // A document removal (835) with result 0 counts as refused and posts nothing even at full
        // length, so the second half of the test needs another result.
        f.result = 1;
        inject(frame(f, QByteArray(size - 1, '\x01')));
        marker();
        EXPECT_EQ(client_.window.messages.size(), before + 1) << "only the marker";
        EXPECT_EQ(log.count(QStringLiteral("too short, dropped, type=%1, len=%2").arg(type).arg(size - 1)), 1);
        // At its size the same message is taken.
        inject(frame(f, QByteArray(size, '\x01')));
        marker();
        // Two markers and the one message that was long enough.
        EXPECT_EQ(client_.window.messages.size(), before + 3);
    }
}

// Without the clearing, the late second half would complete the old reply and post a member list
// that no longer answers the latest query.
TEST_F(ProtocolFramesTest, AMemberQueryClearsAHalfReceivedEarlierReply)
{
    const QByteArray users = le(std::uint32_t(9)) + QByteArray(5, '\x01') + protoString("s") + protoString("n");
    // The users take 15 bytes, and with 1400 more the message has 1415: one full fragment and one
    // of 55 bytes.
    std::vector<QByteArray> stale = fragmentsOf(804, users + QByteArray(1400, '\0'), 5);
    ASSERT_EQ(stale.size(), 2u);
    inject(stale[0]);
    // Makes sure the first half has been taken in before the query is sent; otherwise there might
    // be nothing to clear yet.
    marker();
    ASSERT_TRUE(client_.protocol.queryMembers());
    ASSERT_TRUE(client_.waitCount(WM_USER_MEMBER_LIST, 1));
    // The rest of the old reply now starts a message of its own and completes nothing.
    inject(stale[1]);
    marker();
    // Still the one list that answered the query.
    EXPECT_EQ(client_.window.count(WM_USER_MEMBER_LIST), 1);
}

TEST_F(ProtocolFramesTest, AFrameAnnouncingMoreThan1360BytesClosesTheLink)
{
    const LogMark log;
    FrameFields f{816};
    // Changes the length field alone; no payload follows, so the client has to refuse the frame
    // from its header.
    f.length = 1400;
    inject(frame(f));
    ASSERT_TRUE(client_.waitCount(WM_USER_DISCONNECTED, 1));
    EXPECT_EQ(log.count("Error : frame length 1400 above 1360, type 816"), 1);
    // Polled, so the test does not depend on the link state having changed by the time the notice
    // arrives.
    EXPECT_TRUE(waitFor([&] { return !client_.protocol.isLinked(); }));
}

TEST(PayloadStringTest, ATextLongerThanItsCountIsCutAtACharacterAndTheNextFieldSurvives)
{
    // Two UTF-8 bytes a character: 65,535 would split one, so 65,534 bytes are kept.
    const std::wstring text(40000, L'\u00e9');
    PayloadWriter w;
    // The number behind the text shows whether the count and the bytes written agree: were the
    // count wrong, the reader would look for it in the wrong place.
    w.string(text).put(std::uint32_t(0xA5A55A5A));
    ASSERT_EQ(w.size(), 2 + 65534 + 4);

    PayloadReader r(w.data().data(), w.size());
    // 65534 bytes at two a character leave 32767 of the 40000 characters.
    EXPECT_EQ(r.string(), std::wstring(32767, L'\u00e9'));
    EXPECT_EQ(r.read<std::uint32_t>(), 0xA5A55A5Au);
    EXPECT_FALSE(r.failed());

    // The largest a string can be, its two-byte count and 65535 bytes. Both functions must stop
    // one byte before the end, and both return the count's two bytes as well as the text's.
    std::vector<std::uint8_t> buffer(2 + 65535);
    EXPECT_EQ(putProtoString(buffer.data(), text), 2 + 65534);
    std::wstring back;
    EXPECT_EQ(getProtoString(buffer.data(), int(buffer.size()), back), 2 + 65534);
    EXPECT_EQ(back.size(), 32767u);
}

} // namespace
