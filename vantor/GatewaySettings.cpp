#include "GatewaySettings.h"

#include "Settings.h"

namespace vantor {

namespace {

GatewaySettings &current()
{
    static GatewaySettings settings = [] {
        GatewaySettings s;
        auto wait = [&](const char *key, int fallback) {
            bool ok = false;
            const int ms = kestrun::appIniValue(QLatin1String(key)).toInt(&ok);
            return ok && ms > 0 ? ms : fallback;
        };
        s.tokenWaitMs = wait("vantorTokenWaitMs", s.tokenWaitMs);
        s.httpWaitMs = wait("vantorHttpWaitMs", s.httpWaitMs);
        s.retryMs = wait("vantorRetryMs", s.retryMs);
        s.maxAttempts = wait("vantorMaxAttempts", s.maxAttempts);
        // A shared secret is never built into the program: without the setting the key is empty.
        s.defaultSignKey = kestrun::appIniValue(QStringLiteral("vantorHttpSignKey")).toString();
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
