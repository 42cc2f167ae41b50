#pragma once
// A private world for the uploader's code: data, runtime and temporary folders below one
// temporary folder, its waits shortened and its beacons refused on this machine.
#include "BusinessServer.h"
#include "LocalPosts.h"
#include "ObjectStorage.h"
#include "TestSupport.h"
#include "kits/zipkit/ZipKit.h"
#include "report/ReportModule.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class KestrunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"data", "config", "run", "tmp"})
            QDir().mkpath(root.filePath(QLatin1String(name)));
        qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("QOR_RUNTIME_DIR", root.filePath("run").toUtf8());
        qputenv("TMPDIR", root.filePath("tmp").toUtf8());
        QFile::setPermissions(root.filePath("tmp"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("QOR_KESTRUN_TIME_SCALE", "1000");
        // In place of the built-in report host, which would be looked up off this machine.
        kestrun::ReportManager::instance()->setReportUrl(QString::fromLatin1(qortest::kLocalReportUrl));
    }

    // The master's data folder, with the sub-folders named.
    QString masterDir(const QStringList &subFolders = {})
    {
        const QString dir = root.filePath("data/" + masterName);
        for (const QString &sub : subFolders)
            QDir().mkpath(dir + QLatin1Char('/') + sub);
        QDir().mkpath(dir);
        return dir;
    }

    QTemporaryDir root;
    QString masterName = QStringLiteral("mirovan");
};

// Credentials the store issues, as the business server hands them to the uploader.
inline qortest::BusinessServer::StsGrant stsGrant(qortest::ObjectStorage &store, int validSeconds)
{
    const qortest::ObjectStorage::Credentials c = store.issue(QDateTime::currentDateTimeUtc().addSecs(validSeconds));
    qortest::BusinessServer::StsGrant g;
    g.keyId = c.bareId();
    g.keySecret = c.accessKeySecret;
    g.securityToken = c.securityToken;
    g.expiration = c.expiration.toString(Qt::ISODate);
    g.bucket = store.bucket();
    g.ossServer = store.endpoint();
    return g;
}

// The entries of zip bytes by name, each unpacked below `scratch`; empty when no archive.
inline QHash<QString, QByteArray> unzipAll(const QByteArray &zipBytes, const QString &scratch)
{
    QHash<QString, QByteArray> entries;
    QDir().mkpath(scratch);
    const QString path = scratch + QStringLiteral("/archive.zip");
    qortest::writeFile(path, zipBytes);
    zipkit::HZIP zip = zipkit::OpenZip(path);
    if (!zip)
        return entries;
    zipkit::ZIPENTRY all;
    zipkit::GetZipItem(zip, -1, &all);
    for (int i = 0; i < all.index; ++i) {
        zipkit::ZIPENTRY e;
        zipkit::GetZipItem(zip, i, &e);
        const QString out = scratch + QStringLiteral("/entry_") + QString::number(i);
        if (zipkit::UnzipItem(zip, i, out) == zipkit::ZR_OK)
            entries.insert(e.name, qortest::readFile(out));
    }
    zipkit::CloseZip(zip);
    return entries;
}
