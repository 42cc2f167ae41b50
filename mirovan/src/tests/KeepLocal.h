#pragma once
// What keeps a test client's own posts on this machine: signing in starts the analytics kit and
// the beacon reports, which would post to their built-in hosts. Used by the context fixture and
// by the peers that sign in without it.
#include "ClientContext.h"

namespace contexttest {

// The analytics posts are refused (nothing listens on port 1). Tests that read the events point
// the kit at an analytics sink instead.
inline void keepAnalyticsLocal(ClientContext *context)
{
    context->setConfigValue(QStringLiteral("analyticsServerUrl"),
                            QStringLiteral("http://127.0.0.1:1/sa?project=default"));
}

// Beacons without a report line of their own go to port 1 too, in place of the built-in report
// host. Tests that read the beacons give the report lines of a report sink.
inline void keepReportsLocal(ClientContext *context)
{
    context->setConfigValue(QStringLiteral("defaultReportServerUrl"), QStringLiteral("http://127.0.0.1:1/"));
}

} // namespace contexttest
