#pragma once
// The pages of one drawing area (the area's manager 1): creates them on demand, shows one at a
// time, hides, clears and destroys them, routes the room's strokes and commands to the page they
// name and keeps one undo group whose active stack is always the shown page's.
#include "control/PageRender.h"
#include "user/EventDispatcher.h"
#include "user/IManager.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class PageData;
class LayerCache;
class QUndoGroup;
class RenderContext;
class RoomData;
class BoardBackend;
class ViewManager;
struct MouseMoveData;

class PageManager : public IManager, public MouseActionTarget
{
public:
    explicit PageManager(QObject *parent = nullptr);
    ~PageManager() override;

    // IManager: takes the page record, room data, room and view manager of the area.
    void setGlobalManager(GlobalManager *manager) override;
    void releaseResources() override {}
    void setRenderContext(RenderContext *context) { m_renderContext = context; }

    // Pages. getPage creates a missing page first; it gives null only when the pull that the new
    // page starts reached a host that let the room, and with it this area, go.
    QSharedPointer<PageRender> getPage(int pageId, bool unserializing);
    void createPage(int pageId, bool unserializing);
    void showPage(int pageId);
    void hidePage(int pageId);
    void destoryPage(int pageId);
    void destroyAllPages();
    void freeze();
    void unfreeze();
    void resetAllPages();
    void markPagesForResend();
    int currentPageId() const;
    QString currentDocId() const;
    QList<StrokePtr> pageStrokes(int pageId);
    // The page held under the id, or null; never creates one.
    QSharedPointer<PageRender> findPage(int pageId) const { return m_pages.value(pageId); }
    const QMap<int, QSharedPointer<PageRender>> &pages() const { return m_pages; }
    // The ids of the pages held, ascending.
    QList<int> pageIds() const { return m_pages.keys(); }

    // Records from the room.
    void receiveStroke(BrushDataPtr record);
    void dispatchCmd(CmdData cmd);

    // Static strokes fetched from the server.
    void unSerializatePageData(QString docId, int pageId, QList<BrushDataPtr> records);
    void unSerializatePageDataWithOutShow(int pageId, QList<BrushDataPtr> records);

    // Requests forwarded to a page.
    void clearPage(int pageId);
    void deleteSelected(int pageId);
    void removeStroke(int pageId, StrokePtr stroke);
    void dispatchMouseEvent(const MouseAction &event) override;
    void refreshPainter();
    int drawImage(QString url);
    void updateImageUrl(int id, QString url, bool uploadResult);
    void showRemoteCursor(MouseMoveData *info);
    void onCmdClicked(Virovovu::CmdType type);
    void insertImage(const QString &path, bool flag);
    void undo();
    void redo();
    QUndoGroup *undoGroup() const { return m_undoGroup; }
    // The base layers of hidden pages, within a memory budget.
    LayerCache *layerCache() const { return m_layerCache; }

    // Page commands of the local user.
    void sendShowPage(int pageId);
    void sendHidePage(int pageId);
    void sendDestroyPage(int pageId);
    void sendDestroyAllPages();

private:
    // The page the current page id names (made when missing), or null while no page is shown.
    QSharedPointer<PageRender> shownPage();
    // A bare page under the id, without the view or the static-stroke request of createPage.
    QSharedPointer<PageRender> insertBarePage(int pageId);
    // Asks the server for the strokes of the page the render context shows.
    void requestStaticStrokes();
    void sendPageCommand(int type, int pageId);
    // Activates or deactivates the current page; nothing without one.
    void setCurrentPageShown(bool shown);
    BoardBackend *room() const;
    RoomData *roomData() const;
    bool isOnlineRoom() const;
    IVirovovu *drawingView() const;
    void finishPendingDraw();

    QMap<int, QSharedPointer<PageRender>> m_pages;
    PageData *m_pageData = nullptr;
    ViewManager *m_viewManager = nullptr;
    RenderContext *m_renderContext = nullptr;
    QUndoGroup *m_undoGroup = nullptr; // a Qt child
    LayerCache *m_layerCache = nullptr; // a Qt child
};
