#pragma once
// The process-wide table of service base addresses: a service is named by its settings key
// ("businessServerUrl"), has a main line (that setting) and a backup line (the setting of the
// key + "backup"), and the table remembers which line each key uses. Several keys follow the
// business server's line unless a user of the key pinned its own choice.
//
// Used from the main thread and the report thread. The report thread still runs after the
// client context (and its settings table) is gone at exit, so the table keeps a copy of the
// address settings it serves, refreshed by every call on the main thread; other threads read
// that copy under the table's lock.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QMap>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>

class HostUrlCenter : public SafeSingleton<HostUrlCenter>
{
public:
    virtual ~HostUrlCenter();

    // The address of the line in use; the main line's when the backup setting is empty.
    QString getUrl(const QString &key);
    // The address of the line not in use; the main line's when there is no usable backup.
    QString getAlternateUrl(const QString &key);
    QString getMainUrl(const QString &key);
    bool isUsingBackup(const QString &key);
    // Switches the key to its other line, logs and reports the change.
    void changeLine(const QString &key);
    void changeLineManually(const QString &key, bool useBackup);
    // Pins the key: it no longer follows the business server's line.
    void setLineIndex(const QString &key, bool locked);
    // Moves the following keys to the line the business server uses.
    void syncLinesWithBusinessServer();

private:
    friend class SafeSingleton<HostUrlCenter>;
    HostUrlCenter();

    // The address of one line of a key; the backup falls back to the main line when empty.
    QString lineAddress(const QString &key, bool backup);
    bool usingBackupLocked(const QString &key);
    QString setting(const QString &name);
    // On the main thread: copies every tracked address setting from the settings table.
    void refreshSettings();

    QRecursiveMutex m_mutex; // guards everything below
    QMap<QString, bool> m_backup;
    QMap<QString, bool> m_locked;
    QSet<QString> m_trackedKeys;
    QHash<QString, QString> m_settings;
};
