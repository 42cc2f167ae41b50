#include "utils/standardpath/AppDataLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The path with symbolic links resolved as far as it exists, so two spellings of one folder
// compare equal even before the folder is made.
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const int cut = existing.lastIndexOf(QLatin1Char('/'));
        if (cut <= 0)
            return QDir::cleanPath(path);
        rest.prepend(existing.mid(cut));
        existing.truncate(cut);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

} // namespace

QString appDataLocation(const QString &appName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || appName.isEmpty())
        return QString();
    QString data = base + QLatin1Char('/') + appName;
    const QString configBase = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!configBase.isEmpty() && resolvedPath(data) == resolvedPath(configBase + QLatin1Char('/') + appName))
        data += QStringLiteral("/data");
    return data;
}
