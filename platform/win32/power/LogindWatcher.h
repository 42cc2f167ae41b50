#pragma once
// Hears logind on the application thread: the manager's PrepareForSleep and LidClosed, and Lock
// and Unlock of the session this process belongs to; each is posted to the windows that asked
// for it.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace win32 {

class LogindWatcher : public QObject
{
    Q_OBJECT
public:
    void subscribe(QDBusConnection bus);
    // The session's Lock and Unlock; the path is the session object's.
    void subscribeSession(QDBusConnection bus, const QString &sessionPath);

public slots:
    void prepareForSleep(bool sleeping);
    void sessionLocked();
    void sessionUnlocked();
    void managerPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated);
};

} // namespace win32
