/*
 * Builds the keep-alive as a one-field clear message under another command id.
 */
#include "new_net/VirovovuClearMsg.h"

namespace net {

QSharedPointer<VirovovuClearMsg> VirovovuClearMsg::keepAlive()
{
    auto msg = QSharedPointer<VirovovuClearMsg>::create();
    msg->setCommandId(cmd::KeepAlive);
    return msg;
}

} // namespace net
