/*
 * Peeks at a frame's command id, has the factory create the matching message, lets it parse the
 * frame and dispatches it; an unknown id or a failed read is logged and the frame dropped.
 */
#include "new_net/MessageReader.h"

#include "interface/VirovovuLog.h"
#include "new_net/MessageFactory.h"
#include "new_net/RoomMessageService.h"

#include <QDataStream>

namespace net {

MessageReader::MessageReader(RoomMessageService *service) : m_service(service) {}

void MessageReader::OnPackageReceived(QSharedPointer<QByteArray> package)
{
    if (!package)
        return;
    QDataStream in(package.data(), QIODevice::ReadOnly);
    qint32 totalLength = 0;
    qint32 commandId = 0;
    in >> totalLength >> commandId;
    const MessagePtr msg = createVirovovuMessage(commandId);
    if (!msg) {
        VLOG("not supported commandid:%d", commandId);
        return;
    }
    // Each message's read begins with the header, so the stream must return to the total length.
    in.device()->seek(0);
    if (!msg->read(in)) {
        VLOG("read msg failed :%d", commandId);
        return;
    }
    m_service->dispatchMessage(commandId, msg);
}

} // namespace net
