#include "control/ResponseManager.h"

#include "data/BrushPacket.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

#include "logtext/LoggedMessage.h"

#include <QDateTime>

namespace {
std::int32_t g_seq = 0;
}

ResponseManager::ResponseManager(RoomImpl *room) : m_room(room)
{
    // An unanswered pull is asked again, then given up and ended: a lost answer would otherwise
    // leave the host inside the pull and the page without its stored strokes for good.
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { OnRequestStaticStrokeTimeout(); });
}

std::int32_t ResponseManager::currentSeq()
{
    return g_seq;
}

void ResponseManager::requestPatchedMouseMsgIfChanged()
{
    if (!m_room || !m_room->isOnline())
        return;
    RoomData *room = RoomData::instance();
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    const QString key = legacy::makePageKey(room->getCurrentAreaId(), room->getCurrentPageId());
    if (key == m_lastRequestKey && quint32(now - m_lastRequestTime) < 10)
        return;
    m_lastRequestTime = now;
    m_lastRequestKey = key;
    internalrequestPatchedMouseMsg();
}

void ResponseManager::forgetLastRequest()
{
    m_lastRequestTime = 0;
    m_lastRequestKey.clear();
}

void ResponseManager::internalrequestPatchedMouseMsg()
{
    if (!m_room || !m_room->isOnline())
        return;
    if (!m_room->isSyncEnabled()) {
        VLOG("room sync disabled because class is not started");
        return;
    }
    RoomData *room = RoomData::instance();
    if (room->getCurrentAreaId().isEmpty())
        return;
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager)
        return;
    parlo::ReqVirovovuMsg_C2S request;
    // The fetch record holds its user id unsigned: widened with zeros, unlike the other requests.
    request.uid = std::uint32_t(room->getUserId());
    request.cid = legacy::roomCid(room->getRoomId());
    request.rds_id = 0;
    request.seq_id = ++g_seq;
    request.page_type_id = legacy::pageKeyUtf8(room->getCurrentAreaId(), room->getCurrentPageId());
    // A new pull: what an earlier one collected belongs to another page, and it ends for the host.
    m_pendingStrokes.clear();
    if (!endPull())
        return;
    m_pulling = true;
    m_begun = false;
    m_retries = 0;
    manager->ReqVirovovuMsg(&request);
    m_lastSent = request;
    m_retry.start();
    qDebug("internalrequestPatchedMouseMsg, ReqVirovovuMsg_C2S send, (seq|redis_id|page_type_id), %d|%d|%s\n",
           request.seq_id, request.rds_id, loggedMessage(request.page_type_id).c_str());
}

void ResponseManager::send(parlo::ReqVirovovuMsg_C2S request)
{
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager)
        return;
    request.seq_id = ++g_seq;
    manager->ReqVirovovuMsg(&request);
    m_lastSent = request;
    m_retry.start();
    qDebug("requestPatchedMouseMsg while response, ReqVirovovuMsg_C2S send, (seq|redis_id|page_type_id), %d|%d|%s\n",
           request.seq_id, request.rds_id, loggedMessage(request.page_type_id).c_str());
}

void ResponseManager::OnRequestStaticStrokeTimeout()
{
    if (!m_pulling)
        return;
    if (m_retries < MaxRetries) {
        ++m_retries;
        VLOG("pull unanswered, asked again (%d)", m_retries);
        send(m_lastSent);
        return;
    }
    VLOG("pull unanswered, given up");
    m_pendingStrokes.clear();
    forgetLastRequest();
    endPull();
}

bool ResponseManager::endPull()
{
    m_retry.stop();
    if (!m_pulling)
        return true;
    m_pulling = false;
    m_begun = false;
    const std::weak_ptr<bool> alive = m_alive;
    if (m_room)
        m_room->pullStaticStrokesEnd();
    return !alive.expired();
}

bool ResponseManager::mergeStroke(const BrushDataPtr &stroke, int &count)
{
    for (const BrushDataPtr &found : qAsConst(m_pendingStrokes)) {
        if (found->docId() != stroke->docId() || found->pageId() != stroke->pageId()
            || found->redisId() != stroke->redisId())
            continue;
        if (found->pen().type == PenPen) {
            found->appendPoints(stroke->points());
            count = found->points().size();
        } else if (found->pen().type == PenText) {
            TextDrawable text = found->text();
            // Joined whole, beyond a text's limit: the pull ends when these bytes reach the
            // service's count. The limit is applied when the pull hands its strokes to the page.
            text.text = QStringLiteral("%1%2").arg(text.text, stroke->text().text);
            found->setText(text);
            count = text.text.toUtf8().size();
        }
        return true;
    }
    if (stroke->pen().type == PenPen)
        count = stroke->points().size();
    else if (stroke->pen().type == PenText)
        count = stroke->text().text.toUtf8().size();
    m_pendingStrokes.append(stroke);
    return false;
}

void ResponseManager::onResponseVirovovuMsg(const parlo::ReqVirovovuMsg_S2C &response)
{
    // Judged before the host hears anything, so that it hears one Begin and one End per pull: an
    // answer to an older request, or one after its pull ended, neither begins nor ends one.
    if (response.seq_id != g_seq || !m_pulling) {
        if (response.brushes.empty()) {
            qDebug("ResponseManager onResponseVirovovuMsg drop Data for seqID bad, seq(net:local), "
                   "(page_type_id:page_id:id:brush_count:redisId:point_count) %d:%d",
                   response.seq_id, g_seq);
        } else {
            const parlo::SBrushDataEx &first = response.brushes.front();
            qDebug("ResponseManager onResponseVirovovuMsg drop Data for seqID bad, seq(net:local), "
                   "(page_type_id:page_id:id:brush_count:redisId:point_count) %d:%d, %s:%d:%d:%d:%d:%d",
                   response.seq_id, g_seq, loggedMessage(response.page_type_id).c_str(), first.brush.page_id,
                   first.brush.id, int(response.brushes.size()), first.rds_idx, first.brush.point_cnt);
        }
        return;
    }
    m_retry.stop();
    if (response.rsp_code != 0) {
        qWarning("[virovovu]ResponseManager::onResponseVirovovuMsg return error %d", response.rsp_code);
        // Kept, the strokes of the failed pull would land on the page of the next one.
        m_pendingStrokes.clear();
        endPull();
        return;
    }
    QString areaId;
    int pageId = 0;
    // The answer to the latest request belongs to the page that request named.
    legacy::parsePageKey(QString::fromStdString(m_lastSent.page_type_id), areaId, pageId);
    const std::string pageKey = loggedMessage(m_lastSent.page_type_id);
    bool complete = response.max_rds_id == -1;
    if (complete) {
        qDebug("ResponseManager::onResponseVirovovuMsg, no record,  cid:page_type_id:seq %lld:%s:%d",
               static_cast<long long>(response.cid), loggedMessage(response.page_type_id).c_str(), response.seq_id);
    } else if (response.brushes.empty()) {
        qWarning("[virovovu]ResponseManager::onResponseVirovovuMsg, something bad happend");
        // As for a refused answer: nothing collected outlives its pull.
        m_pendingStrokes.clear();
        endPull();
        return;
    } else {
        if (!m_begun) {
            m_begun = true;
            // The host may let the room go when it hears the pull begin.
            const std::weak_ptr<bool> alive = m_alive;
            if (m_room)
                m_room->pullStaticStrokesBegin();
            if (alive.expired())
                return;
        }
        qDebug("ResponseManager::onResponseVirovovuMsg continue, detail is seq:pagetypeid:stroke_count : %d:%s:%d",
               response.seq_id, pageKey.c_str(), int(m_pendingStrokes.size()));
        // Only a split stroke (states 1 and 2) waits for its full size; any other state ends at
        // the last index, else an unknown state would ask for the page again from its start.
        const bool split = response.msg_status == 1 || response.msg_status == 2;
        int last = 0;
        for (const parlo::SBrushDataEx &element : response.brushes) {
            BrushDataPtr stroke = legacy::fromPacket(element.brush);
            stroke->setRedisId(element.rds_idx);
            int count = 0;
            if (split)
                mergeStroke(stroke, count);
            else
                m_pendingStrokes.append(stroke);
            last = element.rds_idx;
            if (element.rds_idx == response.max_rds_id
                && (!split || response.max_data == 0 || count == response.max_data))
                complete = true;
        }
        if (!complete) {
            parlo::ReqVirovovuMsg_C2S next = m_lastSent;
            // Any state but 1 goes on after the last index: asked again from index 0, the page's
            // strokes gathered so far would come twice, and again with every such answer.
            next.rds_id = response.msg_status == 1 ? last : last + 1;
            next.msg_status = response.msg_status;
            next.stroke_type = response.stroke_type;
            next.offset = response.msg_status == 1 ? response.offset + 1 : 0;
            m_retries = 0;
            send(next);
            return;
        }
    }
    VirovovuImpl *area = m_room ? m_room->findArea(areaId) : nullptr;
    if (area && area->pageManager()) {
        qInfo("ResponseManager::onResponseVirovovuMsg done, detail is seq:pagetypeid:stroke_count : %d:%s:%d",
              response.seq_id, pageKey.c_str(), int(m_pendingStrokes.size()));
        PageManager *pages = area->pageManager();
        // Own strokes the service never stored (drawn while the connection was lost) stay on
        // the page; those the pull does not bring back are sent again.
        QSet<int> pulled;
        const int self = RoomData::instance()->getUserId();
        for (const BrushDataPtr &stroke : qAsConst(m_pendingStrokes))
            if (stroke->userId() == self)
                pulled.insert(stroke->strokeId());
        QList<BrushDataPtr> unsent;
        const QSharedPointer<PageRender> page =
            m_resendPages.remove(legacy::makePageKey(areaId, pageId)) ? pages->findPage(pageId) : nullptr;
        if (page) {
            for (const StrokePtr &stroke : page->strokes()) {
                const BrushDataPtr &data = stroke->data();
                if (data && data->userId() == self && data->redisId() < 0 && data->isLive()
                    && !pulled.contains(data->strokeId()))
                    unsent.append(data);
            }
        }
        for (const BrushDataPtr &stroke : qAsConst(m_pendingStrokes)) {
            if (stroke->text().text.size() > TextDrawable::MaxTypedLength) {
                TextDrawable text = stroke->text();
                text.text.truncate(TextDrawable::MaxTypedLength);
                stroke->setText(text);
            }
        }
        pages->unSerializatePageData(areaId, pageId, m_pendingStrokes);
        for (const BrushDataPtr &stroke : qAsConst(unsent)) {
            VLOG("stroke %d not stored by the service, sent again", stroke->strokeId());
            legacy::sendMessage(*stroke);
        }
    }
    // Also when the area is gone: the strokes belong to this pull only, and its end is heard.
    m_pendingStrokes.clear();
    endPull();
}

void ResponseManager::resendUnstoredAfterPull(const QString &areaId, int pageId)
{
    m_resendPages.insert(legacy::makePageKey(areaId, pageId));
}

bool ResponseManager::awaitsPullAfterRelogin(const QString &areaId, int pageId) const
{
    return m_resendPages.contains(legacy::makePageKey(areaId, pageId));
}

void ResponseManager::onResponseVirovovuMouseMsg(const parlo::VirovovuMouseMsg_S2C &response)
{
    if (response.rsp_code != 0) {
        qWarning("ResponseManager::onResponseVirovovuMouseMsg, with error accured");
        return;
    }
    QString areaId;
    int pageId = 0;
    legacy::parsePageKey(QString::fromUtf8(response.page_type_id.data(), int(response.page_type_id.size())), areaId, pageId);
    VirovovuImpl *area = m_room ? m_room->findArea(areaId) : nullptr;
    PageManager *pages = area ? area->pageManager() : nullptr;
    if (!pages)
        return;
    const int user = std::int32_t(response.uid);
    if (const QSharedPointer<PageRender> page = pages->findPage(pageId)) {
        for (const StrokePtr &stroke : page->strokes()) {
            const BrushDataPtr &data = stroke->data();
            if (data && data->userId() == user && data->strokeId() == response.uid_draw_id) {
                data->setRedisId(response.rds_idx);
                return;
            }
        }
    }
    VLOG("answer for stroke %d matches no stroke of page %d: pulled again", response.uid_draw_id, pageId);
    forgetLastRequest();
    requestPatchedMouseMsgIfChanged();
}
