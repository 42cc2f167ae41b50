// The main windows' document tab window: made hidden in the document area at the start, hosted
// there or taken out as the live content changes, captured as the main stream in publish mode,
// given the arrow keys, and kept in step with the room's notations and live pages.
#include "LiveState.h"
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "docs/CDocFileManager.h"
#include "docs/CNotationStore.h"
#include "media/TRTCCloudCore.h"
#include "store/CSqliteMgr.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <algorithm>

namespace tessaly {

using namespace livestate;

namespace {

QByteArray forwardBytes(const NotationItem &item)
{
    const std::vector<std::uint8_t> bytes = toForwardBytes(item);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The owner of the stroke or note of that id on the page, 0 when the store has none.
std::uint32_t ownerOf(std::uint64_t fileId, std::uint16_t page, std::uint32_t itemId)
{
    std::vector<PaintObject> objects;
    CNotationStore::instance().collect(fileId, page, objects);
    for (const PaintObject &object : objects) {
        const std::uint32_t id = object.stroke() ? object.stroke()->id : object.note() ? object.note()->id : 0;
        if (id && id == itemId)
            return object.owner();
    }
    return 0;
}

} // namespace

CTabWnd *MainWndBase::tabWindow() const
{
    return m_tabWnd && ::IsWindow(m_tabWnd->GetHWND()) ? m_tabWnd : nullptr;
}

CWinContainerUI *MainWndBase::documentArea() const
{
    return dynamic_cast<CWinContainerUI *>(control(L"DocTabWndContainer"));
}

void MainWndBase::createDocumentWindow()
{
    CWinContainerUI *area = documentArea();
    if (!area || tabWindow())
        return;
    auto *tabs = new CTabWnd(m_protocol.get(), CSqliteMgr::instance());
    if (!tabs->Create(m_hWnd, L"TabsWnd", DuiLib::UI_WNDSTYLE_CHILD, 0, 0, 0, 0, 0)) {
        delete tabs;
        CLogger::instance().logf(L"Error : %s create document tab window failed", windowName());
        return;
    }
    m_tabWnd = tabs;
    // Hidden and not hosted yet: a hosted window appears with its area, and a student's documents
    // stay out of view until the role layout or the live content shows them.
    win32::ShowWindow(tabs->GetHWND(), SW_HIDE);
}

void MainWndBase::showDocInMain(bool show)
{
    CWinContainerUI *area = documentArea();
    CTabWnd *tabs = tabWindow();
    if (!area || !tabs)
        return;
    if (show) {
        area->setWindow(tabs->GetHWND());
        area->SetVisible(true);
    } else {
        area->setWindow(0);
    }
    win32::ShowWindow(tabs->GetHWND(), show ? SW_SHOW : SW_HIDE);
    area->NeedParentUpdate();
    placeCaptureTip();
}

void MainWndBase::applyDocWindowRole(int role)
{
    CTabWnd *tabs = tabWindow();
    if (!tabs)
        return;
    const bool manager = isTeacherRole(role) || role == 5;
    tabs->setToolLayout(manager ? 4 : 1);
    showDocInMain(manager);
}

void MainWndBase::placeCaptureTip()
{
    DuiLib::CControlUI *area = control(L"DocTabWndContainer");
    if (!area || !::IsWindow(m_captureTipWindow))
        return;
    const RECT a = area->GetPos();
    CTabWnd *tabs = tabWindow();
    const bool tools = tabs && ::IsWindowVisible(tabs->GetHWND()) && tabs->isToolBarVisible();
    POINT corner = tools ? POINT{a.left + 40, a.top + 30} : POINT{a.left + 10, a.top + 10};
    POINT right{a.right - 10, a.top};
    ::ClientToScreen(m_hWnd, &corner);
    ::ClientToScreen(m_hWnd, &right);
    RECT own{};
    ::GetWindowRect(m_captureTipWindow, &own);
    win32::MoveWindow(m_captureTipWindow, corner.x, corner.y, std::max(0L, long(right.x - corner.x)),
                      own.bottom - own.top, TRUE);
}

void MainWndBase::captureDocWindow(bool on)
{
    TRTCCloudCore *core = TRTCCloudCore::instance();
    // A hidden window leaves the running capture alone.
    if (on && !::IsWindowVisible(m_hWnd))
        return;
    core->stopScreenCapture();
    CTabWnd *tabs = tabWindow();
    if (!on || !tabs)
        return;
    // The tab strip's corner is left out of the stream.
    RECT client{};
    ::GetClientRect(tabs->GetHWND(), &client);
    client.left = 30;
    client.top = 25;
    TRTCScreenCaptureSourceInfo source;
    source.type = TRTCScreenCaptureSourceTypeWindow;
    source.sourceId = std::intptr_t(tabs->GetHWND());
    core->selectScreenCaptureTarget(source, client, false, false);
    TRTCVideoEncParam param = encoderParam(CGlobalContext::instance()->screenShareSettings());
    core->startScreenCapture(TXView(0), TRTCVideoStreamTypeBig, &param);
}

void MainWndBase::onDocWindowResized(WPARAM, LPARAM)
{
    // The document area is the teacher's stream: another role's resize must not start a capture
    // of its own, nor stop one running.
    if (publishMode() && isTeacherRole(CGlobalContext::instance()->userRole()))
        captureDocWindow(true);
}

void MainWndBase::routeKeyToDocWindow(UINT message, WPARAM key, LPARAM lParam)
{
    if (message != WM_KEYDOWN || (key != VK_LEFT && key != VK_RIGHT))
        return;
    if (CTabWnd *tabs = tabWindow(); tabs && ::IsWindowVisible(tabs->GetHWND()))
        ::PostMessageW(tabs->GetHWND(), message, key, lParam);
}

void MainWndBase::showLiveDocument(std::uint64_t fileId, std::uint16_t page)
{
    CTabWnd *tabs = tabWindow();
    if (!tabs || !tabs->selectDocTab(QStringLiteral("ppt"), fileId, 0))
        return;
    // The page the room shows; the document manager holds it as the document's current page.
    DocFileInfo info;
    if (page && CDocFileManager::instance().queryFile(fileId, 0, info))
        tabs->openDocPages(fileId, info.pages);
}

void MainWndBase::showLiveWhiteboard(std::uint16_t page)
{
    CTabWnd *tabs = tabWindow();
    // Whiteboard pages count from 1: a page 0 from the room names no tab to make or show.
    if (!tabs || !page)
        return;
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    // A teacher in the assistant's class, or the assistant in the teacher's, gets a locked tab.
    const bool enabled = !((role == 5 && state == 2) || (isTeacherRole(role) && state == 5));
    tabs->addWhiteboardTab(page, enabled);
    tabs->selectDocTab(QStringLiteral("whiteboard"), 0, page);
}

void MainWndBase::onLiveWhiteboard(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const LiveWbRecord *>(lParam);
    if (!record || !hasDocumentWindow())
        return;
    liveWhiteboard(record->page, record->state);
}

void MainWndBase::liveWhiteboard(std::uint16_t page, std::uint8_t state)
{
    const std::uint8_t part[3] = {std::uint8_t(page), std::uint8_t(page >> 8), state};
    applyLiveWhiteboard(part);
    CLogger::instance().logf(L"Infor : On Live WB---live=%d,page=%d,pos=%d", int(isLive(state)), int(page),
                             position(state));
    showLiveWhiteboard(page);
    // The main area's priority holds for the whiteboard as for a document: it takes the area back
    // unless a share or the camera there holds it.
    showLiveContentInMain();
}

bool MainWndBase::notationsShown() const
{
    return !isStudentRole(CGlobalContext::instance()->userRole()) || roomPublishes();
}

void MainWndBase::onNotationList(WPARAM, LPARAM lParam)
{
    const auto *list = reinterpret_cast<const std::vector<NotationItem> *>(lParam);
    if (!list)
        return;
    m_flags |= NotationsAnswered;
    if (list->empty())
        return;
    std::vector<QByteArray> items;
    items.reserve(list->size());
    for (const NotationItem &item : *list)
        items.push_back(forwardBytes(item));
    CNotationStore &store = CNotationStore::instance();
    store.clear();
    store.addAll(items);
    if (CTabWnd *tabs = tabWindow()) {
        const std::uint8_t whiteboard = m_liveState[WhiteboardByte];
        tabs->reloadWhiteboardTabs(isLive(whiteboard) ? pageAt(m_liveState, Whiteboard) : 0);
        tabs->refreshStrokes();
    }
}

void MainWndBase::onNotation(WPARAM, LPARAM lParam)
{
    const auto *item = reinterpret_cast<const NotationItem *>(lParam);
    if (!item)
        return;
    CLogger &log = CLogger::instance();
    CNotationStore &store = CNotationStore::instance();
    CTabWnd *tabs = tabWindow();
    const int shape = item->shape();
    if (shape == 1 || shape == 5) {
        log.logf(L"Infor : new pen, id=%u, color=%d, size=%d, ownerid=%u", item->pointer.itemId,
                 int(item->pointer.colour), int(item->pointer.size), item->head.owner);
        store.add(forwardBytes(*item));
        const int role = CGlobalContext::instance()->userRole();
        if (tabs && (isTeacherRole(role) || role == 5 || roomPublishes()))
            tabs->refreshStrokes();
        return;
    }
    if (shape < 2 || shape > 4)
        return;
    const NotationPlace &place = shape == 4 ? item->text.place : item->stroke.place;
    log.logf(shape == 4 ? L"Infor : on notation text, page_type=(%d), act_type(%d), owner_id(%u), obj_id(%u)"
                        : L"Infor : on notation stroke, page_type=(%d), act_type(%d), owner_id(%u), obj_id(%u)",
             shape, item->action(), item->head.owner, place.itemId);
    if (item->action() != 1)
        return;
    store.add(forwardBytes(*item));
    if (tabs && notationsShown())
        tabs->refreshStrokesIfCurrent(shape, place.fileId, place.page);
}

void MainWndBase::onNotationCommand(WPARAM wParam, LPARAM lParam)
{
    const auto *head = reinterpret_cast<const ForwardHead *>(wParam);
    const auto *body = reinterpret_cast<const ForwardBody *>(lParam);
    if (!head || !body)
        return;
    const int type = head->kind & 0x0F;
    const int action = head->kind >> 4;
    if (action < 2 || action > 4)
        return;
    // An item goes by its owner's word or a manager's; a page or a document only by a manager's.
    const bool owner = action == 2 && head->sender && ownerOf(body->documentId, body->page, body->objectId) == head->sender;
    if (!owner && !acceptCommand(m_members, head->sender, WM_USER_FORWARD))
        return;
    CNotationStore &store = CNotationStore::instance();
    // The notation store knows no move, delete and clear: 2, 3 and 4 are its item, page and
    // document removals, as the store itself has them.
    if (action == 2)
        store.removeItem(body->documentId, body->page, body->objectId);
    else if (action == 3)
        store.removePage(body->documentId, body->page);
    else
        store.removeDocument(body->documentId);
    if (CTabWnd *tabs = tabWindow(); tabs && notationsShown())
        tabs->refreshStrokesIfCurrent(type, body->documentId, body->page);
}

void MainWndBase::newWhiteboard()
{
    if (CTabWnd *tabs = tabWindow())
        tabs->addDocTab(QStringLiteral("whiteboard"), true, QString(), QString(), true);
}

void MainWndBase::onWhiteboardClosed(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const DocSelectRecord *>(lParam);
    // 2105 removes the tab, as the teacher window's dispatch says; the classic one's says "select".
    if (CTabWnd *tabs = tabWindow(); tabs && record)
        tabs->removeTabByDocId(record->documentId);
}

} // namespace tessaly
