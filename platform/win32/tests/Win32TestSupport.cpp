#include "Win32TestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace win32test {

QString useTestRuntimeDir()
{
    static QTemporaryDir dir;
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(dir.path() + QStringLiteral("/run")));
    return dir.path() + QStringLiteral("/run");
}

QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QString peerCopy(const QString &programName)
{
    static QTemporaryDir dir;
    const QString target = dir.path() + QLatin1Char('/') + programName;
    if (!QFile::exists(target)) {
        QFile::copy(qortest::binDir() + QStringLiteral("/win32peer"), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return target;
}

std::unique_ptr<QProcess> startPeer(const QString &program, const QStringList &arguments, QByteArray *readyLine)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    if (!process->waitForStarted(10000))
        return process;
    QByteArray line;
    qortest::waitUntil(
        [&] {
            if (process->canReadLine())
                line = process->readLine().trimmed();
            return !line.isEmpty() || process->state() != QProcess::Running;
        },
        10000);
    if (readyLine)
        *readyLine = line;
    return process;
}

} // namespace win32test
