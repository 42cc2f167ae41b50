#pragma once
// Small facts of the business statistics: the device id, the client version and the kind of
// network in use.
#include <QString>

// Static members: the helper holds no state, so no object of it is made.
class CBusinessDataHelper
{
public:
    // The device id; empty (with a debug line) when it cannot be had.
    static QString guid();
    static QString clientVersion();
    // 2 when a running network interface is wireless, else 1.
    static int netType();
};
