#include "common/UpdateInfoManager.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

bool hasAll(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        if (!o.contains(QLatin1String(k)))
            return false;
    }
    return true;
}

// The package record of one kind; false with the logged line when its keys are incomplete.
// Items read before a bad one stay in the list.
bool readPackage(const QJsonObject &p, bool withVersion, bool withOperation, PackageInfo *info,
                 const QString &packageError, const QString &groupError)
{
    if (!hasAll(p, {"download_url", "md5", "file_group"}) || (withVersion && !p.contains(QLatin1String("version_required")))) {
        qCritical() << packageError;
        return false;
    }
    info->downloadUrl = text(p, "download_url");
    info->md5 = text(p, "md5").toLower();
    if (withVersion)
        info->versionRequired = text(p, "version_required");
    const QJsonArray group = p.value(QLatin1String("file_group")).toArray();
    for (const QJsonValue &v : group) {
        const QJsonObject item = v.toObject();
        if (!hasAll(item, {"name", "md5", "dest"}) || (withOperation && !hasAll(item, {"operation", "base"}))) {
            qCritical() << groupError;
            return false;
        }
        FileCommandInfo command;
        command.name = text(item, "name");
        command.md5 = text(item, "md5").toLower();
        command.dest = text(item, "dest");
        if (withOperation) {
            command.operation = text(item, "operation");
            command.base = text(item, "base");
        }
        info->fileGroup.append(command);
    }
    return true;
}

} // namespace

bool UpdateInfoManager::parse(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        qCritical() << QStringLiteral("update config path is invalid");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << QStringLiteral("open config file failed");
        return false;
    }
    const QByteArray bytes = file.readAll();
    content_ = QString::fromUtf8(bytes);
    // The reply is the service's text: every line below carries it cut and escaped.
    const QString logged = loggedMessage(content_);
    qInfo() << QStringLiteral("updateinfo config, content:%1").arg(logged);
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical() << QStringLiteral("parse json config failed, error:%1").arg(error.errorString());
        return false;
    }
    if (!doc.isObject()) {
        qCritical() << QStringLiteral("config is not json object, content:%1").arg(logged);
        return false;
    }
    const QJsonObject top = doc.object();
    if (!hasAll(top, {"strategy", "config"})) {
        qCritical() << QStringLiteral("doc is invalid, content:%1").arg(logged);
        return false;
    }
    const QJsonObject strategy = top.value(QLatin1String("strategy")).toObject();
    if (!strategy.contains(QLatin1String("force"))) {
        qCritical() << QStringLiteral("strategy is invalid, content:%1").arg(logged);
        return false;
    }
    force_ = strategy.value(QLatin1String("force")).toBool();
    silent_ = strategy.value(QLatin1String("silent")).toBool();

    const QJsonObject config = top.value(QLatin1String("config")).toObject();
    if (!hasAll(config, {"name", "version", "content", "title", "package"})) {
        qCritical() << QStringLiteral("config is invalid, content:%1").arg(logged);
        return false;
    }
    if (config.contains(QLatin1String("product_url")))
        productUrl_ = text(config, "product_url");
    name_ = text(config, "name");
    version_ = text(config, "version");
    title_ = text(config, "title");

    const QJsonObject contents = config.value(QLatin1String("content")).toObject();
    if (!hasAll(contents, {"en", "cn"})) {
        qCritical() << QStringLiteral("display content is invalid, content:%1").arg(logged);
        return false;
    }
    displayContents_.insert(QStringLiteral("cn"), text(contents, "cn"));
    displayContents_.insert(QStringLiteral("en"), text(contents, "en"));

    const QJsonObject packages = config.value(QLatin1String("package")).toObject();
    if (packages.contains(QLatin1String("upgrade_package"))) {
        upgradePackage_ = std::make_unique<PackageInfo>();
        if (!readPackage(packages.value(QLatin1String("upgrade_package")).toObject(), true, true,
                         upgradePackage_.get(),
                         QStringLiteral("config upgradepackage is invalid, content:%1").arg(logged),
                         QStringLiteral("config upgradepackage file group is invalid, content:%1").arg(logged)))
            return false;
    }
    if (!packages.contains(QLatin1String("full_package"))) {
        qCritical() << QStringLiteral("config doesn't have fullpackage, content:%1").arg(logged);
        return false;
    }
    fullPackage_ = std::make_unique<PackageInfo>();
    if (!readPackage(packages.value(QLatin1String("full_package")).toObject(), false, false, fullPackage_.get(),
                     QStringLiteral("config fullpackage is invalid, content:%1").arg(logged),
                     QStringLiteral("config fullpackage file group is invalid, content:%1").arg(logged)))
        return false;
    if (packages.contains(QLatin1String("thirdparty_package"))) {
        thirdpartyPackage_ = std::make_unique<PackageInfo>();
        if (!readPackage(packages.value(QLatin1String("thirdparty_package")).toObject(), true, false,
                         thirdpartyPackage_.get(),
                         QStringLiteral("config thirdparty package is invalid, content:%1").arg(logged),
                         QStringLiteral("config thirdparty file group is invalid, content:%1").arg(logged)))
            return false;
    }
    return true;
}

QString UpdateInfoManager::displayContent(const QString &language) const
{
    const auto it = displayContents_.constFind(language);
    if (it == displayContents_.constEnd()) {
        qCritical() << QStringLiteral("updateinfo manager display content language is invalid, language:%1")
                           .arg(loggedMessage(language));
        return QString();
    }
    return it.value();
}
