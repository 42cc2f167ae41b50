#include "win32/net/Ping.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStandardPaths>

namespace win32 {

namespace {

constexpr int kMaxPacketSize = 65500; // the Windows limit of "-l"

bool isPlainHost(const QString &host)
{
    // Letters, digits, dots, dashes and underscores, or an IPv6 address; never an option.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.:-]{0,252}$"));
    return plain.match(host).hasMatch();
}

} // namespace

QString pingProgramPath()
{
    static const QStringList systemFolders = {QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                              QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    return QStandardPaths::findExecutable(QStringLiteral("ping"), systemFolders);
}

QStringList pingArguments(const QString &host, int count, int packetSize)
{
    if (!isPlainHost(host) || count < 1 || packetSize < 0 || packetSize > kMaxPacketSize) {
        qWarning() << "win32::pingArguments: refused: host" << host << "count" << count << "size" << packetSize;
        return QStringList();
    }
    return {QStringLiteral("-c"), QString::number(count), QStringLiteral("-s"), QString::number(packetSize), host};
}

} // namespace win32
