/*
 * Turns a settings key into the address of its main or backup line and remembers the line chosen
 * for each key. The getters first refresh the copied settings, which has an effect only on the
 * application's thread, then take the lock and resolve the address through lineAddress and
 * setting. The choice is a flag per key, and a key without a flag is on its main line. The sync
 * copies the business server's effective line to the other keys, asking the pins only for those in
 * the following list.
 */
#include "adapter/business/HostUrlCenter.h"

#include "ClientContext.h"
#include "report/ReportFunctions.h"

#include "logtext/LoggedMessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

namespace {

const QString kBusinessKey = QStringLiteral("businessServerUrl");
const QString kBackupSuffix = QStringLiteral("backup");

// The keys that follow the business server's line unless they are locked.
const char *const kFollowingKeys[] = {"imserverUrl", "virovovuServerUrl", "imPageUrl", "cloudboxUrl", "helpPageUrl"};

// Every key the client reads through the table; others join when first asked for.
const char *const kKnownKeys[] = {"businessServerUrl", "reportServerUrl", "imserverUrl", "imPageUrl",
                                  "virovovuServerUrl", "cloudboxUrl",     "helpPageUrl", "rtcReportServerUrl",
                                  "startPageUrl",      "bridgePageUrl"};

bool onSettingsThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString settingsValue(const QString &name)
{
    // Without a client context every setting reads as empty.
    const ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(name) : QString();
}

} // namespace

HostUrlCenter::HostUrlCenter()
{
    for (const char *key : kKnownKeys)
        m_trackedKeys.insert(QString::fromLatin1(key));
    // If the table is first built on another thread, this call does nothing and the copy stays
    // empty until a call on the application's thread fills it.
    refreshSettings();
}

HostUrlCenter::~HostUrlCenter() = default;

void HostUrlCenter::refreshSettings()
{
    if (!onSettingsThread())
        return;
    QMutexLocker lock(&m_mutex);
    for (const QString &key : qAsConst(m_trackedKeys)) {
        m_settings.insert(key, settingsValue(key));
        m_settings.insert(key + kBackupSuffix, settingsValue(key + kBackupSuffix));
    }
}

// Reads the live settings on the application's thread and the copy elsewhere. Callers already hold
// m_mutex, so locking again relies on the mutex being recursive.
QString HostUrlCenter::setting(const QString &name)
{
    if (onSettingsThread())
        return settingsValue(name);
    QMutexLocker lock(&m_mutex);
    return m_settings.value(name);
}

QString HostUrlCenter::lineAddress(const QString &key, bool backup)
{
    if (key.isEmpty())
        return QString();
    if (backup) {
        const QString address = setting(key + kBackupSuffix);
        if (!address.isEmpty())
            return address;
    }
    return setting(key);
}

// The line really in use, as opposed to the flag alone: a key switched to backup whose backup
// setting is empty counts as being on its main line. The caller holds m_mutex.
bool HostUrlCenter::usingBackupLocked(const QString &key)
{
    return m_backup.value(key, false) && !setting(key + kBackupSuffix).isEmpty();
}

QString HostUrlCenter::getUrl(const QString &key)
{
    if (key.isEmpty())
        return QString();
    if (onSettingsThread()) {
        QMutexLocker lock(&m_mutex);
        // The key must be tracked before the refresh below, or its settings would miss this round
        // of copying. Another thread cannot add a key, so one never requested on the application's
        // thread reads as empty there.
        m_trackedKeys.insert(key);
    }
    refreshSettings();
    QMutexLocker lock(&m_mutex);
    return lineAddress(key, m_backup.value(key, false));
}

QString HostUrlCenter::getAlternateUrl(const QString &key)
{
    if (key.isEmpty())
        return QString();
    refreshSettings();
    QMutexLocker lock(&m_mutex);
    // On the main line this asks for the backup, on the backup for the main line. With the flag
    // set but no backup address, the key counts as main, the backup is asked for, and lineAddress
    // falls back to the main address.
    return lineAddress(key, !usingBackupLocked(key));
}

QString HostUrlCenter::getMainUrl(const QString &key)
{
    if (key.isEmpty())
        return QString();
    refreshSettings();
    QMutexLocker lock(&m_mutex);
    return lineAddress(key, false);
}

bool HostUrlCenter::isUsingBackup(const QString &key)
{
    if (key.isEmpty())
        return false;
    refreshSettings();
    QMutexLocker lock(&m_mutex);
    return usingBackupLocked(key);
}

void HostUrlCenter::changeLine(const QString &key)
{
    if (key.isEmpty())
        return;
    {
        // The lock covers only the flip and is released with this block, so logging and reporting
        // run without it.
        QMutexLocker lock(&m_mutex);
        const auto flag = m_backup.constFind(key);
        // A key with no flag is on its main line, so its first change goes to backup. The flag
        // flips even when no backup address is set; the address then stays the main one.
        m_backup.insert(key, flag == m_backup.constEnd() ? true : !flag.value());
    }
    const QString address = getUrl(key);
    qDebug().noquote() << "HostUrlCenter::changeLine:" + key + ":change to:" + loggedMessage(address);
    // The report server's own line changes are not reported through the report server.
    if (key != QLatin1String("reportServerUrl"))
        reportKeyTip(QStringLiteral("common"), QStringLiteral("42"),
                     QStringLiteral("%1-is-change-to:%2").arg(key, address));
}

// Sets the line outright instead of flipping it. Only a real change is logged, and unlike
// changeLine nothing is sent to the report server.
void HostUrlCenter::changeLineManually(const QString &key, bool useBackup)
{
    if (key.isEmpty())
        return;
    // Locks as well, so a direct call is safe; the mutex is recursive, so the sync that holds it can call in.
    QMutexLocker lock(&m_mutex);
    const bool old = m_backup.value(key, false);
    m_backup.insert(key, useBackup);
    if (old != useBackup)
        qDebug().noquote() << "HostUrlCenter::changeLineManually:" + key + ":change to backup:" +
                                  (useBackup ? QStringLiteral("true") : QStringLiteral("false"));
}

// Only stores the pin, which the sync alone consults: the current line stays, and changeLine still
// works on a pinned key. Passing false lets the key follow again.
void HostUrlCenter::setLineIndex(const QString &key, bool locked)
{
    if (key.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_locked.insert(key, locked);
}

void HostUrlCenter::syncLinesWithBusinessServer()
{
    refreshSettings();
    QMutexLocker lock(&m_mutex);
    // Taken from the effective line, not the flag, so followers stay on main when the business
    // server has no backup address. The lock is held to the end, so other threads never see a
    // half-finished sync.
    const bool businessOnBackup = usingBackupLocked(kBusinessKey);
    for (const char *name : kFollowingKeys) {
        const QString key = QString::fromLatin1(name);
        if (!m_locked.value(key, false))
            changeLineManually(key, businessOnBackup);
    }
    // The media reports always follow, pinned or not.
    changeLineManually(QStringLiteral("rtcReportServerUrl"), businessOnBackup);
}
