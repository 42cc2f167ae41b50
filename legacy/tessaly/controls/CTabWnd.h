#pragma once
// The document tab window of a main window: a strip of whiteboard and courseware tabs, the
// whiteboard and slide surfaces, page navigation and the annotation tool bar. Its annotation
// changes go to the room as notation records; the pages it shows are posted to its parent (2030).
#include "controls/CAnnotationRecords.h"

#include "docs/CDocFileManager.h"

#include "duilib/UIContainer.h"
#include "duilib/WinImplBase.h"

#include <functional>

namespace DuiLib {
class CRichEditUI;
}

namespace tessaly {

class CImagePaintControlUI;
struct TabData;
struct TextToolClick;
class CPaintControlUI;
class CTQDocTabUI;
class CProtocolMgr;

class CTabWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kPageMessage = 2030;
    static constexpr UINT kTabMessage = 2024;
    static constexpr UINT kSizeMessage = 2110;
    static constexpr UINT kPageTipTimer = 1;

    // The protocol client is the main window's (borrowed).
    explicit CTabWnd(CProtocolMgr *protocol, IDBMgr *store = nullptr);

    int addDocTab(const QString &kind, bool selected, const QString &name, const QString &userData, bool enabled);
    bool addWhiteboardTab(std::uint16_t index, bool enabled);
    bool addPptTab(std::uint64_t documentId, std::uint32_t cookie, const QString &name);
    void reloadDocTabs(std::uint64_t selectId);
    void reloadWhiteboardTabs(std::uint16_t selectIndex);
    // Removes the whiteboard tab of that index (the close of a whiteboard by another member).
    bool removeTabByDocId(std::uint64_t index);
    // Removes the tab of a courseware document (a removed document); false when it has none.
    bool removeDocTab(std::uint64_t documentId);
    bool selectDocTab(const QString &kind, std::uint64_t documentId, std::uint16_t whiteboard);
    // Gives the tab of an uploaded document (found by its cookie) the id the file server named it
    // by; false when no document tab has that cookie.
    bool updateDocTabId(std::uint64_t documentId, std::uint32_t cookie);
    void setDocStatus(std::uint64_t documentId, int status, float progress, std::uint32_t cookie);
    bool openDocPages(std::uint64_t documentId, const DocPages &pages);
    void refreshStrokes();
    bool refreshStrokesIfCurrent(int type, std::uint64_t documentId, std::uint16_t page);
    void setTabsEnabled(bool enabled);
    int imageTabCount() const { return m_nImageTabs; }
    void showPptToolBar(int role);
    void setPptToolBarVisible(bool visible);
    bool goToPage(int page);
    // 1 student side only, 2 tabs only, 3 pen tools only, 4 tabs and pen tools; false otherwise.
    bool setToolLayout(int layout);
    bool isToolBarVisible() const;
    // Saved pen settings: the same pen is sent again; another selects its colour and size options,
    // whose notifications set, send and save it.
    void setPen(std::uint32_t colour, std::int32_t style, std::int32_t width, std::uint32_t id);

    CAnnotationRecords &records() { return m_records; }
    std::uint8_t currentType() const { return m_records.position().type; }
    std::uint64_t currentDocument() const { return m_records.position().documentId; }
    std::uint16_t currentPage() const { return m_records.position().page; }
    bool pageInfoValid() const;
    int tabCount() const;
    CTQDocTabUI *tabAt(int index) const;
    // Whether the own role controls the class here (teacher outside the assistant's class, or the
    // assistant outside the teacher's).
    static bool isControllingRole();

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3TabWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"TabWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    // Filters nothing: Escape and Enter are the window's keys, which do not close it.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    // Rounds the window's corners by the skin's "roundcorner" (not while minimised).
    LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;

private:
    DuiLib::CContainerUI *tabBar() const;
    // Removes the first tab whose data matches, selecting the first tab when it was the selected one.
    bool removeFirstTab(const std::function<bool(const TabData &)> &matches);
    void updateCloseFlags();
    void onTabSelected(CTQDocTabUI *tab);
    void onTabClosed(CTQDocTabUI *tab);
    // The text tool: the editor opens at the click and its text becomes a note when it loses the
    // focus.
    DuiLib::CRichEditUI *textEdit();
    void beginTextNote(const TextToolClick &click);
    void setTextSize(int index);
    void endTextNote();
    void onToolOption(const QString &name, bool selected);
    void onPropertyOption(const QString &group, const QString &name);
    void setBothTools(int tool);
    void setBothShapes(int kind);
    void showSlide(int page);
    void showPageTip(int textId);
    void postPage(std::uint16_t page);
    void postWhiteboard(std::uint16_t index);
    void clearPageInfo();
    void selectOption(const wchar_t *name);
    void showCurrentPageNumber();
    void showProperty(const QString &toolName);
    // Puts a floating control at a rectangle of the window (its "pos" follows, for later layouts).
    static void placeFloat(DuiLib::CControlUI *control, const RECT &rc);
    void layoutOverlays();
    void hidePropertiesOutside(POINT pt);
    CPaintControlUI *whiteboard() const;
    CImagePaintControlUI *ppt() const;
    // The content type, page and document shown, kept in the records that carry them.
    CAnnotationRecords::Position &shown() { return m_records.position(); }

    CProtocolMgr *m_protocol;
    CAnnotationRecords m_records;
    HWND m_hParent = 0;
    std::uint16_t m_nWhiteboards = 0;
    std::uint16_t m_nDocTabs = 0;
    std::uint16_t m_nImageTabs = 0;
    std::uint16_t m_cookie = 0;
    DocPages m_pages;
};

// The parts of a tab's user data: "type=<kind>;index=<n>[;cookie=<n>]".
struct TabData
{
    QString type; // "whiteboard", "ppt", "image" or empty
    std::uint64_t index = 0;
    int cookie = 0;
    static TabData parse(const QString &userData);
};

} // namespace tessaly
