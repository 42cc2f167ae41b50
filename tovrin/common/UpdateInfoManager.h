#pragma once
// The update description "update.json": how the update is offered, the target version, the
// texts per language and the packages with their file commands. One parse per run; the fields
// keep the last parse. Main thread only.
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

struct FileCommandInfo
{
    QString name; // path inside the unzipped package
    QString md5;  // lower case
    QString operation;
    QString base;
    QString dest;
};

struct PackageInfo
{
    QString downloadUrl;
    QString versionRequired;
    QString md5; // lower case
    QList<FileCommandInfo> fileGroup;
};

class UpdateInfoManager
{
public:
    bool parse(const QString &path);

    QString displayContent(const QString &language) const;
    QString content() const { return content_; }
    QString version() const { return version_; }
    bool isForce() const { return force_; }
    bool isSilent() const { return silent_; }
    QString productUrl() const { return productUrl_; }
    PackageInfo *upgradePackage() const { return upgradePackage_.get(); }
    PackageInfo *fullPackage() const { return fullPackage_.get(); }
    PackageInfo *thirdpartyPackage() const { return thirdpartyPackage_.get(); }

private:
    QString content_;
    QString name_;
    QString productUrl_;
    QString version_;
    QMap<QString, QString> displayContents_;
    QString title_;
    bool force_ = false;
    bool silent_ = false;
    std::unique_ptr<PackageInfo> upgradePackage_;
    std::unique_ptr<PackageInfo> fullPackage_;
    std::unique_ptr<PackageInfo> thirdpartyPackage_;
};
