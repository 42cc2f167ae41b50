#include "GatewaySettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace vantor {

namespace {

GatewaySettings &current()
{
    static GatewaySettings settings = [] {
        QSettings ini(QCoreApplication::applicationDirPath() + QStringLiteral("/app.ini"), QSettings::IniFormat);
        GatewaySettings s;
        auto wait = [&](const char *key, int fallback) {
            bool ok = false;
            const int ms = ini.value(QLatin1String(key)).toInt(&ok);
            return ok && ms > 0 ? ms : fallback;
        };
        s.tokenWaitMs = wait("vantorTokenWaitMs", s.tokenWaitMs);
        s.httpWaitMs = wait("vantorHttpWaitMs", s.httpWaitMs);
        s.retryMs = wait("vantorRetryMs", s.retryMs);
        s.maxAttempts = wait("vantorMaxAttempts", s.maxAttempts);
        s.defaultSignKey = ini.value(QStringLiteral("vantorHttpSignKey"), QStringLiteral("lumivoVantorUpload23Key")).toString();
        return s;
    }();
    return settings;
}

} // namespace

const GatewaySettings &GatewaySettings::get()
{
    return current();
}

void GatewaySettings::replace(const GatewaySettings &settings)
{
    current() = settings;
}

} // namespace vantor
