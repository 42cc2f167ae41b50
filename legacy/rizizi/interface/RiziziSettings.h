#pragma once
// The library's settings file "rizizi.ini" in the configuration location: the load balancer's
// ports, the network layer's times and the cipher keys. Read once, by the first DllInit; a key
// that is missing or unreadable keeps the network layer's default (an unreadable one is logged,
// a cipher key never is).
//
//   [lbs]   ports=6000,80
//   [times] connect_check_ms, connect_checks, heartbeat_ms, login_timeout_ms, relogin_delay_ms
//   [keys]  key=<64 hex digits>  mode4_key=<32 letters and digits>
#include <QString>

class RiziziSettings
{
public:
    static QString filePath();
    // Applies the file to the network layer's settings the first time it is called.
    static void loadOnce();
    // Applies the file at `path` now; false when it exists and cannot be read.
    static bool load(const QString &path);
};
