#include "utils/standardpath/StandardPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class StandardPathTest : public ::testing::Test
{
protected:
    void useDataHome(const QString &path) { qputenv("XDG_DATA_HOME", path.toUtf8()); }
    QString dataLocation(const QString &home) const { return home + QLatin1Char('/') + QCoreApplication::applicationName(); }

    QTemporaryDir m_dir;
};

TEST_F(StandardPathTest, DataLocationIsCreatedWithMissingParents)
{
    useDataHome(m_dir.path());
    QString path;
    EXPECT_TRUE(StandardPath::getDataLocationPath(path));
    EXPECT_EQ(path, dataLocation(m_dir.path()));
    EXPECT_TRUE(QDir(path).exists());
    EXPECT_EQ(getDataLocationPath(), path);

    // A fresh account may lack the XDG data folder itself.
    const QString fresh = m_dir.filePath(QStringLiteral("home/.local/share"));
    useDataHome(fresh);
    EXPECT_TRUE(StandardPath::getDataLocationPath(path));
    EXPECT_TRUE(QDir(dataLocation(fresh)).exists());
}

TEST_F(StandardPathTest, UncreatableDataLocationFails)
{
    ASSERT_TRUE(QFile(m_dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
    useDataHome(m_dir.filePath(QStringLiteral("file")));
    QString path;
    EXPECT_FALSE(StandardPath::getDataLocationPath(path));
    EXPECT_FALSE(StandardPath::getDataSubPath(QStringLiteral("dump"), path));
    EXPECT_EQ(StandardPath::getDataSubPath(QStringLiteral("dump")), QString());
}

TEST_F(StandardPathTest, SubPathCreatesEveryMissingLevel)
{
    useDataHome(m_dir.path());
    QString path;
    EXPECT_TRUE(StandardPath::getDataSubPath(QStringLiteral("logs/zip"), path));
    EXPECT_EQ(path, dataLocation(m_dir.path()) + QStringLiteral("/logs/zip"));
    EXPECT_TRUE(QDir(path).exists());
    EXPECT_EQ(StandardPath::getDataSubPath(QStringLiteral("dump")), dataLocation(m_dir.path()) + QStringLiteral("/dump"));
}
