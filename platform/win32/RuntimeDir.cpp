/*
 * Finds or makes the folders where the user's programs meet, and turns object names into paths
 * inside them. Environment values are first resolved to a clean absolute path, then the folder is
 * made and checked before its path is handed out. An empty result from runtimeDir or tempPath
 * means failure, and localSocketPath and privateTempFolder pass it on rather than build a path
 * from it. Nothing is cached, so a folder is checked anew on each call.
 */
#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace win32 {

namespace {

// Makes `path` (and missing parents) and insists that the last part is the user's own
// private folder: another user's folder or a symbolic link in /tmp must not be trusted.
bool ensurePrivateDir(const QString &path, const char *caller)
{
    const QByteArray native = QFile::encodeName(path);
    // Parents are made only after ENOENT. Other failures, an existing folder among them, are left
    // for the check below to judge.
    if (::mkdir(native.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::mkdir(native.constData(), 0700);
    }
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link fails S_ISDIR even when it points at a
    // folder of the user.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qCritical() << caller << "not a private folder of this user:" << path;
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        qCritical() << caller << "cannot restrict" << path << std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

QString runtimeDirPath(const QString &qorRuntimeDir, const QString &xdgRuntimeDir)
{
    QString dir = qorRuntimeDir;
    if (dir.isEmpty())
        dir = xdgRuntimeDir.isEmpty() ? QStringLiteral("/tmp/qor-%1").arg(::getuid()) : xdgRuntimeDir + QStringLiteral("/qor");
    // cleanPath drops a final slash, which would make the lstat in ensurePrivateDir follow a
    // symbolic link instead of seeing it.
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString runtimeDir()
{
    const QString dir = runtimeDirPath(qEnvironmentVariable("QOR_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    return ensurePrivateDir(dir, "win32::runtimeDir:") ? dir : QString();
}

QString tempPath()
{
    // $TMPDIR is the user's choice: used when it is the user's own folder that nobody else may
    // write to, never changed; a shared one (such as /tmp itself) is passed over.
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (!tmpdir.isEmpty()) {
        const QString dir = QDir::cleanPath(QDir(tmpdir).absolutePath());
        const QByteArray native = QFile::encodeName(dir);
        ::mkdir(native.constData(), 0700);
        struct stat st {};
        // 022 is the write permission of group and others: 0755 passes, 0777 does not. The
        // fallback below is stricter, as its mode is forced to 0700.
        if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 022) == 0)
            return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        qWarning() << "win32::tempPath: TMPDIR is no private folder of this user:" << dir;
    }
    const QString fallback = QStringLiteral("/tmp/qor-%1").arg(::getuid());
    return ensurePrivateDir(fallback, "win32::tempPath:") ? fallback + QLatin1Char('/') : QString();
}

QString privateTempFolder(const QString &name)
{
    const QString temp = tempPath();
    if (temp.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
        qWarning() << "win32::privateTempFolder: no folder for" << name;
        return QString();
    }
    const QString folder = temp + name;
    return ensurePrivateDir(folder, "win32::privateTempFolder:") ? folder : QString();
}

// Works on UTF-8 bytes: "a/b" becomes "a%2Fb". The percent sign is escaped as well, to %25, so a
// name that already contains "%2F" does not end up as the same file.
QString objectFileName(const QString &name)
{
    QString out;
    for (const char c : name.toUtf8()) {
        // Where char is signed, a byte from 0x80 up would be negative and give more than two hex
        // digits.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_'
            || u == '.')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    // "." and ".." are folder names, not object names.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return out.isEmpty() ? QStringLiteral("%00") : out;
}

QString localSocketPath(const QString &name)
{
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return QString();
    const QString path = dir + QLatin1Char('/') + objectFileName(name);
    // sun_path also has to hold the closing zero byte, hence >= and not >. A path that is too long
    // is logged but still returned.
    if (QFile::encodeName(path).size() >= static_cast<int>(sizeof(sockaddr_un::sun_path)))
        qWarning() << "win32::localSocketPath: path too long for a local socket:" << path;
    return path;
}

} // namespace win32
