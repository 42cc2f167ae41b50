/*
 * Wires one drawing area together and passes the host's calls on to it. The `init` call builds the
 * page record, the registry with its managers and the widget, and `uninit` takes them down again.
 * Page calls go to the page manager, and when the room data names a teacher with page sync the
 * matching command is sent first. Undo and text-edit events travel the other way, through the
 * slots to the host's callback. The raw manager and room pointers are null outside their lifetime,
 * so the guards on them decide what a call may still do.
 */
#include "interface/VirovovuImpl.h"

#include "control/PageManager.h"
#include "control/RenderContext.h"
#include "control/RobotSmartPenAdapter.h"
#include "data/CmdData.h"
#include "interface/AreaPages.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuLog.h"
#include "new_net/ReStaticDablo.h"
#include "user/GlobalManager.h"
#include "user/RoomData.h"
#include "view/ViewManager.h"
#include "view/VirovovuArea.h"

#include <QFrame>
#include <QUndoGroup>

VirovovuImpl::VirovovuImpl() = default;

// Not an uninit: the host uninitialises before its last Release. The registry and page record
// still go with the area rather than leak; after uninit both are already gone.
VirovovuImpl::~VirovovuImpl() = default;

VirovovuArea *VirovovuImpl::view() const
{
    return m_view.data();
}

// On a refusal `*out` keeps its old value. The cast matters because the object has two bases: a
// `void *` taken from `this` directly could carry another address than the `IArea` part, and the
// host's virtual calls would then go through the wrong table.
bool VirovovuImpl::QueryInterface(int iid, void **out)
{
    // Without a place for the interface no reference is taken: nobody could release it.
    if (iid != Virovovu::IID_Area || !out)
        return false;
    *out = static_cast<Virovovu::IArea *>(this);
    AddRef();
    return true;
}

long VirovovuImpl::AddRef()
{
    VLOG("AddRef Iarea:%d", m_refCount);
    return ++m_refCount;
}

// The count starts at 0 and that state is still alive. After one `QueryInterface` it is 1; the
// first `Release` returns 0 and the area lives on, the second takes it to -1 and deletes it.
long VirovovuImpl::Release()
{
    VLOG("release Iarea:%d", m_refCount);
    if (m_refCount >= 0)
        --m_refCount;
    if (m_refCount >= 0)
        return m_refCount;
    delete this;
    // A constant, because the members are gone after the delete and the count can no longer be
    // read.
    return -1;
}

bool VirovovuImpl::notInitialised() const
{
    if (m_initialised)
        return false;
    VLOG("This area has be uninit!!");
    return true;
}

bool VirovovuImpl::sendsPageCommands() const
{
    // The null test comes first, so an area without a room, or one detached from it, counts as a
    // non-sender and page calls stay local.
    return m_roomData && m_roomData->getRole() == Virovovu::RoleTeacher && m_roomData->isPageSync();
}

// The order counts: the room supplies the room data and render context, these go into the
// registry, and only then are the managers attached and the widget made.
void VirovovuImpl::init(Virovovu::IAreaCallBack *callback, const QString &areaId, Virovovu::IRoom *room,
                        QFrame *parent)
{
    VLOG("init erea!! typeid %s", VTEXT(areaId));
    m_initialised = true;
    m_callback = callback;
    // A null room and a room of some other class both give null here, and both lead to the area
    // that draws alone.
    m_room = dynamic_cast<RoomImpl *>(room);
    // A host that gives no room gets an area that draws alone rather than a crash.
    if (m_room) {
        m_room->registerArea(areaId, this);
        m_roomData = m_room->getRoomData();
    }
    m_parentFrame = parent;
    m_pageData = std::make_unique<PageData>();
    m_pageData->docId = areaId;
    m_renderContext = m_room ? m_room->renderContext(areaId) : nullptr;

    m_globalManager = std::make_unique<GlobalManager>();
    // Both manager pointers are borrowed from the registry; `uninit` nulls them when it resets the
    // registry.
    m_viewManager = static_cast<ViewManager *>(m_globalManager->getManager(GlobalManager::ViewManagerId));
    m_pageManager = static_cast<PageManager *>(m_globalManager->getManager(GlobalManager::PageManagerId));
    m_pageManager->setRenderContext(m_renderContext);
    m_globalManager->setRoomData(m_roomData);
    m_globalManager->setPageData(m_pageData.get());
    m_globalManager->setBackend(m_room);
    m_pageData->roomData = m_roomData;
    m_globalManager->attachManagers();

    m_view = static_cast<VirovovuArea *>(m_viewManager->createView(nullptr, ViewManager::DrawingView));
    m_view->setAreaCallback(callback);
    m_view->attachManager(m_globalManager.get());
    // The adapter is one shared instance, so initialising another area points it at that area's
    // page manager. `attachSmartPen` lets an earlier area take it back.
    SmartPenAdapter *pen = RobotSmartPenAdapter::instance();
    pen->setPageManager(m_pageManager);
    pen->addView(m_view.data());
    pen->setSmartPenUse(true);

    if (parent) {
        // Changing a widget's parent hides it and makes its position relative to the new parent,
        // so the move, the resize and the later `show` must follow this call.
        m_view->setParent(parent);
        m_view->move(0, 0);
        m_view->resize(parent->width(), parent->height());
    }
    // The unique connection keeps a repeated `init` on the same room data from reporting one text
    // edit to the host twice.
    if (m_roomData)
        connect(m_roomData, &RoomData::enterTextEdit, this, &VirovovuImpl::onEnterTextEdit, Qt::UniqueConnection);
    connect(m_pageManager->undoGroup(), &QUndoGroup::canUndoChanged, this, &VirovovuImpl::onUndoStateChanged);
    connect(m_pageManager->undoGroup(), &QUndoGroup::canRedoChanged, this, &VirovovuImpl::onRedoStateChanged);
    m_view->show();
    // The new widget takes its cursor from the room's pen.
    if (m_roomData)
        m_roomData->setPen(m_roomData->getPen());
    if (m_roomData && m_roomData->isPageSync())
        m_pageManager->showPage(0);
}

void VirovovuImpl::uninit()
{
    VLOG("uninit!!");
    RobotSmartPenAdapter::instance()->setSmartPenUse(false);
    // A smart-pen packet is never applied to a half torn-down area.
    LibraryLockGuard lock;
    if (notInitialised())
        return;
    // Cleared before the teardown begins, so a call that comes back in the middle of it is turned
    // away by `notInitialised`, and a second `uninit` stops at the check above.
    m_initialised = false;
    if (m_globalManager)
        m_globalManager->detachManagers();
    // Needs the document id, so it must run before the page record is reset. After `detachRoom`
    // there is no room left to leave and the step is skipped.
    if (m_pageData && m_room)
        m_room->unregisterArea(m_pageData->docId, this);
    // The widget is a child of the host's frame, and Qt deletes children with their parent. If the
    // frame went first, the `QPointer` is already null and nothing is deleted twice.
    if (m_view) {
        m_view->hide();
        m_view->setParent(nullptr);
        RobotSmartPenAdapter::instance()->removeView(m_view.data());
        delete m_view.data();
    }
    m_view = nullptr;
    m_pageData.reset();
    m_globalManager.reset();
    m_viewManager = nullptr;
    m_pageManager = nullptr;
}

// The area stays initialised and can go on drawing alone. `init` gave copies of these pointers to
// the page manager, the page record and the registry, so each holder is cleared as well as the
// members here.
void VirovovuImpl::detachRoom()
{
    m_room = nullptr;
    m_roomData = nullptr;
    // The host may release the room before it uninitialises its areas: nothing of the area may
    // reach the room's state, network or render contexts once they are gone.
    m_renderContext = nullptr;
    if (m_pageManager)
        m_pageManager->setRenderContext(nullptr);
    if (m_pageData)
        m_pageData->roomData = nullptr;
    if (m_globalManager) {
        m_globalManager->setRoomData(nullptr);
        m_globalManager->setBackend(nullptr);
    }
}

void VirovovuImpl::onRoomDisconnected()
{
    if (m_pageManager)
        m_pageManager->markPagesForResend();
}

void VirovovuImpl::resetArea()
{
    if (m_pageManager)
        m_pageManager->resetAllPages();
    if (!m_view)
        return;
    m_view->clipImage(nullptr);
    m_view->clear(nullptr, IVirovovu::BothLayers);
    m_view->endPaint();
    m_view->clearUserCache();
}

// Without room data there is nobody to tell and no shown state to update, so the call ends early.
void VirovovuImpl::showArea()
{
    if (notInitialised() || !m_roomData)
        return;
    const QString areaId = m_pageData->docId;
    if (sendsPageCommands() && m_room) {
        CmdData cmd;
        cmd.setUserId(m_roomData->getUserId());
        cmd.setType(CmdShowArea);
        cmd.setPageId(m_pageData->pageId);
        cmd.setDocId(areaId);
        cmd.sendTo(m_room->getMessageService()->messageSender());
    }
    // The shown page is overwritten only when the area changes. If the context already shows this
    // document, its shown page id stays as `showPage` last set it.
    if (m_renderContext && m_renderContext->shownAreaId() != areaId) {
        m_renderContext->setShownAreaId(areaId);
        m_renderContext->setShownPageId(m_pageData->pageId);
    }
}

void VirovovuImpl::setPDrawArea(int x, int y, int width, int height)
{
    VLOG("setPDrawArea:%d,%d,%d,%d !!", x, y, width, height);
    if (m_view) {
        m_view->move(x, y);
        m_view->resize(width, height);
    }
    if (!m_pageData)
        return;
    // The record stores sizes as `qint16`, so width and height must not exceed 32767.
    m_pageData->areaWidth = qint16(width);
    m_pageData->areaHeight = qint16(height);
    m_pageData->viewWidth = qint16(width);
    m_pageData->viewHeight = qint16(height);
    // With a negative page id there is no page to repaint, and only the sizes are recorded.
    if (m_pageData->pageId >= 0 && m_pageManager)
        m_pageManager->refreshPainter();
}

void VirovovuImpl::setAreaSize(int width, int height)
{
    // The page record is changed along with the widget: after a draw area of 1000 by 500, a call
    // with 800 and 600 makes `getAreaHeight` answer 600.
    AreaPages::growArea(m_view, m_pageData.get(), m_pageManager, width, height);
}

// Answers 0 in either state and makes no page; only the log line differs.
int VirovovuImpl::createPage()
{
    if (notInitialised())
        return 0;
    VLOG("createPage is deprecated!!");
    return 0;
}

void VirovovuImpl::showPage(int pageId)
{
    if (notInitialised())
        return;
    if (m_renderContext)
        m_renderContext->setShownPageId(pageId);
    VLOG("showPage:%d!!", pageId);
    if (sendsPageCommands())
        m_pageManager->sendShowPage(pageId);
    // Tells whether the area was deleted during the next call. It must be tested before
    // `m_initialised`, since reading a member of a deleted area is undefined; the second test
    // catches an area that was uninitialised but still exists.
    const QPointer<VirovovuImpl> alive(this);
    m_pageManager->showPage(pageId);
    // A new page's pull may reach a host that takes the area down: its pen stays off then.
    if (!alive || !m_initialised)
        return;
    RobotSmartPenAdapter::instance()->setSmartPenUse(true);
    RobotSmartPenAdapter::instance()->setPenDown(false);
}

void VirovovuImpl::destroyPage(int pageId)
{
    if (notInitialised())
        return;
    VLOG("destroyPage:%d!!", pageId);
    if (sendsPageCommands())
        m_pageManager->sendDestroyPage(pageId);
    m_pageManager->destoryPage(pageId);
}

void VirovovuImpl::hidePage(int pageId)
{
    if (notInitialised())
        return;
    VLOG("hidePage:%d!!", pageId);
    if (sendsPageCommands())
        m_pageManager->sendHidePage(pageId);
    m_pageManager->hidePage(pageId);
}

void VirovovuImpl::serializePage(QDataStream *stream, int pageId)
{
    // Tests the page manager rather than the flag; it is null before `init` and after `uninit`, so
    // such a call leaves the stream untouched.
    if (!stream || !m_pageManager)
        return;
    // A new page's pull may reach a host that takes the area down: then nothing is written.
    if (const QSharedPointer<PageRender> page = m_pageManager->getPage(pageId, false))
        page->serialization(*stream);
}

// A null stream is allowed: nothing is loaded, but the request and the export still take place.
void VirovovuImpl::unSerializePage(QDataStream *stream, int pageId, bool send)
{
    // The request and the export need the room: a detached or uninitialised area reads nothing.
    if (!m_room || !m_pageData || !m_pageManager)
        return;
    QSharedPointer<PageRender> page = m_pageManager->getPage(pageId, false);
    // The new page's pull reached a host that took the area down: nothing of it is left to use.
    if (!page)
        return;
    if (stream)
        page->unSerializationFromLocal(*stream);
    if (send) {
        auto msg = QSharedPointer<net::ReStaticDablo>::create();
        msg->setPageTypeId(m_pageData->docId);
        msg->setPageId(pageId);
        m_room->getMessageService()->messageSender()->sendMessage(msg, true, false);
    }
    // Comes after the load, so that strokes just read from the stream are already in the page when
    // the room exports it.
    if (m_room->isSyncEnabled())
        m_room->exportPageStrokes(m_pageData->docId, pageId);
}

void VirovovuImpl::destroyAllPages()
{
    if (notInitialised())
        return;
    VLOG("destroyAllPages!!");
    if (sendsPageCommands())
        m_pageManager->sendDestroyAllPages();
    m_pageManager->destroyAllPages();
}

void VirovovuImpl::setCmdType(Virovovu::CmdType type)
{
    if (notInitialised())
        return;
    VLOG("setCmdType:%d", int(type));
    m_pageManager->onCmdClicked(type);
}

// Only undo and redo have a state to ask for; for other commands, such as `CmdClearPage`, the
// answer is false even if `setCmdType` would accept them.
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

void VirovovuImpl::insertImage(const QString &path, bool flag)
{
    if (notInitialised())
        return;
    m_pageManager->insertImage(path, flag);
}

void VirovovuImpl::smartpenReconnect()
{
    if (m_view)
        m_view->smartpenReconnect();
}

bool VirovovuImpl::scrollTo(int y)
{
    return m_view ? m_view->scrollTo(y) : false;
}

int VirovovuImpl::getAreaHeight()
{
    return m_pageData ? m_pageData->areaHeight : 0;
}

bool VirovovuImpl::capture(QPixmap *out) const
{
    return AreaPages::capture(m_pageData.get(), m_pageManager, out, AREA_PAGES_CALLER());
}

// No current page counts as no strokes.
bool VirovovuImpl::haveStoke() const
{
    const QSharedPointer<PageRender> page = AreaPages::currentPage(m_pageData.get(), m_pageManager, "haveStroke",
                                                                       AREA_PAGES_CALLER());
    return page && page->hasStrokes();
}

// Repeats the pen wiring of `init` but leaves the pen's use as it was; switching that is up to
// `setSmartPenEnabled`.
void VirovovuImpl::attachSmartPen()
{
    SmartPenAdapter *pen = RobotSmartPenAdapter::instance();
    pen->removeView(nullptr);
    pen->setPageManager(m_pageManager);
    pen->addView(m_view.data());
}

// Acts on the shared adapter, so the setting is not limited to this area.
void VirovovuImpl::setSmartPenEnabled(bool enabled)
{
    RobotSmartPenAdapter::instance()->setSmartPenUse(enabled);
}

void VirovovuImpl::setAreaFlag(bool enabled)
{
    if (m_view)
        m_view->setClipboardKeysEnabled(enabled);
}

// Relays the undo group's change to Qt listeners first and then to the host. The callback may be
// null, as a host can initialise an area without one; the area holds no reference to it.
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
