/*
 * Translates class traffic between plain records and protobuf messages. Requests are copied field
 * by field into a message and sent under their command id. Arriving commands pass through two
 * stages bound together by RegisterHandlers: an Unpack method parses the packet into a new record,
 * and a Deliver method casts that record back to its type and hands it to the sinks. Nothing
 * checks the cast, so the two stages of a command have to agree on the record type.
 */
#include "CClassMgr.h"

#include "CTransactMgr.h"
#include "CmdId.h"
#include "TPacketRecord.h"
#include "WireText.h"

#include "client_packet_class.pb.h"

namespace parlo {

int CClassMgr::RegisterHandlers()
{
    CTransactMgr *mgr = transactMgr();
    // Binds a command id to its two stages on this object. The casts to the common stage types
    // hide the concrete record type, so a wrong pairing would still compile and the Deliver method
    // would misread the record.
    const auto reg = [&](std::uint32_t id, FirstStage first, UiStage ui) { mgr->RegisterCmd(id, this, first, ui); };
    reg(CmdId::EnterClass, static_cast<FirstStage>(&CClassMgr::UnpackEnter),
        static_cast<UiStage>(&CClassMgr::DeliverEnter));
    reg(CmdId::ClassPubMem, static_cast<FirstStage>(&CClassMgr::UnpackPubMem),
        static_cast<UiStage>(&CClassMgr::DeliverPubMem));
    reg(CmdId::LeaveClass, static_cast<FirstStage>(&CClassMgr::UnpackLeave),
        static_cast<UiStage>(&CClassMgr::DeliverLeave));
    reg(CmdId::ForceLeaveClass, static_cast<FirstStage>(&CClassMgr::UnpackForceLeave),
        static_cast<UiStage>(&CClassMgr::DeliverForceLeave));
    reg(CmdId::ClassClose, static_cast<FirstStage>(&CClassMgr::UnpackClose),
        static_cast<UiStage>(&CClassMgr::DeliverClose));
    // These commands are accepted and dropped: Consume leaves the output pointer untouched and
    // DeliverNothing calls no sink.
    for (std::uint32_t id : {CmdId::ClassIgnoredC, CmdId::ClassIgnoredD, CmdId::ClassIgnoredA, CmdId::ClassIgnoredB})
        reg(id, static_cast<FirstStage>(&CClassMgr::Consume), static_cast<UiStage>(&CClassMgr::DeliverNothing));
    return 0;
}

int CClassMgr::EnterClass(const ClassEnter_C2S *request)
{
    // Without a record there is nothing to send: the caller sees it as a failed send.
    if (!request)
        return -1;
    ClientPacketClass::EnterClass_C2S message;
    message.set_inside_org(request->inside_org);
    message.set_out_org(request->out_org);
    // Both forms of the class id are sent as given. The room service fills only the text form, so
    // its requests carry 0 here.
    message.set_cid(request->cid);
    message.set_str_cid(request->str_cid);
    message.set_course_id(request->course_id);
    // One buffer serves both conversions; this works because the protobuf setter copies the string
    // before the buffer is used again.
    std::string text;
    wstringToUtf8(request->usr_name, text);
    message.set_usr_name(text);
    wstringToUtf8(request->avatar, text);
    message.set_avatar(text);
    message.set_class_play_mode(request->class_play_mode);
    message.set_class_type(request->class_type);
    message.set_usr_role(request->usr_role);
    message.set_reserved(request->reserved);
    return SendMessage(CmdId::EnterClass, message, request->seq);
}

int CClassMgr::LeaveClass(const ClassLeave_C2S *request)
{
    // Without a record there is nothing to send: the caller sees it as a failed send.
    if (!request)
        return -1;
    ClientPacketClass::LeaveClass_C2S message;
    // Fields the caller leaves alone go out as 0: the room service sets just cid, so both
    // organisation ids and the course id are 0 in its requests.
    message.set_inside_org(request->inside_org);
    message.set_out_org(request->out_org);
    message.set_cid(request->cid);
    message.set_course_id(request->course_id);
    return SendMessage(CmdId::LeaveClass, message, request->seq);
}

int CClassMgr::UnpackEnter(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketClass::EnterClass_S2C message;
    // Parsing comes before the allocation, so a packet that cannot be read leaves no record to
    // free and the output pointer unset.
    if (ReceiveMessage(record, message) != 0)
        return -1;
    // The new record leaves through the output pointer; neither this method nor DeliverEnter frees
    // it.
    auto *result = new ClassEnter_S2C;
    result->seq = record->header.seq;
    result->rsp_code = message.rsp_code();
    result->inside_org = message.inside_org();
    result->out_org = message.out_org();
    result->cid = message.cid();
    result->course_id = message.course_id();
    result->member_count = message.member_count();
    result->server_time = message.server_time();
    *out = result;
    return 0;
}

int CClassMgr::UnpackPubMem(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketClass::ClassPubMem_S2C message;
    if (ReceiveMessage(record, message) != 0)
        return -1;
    auto *result = new ClassPubMem_S2C;
    result->seq = record->header.seq;
    result->present_ver = message.present_ver();
    result->flag = message.flag();
    result->cid = message.cid();
    result->uid = message.uid();
    // The message field is wider than the record's 16 bits, so only the low half is kept: 65537
    // would arrive as 1.
    result->client_type = std::uint16_t(message.client_type());
    result->usr_role = std::uint16_t(message.usr_role());
    // Text is UTF-8 on the wire and UTF-16 in the records, the reverse of the conversion in
    // EnterClass.
    utf8ToWstring(message.usr_name(), result->usr_name);
    utf8ToWstring(message.avator(), result->avator);
    *out = result;
    return 0;
}

int CClassMgr::UnpackLeave(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketClass::LeaveClass_S2C message;
    if (ReceiveMessage(record, message) != 0)
        return -1;
    auto *result = new ClassLeave_S2C;
    result->rsp_code = message.rsp_code();
    result->inside_org = message.inside_org();
    result->out_org = message.out_org();
    result->cid = message.cid();
    result->course_id = message.course_id();
    *out = result;
    return 0;
}

int CClassMgr::UnpackForceLeave(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketClass::ForceLeaveClass_S2C message;
    if (ReceiveMessage(record, message) != 0)
        return -1;
    auto *result = new ClassForceLeave;
    result->seq = record->header.seq;
    // The code is narrowed to 16 bits here, whereas enter and leave results keep 32, so the same
    // variable type does not fit all three.
    result->rsp_code = std::uint16_t(message.rsp_code());
    result->cid = message.cid();
    result->force_uid = message.force_uid();
    result->reason = std::uint16_t(message.reason());
    *out = result;
    return 0;
}

int CClassMgr::UnpackClose(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketClass::ClassClose_S2C message;
    if (ReceiveMessage(record, message) != 0)
        return -1;
    // A close carries a reason but no response code, so sinks have no success or failure to test.
    auto *result = new ClassClose;
    result->seq = record->header.seq;
    result->inside_org = message.inside_org();
    result->out_org = message.out_org();
    result->cid = message.cid();
    result->course_id = message.course_id();
    result->reason = std::uint16_t(message.reason());
    *out = result;
    return 0;
}

int CClassMgr::Consume(TPacketRecord *, CSvcDataBase **)
{
    return 0; // accepted without effect: nothing is posted
}

int CClassMgr::DeliverEnter(CSvcDataBase *record)
{
    // The sinks receive the same mutable record one after another, so a change made by one is seen
    // by the next. Their return values are ignored.
    forEachSink([record](IClassSink *sink) { sink->OnEnterClass(static_cast<ClassEnter_S2C *>(record)); });
    return 0;
}

int CClassMgr::DeliverPubMem(CSvcDataBase *record)
{
    forEachSink([record](IClassSink *sink) { sink->OnClassPubMem(static_cast<ClassPubMem_S2C *>(record)); });
    return 0;
}

int CClassMgr::DeliverLeave(CSvcDataBase *record)
{
    forEachSink([record](IClassSink *sink) { sink->OnLeaveClassRsp(static_cast<ClassLeave_S2C *>(record)); });
    return 0;
}

int CClassMgr::DeliverForceLeave(CSvcDataBase *record)
{
    // The cast holds because RegisterHandlers pairs this method with UnpackForceLeave, which
    // creates exactly this type.
    forEachSink([record](IClassSink *sink) { sink->OnForceLeaveClass(static_cast<ClassForceLeave *>(record)); });
    return 0;
}

int CClassMgr::DeliverClose(CSvcDataBase *record)
{
    forEachSink([record](IClassSink *sink) { sink->OnCloseClassNotify(static_cast<ClassClose *>(record)); });
    return 0;
}

// Fills the second stage that reg requires for the ignored commands; the record is not looked at.
int CClassMgr::DeliverNothing(CSvcDataBase *)
{
    return 0;
}

} // namespace parlo
