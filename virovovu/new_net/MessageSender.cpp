/*
 * Numbers a message, writes it to bytes and passes them to the connection, signalling the frame
 * only once it was accepted.
 */
#include "new_net/MessageSender.h"

#include "interface/VirovovuLog.h"
#include "new_net/RoomConnection.h"

#include <QDataStream>

namespace net {

MessageSender::MessageSender(RoomConnection *connection) : m_connection(connection) {}

int MessageSender::sendMessage(QSharedPointer<Message> msg, bool assignSerial, bool flush)
{
    if (!m_enabled || !msg)
        return 0;
    if (assignSerial) {
        // Advanced before the send, so a refused message still uses up its number.
        ++m_counter;
        // 0 is never a serial id; after a wrap the counter stays 0 and the id 1 comes twice.
        msg->setSerialId(m_counter == 0 ? 1 : m_counter);
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::ReadWrite);
        msg->write(out);
    }
    if (!m_connection || !m_connection->sendPackage(bytes, flush)) {
        VLOG("sendMessage failure:MsgId=%d", msg->commandId());
        return 0;
    }
    emit signal_messageSend(msg->commandId(), bytes);
    // Without assignSerial the message keeps its own id; the default 0xFFFFFFFF comes back as -1.
    return int(msg->serialId());
}

void MessageSender::sendReport(const QString &text)
{
    emit signal_sendReport(text);
}

} // namespace net
