#include "UpdateFixture.h"

#include "kits/zipkit/ZipKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

namespace qortest {

namespace {

QStringList filesBelow(const QString &folder)
{
    QStringList relative;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        relative.append(QDir(folder).relativeFilePath(it.next()));
    relative.sort();
    return relative;
}

} // namespace

bool UpdateFixture::zipTree(const QString &folder, const QString &zipPath)
{
    zipkit::HZIP hz = zipkit::CreateZip(zipPath);
    if (!hz)
        return false;
    bool ok = true;
    for (const QString &name : filesBelow(folder))
        ok = zipkit::ZipAdd(hz, name, QDir(folder).absoluteFilePath(name)) == zipkit::ZR_OK && ok;
    return zipkit::CloseZip(hz) == zipkit::ZR_OK && ok;
}

QString UpdateFixture::md5OfBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString UpdateFixture::md5Of(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? md5OfBytes(f.readAll()) : QString();
}

QJsonArray UpdateFixture::fileGroup(const QString &folder, const QString &operation)
{
    QJsonArray group;
    for (const QString &name : filesBelow(folder)) {
        QJsonObject item;
        item.insert(QStringLiteral("name"), name);
        item.insert(QStringLiteral("md5"), md5Of(QDir(folder).absoluteFilePath(name)));
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        item.insert(QStringLiteral("dest"), QStringLiteral("${product_dir}") + (slash < 0 ? QString() : QLatin1Char('/') + name.left(slash)));
        if (!operation.isNull()) {
            item.insert(QStringLiteral("operation"), operation);
            item.insert(QStringLiteral("base"), QString());
        }
        group.append(item);
    }
    return group;
}

QJsonObject UpdateFixture::package(const QString &url, const QString &md5, const QJsonArray &group,
                                   const QString &versionRequired)
{
    QJsonObject p;
    p.insert(QStringLiteral("download_url"), url);
    p.insert(QStringLiteral("md5"), md5);
    p.insert(QStringLiteral("file_group"), group);
    if (!versionRequired.isEmpty())
        p.insert(QStringLiteral("version_required"), versionRequired);
    return p;
}

QByteArray UpdateFixture::description(const QString &version, const QJsonObject &fullPackage,
                                      const QJsonObject &upgradePackage, const QJsonObject &thirdpartyPackage,
                                      bool force)
{
    QJsonObject packages;
    packages.insert(QStringLiteral("full_package"), fullPackage);
    if (!upgradePackage.isEmpty())
        packages.insert(QStringLiteral("upgrade_package"), upgradePackage);
    if (!thirdpartyPackage.isEmpty())
        packages.insert(QStringLiteral("thirdparty_package"), thirdpartyPackage);
    QJsonObject content;
    content.insert(QStringLiteral("cn"), QStringLiteral("新版本 %1").arg(version));
    content.insert(QStringLiteral("en"), QStringLiteral("New version %1").arg(version));
    QJsonObject config;
    config.insert(QStringLiteral("name"), QStringLiteral("mirovan"));
    config.insert(QStringLiteral("title"), QStringLiteral("update"));
    config.insert(QStringLiteral("version"), version);
    config.insert(QStringLiteral("content"), content);
    config.insert(QStringLiteral("package"), packages);
    QJsonObject strategy;
    strategy.insert(QStringLiteral("force"), force);
    strategy.insert(QStringLiteral("silent"), false);
    QJsonObject top;
    top.insert(QStringLiteral("strategy"), strategy);
    top.insert(QStringLiteral("config"), config);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

} // namespace qortest
