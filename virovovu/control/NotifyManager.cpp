/*
 * Receives server messages in one slot and sorts them by command id: a heartbeat is answered at
 * once, membership and permission changes update the room's state and then the host, and strokes
 * and commands go on to handleStrokeOrCommand. That method checks the area id, the payload and,
 * for some commands, the sender's right before it hands a copy to the page manager of the named
 * area. attachRoom has to come first, because the slot returns at once while no room is set. The
 * host callback is optional and is tested before each use.
 */
#include "control/NotifyManager.h"

#include "control/PageManager.h"
#include "control/ResponseManager.h"
#include "data/BrushData.h"
#include "data/CmdData.h"
#include "interface/PageData.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"
#include "new_net/LinkMsg.h"
#include "new_net/PermissionMsg.h"
#include "new_net/ReStaticDablo.h"
#include "new_net/RoomMsg.h"
#include "new_net/VirovovuMouseMoveMsg.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/RoomData.h"

void NotifyManager::attachRoom(RoomImpl *room)
{
    m_room = room;
    m_roomData = room ? room->getRoomData() : nullptr;
    if (room && room->getMessageService())
        connect(room->getMessageService(), &net::RoomMessageService::OnMessageReceived, this,
                &NotifyManager::OnMessageReceived);
}

void NotifyManager::createArea(const QString &areaId)
{
    if (m_notify)
        m_notify->onNotifyCreateArea(areaId);
}

void NotifyManager::notifyShowArea(const QString &areaId, int pageIndex)
{
    if (m_roomData && m_roomData->getRole() == Virovovu::RoleTeacher) {
        VLOG("Invalide notify showarea for teacher");
        return;
    }
    if (m_notify)
        m_notify->onNotifyShowArea(areaId, pageIndex);
}

bool NotifyManager::areaExists(const QString &areaId, int) const
{
    return m_room && m_room->areaById(areaId);
}

bool NotifyManager::senderMay(int senderId, int command) const
{
    if (!m_room || !m_room->isOnline())
        return true;
    // A sender the map does not know counts as 0, which has no write bit, so a clear from it is
    // refused.
    const int permission = m_room->getMessageService()->userPermissions().value(senderId, 0);
    // Clearing takes every author's strokes off the page: any member who may write; the page
    // and area commands steer everybody's view: read and write, as the teacher holds it.
    if (command == CmdClear)
        return permission & Virovovu::PermissionWrite;
    // An exact match, unlike the bit test above: the right to write alone is not enough here.
    return permission == Virovovu::PermissionReadWrite;
}

void NotifyManager::OnMessageReceived(int cmdid, QSharedPointer<net::Message> msg)
{
    if (!msg || !m_room)
        return;
    switch (cmdid) {
    case net::cmd::PintSyn: {
        // The heartbeat is answered from here directly; neither an area nor the host takes part.
        auto ack = QSharedPointer<net::PintMsgAck>::create();
        ack->setField(0, 0);
        // Its frame carries no serial id, yet it takes one from the counter like every message.
        m_room->getMessageService()->messageSender()->sendMessage(ack, true, false);
        break;
    }
    case net::cmd::SetPermissionNotify: {
        auto notice = msg.dynamicCast<net::SetPermissionMsgNotify>();
        if (!notice)
            return;
        if (m_roomData) {
            m_roomData->setPermi(Virovovu::Permission(notice->permission()));
            // The map picks whom a page's strokes are pulled from; the local user is one of them.
            m_room->getMessageService()->setUserPermission(m_roomData->getUserId(), m_roomData->getPermission());
        }
        if (m_notify)
            m_notify->notifyAuthorize(Virovovu::Permission(notice->permission()));
        break;
    }
    case net::cmd::EnterRoomNotify: {
        auto notice = msg.dynamicCast<net::EnterRoomMsgNotify>();
        if (!notice)
            return;
        // Only a teacher is entered in the message service; a member of another role is just
        // reported to the host.
        if (notice->role() == Virovovu::RoleTeacher)
            m_room->getMessageService()->addTeacher(notice->userId());
        if (m_notify)
            m_notify->notifyEnterRoom(notice->userId());
        break;
    }
    case net::cmd::ExitRoomNotify: {
        auto notice = msg.dynamicCast<net::ExitRoomMsgNotify>();
        if (!notice)
            return;
        m_room->getMessageService()->removeUser(notice->userId());
        if (m_notify)
            m_notify->notifyExitRoom(notice->userId());
        break;
    }
    case net::cmd::VirovovuMouseNotify:
        handleStrokeOrCommand(msg);
        break;
    case net::cmd::VirovovuMouseMoveNotify: {
        auto notice = msg.dynamicCast<net::VirovovuMouseMoveMsgNotify>();
        // dynamicCast gives null when the message is of another class, so the notice is tested
        // before its area id is read.
        VirovovuImpl *area = notice ? m_room->areaById(notice->pageTypeId()) : nullptr;
        if (area && area->pageManager()) {
            MouseMoveData data = notice->data();
            area->pageManager()->showRemoteCursor(&data);
        }
        break;
    }
    case net::cmd::ReStaticDabloNotify: {
        auto notice = msg.dynamicCast<net::ReStaticDabloNotify>();
        // Answered by pulling the named page's strokes again, and only for an area the room holds;
        // otherwise the request is dropped.
        if (notice && areaExists(notice->pageTypeId(), notice->pageId()) && m_room->getResponseManager())
            m_room->getResponseManager()->requestPatchedMouseMsgWithParam(notice->pageTypeId(), notice->pageId());
        break;
    }
    default:
        break;
    }
}

void NotifyManager::handleStrokeOrCommand(const QSharedPointer<net::Message> &msg)
{
    auto notice = msg.dynamicCast<net::VirovovuMouseMsgNotify>();
    if (!notice)
        return;
    const QString areaId = notice->pageTypeId();
    // The user id of the message itself is the one that counts: it is checked by senderMay and
    // later written over the id inside the stroke or command.
    const int sender = notice->userId();
    const int type = notice->cmdType();
    // The area id names a folder of the page cache.
    if (!PageData::isSafeDocId(areaId)) {
        VLOG("ignore message for the unusable area id:%s", VTEXT(areaId));
        return;
    }
    // Type 0 means the message carries a stroke, another value a command. Only the payload that
    // fits the type has to be there: type 0 without a brush ends here, while CmdClear without a
    // brush goes on if it has a cmd. The dereferences further down rely on this test.
    const bool stroke = type == 0;
    if (stroke ? !notice->brush() : !notice->cmd())
        return;
    switch (type) {
    case CmdDestroyArea:
    case CmdShowArea:
    case CmdClear:
    case CmdShowPage:
    case CmdHidePage:
    case CmdDestroyAllPages:
    case CmdDestroyPage:
        if (!senderMay(sender, type)) {
            VLOG("ignore command:%d from user %d without the right to it", type, sender);
            // The server tells only the member concerned and the teacher of a new right, so a
            // student granted one later is unknown here: the page is pulled again from the
            // teacher, whose client applied the clear if the right was there.
            if (type == CmdClear && m_roomData && m_roomData->getRole() != Virovovu::RoleTeacher
                && areaExists(areaId, notice->cmd()->pageId()) && m_room->getResponseManager())
                m_room->getResponseManager()->requestPatchedMouseMsgWithParam(areaId, notice->cmd()->pageId());
            return;
        }
        break;
    default:
        break;
    }
    // The two area commands end before the existence check below. A show for an area the room does
    // not hold therefore still reaches the host, unless the local user is the teacher.
    if (type == CmdDestroyArea) {
        m_room->removeArea(areaId);
        if (m_notify)
            m_notify->onNotifyDestroyArea(areaId);
        return;
    }
    if (type == CmdShowArea) {
        notifyShowArea(areaId, notice->cmd()->pageId());
        return;
    }
    const int pageId = stroke ? notice->brush()->pageId() : notice->cmd()->pageId();
    if (!areaExists(areaId, pageId)) {
        // Online, a stroke or command for an unknown area is dropped. Offline, the host is first
        // asked to create the area, so that a replayed recording can fill it.
        if (m_room->isOnline()) {
            if (stroke)
                VLOG("ignore virovovu");
            else
                VLOG("ignore command:%d", type);
            return;
        }
        createArea(areaId);
    }
    // Looked up again because createArea only asks the host; if the host made no area, or one
    // without a page manager, the message ends here.
    VirovovuImpl *area = m_room->areaById(areaId);
    if (!area || !area->pageManager())
        return;
    if (stroke) {
        // A copy, so that setting the sender and the area leaves the message's own stroke
        // unchanged.
        auto record = BrushDataPtr::create(*notice->brush());
        record->setUserId(sender);
        record->setDocId(areaId);
        area->pageManager()->receiveStroke(record);
    } else {
        CmdData command(*notice->cmd());
        command.setUserId(sender);
        command.setDocId(areaId);
        // The type from the message replaces the one inside the command, so the type dispatched is
        // the same one that went through the permission check above.
        command.setType(type);
        area->pageManager()->dispatchCmd(command);
    }
}
