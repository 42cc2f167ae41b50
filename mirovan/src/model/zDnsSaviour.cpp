#include "model/zDnsSaviour.h"

#include "ClientContext.h"
#include "utils/uisettings/UISettings.h"
#include "win32/net/DnsQuery.h"
#include "win32/net/DnsSwitch.h"
#include "win32/net/HostLookup.h"

#include <QApplication>
#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>

namespace {

// Defaults of the build, each a setting: the business API host and the whiteboard API host of
// the system's own servers, two well-known public web sites, and a public resolver.
const char kDefaultOwnHosts[] = "api.lumivo.example,wb.lumivo.example";
const char kDefaultProbeHosts[] = "www.baidu.com,www.qq.com";
const char kDefaultDnsServer[] = "223.5.5.5";

constexpr int kLookupTimeoutMs = 3000;
constexpr int kMinServerTimeoutMs = 500;
constexpr int kSwitchTimeoutMs = 60000;

QString setting(const char *key, const char *fallback = "")
{
    const ClientContext *context = ClientContext::instance();
    const QString value = context ? context->getConfigValue(QString::fromLatin1(key)).trimmed() : QString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QStringList hostList(const char *key, const char *fallback)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return setting(key, fallback).split(separators, Qt::SkipEmptyParts);
}

QMessageBox::StandardButton standardWarningBox(const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    const QString platform = QGuiApplication::platformName();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal")) {
        qWarning().noquote() << "zDnsSaviour: no one to answer a warning box, not shown:" << text;
        return QMessageBox::NoButton;
    }
    return QMessageBox::warning(nullptr, QString(), text, buttons, defaultButton);
}

bool selects(const zDnsSaviour::InterfaceFacts &facts, const zDnsSaviour::InterfaceFacts::Address &address)
{
    const QNetworkInterface::InterfaceFlags required = QNetworkInterface::IsUp | QNetworkInterface::IsRunning
                                                       | QNetworkInterface::CanBroadcast
                                                       | QNetworkInterface::CanMulticast;
    return facts.valid && !address.broadcast.isEmpty() && !address.netmask.isEmpty() && !address.ip.isEmpty()
           && (facts.flags & required) == required && !(facts.flags & QNetworkInterface::IsLoopBack);
}

} // namespace

zDnsSaviour *zDnsSaviour::instance()
{
    static zDnsSaviour *saviour = new zDnsSaviour();
    return saviour;
}

zDnsSaviour::zDnsSaviour() : warningBox(standardWarningBox), interfaceLister(systemInterfaces)
{
}

QList<zDnsSaviour::InterfaceFacts> zDnsSaviour::systemInterfaces()
{
    QList<InterfaceFacts> list;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        InterfaceFacts facts;
        facts.hardwareAddress = interface.hardwareAddress();
        facts.humanReadableName = interface.humanReadableName();
        facts.name = interface.name();
        facts.valid = interface.isValid();
        facts.flags = interface.flags();
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            facts.addresses.append({entry.broadcast().toString(), entry.netmask().toString(), entry.ip().toString()});
        list.append(facts);
    }
    return list;
}

bool zDnsSaviour::checkAndRescue()
{
    if (resolved)
        return true;
    const CHECK_HOST_RET result = _checkHosts();
    if (result == CHECK_HOST_OK) {
        resolved = true;
        return true;
    }
    if (result == CHECK_HOST_NO_NETWORK) {
        warningBox(UISettings::instance()->getString(QStringLiteral("checkIpOfBaiduFailed")), QMessageBox::Ok,
                   QMessageBox::NoButton);
        resolved = false;
        return false;
    }
    const QMessageBox::StandardButton answer =
        warningBox(UISettings::instance()->getString(QStringLiteral("checkIpOfOurServerFailed")),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return false;
    _setStaticDnsServer(); // returns once the switch has ended, so the second check sees it
    resolved = _checkHosts() == CHECK_HOST_OK;
    return resolved;
}

QList<QHostAddress> zDnsSaviour::lookup(const QString &host) const
{
    const QVector<win32::DnsServerAddress> servers = win32::parseDnsServerList(setting("dnsCheckServers"));
    if (servers.isEmpty())
        return win32::lookupHostWithin(host, kLookupTimeoutMs);
    const int perServer = qMax(kMinServerTimeoutMs, kLookupTimeoutMs / int(servers.size()));
    return win32::lookupHostVia(host, servers, perServer);
}

bool zDnsSaviour::resolvesAll(const QStringList &hosts) const
{
    for (const QString &host : hosts) {
        const QList<QHostAddress> addresses = lookup(host);
        if (addresses.isEmpty())
            return false;
        for (const QHostAddress &address : addresses)
            qDebug().noquote() << "address " + address.toString() + " of " + host + "\n";
    }
    return true;
}

bool zDnsSaviour::resolvesAny(const QStringList &hosts) const
{
    for (const QString &host : hosts) {
        if (!lookup(host).isEmpty())
            return true;
    }
    return false;
}

zDnsSaviour::CHECK_HOST_RET zDnsSaviour::_checkHosts()
{
    const bool ownResolved = resolvesAll(hostList("dnsCheckOwnHosts", kDefaultOwnHosts));
    // Asked also when the own names resolved, as the system does.
    const bool probeResolved = resolvesAny(hostList("dnsCheckProbeHosts", kDefaultProbeHosts));
    if (ownResolved)
        return CHECK_HOST_OK;
    return probeResolved ? CHECK_HOST_OWN_FAILED : CHECK_HOST_NO_NETWORK;
}

QString zDnsSaviour::_getCurrentNetworkInterfaceName()
{
    if (!interfaceName.isEmpty())
        return interfaceName;
    for (const InterfaceFacts &facts : interfaceLister()) {
        qDebug().noquote() << "network interface : " + facts.hardwareAddress + " " + facts.humanReadableName + " "
                                  + facts.name + " " + QString::number(facts.valid) + " "
                                  + QString::number(int(facts.flags)) + "\n";
        for (const InterfaceFacts::Address &address : facts.addresses) {
            qDebug().noquote() << "network address : " + address.broadcast + " " + address.netmask + " " + address.ip
                                      + "\n";
            if (selects(facts, address)) {
                interfaceName = facts.humanReadableName;
                return interfaceName;
            }
        }
        qDebug().noquote() << "\n\n";
    }
    qWarning() << "to get valid network interface name failed.";
    return QString();
}

int zDnsSaviour::_setStaticDnsServer()
{
    const QString name = _getCurrentNetworkInterfaceName();
    if (name.isEmpty())
        return 1;
    const QString server = setting("dnsSwitchServer", kDefaultDnsServer);
    const QString command = setting("dnsSwitchCommand");
    qDebug().noquote() << "zDnsSaviour::_setStaticDnsServer: "
                              + QStringLiteral("interface ip set dns \"%1\" static %2").arg(name, server);
    if (command.isEmpty()) {
        qWarning() << "zDnsSaviour::_setStaticDnsServer: no name-server switch command is configured, nothing changed";
        return 1;
    }
    // Waited for rather than only started: a check made at once would nearly always still meet the
    // old name server and report the switch as failed.
    return win32::runDnsSwitchCommand(command, name, server, kSwitchTimeoutMs) == ERROR_SUCCESS ? 0 : 1;
}
