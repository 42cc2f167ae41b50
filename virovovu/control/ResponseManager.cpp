#include "control/ResponseManager.h"

#include "control/NotifyManager.h"
#include "control/PageManager.h"
#include "control/RenderContext.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/RoomMessageService.h"
#include "user/RoomData.h"

#include <QThread>

ResponseManager::ResponseManager()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(RequestTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &ResponseManager::OnRequestStaticStrokeTimeout);
}

void ResponseManager::attachRoom(RoomImpl *room)
{
    m_room = room;
    m_roomData = room ? room->getRoomData() : nullptr;
    m_service = room ? room->getMessageService() : nullptr;
    if (m_service)
        connect(m_service, &net::RoomMessageService::OnMessageReceived, this, &ResponseManager::OnMessageReceived);
    if (room)
        connect(room, &RoomImpl::signal_syncChanged, this, &ResponseManager::OnRoomSyncChanged);
}

void ResponseManager::raiseBegin()
{
    if (m_room)
        m_room->pullStaticStrokesBegin();
}

void ResponseManager::raiseEnd()
{
    if (m_room)
        m_room->pullStaticStrokesEnd();
}

int ResponseManager::pullTarget() const
{
    // The permission map is ordered by user id; the local user counts like any other, so a
    // teacher alone asks itself through the server.
    for (auto it = m_permissions.cbegin(); it != m_permissions.cend(); ++it) {
        if (it.value() == Virovovu::PermissionReadWrite)
            return it.key();
    }
    return -1;
}

void ResponseManager::requestPatchedMouseMsgWithParam(QString pageTypeId, int pageId)
{
    // A new request for a page given up on tries again: else that page could never be pulled
    // until a package of another page arrived.
    if (m_retryCount >= MaxRetries && pageTypeId == m_lastPageTypeId && pageId == m_lastPageId)
        m_retryCount = 0;
    sendRequest(pageTypeId, pageId, false);
}

bool ResponseManager::sendRequest(const QString &pageTypeId, int pageId, bool retry)
{
    if (!m_room || !m_room->isOnline() || !m_service)
        return false;
    m_permissions = m_service->userPermissions();
    if (!m_room->isSyncEnabled()) {
        VLOG("room sync disabled because class is not started");
        return false;
    }
    // Only a member with full permission holds the page as the class sees it: a student with
    // less would answer with its own view, so none is asked.
    const int target = pullTarget();
    if (m_permissions.isEmpty() || target < 0) {
        VLOG("No  Teacher Info!!");
        return false;
    }
    if (pageTypeId == m_requestedPageTypeId && pageId == m_requestedPageId)
        VLOG("IsRequestingStaticStroke:PageTypeId=%s,PageId=%d", VTEXT(pageTypeId), pageId);
    m_requestedPageTypeId = pageTypeId;
    m_requestedPageId = pageId;
    // The host hears one beginning for each end: a retry is the same pull, already begun.
    if (!retry)
        raiseBegin();
    auto msg = QSharedPointer<net::RequestPatchedMouseMsg>::create();
    msg->setUserId(target);
    msg->setPageTypeId(pageTypeId);
    msg->setPageId(pageId);
    m_service->messageSender()->sendMessage(msg, true, false);
    // Timed from the request, not from the first package: a request that gets no answer at all
    // is asked again, else the host would wait for the pull's end for ever.
    m_awaiting = true;
    m_timer.start();
    return true;
}

void ResponseManager::requestCurrentPages()
{
    if (!m_room || !m_room->isOnline())
        return;
    for (RenderContext *context : m_room->renderContexts())
        requestPatchedMouseMsgWithParam(context->shownAreaId(), context->shownPageId());
}

void ResponseManager::OnRoomSyncChanged(bool enabled)
{
    VLOG("enabled:%d", int(enabled));
    if (!enabled || !m_room)
        return;
    for (RenderContext *context : m_room->renderContexts())
        requestPatchedMouseMsgWithParam(context->shownAreaId(), context->shownPageId());
}

void ResponseManager::OnMessageReceived(qint32 cmdid, QSharedPointer<net::Message> msg)
{
    if (!msg)
        return;
    if (cmdid == net::cmd::S2C_RequestPatchedMouse)
        handleS2CRequestStaticStroke(msg);
    else if (cmdid == net::cmd::RequestPatchedMouseAck)
        handleC2SAckRequestStaticStroke(msg);
}

void ResponseManager::sendPackage(int requester, int result, int total, const QString &pageTypeId, int pageId,
                                  const QByteArray &package)
{
    auto msg = QSharedPointer<net::S2C_RequestPatchedMouseMsgAck>::create();
    msg->setUserId(requester);
    msg->setResult(result);
    msg->setTotalCount(total);
    msg->setPageTypeId(pageTypeId);
    msg->setPageId(pageId);
    msg->setPackage(package);
    m_service->messageSender()->sendMessage(msg, true, true);
}

void ResponseManager::handleS2CRequestStaticStroke(const QSharedPointer<net::Message> &message)
{
    auto request = message.dynamicCast<net::S2C_RequestPatchedMouseMsg>();
    if (!request || !m_room || !m_service)
        return;
    const QString pageTypeId = request->pageTypeId();
    const int pageId = request->pageId();
    const int requester = request->userId();
    VLOG("S->C(Teacher)RevInfo: PageTypeId=%s,SrcUserid=%d,pageId=%d", VTEXT(pageTypeId), requester, pageId);
    if (pageTypeId.isEmpty() || pageId < 0) {
        VLOG("S->C(Teacher):PageTypeId is Empty,PageTypeId=%s,PageId=%d", VTEXT(pageTypeId), pageId);
        return;
    }
    VirovovuImpl *area = m_room->areaById(pageTypeId);
    if (!area || !area->pageManager()) {
        VLOG("S->C(Teacher):Current Scibble Error!. PageTypeId=%s,PageId=%d,SrcUserid=%d",
             VTEXT(pageTypeId), pageId, requester);
        sendPackage(requester, ResultNoArea, 0, QString(), 0, QByteArray());
        return;
    }
    QList<BrushDataPtr> records;
    // A page the teacher never made has no strokes; asking must not create it.
    if (QSharedPointer<PageRender> page = area->pageManager()->findPage(pageId)) {
        for (const StrokePtr &stroke : page->strokes()) {
            if (stroke && stroke->data())
                records.append(stroke->data());
        }
    }
    const net::StrokePackages cut = net::cutIntoPackages(records);
    for (const net::StrokePackages::LeftOut &stroke : cut.leftOut)
        VLOG("Error!!single Brush Data is SO Bigger，not send this data,index = %d,size = %d", stroke.index, stroke.size);
    // A page of only oversized strokes is answered as an empty page: with no package at all the
    // requester would wait for nothing.
    if (cut.packages.isEmpty()) {
        sendPackage(requester, 0, 0, pageTypeId, pageId, net::writeStrokePackage({}));
        return;
    }
    int sent = 0;
    for (const QList<BrushDataPtr> &package : cut.packages) {
        if (sent > 0 && sent % PausePackages == 0 && m_pauseMs > 0) {
            VLOG("had send 5 packages, sleep 300ms.");
            QThread::msleep(m_pauseMs);
        }
        sendPackage(requester, 0, cut.strokeCount, pageTypeId, pageId, net::writeStrokePackage(package));
        ++sent;
    }
}

void ResponseManager::handleC2SAckRequestStaticStroke(const QSharedPointer<net::Message> &message)
{
    auto ack = message.dynamicCast<net::RequestPatchedMouseMsgAck>();
    if (!ack || !m_room)
        return;
    const QString pageTypeId = ack->pageTypeId();
    const int pageId = ack->pageId();
    if (m_lastPageId == -1 && m_lastPageTypeId.isEmpty()) {
        m_retryCount = 0;
        m_lastPageId = pageId;
        m_lastPageTypeId = pageTypeId;
    } else if (pageTypeId == m_lastPageTypeId && pageId == m_lastPageId) {
        if (m_retryCount >= MaxRetries)
            return;
    } else {
        m_retryCount = 0;
        m_lastPageId = pageId;
        m_lastPageTypeId = pageTypeId;
    }
    if (ack->result() != 0) {
        // The answer ended the pull: a page the teacher lacks is not asked for again.
        m_awaiting = false;
        m_timer.stop();
        raiseEnd();
        VLOG("S->C(Student)m_result:%d,request failure.", ack->result());
        return;
    }
    if (pageTypeId.isEmpty()) {
        VLOG("S->C(Student) PageTypeId is Empty!");
        return;
    }
    const int serial = int(ack->serialId());
    // A negative count would complete the pull at once and wipe the page with nothing.
    if (ack->totalCount() < 0) {
        VLOG("S->C(Student):bad total count %d, PageTypeId = %s, PageId = %d", ack->totalCount(),
             VTEXT(pageTypeId), pageId);
        return;
    }
    // A package of another page starts its own pull: collected into the partial one before it,
    // its strokes and that page's would be counted together and land on one page.
    if (m_pull.started() && (pageTypeId != m_pull.pageTypeId || pageId != m_pull.pageId)) {
        VLOG("S->C(Student):partial pull dropped for another page, PageTypeId = %s, PageId = %d, RecvCount = %d",
             VTEXT(m_pull.pageTypeId), m_pull.pageId, m_pull.receivedCount);
        m_pull = Pull();
        m_received.clear();
    }
    if (!m_pull.started()) {
        m_pull.totalCount = ack->totalCount();
        m_pull.pageId = pageId;
        m_pull.pageTypeId = pageTypeId;
        m_pull.lastSerial = serial;
        m_awaiting = true;
        m_timer.start();
    }
    if (serial < m_pull.lastSerial) {
        VLOG("S->C(Student):sequenceId is biggger:current id = %d,recv id = %d", m_pull.lastSerial, serial);
        return;
    }
    m_pull.lastSerial = serial;
    QList<BrushDataPtr> records;
    if (!net::readStrokePackage(ack->package(), &records)) {
        VLOG("S->C(Student):unreadable package, PageTypeId = %s, PageId = %d", VTEXT(pageTypeId), pageId);
        return;
    }
    m_pull.receivedCount += records.size();
    const int self = m_roomData ? m_roomData->getUserId() : 0;
    for (const BrushDataPtr &record : qAsConst(records)) {
        record->setRemote(!(record->userId() == self && m_room->isOnline()));
        m_received.append(record);
    }
    VLOG("S->C(Student):recv finished,PageTypeId = %s,RecPageId = %d,TotalCount = %d,RecvCount = %d",
         VTEXT(pageTypeId), pageId, m_pull.totalCount, m_pull.receivedCount);
    // More strokes than announced end the pull as well: else it would never end, since the
    // time-out leaves a pull alone once its count is reached.
    if (m_pull.receivedCount < m_pull.totalCount)
        return;
    applyPull(pageTypeId, pageId);
    reset();
    raiseEnd();
}

void ResponseManager::applyPull(const QString &pageTypeId, int pageId)
{
    VirovovuImpl *area = m_room->areaById(m_pull.pageTypeId);
    if (!area) {
        VLOG("S->C(Student):Virovovu Not exist,Create It,PageTypeId = %s,PageId = %d", VTEXT(pageTypeId),
             pageId);
        if (m_room->getNotifyManager())
            m_room->getNotifyManager()->createArea(pageTypeId);
        area = m_room->areaById(m_pull.pageTypeId);
    }
    PageManager *pages = area ? area->pageManager() : nullptr;
    if (!pages)
        return;
    const QString currentType = pages->currentDocId();
    const int currentPage = pages->currentPageId();
    if (!m_room->isOnline()) {
        if (pageTypeId == currentType && pageId == currentPage)
            pages->unSerializatePageData(pageTypeId, pageId, m_received);
        else
            pages->unSerializatePageDataWithOutShow(pageId, m_received);
        return;
    }
    if (!m_roomData || m_roomData->getRole() != Virovovu::RoleStudent)
        return;
    VLOG("S->C(Student):recv finished,RecPageTypeId = %s,CurPageTypeId = %s,RecPageId = %d,CurrentPageId = %d,"
         "TotalCount = %d,RecvCount = %d",
         VTEXT(pageTypeId), VTEXT(currentType), pageId, currentPage, m_pull.totalCount,
         m_pull.receivedCount);
    NotifyManager *notify = m_room->getNotifyManager();
    if (m_roomData->isPageSync()) {
        pages->unSerializatePageData(pageTypeId, pageId, m_received);
        if (notify)
            notify->notifyShowArea(m_pull.pageTypeId, pageId);
        if (pageTypeId == currentType && pageId != currentPage && currentPage != 0) {
            VLOG("S->C(Student):Message and Current PageId Different ,PageTypeId = %s,MessagePageId = %d,"
                 "CurrentPageId = %d",
                 VTEXT(pageTypeId), pageId, currentPage);
            if (notify)
                notify->notifyShowArea(m_pull.pageTypeId, currentPage);
        }
        return;
    }
    VLOG("S->C(Student):Message PageTypeId = %s,MessagePageId = %d,CurrentPageId = %d", VTEXT(pageTypeId),
         pageId, currentPage);
    if (pageTypeId == currentType && pageId == currentPage) {
        VLOG("unSerializatePageData: PageTypeId = %s, PageId = %d", VTEXT(pageTypeId), pageId);
        pages->unSerializatePageData(pageTypeId, pageId, m_received);
    } else {
        pages->unSerializatePageDataWithOutShow(pageId, m_received);
    }
}

void ResponseManager::reset()
{
    m_pull = Pull();
    m_received.clear();
    m_requestedPageId = -1;
    m_requestedPageTypeId.clear();
    m_retryCount = 0;
    m_lastPageId = -1;
    m_lastPageTypeId.clear();
    m_awaiting = false;
    // One timer watches whichever pull is running; once it ended there is nothing left to retry.
    m_timer.stop();
}

void ResponseManager::OnRequestStaticStrokeTimeout()
{
    if (!m_awaiting || (m_pull.started() && m_pull.receivedCount >= m_pull.totalCount))
        return;
    // Nothing accepted since the request that started the timer: the retry is for that page. The
    // last page may still name a page given up on or a failed answer's empty page; another page
    // counts its retries from 0.
    if (!m_pull.started() && (m_lastPageTypeId != m_requestedPageTypeId || m_lastPageId != m_requestedPageId)) {
        m_retryCount = 0;
        m_lastPageTypeId = m_requestedPageTypeId;
        m_lastPageId = m_requestedPageId;
    }
    if (!m_pull.started() || (m_pull.pageTypeId == m_lastPageTypeId && m_pull.pageId == m_lastPageId))
        ++m_retryCount;
    m_pull = Pull();
    m_received.clear();
    if (m_retryCount >= MaxRetries) {
        // Given up: the host hears that the pull ended, else it would wait for it for ever; late
        // packages of this page are dropped until another page or a new request.
        VLOG("RequestPatchedMouseMsg:no answer after %d retries, PageTypeId=%s,PageId=%d", m_retryCount,
             VTEXT(m_lastPageTypeId), m_lastPageId);
        m_awaiting = false;
        raiseEnd();
        return;
    }
    VLOG("RequestPatchedMouseMsg:Timeout!!!,Retry it!!");
    // A retry that cannot go out (class paused, no teacher left) ends the pull for the host: no
    // timer runs for it any more, so nothing else would. A replayed pull had no request, so the
    // host heard no beginning to end.
    if (!sendRequest(m_lastPageTypeId, m_lastPageId, true)) {
        m_awaiting = false;
        if (m_room->isOnline())
            raiseEnd();
    }
}
