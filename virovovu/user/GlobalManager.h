#pragma once
// The registry of one drawing area: its managers (view manager, page manager), its event
// dispatcher and the room backend, room state and page record its parts reach.
#include <QMap>
#include <QObject>

class EventDispatcher;
class IManager;
class PageData;
class BoardBackend;
class RoomData;

class GlobalManager : public QObject
{
    Q_OBJECT
public:
    enum ManagerId {
        ViewManagerId = 0,
        PageManagerId = 1,
    };

    explicit GlobalManager(QObject *parent = nullptr);
    ~GlobalManager() override;

    // Null for an id that holds no manager.
    IManager *getManager(int id) const;
    // Gives every manager this registry, in id order.
    void attachManagers();
    // Lets every manager release its resources and stops following the room's drawing switch.
    void detachManagers();

    // Connects the room's drawing switch to the event dispatcher.
    void setRoomData(RoomData *roomData);
    // The room and its network; null for an area without a room.
    void setBackend(BoardBackend *backend) { m_backend = backend; }
    void setPageData(PageData *pageData) { m_pageData = pageData; }

    BoardBackend *getBackend() const { return m_backend; }
    PageData *getPageData() const { return m_pageData; }
    RoomData *getRoomData() const { return m_roomData; }
    EventDispatcher *getEventDispatcher() const { return m_eventDispatcher; }

private:
    BoardBackend *m_backend = nullptr; // not owned
    QMap<int, IManager *> m_managers; // owned
    PageData *m_pageData = nullptr;
    RoomData *m_roomData = nullptr;
    EventDispatcher *m_eventDispatcher = nullptr; // owned
};
