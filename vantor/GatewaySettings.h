#pragma once
// The gateway's settings from "app.ini" beside the program: the waits of its design (tests
// shorten them) and the HTTP service's sign key used until the first configuration. The report
// server's base address is the report module's "defaultReportServerUrl" in the same file.
#include <QString>

namespace vantor {

struct GatewaySettings
{
    int tokenWaitMs = 40000; // "vantorTokenWaitMs": the credential request
    int httpWaitMs = 20000;  // "vantorHttpWaitMs": one HTTP upload
    int retryMs = 1000;      // "vantorRetryMs": the pause before a failed command runs again
    int maxAttempts = 30;    // "vantorMaxAttempts": runs of one command before it ends as failed
    QString defaultSignKey;  // "vantorHttpSignKey"

    static const GatewaySettings &get();
    // Puts other settings in place (tests, before any transfer runs).
    static void replace(const GatewaySettings &settings);
};

} // namespace vantor
