// Stand-in for systemd-logind's Manager on a private bus, for the power layer's tests.
//   fakelogin1 <bus address>
// Prints "ready" once it owns the name, "inhibit <what>|<who>|<why>|<mode>" for each Inhibit
// call and "released <what>" when the caller has closed that inhibitor. Reads commands on
// standard input: "sleep 1" / "sleep 0" emit PrepareForSleep(true / false), "refuse" makes the
// next Inhibit fail, "lock" / "unlock" emit Lock / Unlock of the one session, which
// GetSessionByPID names for every process ("session <pid>" is printed), "nosession" makes the
// next GetSessionByPID fail, "lid 1" / "lid 0" set the manager's LidClosed (open at start) and
// announce the new value in PropertiesChanged, "lidquiet 1" / "lidquiet 0" set it and announce
// it only as invalidated.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

class FakeManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(bool LidClosed READ lidClosed)
public:
    bool refuseNext = false;
    bool lidClosedValue = false;
    bool lidClosed() const { return lidClosedValue; }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        say("inhibit " + QStringList{what, who, why, mode}.join('|').toUtf8());
        if (refuseNext) {
            refuseNext = false;
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused by the test"));
            return {};
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
            return {};
        }
        QDBusUnixFileDescriptor handed(fds[1]); // keeps a duplicate
        ::close(fds[1]);
        auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [notifier, what](int fd) {
            char byte;
            if (::read(fd, &byte, 1) <= 0) {
                say("released " + what.toUtf8());
                notifier->setEnabled(false);
                ::close(fd);
                notifier->deleteLater();
            }
        });
        return handed;
    }

    QDBusObjectPath GetSessionByPID(uint pid)
    {
        say("session " + QByteArray::number(pid));
        if (refuseSession) {
            refuseSession = false;
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"), QStringLiteral("no session"));
            return {};
        }
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_31"));
    }

public:
    bool refuseSession = false;

signals:
    void PrepareForSleep(bool start);
};

class FakeSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
signals:
    void Lock();
    void Unlock();
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString address = app.arguments().value(1);
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake"));
    FakeManager manager;
    FakeSession session;
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/login1/session/_31"), &session,
                            QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        say("failed");
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&](int) {
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QByteArray command = QByteArray(line).trimmed();
        if (command == "sleep 1" || command == "sleep 0") {
            emit manager.PrepareForSleep(command.endsWith('1'));
            say("slept " + command.right(1));
        } else if (command == "refuse") {
            manager.refuseNext = true;
            say("refusing");
        } else if (command == "lock" || command == "unlock") {
            if (command == "lock")
                emit session.Lock();
            else
                emit session.Unlock();
            say(command + "ed");
        } else if (command.startsWith("lid ") || command.startsWith("lidquiet ")) {
            manager.lidClosedValue = command.endsWith('1');
            QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("PropertiesChanged"));
            const bool quiet = command.startsWith("lidquiet ");
            QVariantMap values;
            if (!quiet)
                values.insert(QStringLiteral("LidClosed"), manager.lidClosedValue);
            changed << QStringLiteral("org.freedesktop.login1.Manager") << values
                    << (quiet ? QStringList{QStringLiteral("LidClosed")} : QStringList{});
            bus.send(changed);
            say("lid " + QByteArray(manager.lidClosedValue ? "closed" : "open"));
        } else if (command == "nosession") {
            manager.refuseSession = true;
            say("no session");
        }
    });
    say("ready");
    return app.exec();
}

#include "main.moc"
