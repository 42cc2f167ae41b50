#include "utils/standardpath/StandardPath.h"

#include "utils/standardpath/AppDataLocation.h"
#include "utils/utility/Utility.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString dataLocation()
{
    return appDataLocation(QCoreApplication::applicationName());
}

// One folder level, private to this user. The temporary location is shared between users, so a
// name that is taken by someone else, or is a link, is refused instead of used.
bool makePrivateFolder(const QString &path)
{
    // Without a trailing "/", which would make lstat follow a link.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qWarning() << "StandardPath::getTempAppPath: not this user's folder:" << path;
        return false;
    }
    return (st.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

} // namespace

bool StandardPath::getDataLocationPath(QString &path)
{
    path = dataLocation();
    // Without a home folder there is no data location (an empty path would mean the working folder).
    if (path.isEmpty())
        return false;
    // All missing levels are made: on a fresh account even the XDG data folder may not exist yet.
    return QDir(path).exists() || QDir().mkpath(path);
}

bool StandardPath::getDataSubPath(const QString &name, QString &path)
{
    QString base;
    if (!getDataLocationPath(base))
        return false;
    path = base + QLatin1Char('/') + name;
    return QDir(path).exists() || QDir().mkpath(path);
}

QString StandardPath::getDataSubPath(const QString &name)
{
    QString path;
    return getDataSubPath(name, path) ? path : QString();
}

bool StandardPath::getTempAppPath(QString &path)
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString folder = temp + QLatin1Char('/') + getApplicationName() + QLatin1Char('/');
    if (temp.isEmpty() || !makePrivateFolder(folder)) {
        path.clear();
        return false;
    }
    path = folder;
    return true;
}

bool StandardPath::getCachedPicturePath(QString &path)
{
    QString folder;
    if (!getTempAppPath(folder))
        return false;
    path = folder + QStringLiteral("picture/");
    if (QFileInfo(path).isDir())
        return true;
    if (QDir().mkdir(path))
        return true;
    qWarning().noquote() << QStringLiteral("create folder failed ") + path;
    // Whatever holds the name (a stale file) goes, then one more try.
    QFile::remove(QDir::cleanPath(path));
    if (!QDir().mkdir(path)) {
        path.clear();
        return false;
    }
    return true;
}

bool StandardPath::isDesktopAvailable(QString &path)
{
    path = getDesktopPath() + QLatin1Char('/');
    return QFileInfo(path).isDir();
}

QString StandardPath::getDesktopPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString getDataLocationPath()
{
    QString path;
    StandardPath::getDataLocationPath(path);
    return path;
}
