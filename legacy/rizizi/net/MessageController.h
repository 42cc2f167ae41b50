#pragma once
// Brackets the network layer for one room: makes the three messagers, registers them as the
// sinks of the connection, class and whiteboard managers, and gives them the room's message
// service and its response and notify managers.
#include <QObject>

#include <memory>

class NotifyManager;
class ResponseManager;

namespace net {

class ClassMessager;
class ConnectMessager;
class RoomMessageService;
class VirovovuMessager;

class MessageController : public QObject
{
    Q_OBJECT
public:
    explicit MessageController(QObject *parent = nullptr);
    ~MessageController() override;

    // Null managers (the room's uninit) make the messagers drop what arrives.
    bool init(RoomMessageService *service, ResponseManager *response, NotifyManager *notify);
    RoomMessageService *service() const { return m_service; }
    ResponseManager *responseManager() const { return m_responseManager; }
    NotifyManager *notifyManager() const { return m_notifyManager; }
    ConnectMessager *connectMessager() const { return m_connectMessager.get(); }

private:
    std::unique_ptr<ClassMessager> m_classMessager;
    std::unique_ptr<ConnectMessager> m_connectMessager;
    std::unique_ptr<VirovovuMessager> m_virovovuMessager;
    RoomMessageService *m_service = nullptr;
    ResponseManager *m_responseManager = nullptr;
    NotifyManager *m_notifyManager = nullptr;
};

} // namespace net
