#include "ArchiveCheck.h"

#include <JlCompress.h>
#include <quazip.h>
#include <quazipfileinfo.h>

#include <QDebug>

namespace vantor {

namespace {

bool isSoundEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString firstBadEntry(const QString &archive, bool *readable)
{
    QuaZip zip(archive);
    *readable = zip.open(QuaZip::mdUnzip);
    if (!*readable)
        return QString();
    const QList<QuaZipFileInfo64> entries = zip.getFileInfoList64();
    *readable = zip.getZipError() == 0;
    zip.close();
    for (const QuaZipFileInfo64 &entry : entries) {
        if (!isSoundEntryName(entry.name) || entry.isSymbolicLink())
            return entry.name.isEmpty() ? QStringLiteral("(empty name)") : entry.name;
    }
    return QString();
}

Unpack unpackChecked(const QString &archive, const QString &folder, QStringList *files)
{
    bool readable = false;
    const QString bad = firstBadEntry(archive, &readable);
    if (!readable || !bad.isEmpty()) {
        qDebug().noquote() << QStringLiteral("archive refused:") + archive << QStringLiteral("entry:") + bad;
        return Unpack::Bad;
    }
    const QStringList written = JlCompress::extractDir(archive, folder);
    if (files)
        *files = written;
    return written.isEmpty() ? Unpack::Failed : Unpack::Done;
}

} // namespace vantor
