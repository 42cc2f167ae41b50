#pragma once
// One drawing area of the legacy whiteboard library: a document's whiteboard in a host frame,
// with its pages, page manager and drawing widget, registered with its room. Shown areas and
// pages are announced to the service by a teacher whose room synchronises pages; showing an
// area freezes the one shown before it.
#include "interface/RiziziInterface.h"

#include <QObject>
#include <QPointer>

#include <memory>

class GlobalManager;
class PageData;
class PageManager;
class RenderContext;
class RoomImpl;
class ViewManager;
class VirovovuArea;

class VirovovuImpl : public QObject, public Virovovu::IArea
{
    Q_OBJECT
public:
    // What displayState() tells.
    enum DisplayState { NeverShown = 0, Frozen = 1, ShownAgain = 2 };

    VirovovuImpl();

    bool QueryInterface(int iid, void **out) override;
    long AddRef() override;
    long Release() override;
    ~VirovovuImpl() override;

    void init(Virovovu::IAreaCallBack *callback, const QString &areaId, Virovovu::IRoom *room,
              QFrame *parent) override;
    void uninit() override;
    void showArea() override;
    void setPDrawArea(int x, int y, int w, int h) override;
    void setAreaSize(int w, int h) override;
    int createPage() override;
    void showPage(int pageId) override;
    void destroyPage(int pageId) override;
    void hidePage(int pageId) override;
    void serializePage(QDataStream *stream, int pageId) override;
    void unSerializePage(QDataStream *stream, int pageId, bool show) override;
    void destroyAllPages() override;
    void setCmdType(Virovovu::CmdType type) override;
    int reservedQuery() override { return 0; }
    bool canDo(Virovovu::CmdType type) override;
    void insertImage(const QString &url, bool flag) override;
    void smartpenReconnect() override;
    void scrollCanvasTo(int offset) override;
    int getAreaHeight() override;
    bool capture(QPixmap *out) const override;
    void attachSmartPen() override;
    void setSmartPenEnabled(bool enabled) override;

    // init with this library's room itself (null: an area without a room).
    void init(Virovovu::IAreaCallBack *callback, const QString &areaId, RoomImpl *room, QFrame *parent);
    // The room forgets itself in its areas when it goes: the area's pages and views hold the
    // room and the room state, so the area is torn down first (a later uninit does nothing).
    void detachRoom();
    // Resets every page's user pictures and the view's.
    void clearUserCache();

    PageManager *pageManager() const { return m_pageManager; }
    VirovovuArea *view() const;
    int displayState() const { return m_displayState; }

signals:
    void signals_onRedoStateChanged(bool canRedo);
    void signals_onUndoStateChanged(bool canUndo);

public slots:
    void onRedoStateChanged(bool canRedo);
    void onUndoStateChanged(bool canUndo);
    void onSmartpenConnect(QString devName);
    void onSmartpenConnectFailed();
    void onSmartpenDisconnect(QString devName);
    void onT8SActivateSucceed();
    void onT8SActivateFailed();
    void cannotWriteBeforeT8SActivate();

private slots:
    void onEnterTextEdit();

private:
    // Logs and answers true while the area is not initialised.
    bool notInitialised(const char *operation, int line) const;
    // A teacher whose room synchronises pages announces shown areas and pages.
    bool announces() const;
    void sendDisplay(int command, int pageId);
    void freeze();
    void unfreeze();

    std::unique_ptr<GlobalManager> m_globalManager;
    ViewManager *m_viewManager = nullptr;
    PageManager *m_pageManager = nullptr;
    QFrame *m_parentFrame = nullptr;
    QPointer<VirovovuArea> m_view; // owned
    RoomImpl *m_room = nullptr;
    std::unique_ptr<PageData> m_pageData;
    std::unique_ptr<RenderContext> m_renderContext;
    int m_createdPage = 0;
    int m_refCount = 0;
    bool m_initialised = false;
    int m_displayState = NeverShown;
    Virovovu::IAreaCallBack *m_callback = nullptr;
};
