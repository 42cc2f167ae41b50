#pragma once
// Turns one frame into a message object by its command id and hands it to the room message
// service.
#include <QByteArray>
#include <QObject>
#include <QSharedPointer>

namespace net {

class RoomMessageService;

class MessageReader : public QObject
{
    Q_OBJECT
public:
    explicit MessageReader(RoomMessageService *service);

public slots:
    void OnPackageReceived(QSharedPointer<QByteArray> package);

private:
    RoomMessageService *m_service;
};

} // namespace net
