#pragma once
// Records, decoded, every beacon the client hands to its report thread while it lives, for
// the tests that check what a component reports.
#include "report-sink/ReportSink.h"
#include "report/reportmanager/ReportManager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// A beacon URL's decoded query items, its channel under "channel" and, under "message", the
// extra text decoded once more: the message most report functions were given (they encode it
// before the message encodes it again).
inline QVariantMap beaconFields(const QString &url)
{
    const qortest::Beacon beacon = qortest::decodeBeacon(url);
    QVariantMap fields;
    for (auto it = beacon.query.cbegin(); it != beacon.query.cend(); ++it)
        fields.insert(it.key(), it.value());
    fields.insert(QStringLiteral("channel"), beacon.channel);
    fields.insert(QStringLiteral("message"),
                  QUrl::fromPercentEncoding(beacon.value(QStringLiteral("extra")).toUtf8()));
    return fields;
}

class ReportBeacons
{
public:
    ReportBeacons()
    {
        m_connection = QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, ReportManager::instance(),
            [this](const QString &url, bool) {
                QMutexLocker lock(&m_mutex);
                m_beacons << qortest::decodeBeacon(url);
            },
            Qt::DirectConnection);
    }
    ~ReportBeacons() { QObject::disconnect(m_connection); }
    ReportBeacons(const ReportBeacons &) = delete;
    ReportBeacons &operator=(const ReportBeacons &) = delete;

    QList<qortest::Beacon> all() const
    {
        QMutexLocker lock(&m_mutex);
        return m_beacons;
    }
    // The beacons whose query holds key=value.
    QList<qortest::Beacon> with(const QString &key, const QString &value) const
    {
        QList<qortest::Beacon> found;
        for (const qortest::Beacon &beacon : all())
            if (beacon.query.contains(key) && beacon.value(key) == value)
                found << beacon;
        return found;
    }
    // One key's value of every beacon, in order.
    QStringList values(const QString &key) const
    {
        QStringList found;
        for (const qortest::Beacon &beacon : all())
            found << beacon.value(key);
        return found;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_beacons.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<qortest::Beacon> m_beacons;
    QMetaObject::Connection m_connection;
};
