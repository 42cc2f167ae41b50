/*
 * Translates between the host's plain records and the protobuf messages of commands 0x80001 to
 * 0x80011, in both directions. A received frame passes through Unpack on the parsing thread, which
 * deciphers and parses it and fills a heap record; the transaction manager posts that record to
 * its owner thread, where Deliver shows it to the sinks, and deletes it afterwards. KindTraits
 * ties each command id to its types, its fill and its sink call, so both stages are written once
 * as templates. The request methods build a message and pass it straight to SendMessage. No
 * request is remembered, so nothing here matches an answer to what was sent.
 */
#include "CVirovovuMgr.h"

#include "CTransactMgr.h"
#include "CmdId.h"
#include "TPacketRecord.h"

#include "client_packet_virovovu.pb.h"

#include <memory>

namespace parlo {

namespace pb = ClientPacketVirovovu;

namespace {

// Where a refused send is logged from.
constexpr const char *LogSource = "virovovu_mgr";

// ---- records to messages ----

void toMessage(const SBrushData &in, pb::BrushData &out)
{
    out.set_uid(in.uid);
    out.set_page_type_id(in.page_type_id);
    out.set_page_id(in.page_id);
    out.set_id(in.id);
    out.set_brush_status(in.brush_status);
    out.set_area_width(in.area_width);
    out.set_area_height(in.area_height);
    out.set_width(in.width);
    out.set_height(in.height);
    // The record keeps these fields flat while the message nests them. Calling mutable_pen, and
    // mutable_text_drawable further down, creates the nested message, so both are present in what
    // is sent even when all their fields hold defaults.
    pb::Pen *pen = out.mutable_pen();
    pen->set_color(in.color);
    pen->set_type(in.type);
    pen->set_rude(in.rude);
    out.set_index(in.index);
    out.set_offset(in.offset);
    out.set_show_flag(in.show_flag);
    out.set_texture_url(in.texture_url);
    out.set_remote(in.remote);
    out.set_upload_texture(in.upload_texture);
    pb::TextDrawable *text = out.mutable_text_drawable();
    text->set_text(in.text);
    text->set_font_name(in.font_name);
    text->set_font_size(in.font_size);
    // add_point appends in the record's order, which is the order the receiver rebuilds the points
    // in. The target must come without points, or the new ones would follow the old.
    for (const SPoint &point : in.points) {
        pb::Point *p = out.add_point();
        p->set_x(point.x);
        p->set_y(point.y);
        p->set_interval(point.interval);
    }
    // A record that says 9 but holds three points goes out with a count of 3.
    out.set_point_cnt(out.point_size()); // the points carried, whatever the record says
}

void toMessage(const SBrushDataEx &in, pb::BrushDataEx &out)
{
    // An element's class is its message's `cid`; its own stays unset, and is dropped on receipt.
    out.set_rds_idx(in.rds_idx);
    out.set_uid(in.uid);
    out.set_command(in.command);
    out.set_page_type_id(in.page_type_id);
    // The brush has a uid and page_type_id of its own besides the element's; both pairs are sent
    // as given and are not compared.
    toMessage(in.brush, *out.mutable_brush_data());
}

void toMessage(const SVirovovuId &in, pb::VirovovuId &out)
{
    out.set_rds_idx(in.rds_idx);
    out.set_msg_status(in.msg_status);
    out.set_uid_draw_id(in.uid_draw_id);
}

void toMessage(const SMouseMoveData &in, pb::MouseMoveData &out)
{
    out.set_x(in.x);
    out.set_y(in.y);
    out.set_width(in.width);
    out.set_height(in.height);
    out.set_uid(in.uid);
    out.set_usr_name(in.usr_name);
    out.set_is_teacher(in.is_teacher);
    out.set_stroke_type(in.stroke_type);
    out.set_is_show(in.is_show);
}

// ---- messages to records ----

void toRecord(const pb::BrushData &in, SBrushData &out)
{
    out.uid = in.uid();
    out.page_type_id = in.page_type_id();
    out.page_id = in.page_id();
    out.id = in.id();
    out.brush_status = in.brush_status();
    out.area_width = in.area_width();
    out.area_height = in.area_height();
    out.width = in.width();
    out.height = in.height();
    // When the sender left out pen or text_drawable, the accessor returns the default instance, so
    // these fields take default values and need no presence check.
    out.color = in.pen().color();
    // Cut to 16 bits: a value of 65537 arrives as 1.
    out.type = std::uint16_t(in.pen().type());
    out.rude = std::uint16_t(in.pen().rude());
    out.index = in.index();
    out.offset = in.offset();
    out.show_flag = in.show_flag();
    out.texture_url = in.texture_url();
    out.remote = in.remote();
    out.upload_texture = in.upload_texture();
    out.text = in.text_drawable().text();
    out.font_name = in.text_drawable().font_name();
    out.font_size = in.text_drawable().font_size();
    // push_back appends, so points already in the record have to go first. The reserve uses the
    // number of points actually parsed, not the count field, so a false count cannot cause a huge
    // allocation.
    out.points.clear();
    out.points.reserve(std::size_t(in.point_size()));
    // Coordinates and interval are cut to signed 16 bits, so an x of 32767 survives but 40000
    // becomes -25536.
    for (const pb::Point &p : in.point())
        out.points.push_back({std::int16_t(p.x()), std::int16_t(p.y()), std::int16_t(p.interval())});
    // A message that claims 500 but carries two points gives 2, which keeps a loop up to point_cnt
    // inside the vector.
    out.point_cnt = std::int32_t(out.points.size()); // the message's count is not trusted
}

void toRecord(const pb::BrushDataEx &in, SBrushDataEx &out)
{
    out.rds_idx = in.rds_idx();
    out.uid = in.uid();
    out.command = in.command();
    out.page_type_id = in.page_type_id();
    toRecord(in.brush_data(), out.brush);
}

void toRecord(const pb::VirovovuId &in, SVirovovuId &out)
{
    // The values are matched by position, so they must stay in the order in which SVirovovuId
    // takes them. Reordering its members without changing this line could swap values of like type
    // with no compile error.
    out = {in.rds_idx(), in.msg_status(), in.uid_draw_id()};
}

void toRecord(const pb::MouseMoveData &in, SMouseMoveData &out)
{
    out.x = in.x();
    out.y = in.y();
    out.width = in.width();
    out.height = in.height();
    out.uid = in.uid();
    out.usr_name = in.usr_name();
    out.is_teacher = in.is_teacher();
    out.stroke_type = in.stroke_type();
    out.is_show = in.is_show();
}

// Converts a repeated field element by element, keeping its order; an empty field leaves an empty
// vector. The toRecord overloads have to stand above this template: they live in the unnamed
// namespace, which argument-dependent lookup does not search, so an overload added further down
// would not be found.
template <typename In, typename Out>
void toRecords(const google::protobuf::RepeatedPtrField<In> &in, std::vector<Out> &out)
{
    out.resize(std::size_t(in.size()));
    for (int i = 0; i < in.size(); ++i)
        toRecord(in.Get(i), out[std::size_t(i)]);
}

// Stroke request and notice share their fields.
template <typename M>
void fillStroke(const M &in, VirovovuMouseMsg_C2S &out)
{
    // The target is the request's record type, and the notice's record binds to it as well. A
    // field that only the notice has would be out of reach here and belongs in the fill of
    // 0x80002.
    out.rds_idx = in.rds_idx();
    out.uid = in.uid();
    out.cid = in.cid();
    out.command = in.command();
    out.page_type_id = in.page_type_id();
    toRecord(in.brush_data(), out.brush);
}

// Fills the fields that the clear, destroy and display notices have in common, through a reference
// to the clear request's record, to which the records of all three notices bind. What a notice has
// beyond these is added by its own fill after this call. Role and right are cut to 16 bits.
template <typename M>
void fillPage(const M &in, ClearVirovovu_C2S &out)
{
    out.uid = in.uid();
    out.cid = in.cid();
    out.usr_role = std::uint16_t(in.usr_role());
    out.right = std::uint16_t(in.right());
    out.page_type_id = in.page_type_id();
    out.command = in.command();
}

// The sending counterpart of fillPage, for the clear, destroy and display requests. Both sides are
// template parameters, so the fields are matched by name alone: a request type that lacks one of
// the six fails to compile.
template <typename R, typename M>
void setPage(const R &in, M &out)
{
    out.set_uid(in.uid);
    out.set_cid(in.cid);
    out.set_usr_role(in.usr_role);
    out.set_right(in.right);
    out.set_page_type_id(in.page_type_id);
    out.set_command(in.command);
}

// What each received kind is: its message, its record, how the record is filled, its sink call.
template <std::uint32_t Kind>
struct KindTraits;

// The primary template is left undefined, so a command id used without a row in the table below
// fails to compile instead of failing at run time. Messages are qualified with pb because many
// share their name with the record: in the first row VirovovuMouseMsg_S2C is both. The macro only
// declares fill, so each new row also needs a definition further down, or the link fails.
#define QOR_VIROVOVU_KIND(id, BodyType, Msg, Rec, sinkCall)                                                        \
    template <>                                                                                                    \
    struct KindTraits<id>                                                                                          \
    {                                                                                                              \
        using Body = BodyType;                                                                                     \
        using Message = pb::Msg;                                                                                   \
        using Record = Rec;                                                                                        \
        static void fill(const Message &in, Record &out);                                                         \
        static void deliver(IVirovovuSink *sink, Record *record) { sink->sinkCall(record); }                       \
    };

// Each row gives the command id, the body that holds the deciphered bytes, the message, the record
// and the sink method. Message and record names differ in three rows: 0x80005 reads
// NotifyVirovovuStatus_S2C into NotifyUpdateVirovovuStatus_S2C, while 0x8000b and 0x8000d read a
// Notice message into a Notify record.
QOR_VIROVOVU_KIND(0x80001, TVirovovuMouseMsgRS, VirovovuMouseMsg_S2C, VirovovuMouseMsg_S2C, OnVirovovuMouseMsg)
QOR_VIROVOVU_KIND(0x80002, TVirovovuMouseMsgNotify, NotifyVirovovuMouseMsg_S2C, NotifyVirovovuMouseMsg_S2C, OnNotifyVirovovuMouseMsg)
QOR_VIROVOVU_KIND(0x80003, TVirovovuReqMsgRS, ReqVirovovuMsg_S2C, ReqVirovovuMsg_S2C, OnReqVirovovuMsg)
QOR_VIROVOVU_KIND(0x80004, TVirovovuUpdateStatusRS, UpdateVirovovuStatus_S2C, UpdateVirovovuStatus_S2C, OnUpdateVirovovuStatus)
QOR_VIROVOVU_KIND(0x80005, TVirovovuUpdateStatusNotify, NotifyVirovovuStatus_S2C, NotifyUpdateVirovovuStatus_S2C, OnNotifyUpdateVirovovuStatus)
QOR_VIROVOVU_KIND(0x80006, TVirovovuUpdateMsgRS, UpdateVirovovuMsg_S2C, UpdateVirovovuMsg_S2C, OnUpdateVirovovuMsg)
QOR_VIROVOVU_KIND(0x80007, TVirovovuUpdateMsgNotify, NotifyUpdateVirovovuMsg_S2C, NotifyUpdateVirovovuMsg_S2C, OnNotifyUpdateVirovovuMsg)
QOR_VIROVOVU_KIND(0x80008, TVirovovuClearRS, ClearVirovovu_S2C, ClearVirovovu_S2C, OnClearVirovovu)
QOR_VIROVOVU_KIND(0x80009, TVirovovuClearNotify, NotifyClearVirovovu_S2C, NotifyClearVirovovu_S2C, OnNotifyClearVirovovu)
QOR_VIROVOVU_KIND(0x8000a, TVirovovuDestroyRS, DestroyVirovovu_S2C, DestroyVirovovu_S2C, OnDestroyVirovovu)
QOR_VIROVOVU_KIND(0x8000b, TVirovovuDestroyNotify, NoticeDestroyVirovovu_S2C, NotifyDestroyVirovovu_S2C, OnNotifyDestroyVirovovu)
QOR_VIROVOVU_KIND(0x8000c, TVirovovuDisplayPageRS, DisplayVirovovu_S2C, DisplayVirovovu_S2C, OnDisplayVirovovu)
// The page-display notice is held in the clear notice's body type: it has none of its own.
QOR_VIROVOVU_KIND(0x8000d, TVirovovuClearNotify, NoticeDisplayVirovovu_S2C, NotifyDisplayVirovovu_S2C, OnNotifyDisplayVirovovu)
QOR_VIROVOVU_KIND(0x8000e, TVirovovuSetPermissionRS, VirovovuSetPermission_S2C, VirovovuSetPermission_S2C, OnVirovovuSetPermission)
QOR_VIROVOVU_KIND(0x8000f, TVirovovuSetPermissionNotify, NotifySetPermisson_S2C, NotifySetPermisson_S2C, OnNotifySetPermission)
QOR_VIROVOVU_KIND(0x80010, TVirovovuMouseMoveRS, VirovovuMouseMove_S2C, VirovovuMouseMove_S2C, OnVirovovuMouseMove)
QOR_VIROVOVU_KIND(0x80011, TVirovovuMouseMoveNotify, NotifyVirovovuMouseMove_S2C, NotifyVirovovuMouseMove_S2C, OnNotifyVirovovuMouseMove)

#undef QOR_VIROVOVU_KIND

void KindTraits<0x80001>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
    out.rds_idx = in.rds_idx();
    out.uid = in.uid();
    out.page_type_id = in.page_type_id();
    out.uid_draw_id = in.uid_draw_id();
}

void KindTraits<0x80002>::fill(const Message &in, Record &out)
{
    fillStroke(in, out);
}

void KindTraits<0x80003>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
    out.max_rds_id = in.max_rds_id();
    out.cid = in.cid();
    // The message's own seq goes to seq_id, because the base's seq already holds the sequence word
    // of the frame header, which Unpack stores before it calls fill. Writing it to seq would lose
    // that word.
    out.seq_id = in.seq();
    out.page_type_id = in.page_type_id();
    out.msg_status = in.msg_status();
    out.stroke_type = in.stroke_type();
    out.max_data = in.max_data();
    out.offset = in.offset();
    // An answer without strokes is still delivered, with an empty vector; the sink has to look at
    // rsp_code to tell it from a refusal.
    toRecords(in.brush_data(), out.brushes);
}

void KindTraits<0x80004>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
}

void KindTraits<0x80005>::fill(const Message &in, Record &out)
{
    out.uid = in.uid();
    out.cid = in.cid();
    out.page_type_id = in.page_type_id();
    out.command = in.command();
    toRecords(in.virovovu_id(), out.ids);
}

void KindTraits<0x80006>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
}

void KindTraits<0x80007>::fill(const Message &in, Record &out)
{
    out.uid = in.uid();
    out.cid = in.cid();
    out.page_type_id = in.page_type_id();
    out.command = in.command();
    toRecords(in.brush_data(), out.brushes);
}

void KindTraits<0x80008>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
    out.reason = in.reason();
}

void KindTraits<0x80009>::fill(const Message &in, Record &out)
{
    fillPage(in, out);
}

void KindTraits<0x8000a>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
    out.reason = in.reason();
}

void KindTraits<0x8000b>::fill(const Message &in, Record &out)
{
    fillPage(in, out);
    // Only the destroy notice has a target index and an id list; both are passed on as received,
    // without checking one against the other.
    out.target_idx = in.target_idx();
    toRecords(in.virovovu_id(), out.ids);
}

void KindTraits<0x8000c>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
}

void KindTraits<0x8000d>::fill(const Message &in, Record &out)
{
    fillPage(in, out);
    // Cut to 16 bits like the role and right in fillPage, so a flag set only above bit 15 would
    // arrive as 0.
    out.show_flag = std::uint16_t(in.show_flag());
}

void KindTraits<0x8000e>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
    out.reason = in.reason();
}

void KindTraits<0x8000f>::fill(const Message &in, Record &out)
{
    out.target_uid = in.target_uid();
    out.target_client_type = std::uint16_t(in.target_client_type());
    out.right = std::uint16_t(in.right());
}

void KindTraits<0x80010>::fill(const Message &in, Record &out)
{
    out.rsp_code = in.rsp_code();
    out.reason = in.reason();
}

void KindTraits<0x80011>::fill(const Message &in, Record &out)
{
    out.cid = in.cid();
    out.page_type_id = in.page_type_id();
    toRecord(in.mouse_data(), out.mouse);
}

} // namespace

// First stage, on the parsing thread: it must not call sinks. The holder and the message live only
// for this call, so everything the host is to see has to be copied into the record. On a failure,
// already logged by ReceiveMessage, the out pointer stays null, so OnPacket posts nothing and the
// sinks hear nothing of that frame.
template <std::uint32_t Kind>
int CVirovovuMgr::Unpack(TPacketRecord *record, CSvcDataBase **out)
{
    using Traits = KindTraits<Kind>;
    typename Traits::Body holder;
    typename Traits::Message message;
    if (ReceiveMessage(record, holder, message) != 0)
        return -1;
    // Held by a unique_ptr while it is filled, so an exception from a string or vector copy does
    // not leak it. After the release the transaction manager owns it and deletes it after
    // delivery, or at once when it cannot be posted.
    auto result = std::make_unique<typename Traits::Record>();
    // The sequence word comes from the frame header, not from the message, so it is set here once
    // for every kind.
    result->seq = record->header.seq;
    Traits::fill(message, *result);
    *out = result.release();
    return 0;
}

// UI stage, on the transaction manager's thread. The downcast holds because Register enters both
// stages under the same Kind, so the record is one that Unpack of that Kind made. Posting another
// record type, or null, under one of these ids would break this.
template <std::uint32_t Kind>
int CVirovovuMgr::Deliver(CSvcDataBase *record)
{
    auto *typed = static_cast<typename KindTraits<Kind>::Record *>(record);
    // All sinks get the same pointer in turn, so a change made by one is seen by the next. The
    // record is deleted once this stage returns; a sink that needs the data later has to copy it.
    walkSinks<IVirovovuSink>([typed](IVirovovuSink *sink) { KindTraits<Kind>::deliver(sink, typed); });
    return 0;
}

template <std::uint32_t Kind>
void CVirovovuMgr::Register()
{
    // The casts turn pointers to this class's methods into pointers to methods of the base, the
    // one type the command table stores. That is valid only while they are called on a
    // CVirovovuMgr, which is why the owner passed beside them is this object. The table splits the
    // id into halves: 0x80011 lands in group 8, entry 17.
    transactMgr()->RegisterCmd(Kind, this, static_cast<FirstStage>(&CVirovovuMgr::Unpack<Kind>),
                               static_cast<UiStage>(&CVirovovuMgr::Deliver<Kind>));
}

// Registers the first id and recurses on the rest until none is left. The test has to be if
// constexpr: with a plain if, the last step would still instantiate RegisterAll with an empty
// list, which has no First, and would not compile.
template <std::uint32_t First, std::uint32_t... Rest>
void CVirovovuMgr::RegisterAll()
{
    Register<First>();
    if constexpr (sizeof...(Rest) > 0)
        RegisterAll<Rest...>();
}

// Runs from CreateTransact after SetTransactMgr; before that, transactMgr() is null and Register
// would dereference it.
int CVirovovuMgr::RegisterHandlers()
{
    // This list decides what is received. An id with a row in the table but missing here still
    // compiles, yet its frames are logged as orphans and dropped.
    RegisterAll<0x80001, 0x80002, 0x80003, 0x80004, 0x80005, 0x80006, 0x80007, 0x80008, 0x80009, 0x8000a, 0x8000b,
                0x8000c, 0x8000d, 0x8000e, 0x8000f, 0x80010, 0x80011>();
    return 0;
}

// ---- sending ----

int CVirovovuMgr::VirovovuMouseMsg(VirovovuMouseMsg_C2S *request)
{
    // The sends below share this pattern: null gives -1, the fields are copied into a message, and
    // the request stays the caller's. A result of 0 means that the message was serialized and
    // passed on, not that it was sent or answered; the answer comes later through a sink.
    if (!request)
        return -1;
    pb::VirovovuMouseMsg_C2S message;
    message.set_rds_idx(request->rds_idx);
    message.set_uid(request->uid);
    message.set_cid(request->cid);
    message.set_command(request->command);
    message.set_page_type_id(request->page_type_id);
    toMessage(request->brush, *message.mutable_brush_data());
    // The body starts empty and gives the command id by its type; SendMessage puts the serialized
    // block into it.
    TVirovovuMouseMsgRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::ReqVirovovuMsg(ReqVirovovuMsg_C2S *request)
{
    if (!request)
        return -1;
    pb::ReqVirovovuMsg_C2S message;
    message.set_uid(std::int64_t(request->uid)); // widened with zeros
    message.set_cid(request->cid);
    message.set_rds_id(request->rds_id);
    // Two sequence values travel here: seq_id inside the message, and the request's seq in the
    // frame header through SendMessage.
    message.set_seq(request->seq_id);
    message.set_page_type_id(request->page_type_id);
    message.set_msg_status(request->msg_status);
    message.set_stroke_type(request->stroke_type);
    message.set_offset(request->offset);
    TVirovovuReqMsgRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::UpdateVirovovuStatus(UpdateVirovovuStatus_C2S *request)
{
    if (!request)
        return -1;
    pb::UpdateVirovovuStatus_C2S message;
    message.set_uid(request->uid);
    message.set_cid(request->cid);
    message.set_page_type_id(request->page_type_id);
    message.set_command(request->command);
    // An empty list is not refused; the message then goes out with no ids.
    for (const SVirovovuId &id : request->ids)
        toMessage(id, *message.add_virovovu_id());
    TVirovovuUpdateStatusRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::UpdateVirovovuMsg(UpdateVirovovuMsg_C2S *request)
{
    if (!request)
        return -1;
    pb::UpdateVirovovuMsg_C2S message;
    message.set_uid(request->uid);
    message.set_cid(request->cid);
    message.set_page_type_id(request->page_type_id);
    message.set_command(request->command);
    // Whole brushes with their points can make this message large, and nothing splits it.
    // SendMessage takes up to 65535 bytes; at 65536 it logs the error and returns -1 with nothing
    // sent, so a caller with many brushes has to divide them over several requests.
    for (const SBrushDataEx &brush : request->brushes)
        toMessage(brush, *message.add_brush_data());
    TVirovovuUpdateMsgRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::ClearVirovovu(ClearVirovovu_C2S *request)
{
    if (!request)
        return -1;
    pb::ClearVirovovu_C2S message;
    setPage(*request, message);
    TVirovovuClearRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::DestroyVirovovu(DestroyVirovovu_C2S *request)
{
    if (!request)
        return -1;
    pb::DestroyVirovovu_C2S message;
    setPage(*request, message);
    // The index and the id list are both sent whatever the command is; no choice between them is
    // made here.
    message.set_target_idx(request->target_idx);
    for (const SVirovovuId &id : request->ids)
        toMessage(id, *message.add_virovovu_id());
    TVirovovuDestroyRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::DisplayVirovovu(DisplayVirovovu_C2S *request)
{
    if (!request)
        return -1;
    pb::DisplayVirovovu_C2S message;
    setPage(*request, message);
    message.set_show_flag(request->show_flag);
    TVirovovuDisplayPageRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::VirovovuSetPermission(VirovovuSetPermission_C2S *request)
{
    if (!request)
        return -1;
    pb::VirovovuSetPermission_C2S message;
    // This message is given no page type or command, so its fields are set one by one rather than
    // through setPage.
    message.set_uid(request->uid);
    message.set_cid(request->cid);
    message.set_usr_role(request->usr_role);
    message.set_target_uid(request->target_uid);
    message.set_target_client_type(request->target_client_type);
    message.set_right(request->right);
    TVirovovuSetPermissionRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

int CVirovovuMgr::VirovovuMouseMove(VirovovuMouseMove_C2S *request)
{
    if (!request)
        return -1;
    pb::VirovovuMouseMove_C2S message;
    message.set_cid(request->cid);
    message.set_page_type_id(request->page_type_id);
    // The uid and user name travel only inside the mouse data; the outer message is given just the
    // class and page type.
    toMessage(request->mouse, *message.mutable_mouse_data());
    TVirovovuMouseMoveRQ body;
    return SendMessage(body, message, request->seq, 0, 0, LogSource);
}

} // namespace parlo
