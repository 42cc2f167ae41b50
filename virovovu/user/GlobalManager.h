#pragma once
// The registry of one drawing area: its managers (view manager, page manager), its event
// dispatcher and the room, room state, page record and message service its parts reach.
#include <QMap>
#include <QObject>

class EventDispatcher;
class IManager;
class PageData;
class RoomData;
class RoomImpl;
namespace net {
class RoomMessageService;
}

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
    void setRoom(RoomImpl *room) { m_room = room; }
    void setPageData(PageData *pageData) { m_pageData = pageData; }
    void setMessageService(net::RoomMessageService *service) { m_messageService = service; }

    RoomImpl *getRoom() const { return m_room; }
    PageData *getPageData() const { return m_pageData; }
    RoomData *getRoomData() const { return m_roomData; }
    net::RoomMessageService *getMessageService() const { return m_messageService; }
    EventDispatcher *getEventDispatcher() const { return m_eventDispatcher; }

private:
    RoomImpl *m_room = nullptr;
    QMap<int, IManager *> m_managers; // owned
    PageData *m_pageData = nullptr;
    RoomData *m_roomData = nullptr;
    net::RoomMessageService *m_messageService = nullptr;
    EventDispatcher *m_eventDispatcher = nullptr; // owned
};
