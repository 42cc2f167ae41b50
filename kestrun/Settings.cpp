/*
 * Reads a JSON file beside the program once, hands out its values with fallbacks, and shortens or
 * stretches waits by an environment variable.
 */
#include "Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace kestrun {

QVariant appIniValue(const QString &key, const QVariant &fallback)
{
    // Loaded at the first call and kept, so later edits need a restart. The application object
    // must exist by then. A file that cannot be opened gives an empty object without a warning.
    static const QJsonObject settings = [] {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/app.ini");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (!document.isObject())
            qWarning().noquote() << "appIniValue:" << path << "is no JSON object (" + error.errorString() + "), defaults apply";
        return document.object();
    }();
    const QJsonValue value = settings.value(key);
    // A JSON null counts as absent, but an empty text, 0 or false is a value and overrides the
    // fallback.
    return value.isUndefined() || value.isNull() ? fallback : value.toVariant();
}

const Settings &Settings::get()
{
    static const Settings settings = [] {
        Settings s;
        s.appId = appIniValue(QStringLiteral("uploaderAppId"), QStringLiteral("kestrun_pc")).toString();
        // Kept built in: the client's shipped app.ini names no uploader key, so without this default no
        // dump or log could get credentials; app.ini may set another.
        s.appKey = appIniValue(QStringLiteral("uploaderAppKey"), QStringLiteral("lumivo-kestrun-upload01")).toString();
        s.appIdHeader = appIniValue(QStringLiteral("uploaderAppIdHeader"), QStringLiteral("2001")).toString();
        s.reportServerUrl =
            appIniValue(QStringLiteral("defaultReportServerUrl"), QStringLiteral("https://report.lumivo.example/")).toString();
        return s;
    }();
    return settings;
}

int scaledMs(int ms)
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QOR_KESTRUN_TIME_SCALE").toDouble(&ok);
    // Written as a negation so that NaN is refused along with zero and negative numbers.
    if (!ok || !(scale > 0))
        return ms;
    // With scale 10, 5000 becomes 500. With scale 100, 10 would round to 0 and is raised to 1.
    return std::max(1, int(std::lround(ms / scale)));
}

} // namespace kestrun
