/*
 * Turns a revert request into its notice, moving the fields up by one to make room for x: request
 * field 0 lands in field 1, field 2 in field 3.
 */
#include "new_net/VirovovuRevertMsg.h"

namespace net {

QSharedPointer<VirovovuRevertMsgNotify> VirovovuRevertMsgNotify::fromRequest(const VirovovuRevertMsg &request)
{
    auto notify = QSharedPointer<VirovovuRevertMsgNotify>::create();
    notify->takeHeader(request);
    notify->setField(0, 0);
    for (int i = 0; i < 3; ++i)
        notify->setField(i + 1, request.field(i));
    return notify;
}

} // namespace net
