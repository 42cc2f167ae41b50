/*
 * Maps command ids to functions that each create one message class, so that code holding only the
 * id from a frame can get an object able to read that frame. The lookup by id and the list of ids
 * both go through one table, so they cannot disagree. Created objects hold their constructor's
 * defaults until their read replaces them.
 */
#include "new_net/MessageFactory.h"

#include "new_net/FileMsg.h"
#include "new_net/LinkMsg.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/PermissionMsg.h"
#include "new_net/ReStaticDablo.h"
#include "new_net/RoomMsg.h"
#include "new_net/VirovovuMouseMoveMsg.h"
#include "new_net/VirovovuMouseMsg.h"
#include "new_net/VirovovuRevertMsg.h"

#include <QMap>


namespace net {

namespace {

// Each instantiation is a plain function of the same type whatever T is, which is what lets one
// table hold them all. T must derive from Message and have a constructor without arguments; the
// returned shared pointer owns the object.
template <typename T>
MessagePtr make()
{
    return MessagePtr(new T);
}

using Creator = MessagePtr (*)();

const QMap<int, Creator> &registry()
{
    // Built on the first call and constant from then on. A class that has no row here cannot be
    // created from its id, neither for a received frame nor for an element of a nested list.
    static const QMap<int, Creator> table{
        {cmd::SetPermission, &make<SetPermissionMsg>},
        {cmd::UploadFile, &make<UploadFileMsg>},
        {cmd::VirovovuMouse, &make<VirovovuMouseMsg>},
        {cmd::RequestPatchedMouse, &make<RequestPatchedMouseMsg>},
        {cmd::NotifyPatchedMouse, &make<NotifyPatchedMouseMsg>},
        {cmd::VirovovuRevert, &make<VirovovuRevertMsg>},
        {cmd::VirovovuMouseMove, &make<VirovovuMouseMoveMsg>},
        {cmd::ReStaticDablo, &make<ReStaticDablo>},
        {cmd::EnterRoom, &make<EnterRoomMsg>},
        {cmd::ExitRoom, &make<ExitRoomMsg>},
        {cmd::DestoryRoom, &make<DestoryRoomMsg>},
        {cmd::SetPermissionAck, &make<SetPermissionMsgAck>},
        {cmd::UploadFileAck, &make<UploadFileMsgAck>},
        {cmd::VirovovuMouseAck, &make<VirovovuMouseMsgAck>},
        {cmd::RequestPatchedMouseAck, &make<RequestPatchedMouseMsgAck>},
        {cmd::NotifyPatchedMouseAck, &make<NotifyPatchedMouseMsgAck>},
        {cmd::VirovovuRevertAck, &make<VirovovuRevertMsgAck>},
        {cmd::VirovovuMouseMoveAck, &make<VirovovuMouseMoveMsgAck>},
        {cmd::ReStaticDabloAck, &make<ReStaticDabloAck>},
        {cmd::EnterRoomAck, &make<EnterRoomMsgAck>},
        {cmd::ExitRoomAck, &make<ExitRoomMsgAck>},
        {cmd::DestoryRoomAck, &make<DestoryRoomMsgAck>},
        {cmd::DownloadFile, &make<DownloadFileMsg>},
        {cmd::S2C_RequestPatchedMouse, &make<S2C_RequestPatchedMouseMsg>},
        {cmd::S2C_NotifyPatchedMouse, &make<S2C_NotifyPatchedMouseMsg>},
        {cmd::PintSyn, &make<PintMsgSyn>},
        {cmd::DownloadFileAck, &make<DownloadFileMsgAck>},
        {cmd::S2C_RequestPatchedMouseAck, &make<S2C_RequestPatchedMouseMsgAck>},
        {cmd::S2C_NotifyPatchedMouseAck, &make<S2C_NotifyPatchedMouseMsgAck>},
        {cmd::PintAck, &make<PintMsgAck>},
        {cmd::SetPermissionNotify, &make<SetPermissionMsgNotify>},
        {cmd::VirovovuMouseNotify, &make<VirovovuMouseMsgNotify>},
        {cmd::VirovovuRevertNotify, &make<VirovovuRevertMsgNotify>},
        {cmd::ErrorAck, &make<ErrorAck>},
        {cmd::VirovovuMouseMoveNotify, &make<VirovovuMouseMoveMsgNotify>},
        {cmd::ReStaticDabloNotify, &make<ReStaticDabloNotify>},
        {cmd::EnterRoomNotify, &make<EnterRoomMsgNotify>},
        {cmd::ExitRoomNotify, &make<ExitRoomMsgNotify>},
        {cmd::DestoryRoomNotify, &make<DestoryRoomMsgNotify>},
    };
    return table;
}

} // namespace

MessagePtr createVirovovuMessage(int commandId)
{
    // The default argument gives null for an unknown id without adding a row: 2009 yields a new
    // PintMsgSyn, while 10 yields an empty pointer that callers must test for.
    const Creator creator = registry().value(commandId, nullptr);
    return creator ? creator() : MessagePtr();
}

QList<int> registeredCommandIds()
{
    // QMap keeps its keys sorted, so the order of the rows above does not matter.
    return registry().keys();
}

} // namespace net
