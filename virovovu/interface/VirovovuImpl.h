#pragma once
// The library's drawing area: one document's whiteboard inside a host frame. Builds and wires
// its own registry (view manager, event dispatcher), its drawing widget and its page record,
// registers itself in the room and forwards the area's events to the host's area callback.
#include "interface/VirovovuInterface.h"

#include <QObject>
#include <QPointer>

#include <memory>

class GlobalManager;
class PageData;
class PageManager;
class RenderContext;
class RoomData;
class RoomImpl;
class ViewManager;
class VirovovuArea;

class VirovovuImpl : public QObject, public Virovovu::IArea
{
    Q_OBJECT
public:
    VirovovuImpl();

    // IVirovovuUnknown: id 1001; QueryInterface adds a reference.
    bool QueryInterface(int iid, void **out) override;
    long AddRef() override;
    // Deletes the area when the count drops below 0 and returns -1.
    long Release() override;
    ~VirovovuImpl() override;

    // IArea
    void init(Virovovu::IAreaCallBack *callback, const QString &areaId, Virovovu::IRoom *room,
              QFrame *parent) override;
    void uninit() override;
    void showArea() override;
    void setPDrawArea(int x, int y, int width, int height) override;
    void setAreaSize(int width, int height) override;
    int createPage() override;
    void showPage(int pageId) override;
    void destroyPage(int pageId) override;
    void hidePage(int pageId) override;
    void serializePage(QDataStream *stream, int pageId) override;
    void unSerializePage(QDataStream *stream, int pageId, bool send) override;
    void destroyAllPages() override;
    void setCmdType(Virovovu::CmdType type) override;
    int reserved() override { return 0; }
    bool canDo(Virovovu::CmdType type) override;
    void insertImage(const QString &path, bool flag) override;
    void smartpenReconnect() override;
    bool scrollTo(int y) override;
    int getAreaHeight() override;
    bool capture(QPixmap *out) const override;
    bool haveStoke() const override;
    void attachSmartPen() override;
    void setSmartPenEnabled(bool enabled) override;
    void setAreaFlag(bool enabled) override;

    GlobalManager *getGlobalManager() const { return m_globalManager.get(); }
    // The room is being uninitialised: forget it and its state.
    void detachRoom();
    // The connection was lost: the pages are to be re-sent when it comes back.
    void onRoomDisconnected();
    // Empties the pages and the widget's layers.
    void resetArea();

    bool isInitialised() const { return m_initialised; }
    int refCount() const { return m_refCount; }
    PageData *pageData() const { return m_pageData.get(); }
    VirovovuArea *view() const;
    RenderContext *renderContext() const { return m_renderContext; }
    PageManager *pageManager() const { return m_pageManager; }

signals:
    void signals_onRedoStateChanged(bool canRedo);
    void signals_onUndoStateChanged(bool canUndo);

public slots:
    void onRedoStateChanged(bool canRedo);
    void onUndoStateChanged(bool canUndo);
    void onEnterTextEdit();

private:
    // Logs and answers true when the area is not initialised.
    bool notInitialised() const;
    // The teacher of a room that carries page navigation tells the others.
    bool sendsPageCommands() const;

    std::unique_ptr<GlobalManager> m_globalManager;
    ViewManager *m_viewManager = nullptr;
    PageManager *m_pageManager = nullptr;
    QFrame *m_parentFrame = nullptr;
    QPointer<VirovovuArea> m_view;
    RenderContext *m_renderContext = nullptr; // the room's
    RoomImpl *m_room = nullptr;
    std::unique_ptr<PageData> m_pageData;
    RoomData *m_roomData = nullptr;
    int m_refCount = 0;
    bool m_initialised = false;
    Virovovu::IAreaCallBack *m_callback = nullptr;
};
