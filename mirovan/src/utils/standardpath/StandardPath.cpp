#include "utils/standardpath/StandardPath.h"

#include <QDir>
#include <QStandardPaths>

bool StandardPath::getDataLocationPath(QString &path)
{
    path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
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

QString getDataLocationPath()
{
    QString path;
    StandardPath::getDataLocationPath(path);
    return path;
}
