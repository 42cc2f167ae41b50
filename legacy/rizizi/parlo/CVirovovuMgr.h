/*
 * Carries whiteboard actions out as C2S structs and brings answers back as S2C structs. A caller
 * fills a request and passes it to the matching manager method; an incoming packet goes through
 * Unpack, which turns the record into a struct, and then through Deliver, which takes that struct
 * on to the sinks. Nine kinds are shared by a request and its response, and eight are notices.
 * Seven of the eight notice structs derive from the request they report, so a field added to such
 * a request appears in its notice too.
 */
#pragma once
// The whiteboard traffic: the seventeen kinds 0x80001 to 0x80011 as request records sent and
// received records delivered to the whiteboard sinks on the transaction manager's thread. No
// state of its own: no response is matched to its request; the glue judges the answers.
#include "CSvcDataBase.h"
#include "CTransactBase.h"
#include "CmdId.h"
#include "IRoutineTask.h"
#include "SPacketBodyBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parlo {

// Members hold -32768 to 32767, while SMouseMoveData keeps x and y in 32 bits. A position of 40000
// fits there but not here, so a value must be brought into range before it is stored.
struct SPoint
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t interval = 0;
};

// One entry in the lists of the status and destroy requests. The response to a mouse message also
// has an rds_idx and a uid_draw_id, but as plain members rather than as this struct.
struct SVirovovuId
{
    std::int32_t rds_idx = 0;
    std::int32_t msg_status = 0;
    std::int32_t uid_draw_id = 0;
};

struct SMouseMoveData
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t uid = 0;
    std::string usr_name;
    bool is_teacher = false;
    std::int32_t stroke_type = 0;
    bool is_show = false;
};

struct SBrushData
{
    std::int64_t uid = 0;
    std::string page_type_id;
    std::int32_t page_id = 0;
    std::int32_t id = 0;
    std::int32_t brush_status = 0;
    std::int32_t area_width = 0;
    std::int32_t area_height = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t color = 0;
    std::uint16_t type = 0;
    std::uint16_t rude = 0;
    std::int32_t index = 0;
    std::int32_t offset = 0;
    std::int32_t show_flag = 0;
    std::string texture_url;
    bool remote = false;
    bool upload_texture = false;
    std::string text;
    std::string font_name;
    std::int32_t font_size = 0;
    std::int32_t point_cnt = 0; // sent and received as the number of points
    // Nothing in the struct ties this vector to point_cnt: code that adds three points must also
    // set point_cnt to 3.
    std::vector<SPoint> points;
};

// Has the same members as VirovovuMouseMsg_C2S except cid, so that several brushes can travel in
// one list. uid and page_type_id exist here and again inside brush, and setting one level leaves
// the other at its default.
struct SBrushDataEx
{
    std::int32_t rds_idx = 0;
    std::int64_t uid = 0;
    std::int32_t command = 0;
    std::string page_type_id;
    SBrushData brush;
};

// ---- packet bodies: a request, its response and its notice each name their command id ----

using TVirovovuMouseMsgRQ = TPacketBody<CmdId::VirovovuMouseMsg>;
using TVirovovuMouseMsgRS = TPacketBody<CmdId::VirovovuMouseMsg>;
using TVirovovuMouseMsgNotify = TPacketBody<CmdId::VirovovuMouseMsgNotify>;
using TVirovovuReqMsgRQ = TPacketBody<CmdId::VirovovuReqMsg>;
using TVirovovuReqMsgRS = TPacketBody<CmdId::VirovovuReqMsg>;
using TVirovovuUpdateStatusRQ = TPacketBody<CmdId::VirovovuUpdateStatus>;
using TVirovovuUpdateStatusRS = TPacketBody<CmdId::VirovovuUpdateStatus>;
using TVirovovuUpdateStatusNotify = TPacketBody<CmdId::VirovovuUpdateStatusNotify>;
using TVirovovuUpdateMsgRQ = TPacketBody<CmdId::VirovovuUpdateMsg>;
using TVirovovuUpdateMsgRS = TPacketBody<CmdId::VirovovuUpdateMsg>;
using TVirovovuUpdateMsgNotify = TPacketBody<CmdId::VirovovuUpdateMsgNotify>;
using TVirovovuClearRQ = TPacketBody<CmdId::VirovovuClear>;
using TVirovovuClearRS = TPacketBody<CmdId::VirovovuClear>;
using TVirovovuClearNotify = TPacketBody<CmdId::VirovovuClearNotify>;
using TVirovovuDestroyRQ = TPacketBody<CmdId::VirovovuDestroy>;
using TVirovovuDestroyRS = TPacketBody<CmdId::VirovovuDestroy>;
using TVirovovuDestroyNotify = TPacketBody<CmdId::VirovovuDestroyNotify>;
using TVirovovuDisplayPageRQ = TPacketBody<CmdId::VirovovuDisplayPage>;
using TVirovovuDisplayPageRS = TPacketBody<CmdId::VirovovuDisplayPage>;
// The page-display notice has no body type of its own: a received body's id is never consulted.
using TVirovovuSetPermissionRQ = TPacketBody<CmdId::VirovovuSetPermission>;
using TVirovovuSetPermissionRS = TPacketBody<CmdId::VirovovuSetPermission>;
using TVirovovuSetPermissionNotify = TPacketBody<CmdId::VirovovuSetPermissionNotify>;
using TVirovovuMouseMoveRQ = TPacketBody<CmdId::VirovovuMouseMove>;
using TVirovovuMouseMoveRS = TPacketBody<CmdId::VirovovuMouseMove>;
using TVirovovuMouseMoveNotify = TPacketBody<CmdId::VirovovuMouseMoveNotify>;

// ---- requests ----

struct VirovovuMouseMsg_C2S : CSvcDataBase
{
    std::int32_t rds_idx = 0;
    std::int64_t uid = 0;
    std::int64_t cid = 0;
    std::int32_t command = 0;
    std::string page_type_id;
    SBrushData brush;
};

struct ReqVirovovuMsg_C2S : CSvcDataBase
{
    // Unsigned 32 bits, where the other requests that have their own uid use a signed 64-bit one.
    // A value above 4294967295 does not survive the assignment whole.
    std::uint32_t uid = 0;
    std::int64_t cid = 0;
    std::int32_t rds_id = 0;
    std::int32_t seq_id = 0;
    std::string page_type_id;
    std::int32_t msg_status = 0;
    std::int32_t stroke_type = 0;
    std::int32_t offset = 0;
};

struct UpdateVirovovuStatus_C2S : CSvcDataBase
{
    std::int64_t uid = 0;
    std::int64_t cid = 0;
    std::string page_type_id;
    std::int32_t command = 0;
    std::vector<SVirovovuId> ids;
};

// command and page_type_id apply at this level and are present again in each entry of brushes;
// filling the outer pair does not fill the entries.
struct UpdateVirovovuMsg_C2S : CSvcDataBase
{
    std::int64_t uid = 0;
    std::int64_t cid = 0;
    std::string page_type_id;
    std::int32_t command = 0;
    std::vector<SBrushDataEx> brushes;
};

struct ClearVirovovu_C2S : CSvcDataBase
{
    std::int64_t uid = 0;
    std::int64_t cid = 0;
    std::uint16_t usr_role = 0;
    std::uint16_t right = 0;
    std::string page_type_id;
    std::int32_t command = 0;
};

// Reuses the members of the clear request and adds the list of entries. Because of the inheritance
// a pointer to this struct also converts to ClearVirovovu_C2S, so passing it to ClearVirovovu by
// mistake compiles, and that method sees only the clear members.
struct DestroyVirovovu_C2S : ClearVirovovu_C2S
{
    std::int32_t target_idx = 0;
    std::vector<SVirovovuId> ids;
};

// Also converts to a clear request. show_flag is 16 bits here but 32 bits in SBrushData, so the
// two are not interchangeable without a range check.
struct DisplayVirovovu_C2S : ClearVirovovu_C2S
{
    std::uint16_t show_flag = 0;
};

// Two users are involved: uid and usr_role stand beside target_uid, target_client_type and right.
// Swapping uid and target_uid compiles without complaint, as both are 64-bit.
struct VirovovuSetPermission_C2S : CSvcDataBase
{
    std::int64_t uid = 0;
    std::int64_t cid = 0;
    std::uint16_t usr_role = 0;
    std::int64_t target_uid = 0;
    std::uint16_t target_client_type = 0;
    std::uint16_t right = 0;
};

struct VirovovuMouseMove_C2S : CSvcDataBase
{
    std::int64_t cid = 0;
    std::string page_type_id;
    // The request has no uid of its own; the only one is mouse.uid, and a caller who leaves it
    // unset sends the default 0.
    SMouseMoveData mouse;
};

// ---- received ----

struct VirovovuMouseMsg_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::int32_t rds_idx = 0;
    std::int64_t uid = 0;
    std::string page_type_id;
    std::int32_t uid_draw_id = 0;
};

// Has the whole request, brush and points included, whereas the response VirovovuMouseMsg_S2C has
// only the code and a few ids. A sink that wants the drawing itself finds it in the notice.
struct NotifyVirovovuMouseMsg_S2C : VirovovuMouseMsg_C2S
{
};

// Uses the same SBrushDataEx entries as the update request and its notice, so a sink can handle
// all of them with one routine. There is no top-level uid, only cid, seq_id and page_type_id; the
// uids are in the entries.
struct ReqVirovovuMsg_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::int32_t max_rds_id = 0;
    std::int64_t cid = 0;
    std::int32_t seq_id = 0;
    std::string page_type_id;
    std::int32_t msg_status = 0;
    std::int32_t stroke_type = 0;
    std::int32_t max_data = 0;
    std::int32_t offset = 0;
    std::vector<SBrushDataEx> brushes;
};

// A response that carries only the service's code.
struct RspCode_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
};
// Empty, but a type of its own: each sink callback takes a distinct pointer type, so a status
// response cannot be passed where a message or display response is expected. A member added to
// RspCode_S2C reaches all three.
struct UpdateVirovovuStatus_S2C : RspCode_S2C
{
};
struct UpdateVirovovuMsg_S2C : RspCode_S2C
{
};
struct DisplayVirovovu_S2C : RspCode_S2C
{
};

// A response with the service's code and reason.
struct RspReason_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::int32_t reason = 0;
};
struct ClearVirovovu_S2C : RspReason_S2C
{
};
struct DestroyVirovovu_S2C : RspReason_S2C
{
};
struct VirovovuSetPermission_S2C : RspReason_S2C
{
};
struct VirovovuMouseMove_S2C : RspReason_S2C
{
};

struct NotifyUpdateVirovovuStatus_S2C : UpdateVirovovuStatus_C2S
{
};
struct NotifyUpdateVirovovuMsg_S2C : UpdateVirovovuMsg_C2S
{
};
struct NotifyClearVirovovu_S2C : ClearVirovovu_C2S
{
};
struct NotifyDestroyVirovovu_S2C : DestroyVirovovu_C2S
{
};
struct NotifyDisplayVirovovu_S2C : DisplayVirovovu_C2S
{
};

// Not derived from the permission request, unlike the other notices: it lacks uid, cid and
// usr_role, so a sink learns whose right changed but not from whom.
struct NotifySetPermisson_S2C : CSvcDataBase
{
    std::int64_t target_uid = 0;
    std::uint16_t target_client_type = 0;
    std::uint16_t right = 0;
};

struct NotifyVirovovuMouseMove_S2C : VirovovuMouseMove_C2S
{
};

// Every callback has a body that returns 0, so a sink overrides just the ones it needs. Mark the
// overrides with override: a method whose parameter type differs, for instance from
// NotifySetPermisson_S2C with its spelling, would otherwise compile as a new method and never be
// called.
class IVirovovuSink
{
public:
    virtual ~IVirovovuSink() = default;
    virtual int OnVirovovuMouseMsg(VirovovuMouseMsg_S2C *) { return 0; }
    virtual int OnNotifyVirovovuMouseMsg(NotifyVirovovuMouseMsg_S2C *) { return 0; }
    virtual int OnReqVirovovuMsg(ReqVirovovuMsg_S2C *) { return 0; }
    virtual int OnUpdateVirovovuStatus(UpdateVirovovuStatus_S2C *) { return 0; }
    virtual int OnNotifyUpdateVirovovuStatus(NotifyUpdateVirovovuStatus_S2C *) { return 0; }
    virtual int OnUpdateVirovovuMsg(UpdateVirovovuMsg_S2C *) { return 0; }
    virtual int OnNotifyUpdateVirovovuMsg(NotifyUpdateVirovovuMsg_S2C *) { return 0; }
    virtual int OnClearVirovovu(ClearVirovovu_S2C *) { return 0; }
    virtual int OnNotifyClearVirovovu(NotifyClearVirovovu_S2C *) { return 0; }
    virtual int OnDestroyVirovovu(DestroyVirovovu_S2C *) { return 0; }
    virtual int OnNotifyDestroyVirovovu(NotifyDestroyVirovovu_S2C *) { return 0; }
    virtual int OnDisplayVirovovu(DisplayVirovovu_S2C *) { return 0; }
    virtual int OnNotifyDisplayVirovovu(NotifyDisplayVirovovu_S2C *) { return 0; }
    virtual int OnVirovovuSetPermission(VirovovuSetPermission_S2C *) { return 0; }
    virtual int OnNotifySetPermission(NotifySetPermisson_S2C *) { return 0; }
    virtual int OnVirovovuMouseMove(VirovovuMouseMove_S2C *) { return 0; }
    virtual int OnNotifyVirovovuMouseMove(NotifyVirovovuMouseMove_S2C *) { return 0; }
};

// One method per request kind. ReqVirovovuMsg is the only one without a matching notice, so its
// result reaches sinks through OnReqVirovovuMsg alone.
class IVirovovuMgr
{
public:
    virtual ~IVirovovuMgr() = default;
    virtual int AddSink(IVirovovuSink *sink) = 0;
    virtual int RemoveSink(IVirovovuSink *sink) = 0;
    virtual int VirovovuMouseMsg(VirovovuMouseMsg_C2S *request) = 0;
    virtual int ReqVirovovuMsg(ReqVirovovuMsg_C2S *request) = 0;
    virtual int UpdateVirovovuStatus(UpdateVirovovuStatus_C2S *request) = 0;
    virtual int UpdateVirovovuMsg(UpdateVirovovuMsg_C2S *request) = 0;
    virtual int ClearVirovovu(ClearVirovovu_C2S *request) = 0;
    virtual int DestroyVirovovu(DestroyVirovovu_C2S *request) = 0;
    virtual int DisplayVirovovu(DisplayVirovovu_C2S *request) = 0;
    virtual int VirovovuSetPermission(VirovovuSetPermission_C2S *request) = 0;
    virtual int VirovovuMouseMove(VirovovuMouseMove_C2S *request) = 0;
};

// Overrides none of the IRoutineTask hooks, so each of them returns 0 here and connection
// milestones change nothing in this class.
class CVirovovuMgr : public CTransactBase, public IRoutineTask, public IVirovovuMgr
{
public:
    int AddSink(IVirovovuSink *sink) override { return addSinkPlace(sink); }
    int RemoveSink(IVirovovuSink *sink) override { return removeSinkPlace(sink); }
    int VirovovuMouseMsg(VirovovuMouseMsg_C2S *request) override;
    int ReqVirovovuMsg(ReqVirovovuMsg_C2S *request) override;
    int UpdateVirovovuStatus(UpdateVirovovuStatus_C2S *request) override;
    int UpdateVirovovuMsg(UpdateVirovovuMsg_C2S *request) override;
    int ClearVirovovu(ClearVirovovu_C2S *request) override;
    int DestroyVirovovu(DestroyVirovovu_C2S *request) override;
    int DisplayVirovovu(DisplayVirovovu_C2S *request) override;
    int VirovovuSetPermission(VirovovuSetPermission_C2S *request) override;
    int VirovovuMouseMove(VirovovuMouseMove_C2S *request) override;

    int RegisterHandlers() override;

    // One first stage and one UI stage per kind; `Kind` is the command id.
    template <std::uint32_t Kind>
    int Unpack(TPacketRecord *record, CSvcDataBase **out);
    // The stages share only a CSvcDataBase pointer, so for a given Kind both must agree on the
    // concrete struct. If Unpack made a clear response and Deliver treated it as a display
    // response, the compiler would not notice.
    template <std::uint32_t Kind>
    int Deliver(CSvcDataBase *record);

private:
    template <std::uint32_t Kind>
    void Register();
    // First is separate from the pack so that the list cannot be empty. With 0x80001 and 0x80002,
    // First is 0x80001 and Rest holds 0x80002; with a single id Rest is empty, and a further call
    // on Rest alone would not compile.
    template <std::uint32_t First, std::uint32_t... Rest>
    void RegisterAll();
};

} // namespace parlo
