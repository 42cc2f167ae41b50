#include "win32/registry/Registry.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>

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

} // namespace

QString registryRootFile(const QString &root)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qor/registry/") + canonicalRoot(root) + QStringLiteral(".ini");
}

bool RegQueryValue(const QString &key, const QString &name, QString &value)
{
    const int cut = key.indexOf(QLatin1Char('\\'));
    const QString root = canonicalRoot(cut < 0 ? key : key.left(cut));
    // The root becomes a file name: only the fixed root names are accepted.
    if (!isRootName(root))
        return false;
    const QString subKey = cut < 0 ? QString() : key.mid(cut + 1);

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
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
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

} // namespace win32
