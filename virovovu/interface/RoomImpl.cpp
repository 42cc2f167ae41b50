/*
 * Runs one room between the host's calls and the message service. Host calls change the shared
 * RoomData or become messages; results come back through the signals connected in init and reach
 * the host through m_operate and m_notify. Offline, enter, leave and destory call the result slots
 * directly, so the host gets its answers by the same route. Areas register by id, while the render
 * contexts, also kept by area id, decide which pages are asked for or offered again after entering
 * or reconnecting. init has to run before enter, or there are no callbacks to report to.
 */
#include "interface/RoomImpl.h"

#include "control/NotifyManager.h"
#include "control/PageManager.h"
#include "control/RenderContext.h"
#include "control/ResponseManager.h"
#include "control/RobotSmartPenAdapter.h"
#include "data/CmdData.h"
#include "interface/HostReference.h"
#include "interface/LibrarySettings.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"
#include "model/TextureStroke.h"
#include "new_net/MessageSender.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/PermissionMsg.h"
#include "new_net/ReStaticDablo.h"
#include "new_net/VirovovuMouseMoveMsg.h"
#include "user/RoomData.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace {

// Virovovu::PenType -> pen kind of the records.
const QMap<int, int> &penTypeMap()
{
    // Used in both directions: penKindOf looks up by host type, getPenType searches the values for
    // a kind. A new host tool needs its pair here, or penKindOf turns it into select.
    static const QMap<int, int> map{
        {Virovovu::PenTypeNone, PenNone},       {Virovovu::PenTypeSelect, PenSelect},
        {Virovovu::PenTypePen, PenPen},         {Virovovu::PenTypeLaser, PenLaser},
        {Virovovu::PenTypeLine, PenLine},       {Virovovu::PenTypeLineArrow, PenLineArrow},
        {Virovovu::PenTypeRect, PenRect},       {Virovovu::PenTypeTriangle, PenTriangle},
        {Virovovu::PenTypeEllipse, PenEllipse}, {Virovovu::PenTypeImage, PenImage},
        {Virovovu::PenTypeText, PenText},       {Virovovu::PenTypeEraser, PenEraser},
        {Virovovu::PenTypeDoc, PenDoc},
    };
    return map;
}

const char *hostPenTypeName(int type)
{
    static const char *const names[] = {"Select", "Pen",  "Laser", "Line",   "LineArrow", "Rect",
                                        "Triangle", "Circle", "Image", "Text", "Eraser",    "Doc"};
    // Type 1 gives names[0], "Select", and 12 gives names[11], "Doc". The range check keeps 0 and
    // values above 12 from reading outside the array.
    return type >= 1 && type <= 12 ? names[type - 1] : "Unknow";
}

const char *roleName(int role)
{
    switch (role) {
    case Virovovu::RoleTeacher: return "Teacher";
    case Virovovu::RoleStudent: return "Student";
    default: return "Unknow";
    }
}

// Removes what a listing without hidden entries shows, depth first, then the folder itself when
// it is empty. Links are removed, never followed.
void removeVisibleTree(const QString &path)
{
    // An empty path would make QDir stand for the working directory, whose contents would then be
    // deleted.
    if (path.isEmpty())
        return;
    QDir dir(path);
    if (!dir.exists())
        return;
    // QDir::Hidden is left out, so hidden entries are not listed. QDir::System is needed for links
    // whose target no longer exists; without it they would stay behind and keep their folder from
    // being removed.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &entry : entries) {
        // isDir also answers true for a link to a folder. The isSymLink test sends such a link to
        // QFile::remove, which deletes the link and leaves its target alone.
        if (entry.isDir() && !entry.isSymLink())
            removeVisibleTree(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    // rmdir refuses a folder that still has entries, so one holding a hidden file survives, and so
    // do its parents up to the starting path.
    QDir().rmdir(path);
}

} // namespace

RoomImpl::RoomImpl() : m_roomData(std::make_unique<RoomData>()), m_settings(LibrarySettings::instance()) {}

RoomImpl::~RoomImpl()
{
    // The service may still report while it leaves the room; nothing of this room hears it.
    QObject::disconnect(&m_messageService, nullptr, this, nullptr);
    m_notifyManager.reset();
    m_responseManager.reset();
    // The map holds raw pointers, so the contexts have to be deleted by hand; pointers got from
    // renderContext are invalid from here on.
    qDeleteAll(m_renderContexts);
    m_renderContexts.clear();
    m_refCount = -1;
}

bool RoomImpl::QueryInterface(int iid, void **out)
{
    // A null out has nowhere to take the interface: refused rather than written through.
    if (iid != Virovovu::IID_Room || !out)
        return false;
    *out = static_cast<Virovovu::IRoom *>(this);
    return true;
}

long RoomImpl::AddRef()
{
    return ++m_refCount;
}

// The count starts at 1 for the creator. After one AddRef it is 2: the first Release returns 1,
// the second deletes the room and returns -1. The caller must not touch the room after -1.
long RoomImpl::Release()
{
    if (m_refCount >= 0)
        --m_refCount;
    if (m_refCount > 0)
        return m_refCount;
    delete this;
    return -1;
}

void RoomImpl::init(Virovovu::eRole role, Virovovu::IRoomNotifyCallBack *notify,
                    Virovovu::IRoomOperateCallBack *operate, bool, bool pageSync, bool online)
{
    m_notify = notify;
    // Read by enter, leave and destory to choose between the message service and a direct call of
    // the result slot.
    m_online = online;
    // Connected to the service before the room itself: a message reaches the response manager,
    // then the notify manager, then the room.
    m_responseManager = std::make_unique<ResponseManager>();
    m_notifyManager = std::make_unique<NotifyManager>();
    m_responseManager->attachRoom(this);
    m_notifyManager->attachRoom(this);
    m_notifyManager->setNotifyCallBack(notify);
    m_operate = operate;
    m_roomData->setRole(role);
    m_roomData->setPageSync(pageSync);
    m_messageService.setNotifyCallBack(notify);
    m_messageService.setOnline(online);
    RobotSmartPenAdapter::instance()->connectDevice();
    // A room initialised again after uninit takes its slots afresh: still after both managers,
    // and each result is reported once, not once per init.
    QObject::disconnect(&m_messageService, nullptr, this, nullptr);
    // Qt calls the slots of a signal in the order they were connected, so these connections have
    // to stay below the two attachRoom calls.
    connect(&m_messageService, &net::RoomMessageService::onEnterRoomCompleted, this, &RoomImpl::onEnterRoomCompleted);
    connect(&m_messageService, &net::RoomMessageService::OnRoomExited, this, &RoomImpl::OnRoomExited);
    connect(&m_messageService, &net::RoomMessageService::OnDestoryRoom, this, &RoomImpl::OnRoomDestory);
    connect(&m_messageService, &net::RoomMessageService::OnMessageReceived, this, &RoomImpl::OnMessageReceived);
    connect(&m_messageService, &net::RoomMessageService::OnRoomErrorInfo, this, &RoomImpl::OnRoomErrorInfo);
    connect(&m_messageService, &net::RoomMessageService::notifyDisconnection, this, &RoomImpl::notifyDisconnection);
    connect(&m_messageService, &net::RoomMessageService::notifyReConnection, this, &RoomImpl::notifyReConnection);
    // mkpath also succeeds when the folder is already there, so a repeated init does no harm.
    QDir().mkpath(TextureStroke::cacheFolder());
}

void RoomImpl::uninit()
{
    RobotSmartPenAdapter::destroyInstance();
    // The loop runs over a copy of both registries, so it stays valid even if an area unregisters
    // while it is being detached. The replaced areas are added because no id in m_areas leads to
    // them any more.
    const QList<VirovovuImpl *> areas = m_areas.values() + m_replacedAreas;
    for (VirovovuImpl *area : areas)
        area->detachRoom();
    m_areas.clear();
    m_replacedAreas.clear();
    m_notifyManager.reset();
    m_responseManager.reset();
    // The service connections stay in place until the next init or the destructor; with this
    // pointer null, results that still arrive are logged but not passed to the operate callback.
    m_operate = nullptr;
    m_syncEnabled = true;
}

void RoomImpl::setDelegate(Virovovu::IRoomDelegate *delegate)
{
    holdHostReference(m_delegate, delegate);
}

bool RoomImpl::getDelegate(Virovovu::IRoomDelegate **out)
{
    if (!out || !m_delegate)
        return false;
    // The reference added here belongs to the caller, who has to release it. When the method
    // returns false, out is left unwritten and no reference is taken.
    m_delegate->AddRef();
    *out = m_delegate;
    return true;
}

void RoomImpl::enter(int userId, const QString &roomId, Virovovu::roomType type, const QString &userName)
{
    // A provisional right by role, in force until onEnterRoomCompleted replaces it with the
    // permission reported for this entry.
    m_roomData->setPermi(m_roomData->getRole() == Virovovu::RoleTeacher ? Virovovu::PermissionReadWrite
                                                                        : Virovovu::PermissionRead);
    m_roomData->setUserId(userId);
    // A user without a name goes by the id: user 42 becomes "42".
    m_roomData->setUserName(userName.isEmpty() ? QString::number(userId) : userName);
    VLOG("enter room start!! roomId:%s, userid:%d, username:%s, role type:%s, permission:%d", VTEXT(roomId),
         userId, VTEXT(m_roomData->getUserName()), roleName(m_roomData->getRole()),
         int(m_roomData->getPermission()));
    // Every enter starts with an empty page cache.
    removeVisibleTree(m_roomData->getUserDir());
    m_roomData->initRoom(this);
    m_roomData->setRoomId(roomId);
    if (m_online) {
        m_messageService.enterRoom(m_settings->serverHost, m_settings->serverPort, roomId, m_roomData->getRole(),
                                   int(type), userId);
    } else {
        // Without a server the entry succeeds at once, inside this call, so the host receives
        // onEnterSuccess before enter returns. Read and write are granted whatever the role, which
        // replaces the read-only right a student was given above.
        onEnterRoomCompleted(roomId, userId, true, false, Virovovu::PermissionReadWrite);
    }
}

void RoomImpl::onEnterRoomCompleted(const QString &roomId, int userid, bool succeed, bool isretry, int permission)
{
    VLOG("enter room result!! result:%d,roomId:%s,userid:%d,isretry:%d, permission:%d", int(succeed),
         VTEXT(roomId), userid, int(isretry), permission);
    if (succeed) {
        m_roomData->setUserId(userid);
        m_roomData->setPermi(Virovovu::Permission(permission));
        if (m_operate) {
            QMap<int, Virovovu::Permission> users;
            // The service keeps permissions as plain integers; they are converted one by one
            // because the host callback takes a map of the enum type.
            const QMap<int, int> permissions = m_messageService.userPermissions();
            for (auto it = permissions.cbegin(); it != permissions.cend(); ++it)
                users.insert(it.key(), Virovovu::Permission(it.value()));
            m_operate->onEnterSuccess(Virovovu::Permission(permission), users);
        }
        if (m_roomData->isPageSync() && m_responseManager) {
            // Each context's own area id rather than the one shown last: an area not shown yet
            // still gets its strokes, instead of a request for a null area.
            for (RenderContext *context : renderContexts())
                m_responseManager->requestPatchedMouseMsgWithParam(context->areaId(), context->shownPageId());
        }
        // Set last, so on a first entry isEntered still answers false inside onEnterSuccess and
        // while the stroke requests above are made.
        m_entered = true;
    } else {
        VLOG("onEnterFailed!!");
        if (m_operate)
            m_operate->onEnterFailed(0, QString());
        m_entered = false;
    }
}

void RoomImpl::setPenWidth(int width)
{
    VLOG("set pen width:%d", width);
    // setPen takes a whole Pen, so the setters copy the current one, change a single field and
    // store it back. Building a fresh Pen here would lose the colour, type and eraser size.
    Pen pen = m_roomData->getPen();
    // The width is kept in one byte: 0 to 255 pass unchanged, while 300 would be stored as 44.
    pen.size = uchar(width);
    m_roomData->setPen(pen);
}

int RoomImpl::getPenWidth()
{
    VLOG("getPenWidth!!");
    return m_roomData->getPen().size;
}

void RoomImpl::setEraserSize(int size)
{
    m_roomData->setEraserSize(size);
}

int RoomImpl::getEraserSize()
{
    return m_roomData->getPen().eraserSize;
}

void RoomImpl::setPenColor(const QColor &color)
{
    VLOG("setPenColor : %s!!", VTEXT(color.name(QColor::HexArgb)));
    Pen pen = m_roomData->getPen();
    pen.color = color.rgba();
    m_roomData->setPen(pen);
}

const QColor RoomImpl::getPenColor()
{
    VLOG("getPenColor!!");
    // The returned colour is opaque whatever alpha was set: a pen stored as 0x80FF0000 reads back
    // as 0xFFFF0000.
    return QColor::fromRgb(m_roomData->getPen().color | 0xFF000000u);
}

int RoomImpl::penKindOf(int penType)
{
    return penTypeMap().value(penType, PenSelect);
}

void RoomImpl::setPenType(Virovovu::PenType type)
{
    VLOG("setPenType:%s!!", hostPenTypeName(type));
    Pen pen = m_roomData->getPen();
    pen.type = penKindOf(type);
    m_roomData->setPen(pen);
}

Virovovu::PenType RoomImpl::getPenType()
{
    VLOG("getPenType!!");
    const int kind = m_roomData->getPen().type;
    const QMap<int, int> &map = penTypeMap();
    // QMap iterates in ascending key order, so if two host types ever shared a kind, the lower one
    // would be returned. A kind without a host type ends as PenTypeNone, unlike penKindOf, which
    // falls back to select.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == kind)
            return Virovovu::PenType(it.key());
    }
    return Virovovu::PenTypeNone;
}

void RoomImpl::setFontSize(int size)
{
    VLOG("set font size:%d", size);
    Font font = m_roomData->getFont();
    font.size = size;
    m_roomData->setFont(font);
}

int RoomImpl::getFontSize()
{
    return m_roomData->getFont().size;
}

void RoomImpl::leave()
{
    VLOG("leave room start!!");
    if (m_online)
        m_messageService.leaveRoom();
    else
        OnRoomExited(net::ExitClosed);
    // Cleared whatever result OnRoomExited reports. Offline that slot has already run by now, so
    // the host's onLeaveSuccess comes before this change.
    m_entered = false;
}

void RoomImpl::destory()
{
    VLOG("destory room start!!");
    // Online the answer arrives later through OnDestoryRoom. Offline code 0 stands for success, so
    // the host gets onDestoryRoom within this call.
    if (m_online)
        m_messageService.destroyRoom();
    else
        OnRoomDestory(0, m_roomData->getRoomId());
}

void RoomImpl::OnRoomExited(net::RoomExitReason reason)
{
    // ExitClosed is the one reason that counts as a successful leave; other reasons are passed to
    // the host as the error code.
    if (reason == net::ExitClosed) {
        VLOG("onLeaveSucess!!");
        if (m_operate)
            m_operate->onLeaveSuccess();
        VLOG("exit room success!!");
    } else {
        VLOG("onLeaveFailed!!");
        if (m_operate)
            m_operate->onLeaveFailed(int(reason), QString());
        VLOG("exit room fail!!");
    }
}

void RoomImpl::OnRoomDestory(int code, const QString &roomId)
{
    if (code == 0) {
        if (m_operate)
            m_operate->onDestoryRoom(roomId);
        VLOG("destory room success!!");
    } else {
        if (m_operate)
            m_operate->onDestoryRoomFail(code, QStringLiteral("destory room fail!"));
        VLOG("destory room fail!!");
    }
}

void RoomImpl::authorize(int userId, Virovovu::Permission permission)
{
    VLOG("authorize room start!! roomId:%s,userid:%d,perssion[1:read;2:write;3:rw]:%d",
         VTEXT(m_roomData->getRoomId()), userId, int(permission));
    // For anyone but a teacher the request ends here: nothing is sent and the host gets neither a
    // success nor a failure callback.
    if (m_roomData->getRole() != Virovovu::RoleTeacher)
        return;
    auto msg = QSharedPointer<net::SetPermissionMsg>::create();
    msg->setUserId(userId);
    msg->setPermission(permission);
    const int serial = m_messageService.messageSender()->sendMessage(msg, true, false);
    // The acknowledgement is matched by serial id, so the user and the right are remembered under
    // it. If serial 17 grants user 5 permission 3, an acknowledgement with serial 17 and result 0
    // records 3 for user 5 and reports user 5 to the host.
    m_pendingAuthorisations.insert(serial, {userId, int(permission)});
}

void RoomImpl::OnMessageReceived(int cmdid, QSharedPointer<net::Message> msg)
{
    if (cmdid != net::cmd::SetPermissionAck)
        return;
    // The cast gives null when the object is not the acknowledgement type its command id
    // announces, and the message is then ignored.
    auto ack = msg.dynamicCast<net::SetPermissionMsgAck>();
    if (!ack)
        return;
    const auto pending = m_pendingAuthorisations.constFind(int(ack->serialId()));
    // An acknowledgement with an unknown serial is still reported to the host, with user id 0, but
    // it changes no permission.
    const int userId = pending == m_pendingAuthorisations.cend() ? 0 : pending->userId;
    // The teacher's map follows what the server granted, so that the member's commands that
    // need the right are taken from the relay.
    if (ack->result() == 0 && pending != m_pendingAuthorisations.cend())
        m_messageService.setUserPermission(pending->userId, pending->permission);
    if (ack->result() == 0) {
        VLOG("onAuthorizeSuccess!!");
        if (m_operate)
            m_operate->onAuthorizeSuccess(userId);
    } else {
        VLOG("onAuthorizeFailed!!");
        if (m_operate)
            m_operate->onAuthorizeFailed(userId, ack->result(), QString());
    }
    VLOG("authorize room result!! roomId:%s,userid:%d,result[0:success]:%d", VTEXT(m_roomData->getRoomId()),
         userId, ack->result());
}

void RoomImpl::destroyArea(const QString &areaId)
{
    // The local area is shut down first, then the command goes out. It is sent even when no area
    // is registered under the id, since removeArea simply returns in that case.
    removeArea(areaId);
    CmdData cmd;
    cmd.setType(CmdDestroyAllPages);
    cmd.setUserId(m_roomData->getUserId());
    cmd.setDocId(areaId);
    cmd.sendTo(m_messageService.messageSender());
}

void RoomImpl::enableDraw(bool enable)
{
    m_roomData->setDrawEnabled(enable);
    VLOG("enable:%d,", int(enable));
}

void RoomImpl::setMouseMoveSync(bool enable)
{
    m_roomData->setMouseMoveSync(enable);
}

void RoomImpl::setLanguage(const QString &language)
{
    m_roomData->setLanguage(language);
}

QString RoomImpl::getLanguage()
{
    return m_roomData->getLanguage();
}

void RoomImpl::setSyncPaused(bool paused)
{
    const bool enabled = !paused;
    // Repeating the current state does nothing; otherwise each repeated resume would emit the
    // signal and export the strokes again.
    if (enabled == m_syncEnabled)
        return;
    // Stored before the signal, so a slot that asks isSyncEnabled already gets the new value.
    m_syncEnabled = enabled;
    emit signal_syncChanged(enabled);
    // Strokes are exported only on resuming and only by a teacher, so that the host's copy catches
    // up with what was drawn during the pause.
    if (enabled && m_roomData->getRole() == Virovovu::RoleTeacher)
        exportStaticStrokes();
}

void RoomImpl::exportStaticStrokes()
{
    // The copy keeps the iterators valid if a host callback made during the export changes
    // m_areas. It is cheap, because QMap shares its data until one side is modified.
    const QMap<QString, VirovovuImpl *> areas = m_areas;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        PageManager *pages = it.value()->pageManager();
        if (!pages)
            continue;
        for (int pageId : pages->pageIds())
            exportPageStrokes(it.key(), pageId);
    }
}

void RoomImpl::replayMessage(const QByteArray &data)
{
    m_messageService.replayMessage(data);
}

void RoomImpl::clearAllUserCache()
{
    for (VirovovuImpl *area : qAsConst(m_areas))
        area->resetArea();
}

void RoomImpl::showTips(const QString &text)
{
    if (m_operate)
        m_operate->onShowTips(text);
}

void RoomImpl::pullStaticStrokesBegin()
{
    if (m_operate)
        m_operate->pullStaticStrokesBegin();
}

void RoomImpl::pullStaticStrokesEnd()
{
    if (m_operate)
        m_operate->pullStaticStrokesEnd();
}

void RoomImpl::sendReStaticDablo(const QString &pageTypeId, int pageId)
{
    auto msg = QSharedPointer<net::ReStaticDablo>::create();
    msg->setPageTypeId(pageTypeId);
    msg->setPageId(pageId);
    m_messageService.messageSender()->sendMessage(msg, true, false);
}

void RoomImpl::resendStaticDataOnNetReconnecting(const QString &pageTypeId, int pageId)
{
    VLOG("RoomImpl::resendStaticDataOnNetReconnecting: pageTypeId=%s, pageId=%d", VTEXT(pageTypeId), pageId);
    sendReStaticDablo(pageTypeId, pageId);
}

void RoomImpl::exportPageStrokes(const QString &areaId, int pageId)
{
    VirovovuImpl *area = m_areas.value(areaId);
    // The area is looked up by id, so an area replaced under that id is not exported, only the one
    // registered now.
    if (!m_notify || !area || !area->pageManager())
        return;
    QList<BrushDataPtr> records;
    for (const StrokePtr &stroke : area->pageManager()->pageStrokes(pageId)) {
        if (stroke && stroke->data())
            records.append(stroke->data());
    }
    const net::StrokePackages cut = net::cutIntoPackages(records);
    // The host's copy lacks these strokes: say so, as a pull of the same page does.
    for (const net::StrokePackages::LeftOut &stroke : cut.leftOut)
        VLOG("Error!!single Brush Data is SO Bigger，not send this data,index = %d,size = %d", stroke.index, stroke.size);
    for (const QList<BrushDataPtr> &package : cut.packages) {
        // Each package takes the form of an acknowledgement to a stroke request, but it is
        // serialised here and handed to the host instead of going through the message service.
        net::S2C_RequestPatchedMouseMsgAck msg;
        msg.setUserId(m_roomData->getUserId());
        msg.setResult(0);
        // The same figure goes into every package of the page; it is not the number of strokes in
        // this one.
        msg.setTotalCount(cut.strokeCount);
        msg.setPageTypeId(areaId);
        msg.setPageId(pageId);
        msg.setPackage(net::writeStrokePackage(package));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::ReadWrite);
            msg.write(out);
        }
        m_notify->onExportStaticStrokes(bytes);
    }
}

void RoomImpl::notifyDisconnection()
{
    if (m_notify)
        m_notify->notifyDisconnection();
    // Only a teacher's areas are told; for other roles the host callback and the cleared entered
    // state are the whole reaction.
    if (m_roomData->getRole() == Virovovu::RoleTeacher) {
        for (VirovovuImpl *area : qAsConst(m_areas))
            area->onRoomDisconnected();
    }
    m_entered = false;
}

void RoomImpl::notifyReConnection()
{
    VLOG("NetWork ReConnect Success");
    // Set before sigReconnect and the host callback, so whoever reacts to them already finds the
    // room entered.
    m_entered = true;
    emit m_roomData->sigReconnect();
    if (m_notify)
        m_notify->notifyConnection();
    // The roles take opposite parts: a teacher announces the page shown in each render context,
    // while a student asks for the current pages. The student's request needs the response
    // manager, which is null after uninit.
    if (m_roomData->getRole() == Virovovu::RoleTeacher) {
        // Each context's own area id, as on entering: every area's page is offered again.
        for (RenderContext *context : renderContexts())
            sendReStaticDablo(context->areaId(), context->shownPageId());
    } else if (m_roomData->getRole() == Virovovu::RoleStudent && m_responseManager) {
        m_responseManager->requestCurrentPages();
    }
}

void RoomImpl::OnRoomErrorInfo(const QString &info)
{
    if (m_notify)
        m_notify->onNotifyRoomErrorInfo(info);
}

void RoomImpl::registerArea(const QString &areaId, VirovovuImpl *area)
{
    // The area the id named keeps working and keeps the room: the room's uninit must still reach it.
    VirovovuImpl *older = m_areas.value(areaId, nullptr);
    if (older && older != area && !m_replacedAreas.contains(older))
        m_replacedAreas.append(older);
    // An area that was replaced earlier and now takes an id again must leave this list, or uninit
    // would detach it twice.
    m_replacedAreas.removeAll(area);
    m_areas.insert(areaId, area);
}

void RoomImpl::unregisterArea(const QString &areaId, VirovovuImpl *area)
{
    // The pointer is compared as well as the id. If B has taken "x" from A, unregistering A only
    // drops it from the replaced list, and B stays reachable under "x".
    if (m_areas.value(areaId, nullptr) == area)
        m_areas.remove(areaId);
    else
        m_replacedAreas.removeAll(area);
}

VirovovuImpl *RoomImpl::areaById(const QString &areaId) const
{
    return m_areas.value(areaId, nullptr);
}

void RoomImpl::removeArea(const QString &areaId)
{
    VirovovuImpl *area = areaById(areaId);
    if (!area)
        return;
    area->uninit();
    // Removing an id that is no longer in the map does nothing, so this line is harmless even if
    // uninit has already unregistered the area.
    m_areas.remove(areaId);
}

RenderContext *RoomImpl::renderContext(const QString &areaId)
{
    // Contexts are not tied to an area's life: an area created later under the same id gets the
    // earlier context back. The returned pointer stays owned by the room and must not be deleted
    // by the caller.
    RenderContext *context = m_renderContexts.value(areaId, nullptr);
    if (!context) {
        context = new RenderContext(areaId);
        m_renderContexts.insert(areaId, context);
    }
    return context;
}

QList<RenderContext *> RoomImpl::renderContexts() const
{
    return m_renderContexts.values();
}

void RoomImpl::requestStaticStrokes(const QString &areaId, int pageId)
{
    // Before init and after uninit there is no response manager, and the request is dropped
    // without notice to the caller.
    if (m_responseManager)
        m_responseManager->requestPatchedMouseMsgWithParam(areaId, pageId);
}

void RoomImpl::sendStroke(const BrushData &record)
{
    record.sendTo(m_messageService.messageSender());
}

void RoomImpl::sendCommand(const CmdData &command)
{
    command.sendTo(m_messageService.messageSender());
}

void RoomImpl::sendCursor(const QString &pageTypeId, const MouseMoveData &data)
{
    auto msg = QSharedPointer<net::VirovovuMouseMoveMsg>::create();
    msg->setPageTypeId(pageTypeId);
    msg->data() = data;
    m_messageService.messageSender()->sendMessage(msg, true, false);
}

void RoomImpl::sendReport(const QString &text)
{
    m_messageService.messageSender()->sendReport(text);
}
