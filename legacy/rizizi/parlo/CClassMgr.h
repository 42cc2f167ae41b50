/*
 * Declares the records, the sink interface and the manager that class traffic passes through.
 * Callers fill the C2S records and give them to the manager; the other records are created by its
 * Unpack methods and reach the sinks through its Deliver methods. They share one base type, which
 * lets a single pair of handler signatures carry every kind.
 */
#pragma once
// The class commands: enter and leave requests, and the service's enter and leave results,
// member publications, forced leaves and class closes as records for the class sinks on the
// transaction manager's thread. No state of its own: no time-out, no retry.
#include "CSvcDataBase.h"
#include "CTransactBase.h"
#include "IRoutineTask.h"

#include <cstdint>
#include <string>

namespace parlo {

struct ClassEnter_C2S : CSvcDataBase
{
    std::int64_t inside_org = 0;
    std::int64_t out_org = 0;
    std::int64_t cid = 0;
    // A text form of the class id beside the numeric cid; the room service fills this one and
    // leaves cid at 0.
    std::string str_cid;
    std::int32_t course_id = 0;
    std::u16string usr_name;
    std::u16string avatar;
    std::uint16_t class_play_mode = 0;
    std::uint16_t class_type = 0;
    std::uint16_t usr_role = 0;
    std::int64_t reserved = 0;
};

// There is no text id here, so the room service converts its room id to a number before leaving.
struct ClassLeave_C2S : CSvcDataBase
{
    std::int64_t inside_org = 0;
    std::int64_t out_org = 0;
    std::int64_t cid = 0;
    std::int32_t course_id = 0;
};

struct ClassEnter_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::int64_t inside_org = 0;
    std::int64_t out_org = 0;
    std::int64_t cid = 0;
    std::int32_t course_id = 0;
    std::int32_t member_count = 0;
    std::int64_t server_time = 0;
};

struct ClassPubMem_S2C : CSvcDataBase
{
    std::int64_t present_ver = 0;
    // The class messager logs 0 as a member entering; its test expects both 1 and -1 to be logged
    // as leaving.
    std::int32_t flag = 0;
    std::int64_t cid = 0;
    // User ids may exceed 32 bits: 4294967801, which is 2 to the 32nd plus 505, must survive
    // unchanged.
    std::int64_t uid = 0;
    std::uint16_t client_type = 0;
    std::uint16_t usr_role = 0;
    std::u16string usr_name;
    std::u16string avator;
};

struct ClassLeave_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::int64_t inside_org = 0;
    std::int64_t out_org = 0;
    std::int64_t cid = 0;
    std::int32_t course_id = 0;
};

struct ClassForceLeave : CSvcDataBase
{
    std::uint16_t rsp_code = 0;
    std::int64_t cid = 0;
    std::int64_t force_uid = 0;
    std::uint16_t reason = 0;
};

struct ClassClose : CSvcDataBase
{
    std::int64_t inside_org = 0;
    std::int64_t out_org = 0;
    std::int64_t cid = 0;
    std::int32_t course_id = 0;
    std::uint16_t reason = 0;
};

// Every operation has a default that returns 0, so a sink overrides only the events it needs.
class IClassSink
{
public:
    virtual ~IClassSink() = default;
    // Virtual functions are normally laid out in declaration order, so removing a reserved entry
    // would shift the ones after it for separately built callers.
    virtual int OnReserved1(void *) { return 0; }
    virtual int OnReserved2(void *) { return 0; }
    virtual int OnEnterClass(ClassEnter_S2C *) { return 0; }
    virtual int OnClassPubMem(ClassPubMem_S2C *) { return 0; }
    virtual int OnLeaveClassRsp(ClassLeave_S2C *) { return 0; }
    virtual int OnForceLeaveClass(ClassForceLeave *) { return 0; }
    virtual int OnCloseClassNotify(ClassClose *) { return 0; }
    virtual int OnReserved3(void *) { return 0; }
    virtual int OnReserved4(void *) { return 0; }
};

class IClassMgr
{
public:
    virtual ~IClassMgr() = default;
    virtual int AddSink(IClassSink *sink) = 0;
    virtual int RemoveSink(IClassSink *sink) = 0;
    virtual int Reserved1(void *) = 0;
    virtual int Reserved2(void *) = 0;
    virtual int EnterClass(const ClassEnter_C2S *request) = 0;
    virtual int Reserved3(void *) = 0;
    virtual int LeaveClass(const ClassLeave_C2S *request) = 0;
    virtual int Reserved4(void *) = 0;
};

// Callers hold the IClassMgr part, while sink storage and sending come from CTransactBase. The two
// parts are unrelated types, so crossing between them takes a dynamic_cast, as the tests do.
class CClassMgr : public CTransactBase, public IRoutineTask, public IClassMgr
{
public:
    // Places are kept as untyped pointers, so the sink must go in as IClassSink, the type
    // forEachSink reads it back as. A messager with several bases can have a different address
    // under another type.
    int AddSink(IClassSink *sink) override { return addSinkPlace(sink); }
    int RemoveSink(IClassSink *sink) override { return removeSinkPlace(sink); }
    int Reserved1(void *) override { return 0; }
    int Reserved2(void *) override { return 0; }
    int EnterClass(const ClassEnter_C2S *request) override;
    int Reserved3(void *) override { return 0; }
    int LeaveClass(const ClassLeave_C2S *request) override;
    int Reserved4(void *) override { return 0; }

    int RegisterHandlers() override;

private:
    // Unpack methods return 0 with a new record in out, or -1 with out untouched.
    int UnpackEnter(TPacketRecord *record, CSvcDataBase **out);
    int UnpackPubMem(TPacketRecord *record, CSvcDataBase **out);
    int UnpackLeave(TPacketRecord *record, CSvcDataBase **out);
    int UnpackForceLeave(TPacketRecord *record, CSvcDataBase **out);
    int UnpackClose(TPacketRecord *record, CSvcDataBase **out);
    int Consume(TPacketRecord *record, CSvcDataBase **out);
    int DeliverEnter(CSvcDataBase *record);
    int DeliverPubMem(CSvcDataBase *record);
    int DeliverLeave(CSvcDataBase *record);
    int DeliverForceLeave(CSvcDataBase *record);
    int DeliverClose(CSvcDataBase *record);
    int DeliverNothing(CSvcDataBase *record);

    template <typename F>
    void forEachSink(F f) const
    {
        walkSinks<IClassSink>(f);
    }
};

} // namespace parlo
