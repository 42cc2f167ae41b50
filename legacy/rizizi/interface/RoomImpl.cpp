#include "interface/RoomImpl.h"

#include "control/NotifyManager.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "control/RobotSmartPenAdapter.h"
#include "control/ResponseManager.h"
#include "data/BrushPacket.h"
#include "data/CmdSend.h"
#include "interface/HostReference.h"
#include "interface/LegacyVariant.h"
#include "interface/LibrarySettings.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"
#include "model/TextureStroke.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"
#include "user/RoomData.h"

#include <QDir>
#include <QPointer>
#include <QSet>
#include <QUndoStack>

namespace {

// Rooms alive in the process: the room state is shared by all of them and goes with the last.
QList<RoomImpl *> g_rooms;

const QMap<int, int> &penTypeMap()
{
    static const QMap<int, int> map{{0, 100}, {1, 0}, {2, 1}, {3, 2},  {4, 3},   {5, 4},
                                    {6, 6},   {7, 5}, {8, 7}, {9, 8}, {10, 9}, {11, 10}};
    return map;
}

} // namespace

RoomImpl::RoomImpl()
    // Managers from construction on, not only from init: an area may be given the room before the
    // host initialises it, and its pages' notices and pulls then find them; init makes fresh ones.
    : m_responseManager(std::make_unique<ResponseManager>(this)), m_notifyManager(std::make_unique<NotifyManager>(this))
{
    useLegacyVariant();
    g_rooms.append(this);
    RoomData::instance();
}

// The managers, owned from construction on, also go with a room its host releases without uninit.
RoomImpl::~RoomImpl()
{
    m_refCount = -1;
    // The service may still report while the room goes; nothing of this room hears it.
    QObject::disconnect(&m_messageService, nullptr, this, nullptr);
    g_rooms.removeAll(this);
    // An area that outlives its room must not reach it.
    detachAreas();
    // The reference setDelegate took goes with the room, or the host's delegate never dies.
    if (m_delegate)
        m_delegate->Release();
    m_delegate = nullptr;
    if (g_rooms.isEmpty()) {
        RoomData::destroyInstance();
    } else if (RoomData::instance()->getRoom() == this) {
        // The shared state keeps serving the rooms still alive.
        RoomData::instance()->initRoom(g_rooms.constLast());
    }
}

int RoomImpl::liveRooms()
{
    return g_rooms.size();
}

bool RoomImpl::QueryInterface(int iid, void **out)
{
    if (iid != Virovovu::IID_Room || !out)
        return false;
    *out = static_cast<Virovovu::IRoom *>(this);
    return true;
}

long RoomImpl::AddRef()
{
    return ++m_refCount;
}

long RoomImpl::Release()
{
    if (m_refCount < 0)
        return m_refCount;
    const long count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

void RoomImpl::init(Virovovu::eRole role, Virovovu::IRoomNotifyCallBack *notify,
                    Virovovu::IRoomOperateCallBack *operate, bool, bool pageSync, bool online)
{
    // The first flag is read by nothing, so it is not kept.
    m_notify = notify;
    m_online = online;
    m_responseManager = std::make_unique<ResponseManager>(this);
    m_notifyManager = std::make_unique<NotifyManager>(this);
    m_operate = operate;
    RoomData *data = RoomData::instance();
    data->setRole(role);
    data->setPageSync(pageSync);
    m_messageService.init(this);
    RobotSmartPenAdapter::instance()->connectDevice();
    // Unique: a room initialised again would otherwise hear each result twice.
    connect(&m_messageService, &net::RoomMessageService::onEnterRoomCompleted, this, &RoomImpl::onEnterRoomCompleted,
            Qt::UniqueConnection);
    connect(&m_messageService, &net::RoomMessageService::OnRoomExited, this, &RoomImpl::OnRoomExited,
            Qt::UniqueConnection);
    connect(&m_messageService, &net::RoomMessageService::OnDestoryRoom, this, &RoomImpl::OnRoomDestory,
            Qt::UniqueConnection);
    connect(&m_messageService, &net::RoomMessageService::OnRoomErrorInfo, this, &RoomImpl::OnRoomErrorInfo,
            Qt::UniqueConnection);
    // The folder the picture strokes download into: a writable location, not the program's folder.
    QDir().mkpath(TextureStroke::cacheFolder());
}

void RoomImpl::uninit()
{
    // The pen adapter is one per process: another live room's areas keep using it.
    if (g_rooms.size() == 1)
        RobotSmartPenAdapter::destroyInstance();
    detachAreas();
    // Records arriving from now on find no manager and are dropped.
    m_notifyManager.reset();
    m_responseManager.reset();
    m_messageService.forgetManagers();
    m_operate = nullptr;
    m_syncEnabled = true;
    // The pictures of remote users' cursors are kept per view here and go with each area's view.
}

void RoomImpl::setDelegate(Virovovu::IRoomDelegate *delegate)
{
    holdHostReference(m_delegate, delegate);
}

void RoomImpl::enter(int userId, const QString &roomId, Virovovu::roomType type, const QString &userName)
{
    RoomData *data = RoomData::instance();
    VLOG("enter room start!! roomId:%s,userid:%d,username:%s", VTEXT(roomId), userId, VTEXT(userName));
    // Every role enters with read and write; a permission notice of the service changes it.
    data->setPermi(Virovovu::PermissionReadWrite);
    VLOG("enter room role type:%d,permission:%d ", int(data->getRole()), int(data->getPermission()));
    data->setUserId(userId);
    data->setUserName(userName.isEmpty() ? QString::number(userId) : userName);
    // Every enter starts with an empty local folder; links in it are removed, never followed.
    const QString userDir = data->getUserDir();
    if (!userDir.isEmpty())
        QDir(userDir).removeRecursively();
    data->initRoom(this);
    data->setRoomId(roomId);
    if (m_online) {
        const QString host = LibrarySettings::instance()->serverHost;
        VLOG("roomhost=%s", VTEXT(host));
        m_messageService.enterRoom(host, 6000, roomId, data->getRole(), type, userId);
        return;
    }
    onEnterRoomCompleted(roomId, userId, Virovovu::PermissionReadWrite, 0, QString());
}

void RoomImpl::onEnterRoomCompleted(const QString &, int userid, qint32 permission, int errCode, QString errMsg)
{
    if (errCode != 0)
        onEnterFailed(errCode, errMsg);
    else
        onEnterSuccess(userid, permission);
}

void RoomImpl::onEnterSuccess(int userId, int permission)
{
    RoomData *data = RoomData::instance();
    data->setUserId(userId);
    data->setPermi(Virovovu::Permission(permission));
    // A host may release the room inside either callback.
    const QPointer<RoomImpl> alive(this);
    if (m_operate)
        m_operate->onEnterSuccess(Virovovu::Permission(permission), {});
    if (alive && m_notify) {
        QMessageLogger().info("[virovovu]RoomImpl onEnterSuccess, notifyConnection");
        m_notify->notifyConnection();
    }
    if (!alive)
        return;
    refreshAreasAfterEnter();
    if (m_responseManager) {
        // After a relogin the refresh has emptied the pages of what the service stores: a pull of
        // the same page a moment before must not keep this one from bringing it back.
        m_responseManager->forgetLastRequest();
        m_responseManager->requestPatchedMouseMsgIfChanged();
    }
    // The pull may end an earlier one, and the host may release the room when it hears that.
    if (alive)
        m_entered = true;
}

void RoomImpl::onEnterFailed(int code, const QString &text)
{
    VLOG("onEnterFailed!!");
    // Cleared before the callback, in which the host may release the room.
    m_entered = false;
    if (m_operate)
        m_operate->onEnterFailed(code, text);
}

void RoomImpl::leave()
{
    VLOG("leave room start!!");
    // Cleared first: offline the host hears the result here, and may release the room in it.
    m_entered = false;
    // Online no result reaches the host: the service's answer is only logged.
    if (m_online)
        m_messageService.leaveRoom();
    else
        OnRoomExited(3);
}

void RoomImpl::OnRoomExited(int reason)
{
    if (reason == 3) {
        VLOG("onLeaveSucess!!");
        if (m_operate)
            m_operate->onLeaveSuccess();
        VLOG("exit room success!!");
    } else {
        VLOG("onLeaveFailed!!");
        if (m_operate)
            m_operate->onLeaveFailed(reason, QString());
        VLOG("exit room fail!!");
    }
}

void RoomImpl::OnRoomDestory(qint32 code, const QString &text)
{
    if (!m_operate)
        return;
    if (code != 0) {
        m_operate->onDestoryRoomFail(code, QStringLiteral("destory room fail!"));
        VLOG("destory room fail!!");
    } else {
        m_operate->onDestoryRoom(text);
        VLOG("destory room success!!");
    }
}

void RoomImpl::markAreasDisconnected()
{
    // One mark on the room, through which every area's sends pass, in place of one per page
    // manager: the page manager is the shared board's and stays as it is.
    m_disconnected = true;
}

void RoomImpl::refreshAreasAfterEnter()
{
    m_disconnected = false;
    const int self = RoomData::instance()->getUserId();
    for (auto it = m_areas.cbegin(); it != m_areas.cend(); ++it) {
        PageManager *pages = it.value()->pageManager();
        if (!pages)
            continue;
        const QMap<int, QSharedPointer<PageRender>> all = pages->pages();
        for (auto page = all.cbegin(); page != all.cend(); ++page) {
            const int pageId = page.key();
            bool unstored = false;
            // The history names stroke objects the pull replaces: an undo would change a copy no
            // page shows.
            page.value()->undoStack()->clear();
            const QList<StrokePtr> strokes = page.value()->strokes();
            // The local user's strokes the service never stored stay: no pull brings them back.
            for (const StrokePtr &stroke : strokes) {
                const BrushDataPtr &data = stroke->data();
                if (data && data->userId() == self && data->redisId() < 0)
                    unstored = true;
                else
                    page.value()->removeStroke(stroke);
            }
            // Not filled any more: showing it pulls it, even after a notice has put a stroke on it.
            page.value()->setStaticStale(true);
            page.value()->repaint(nullptr);
            page.value()->requestUpdate(nullptr);
            if (unstored && m_responseManager)
                m_responseManager->resendUnstoredAfterPull(it.key(), pageId);
        }
    }
}

void RoomImpl::OnRoomErrorInfo(const QString &info)
{
    if (m_notify)
        m_notify->onNotifyRoomErrorInfo(info);
}

void RoomImpl::setPenWidth(int width)
{
    VLOG("set pen width:%d", width);
    Pen pen = RoomData::instance()->getPen();
    pen.size = uchar(width);
    RoomData::instance()->setPen(pen);
}

int RoomImpl::getPenWidth()
{
    VLOG("getPenWidth!!");
    return RoomData::instance()->getPen().size;
}

void RoomImpl::setEraserSize(int size)
{
    RoomData::instance()->setEraserSize(uchar(size));
}

int RoomImpl::getEraserSize()
{
    return RoomData::instance()->getPen().eraserSize;
}

void RoomImpl::setPenColor(const QColor &color)
{
    VLOG("setPenColor!!");
    Pen pen = RoomData::instance()->getPen();
    pen.color = color.rgba();
    RoomData::instance()->setPen(pen);
}

const QColor RoomImpl::getPenColor()
{
    VLOG("getPenColor!!");
    return QColor::fromRgba(RoomData::instance()->getPen().color);
}

int RoomImpl::storedPenType(int hostType)
{
    return penTypeMap().value(hostType, 0);
}

void RoomImpl::setPenType(Virovovu::PenType type)
{
    VLOG("setPenType:%d!!", int(type));
    Pen pen = RoomData::instance()->getPen();
    pen.type = storedPenType(type);
    RoomData::instance()->setPen(pen);
}

Virovovu::PenType RoomImpl::getPenType()
{
    VLOG("getPenType!!");
    const int stored = RoomData::instance()->getPen().type;
    const QMap<int, int> &map = penTypeMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == stored)
            return Virovovu::PenType(it.key());
    }
    return Virovovu::PenType(0);
}

void RoomImpl::setFontSize(int size)
{
    VLOG("set font size:%d", size);
    Font font = RoomData::instance()->getFont();
    font.size = uchar(size);
    RoomData::instance()->setFont(font);
}

int RoomImpl::getFontSize()
{
    // The size byte is signed, as the stroke's point size on the wire and in page files.
    return static_cast<signed char>(RoomData::instance()->getFont().size);
}

void RoomImpl::authorize(int userId, Virovovu::Permission permission)
{
    RoomData *data = RoomData::instance();
    // The room id is a text: printed as one (%s), never handed to a number's %d.
    VLOG("authorize room start!! roomId:%s,userid:%d,perssion[1:read;2:write;3:rw]:%d", VTEXT(data->getRoomId()), userId,
         int(permission));
    if (data->getRole() != Virovovu::RoleTeacher)
        return;
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager) {
        VLOG("authorize: no network layer");
        return;
    }
    parlo::VirovovuSetPermission_C2S request;
    request.uid = data->getUserId();
    request.cid = legacy::roomCid(data->getRoomId());
    request.usr_role = std::uint16_t(data->getRole());
    request.target_uid = userId;
    request.target_client_type = 1;
    request.right = std::uint16_t(permission);
    // The host hears no result of a grant; the granted user hears its permission notice.
    manager->VirovovuSetPermission(&request);
}

void RoomImpl::removeArea(const QString &areaId)
{
    VirovovuImpl *area = m_areas.value(areaId);
    if (!area)
        return;
    area->uninit();
    m_areas.remove(areaId);
}

void RoomImpl::destroyArea(const QString &areaId)
{
    // The legacy service keeps no page commands for a destroyed area: nothing is sent.
    removeArea(areaId);
}

void RoomImpl::enableDraw(bool enable)
{
    RoomData::instance()->setDrawEnabled(enable);
    VLOG("enable:%d,", int(enable));
}

void RoomImpl::setMouseMoveSync(bool enable)
{
    RoomData::instance()->setMouseMoveSync(enable);
}

void RoomImpl::setLanguage(const QString &language)
{
    RoomData::instance()->setLanguage(language);
}

QString RoomImpl::getLanguage()
{
    return RoomData::instance()->getLanguage();
}

void RoomImpl::setSyncPaused(bool)
{
    // The legacy service has no paused sync: pulls always go.
    m_syncEnabled = true;
}

void RoomImpl::clearAllUserCache()
{
    const QStringList ids = m_areas.keys();
    for (const QString &id : ids) {
        if (VirovovuImpl *area = m_areas.value(id))
            area->clearUserCache();
    }
}

void RoomImpl::notifyAuthorize(int right)
{
    if (m_notify)
        m_notify->notifyAuthorize(Virovovu::Permission(right));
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

RoomImpl *RoomImpl::behind(Virovovu::IRoom *room)
{
    return dynamic_cast<RoomImpl *>(room);
}

void RoomImpl::addArea(const QString &areaId, VirovovuImpl *area)
{
    // The area the id named keeps working and keeps the room: the room's end must still reach it.
    VirovovuImpl *older = m_areas.value(areaId);
    if (older && older != area && !m_replacedAreas.contains(older))
        m_replacedAreas.append(older);
    m_replacedAreas.removeAll(area);
    m_areas.insert(areaId, area);
}

void RoomImpl::forgetReplacedArea(VirovovuImpl *area)
{
    m_replacedAreas.removeAll(area);
}

void RoomImpl::detachAreas()
{
    // Over copies: each area's teardown unregisters it.
    const QList<VirovovuImpl *> areas = m_areas.values() + m_replacedAreas;
    for (VirovovuImpl *area : areas)
        area->detachRoom();
    m_areas.clear();
    m_replacedAreas.clear();
}

int RoomImpl::eraseArea(const QString &areaId)
{
    return m_areas.remove(areaId);
}

VirovovuImpl *RoomImpl::findArea(const QString &areaId) const
{
    return m_areas.value(areaId);
}

bool RoomImpl::getDelegate(Virovovu::IRoomDelegate **out)
{
    if (!out || !m_delegate)
        return false;
    m_delegate->AddRef();
    *out = m_delegate;
    return true;
}

void RoomImpl::showTips(const QString &text)
{
    if (m_operate)
        m_operate->onShowTips(text);
}

void RoomImpl::requestStaticStrokes(const QString &, int)
{
    // The service stores strokes per page: the current page is pulled unless it just was.
    if (m_responseManager)
        m_responseManager->requestPatchedMouseMsgIfChanged();
}

void RoomImpl::resendStaticDataOnNetReconnecting(const QString &, int)
{
    // The service keeps the strokes itself; nobody needs them pushed again.
}

void RoomImpl::pageShown(const QString &areaId, int pageId, bool empty)
{
    // The shown page is already the room state's current one (its area's page data set it); the
    // current area changes only with showArea and init.
    if (!m_responseManager)
        return;
    // A page no pull has filled yet (read from a stream, say) may lack what the service stores.
    VirovovuImpl *area = findArea(areaId);
    PageManager *pages = area ? area->pageManager() : nullptr;
    const QSharedPointer<PageRender> page = pages ? pages->findPage(pageId) : nullptr;
    const bool unfilled = page && page->isStaticStale();
    // A page the refresh after a relogin left holding only strokes never stored is pulled like
    // an empty one: the stored strokes come back, and the unstored ones go out.
    if (empty || unfilled || m_responseManager->awaitsPullAfterRelogin(areaId, pageId))
        m_responseManager->requestPatchedMouseMsgIfChanged();
}

void RoomImpl::sendStroke(const BrushData &record)
{
    // Kept without a store index: sent again after the next enter.
    if (m_disconnected)
        return;
    legacy::sendMessage(record);
}

void RoomImpl::sendStrokeUpdate(const BrushData &record)
{
    if (m_disconnected)
        return;
    legacy::sendUpdateMessage(record);
}

void RoomImpl::sendCommand(const CmdData &command)
{
    if (m_disconnected) {
        VLOG("connection lost: command %d not sent", command.type());
        return;
    }
    legacy::sendCommand(command, storeIndexesOf(command));
}

QList<int> RoomImpl::storeIndexesOf(const CmdData &command) const
{
    QList<int> indexes;
    VirovovuImpl *area = findArea(command.docId());
    PageManager *pages = area ? area->pageManager() : nullptr;
    const QSharedPointer<PageRender> page = pages ? pages->findPage(command.pageId()) : nullptr;
    // The shared command names its strokes by number alone, with no author, so a number's stroke
    // is chosen: the sender's own first, else the topmost of another. A stroke whose index an
    // earlier entry took is passed over, so that a clear listing two authors' strokes of one
    // number sends both indexes.
    QSet<const BrushData *> taken;
    for (int id : command.strokeIds()) {
        const BrushData *chosen = nullptr;
        if (page) {
            for (const StrokePtr &stroke : page->strokes()) {
                const BrushData *data = stroke->data().data();
                if (!data || data->strokeId() != id || taken.contains(data))
                    continue;
                chosen = data;
                if (data->userId() == command.userId())
                    break;
            }
        }
        if (chosen)
            taken.insert(chosen);
        indexes.append(chosen ? chosen->redisId() : -1);
    }
    return indexes;
}

void RoomImpl::sendCursor(const QString &, const MouseMoveData &data)
{
    // The legacy cursor names the page the room state holds as current.
    if (m_disconnected)
        return;
    if (data.shown) {
        legacy::sendCursor(data);
        return;
    }
    // The record that hides the pointer (drawing disabled) names its sender like every other:
    // name, teacher flag and pen type, at zero position and size.
    const RoomData *room = RoomData::instance();
    MouseMoveData hidden = data;
    hidden.userName = room->getUserName();
    hidden.isTeacher = room->getRole() == Virovovu::RoleTeacher;
    hidden.strokeType = room->getPen().type;
    legacy::sendCursor(hidden);
}

void RoomImpl::sendReport(const QString &text)
{
    // The legacy service takes no reports.
    VLOG("%s", VTEXT(text));
}

int RoomImpl::strokeByteLimit() const
{
    return legacy::MaxMessageBytes;
}

int RoomImpl::strokeWireBytes(const BrushData &record) const
{
    return legacy::strokeMessageBytes(record);
}

int RoomImpl::pointWireBytes(const Point &point) const
{
    return legacy::pointMessageBytes(point);
}
