/*
 * Runs a window with a strip of whiteboard and document tabs, two drawing surfaces, and tool and
 * pen choices. Each tab carries its kind, number and cookie as text in its user data. Selecting
 * one reaches onTabSelected() through Notify(), which fills shown() and clears m_pages;
 * openDocPages() fills m_pages once a document's slides are complete, and page turning is refused
 * until then. Strokes are collected for whatever shown() names, so it must be set before
 * refreshStrokes(). Tool choices go to both surfaces, pens and notes through m_records, and page
 * changes to the parent window as posted records.
 */
#include "controls/CTabWnd.h"

#include "controls/CImagePaintControlUI.h"
#include "controls/CTQDocTabUI.h"
#include "controls/CTQTipOptionUI.h"
#include "controls/CTQTipShapeComboUI.h"
#include "controls/ControlHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "docs/CNotationStore.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICombo.h"
#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "gdi/Gdi.h"
#include "win/WinUser.h"

#include <QFileInfo>

#include <cwchar>
#include <memory>

namespace tessaly {

using namespace DuiLib;

namespace {

std::wstring w(const QString &s)
{
    // The result is a temporary: its c_str() may be used within the calling expression but not
    // kept.
    return s.toStdWString();
}

// Both numbers set and the slide of every page there: a shorter list would be read past its end.
bool completePages(const DocPages &pages)
{
    return pages.count && pages.current && !pages.paths.empty() && pages.paths.size() >= pages.count;
}

// A UI text, a blank and a number. In one substitution: the language file's text may itself hold
// a "%1", which a second substitution would fill with the number.
QString numberedName(int textId, const wchar_t *fallback, int number)
{
    return QStringLiteral("%1 %2").arg(uiText(textId, fallback), QString::number(number));
}

} // namespace

// Reads "type=ppt;index=12;cookie=3" as ppt, 12 and 3. The type must come first and end with a
// semicolon; with a kind not listed here it stays empty, which callers take as neither whiteboard
// nor document.
TabData TabData::parse(const QString &userData)
{
    TabData d;
    for (const char *kind : {"whiteboard", "ppt", "image"}) {
        if (userData.startsWith(QStringLiteral("type=%1;").arg(QLatin1String(kind)))) {
            d.type = QLatin1String(kind);
            break;
        }
    }
    const int i = userData.indexOf(QLatin1String("index="));
    if (i >= 0) {
        const int end = userData.indexOf(QLatin1Char(';'), i);
        // In "type=ppt;index=12;cookie=3" the key is at 9 and the next semicolon at 17, so 17 - 9
        // - 6 = 2 characters are read. Without a semicolon the rest of the text is taken; text
        // that is no number gives 0.
        d.index = userData.mid(i + 6, end < 0 ? -1 : end - i - 6).toULongLong();
        // Whiteboard numbers are 16 bits wide throughout this class, so a larger one is cut to
        // match.
        if (d.type == QLatin1String("whiteboard"))
            d.index = std::uint16_t(d.index);
    }
    const int c = userData.indexOf(QLatin1String("cookie="));
    if (c >= 0)
        d.cookie = userData.mid(c + 7).toInt();
    return d;
}

CTabWnd::CTabWnd(CProtocolMgr *protocol, IDBMgr *store)
    : m_protocol(protocol)
    , m_records(protocol, store)
{
}

// Roles 3 and 128 control except in room state 5, role 5 except in state 2; any other role never
// does. Page and whiteboard posts on opening, arrow keys, the wheel and the enabling of new
// document tabs depend on it.
bool CTabWnd::isControllingRole()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const int role = ctx->userRole();
    const std::uint32_t state = ctx->roomState();
    return ((role == 3 || role == 128) && state != 5) || (role == 5 && state != 2);
}

// Tags are compared in lower case, so the skin may write them in any case. Null is returned for a
// tag that is not one of these; the caller gets the new control to own.
CControlUI *CTabWnd::CreateControl(LPCTSTR pstrClass)
{
    const QString tag = QString::fromWCharArray(pstrClass ? pstrClass : L"").toLower();
    if (tag == QLatin1String("tqdoctabhorlayout"))
        return new CTQDocTabHorLayoutUI;
    if (tag == QLatin1String("tqdoctab"))
        return new CTQDocTabUI;
    if (tag == QLatin1String("tqtabopitem"))
        return new CTQTabOpItemUI;
    if (tag == QLatin1String("tqtipoption"))
        return new CTQTipOptionUI;
    if (tag == QLatin1String("tqtipshapecombo"))
        return new CTQTipShapeComboUI;
    if (tag == QLatin1String("tqshapeelement"))
        return new CTQShapeElementUI;
    if (tag == QLatin1String("paintcontrol"))
        return new CPaintControlUI;
    if (tag == QLatin1String("imagepaintcontrol"))
        return new CImagePaintControlUI;
    return nullptr;
}

CContainerUI *CTabWnd::tabBar() const
{
    // The cast lets this const method call the kit's lookup.
    CControlUI *c = const_cast<CPaintManagerUI &>(m_PaintManager).FindControl(L"TabBar");
    auto *bar = c ? static_cast<CContainerUI *>(c->GetInterface(L"Container")) : nullptr;
    // Tabs go before the strip's last item: a strip without one has no place for them, and a tab
    // made for it would be owned by nothing.
    return bar && bar->GetCount() > 0 ? bar : nullptr;
}

CPaintControlUI *CTabWnd::whiteboard() const
{
    CControlUI *c = const_cast<CPaintManagerUI &>(m_PaintManager).FindControl(L"whiteboard");
    return c ? static_cast<CPaintControlUI *>(c->GetInterface(L"PaintControl")) : nullptr;
}

CImagePaintControlUI *CTabWnd::ppt() const
{
    CControlUI *c = const_cast<CPaintManagerUI &>(m_PaintManager).FindControl(L"ppt");
    return c ? static_cast<CImagePaintControlUI *>(c->GetInterface(L"ImagePaintControl")) : nullptr;
}

// The strip's last item is not a tab and is left out: 3 items are 2 tabs. Without a usable strip
// the count is 0, so loops over the tabs do nothing.
int CTabWnd::tabCount() const
{
    CContainerUI *bar = tabBar();
    return bar ? bar->GetCount() - 1 : 0;
}

// Gives null for the strip's last item, for an index past it and for an item that is no document
// tab. Loops up to tabCount() use the result unchecked, so every item before the last one must be
// a document tab.
CTQDocTabUI *CTabWnd::tabAt(int index) const
{
    CContainerUI *bar = tabBar();
    CControlUI *c = bar && index < bar->GetCount() - 1 ? bar->GetItemAt(index) : nullptr;
    return c ? static_cast<CTQDocTabUI *>(c->GetInterface(L"TQDocTab")) : nullptr;
}

void CTabWnd::InitWindow()
{
    WindowImplBase::InitWindow();
    // Kept for postPage() and postWhiteboard(), which check that it is still a window before they
    // post.
    m_hParent = ::GetParent(m_hWnd);
    // The kit's rich edit always tells its text changes and has no size requests, so it takes no
    // event mask.
    // The text editor starts with the note size and colour the records start with.
    setTextSize(m_records.textSizeIndex());
    if (CRichEditUI *edit = textEdit())
        edit->SetTextColor(kPaintPalette[m_records.textColourIndex()]);
    // The empty name and user data make addDocTab() number this whiteboard from its counter and
    // build both texts itself. It is selected at once, so a page is shown from the start.
    addDocTab(QStringLiteral("whiteboard"), true, QString(), QString(), true);
    layoutOverlays();
}

bool CTabWnd::pageInfoValid() const
{
    return completePages(m_pages);
}

void CTabWnd::clearPageInfo()
{
    // Fresh page data holds no slide paths, so pageInfoValid() is false until openDocPages() fills
    // it again.
    m_pages = DocPages();
}

void CTabWnd::updateCloseFlags()
{
    CContainerUI *bar = tabBar();
    if (!bar)
        return;
    // The count includes the strip's last item, so more than 2 means at least two tabs. A lone tab
    // gets no close button.
    const bool canClose = bar->GetCount() > 2;
    for (int i = 0; i < bar->GetCount(); ++i)
        if (auto *tab = static_cast<CTQDocTabUI *>(bar->GetItemAt(i)->GetInterface(L"TQDocTab")))
            tab->SetShowClose(canClose);
}

// Returns the number the new tab was given, or 0 when there is no strip or the kind is unknown.
// Empty texts are filled from the counters; given ones are used, an image's name without its
// ending.
int CTabWnd::addDocTab(const QString &kindName, bool selected, const QString &name, const QString &userData, bool enabled)
{
    CContainerUI *bar = tabBar();
    if (!bar)
        return 0;
    const QString kind = kindName.toLower();
    QString text = name;
    QString data = userData;
    QString tabName;
    QString flagX = QStringLiteral("484,3,504,26");
    QString hotFlagX = QStringLiteral("484,33,504,56");
    int counter = 0;
    if (kind == QLatin1String("whiteboard")) {
        // Counted up before use, so a caller who wants whiteboard n sets the counter to n - 1
        // first, as addWhiteboardTab() and reloadWhiteboardTabs() do.
        counter = ++m_nWhiteboards;
        if (text.isEmpty())
            text = numberedName(0, L"whiteboard", counter);
        if (data.isEmpty())
            data = QStringLiteral("type=whiteboard;index=%1").arg(counter);
        tabName = QStringLiteral("wb-%1").arg(counter);
        flagX = QStringLiteral("454,3,474,26");
        hotFlagX = QStringLiteral("454,33,474,56");
    } else if (kind == QLatin1String("ppt")) {
        counter = ++m_nDocTabs;
        if (text.isEmpty())
            text = QStringLiteral("PPT %1").arg(counter);
        if (data.isEmpty())
            data = QStringLiteral("type=ppt;index=0;cookie=%1").arg(counter);
        tabName = QStringLiteral("ppt-%1").arg(counter);
    } else if (kind == QLatin1String("image")) {
        // Documents and images share one counter, which keeps the cookies built from it apart,
        // while images have a second one for their names. With both at 0, a ppt and then an image
        // become "ppt-1" and "image-2", and the image's default name ends in 1.
        counter = ++m_nDocTabs;
        ++m_nImageTabs;
        // Everything from the ending on is cut away: "trip.tql" is shown as "trip".
        const int cut = text.indexOf(QLatin1String(".tql"));
        if (cut >= 0)
            text = text.left(cut);
        else if (text.isEmpty())
            text = numberedName(6, L"image", m_nImageTabs);
        if (data.isEmpty())
            data = QStringLiteral("type=image;index=0;cookie=%1").arg(counter);
        tabName = QStringLiteral("image-%1").arg(counter);
    } else {
        return 0;
    }
    auto *tab = new CTQDocTabUI;
    // Inserted in front of the last item, which must stay last because tabCount() and tabAt()
    // leave it out by position.
    bar->AddAt(tab, bar->GetCount() - 1);
    // Set one by one: names and user data are taken as they are (no attribute-list quoting).
    tab->SetName(w(tabName).c_str());
    tab->SetText(w(text).c_str());
    tab->SetToolTip(w(text).c_str());
    tab->SetUserData(w(data).c_str());
    tab->ApplyAttributeList(w(QStringLiteral("font=\"1\" selectedfont=\"2\" bkcolor=\"#FFEBEFF2\" hotbkcolor=\"#FFFFFFFF\" "
                                             "selectedbkcolor=\"#FFFFFFFF\" group=\"GroupDocTab\" dropboxsize=\"70, 50\" "
                                             "maxwidth=\"200\" selectminwidth=\"120\" hotminwidth=\"80\" "
                                             "flagimage=\"file='Icons_new.png' source='%1'\" "
                                             "hotflagimage=\"file='Icons_new.png' source='%2'\"")
                                  .arg(flagX, hotFlagX))
                               .c_str());
    auto *rename = new CTQTabOpItemUI;
    // Notify() recognises the rename item by this name.
    rename->ApplyAttributeList(L"name=\"rename\" bkcolor=\"#FFEBEFF2\" bkcolor2=\"#FF606971\"");
    rename->SetText(L"重命名");
    tab->Add(rename);
    tab->SetEnabled(enabled);
    // The new tab may be the second one, which gives the first its close button back.
    updateCloseFlags();
    // Selected last, so that the selection's handling finds the tab complete.
    if (selected)
        tab->Select(true);
    return counter;
}

// Adds a whiteboard with a number fixed by the caller; false when there is no strip or the number
// already has a tab.
bool CTabWnd::addWhiteboardTab(std::uint16_t index, bool enabled)
{
    // Without a strip nothing is added, so the counter stays where it was.
    if (!tabBar())
        return false;
    for (int i = 0; i < tabCount(); ++i) {
        const TabData d = TabData::parse(tabAt(i)->GetUserData().toQString());
        if (d.type == QLatin1String("whiteboard") && d.index == index)
            return false;
    }
    if (m_nWhiteboards < index)
        m_nWhiteboards = index;
    // The counter is set back for one call, so that addDocTab() names the tab by its own number,
    // then restored to the highest seen. With the counter at 5 and index 3 it goes 5, 2, 3 and
    // ends at 5; with 2 and index 7 it goes 7, 6, 7.
    const std::uint16_t keep = m_nWhiteboards;
    m_nWhiteboards = std::uint16_t(index - 1);
    addDocTab(QStringLiteral("whiteboard"), false, numberedName(0, L"whiteboard", index),
              QStringLiteral("type=whiteboard;index=%1").arg(index), enabled);
    m_nWhiteboards = std::max(keep, index);
    return true;
}

// False means no strip, or that a tab already holds this document id.
bool CTabWnd::addPptTab(std::uint64_t documentId, std::uint32_t cookie, const QString &name)
{
    if (!tabBar())
        return false;
    // A picture set listed by a reload carries "type=image;": announced again, it keeps its one tab.
    for (int i = 0; i < tabCount(); ++i) {
        const QString data = tabAt(i)->GetUserData().toQString();
        if ((data.startsWith(QLatin1String("type=ppt;")) || data.startsWith(QLatin1String("type=image;")))
            && TabData::parse(data).index == documentId)
            return false;
    }
    // The kind here decides the tab's icon, control name and shown text; the user data below says
    // "type=ppt;" for both kinds.
    const QString kind = name.contains(QLatin1String(".tql")) ? QStringLiteral("image") : QStringLiteral("ppt");
    addDocTab(kind, false, name, QStringLiteral("type=ppt;index=%1;cookie=%2").arg(documentId).arg(cookie),
              isControllingRole());
    return true;
}

// Rebuilds the document tabs from the file manager's list and leaves the whiteboard tabs alone.
// The shown document, its cookie and its pages are dropped first, even when there is no strip.
void CTabWnd::reloadDocTabs(std::uint64_t selectId)
{
    shown().documentId = 0;
    m_cookie = 0;
    clearPageInfo();
    CContainerUI *bar = tabBar();
    if (!bar)
        return;
    // The image tabs of an earlier reload go too, or a second reload would show them twice.
    for (int i = tabCount() - 1; i >= 0; --i) {
        const QString data = tabAt(i)->GetUserData().toQString();
        if (data.startsWith(QLatin1String("type=ppt;")) || data.startsWith(QLatin1String("type=image;")))
            bar->RemoveAt(i);
    }
    // An empty list adds no tab to set the close buttons: the lone whiteboard could be closed.
    updateCloseFlags();
    std::vector<DocFileBrief> files;
    CDocFileManager::instance().listFiles(files);
    for (const DocFileBrief &f : files) {
        const bool image = f.name.toQString().contains(QLatin1String(".tql"));
        // Id 0 is never selected, so a selectId of 0 reloads the list without choosing a document.
        addDocTab(image ? QStringLiteral("image") : QStringLiteral("ppt"), f.fileId && f.fileId == selectId,
                  f.name.toQString(),
                  QStringLiteral("type=%1;index=%2;cookie=%3").arg(image ? "image" : "ppt").arg(f.fileId).arg(f.cookie), true);
    }
}

void CTabWnd::reloadWhiteboardTabs(std::uint16_t selectIndex)
{
    std::vector<std::uint16_t> pages;
    // Leaves before any tab is removed, so a failed read keeps the present whiteboards.
    if (!CNotationStore::instance().pages(pages))
        return;
    CContainerUI *bar = tabBar();
    if (!bar)
        return;
    for (int i = tabCount() - 1; i >= 0; --i)
        if (tabAt(i)->GetUserData().toQString().startsWith(QLatin1String("type=whiteboard;")))
            bar->RemoveAt(i);
    const std::uint16_t before = m_nWhiteboards;
    for (std::uint16_t index : pages) {
        // One less than the page's number, because addDocTab() counts up first: page 4 sets 3 and
        // becomes "wb-4".
        m_nWhiteboards = std::uint16_t(index - 1);
        addDocTab(QStringLiteral("whiteboard"), index && index == selectIndex,
                  numberedName(0, L"whiteboard", index),
                  QStringLiteral("type=whiteboard;index=%1").arg(index), true);
    }
    // The count does not fall below its earlier value, so the next new whiteboard does not reuse a
    // number that was already given out.
    m_nWhiteboards = std::max(before, m_nWhiteboards);
}

// Removes the first tab the test accepts and returns at once, so the loop does not run on over a
// changed strip. False when none matched.
bool CTabWnd::removeFirstTab(const std::function<bool(const TabData &)> &matches)
{
    CContainerUI *bar = tabBar();
    for (int i = 0; bar && i < tabCount(); ++i) {
        CTQDocTabUI *tab = tabAt(i);
        if (matches(TabData::parse(tab->GetUserData().toQString()))) {
            // Read before the removal, after which the tab must not be used.
            const bool wasSelected = tab->IsSelected();
            bar->RemoveAt(i);
            // As after a close: the close buttons follow the count and the selection leaves the gone tab.
            updateCloseFlags();
            if (wasSelected && tabAt(0))
                tabAt(0)->Select(true);
            return true;
        }
    }
    return false;
}

bool CTabWnd::removeTabByDocId(std::uint64_t index)
{
    // Only whiteboards: the close of whiteboard 3 must not take document 3 with it.
    return removeFirstTab([index](const TabData &d) { return d.type == QLatin1String("whiteboard") && d.index == index; });
}

bool CTabWnd::removeDocTab(std::uint64_t documentId)
{
    // Id 0 is refused: addDocTab() writes index 0 for documents without an id, and a match on it
    // could take the wrong tab.
    return documentId && removeFirstTab([documentId](const TabData &d) {
        return (d.type == QLatin1String("ppt") || d.type == QLatin1String("image")) && d.index == documentId;
    });
}

// "whiteboard" looks for the whiteboard number, "ppt" for the document id among both ppt and image
// tabs. Returns whether a tab was found, even when its document could not be shown.
bool CTabWnd::selectDocTab(const QString &kind, std::uint64_t documentId, std::uint16_t whiteboardIndex)
{
    for (int i = 0; i < tabCount(); ++i) {
        CTQDocTabUI *tab = tabAt(i);
        const TabData d = TabData::parse(tab->GetUserData().toQString());
        if (kind == QLatin1String("whiteboard") && d.type == QLatin1String("whiteboard") && d.index == whiteboardIndex) {
            // A whiteboard already in front only has its strokes collected again.
            if (tab->IsSelected())
                refreshStrokes();
            else
                tab->Select(true);
            return true;
        }
        if (kind == QLatin1String("ppt") && (d.type == QLatin1String("ppt") || d.type == QLatin1String("image")) &&
            d.index == documentId) {
            tab->Select(true);
            DocFileInfo info;
            // Must follow Select(true): its handling in onTabSelected() sets the document id and
            // cookie that this query uses.
            if (!CDocFileManager::instance().queryFile(shown().documentId, m_cookie, info)) {
                if (CImagePaintControlUI *surface = ppt())
                    surface->setStatus(0, 0);
                CLogger::instance().logf(L"Error : what ? select a PPT, but can not query the PPT data!!!(Select),m_ullSelDocID:%I64d, m_nSelCookieID:%d",
                                         (long long)shown().documentId, int(m_cookie));
            } else if (info.state == CDocFileManager::kUnpacked && completePages(info.pages)) {
                // If the selection has opened the pages already, this second call only takes over
                // the current page and draws it again.
                openDocPages(shown().documentId, info.pages);
            } else if (CImagePaintControlUI *surface = ppt()) {
                surface->setStatus(info.state, info.extra);
            }
            return true;
        }
    }
    return false;
}

// Gives a tab its document id once it is known, finding the tab by its cookie. Kind and cookie
// stay as they were; false when no document tab has the cookie.
bool CTabWnd::updateDocTabId(std::uint64_t documentId, std::uint32_t cookie)
{
    for (int i = 0; i < tabCount(); ++i) {
        CTQDocTabUI *tab = tabAt(i);
        const TabData d = TabData::parse(tab->GetUserData().toQString());
        const bool document = d.type == QLatin1String("ppt") || d.type == QLatin1String("image");
        // Compared in 16 bits: cookie 65539 matches a tab with cookie 3.
        if (!document || std::uint16_t(d.cookie) != std::uint16_t(cookie))
            continue;
        tab->SetUserData(w(QStringLiteral("type=%1;index=%2;cookie=%3").arg(d.type).arg(documentId).arg(d.cookie)).c_str());
        // The shown id has to follow, since setDocStatus() and openDocPages() compare against it.
        if (tab->IsSelected())
            shown().documentId = documentId;
        return true;
    }
    return false;
}

void CTabWnd::setDocStatus(std::uint64_t documentId, int status, float progress, std::uint32_t cookie)
{
    // The shown cookie is kept in 16 bits, as tabs are matched by their cookie in updateDocTabId.
    if ((shown().documentId && shown().documentId == documentId) || (m_cookie && m_cookie == std::uint16_t(cookie)))
        if (CImagePaintControlUI *surface = ppt())
            surface->setStatus(status, progress);
}

// Tells the parent window which page of the shown document is open. The record travels as a
// pointer in the message; if the post fails nobody will receive it, so it is deleted here.
void CTabWnd::postPage(std::uint16_t page)
{
    if (!::IsWindow(m_hParent))
        return;
    auto *record = new LiveDocRecord{page, shown().documentId, 0x41};
    if (!::PostMessageW(m_hParent, kPageMessage, 2, reinterpret_cast<LPARAM>(record)))
        delete record;
}

// As postPage(), but with 1 in wParam, by which the receiver can tell this record type from the
// page record sent with 2.
void CTabWnd::postWhiteboard(std::uint16_t index)
{
    if (!::IsWindow(m_hParent))
        return;
    auto *record = new LiveWbRecord{index, 0x41};
    if (!::PostMessageW(m_hParent, kPageMessage, 1, reinterpret_cast<LPARAM>(record)))
        delete record;
}

// Also puts the true number back after an entry in the page box that cannot be used.
void CTabWnd::showCurrentPageNumber()
{
    if (CControlUI *edit = m_PaintManager.FindControl(L"CurPageEdit"))
        edit->SetText(w(QString::number(m_pages.current)).c_str());
}

// Shows a document's current page. Refused unless it is the shown document, a document tab is in
// front and the slides are complete, so late news about another document changes nothing.
bool CTabWnd::openDocPages(std::uint64_t documentId, const DocPages &pages)
{
    if (documentId != shown().documentId || shown().type != 3 || !completePages(pages))
        return false;
    // With pages already held, only the current page is taken over; count and paths stay. The full
    // set, the total label and the post to the parent belong to the first opening after
    // clearPageInfo().
    if (pageInfoValid()) {
        m_pages.current = pages.current;
    } else {
        m_pages = pages;
        if (CImagePaintControlUI *surface = ppt())
            surface->setStatus(10, 100);
        if (isControllingRole())
            postPage(m_pages.current);
        if (CControlUI *total = m_PaintManager.FindControl(L"TotalPageLabel"))
            total->SetText(w(QStringLiteral("/%1").arg(m_pages.count)).c_str());
    }
    showCurrentPageNumber();
    const int role = CGlobalContext::instance()->userRole();
    const std::uint32_t state = CGlobalContext::instance()->roomState();
    // A role that fits neither test leaves the tool bar as it is.
    if (isControllingRole())
        setPptToolBarVisible(true);
    else if (((role == 3 || role == 128) && state == 5) || (role == 5 && state == 2))
        setPptToolBarVisible(false);
    // Set before the strokes are refreshed, as they are collected by document and page from
    // shown().
    shown().page = m_pages.current;
    showSlide(shown().page);
    refreshStrokes();
    return true;
}

// Pages count from 1 and paths from 0: page 1 shows paths[0]. A page outside the list is ignored,
// and a missing file is logged and leaves the surface's picture unchanged.
void CTabWnd::showSlide(int page)
{
    if (shown().type != 3 || page < 1 || std::size_t(page) > m_pages.paths.size())
        return;
    const QString path = m_pages.paths[std::size_t(page - 1)].toQString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        CLogger::instance().logf(L"Error : Draw PPT slide failed, the slide is : %s", w(path).c_str());
        return;
    }
    if (CImagePaintControlUI *surface = ppt())
        surface->setSlideImage(path, true);
}

// The way to turn a page by button, key, wheel or number. Without complete page data, or outside 1
// to count, it returns false and changes nothing.
bool CTabWnd::goToPage(int page)
{
    if (!pageInfoValid() || page < 1 || page > m_pages.count)
        return false;
    // Two copies of the page move together: m_pages serves the buttons and the number box, shown()
    // the strokes and the records.
    m_pages.current = shown().page = std::uint16_t(page);
    showCurrentPageNumber();
    showSlide(page);
    refreshStrokes();
    // The file manager is told too, so the document keeps its page when another tab has been in
    // front.
    CDocFileManager::instance().setCurrentPage(shown().documentId, shown().page);
    postPage(shown().page);
    return true;
}

void CTabWnd::refreshStrokes()
{
    CPaintControlUI *surface = shown().type == 2 ? whiteboard() : static_cast<CPaintControlUI *>(ppt());
    // Left alone while the user is drawing, so the stroke under way is not replaced by the stored
    // list.
    if (!surface || surface->isDrawing())
        return;
    std::vector<PaintObject> objects;
    CNotationStore::instance().collect(shown().documentId, shown().page, objects);
    std::vector<const PaintObject *> list;
    // These point into `objects`, so they are taken only after it is filled, since growing would
    // move its elements. They are good until this method returns.
    for (const PaintObject &o : objects)
        list.push_back(&o);
    surface->setPaintObjects(list);
}

// For strokes that arrived for some page: redraws only if that very page is shown. Page 0, which
// stands for no page open, never matches. Strokes for other pages are picked up when their page is
// opened.
bool CTabWnd::refreshStrokesIfCurrent(int type, std::uint64_t documentId, std::uint16_t page)
{
    if (!page || type < 2 || type > 4 || documentId != shown().documentId || page != shown().page)
        return false;
    refreshStrokes();
    return true;
}

void CTabWnd::setTabsEnabled(bool enabled)
{
    if (CContainerUI *bar = tabBar())
        for (int i = 0; i < bar->GetCount(); ++i)
            bar->GetItemAt(i)->SetEnabled(enabled);
}

void CTabWnd::setPptToolBarVisible(bool visible)
{
    if (CControlUI *bar = m_PaintManager.FindControl(L"PptToolBar"))
        bar->SetVisible(visible);
}

// Layout 1 shows the side panel, 2 the tabs, 3 the pen tools, 4 tabs and pen tools. Other values
// return false and change nothing.
bool CTabWnd::setToolLayout(int layout)
{
    if (layout < 1 || layout > 4)
        return false;
    auto show = [this](const wchar_t *name, bool visible) {
        if (CControlUI *c = m_PaintManager.FindControl(name))
            c->SetVisible(visible);
    };
    show(L"TabBar", layout == 2 || layout == 4);
    show(L"PenToolBar", layout == 3 || layout == 4);
    show(L"StudentLeftSide", layout == 1);
    // Layouts 1 and 2 have no pen tool bar, so the tool goes back to the mouse; a drawing tool
    // would otherwise stay active with no button to leave it.
    if (layout <= 2)
        selectOption(L"MouseOption");
    return true;
}

bool CTabWnd::isToolBarVisible() const
{
    auto &pm = const_cast<CPaintManagerUI &>(m_PaintManager);
    CControlUI *pen = pm.FindControl(L"PenToolBar");
    CControlUI *side = pm.FindControl(L"StudentLeftSide");
    return (pen && pen->IsVisible()) || (side && side->IsVisible());
}

// Takes the role from the caller but the room state from the context. The bar also needs a
// document in front with complete pages; in every other case it is hidden.
void CTabWnd::showPptToolBar(int role)
{
    const std::uint32_t state = CGlobalContext::instance()->roomState();
    const bool show = (((role == 3 || role == 128) && state == 5) || (role == 5 && state == 2)) && shown().type == 3 &&
                      pageInfoValid();
    setPptToolBarVisible(show);
}

// The old timer is stopped before the new one starts, so a tip shown while another is up stays for
// its full 3000 ms. The WM_TIMER case in HandleMessage() hides it.
void CTabWnd::showPageTip(int textId)
{
    ::KillTimer(m_hWnd, kPageTipTimer);
    if (CControlUI *tip = m_PaintManager.FindControl(L"PageTipLabel")) {
        tip->SetText(w(uiText(textId, L"")).c_str());
        tip->SetVisible(true);
    }
    ::SetTimer(m_hWnd, kPageTipTimer, 3000, nullptr);
}

void CTabWnd::selectOption(const wchar_t *name)
{
    // Does nothing if the control is missing or is no tip option. Selecting one here has the same
    // effect as a click: its "selectchanged" leads to onToolOption().
    if (CControlUI *c = m_PaintManager.FindControl(name))
        if (auto *option = static_cast<CTQTipOptionUI *>(c->GetInterface(L"TQTipOption")))
            option->Select(true);
}

// Both surfaces get the tool, though one is in front, so that changing between whiteboard and
// document keeps it.
void CTabWnd::setBothTools(int tool)
{
    if (CPaintControlUI *board = whiteboard())
        board->setTool(tool);
    if (CImagePaintControlUI *slide = ppt())
        slide->setTool(tool);
}

void CTabWnd::setBothShapes(int kind)
{
    if (CPaintControlUI *board = whiteboard())
        board->setShapeKind(kind);
    if (CImagePaintControlUI *slide = ppt())
        slide->setShapeKind(kind);
}

// Points shown() at the tab's page and brings up the matching surface. Type 2 is a whiteboard, 3 a
// document and 0 a tab whose data names neither.
void CTabWnd::onTabSelected(CTQDocTabUI *tab)
{
    const TabData d = TabData::parse(tab->GetUserData().toQString());
    if (d.type == QLatin1String("whiteboard")) {
        shown().type = 2;
        // Whiteboards are stored under document 0 with their number as the page, so one collect
        // call in refreshStrokes() serves both kinds.
        shown().documentId = 0;
        m_cookie = 0;
        clearPageInfo();
        shown().page = std::uint16_t(d.index);
        refreshStrokes();
        setPptToolBarVisible(false);
        // Only a controlling role passes its choice on to the parent window.
        if (isControllingRole())
            postWhiteboard(shown().page);
    } else if (!d.type.isEmpty()) {
        shown().type = 3;
        shown().documentId = d.index;
        m_cookie = std::uint16_t(d.cookie);
        // Page 0 until openDocPages() sets one; meanwhile refreshStrokesIfCurrent() turns strokes
        // away.
        shown().page = 0;
        // Must be empty here, or openDocPages() would keep the slide paths of the document that
        // was open before.
        clearPageInfo();
        // Cleared before the lookup, so the last document's slide does not remain when the new one
        // is missing or still on its way.
        if (CImagePaintControlUI *surface = ppt())
            surface->resetImage();
        DocFileInfo info;
        const bool found = CDocFileManager::instance().queryFile(shown().documentId, m_cookie, info);
        if (!found) {
            if (CImagePaintControlUI *surface = ppt())
                surface->setStatus(0, 0);
            setPptToolBarVisible(false);
            CLogger::instance().logf(d.type == QLatin1String("image")
                                         ? L"Error : what ? select a image, but can not query the PPT data!!!,m_ullSelDocID:%I64d, m_nSelCookieID:%d"
                                         : L"Error : what ? select a PPT, but can not query the PPT data!!!,m_ullSelDocID:%I64d, m_nSelCookieID:%d",
                                     (long long)shown().documentId, int(m_cookie));
        } else if (info.state == CDocFileManager::kUnpacked && completePages(info.pages)) {
            openDocPages(shown().documentId, info.pages);
        } else {
            // The document's progress is kept beside its state.
            if (CImagePaintControlUI *surface = ppt())
                surface->setStatus(info.state, info.extra);
            setPptToolBarVisible(false);
        }
    } else {
        shown().type = 0;
        shown().page = 0;
    }
    // With an unknown kind the surface in front and the tool stay as they were.
    if (shown().type != 2 && shown().type != 3)
        return;
    if (CControlUI *c = m_PaintManager.FindControl(L"DocTab"))
        if (auto *pages = static_cast<CTabLayoutUI *>(c->GetInterface(L"TabLayout")))
            pages->SelectItem(shown().type == 3 ? 1 : 0);
    const int role = CGlobalContext::instance()->userRole();
    // A document starts with the mouse and a whiteboard with the pen, for these three roles; for
    // others the tool is not touched.
    if (role == 3 || role == 128 || role == 5)
        selectOption(shown().type == 3 ? L"MouseOption" : L"PenOption");
}

CRichEditUI *CTabWnd::textEdit()
{
    CControlUI *c = m_PaintManager.FindControl(L"text_edit");
    return c ? static_cast<CRichEditUI *>(c->GetInterface(L"RichEdit")) : nullptr;
}

// Opens an empty edit where the text tool was clicked. Losing the focus later ends the note
// through endTextNote().
void CTabWnd::beginTextNote(const TextToolClick &click)
{
    CRichEditUI *edit = textEdit();
    if (!edit)
        return;
    const int width = edit->GetMinWidth();
    const int height = edit->GetMinHeight();
    const int left = click.x - edit->GetInset().left; // the text starts under the pointer
    // Centred on the pointer in height: a click at 200,100 with a left inset of 4 and a minimum
    // size of 120 by 30 gives 196,85 to 316,115.
    RECT rc{left, click.y - height / 2, left + width, click.y - height / 2 + height};
    edit->SetText(L"");
    edit->SetVisible(true);
    // Limited before it is placed: the edit keeps itself inside its limit, and the previous note's
    // zone must not shift this one.
    edit->SetMoveLimitRect(click.zone);
    placeFloat(edit, rc);
    edit->SetFocus();
}

// The index goes straight into the font and point tables, so it must be in their range;
// onPropertyOption() lets through 0 to 2. The size is recorded even when there is no edit.
void CTabWnd::setTextSize(int index)
{
    m_records.setTextSizeIndex(index);
    CRichEditUI *edit = textEdit();
    if (!edit)
        return;
    edit->SetFont(kTextSkinFonts[index]);
    // Exact line spacing of the size's points, over all of the text.
    long start = 0;
    long end = 0;
    // Paragraph formats apply to the selection, so the user's own is saved, all text is selected
    // for the change, and the old selection is put back.
    edit->GetSel(start, end);
    edit->SetSel(0, -1);
    PARAFORMAT2 para;
    // Only the fields named in the mask are applied.
    para.dwMask = PFM_LINESPACING;
    // Rule 4 takes the spacing as an exact value in twips, 20 to the point: a 12 point size gives
    // 240.
    para.bLineSpacingRule = 4;
    para.dyLineSpacing = kTextPointSizes[index] * 20;
    edit->SetParaFormat(para);
    edit->SetSel(start, end);
}

// Sends the finished note. Nothing is sent for an empty one, or when the edit is hidden, which
// means no note is open.
void CTabWnd::endTextNote()
{
    CRichEditUI *edit = textEdit();
    if (!edit || !edit->IsVisible())
        return;
    // Hidden before anything is sent, so that a further focus notice during the work returns at
    // the test above.
    edit->SetVisible(false);
    const std::wstring text = edit->GetText().toQString().toStdWString();
    if (text.empty())
        return;
    RECT box = edit->GetPos();
    const RECT inset = edit->GetInset();
    // Takes the insets off, which leaves the area of the text itself; beginTextNote() added the
    // left one.
    box.left += inset.left;
    box.top += inset.top;
    box.right -= inset.right;
    box.bottom -= inset.bottom;
    const std::uint8_t type = shown().type;
    CPaintControlUI *surface = type == 3 ? static_cast<CPaintControlUI *>(ppt()) : type == 2 ? whiteboard() : nullptr;
    if (!surface) {
        CLogger::instance().logf(L"Error : text tool kill focuse, invaid doc type(%d)", int(type));
        m_records.sendText(box, 0, 0, text); // in window coordinates: no zone to measure by
        return;
    }
    const RECT zone = surface->GetDrawZone();
    // From window to zone coordinates: a left edge of 260 in a zone that starts at 100 becomes
    // 160. The zone's size is sent along, so the position can be scaled to another surface.
    OffsetRect(&box, -zone.left, -zone.top);
    m_records.sendText(box, std::uint16_t(zone.right - zone.left), std::uint16_t(zone.bottom - zone.top), text);
}

// Takes over a pen from outside by selecting the matching colour and size options. Their
// "selectchanged" then leads to onPropertyOption(), which stores, and sends or saves, the value
// just as a click would.
void CTabWnd::setPen(std::uint32_t colour, std::int32_t style, std::int32_t width, std::uint32_t id)
{
    PaintPen &pen = m_records.freehandPen();
    if (pen.colour == colour && pen.style == style && pen.width == width && pen.id == id) {
        if (CAnnotationRecords::ownRoleSendsPens())
            m_records.sendFreehandPen(false); // the same pen is only sent again, not saved
        return;
    }
    auto selectIn = [this](const wchar_t *container, int row) {
        CControlUI *box = m_PaintManager.FindControl(container);
        // A value that has no row in the skin leaves the present option selected.
        if (!box || row < 0)
            return;
        // The options are named by their row, "0" for the first, and looked up inside their
        // container because colours and sizes use the same names.
        const std::wstring name = std::to_wstring(row);
        if (CControlUI *c = m_PaintManager.FindSubControlByName(box, name.c_str()))
            if (auto *option = static_cast<COptionUI *>(c->GetInterface(L"Option")))
                option->Selected(true);
    };
    // The palette byte counts from 1 and the rows from 0, so a byte of 0 gives -1 and selects
    // nothing.
    const int colourRow = int(CAnnotationRecords::paletteByte(colour)) - 1;
    int widthRow = -1;
    for (int i = 0; i < 5; ++i)
        if (kPenWidths[i] == width)
            widthRow = i;
    selectIn(L"PenColors", colourRow);
    selectIn(L"PenSize", widthRow);
}

// Takes a rectangle in window coordinates. A floating control also gets it as its "pos" attribute,
// which is relative to the parent: a left of 80 in a parent at 50 is written as 30. The attribute
// comes first, so both agree when SetPos() lays the control out.
void CTabWnd::placeFloat(CControlUI *control, const RECT &rc)
{
    if (control->IsFloat()) {
        const RECT parent = control->GetParent() ? control->GetParent()->GetPos() : RECT{0, 0, 0, 0};
        const QString pos = QStringLiteral("%1,%2,%3,%4")
                                .arg(rc.left - parent.left)
                                .arg(rc.top - parent.top)
                                .arg(rc.right - parent.left)
                                .arg(rc.bottom - parent.top);
        control->SetAttribute(L"pos", pos.toStdWString().c_str());
    }
    control->SetPos(rc);
}

// Places the page tip and the slide tool bar over the main area. Runs at start and whenever that
// area reports a new position; before it has a size there is nothing to measure by.
void CTabWnd::layoutOverlays()
{
    CControlUI *main = m_PaintManager.FindControl(L"MainArea");
    if (!main)
        return;
    const RECT area = main->GetPos();
    if (IsRectEmpty(&area))
        return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (CControlUI *tip = m_PaintManager.FindControl(L"PageTipLabel")) {
        const int w = tip->GetFixedWidth();
        const int h = tip->GetFixedHeight();
        // The 30 shifts the tip 15 pixels left of the middle: in a width of 830 a tip of 200
        // starts at 300 instead of 315.
        const int left = area.left + (width - w - 30) / 2;
        const int top = area.top + (height - h) / 2;
        placeFloat(tip, RECT{left, top, left + w, top + h});
    }
    if (CControlUI *bar = m_PaintManager.FindControl(L"PptToolBar")) {
        const int w = bar->GetFixedWidth();
        const int h = bar->GetFixedHeight();
        // Centred in width and resting on the lower edge of the area.
        const int left = area.left + (width - w) / 2;
        placeFloat(bar, RECT{left, area.bottom - h, left + w, area.bottom});
    }
}

// Opens the property popup of a tool the pointer has entered. Any name other than the first two is
// treated as the text tool, so callers pass only these three.
void CTabWnd::showProperty(const QString &toolName)
{
    const wchar_t *popup = toolName == QLatin1String("PenOption")     ? L"PenProperty"
                           : toolName == QLatin1String("GraphOption") ? L"GraphProperty"
                                                                      : L"TextProperty";
    // Control names must match the skin letter by letter, and onToolOption() tests for the same
    // spellings.
    const wchar_t *cover = toolName == QLatin1String("PenOption")     ? L"PenCoverOption"
                           : toolName == QLatin1String("GraphOption") ? L"GraphCoverOption"
                                                                      : L"TextConverOption";
    CControlUI *option = m_PaintManager.FindControl(toolName.toStdWString().c_str());
    CControlUI *box = m_PaintManager.FindControl(popup);
    if (!option || !box)
        return;
    const RECT at = option->GetPos();
    // One pixel up and left of the tool's button, which the popup then covers: a button at 100,200
    // puts it at 99,199.
    const RECT pos{at.left - 1, at.top - 1, at.left - 1 + box->GetFixedWidth(), at.top - 1 + box->GetFixedHeight()};
    box->SetVisible(true);
    placeFloat(box, pos);
    auto *tool = static_cast<CTQTipOptionUI *>(option->GetInterface(L"TQTipOption"));
    if (CControlUI *c = m_PaintManager.FindControl(cover))
        if (auto *coverOption = static_cast<CTQTipOptionUI *>(c->GetInterface(L"TQTipOption"))) {
            // The popup's cover option stands in for the hidden button: it shows the same selected
            // state and can be clicked only while the tool is not yet selected.
            if (tool)
                coverOption->Select(tool->IsSelected());
            coverOption->SetEnabled(!(tool && tool->IsSelected()));
        }
}

// Closes an open popup once the pointer is outside it, or inside the zone named beside it. Called
// on mouse moves with window coordinates.
void CTabWnd::hidePropertiesOutside(POINT pt)
{
    const std::pair<const wchar_t *, const wchar_t *> popups[] = {
        {L"PenProperty", L"peninvalidzoon"}, {L"GraphProperty", L"Graphinvalidzoon"}, {L"TextProperty", L"textinvalidzoon"}};
    for (const auto &p : popups) {
        CControlUI *box = m_PaintManager.FindControl(p.first);
        if (!box || !box->IsVisible())
            continue;
        const RECT r = box->GetPos();
        CControlUI *dead = m_PaintManager.FindControl(p.second);
        // Without that control the zone is an empty rectangle, which holds no point, so only
        // leaving the popup closes it.
        const RECT d = dead ? dead->GetPos() : RECT{0, 0, 0, 0};
        if (!PtInRect(&r, pt) || PtInRect(&d, pt))
            box->SetVisible(false);
    }
}

// Sends the close of the tab's whiteboard or document, then removes the tab and selects the first
// one left if the closed tab was in front. A tab of unknown kind is removed without a message.
void CTabWnd::onTabClosed(CTQDocTabUI *tab)
{
    const TabData d = TabData::parse(tab->GetUserData().toQString());
    if (d.type == QLatin1String("whiteboard"))
        m_records.sendCloseWhiteboard(std::uint16_t(d.index));
    else if (!d.type.isEmpty())
        m_records.sendCloseDocument(d.index, std::uint32_t(d.cookie));
    // Read while the tab is still in the strip, as are the data above.
    const bool wasSelected = tab->IsSelected();
    if (CContainerUI *bar = tabBar())
        bar->Remove(tab); // freed after this message: the tab's own button-up touches nothing after
    updateCloseFlags();
    if (wasSelected && tabAt(0))
        tabAt(0)->Select(true);
}

// Applies a chosen tool to both surfaces. Pen and shape also send their pen, if the user's role
// sends pens, so that the others draw with the same one.
void CTabWnd::onToolOption(const QString &name, bool selected)
{
    const bool sends = CAnnotationRecords::ownRoleSendsPens();
    if (name == QLatin1String("MouseOption")) {
        setBothTools(ToolMouse);
    } else if (name == QLatin1String("PenOption")) {
        setBothTools(ToolPen);
        if (sends)
            m_records.sendFreehandPen();
    } else if (name == QLatin1String("GraphOption")) {
        setBothTools(ToolShape);
        if (sends)
            m_records.sendShapePen();
    } else if (name == QLatin1String("EraserOption")) {
        setBothTools(ToolEraser);
    } else if (name == QLatin1String("TextOption")) {
        setBothTools(ToolText);
    } else if (selected && name == QLatin1String("PenCoverOption")) {
        selectOption(L"PenOption");
    } else if (selected && name == QLatin1String("GraphCoverOption")) {
        selectOption(L"GraphOption");
    } else if (selected && name == QLatin1String("TextConverOption")) {
        selectOption(L"TextOption");
    }
}

// The group tells which property changed and the option's name is its row in the table. Names that
// are no number are ignored, and each branch checks the upper bound before it indexes a table.
void CTabWnd::onPropertyOption(const QString &group, const QString &name)
{
    bool ok = false;
    const int index = name.toInt(&ok);
    if (!ok || index < 0)
        return;
    const bool sends = CAnnotationRecords::ownRoleSendsPens();
    if (group == QLatin1String("PenSizeGroup") && index <= 4) {
        m_records.freehandPen().width = kPenWidths[index];
        if (sends)
            m_records.sendFreehandPen();
        else
            m_records.saveFreehandPen(); // saved for every role; only sending asks for 3, 128 or 5
    } else if (group == QLatin1String("PenColorGroup") && index <= 4) {
        m_records.freehandPen().colour = kPaintPalette[index];
        if (sends)
            m_records.sendFreehandPen();
        else
            m_records.saveFreehandPen();
    } else if (group == QLatin1String("TextSizeGroup") && index <= 2) {
        setTextSize(index);
    } else if (group == QLatin1String("TextColorGroup") && index <= 4) {
        m_records.setTextColourIndex(index);
        if (CRichEditUI *edit = textEdit())
            edit->SetTextColor(kPaintPalette[index]);
    } else if (group == QLatin1String("GraphPenSizeGroup") && index <= 4) {
        // The shape pen is changed for every role and sent only by those that send pens.
        m_records.shapePen().width = kPenWidths[index];
        if (sends)
            m_records.sendShapePen();
    } else if (group == QLatin1String("GraphPenColorGroup") && index <= 4) {
        m_records.shapePen().colour = kPaintPalette[index];
        if (sends)
            m_records.sendShapePen();
    } else if (group == QLatin1String("GraphShapeGroup")) {
        // Shape kinds start at 2: row 0 selects kind 2 and row 3 kind 5. Rows above 3 still set
        // the shape but send no pen.
        setBothShapes(index + 2);
        if (index <= 3 && sends)
            m_records.sendShapePen();
    }
}

// Sorts the kit's notifications to their handlers. Order matters: the pen combos come before other
// "itemselect" senders and a tab's "return" before that of the edits, since the later branches
// take whatever is left and return.
void CTabWnd::Notify(TNotifyUI &msg)
{
    CControlUI *sender = msg.pSender;
    const QString name = sender ? sender->GetName().toQString() : QString();
    if (msg.sType == L"itemselect" && (name == QLatin1String("PenColorCombo") || name == QLatin1String("PenSizeCombo"))) {
        // A shape picker of that name is accepted and left alone; the kit's combo sets the pen.
        auto *combo = sender && !sender->GetInterface(L"TQTipShapeCombo")
                          ? static_cast<CComboUI *>(sender->GetInterface(L"Combo"))
                          : nullptr;
        // Becomes -1 when the sender is no kit combo, and the range test then drops the notice.
        const int row = combo ? combo->GetCurSel() : -1;
        if (row < 0 || row > 4)
            return;
        if (name == QLatin1String("PenColorCombo"))
            m_records.freehandPen().colour = kPaintPalette[row];
        else
            m_records.freehandPen().width = kPenWidths[row];
        if (CAnnotationRecords::ownRoleSendsPens())
            m_records.sendFreehandPen();
        return;
    }
    if (msg.sType == L"itemselect") {
        // The tab's "rename" item: the rename runs after this notification. Tabs are given no
        // "capture" item, so nothing else is posted.
        if (sender && sender->GetInterface(L"TQDocTab") && msg.lParam &&
            reinterpret_cast<CControlUI *>(msg.lParam)->GetName() == L"rename")
            PostMessage(kTabMessage, 1, reinterpret_cast<LPARAM>(sender));
        return;
    }
    // Tested ahead of the general "return" branch, which would leave the text in lParam unfreed.
    if (msg.sType == L"return" && sender && sender->GetInterface(L"TQDocTab")) {
        // A tab's new name, a copy this window owns.
        const std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t *>(msg.lParam));
        if (text)
            sender->SetText(text.get());
        return;
    }
    if (msg.sType == L"return" || msg.sType == L"killfocus") {
        if (msg.sType == L"killfocus" && name == QLatin1String("text_edit")) {
            endTextNote();
            return;
        }
        if (name == QLatin1String("CurPageEdit") && pageInfoValid()) {
            // The page number is the text's leading decimal number.
            const long n = std::wcstol(sender->GetText().toQString().toStdWString().c_str(), nullptr, 10);
            if (n < 1 || n > m_pages.count || n == m_pages.current)
                showCurrentPageNumber();
            else
                goToPage(int(n));
            // Taken back only after Enter: while the kit moves the focus away, taking it would
            // leave the edit and the control gaining it both focused.
            if (msg.sType == L"return")
                sender->SetFocus();
        }
        return;
    }
    if (msg.sType == L"click") {
        if (name == QLatin1String("PreviousBtn")) {
            // On the first page a tip takes the place of the turn, as does another on the last
            // page below. With no pages open, both counts are 0 and the tips appear too.
            if (m_pages.current <= 1)
                showPageTip(356);
            else
                goToPage(m_pages.current - 1);
        } else if (name == QLatin1String("NextBtn")) {
            if (m_pages.current < m_pages.count)
                goToPage(m_pages.current + 1);
            else
                showPageTip(357);
        } else if (name == QLatin1String("ErasePageBtn")) {
            m_records.askAndClearPage(m_hWnd);
        } else {
            WindowImplBase::Notify(msg);
        }
        return;
    }
    if (msg.sType == L"selectchanged") {
        if (!sender)
            return;
        // The special controls are asked for first, because a tab or tool option may answer to
        // "Option" as well and would then be taken for a property choice.
        if (auto *tab = static_cast<CTQDocTabUI *>(sender->GetInterface(L"TQDocTab"))) {
            // A tab that loses the selection needs no work: the one that gains it sets everything
            // anew.
            if (tab->IsSelected())
                onTabSelected(tab);
        } else if (auto *tip = static_cast<CTQTipOptionUI *>(sender->GetInterface(L"TQTipOption"))) {
            onToolOption(name, tip->IsSelected());
        } else if (auto *option = static_cast<COptionUI *>(sender->GetInterface(L"Option"))) {
            if (option->IsSelected())
                onPropertyOption(CDuiString(option->GetGroup()).toQString(), name);
        }
        return;
    }
    if (msg.sType == L"closedoc") {
        if (auto *tab = sender ? static_cast<CTQDocTabUI *>(sender->GetInterface(L"TQDocTab")) : nullptr)
            onTabClosed(tab);
        return;
    }
    if (msg.sType == L"poschanged") {
        // The overlays float, so they are moved by hand whenever the area beneath them changes.
        if (name == QLatin1String("MainArea"))
            layoutOverlays();
        return;
    }
    if (msg.sType == L"mouseenter") {
        if (name == QLatin1String("PenOption") || name == QLatin1String("GraphOption") || name == QLatin1String("TextOption"))
            showProperty(name);
        return;
    }
    if (msg.sType == L"paintobjchanged") {
        m_records.onPaintObjectChanged(name, msg.wParam, msg.lParam, m_hParent != 0);
        return;
    }
    if (msg.sType == L"texttool") {
        // Takes over the click record that came in lParam and frees it on leaving this branch,
        // with or without an edit to open.
        const std::unique_ptr<TextToolClick> click(reinterpret_cast<TextToolClick *>(msg.lParam));
        if (click)
            beginTextNote(*click);
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT CTabWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // Both values are claimed here, but only 1, the rename posted by Notify(), leads to an action.
    if (uMsg == kTabMessage && (wParam == 1 || wParam == 2)) {
        bHandled = TRUE;
        if (wParam == 1) {
            // The tab may have gone since the post: only a tab still in the strip is renamed.
            auto *tab = reinterpret_cast<CTQDocTabUI *>(lParam);
            for (int i = 0; i < tabCount(); ++i)
                if (tabAt(i) == tab)
                    tab->BeginEdit();
        }
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

LRESULT CTabWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    // Leaves the flag as the caller set it, so this hook claims no message.
    return 0;
}

LRESULT CTabWnd::OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    const SIZE corner = m_PaintManager.GetRoundCorner();
    // A minimised window has no useful size to cut a shape from, and without round corners no
    // region is needed.
    if (!::IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        // A window region is measured from the window's own corner: 100,50 to 900,650 becomes 0,0
        // to 800,600. The region leaves out its right and lower edge, hence the added 1 below.
        // After SetWindowRgn() the system owns the region, so it is not deleted here.
        OffsetRect(&rc, -rc.left, -rc.top);
        ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, corner.cx, corner.cy),
                       TRUE);
    }
    return WindowImplBase::OnSize(uMsg, wParam, lParam, bHandled);
}

LRESULT CTabWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_SIZE:
        if (HWND main = CGlobalContext::instance()->mainWindow(); main && ::IsWindow(main))
            ::PostMessageW(main, kSizeMessage, WPARAM(lParam), LPARAM(wParam));
        break;
    case WM_MOUSEMOVE:
        // The casts to short keep the sign, as a captured mouse can report positions left of or
        // above the window.
        hidePropertiesOutside(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        break;
    case WM_TIMER:
        // Stopped at the first tick: the timer would repeat, while the tip needs hiding only once.
        if (wParam == kPageTipTimer) {
            ::KillTimer(m_hWnd, kPageTipTimer);
            if (CControlUI *tip = m_PaintManager.FindControl(L"PageTipLabel"))
                tip->SetVisible(false);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // With a document in front the left and right keys stop here for every role, but only a
        // controlling one turns the page.
        if (shown().type == 3 && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
            if (isControllingRole()) {
                if (wParam == VK_LEFT)
                    m_pages.current <= 1 ? showPageTip(356) : (void)goToPage(m_pages.current - 1);
                else
                    m_pages.current < m_pages.count ? (void)goToPage(m_pages.current + 1)
                                                    : showPageTip(357);
            }
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (shown().type == 3) {
            if (isControllingRole()) {
                // The upper word is a signed distance: -120, a notch towards the user, goes to the
                // next page, and a positive one goes back.
                const bool towardsUser = short(HIWORD(wParam)) < 0;
                if (towardsUser)
                    m_pages.current < m_pages.count ? (void)goToPage(m_pages.current + 1)
                                                    : showPageTip(357);
                else
                    m_pages.current <= 1 ? showPageTip(356) : (void)goToPage(m_pages.current - 1);
            }
            return 0;
        }
        break;
    default:
        break;
    }
    // Everything not returned above goes on to the kit, including the sizes and mouse moves
    // handled on the way.
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

} // namespace tessaly
