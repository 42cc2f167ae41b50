#pragma once
// The uploader's settings ("app.ini" beside the program) and its time scale.
#include <QString>
#include <QVariant>

namespace kestrun {

struct Settings
{
    QString appId;          // "uploaderAppId": sent as "appuniqid" and signed
    QString appKey;         // "uploaderAppKey": only mixed into the signature
    QString appIdHeader;    // "uploaderAppIdHeader": the "appid" header, "2001"
    QString reportServerUrl; // "defaultReportServerUrl": beacons without --reporturl

    static const Settings &get();
};

// A value of "app.ini" beside the program: the client's settings file, one JSON object, which the
// programs installed beside the client read too (text or number values); `fallback` when the key
// is absent or the file is no JSON object (logged once).
QVariant appIniValue(const QString &key, const QVariant &fallback = QVariant());

// A wait of the uploader's design in milliseconds, divided by $QOR_KESTRUN_TIME_SCALE (a
// positive number; 1 when unset), at least 1.
int scaledMs(int ms);

// The local server of the serving uploader, shared with the client.
inline QString uploaderServerName() { return QStringLiteral("2639f41d-ce3f-4eda-a65f-7a9647a27906"); }

} // namespace kestrun
