#pragma once
// What keeps a test client's own requests on this machine: signing in starts the analytics kit
// and the beacon reports, which would post to their built-in hosts, and the start asks the
// built-in time hosts for the server time. Used by the context fixture, the
// peers that sign in without it and the tests that start a context of their own.
#include "ClientContext.h"

#include "LocalPosts.h"
#include "LoopbackPort.h"

namespace contexttest {

// The addresses and the app.ini text of the local posts (testing/LocalPosts.h).
using qortest::kLocalAnalyticsUrl;
using qortest::kLocalReportUrl;
using qortest::kLocalTimeUrl;
using qortest::withLocalPosts;

// An address on a closed loopback port: a line that a test never serves, refused on this machine.
inline QString refusedUrl()
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(qortest::closedPort());
}

inline void keepAnalyticsLocal(ClientContext *context)
{
    context->setConfigValue(QStringLiteral("analyticsServerUrl"), QString::fromLatin1(kLocalAnalyticsUrl));
}

inline void keepReportsLocal(ClientContext *context)
{
    context->setConfigValue(QStringLiteral("defaultReportServerUrl"), QString::fromLatin1(kLocalReportUrl));
}

// A client context of the app.ini in place while the object lives, for a test that otherwise
// runs without one: its beacons take the local address above in place of the built-in host.
class LocalReportsContext
{
public:
    LocalReportsContext()
    {
        if (ClientContext::initialize())
            keepReportsLocal(ClientContext::instance());
    }
    ~LocalReportsContext() { ClientContext::uninitialize(); }
    LocalReportsContext(const LocalReportsContext &) = delete;
    LocalReportsContext &operator=(const LocalReportsContext &) = delete;
};

} // namespace contexttest
