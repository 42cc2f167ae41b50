#include "common/WinHelpers.h"

#include "win32/msg/Messages.h"
#include "win32/process/Process.h"
#include "win32/sysinfo/FileVersion.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace {
// Window messages here are only sent with a time-out; 30 s outlasts any answer of a live client
// and keeps a hung one from holding the updater for ever.
constexpr UINT kSendTimeoutMs = 30000;
}

bool deleteFileOrDelay(const QString &path)
{
    // A file in use can be removed here at once, so nothing waits for a restart.
    return QFile::remove(path) || !QFile::exists(path);
}

bool sendCopyData(const QString &hwnd, unsigned dataKind, const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    const COPYDATASTRUCT data{dataKind, DWORD(bytes.size()), bytes.data()};
    DWORD_PTR answer = 0;
    const DWORD error = win32::SendMessageTimeout(HWND(hwnd.toLong()), WM_COPYDATA, 0, data, SMTO_NORMAL,
                                                  kSendTimeoutMs, &answer);
    // A notice nobody took (no such window, no answer in time) is not reported as delivered.
    return error == ERROR_SUCCESS && LRESULT(answer) >= 0;
}

qint64 findProcessIdByName(const QString &exeName)
{
    return win32::isProcessRunning(exeName);
}

QString getFileVersion(const QString &path)
{
    bool hasResource = false;
    const QString version = win32::fileVersion(path, &hasResource);
    if (!hasResource)
        qCritical() << QStringLiteral("getfileversion failed, filepath:%1").arg(path);
    else if (version.isEmpty())
        qCritical() << QStringLiteral("verqueryvalue failed, filepath:%1").arg(path);
    return version;
}

QString getOsVersion()
{
    struct utsname name {};
    if (::uname(&name) != 0)
        return QStringLiteral("0.0.0");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(QString::fromLatin1(name.release));
    if (!m.hasMatch())
        return QStringLiteral("0.0.0");
    return QStringLiteral("%1.%2.%3").arg(m.captured(1), m.captured(2), m.captured(3).isEmpty() ? QStringLiteral("0") : m.captured(3));
}
