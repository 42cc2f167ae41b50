#include "interface/VirovovuImpl.h"

#include "control/PageManager.h"
#include "control/PageRender.h"
#include "control/RenderContext.h"
#include "control/RobotSmartPenAdapter.h"
#include "data/BrushPacket.h"
#include "interface/LegacyVariant.h"
#include "interface/AreaPages.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuLog.h"
#include "parlo/CTransactMgr.h"
#include "user/GlobalManager.h"
#include "user/RoomData.h"
#include "view/ViewManager.h"
#include "view/VirovovuArea.h"

#include <QFrame>
#include <QUndoGroup>

VirovovuImpl::VirovovuImpl()
{
    useLegacyVariant();
}

VirovovuImpl::~VirovovuImpl()
{
    // A host may release an area it never uninitialised: its room, the smart-pen adapter and the
    // host's frame would keep reaching the destroyed area and its widget.
    if (m_initialised)
        uninit();
}

VirovovuArea *VirovovuImpl::view() const
{
    return m_view.data();
}

bool VirovovuImpl::QueryInterface(int iid, void **out)
{
    // A null out is refused rather than written through; nothing would hold the added reference.
    if (iid != Virovovu::IID_Area || !out)
        return false;
    *out = static_cast<Virovovu::IArea *>(this);
    AddRef();
    return true;
}

long VirovovuImpl::AddRef()
{
    return ++m_refCount;
}

long VirovovuImpl::Release()
{
    VLOG("release Iarea:%d", m_refCount);
    if (m_refCount >= 0)
        --m_refCount;
    if (m_refCount >= 0)
        return m_refCount;
    delete this;
    return -1;
}

bool VirovovuImpl::notInitialised(const char *operation, int line) const
{
    if (m_initialised)
        return false;
    // The line and name are the operation's, as if it had logged this itself.
    QMessageLogger(__FILE__, line, operation)
        .debug("[virovovu],%s,%d,%s:This area has be uninit!!", vlog::relativePath(__FILE__), line, operation);
    return true;
}

bool VirovovuImpl::announces() const
{
    RoomData *room = RoomData::instance();
    return room->getRole() == Virovovu::RoleTeacher && room->isPageSync();
}

void VirovovuImpl::sendDisplay(int command, int pageId)
{
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager || !m_pageData)
        return;
    RoomData *room = RoomData::instance();
    parlo::DisplayVirovovu_C2S request;
    request.uid = std::int64_t(room->getUserId());
    request.cid = legacy::roomCid(room->getRoomId());
    request.usr_role = 1;
    request.right = 3;
    request.page_type_id = legacy::pageKeyUtf8(m_pageData->docId, pageId);
    // The whiteboard command type of what is shown: 7 a page, 11 an area, not 11 for both.
    request.command = command;
    request.show_flag = 1;
    manager->DisplayVirovovu(&request);
}

void VirovovuImpl::init(Virovovu::IAreaCallBack *callback, const QString &areaId, Virovovu::IRoom *room,
                        QFrame *parent)
{
    init(callback, areaId, room ? RoomImpl::behind(room) : nullptr, parent);
}

void VirovovuImpl::init(Virovovu::IAreaCallBack *callback, const QString &areaId, RoomImpl *room, QFrame *parent)
{
    VLOG("init erea!!");
    // Initialised again without an uninit: the first set-up's widget would stay in its frame and
    // with the smart pen, bound to managers destroyed below.
    if (m_initialised)
        uninit();
    m_initialised = true;
    m_parentFrame = parent;
    m_displayState = NeverShown;
    m_callback = callback;
    m_pageData = std::make_unique<PageData>();
    m_pageData->docId = areaId;
    m_room = room;
    if (m_room)
        m_room->addArea(areaId, this);
    RoomData *roomData = RoomData::instance();
    roomData->setCurrentAreaId(areaId);
    m_renderContext = std::make_unique<RenderContext>(areaId);
    m_renderContext->setShownAreaId(areaId);

    m_globalManager = std::make_unique<GlobalManager>();
    m_globalManager->setBackend(m_room);
    m_viewManager = static_cast<ViewManager *>(m_globalManager->getManager(GlobalManager::ViewManagerId));
    m_pageManager = static_cast<PageManager *>(m_globalManager->getManager(GlobalManager::PageManagerId));
    m_pageManager->setRenderContext(m_renderContext.get());
    m_globalManager->setRoomData(roomData);
    m_globalManager->setPageData(m_pageData.get());
    m_pageData->roomData = roomData;
    m_globalManager->attachManagers();

    m_view = static_cast<VirovovuArea *>(m_viewManager->createView(nullptr, ViewManager::DrawingView));
    m_view->setAreaCallback(callback);
    m_view->attachManager(m_globalManager.get());
    // No copying or pasting of pictures on a page here.
    m_view->setClipboardKeysEnabled(false);
    SmartPenAdapter *pen = RobotSmartPenAdapter::instance();
    pen->setPageManager(m_pageManager);
    pen->addView(m_view.data());
    pen->setSmartPenUse(true);

    if (parent) {
        m_view->setParent(parent);
        m_view->move(0, 0);
        m_view->resize(parent->width(), parent->height());
    }
    connect(roomData, &RoomData::enterTextEdit, this, &VirovovuImpl::onEnterTextEdit, Qt::UniqueConnection);
    connect(m_pageManager->undoGroup(), &QUndoGroup::canUndoChanged, this, &VirovovuImpl::onUndoStateChanged);
    connect(m_pageManager->undoGroup(), &QUndoGroup::canRedoChanged, this, &VirovovuImpl::onRedoStateChanged);
    m_view->show();
    // The new widget takes its cursor from the room's pen.
    roomData->setPen(roomData->getPen());
    if (roomData->isPageSync())
        m_pageManager->showPage(0);
}

void VirovovuImpl::uninit()
{
    VLOG("uninit!!");
    RobotSmartPenAdapter::instance()->setSmartPenUse(false);
    // A smart-pen packet is never applied to a half torn-down area; before DllInit there is no
    // pen thread and the guard takes nothing.
    LibraryLockGuard lock;
    if (notInitialised("VirovovuImpl::uninit", __LINE__))
        return;
    m_initialised = false;
    m_displayState = NeverShown;
    if (m_globalManager)
        m_globalManager->detachManagers();
    // Only while the id is still this area's: an area registered later under it keeps it.
    if (m_pageData && m_room) {
        if (m_room->findArea(m_pageData->docId) == this)
            m_room->eraseArea(m_pageData->docId);
        else
            m_room->forgetReplacedArea(this);
    }
    if (m_view) {
        m_view->hide();
        m_view->setParent(nullptr);
        RobotSmartPenAdapter::instance()->removeView(m_view.data());
        delete m_view.data();
    }
    m_view = nullptr;
    m_pageData.reset();
    m_globalManager.reset();
    m_renderContext.reset();
    m_viewManager = nullptr;
    m_pageManager = nullptr;
}

void VirovovuImpl::detachRoom()
{
    // Torn down, not left working: its pages and views hold the room and the room state it deletes.
    uninit();
    m_room = nullptr;
}

void VirovovuImpl::freeze()
{
    m_displayState = Frozen;
    if (m_pageManager)
        m_pageManager->freeze();
}

void VirovovuImpl::unfreeze()
{
    m_displayState = ShownAgain;
    if (m_pageManager)
        m_pageManager->unfreeze();
}

void VirovovuImpl::showArea()
{
    if (notInitialised("VirovovuImpl::showArea", __LINE__))
        return;
    if (announces())
        sendDisplay(CmdShowArea, m_pageData->pageId);
    RoomData *roomData = RoomData::instance();
    const QString areaId = m_pageData->docId;
    if (roomData->getCurrentAreaId() == areaId)
        return;
    if (VirovovuImpl *previous = m_room ? m_room->findArea(roomData->getCurrentAreaId()) : nullptr)
        previous->freeze();
    roomData->setCurrentAreaId(areaId);
    roomData->setCurrentPageId(m_pageData->pageId);
    if (VirovovuImpl *self = m_room ? m_room->findArea(areaId) : nullptr)
        self->unfreeze();
}

void VirovovuImpl::setPDrawArea(int x, int y, int w, int h)
{
    VLOG("setPDrawArea:%d,%d,%d,%d !!", x, y, w, h);
    if (m_view) {
        m_view->move(x, y);
        m_view->resize(w, h);
    }
    if (!m_pageData)
        return;
    m_pageData->areaWidth = qint16(w);
    m_pageData->areaHeight = qint16(h);
    m_pageData->viewWidth = qint16(w);
    m_pageData->viewHeight = qint16(h);
    if (m_pageManager)
        m_pageManager->refreshPainter();
}

void VirovovuImpl::setAreaSize(int w, int h)
{
    AreaPages::growArea(m_view, m_pageData.get(), m_pageManager, w, h);
}

int VirovovuImpl::createPage()
{
    if (notInitialised("VirovovuImpl::createPage", __LINE__))
        return m_createdPage;
    VLOG("createPage is deprecated!!");
    return m_createdPage;
}

void VirovovuImpl::showPage(int pageId)
{
    if (notInitialised("VirovovuImpl::showPage", __LINE__))
        return;
    VLOG("showPage:%d!!", pageId);
    m_renderContext->setShownPageId(pageId);
    if (announces())
        sendDisplay(CmdShowPage, pageId);
    m_pageManager->showPage(pageId);
    RobotSmartPenAdapter::instance()->setSmartPenUse(true);
    RobotSmartPenAdapter::instance()->setPenDown(false);
}

// Hiding and destroying pages are the page manager's alone: the service keeps every page.
void VirovovuImpl::destroyPage(int pageId)
{
    if (notInitialised("VirovovuImpl::destroyPage", __LINE__))
        return;
    VLOG("destroyPage:%d!!", pageId);
    m_pageManager->destoryPage(pageId);
}

void VirovovuImpl::hidePage(int pageId)
{
    if (notInitialised("VirovovuImpl::hidePage", __LINE__))
        return;
    VLOG("hidePage:%d!!", pageId);
    m_pageManager->hidePage(pageId);
}

void VirovovuImpl::destroyAllPages()
{
    if (notInitialised("VirovovuImpl::destroyAllPages", __LINE__))
        return;
    VLOG("destroyAllPages!!");
    m_pageManager->destroyAllPages();
}

void VirovovuImpl::serializePage(QDataStream *stream, int pageId)
{
    if (!stream || !m_pageManager)
        return;
    m_pageManager->getPage(pageId, true)->serialization(*stream);
}

void VirovovuImpl::unSerializePage(QDataStream *stream, int pageId, bool)
{
    // Read from the stream only: the service is not asked for the page's strokes.
    if (!stream || !m_pageManager)
        return;
    m_pageManager->getPage(pageId, true)->unSerializationFromLocal(*stream);
}

void VirovovuImpl::setCmdType(Virovovu::CmdType type)
{
    if (notInitialised("VirovovuImpl::setCmdType", __LINE__))
        return;
    VLOG("setCmdType:%d", int(type));
    m_pageManager->onCmdClicked(type);
}

bool VirovovuImpl::canDo(Virovovu::CmdType type)
{
    if (!m_pageManager)
        return false;
    if (type == Virovovu::CmdRedo)
        return m_pageManager->undoGroup()->canRedo();
    if (type == Virovovu::CmdUndo)
        return m_pageManager->undoGroup()->canUndo();
    return false;
}

void VirovovuImpl::insertImage(const QString &url, bool flag)
{
    if (notInitialised("VirovovuImpl::insertImage", __LINE__))
        return;
    m_pageManager->insertImage(url, flag);
}

void VirovovuImpl::smartpenReconnect()
{
    if (m_view)
        m_view->smartpenReconnect();
}

void VirovovuImpl::scrollCanvasTo(int offset)
{
    if (m_view)
        m_view->scrollTo(offset);
}

int VirovovuImpl::getAreaHeight()
{
    return m_pageData ? m_pageData->areaHeight : 0;
}

bool VirovovuImpl::capture(QPixmap *out) const
{
    return AreaPages::capture(m_pageData.get(), m_pageManager, out, AREA_PAGES_CALLER());
}

void VirovovuImpl::attachSmartPen()
{
    // An area without a view cannot take the pen: it leaves the other areas bound instead of none.
    if (!m_pageManager || !m_view)
        return;
    SmartPenAdapter *pen = RobotSmartPenAdapter::instance();
    pen->removeView(nullptr);
    pen->setPageManager(m_pageManager);
    pen->addView(m_view.data());
}

void VirovovuImpl::setSmartPenEnabled(bool enabled)
{
    RobotSmartPenAdapter::instance()->setSmartPenUse(enabled);
}

void VirovovuImpl::clearUserCache()
{
    if (m_pageManager) {
        for (const QSharedPointer<PageRender> &page : m_pageManager->pages())
            page->clearUserCache();
    }
    if (m_view) {
        m_view->clipImage(nullptr);
        m_view->clear(nullptr, IVirovovu::BothLayers);
        m_view->endPaint();
        // Each view deletes its own user pictures: one set for the whole library would show one
        // area's strokes in progress on every other area.
        m_view->clearUserCache();
    }
}

void VirovovuImpl::onRedoStateChanged(bool canRedo)
{
    emit signals_onRedoStateChanged(canRedo);
    if (m_callback)
        m_callback->onRedoStateChanged(canRedo);
}

void VirovovuImpl::onUndoStateChanged(bool canUndo)
{
    emit signals_onUndoStateChanged(canUndo);
    if (m_callback)
        m_callback->onUndoStateChanged(canUndo);
}

void VirovovuImpl::onEnterTextEdit()
{
    if (m_callback)
        m_callback->onEnterTextEdit();
}

void VirovovuImpl::onSmartpenConnect(QString devName)
{
    if (m_callback)
        m_callback->onSmartpenConnect(devName);
}

void VirovovuImpl::onSmartpenConnectFailed()
{
    if (m_callback)
        m_callback->onSmartpenConnectFailed();
}

void VirovovuImpl::onSmartpenDisconnect(QString devName)
{
    if (m_callback)
        m_callback->onSmartpenDisconnect(devName);
}

void VirovovuImpl::onT8SActivateSucceed()
{
    if (m_callback)
        m_callback->onT8SActivateSucceed();
}

void VirovovuImpl::onT8SActivateFailed()
{
    if (m_callback)
        m_callback->onT8SActivateFailed();
}

void VirovovuImpl::cannotWriteBeforeT8SActivate()
{
    if (m_callback)
        m_callback->cannotWriteBeforeT8SActivate();
}
