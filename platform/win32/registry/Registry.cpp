#include "win32/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32 {

namespace {

QString canonicalRoot(const QString &root)
{
    const QString upper = root.toUpper();
    if (upper == QLatin1String("HKLM"))
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    if (upper == QLatin1String("HKCU"))
        return QStringLiteral("HKEY_CURRENT_USER");
    if (upper == QLatin1String("HKCR"))
        return QStringLiteral("HKEY_CLASSES_ROOT");
    if (upper == QLatin1String("HKU"))
        return QStringLiteral("HKEY_USERS");
    return upper;
}

bool isRootName(const QString &root)
{
    return root.startsWith(QLatin1String("HKEY_")) && root.size() > 5 &&
           std::all_of(root.cbegin(), root.cend(), [](QChar c) { return c == QLatin1Char('_') || c.isLetter(); });
}

bool splitKey(const QString &key, QString *root, QString *subKey)
{
    const int cut = key.indexOf(QLatin1Char('\\'));
    *root = canonicalRoot(cut < 0 ? key : key.left(cut));
    *subKey = cut < 0 ? QString() : key.mid(cut + 1);
    return isRootName(*root);
}

bool isSectionLine(const QString &line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

} // namespace

QString registryRootFile(const QString &root)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qor/registry/") + canonicalRoot(root) + QStringLiteral(".ini");
}

bool RegQueryValue(const QString &key, const QString &name, QString &value)
{
    QString root, subKey;
    // The root becomes a file name: only the fixed root names are accepted.
    if (!splitKey(key, &root, &subKey))
        return false;

    QFile file(registryRootFile(root));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inKey = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (isSectionLine(line)) {
            inKey = line.mid(1, line.size() - 2).trimmed().compare(subKey, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inKey && eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            value = line.mid(eq + 1).trimmed();
            return true;
        }
    }
    return false;
}

bool RegSetValue(const QString &key, const QString &name, const QString &value)
{
    QString root, subKey;
    if (!splitKey(key, &root, &subKey) || name.trimmed().isEmpty() || name.contains(QLatin1Char('='))
        || (name + value + subKey).contains(QLatin1Char('\n')) || (name + value + subKey).contains(QLatin1Char('\r'))
        || subKey.contains(QLatin1Char(']')))
        return false;
    const QString path = registryRootFile(root);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // One writer at a time: the read, change and rename happen under the lock of a file beside it.
    const int lockFd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    ::flock(lockFd, LOCK_EX);

    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        for (QByteArray raw : in.readAll().split('\n')) {
            if (raw.endsWith('\r'))
                raw.chop(1);
            lines.append(QString::fromUtf8(raw));
        }
        in.close();
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QString entry = name.trimmed() + QLatin1Char('=') + value;
    int sectionAt = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString line = lines.at(i).trimmed();
        if (isSectionLine(line)) {
            if (sectionAt >= 0)
                break;
            if (line.mid(1, line.size() - 2).trimmed().compare(subKey, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!line.isEmpty())
            insertAt = i;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done && sectionAt >= 0) {
        lines.insert(insertAt + 1, entry);
    } else if (!done) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + subKey + QLatin1Char(']'));
        lines.append(entry);
    }

    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        ok = out.commit(); // flushed to disk, then renamed over the old file
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

} // namespace win32
