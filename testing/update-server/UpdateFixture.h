#pragma once
// Builds what an update service hands out: package archives zipped from folder trees with the
// zip kit, and update descriptions listing their files with their MD5s.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace qortest {

struct UpdateFixture
{
    // Every file below `folder`, entries named by their paths relative to it.
    static bool zipTree(const QString &folder, const QString &zipPath);
    static QString md5Of(const QString &path);
    static QString md5OfBytes(const QByteArray &bytes);

    // One item per file below `folder`: name (relative), md5, dest "${product_dir}" plus the
    // file's folder; "operation" and "base" when `operation` is given.
    static QJsonArray fileGroup(const QString &folder, const QString &operation = QString());

    // A package object; versionRequired is left out when empty.
    static QJsonObject package(const QString &url, const QString &md5, const QJsonArray &group,
                               const QString &versionRequired = QString());

    // A whole description around the packages ("upgrade_package" and "thirdparty_package" only
    // when given).
    static QByteArray description(const QString &version, const QJsonObject &fullPackage,
                                  const QJsonObject &upgradePackage = QJsonObject(),
                                  const QJsonObject &thirdpartyPackage = QJsonObject(), bool force = false);
};

} // namespace qortest
