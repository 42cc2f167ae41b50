#pragma once
// The settings that keep a test client's own posts on this machine: the analytics kit, the beacon
// reports without a report line of their own and the server time would otherwise go to their
// built-in hosts. Each address is refused at once (nothing listens on port 1); tests that read
// what arrives give a sink's address instead.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <utility>

namespace qortest {

inline const char kLocalAnalyticsUrl[] = "http://127.0.0.1:1/sa?project=default";
inline const char kLocalReportUrl[] = "http://127.0.0.1:1/";
// The client then keeps its own clock.
inline const char kLocalTimeUrl[] = "http://127.0.0.1:1/";

// An app.ini text with these addresses where it names none. A text that is no JSON object stays
// as it is.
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

} // namespace qortest
