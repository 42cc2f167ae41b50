#include "win32/net/Internet.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>
#include <QTcpSocket>
#include <QUrl>

namespace win32 {

namespace {

constexpr unsigned kRouteUp = 0x0001; // RTF_UP

bool readLines(const QString &path, QList<QByteArray> *lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *lines = f.readAll().split('\n');
    return true;
}

} // namespace

bool InternetCheckConnection(const QString &url, int timeoutMs)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    const int port = u.port(scheme == QLatin1String("https") ? 443 : 80);
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning() << "win32::InternetCheckConnection: not a web address:" << url;
        return false;
    }
    QTcpSocket socket;
    socket.connectToHost(u.host(), quint16(port));
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

bool queryConnectedToInternet(bool *connected)
{
    QList<QByteArray> v4;
    QList<QByteArray> v6;
    const bool haveV4 = readLines(QStringLiteral("/proc/net/route"), &v4);
    const bool haveV6 = readLines(QStringLiteral("/proc/net/ipv6_route"), &v6);
    if (!haveV4 && !haveV6)
        return false;
    bool found = false;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    for (int i = 1; i < v4.size() && !found; ++i) {
        const QList<QByteArray> f = v4.at(i).simplified().split(' ');
        bool ok = false;
        const unsigned flags = f.value(3).toUInt(&ok, 16);
        found = f.size() >= 8 && f.at(0) != "lo" && f.at(1) == "00000000" && f.at(7) == "00000000" && ok
                && (flags & kRouteUp);
    }
    // destination prefix-length source source-length next-hop metric refcnt use flags device
    for (int i = 0; i < v6.size() && !found; ++i) {
        const QList<QByteArray> f = v6.at(i).simplified().split(' ');
        bool ok = false;
        const unsigned flags = f.value(8).toUInt(&ok, 16);
        found = f.size() >= 10 && f.at(9) != "lo" && f.at(0) == QByteArray(32, '0') && f.at(1) == "00" && ok
                && (flags & kRouteUp);
    }
    *connected = found;
    return true;
}

} // namespace win32
