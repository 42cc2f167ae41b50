/*
 * Addresses each value of an ini file by one path built from group and key, and does nothing
 * useful until init has opened the file.
 */
#include "model/serialization/Config.h"

#include <QDebug>
#include <QSettings>

namespace {

QString settingsKey(const QString &group, const QString &key)
{
    // Group "net" and key "port" give "/net/port".
    return QStringLiteral("/%1/%2").arg(group, key);
}

} // namespace

Config::Config() = default;
Config::~Config() = default;

void Config::init(const QString &path)
{
    m_path = path;
    // The old QSettings is destroyed first, which writes its pending changes before the new one
    // reads the file.
    m_settings.reset();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    qDebug().noquote() << "Config::init:" << path;
}

QVariant Config::value(const QString &group, const QString &key) const
{
    if (!m_settings)
        return QVariant();
    return m_settings->value(settingsKey(group, key), -1);
}

void Config::setValue(const QString &group, const QString &key, const QVariant &value)
{
    if (!m_settings)
        return;
    m_settings->setValue(settingsKey(group, key), value);
    m_settings->sync();
}
