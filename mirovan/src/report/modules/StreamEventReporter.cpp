/*
 * Passes engine events through the filter map under a key per event and, when the filter lets them
 * by, sends them with the SDK type looked up at that moment.
 */
#include "report/modules/StreamEventReporter.h"

#include "ClientContext.h"
#include "report/ReportFunctions.h"

namespace {

constexpr int kPeriodMs = 30000;
constexpr int kRepeatLimit = 3;
constexpr qint64 kFreezeMs = 60000;

} // namespace

QString StreamEventReporter::sdkType() const
{
    // A type held here wins over the client's stream service; with neither a type nor a client the
    // reports carry an empty string.
    if (!m_sdkType.isEmpty())
        return m_sdkType;
    ClientContext *client = ClientContext::instance();
    return client ? client->getStreamService() : QString();
}

void StreamEventReporter::onDisconnect()
{
    if (m_filters.isPass(QStringLiteral("onDisconnect"), kPeriodMs, kRepeatLimit, kFreezeMs))
        reportKeyEvent(QStringLiteral("av_disconnect"), QStringLiteral("1000"), QString(), sdkType(), QString());
}

void StreamEventReporter::onReconnect()
{
    if (m_filters.isPass(QStringLiteral("onReconnect"), kPeriodMs, kRepeatLimit, kFreezeMs))
        reportKeyEventWithLevel(QStringLiteral("av_join_ret"), QStringLiteral("1000"), QStringLiteral("av_join_ret"), 0,
                                QStringLiteral("rejoin"), sdkType());
}

void StreamEventReporter::onDeviceError(const QString &code, const QString &message)
{
    // Code and message are both part of the key, so different errors are counted apart: code 12
    // with "busy" gives "onDeviceError-12-busy". The two-argument arg fills both places in one
    // pass, so a "%2" inside the code is not replaced.
    const QString key = QStringLiteral("onDeviceError-%1-%2").arg(code, message);
    if (m_filters.isPass(key, kPeriodMs, kRepeatLimit, kFreezeMs))
        reportMediaTip(code, message, sdkType(), code);
}
