#pragma once
// What keeps a test client's own requests on this machine: signing in starts the analytics kit
// and the beacon reports, which would post to their built-in hosts, and the start asks the
// built-in time hosts for the server time. Used by the context fixture, the
// peers that sign in without it and the tests that start a context of their own.
#include "ClientContext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "LoopbackPort.h"

#include <utility>

namespace contexttest {

// The analytics posts are refused (nothing listens on port 1). Tests that read the events point
// the kit at an analytics sink instead.
inline const char kLocalAnalyticsUrl[] = "http://127.0.0.1:1/sa?project=default";
// Beacons without a report line of their own go to port 1 too, in place of the built-in report
// host. Tests that read the beacons give the report lines of a report sink.
inline const char kLocalReportUrl[] = "http://127.0.0.1:1/";
// The server time is refused too; the client then keeps its own clock.
inline const char kLocalTimeUrl[] = "http://127.0.0.1:1/";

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

// An app.ini text with these addresses where it names none, so that a login stored from an
// earlier run, signed in while the context starts, posts locally too. A text that is no JSON
// object stays as it is.
inline QByteArray withLocalPosts(const QByteArray &appIni)
{
    QJsonParseError error{};
    QJsonObject ini = QJsonDocument::fromJson(appIni, &error).object();
    if (error.error != QJsonParseError::NoError)
        return appIni;
    for (const auto &[key, url] : {std::pair{"analyticsServerUrl", kLocalAnalyticsUrl},
                                   std::pair{"defaultReportServerUrl", kLocalReportUrl},
                                   std::pair{"serverTimeUrl", kLocalTimeUrl}, std::pair{"serverTimeBackupUrl", kLocalTimeUrl}})
        if (!ini.contains(QLatin1String(key)))
            ini.insert(QLatin1String(key), QString::fromLatin1(url));
    return QJsonDocument(ini).toJson(QJsonDocument::Compact);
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
