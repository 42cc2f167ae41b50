#include "Settings.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace kestrun {

const Settings &Settings::get()
{
    static const Settings settings = [] {
        QSettings ini(QCoreApplication::applicationDirPath() + QStringLiteral("/app.ini"), QSettings::IniFormat);
        Settings s;
        s.appId = ini.value(QStringLiteral("uploaderAppId"), QStringLiteral("kestrun_pc")).toString();
        s.appKey = ini.value(QStringLiteral("uploaderAppKey"), QStringLiteral("lumivo-kestrun-upload01")).toString();
        s.appIdHeader = ini.value(QStringLiteral("uploaderAppIdHeader"), QStringLiteral("2001")).toString();
        s.reportServerUrl =
            ini.value(QStringLiteral("defaultReportServerUrl"), QStringLiteral("https://report.lumivo.example/")).toString();
        return s;
    }();
    return settings;
}

int scaledMs(int ms)
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QOR_KESTRUN_TIME_SCALE").toDouble(&ok);
    if (!ok || !(scale > 0))
        return ms;
    return std::max(1, int(std::lround(ms / scale)));
}

} // namespace kestrun
