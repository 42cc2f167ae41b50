#include "win32/net/DnsSwitch.h"

#include <QDebug>
#include <QDir>
#include <QProcess>

namespace win32 {

namespace {

constexpr DWORD ERROR_GEN_FAILURE = 31;

// One pass over the argument, so a value that itself holds "%1" or "%2" stays as it is.
QString substitute(const QString &argument, const QString &first, const QString &second)
{
    QString out;
    for (int i = 0; i < argument.size(); ++i) {
        if (argument.at(i) == QLatin1Char('%') && i + 1 < argument.size()) {
            const QChar next = argument.at(i + 1);
            if (next == QLatin1Char('1') || next == QLatin1Char('2')) {
                out += next == QLatin1Char('1') ? first : second;
                ++i;
                continue;
            }
        }
        out += argument.at(i);
    }
    return out;
}

} // namespace

QStringList dnsSwitchCommandLine(const QString &commandTemplate, const QString &interfaceName, const QString &server)
{
    const QStringList parts = QProcess::splitCommand(commandTemplate);
    if (parts.isEmpty() || !QDir::isAbsolutePath(parts.first()))
        return QStringList();
    QStringList line;
    line.append(parts.first());
    for (int i = 1; i < parts.size(); ++i)
        line.append(substitute(parts.at(i), interfaceName, server));
    return line;
}

DWORD runDnsSwitchCommand(const QString &commandTemplate, const QString &interfaceName, const QString &server,
                          int timeoutMs)
{
    QStringList line = dnsSwitchCommandLine(commandTemplate, interfaceName, server);
    if (line.isEmpty()) {
        qWarning() << "win32::runDnsSwitchCommand: the command needs a program by absolute path:" << commandTemplate;
        return ERROR_INVALID_PARAMETER;
    }
    const QString program = line.takeFirst();
    qDebug() << "win32::runDnsSwitchCommand: runas: started with the user's own rights:" << program << line;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, line, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        qWarning() << "win32::runDnsSwitchCommand: did not start:" << process.errorString();
        return ERROR_GEN_FAILURE;
    }
    if (!process.waitForFinished(timeoutMs)) {
        qWarning() << "win32::runDnsSwitchCommand: no end within" << timeoutMs << "ms, killed";
        process.kill();
        process.waitForFinished(1000);
        return ERROR_TIMEOUT;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "win32::runDnsSwitchCommand: failed with exit code" << process.exitCode();
        return ERROR_GEN_FAILURE;
    }
    return ERROR_SUCCESS;
}

} // namespace win32
