// The four schemas of the legacy whiteboard protocol: the table of messages and fields, golden
// bytes of every message from an encoder of our own, and how received bodies parse.
#include "ParseBody.h"
#include "client_packet_acc.pb.h"
#include "client_packet_class.pb.h"
#include "client_packet_login.pb.h"
#include "client_packet_virovovu.pb.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/util/message_differencer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::Reflection;

namespace {

// Each file's messages in file order; each field as "number name type [repeated]".
struct SchemaCase
{
    // The name under which the generated pool finds the schema, so it must match the name the file
    // was compiled with.
    const char *file;
    // What describe() must return for the file, compared character by character, so spacing and
    // line ends count.
    const char *table;
};

// Each raw string starts with the newline after its opening bracket and ends with the one after
// its last message, which is why describe() starts with a newline too. The golden test walks the
// same list, so a file added here is also checked byte by byte.
const SchemaCase Schemas[] = {
    {"client_packet_virovovu.proto", R"(
Pen: 1 color int32, 2 type int32, 3 rude int32
Point: 1 x int32, 2 y int32, 3 interval int32
TextDrawable: 1 text bytes, 2 font_name bytes, 3 font_size int32
BrushData: 1 uid int64, 2 page_type_id string, 3 page_id int32, 4 id int32, 5 brush_status int32, 6 area_width int32, 7 area_height int32, 8 width int32, 9 height int32, 10 pen Pen, 11 index int32, 12 offset int32, 13 show_flag int32, 14 texture_url string, 15 remote bool, 16 upload_texture bool, 17 text_drawable TextDrawable, 18 point_cnt int32, 19 point Point repeated
BrushDataEx: 1 rds_idx int32, 2 uid int64, 3 cid int64, 4 command int32, 5 page_type_id string, 6 brush_data BrushData
MouseMoveData: 1 x int32, 2 y int32, 3 width int32, 4 height int32, 5 uid int64, 6 usr_name string, 7 is_teacher bool, 8 stroke_type int32, 9 is_show bool
VirovovuMouseMsg_C2S: 1 rds_idx int32, 2 uid int64, 3 cid int64, 4 command int32, 5 page_type_id string, 6 brush_data BrushData
VirovovuMouseMsg_S2C: 1 rsp_code int32, 2 rds_idx int32, 3 uid int64, 4 page_type_id string, 5 uid_draw_id int32
NotifyVirovovuMouseMsg_S2C: 1 rds_idx int32, 2 uid int64, 3 cid int64, 4 command int32, 5 page_type_id string, 6 brush_data BrushData
ReqVirovovuMsg_C2S: 1 uid int64, 2 cid int64, 3 rds_id int32, 4 seq int32, 5 page_type_id string, 6 msg_status int32, 7 stroke_type int32, 8 offset int32
ReqVirovovuMsg_S2C: 1 rsp_code int32, 2 max_rds_id int32, 3 cid int64, 4 seq int32, 5 page_type_id string, 6 msg_status int32, 7 stroke_type int32, 8 max_data int32, 9 offset int32, 10 brush_data BrushDataEx repeated
VirovovuId: 1 rds_idx int32, 2 msg_status int32, 3 uid_draw_id int32
UpdateVirovovuStatus_C2S: 1 uid int64, 2 cid int64, 3 page_type_id string, 4 command int32, 5 virovovu_id VirovovuId repeated
UpdateVirovovuStatus_S2C: 1 rsp_code int32
NotifyVirovovuStatus_S2C: 1 uid int64, 2 cid int64, 3 page_type_id string, 4 command int32, 5 virovovu_id VirovovuId repeated
UpdateVirovovuMsg_C2S: 1 uid int64, 2 cid int64, 3 page_type_id string, 4 command int32, 5 brush_data BrushDataEx repeated
UpdateVirovovuMsg_S2C: 1 rsp_code int32
NotifyUpdateVirovovuMsg_S2C: 1 uid int64, 2 cid int64, 3 page_type_id string, 4 command int32, 5 brush_data BrushDataEx repeated
ClearVirovovu_C2S: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 right int32, 5 page_type_id string, 6 command int32
ClearVirovovu_S2C: 1 rsp_code int32, 2 reason int32
NotifyClearVirovovu_S2C: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 right int32, 5 page_type_id string, 6 command int32
DestroyVirovovu_C2S: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 right int32, 5 page_type_id string, 6 command int32, 7 target_idx int32, 8 virovovu_id VirovovuId repeated
DestroyVirovovu_S2C: 1 rsp_code int32, 2 reason int32
NoticeDestroyVirovovu_S2C: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 right int32, 5 page_type_id string, 6 command int32, 7 target_idx int32, 8 virovovu_id VirovovuId repeated
DisplayVirovovu_C2S: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 right int32, 5 page_type_id string, 6 command int32, 7 show_flag int32
DisplayVirovovu_S2C: 1 rsp_code int32
NoticeDisplayVirovovu_S2C: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 right int32, 5 page_type_id string, 6 command int32, 7 show_flag int32
VirovovuSetPermission_C2S: 1 uid int64, 2 cid int64, 3 usr_role int32, 4 target_uid int64, 5 target_client_type int32, 6 right int32
VirovovuSetPermission_S2C: 1 rsp_code int32, 2 reason int32
NotifySetPermisson_S2C: 1 target_uid int64, 2 target_client_type int32, 3 right int32
VirovovuMouseMove_C2S: 1 cid int64, 2 page_type_id string, 3 mouse_data MouseMoveData
VirovovuMouseMove_S2C: 1 rsp_code int32, 2 reason int32
NotifyVirovovuMouseMove_S2C: 1 cid int64, 2 page_type_id string, 3 mouse_data MouseMoveData
)"},
    {"client_packet_class.proto", R"(
EnterClass_C2S: 1 inside_org int64, 2 out_org int64, 3 cid int64, 4 str_cid string, 5 course_id int32, 6 usr_name string, 7 avatar bytes, 8 class_play_mode int32, 9 class_type int32, 10 usr_role int32, 11 reserved int64
EnterClass_S2C: 1 rsp_code int32, 2 inside_org int64, 3 out_org int64, 4 cid int64, 5 course_id int32, 6 member_count int32, 7 server_time int64, 8 right int32, 9 group_name string
ConnectAndEnterClass_C2S: 1 client_type int32, 2 client_ip int32, 3 client_os_flag int32, 4 client_net_type int32, 5 client_device_id string, 6 client_ver string, 7 client_flag string, 8 client_os_flag_des string, 9 client_device_des string, 10 crypt_key string, 11 inside_org int64, 12 out_org int64, 13 cid int64, 14 str_cid string, 15 course_id int32, 16 usr_name string, 17 avatar bytes, 18 class_play_mode int32, 19 class_type int32, 20 usr_role int32, 21 reserved int64
EnterClassComp_C2S: 1 cid int64
EnterClassComp_S2C: 1 cid int64
ClassPubMem_S2C: 1 present_ver int64, 2 flag int32, 3 cid int64, 4 uid int64, 5 client_type int32, 6 usr_role int32, 7 usr_name string, 8 avator bytes
ReqClassMember_C2S: 1 start_ver int64, 2 task_seq int32, 3 cid int64
MemberInfo: 1 present_ver int64, 2 flag int32, 3 cid int32, 4 uid int64, 5 client_type int32, 6 usr_role int32, 7 usr_name string, 8 avator bytes
ReqClassMember_S2C: 1 rsp_code int32, 2 cid int64, 3 task_seq int64, 4 max_ver int64, 5 member_info MemberInfo repeated
LeaveClass_C2S: 1 inside_org int64, 2 out_org int64, 3 cid int64, 4 course_id int32, 5 class_type int32, 6 reserved int32
LeaveClass_S2C: 1 rsp_code int32, 2 inside_org int64, 3 out_org int64, 4 cid int64, 5 course_id int32
ForceLeaveClass_C2S: 1 cid int64, 2 uid int64, 3 usr_role int64, 4 target_uid int64, 5 target_jid int64, 6 target_client_type int32, 7 reason int32
ForceLeaveClass_S2C: 1 rsp_code int32, 2 cid int64, 3 force_uid int64, 4 reason int32
ClassClose_S2C: 1 inside_org int64, 2 out_org int64, 3 cid int64, 4 course_id int32, 5 reason int32
ClassGetAliveClassNum_C2S: 1 reserved int32
ClassGetAliveClassNum_S2C: 1 alive_num int32, 2 reserved int32
ClassGetMemNum_C2S: 1 cid int64, 2 reserved int32
ClassGetMemNum_S2C: 1 cid int64, 2 alive_num int32, 3 reserved int32
ClassChatMsg_C2S: 1 cid int64, 2 send_time int64, 3 text string, 4 option string
ClassPubChatMsg_S2C: 1 cid int64, 2 send_time int64, 3 text string, 4 option string, 5 msg_id int64
ClassAckChatMsg_C2S: 1 cid int64, 2 ack_time int64, 3 msg_id int64
)"},
    {"client_packet_login.proto", R"(
ConnectAcc_C2S: 1 client_type int32, 2 client_os_flag int32, 3 client_net_type int32, 4 clinet_device_id string, 5 client_ver string, 6 client_flag string, 7 client_os_flag_des string, 8 client_device_des string
ConnectAcc_S2S: 1 client_type int32, 2 client_ip int32, 3 client_os_flag int32, 4 client_net_type int32, 5 client_device_id string, 6 client_ver string, 7 client_flag string, 8 client_os_flag_des string, 9 client_device_des string, 10 crypt_key string
ConnectAcc_S2C: 1 rsp_code int32, 2 key string, 3 upgrade_info string, 4 client_internet_ip int32, 5 network_commit_interval int32
Login_C2S: 1 account_type int32, 2 account string, 3 auth_ticket_length int32, 4 auth_ticket string, 5 default_status int32, 6 extern_passwd string
Login_S2C: 1 rsp_code int32, 2 uid int64, 3 usr_name string, 4 server_time int64, 5 last_login_time int64, 6 user_right int64, 7 default_status int32, 8 client_type int32
LoginComplete_C2S: 1 uid int64
LoginComplete_S2C: 1 rsp_code int32
ClientHeart_C2S:
ClientHeartAck_S2C:
Logout_C2S: 1 reason int32
Logout_S2C: 1 rsp_code int32, 2 reason int32
ForceLogout_C2S: 1 local_usr_role int32, 2 force_uid int64, 3 client_type int32, 4 reason int32
ForceLogout_S2C: 1 rsp_code int32, 2 reason int32
GetOnlineNum_C2S: 1 time_now int64
GetOnlineNum_S2C: 1 uid int32, 2 jid int32, 3 time_now int64
TokenVerify_C2S: 1 uid int64, 2 verify_code string, 3 verify_token string, 4 cid string, 5 mode string, 6 instid int32, 7 reserved int32
TokenVerify_S2C: 1 rsp_code int32, 2 reason int32, 3 time_stamp int64, 4 reserved int32
)"},
    {"client_packet_acc.proto", R"(
ConnetLbs_C2S: 1 vec_server_ip int32 repeated, 2 is_manual_set int32, 3 isp_idx int32, 4 location_code int64
ServerInfo: 1 ip int32, 2 port int32 repeated
ConnetLbs_S2C: 1 rsp_code int32, 2 server_info ServerInfo repeated
LbsGetAcclist_C2S: 1 ip int32
LbsGetAcclist_S2C: 1 rsp_code int32, 2 server_info ServerInfo repeated
)"},
};

// Walks the top-level messages and their fields in declaration order. A message without fields
// gives just its name and a colon, as in the ClientHeart_C2S row, because the separating space
// comes with the first field.
std::string describe(const FileDescriptor *file)
{
    std::string out = "\n";
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor *message = file->message_type(i);
        out += message->name() + ":";
        for (int f = 0; f < message->field_count(); ++f) {
            const FieldDescriptor *field = message->field(f);
            out += f == 0 ? " " : ", ";
            out += std::to_string(field->number()) + " " + field->name() + " ";
            // For a message field type_name() would give only the word "message", so the name of
            // the message type is printed instead, such as Pen for BrushData.pen.
            out += field->type() == FieldDescriptor::TYPE_MESSAGE ? field->message_type()->name()
                                                                  : std::string(field->type_name());
            if (field->is_repeated())
                out += " repeated";
        }
        out += "\n";
    }
    return out;
}

// The independent encoder of the golden bytes.
std::string varint(std::uint64_t v)
{
    // Seven bits go out per byte, lowest first, and the high bit says that more follow. 300 is
    // 0x12C: the first byte is 0x2C with the high bit set, ac, and 300 >> 7 leaves 2, giving "ac
    // 02". Zero skips the loop and still gives one byte.
    std::string out;
    // v is unsigned, so the shift brings in zeros and the loop ends after at most nine rounds,
    // even for a sign-extended negative.
    for (; v >= 0x80; v >>= 7)
        out.push_back(char(v | 0x80));
    out.push_back(char(v));
    return out;
}
// The wire type sits in the low three bits. From field 16 on the tag needs two bytes: field 19
// with wire type 2 is 19 * 8 + 2 = 154, written "9a 01".
std::string tag(int number, int wireType) { return varint(std::uint64_t(number) << 3 | std::uint64_t(wireType)); }
// Strings, bytes, nested messages and packed numbers all share this form. The length counts the
// bytes of the body alone, without the tag or the length itself.
std::string lengthDelimited(int number, const std::string &body) { return tag(number, 2) + varint(body.size()) + body; }

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned because a plain char may be signed, and then 0xff >> 4 would
    // be a negative index into digits.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Turns spaced hex back into bytes. Digits must come in whole pairs, since each step reads two
// characters and moves on by two; spaces may only stand between pairs.
std::string fromHex(const char *text)
{
    std::string out;
    for (const char *p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Values whose varints take 1, 2, 5 and 10 bytes (and 9 for 64-bit fields), in turn.
std::int64_t pick(int &counter, bool wide)
{
    // None of the values is zero: proto3 does not write a singular number that is zero, while
    // populate() expects bytes for every field.
    const std::int64_t narrow[] = {1, 300, 0x7FFFFFFF, -5};
    const std::int64_t longs[] = {1, 300, 0x7FFFFFFF, -5, std::int64_t(1) << 62};
    // Both lists are indexed by the one counter, so the value depends on how many were drawn
    // before. With the counter at 4 a narrow field gets 1 again and a wide one gets 1 << 62.
    const int n = counter++;
    return wide ? longs[n % 5] : narrow[n % 4];
}

// Fills every field of `message` (two entries for repeated ones) and returns its expected bytes.
std::string populate(Message &message, int &counter)
{
    // The same value goes into the message through reflection and into `out` through the encoder
    // above, so the result never depends on the library's own serializer.
    const Reflection *r = message.GetReflection();
    const Descriptor *d = message.GetDescriptor();
    std::string out;
    // The library writes fields by ascending number and this loop follows declaration order. The
    // two agree because the tables list the fields of each message in ascending order.
    for (int f = 0; f < d->field_count(); ++f) {
        const FieldDescriptor *field = d->field(f);
        const int no = field->number();
        const int entries = field->is_repeated() ? 2 : 1;
        // Proto3 packs repeated numbers: the values gather here and go out after the loop under
        // one tag and one length. For a ServerInfo filled from counter 0, ip is 1 and the ports
        // are 300 and 0x7FFFFFFF, giving "08 01 12 07 ac 02 ff ff ff ff 07".
        std::string packed;
        for (int e = 0; e < entries; ++e) {
            switch (field->type()) {
            case FieldDescriptor::TYPE_INT32: {
                const auto v = std::int32_t(pick(counter, false));
                field->is_repeated() ? r->AddInt32(&message, field, v) : r->SetInt32(&message, field, v);
                // A negative int32 is sign-extended to ten bytes.
                const std::string value = varint(std::uint64_t(std::int64_t(v)));
                if (field->is_repeated())
                    packed += value;
                else
                    out += tag(no, 0) + value;
                break;
            }
            // Unlike int32, this case and those for bool, string and bytes use the singular
            // setters only, which fits as long as the tables list no repeated field of these
            // types.
            case FieldDescriptor::TYPE_INT64: {
                const std::int64_t v = pick(counter, true);
                r->SetInt64(&message, field, v);
                out += tag(no, 0) + varint(std::uint64_t(v));
                break;
            }
            // True is the only value that reaches the wire, as false is the default. The counter
            // does not move here.
            case FieldDescriptor::TYPE_BOOL:
                r->SetBool(&message, field, true);
                out += tag(no, 0) + "\x01";
                break;
            case FieldDescriptor::TYPE_STRING: {
                // The counter makes each text different, so two swapped fields would show. The
                // tail is one three-byte UTF-8 character, which makes the text pass the parser's
                // check without being plain ASCII.
                const std::string v = "t" + std::to_string(counter++) + "\xE4\xB8\xAD";
                r->SetString(&message, field, v);
                out += lengthDelimited(no, v);
                break;
            }
            case FieldDescriptor::TYPE_BYTES: {
                // Not UTF-8: bytes fields are never checked.
                const std::string v = std::string("\xFF\x00\xC3", 3) + std::to_string(counter++);
                r->SetString(&message, field, v);
                out += lengthDelimited(no, v);
                break;
            }
            case FieldDescriptor::TYPE_MESSAGE: {
                // AddMessage appends a new entry on each round, while MutableMessage creates the
                // single nested message and thereby marks it as present.
                Message *sub = field->is_repeated() ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
                // The nested message is filled first because its length precedes its bytes. It
                // shares the counter, so two entries of a repeated field get different values
                // where numbers or texts are drawn.
                out += lengthDelimited(no, populate(*sub, counter));
                break;
            }
            // A field type without a case fails the test by name here, rather than showing up only
            // as a difference in bytes.
            default:
                ADD_FAILURE() << "unexpected type in " << field->full_name();
            }
        }
        // Only repeated int32 fields leave anything in `packed`; the other types have already
        // written their entries one by one.
        if (!packed.empty())
            out += lengthDelimited(no, packed);
    }
    return out;
}

std::unique_ptr<Message> newMessage(const Descriptor *d)
{
    // The generated factory yields the compiled class behind the descriptor, so the golden test
    // runs the generated code. The prototype stays with the factory, and New() hands a fresh
    // object to the caller.
    return std::unique_ptr<Message>(MessageFactory::generated_factory()->GetPrototype(d)->New());
}

template <typename T>
std::string serialized(const T &message)
{
    // The buffer has exactly the computed size, and SerializeToArray reports false if the message
    // does not fit. A message with nothing set gives an empty string.
    std::string out(message.ByteSizeLong(), '\0');
    EXPECT_TRUE(message.SerializeToArray(out.data(), int(out.size())));
    return out;
}

// Goes through parseBody(), so a message read in these tests has already lost its unknown fields.
// The size is passed along, so zero bytes inside the body are kept.
template <typename T>
bool parse(T &message, const std::string &bytes)
{
    return ClientProto::parseBody(message, bytes.data(), bytes.size());
}

} // namespace

TEST(ClientProtoSchema, EveryFileListsItsMessagesAndFieldsInOrder)
{
    // Registers the generated files with the pool.
    ClientPacketVirovovu::Pen().GetDescriptor();
    ClientPacketClass::EnterClass_C2S().GetDescriptor();
    ClientPacketLogin::Login_C2S().GetDescriptor();
    ClientLbsAccPacket::ServerInfo().GetDescriptor();
    for (const SchemaCase &c : Schemas) {
        const FileDescriptor *file = DescriptorPool::generated_pool()->FindFileByName(c.file);
        // Stops the test here, since the checks below dereference the file.
        ASSERT_NE(file, nullptr) << c.file;
        EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3) << c.file;
        EXPECT_EQ(describe(file), c.table) << c.file;
    }
}

// The byte count covers the whole descriptor, including parts that describe() does not print, such
// as the package and the syntax. A deliberate schema change therefore needs a new count here as
// well as a new table row.
TEST(ClientProtoSchema, SerializedDescriptorSizes)
{
    const struct
    {
        // Taken from a generated class instead of looked up by name, so that the name itself can
        // be checked.
        const FileDescriptor *file;
        const char *name;
        const char *package;
        int messages;
        // Size of the file's descriptor when written as a FileDescriptorProto, not of any message
        // of the protocol.
        std::size_t bytes;
    } cases[] = {
        {ClientPacketVirovovu::Pen::descriptor()->file(), "client_packet_virovovu.proto", "ClientPacketVirovovu", 33, 4250},
        {ClientPacketClass::MemberInfo::descriptor()->file(), "client_packet_class.proto", "ClientPacketClass", 21, 2569},
        {ClientPacketLogin::Login_S2C::descriptor()->file(), "client_packet_login.proto", "ClientPacketLogin", 17, 1644},
        {ClientLbsAccPacket::ServerInfo::descriptor()->file(), "client_packet_acc.proto", "ClientLbsAccPacket", 5, 409},
    };
    for (const auto &c : cases) {
        google::protobuf::FileDescriptorProto proto;
        c.file->CopyTo(&proto);
        EXPECT_EQ(c.file->name(), c.name);
        EXPECT_EQ(c.file->package(), c.package);
        EXPECT_EQ(c.file->message_type_count(), c.messages) << c.name;
        EXPECT_EQ(proto.ByteSizeLong(), c.bytes) << c.name;
    }
}

TEST(ClientProtoGolden, EveryMessageFullyPopulatedEmptyAndRoundTrip)
{
    for (const SchemaCase &c : Schemas) {
        const FileDescriptor *file = DescriptorPool::generated_pool()->FindFileByName(c.file);
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < file->message_type_count(); ++i) {
            const Descriptor *d = file->message_type(i);
            std::unique_ptr<Message> empty = newMessage(d);
            // In proto3 fields at their defaults are not written, so a new message takes no bytes,
            // and an empty body must parse back into it.
            EXPECT_EQ(empty->ByteSizeLong(), 0u) << d->full_name();
            EXPECT_TRUE(parse(*empty, std::string())) << d->full_name();

            std::unique_ptr<Message> full = newMessage(d);
            // Starts again for each message, so its expected bytes do not change when messages are
            // added or moved around it.
            int counter = 0;
            const std::string expected = populate(*full, counter);
            // Compared as hex so that a failure shows readable bytes.
            EXPECT_EQ(hex(serialized(*full)), hex(expected)) << d->full_name();

            std::unique_ptr<Message> back = newMessage(d);
            // Parses the bytes of the independent encoder, not the library's own output, so
            // reading is checked separately from writing.
            ASSERT_TRUE(parse(*back, expected)) << d->full_name();
            EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*back, *full)) << d->full_name();
            // Writing the parsed message again must give the same bytes, which shows that no field
            // was lost as unknown on the way in.
            EXPECT_EQ(hex(serialized(*back)), hex(expected)) << d->full_name();
        }
    }
}

TEST(ClientProtoGolden, WorkedExamples)
{
    ClientLbsAccPacket::ServerInfo server;
    // 0x0A000001 needs 28 bits and so four varint bytes: 81 80 80 50, the last being 0x0A000001 >>
    // 21 = 0x50.
    server.set_ip(int32_t(0x0A000001)); // 10.0.0.1
    server.add_port(80);
    server.add_port(443);
    // Both ports share one tag: 12 is field 2 with wire type 2, 03 the length, 50 is 80 and "bb
    // 03" is 443.
    EXPECT_EQ(hex(serialized(server)), "08 81 80 80 50 12 03 50 bb 03");
    ClientLbsAccPacket::ConnetLbs_S2C answer;
    *answer.add_server_info() = server;
    // The ten bytes of the entry follow unchanged behind tag 12 and length 0a.
    EXPECT_EQ(hex(serialized(answer)), "12 0a 08 81 80 80 50 12 03 50 bb 03");

    ClientLbsAccPacket::ServerInfo high;
    high.set_ip(int32_t(0xC0000201u)); // 192.0.2.1
    EXPECT_EQ(hex(serialized(high)), "08 81 84 80 80 fc ff ff ff ff 01");
    ClientLbsAccPacket::ServerInfo highBack;
    ASSERT_TRUE(parse(highBack, serialized(high)));
    EXPECT_EQ(std::uint32_t(highBack.ip()), 0xC0000201u);

    ClientPacketVirovovu::Point point;
    point.set_x(-1);
    EXPECT_EQ(hex(serialized(point)), "08 ff ff ff ff ff ff ff ff ff 01");
    EXPECT_EQ(ClientPacketVirovovu::Point().ByteSizeLong(), 0u);

    ClientPacketVirovovu::BrushData brush;
    // Repeated messages are not packed: each point carries its own tag "9a 01" and length 04.
    for (int i = 1; i <= 3; ++i) {
        ClientPacketVirovovu::Point *p = brush.add_point();
        p->set_x(i);
        p->set_y(2 * i);
    }
    EXPECT_EQ(hex(serialized(brush)), "9a 01 04 08 01 10 02 9a 01 04 08 02 10 04 9a 01 04 08 03 10 06");

    ClientPacketClass::ConnectAndEnterClass_C2S connect;
    // Fields 16 and 21 have two-byte tags: 16 * 8 + 2 = 130 is "82 01", and 21 * 8 = 168 is "a8
    // 01".
    connect.set_usr_name("a");
    connect.set_reserved(1);
    EXPECT_EQ(hex(serialized(connect)), "82 01 01 61 a8 01 01");

    ClientPacketClass::EnterClass_C2S enter;
    enter.set_str_cid("123");
    enter.set_usr_role(2);
    EXPECT_EQ(hex(serialized(enter)), "22 03 31 32 33 50 02");

    ClientPacketLogin::Login_C2S login;
    // The account is a string, so the digits travel as the characters 34 32, not as a number.
    login.set_account("42");
    EXPECT_EQ(hex(serialized(login)), "12 02 34 32");

    ClientLbsAccPacket::ConnetLbs_C2S request;
    // A plain number has no presence: setting it to zero looks the same on the wire as never
    // setting it, so the receiver cannot tell the two apart.
    request.set_is_manual_set(0);
    request.set_isp_idx(0);
    request.set_location_code(0);
    EXPECT_EQ(request.ByteSizeLong(), 0u);

    ClientPacketVirovovu::VirovovuMouseMsg_C2S push;
    push.set_uid(7);
    EXPECT_EQ(hex(serialized(push)), "10 07");

    ClientPacketVirovovu::BrushData textStroke;
    // Nested messages do have presence. Touching the drawable is enough to send field 17 with
    // length 00, although nothing in it is set.
    textStroke.mutable_text_drawable();
    EXPECT_EQ(hex(serialized(textStroke)), "8a 01 00");
}

TEST(ClientProtoGolden, InvalidUtf8IsWrittenAllTheSame)
{
    // Only the parse checks text: a send whose text is not UTF-8 still goes out whole, and the
    // receiver refuses it.
    static std::string logged;
    // The log handler is a plain function pointer, so its lambda can capture nothing and writes to
    // a static instead. The static outlives a run, hence the clearing when the test is repeated.
    logged.clear();
    const google::protobuf::LogHandler *previous = google::protobuf::SetLogHandler(
        [](google::protobuf::LogLevel, const char *, int, const std::string &text) { logged += text; });
    ClientPacketClass::EnterClass_C2S enter;
    enter.set_str_cid("\xff");
    enter.set_usr_role(1);
    const std::string bytes = serialized(enter);
    // Put back before any check, so that later log messages of this process reach the earlier
    // handler again.
    google::protobuf::SetLogHandler(previous);
    EXPECT_EQ(hex(bytes), "22 01 ff 50 01");
    // The library only logs the bad text while writing, and names the field in the message.
    EXPECT_NE(logged.find("EnterClass_C2S.str_cid"), std::string::npos) << logged;
    ClientPacketClass::EnterClass_C2S back;
    EXPECT_FALSE(parse(back, serialized(enter)));
}

TEST(ClientProtoParse, EmptyBodiesGiveDefaults)
{
    ClientPacketClass::EnterClass_S2C enter;
    ASSERT_TRUE(parse(enter, ""));
    EXPECT_EQ(enter.rsp_code(), 0);
    EXPECT_EQ(enter.cid(), 0);
    ClientPacketVirovovu::BrushData brush;
    ASSERT_TRUE(parse(brush, ""));
    // Reading pen() on an absent field gives the shared default instance, so the getters below
    // return zeros without creating anything; has_pen() is what tells absent from empty.
    EXPECT_FALSE(brush.has_pen());
    EXPECT_EQ(brush.pen().type(), 0);
    EXPECT_EQ(brush.text_drawable().font_size(), 0);
    ClientPacketLogin::GetOnlineNum_S2C online;
    ASSERT_TRUE(parse(online, ""));
    EXPECT_EQ(online.uid() + online.jid() + online.time_now(), 0);
}

TEST(ClientProtoParse, MalformedBodiesFailWhole)
{
    struct Case
    {
        const char *name;
        const char *bytes;
        // Cases share messages, which works because ParseFromArray clears the message before it
        // reads; what an earlier failed case left behind has no effect.
        Message *message;
    };
    ClientPacketLogin::Login_S2C login;
    ClientPacketClass::ClassPubMem_S2C member;
    ClientPacketVirovovu::BrushData brush;
    ClientLbsAccPacket::ConnetLbs_S2C answer;
    // In the first case uid 42 is read before the text fails, since c3 must be followed by a
    // continuation byte and 28 is none. In the enclosing-entry case the outer length 3 covers only
    // "08 05 12", so the inner length already lies outside the entry.
    const Case cases[] = {
        {"invalid UTF-8 in Login_S2C.usr_name after a uid", "10 2a 1a 02 c3 28", &login},
        {"invalid UTF-8 in ClassPubMem_S2C.usr_name", "20 05 3a 01 ff", &member},
        {"invalid UTF-8 in BrushData.page_type_id", "12 01 80", &brush},
        {"varint cut short", "08 ff", &login},
        {"length past the end", "1a 05 61 62", &login},
        {"entry length past its enclosing entry", "12 03 08 05 12 04 50", &answer},
        {"eleven-byte varint", "08 ff ff ff ff ff ff ff ff ff ff 01", &login},
        {"tag cut short", "82", &brush},
        {"field number zero", "00 01", &login},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(parse(*c.message, fromHex(c.bytes))) << c.name;

    // Bytes fields take any bytes.
    ClientPacketClass::ClassPubMem_S2C avator;
    // The same c3 28 that fails as usr_name is accepted here: tag 42 is field 8, which is declared
    // as bytes.
    ASSERT_TRUE(parse(avator, fromHex("20 05 42 02 c3 28")));
    EXPECT_EQ(avator.uid(), 5);
    EXPECT_EQ(avator.avator(), "\xc3\x28");
    ClientPacketVirovovu::TextDrawable text;
    ASSERT_TRUE(parse(text, fromHex("0a 01 80")));
    EXPECT_EQ(text.text(), "\x80");
}

TEST(ClientProtoParse, RepeatedScalarsPackedUnpackedAndMixedKeepArrivalOrder)
{
    // Tag 10 is field 2 as a single varint and tag 12 is field 2 as a packed block; the parser
    // takes either, in any mix. In the third case 80 comes alone, 443 in a block and 22 (hex 16)
    // alone again, and all three append to the same list.
    const struct
    {
        const char *bytes;
        std::vector<int> ports;
    } cases[] = {
        {"12 03 50 bb 03", {80, 443}},
        {"10 50 10 bb 03", {80, 443}},
        {"10 50 12 02 bb 03 10 16", {80, 443, 22}},
        {"12 01 50 12 02 bb 03", {80, 443}},
    };
    for (const auto &c : cases) {
        ClientLbsAccPacket::ServerInfo server;
        ASSERT_TRUE(parse(server, fromHex(c.bytes))) << c.bytes;
        EXPECT_EQ(std::vector<int>(server.port().begin(), server.port().end()), c.ports) << c.bytes;
    }
    ClientLbsAccPacket::ConnetLbs_S2C answer;
    // The middle entry has length 00 and still counts as an element, with all its fields at zero.
    // The third sends its port unpacked.
    ASSERT_TRUE(parse(answer, fromHex("12 02 08 01 12 00 12 04 08 02 10 05")));
    ASSERT_EQ(answer.server_info_size(), 3);
    EXPECT_EQ(answer.server_info(0).ip(), 1);
    EXPECT_EQ(answer.server_info(1).ip(), 0);
    EXPECT_EQ(answer.server_info(2).port(0), 5);
}

TEST(ClientProtoParse, WidthsAndSignsOfNumbers)
{
    // MemberInfo.cid is 32 bits: the low half of a wider value is kept.
    ClientPacketClass::MemberInfo info;
    // 2^32 + 5 has 5 in its low 32 bits, so the upper part is lost without a parse error.
    ASSERT_TRUE(parse(info, tag(3, 0) + varint((std::uint64_t(1) << 32) + 5)));
    EXPECT_EQ(info.cid(), 5);
    // Sent as an unsigned five-byte varint without sign extension, the value still lands on the
    // sign bit of the int32 and reads as INT32_MIN.
    ASSERT_TRUE(parse(info, tag(3, 0) + varint(0x80000000u)));
    EXPECT_EQ(info.cid(), INT32_MIN);
    ClientPacketClass::ClassPubMem_S2C member;
    // The same bytes go into a message whose field 3 is an int64, where the whole value survives.
    ASSERT_TRUE(parse(member, tag(3, 0) + varint((std::uint64_t(1) << 32) + 5)));
    EXPECT_EQ(member.cid(), (std::int64_t(1) << 32) + 5);

    ClientPacketLogin::ForceLogout_S2C logout;
    logout.set_rsp_code(-3);
    logout.set_reason(-1);
    const std::string bytes = serialized(logout);
    // Two negative numbers at one tag byte and ten value bytes each: 2 * 11 = 22.
    EXPECT_EQ(bytes.size(), 22u);
    ClientPacketLogin::ForceLogout_S2C back;
    ASSERT_TRUE(parse(back, bytes));
    EXPECT_EQ(back.rsp_code(), -3);
    EXPECT_EQ(back.reason(), -1);

    // A singular field that arrives twice keeps the last value.
    ClientPacketLogin::Login_S2C login;
    // uid arrives as 1, then rsp_code as 7, then uid again as 2; the field in between does not
    // disturb the overwriting.
    ASSERT_TRUE(parse(login, fromHex("10 01 08 07 10 02")));
    EXPECT_EQ(login.uid(), 2);
    EXPECT_EQ(login.rsp_code(), 7);
}

TEST(ClientProtoParse, UnknownFieldsAreDropped)
{
    // Field 7 is unknown; field 2 arrives with the wrong wire type; field 1 is known.
    ClientPacketVirovovu::Pen pen;
    // 38 is field 7 as a varint, "12 01 61" is field 2 as a one-byte string although type is an
    // int32, and "08 09" is color. The parser skips over the first two and goes on, so the parse
    // succeeds and type stays 0.
    ASSERT_TRUE(parse(pen, fromHex("38 05 12 01 61 08 09")));
    EXPECT_EQ(pen.color(), 9);
    EXPECT_EQ(pen.type(), 0);
    // Kept unknown fields would be written out again after the known ones; only color may remain.
    EXPECT_EQ(hex(serialized(pen)), "08 09");

    ClientPacketLogin::ConnectAcc_S2C accepted;
    // "f8 07" is a two-byte tag: 0x78 + (7 << 7) = 1016, which is field 127 with wire type 0. Its
    // value 01 is dropped with it, and rsp_code 1 after it is still read.
    ASSERT_TRUE(parse(accepted, fromHex("f8 07 01 08 01")));
    EXPECT_EQ(hex(serialized(accepted)), "08 01");
}
