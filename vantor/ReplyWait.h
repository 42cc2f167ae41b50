#pragma once
// The gateway's blocking wait for a network reply: the calling thread's events run meanwhile
// (a nested event loop with a timer, no polling).
class QNetworkReply;

namespace vantor {

// True when the reply has not finished within timeoutMs.
bool replyTimedOut(QNetworkReply *reply, int timeoutMs);

} // namespace vantor
