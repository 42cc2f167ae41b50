#pragma once
// Which commands of the pages reach the legacy whiteboard service, and how: stroke statuses
// (draw toggle, delete, clear) as 0x80004, moves and changes as 0x80006; page commands go
// nowhere.
#include "data/CmdData.h"

namespace legacy {

// Sends at most one request. `storeIndexes` holds the store index of each stroke the command's
// ids name, in their order (-1 where the service has not told one).
void sendCommand(const CmdData &command, const QList<int> &storeIndexes);

} // namespace legacy
