#pragma once
// Turns a command id into a new message object of its class.
#include "new_net/Message.h"

#include <QList>

namespace net {

// A new message of the class registered for the id, with that class's defaults; null for any other
// id (among them 10, 10010 and the keep-alive 912918).
MessagePtr createVirovovuMessage(int commandId);
// Every registered id, ascending.
QList<int> registeredCommandIds();

} // namespace net
