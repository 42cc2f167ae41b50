#pragma once
// Assigns serial ids, turns messages into frames and hands the bytes to the room connection.
// One per room: its counter is never reset, also not on reconnection.
#include "new_net/Message.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace net {

class RoomConnection;

class MessageSender : public QObject
{
    Q_OBJECT
public:
    explicit MessageSender(RoomConnection *connection);

    // The message's serial id on success, 0 when the sender is disabled or the connection refused
    // the bytes. The message is never queued.
    int sendMessage(QSharedPointer<Message> msg, bool assignSerial, bool flush);
    // While disabled (an offline room) every send is refused.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Passes a report text on to the host.
    void sendReport(const QString &text);

    // The last serial id handed out.
    quint32 counter() const { return m_counter; }
    // Continues the numbering after `value` (the counter's wrap is checked this way).
    void setCounter(quint32 value) { m_counter = value; }

signals:
    // After every frame the connection accepted.
    void signal_messageSend(qint32 cmdId, QByteArray messageBytes);
    void signal_sendReport(const QString &str);

private:
    RoomConnection *m_connection;
    quint32 m_counter = 0;
    bool m_enabled = true;
};

} // namespace net
