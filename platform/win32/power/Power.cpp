/*
 * Carries logind's sleep, lid and lock signals to windows as posted messages, and turns execution
 * state requests into a logind inhibitor. One PowerState behind a mutex holds the bus connection,
 * the inhibitor, the registrations and the watcher. A registration checks its window, connects,
 * subscribes the watcher where the kind needs it, and only then stores a record. A signal runs a
 * watcher slot, which copies the matching windows under the mutex and posts to them after letting
 * it go. Functions whose names end in Locked expect the caller to hold that mutex, which is not
 * recursive.
 */
#include "win32/power/Power.h"

#include "win32/msg/Messages.h"
#include "win32/power/LogindWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

namespace win32 {

// The record's address is the handle given to the caller, so a record must stay where it was
// allocated until it is removed; the list therefore owns it through a pointer.
struct PowerNotifyRecord
{
    enum Kind { Setting, SuspendResume, Session };
    HWND recipient = 0;
    Kind kind = Setting;
    // Matched only for the Setting kind; the other kinds store an all-zero value here.
    GUID setting{};
};

// Comparing bytes is enough because the fields (4 + 2 + 2 + 8 bytes) fill the 16 bytes without
// padding.
bool operator==(const GUID &a, const GUID &b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

namespace {

const char kService[] = "org.freedesktop.login1";
const char kPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";
const char kSession[] = "org.freedesktop.login1.Session";
const char kProperties[] = "org.freedesktop.DBus.Properties";
const char kLidClosed[] = "LidClosed";

struct PowerState
{
    QMutex mutex;
    QString connectionName; // empty while not connected
    // Counts connection attempts so that each gets a new name. The watcher fields below compare
    // names to notice a reconnection.
    int connections = 0;
    // Zero until the first continuous request succeeds or a clearing call comes;
    // SetThreadExecutionState reports that zero as ES_CONTINUOUS.
    DWORD executionState = 0;
    std::unique_ptr<QDBusUnixFileDescriptor> inhibitor; // held while the state is continuous
    std::list<std::unique_ptr<PowerNotifyRecord>> records;
    LogindWatcher *watcher = nullptr; // on the application thread
    QString watchedConnection;        // the connection the watcher listens on
    QString sessionPath;              // this process's logind session, once looked up
    QString sessionWatchedConnection; // the connection the session's signals come on
};

// Built on first use, which C++ makes safe when several threads arrive together.
PowerState &state()
{
    static PowerState s;
    return s;
}

QString busAddress()
{
    const QByteArray fromEnvironment = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return fromEnvironment.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket")
                                     : QString::fromLocal8Bit(fromEnvironment);
}

// Can be called repeatedly: each group of signals is subscribed once per connection name, and
// again after a reconnection brings a new name. The session's signals are handled apart because
// their object path is known only after a lookup, which may come later than the connection.
void watchLocked(PowerState &s, const QDBusConnection &bus)
{
    if (s.watcher && s.watchedConnection != bus.name()) {
        s.watcher->subscribe(bus);
        s.watchedConnection = bus.name();
    }
    if (s.watcher && !s.sessionPath.isEmpty() && s.sessionWatchedConnection != bus.name()) {
        s.watcher->subscribeSession(bus, s.sessionPath);
        s.sessionWatchedConnection = bus.name();
    }
}

// The logind session object of this process; empty, with a log line, when logind names none.
QString lookUpSessionLocked(QDBusConnection &bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kManager), QStringLiteral("GetSessionByPID"));
    // The method takes an unsigned 32-bit number, and D-Bus matches argument types exactly, hence
    // the cast.
    call << quint32(QCoreApplication::applicationPid());
    // Waits at most 5 seconds. An empty result is not remembered as an answer, so the next session
    // registration asks again.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid() || reply.value().path().isEmpty()) {
        qWarning().noquote() << "power: logind names no session of this process, no lock notices:"
                             << reply.error().message();
        return QString();
    }
    return reply.value().path();
}

// The two lid records a posted notice points at; they live as long as the process.
const POWERBROADCAST_SETTING &lidRecord(bool closed)
{
    static const auto make = [](DWORD value) {
        POWERBROADCAST_SETTING record{GUID_LIDSWITCH_STATE_CHANGE, sizeof(DWORD), {}};
        std::memcpy(record.Data, &value, sizeof value);
        return record;
    };
    static const POWERBROADCAST_SETTING closedRecord = make(0);
    static const POWERBROADCAST_SETTING openRecord = make(1);
    return closed ? closedRecord : openRecord;
}

// logind's LidClosed; false, with a log line, when it cannot tell.
bool readLidClosed(QDBusConnection bus, bool *closed)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kProperties), QStringLiteral("Get"));
    // Get takes the interface name first and then the property name, and wraps its answer in a
    // variant.
    call << QString::fromLatin1(kManager) << QString::fromLatin1(kLidClosed);
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 5000);
    // A value of another type would still convert to some bool, so the type is checked first. On
    // failure the caller's variable is left untouched.
    if (!reply.isValid() || reply.value().variant().type() != QVariant::Bool) {
        qWarning().noquote() << "power: logind tells no lid state:" << reply.error().message();
        return false;
    }
    *closed = reply.value().variant().toBool();
    return true;
}

void postLid(HWND hwnd, bool closed)
{
    PostMessage(hwnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&lidRecord(closed)));
}

// The bus with logind on it, connected again when an earlier connection went; caller holds the mutex.
bool connectLocked(PowerState &s, QDBusConnection *bus)
{
    if (!s.connectionName.isEmpty()) {
        // Looks up the connection already open under this name; it does not open one.
        QDBusConnection existing(s.connectionName);
        if (existing.isConnected()) {
            *bus = existing;
            // Needed on a reused connection too: SetThreadExecutionState may have opened it before
            // there was a watcher, or the session path may have been found since.
            watchLocked(s, existing);
            return true;
        }
        // Qt keeps a named connection until it is told to drop it, so the dead one is removed
        // before a new one is made under the next number.
        QDBusConnection::disconnectFromBus(s.connectionName);
        s.connectionName.clear();
    }
    const QString name = QStringLiteral("qor-power-%1").arg(++s.connections);
    QDBusConnection fresh = QDBusConnection::connectToBus(busAddress(), name);
    if (!fresh.isConnected()) {
        qWarning().noquote() << "power: no system bus at" << busAddress() << ":" << fresh.lastError().message();
        // The failed name is dropped as well, and connectionName stays empty, so the next call
        // tries afresh.
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    s.connectionName = name;
    watchLocked(s, fresh);
    *bus = fresh;
    return true;
}

bool isLid(PowerNotifyRecord::Kind kind, const GUID &setting)
{
    return kind == PowerNotifyRecord::Setting && setting == GUID_LIDSWITCH_STATE_CHANGE;
}

// Shared by the three kinds of registration. Null means nothing was stored: the window does not
// exist, there is no bus, or a session notice was asked for and no session was found.
HPOWERNOTIFY addRecord(HWND recipient, PowerNotifyRecord::Kind kind, const GUID &setting)
{
    if (!IsWindow(recipient)) {
        qWarning() << "power: no window" << recipient << "to notify";
        return nullptr;
    }
    PowerState &s = state();
    QMutexLocker lock(&s.mutex);
    // A setting other than the lid needs no signals, so it creates no watcher, but it still needs
    // the bus to get its handle.
    const bool watched = kind != PowerNotifyRecord::Setting || isLid(kind, setting);
    if (watched && !s.watcher && QCoreApplication::instance()) {
        s.watcher = new LogindWatcher; // lives until the process ends
        // The calling thread may be any thread. Moving the watcher before it is subscribed makes
        // its slots run on the application thread, whose event loop delivers the signals.
        s.watcher->moveToThread(QCoreApplication::instance()->thread());
    }
    // An unconnected placeholder, as the class has no default constructor; connectLocked replaces
    // it.
    QDBusConnection bus(QString{});
    if (!connectLocked(s, &bus))
        return nullptr;
    if (kind == PowerNotifyRecord::Session && s.sessionPath.isEmpty()) {
        s.sessionPath = lookUpSessionLocked(bus);
        if (s.sessionPath.isEmpty())
            return nullptr;
        // connectLocked ran before the path was known and could not subscribe to the session's
        // signals, so this second call does it.
        watchLocked(s, bus);
    }
    auto record = std::make_unique<PowerNotifyRecord>();
    record->recipient = recipient;
    record->kind = kind;
    record->setting = setting;
    HPOWERNOTIFY handle = record.get();
    s.records.push_back(std::move(record));
    // A failed lid read only leaves out the first notice; the registration stands and the handle
    // is still returned. The mutex is held from storing the record through this read, so a change
    // signalled meanwhile waits in recipientsOf and then finds the window.
    bool closed = false;
    const bool lidKnown = isLid(kind, setting) && readLidClosed(bus, &closed);
    lock.unlock();
    if (lidKnown)
        postLid(recipient, closed); // the current state first, as Windows does
    return handle;
}

// The handle is only compared with stored addresses, not dereferenced, so null or an already
// removed handle gives 0. The kind must match too: a lid handle passed to the suspend call removes
// nothing. Erasing frees the record and ends the handle.
BOOL removeRecord(HPOWERNOTIFY handle, PowerNotifyRecord::Kind kind)
{
    PowerState &s = state();
    QMutexLocker lock(&s.mutex);
    const auto it = std::find_if(s.records.begin(), s.records.end(), [&](const auto &r) {
        return r.get() == handle && r->kind == kind;
    });
    if (it == s.records.end())
        return 0;
    s.records.erase(it);
    return 1;
}

} // namespace

// Each window that asked for the kind (and setting) once, in the order they asked.
QList<HWND> recipientsOf(PowerNotifyRecord::Kind kind, const GUID &setting = GUID{})
{
    // The result is a copy, so callers post without holding the mutex. A window registered twice
    // for the same notice appears once and gets one message per signal.
    QList<HWND> recipients;
    PowerState &s = state();
    QMutexLocker lock(&s.mutex);
    for (const auto &r : s.records) {
        if (r->kind == kind && (kind != PowerNotifyRecord::Setting || r->setting == setting) &&
            !recipients.contains(r->recipient))
            recipients.append(r->recipient);
    }
    return recipients;
}

// The slots are named as text and matched at run time: renaming one, or changing its parameters,
// still compiles but loses the signal. Property changes come from the standard properties
// interface on the manager's path, not from the manager interface.
void LogindWatcher::subscribe(QDBusConnection bus)
{
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kManager),
                QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kProperties),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(managerPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindWatcher::subscribeSession(QDBusConnection bus, const QString &sessionPath)
{
    bus.connect(QString::fromLatin1(kService), sessionPath, QString::fromLatin1(kSession), QStringLiteral("Lock"), this,
                SLOT(sessionLocked()));
    bus.connect(QString::fromLatin1(kService), sessionPath, QString::fromLatin1(kSession), QStringLiteral("Unlock"),
                this, SLOT(sessionUnlocked()));
}

// logind sends true before the system sleeps and false after it wakes.
void LogindWatcher::prepareForSleep(bool sleeping)
{
    const WPARAM event = sleeping ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC;
    const QList<HWND> recipients = recipientsOf(PowerNotifyRecord::SuspendResume);
    qDebug() << "power: PrepareForSleep" << sleeping << "to" << recipients.size() << "windows";
    for (HWND hwnd : recipients)
        PostMessage(hwnd, WM_POWERBROADCAST, event, 0);
}

void LogindWatcher::sessionLocked()
{
    const QList<HWND> recipients = recipientsOf(PowerNotifyRecord::Session);
    qDebug() << "power: session locked, to" << recipients.size() << "windows";
    for (HWND hwnd : recipients)
        PostMessage(hwnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
}

void LogindWatcher::sessionUnlocked()
{
    const QList<HWND> recipients = recipientsOf(PowerNotifyRecord::Session);
    qDebug() << "power: session unlocked, to" << recipients.size() << "windows";
    for (HWND hwnd : recipients)
        PostMessage(hwnd, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
}

void LogindWatcher::managerPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                             const QStringList &invalidated)
{
    // The signal covers every interface of the object, so changes of the others are dropped here.
    if (interface != QLatin1String(kManager))
        return;
    bool closed = false;
    // A change can arrive in two forms: with its new value in changed, or by name only in
    // invalidated, in which case the value has to be fetched.
    const auto value = changed.constFind(QString::fromLatin1(kLidClosed));
    if (value != changed.constEnd()) {
        closed = value->toBool();
    } else if (invalidated.contains(QLatin1String(kLidClosed))) {
        QDBusConnection bus(QString{});
        {
            // This block limits the lock to the connection step. recipientsOf below locks the same
            // mutex, so holding it that far would deadlock; the blocking read also runs without
            // it.
            PowerState &s = state();
            QMutexLocker lock(&s.mutex);
            if (!connectLocked(s, &bus))
                return;
        }
        if (!readLidClosed(bus, &closed))
            return;
    } else {
        return;
    }
    const QList<HWND> recipients = recipientsOf(PowerNotifyRecord::Setting, GUID_LIDSWITCH_STATE_CHANGE);
    qDebug() << "power: lid" << (closed ? "closed" : "open") << ", to" << recipients.size() << "windows";
    for (HWND hwnd : recipients)
        postLid(hwnd, closed);
}

// Answers the state before the call, and 0 only on failure. In a fresh process ES_CONTINUOUS |
// ES_SYSTEM_REQUIRED returns 0x80000000, and the same call again returns 0x80000001. A failed
// request leaves the recorded state as it was, because it is written only after the inhibitor is
// in hand.
DWORD SetThreadExecutionState(DWORD flags)
{
    PowerState &s = state();
    QMutexLocker lock(&s.mutex);
    const DWORD previous = s.executionState ? s.executionState : ES_CONTINUOUS;
    if (!(flags & ES_CONTINUOUS))
        return previous; // a one-off request: nothing to hold
    if (!(flags & (ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED))) {
        if (s.inhibitor)
            qDebug() << "power: sleep allowed again";
        // logind ends an inhibitor when its file descriptor is closed, so dropping the stored one
        // is the whole release; no D-Bus call is needed.
        s.inhibitor.reset();
        s.executionState = ES_CONTINUOUS;
        return previous;
    }
    if (s.inhibitor) {
        s.executionState = flags;
        return previous;
    }
    QDBusConnection bus(QString{});
    if (!connectLocked(s, &bus))
        return 0;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kManager), QStringLiteral("Inhibit"));
    // A system request blocks both sleep and idle, also when the display is asked for with it; a
    // display request alone blocks idle.
    const QString what = (flags & ES_SYSTEM_REQUIRED) ? QStringLiteral("sleep:idle") : QStringLiteral("idle");
    call << what << QCoreApplication::applicationName() << QStringLiteral("class in progress")
         << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid() || !reply.value().isValid()) {
        qWarning().noquote() << "power: logind refused the inhibitor:" << reply.error().message();
        return 0;
    }
    // The copy shares the open descriptor with the reply, which goes away at the return; without
    // it the inhibitor would end there.
    s.inhibitor = std::make_unique<QDBusUnixFileDescriptor>(reply.value());
    s.executionState = flags;
    qDebug().noquote() << "power: holding" << what;
    return previous;
}

HPOWERNOTIFY RegisterPowerSettingNotification(HWND recipient, const GUID &setting, DWORD flags)
{
    if (flags != DEVICE_NOTIFY_WINDOW_HANDLE) {
        qWarning() << "power: only window recipients are supported, flags" << flags;
        return nullptr;
    }
    return addRecord(recipient, PowerNotifyRecord::Setting, setting);
}

BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle)
{
    return removeRecord(handle, PowerNotifyRecord::Setting);
}

HPOWERNOTIFY RegisterSuspendResumeNotification(HWND recipient, DWORD flags)
{
    if (flags != DEVICE_NOTIFY_WINDOW_HANDLE) {
        qWarning() << "power: only window recipients are supported, flags" << flags;
        return nullptr;
    }
    return addRecord(recipient, PowerNotifyRecord::SuspendResume, GUID{});
}

BOOL UnregisterSuspendResumeNotification(HPOWERNOTIFY handle)
{
    return removeRecord(handle, PowerNotifyRecord::SuspendResume);
}

BOOL WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags)
{
    if (dwFlags != NOTIFY_FOR_THIS_SESSION) {
        qWarning() << "power: only this session's notices are supported, flags" << dwFlags;
        return 0;
    }
    // The caller gets no handle, only success or failure, so the record is later found by its
    // window.
    return addRecord(hWnd, PowerNotifyRecord::Session, GUID{}) ? 1 : 0;
}

BOOL WTSUnRegisterSessionNotification(HWND hWnd)
{
    PowerState &s = state();
    QMutexLocker lock(&s.mutex);
    const auto before = s.records.size();
    // Removes every session record of the window, so one call undoes repeated registrations. The
    // sizes are compared to learn whether any went.
    s.records.remove_if([&](const auto &r) { return r->kind == PowerNotifyRecord::Session && r->recipient == hWnd; });
    return s.records.size() != before ? 1 : 0;
}

} // namespace win32
