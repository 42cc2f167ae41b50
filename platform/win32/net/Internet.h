#pragma once
// Internet connectivity as Windows reports it: a forced connection check for a URL
// (InternetCheckConnection with FLAG_ICC_FORCE_CONNECTION) and the network list manager's
// IsConnectedToInternet, answered from the system's routing table.
#include <QString>

namespace win32 {

// Opens a TCP connection to the URL's host and port (80 for http, 443 for https) within
// timeoutMs; true when it was accepted. Blocks the calling thread.
bool InternetCheckConnection(const QString &url, int timeoutMs = 5000);

// Whether the system has a route to the internet (a default route over an interface that is
// up). False when the routing table cannot be read; *connected holds the answer otherwise.
bool queryConnectedToInternet(bool *connected);

} // namespace win32
