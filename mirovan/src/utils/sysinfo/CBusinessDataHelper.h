#pragma once
// Small facts of the business statistics: the device id and the kind of network in use.
#include <QString>

class CBusinessDataHelper
{
public:
    // The device id; empty (with a debug line) when it cannot be had.
    static QString guid();
    // 2 when a running network interface is wireless, else 1.
    static int netType();
};
