/*
 * Holds the pages of an area in a map by page id, while the id of the current page lives in
 * PageData and is -1 when no page is shown. createPage gives a new page its view, a place in the
 * undo group and, unless told otherwise, a pull of its stored strokes; insertBarePage gives it
 * none of these and serves records that arrive before the page is shown. Mouse, image and cursor
 * calls go to the page shownPage returns, records from the room to the page they name. Calls into
 * the room can end with this object deleted, so code that goes on after one checks a QPointer
 * first. setGlobalManager has to run before pages can be shown, since the page record and the view
 * manager come from there.
 */
#include "control/PageManager.h"

#include "control/RenderContext.h"
#include "control/LayerCache.h"
#include "interface/PageData.h"
#include "interface/LibrarySettings.h"
#include "interface/VirovovuLog.h"
#include "user/BoardBackend.h"
#include "user/GlobalManager.h"
#include "user/RoomData.h"
#include "view/IVirovovu.h"
#include "view/ViewManager.h"

#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

PageManager::PageManager(QObject *parent)
    : IManager(parent), m_undoGroup(new QUndoGroup(this)), m_layerCache(new LayerCache(this))
{
}

PageManager::~PageManager()
{
    // The pages go while the layer cache and the undo group still exist: these are Qt children,
    // deleted later by QObject's destructor, and each page's destructor tells the cache to forget
    // it.
    m_pages.clear();
}

void PageManager::setGlobalManager(GlobalManager *manager)
{
    IManager::setGlobalManager(manager);
    m_pageData = manager ? manager->getPageData() : nullptr;
    // Null when there is no manager under the id or it is of another class; drawingView then gives
    // null too, and pages get no view.
    m_viewManager = manager ? dynamic_cast<ViewManager *>(manager->getManager(GlobalManager::ViewManagerId)) : nullptr;
}

// Read from the area each time: the room may let the area go (and be released) before the area
// is uninitialised, and nothing of a released room may be reached then.
BoardBackend *PageManager::room() const
{
    return m_globalManager ? m_globalManager->getBackend() : nullptr;
}

RoomData *PageManager::roomData() const
{
    return m_globalManager ? m_globalManager->getRoomData() : nullptr;
}

IVirovovu *PageManager::drawingView() const
{
    if (!m_viewManager)
        return nullptr;
    return dynamic_cast<IVirovovu *>(m_viewManager->getView(ViewManager::DrawingView));
}

bool PageManager::isOnlineRoom() const
{
    // Without a room the area counts as online, so a stroke or a stroke command for a page not
    // held is dropped instead of creating the page.
    return !room() || room()->isOnline();
}

void PageManager::finishPendingDraw()
{
    if (m_globalManager && m_globalManager->getEventDispatcher())
        m_globalManager->getEventDispatcher()->finishPendingDraw();
}

void PageManager::requestStaticStrokes()
{
    if (!m_renderContext)
        return;
    // Logged here too: the response manager drops a request without a trace while offline.
    VLOG("request static strokes: PageTypeId=%s, PageId=%d", VTEXT(m_renderContext->shownAreaId()),
        m_renderContext->shownPageId());
    if (room())
        room()->requestStaticStrokes(m_renderContext->shownAreaId(), m_renderContext->shownPageId());
}

QSharedPointer<PageRender> PageManager::getPage(int pageId, bool unserializing)
{
    if (!m_pages.contains(pageId)) {
        const QPointer<PageManager> alive(this);
        createPage(pageId, unserializing);
        // Null only when the pull it started reached a host that let the room, and with it this
        // area, go: the caller, gone with it, touches nothing more.
        if (!alive)
            return QSharedPointer<PageRender>();
    }
    return m_pages.value(pageId);
}

QSharedPointer<PageRender> PageManager::shownPage()
{
    const int current = currentPageId();
    // Before any page is shown the id is -1, which no host chose: a page made up under it would
    // take the input and pull the strokes of whatever page the render context names.
    if (current < 0) {
        VLOG("no page is shown");
        return QSharedPointer<PageRender>();
    }
    return getPage(current, false);
}

QSharedPointer<PageRender> PageManager::insertBarePage(int pageId)
{
    // The page gets this manager as its owner and reaches the room through it at each call. The
    // caller has to make sure the id is free, as insert replaces a page already held under it.
    QSharedPointer<PageRender> page(new PageRender(this));
    page->setLayerCache(m_layerCache);
    m_pages.insert(pageId, page);
    return page;
}

void PageManager::createPage(int pageId, bool unserializing)
{
    VLOG("pageId:%d, unserializing:%d", pageId, int(unserializing));
    // The page is in the map before the pull starts, so whatever reaches back into this manager
    // during that call finds it and does not create a second one.
    QSharedPointer<PageRender> page = insertBarePage(pageId);
    page->setView(drawingView());
    m_undoGroup->addStack(page->undoStack());
    // Kept as the last step: the call may end with this object deleted, and nothing after it
    // touches a member.
    if (!unserializing)
        requestStaticStrokes();
}

void PageManager::showPage(int pageId)
{
    // Read before setPageId overwrites it. Read later, it would equal pageId, and the page shown
    // until now would never be deactivated.
    const int previous = currentPageId();
    VLOG("pageId:%d, previousPageId:%d", pageId, previous);
    finishPendingDraw();
    if (m_pageData)
        m_pageData->setPageId(pageId);
    // Creates the page when it is not held yet; null means this object is gone, so even the log or
    // a member must not be touched after it.
    QSharedPointer<PageRender> page = getPage(pageId, false);
    if (!page)
        return;
    if (pageId == previous) {
        page->clearUserCache();
    } else {
        // Going from page 2 to page 3, page 2 is deactivated and loses its selection, then page 3
        // gets a view if it lacks one, is activated and takes over undo and redo.
        if (previous >= 0) {
            QSharedPointer<PageRender> old = getPage(previous, false);
            if (!old)
                return;
            old->deactivate();
            // No rectangle is asked for and nothing is repainted, because the page is leaving the
            // screen anyway.
            old->takeSelection(nullptr);
        }
        // A page made by insertBarePage, for instance by strokes received offline, has had no view
        // so far.
        if (!page->view())
            page->setView(drawingView());
        page->activate();
        page->clearUserCache();
        m_undoGroup->setActiveStack(page->undoStack());
    }
    // Comes before repaintShown, which discards the kept base layer as long as a refresh is still
    // pending.
    page->refreshIfPending();
    // A full repaint, unless the base layer kept while the page was hidden still shows it.
    page->repaintShown();
    page->requestUpdate(nullptr);
    // Does nothing for this room; the other room service pulls a page's stored strokes here,
    // and its host may let the room, and with it this area, go while it hears of the pull.
    const QPointer<PageManager> alive(this);
    if (room())
        room()->pageShown(currentDocId(), pageId, page->strokes().isEmpty());
    if (!alive)
        return;

    if (!roomData())
        return;
    // A page the teacher shows before the room is entered is only marked. When it is shown again
    // after entering, its strokes are resent and the mark is removed. A student pulls the page
    // instead, if a reconnect has marked it stale.
    if (roomData()->getRole() == Virovovu::RoleTeacher) {
        if (room() && !room()->isEntered()) {
            page->setResendPending(true);
        } else if (room() && page->isResendPending()) {
            room()->resendStaticDataOnNetReconnecting(currentDocId(), pageId);
            page->setResendPending(false);
        }
    } else if (roomData()->getRole() == Virovovu::RoleStudent && page->isStaticStale()) {
        requestStaticStrokes();
    }
}

void PageManager::hidePage(int pageId)
{
    if (!m_pageData)
        return;
    VLOG("pageId:%d", pageId);
    // The shown page is the one that stops being shown, whatever the id says.
    const int current = currentPageId();
    if (current < 0)
        return;
    if (const QSharedPointer<PageRender> page = getPage(current, false))
        page->deactivate();
}

void PageManager::destoryPage(int pageId)
{
    if (!m_pageData)
        return;
    VLOG("pageId:%d", pageId);
    // The local pointer keeps the page alive to the end of the method, so its undo stack can still
    // be cleared and taken out of the group after the map has let it go.
    QSharedPointer<PageRender> page = m_pages.take(pageId);
    // The highest id left becomes current: with pages 0, 2 and 5 held and 5 current, destroying 5
    // makes 2 current. With no page left it is -1. Only the id changes; showing that page is left
    // to showPage.
    if (pageId == currentPageId())
        m_pageData->setCurrentPage(m_pages.isEmpty() ? -1 : m_pages.lastKey());
    if (pageId < 0 || !page)
        return;
    page->undoStack()->clear();
    m_undoGroup->removeStack(page->undoStack());
}

void PageManager::destroyAllPages()
{
    m_pages.clear();
}

void PageManager::setCurrentPageShown(bool shown)
{
    const int current = currentPageId();
    if (current < 0)
        return;
    // getPage can give null here too, so both branches test the page.
    const QSharedPointer<PageRender> page = getPage(current, false);
    if (page && shown)
        page->activate();
    else if (page)
        page->deactivate();
}

// Each logs under its own name, so that the log tells a freeze from an unfreeze.
void PageManager::freeze()
{
    if (!m_pageData)
        return;
    VLOG("pageId:%d", currentPageId());
    setCurrentPageShown(false);
}

void PageManager::unfreeze()
{
    if (!m_pageData)
        return;
    VLOG("pageId:%d", currentPageId());
    setCurrentPageShown(true);
}

// The pages stay in the map, emptied. With the current id at -1, shownPage then gives null, and
// input is ignored until showPage names a page.
void PageManager::resetAllPages()
{
    for (const QSharedPointer<PageRender> &page : qAsConst(m_pages))
        page->resetPage();
    if (m_pageData)
        m_pageData->setCurrentPage(-1);
}

// Sends nothing itself: showPage reads the mark, so each page is resent when the teacher next
// shows it and not all at once.
void PageManager::markPagesForResend()
{
    for (const QSharedPointer<PageRender> &page : qAsConst(m_pages)) {
        if (!page->isResendPending())
            page->setResendPending(true);
    }
}

int PageManager::currentPageId() const
{
    return m_pageData ? m_pageData->pageId : -1;
}

QString PageManager::currentDocId() const
{
    return m_pageData ? m_pageData->docId : QString();
}

QList<StrokePtr> PageManager::pageStrokes(int pageId)
{
    // Asking for a page that is not held creates it and starts a pull, so this is not a plain
    // read; findPage is the call without that effect.
    const QSharedPointer<PageRender> page = getPage(pageId, false);
    return page ? page->strokes() : QList<StrokePtr>();
}

void PageManager::receiveStroke(BrushDataPtr record)
{
    if (!record)
        return;
    QSharedPointer<PageRender> page = findPage(record->pageId());
    // Online, a stroke for a page not held can be dropped, because getPage pulls the stored
    // strokes when the page is created. Offline there is no server to pull from, so the page is
    // made here and collects what is replayed, shown or not.
    if (isOnlineRoom()) {
        if (page)
            page->receiveStroke(record);
        return;
    }
    if (!page)
        page = insertBarePage(record->pageId());
    if (page->pageState() == PageRender::StateShown)
        page->receiveStroke(record);
    else
        page->applyRemoteStroke(record);
}

void PageManager::dispatchCmd(CmdData cmd)
{
    if (cmd.type() == CmdStoreUpdate && LibrarySettings::instance()->variant.storeUpdates) {
        // A stored stroke changed by its author: applied as a change of the stroke.
        CmdData change(cmd);
        // The copy goes through this method once more as CmdChange, so it cannot enter this branch
        // again. With the setting off, the command reaches the default case and is ignored.
        change.setType(CmdChange);
        dispatchCmd(change);
        return;
    }
    QSharedPointer<PageRender> page = findPage(cmd.pageId());
    switch (cmd.type()) {
    case CmdDrawToggle:
    case CmdMove:
    case CmdChange:
    case CmdDelete:
    case CmdClear:
        if (isOnlineRoom()) {
            if (!page)
                return;
            // Only a command under the local user's own id ends the stroke being drawn; another
            // member's command leaves it running.
            if (roomData() && cmd.userId() == roomData()->getUserId())
                finishPendingDraw();
            page->receiveCommand(&cmd);
            return;
        }
        if (!page)
            page = insertBarePage(cmd.pageId());
        if (page->pageState() == PageRender::StateShown)
            page->receiveCommand(&cmd);
        else
            page->applyRemoteCommand(&cmd);
        return;
    case CmdShowPage: {
        // Without a room the command goes through; with one it has to be syncing.
        if (room() && !room()->isSyncEnabled()) {
            VLOG("room CMD_SHOWPAGE disabled because class is not started");
            return;
        }
        finishPendingDraw();
        const QPointer<PageManager> alive(this);
        showPage(cmd.pageId());
        // page was looked up before showPage ran. If page 0 did not exist then, it is null here,
        // and the pull has already been made by createPage; only a page 0 that was held but empty
        // is asked for again.
        if (alive && cmd.pageId() == 0 && page && !page->hasStrokes())
            requestStaticStrokes();
        return;
    }
    case CmdHidePage:
        hidePage(cmd.pageId());
        return;
    case CmdDestroyAllPages:
        destroyAllPages();
        return;
    case CmdDestroyPage:
        destoryPage(cmd.pageId());
        return;
    default:
        return;
    }
}

void PageManager::unSerializatePageData(QString docId, int pageId, QList<BrushDataPtr> records)
{
    if (!m_pageData)
        return;
    VLOG("pagetypeid %s, pageId:%d", VTEXT(docId), pageId);
    // The strokes are the answer to a pull, so findPage is used: getPage would create a page held
    // by nobody yet and start another pull.
    QSharedPointer<PageRender> page = findPage(pageId);
    if (!page)
        page = insertBarePage(pageId);
    page->setView(drawingView());
    page->activate();
    page->unSerialization(records, true);
    // The page now has the server's strokes, so a student who shows it again does not pull them a
    // second time.
    page->setStaticStale(false);
    // QUndoGroup ignores a stack it already holds, so no test is needed for a page made by
    // createPage.
    m_undoGroup->addStack(page->undoStack());
    m_undoGroup->setActiveStack(page->undoStack());
}

void PageManager::unSerializatePageDataWithOutShow(int pageId, QList<BrushDataPtr> records)
{
    VLOG("unSerializatePageDataWithOutShow pageid = %d", pageId);
    QSharedPointer<PageRender> page = findPage(pageId);
    if (!page)
        page = insertBarePage(pageId);
    // Unlike unSerializatePageData, this neither activates the page nor changes the active undo
    // stack, so the page on screen keeps undo and redo.
    page->setView(drawingView());
    page->unSerialization(records, false);
    page->setStaticStale(false);
}

void PageManager::clearPage(int pageId)
{
    VLOG("pageId:%d", pageId);
    // findPage leaves an unknown id alone; getPage would create a page and pull its strokes just
    // to clear it. deleteSelected and removeStroke follow the same rule.
    if (QSharedPointer<PageRender> page = findPage(pageId))
        page->clearPage();
}

void PageManager::deleteSelected(int pageId)
{
    VLOG("pageId:%d", pageId);
    if (QSharedPointer<PageRender> page = findPage(pageId))
        page->deleteSelected();
}

void PageManager::removeStroke(int pageId, StrokePtr stroke)
{
    QSharedPointer<PageRender> page = findPage(pageId);
    if (page && stroke && stroke->data())
        page->deleteOwnStroke(stroke->data()->strokeId());
}

void PageManager::dispatchMouseEvent(const MouseAction &event)
{
    if (const QSharedPointer<PageRender> page = shownPage())
        page->onMouseEvent(event);
}

void PageManager::refreshPainter()
{
    const int current = currentPageId();
    if (current < 0) {
        VLOG("pageId: not init");
        return;
    }
    QSharedPointer<PageRender> page = getPage(current, false);
    if (!page)
        return;
    // Frames and stroke geometry are renewed before the repaint, which draws from them; the other
    // way round it would paint the old positions.
    page->refreshSelection();
    page->updateGeometry();
    page->repaint(nullptr);
    page->requestUpdate(nullptr);
}

int PageManager::drawImage(QString url)
{
    const QSharedPointer<PageRender> page = shownPage();
    // -1 tells the caller that no page is shown and no image was started.
    return page ? page->drawImage(url) : -1;
}

void PageManager::updateImageUrl(int id, QString url, bool uploadResult)
{
    if (const QSharedPointer<PageRender> page = shownPage())
        page->updateImageurl(id, url, uploadResult);
}

void PageManager::showRemoteCursor(MouseMoveData *info)
{
    if (const QSharedPointer<PageRender> page = shownPage())
        page->showRemoteCursor(info);
}

void PageManager::onCmdClicked(Virovovu::CmdType type)
{
    if (const QSharedPointer<PageRender> page = shownPage())
        page->onCmdClicked(type);
}

void PageManager::insertImage(const QString &path, bool flag)
{
    if (const QSharedPointer<PageRender> page = shownPage())
        page->insertImage(path, flag);
}

void PageManager::undo()
{
    // Acts on the active stack of the group, which showPage and unSerializatePageData set; without
    // an active stack nothing happens.
    m_undoGroup->undo();
}

void PageManager::redo()
{
    m_undoGroup->redo();
}

// Only sends: the area's own pages are not changed here. The user id is 0 when there is no room
// data.
void PageManager::sendPageCommand(int type, int pageId)
{
    if (!m_pageData || !room())
        return;
    CmdData cmd;
    cmd.setType(type);
    cmd.setPageId(pageId);
    cmd.setUserId(roomData() ? roomData()->getUserId() : 0);
    cmd.setDocId(m_pageData->docId);
    room()->sendCommand(cmd);
}

void PageManager::sendShowPage(int pageId)
{
    sendPageCommand(CmdShowPage, pageId);
}

void PageManager::sendHidePage(int pageId)
{
    sendPageCommand(CmdHidePage, pageId);
}

void PageManager::sendDestroyPage(int pageId)
{
    sendPageCommand(CmdDestroyPage, pageId);
}

void PageManager::sendDestroyAllPages()
{
    // The page id is sent along but plays no part on arrival: dispatchCmd destroys all pages
    // without reading it.
    sendPageCommand(CmdDestroyAllPages, currentPageId());
}
