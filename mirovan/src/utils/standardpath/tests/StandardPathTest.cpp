#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class StandardPathTest : public ::testing::Test
{
protected:
    void useDataHome(const QString &path) { qputenv("XDG_DATA_HOME", path.toUtf8()); }
    void useConfigHome(const QString &path) { qputenv("XDG_CONFIG_HOME", path.toUtf8()); }
    void useTemp(const QString &path) { qputenv("TMPDIR", path.toUtf8()); }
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

// The start-up clean-up deletes the configuration location's "dump"; the dumps of the last crash
// lie in the data location's "dump" and wait there for the uploader.
TEST_F(StandardPathTest, CrashDumpsSurviveTheConfigurationCleanUp)
{
    struct Case
    {
        const char *name;
        QString dataHome;
        QString configHome;
    };
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    const QString link = m_dir.filePath(QStringLiteral("link"));
    QDir().mkpath(shared);
    ASSERT_TRUE(QFile::link(shared, link));
    const QVector<Case> cases = {
        {"XDG defaults: separate folders", m_dir.filePath(QStringLiteral("share")), m_dir.filePath(QStringLiteral("config"))},
        {"one folder for data and configuration", shared, shared},
        {"the same folder through a link", link, shared},
        {"the same folder spelt differently", shared + QStringLiteral("/../shared/"), shared},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useDataHome(c.dataHome);
        useConfigHome(c.configHome);
        const QString dumps = StandardPath::getDataSubPath(QStringLiteral("dump"));
        ASSERT_FALSE(dumps.isEmpty());
        const QString dump = dumps + QStringLiteral("/crash.dmp");
        ASSERT_TRUE(qortest::writeFile(dump, "MDMP"));

        removeDirRecursively(getAppConfigLocation() + QStringLiteral("/dump"));
        EXPECT_TRUE(QFile::exists(dump));
        EXPECT_NE(QFileInfo(dumps).canonicalFilePath(),
                  QFileInfo(getAppConfigLocation() + QStringLiteral("/dump")).canonicalFilePath());
        QFile::remove(dump);
    }
    // Separate folders keep the plain data location.
    useDataHome(m_dir.filePath(QStringLiteral("share")));
    useConfigHome(m_dir.filePath(QStringLiteral("config")));
    EXPECT_EQ(getDataLocationPath(), dataLocation(m_dir.filePath(QStringLiteral("share"))));
    useDataHome(shared);
    useConfigHome(shared);
    EXPECT_EQ(getDataLocationPath(), dataLocation(shared) + QStringLiteral("/data"));
}

TEST_F(StandardPathTest, TempAppPathIsThisUsersOwnFolder)
{
    useTemp(m_dir.path());
    QString path;
    ASSERT_TRUE(StandardPath::getTempAppPath(path));
    EXPECT_EQ(path, m_dir.path() + QLatin1Char('/') + getApplicationName() + QLatin1Char('/'));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(StandardPath::getTempAppPath(path));

    // A name that someone placed there as a link is not followed.
    QTemporaryDir other;
    QTemporaryDir temp;
    ASSERT_TRUE(QFile::link(other.path(), temp.filePath(getApplicationName())));
    useTemp(temp.path());
    EXPECT_FALSE(StandardPath::getTempAppPath(path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(StandardPath::getCachedPicturePath(path));
}

TEST_F(StandardPathTest, CachedPicturePathRetriesAfterRemovingWhatBlocksIt)
{
    useTemp(m_dir.path());
    QString app;
    ASSERT_TRUE(StandardPath::getTempAppPath(app));
    ASSERT_TRUE(qortest::writeFile(app + QStringLiteral("picture"), "stale"));
    qortest::LogCapture log;
    QString path;
    EXPECT_TRUE(StandardPath::getCachedPicturePath(path));
    EXPECT_EQ(path, app + QStringLiteral("picture/"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(log.contains(QStringLiteral("create folder failed ") + path));
    log.clear();
    EXPECT_TRUE(StandardPath::getCachedPicturePath(path));
    EXPECT_FALSE(log.contains(QStringLiteral("create folder failed")));
}

TEST_F(StandardPathTest, DesktopPathWithAndWithoutTheFolder)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    QString path;
    EXPECT_FALSE(StandardPath::isDesktopAvailable(path));
    EXPECT_EQ(path, StandardPath::getDesktopPath() + QLatin1Char('/'));
    EXPECT_FALSE(StandardPath::getDesktopPath().endsWith(QLatin1Char('/')));
    ASSERT_TRUE(QDir().mkpath(StandardPath::getDesktopPath()));
    EXPECT_TRUE(StandardPath::isDesktopAvailable(path));
}
