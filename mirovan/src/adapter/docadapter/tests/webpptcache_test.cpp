// The package cache's lookups: the key of a page address, which folders count as cached, and
// the local address a cached page opens at.
#include "adapter/docadapter/WebPPTCacheManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Gives the lower-case hex digest the cases compare with, so the expected keys are worked out here
// and not by the manager.
QString md5(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

class WebPPTCacheTest : public ::testing::Test
{
protected:
    // The manager is one instance shared by all the tests of the process, so the root it had is
    // kept here and put back in TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        previous = cache()->rootPath();
    }
    void TearDown() override { cache()->setRootPath(previous); }

    static WebPPTCacheManager *cache() { return WebPPTCacheManager::instance(); }
    // A package folder holding the given files (empty ones).
    void package(const QString &key, const QStringList &files)
    {
        // The ASSERTs leave only this helper, not the test that called it; a failure is still
        // recorded against that test.
        ASSERT_TRUE(QDir().mkpath(root.filePath(key)));
        for (const QString &name : files) {
            QFile file(root.filePath(key + QLatin1Char('/') + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QTemporaryDir root;
    QString previous;
};

TEST_F(WebPPTCacheTest, TheKeyIsTheDirectoryBetweenHostAndPageFile)
{
    struct Case
    {
        const char *url;
        const char *directory;
    };
    // The directory ends at the last "/" of the whole address, the query included. With "?next=/p"
    // that slash lies in the query, so the page file and "?next=" become part of the key; with
    // "?x=1" the query falls away together with the page file.
    const Case cases[] = {
        {"https://a.example/course/12/index.html", "course/12"},
        {"http://b.example:8080/course/12/index.html?x=1", "course/12"}, // another host, one key
        {"https://a.example/course/12/index.html?next=/p", "course/12/index.html?next="}, // a "/" in the query
        {"https://a.example/index.html", ""},
        {"a.example/c/d.html", "c"}, // no scheme
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebPPTCacheManager::cacheKey(QString::fromLatin1(c.url)), md5(c.directory)) << c.url;
}

TEST_F(WebPPTCacheTest, AFolderWithDocHtmlIsCachedAndOpensAtThePageFileWithItsQuery)
{
    const QString url = QStringLiteral("https://a.example/course/12/index.html?role=student");
    package(WebPPTCacheManager::cacheKey(url), {QStringLiteral("doc.html")});
    package(WebPPTCacheManager::cacheKey(QStringLiteral("https://a.example/other/x.html")), {QStringLiteral("done")});
    // Set only after both folders are filled, because the manager looks at the folders when it is
    // given the root.
    cache()->setRootPath(root.path());

    EXPECT_TRUE(cache()->isCached(url));
    // Neither the scheme nor the host is part of the key, so a copy fetched from one host serves
    // the same path on another.
    EXPECT_TRUE(cache()->isCached(QStringLiteral("http://mirror.example/course/12/index.html")));
    EXPECT_FALSE(cache()->isCached(QStringLiteral("https://a.example/other/x.html"))); // no doc.html
    EXPECT_EQ(cache()->getCachedUrl(QStringLiteral("https://a.example/other/x.html")), QString());

    const QUrl local(cache()->getCachedUrl(url));
    ASSERT_TRUE(local.isLocalFile()) << local.toString().toStdString();
    EXPECT_EQ(local.toLocalFile(), root.filePath(WebPPTCacheManager::cacheKey(url) + QStringLiteral("/index.html")));
    EXPECT_EQ(local.query(), QStringLiteral("role=student"));

    // The root is read once: a folder filled later is seen after the next start.
    const QString later = QStringLiteral("https://a.example/later/index.html");
    package(WebPPTCacheManager::cacheKey(later), {QStringLiteral("doc.html")});
    EXPECT_FALSE(cache()->isCached(later));
}

TEST_F(WebPPTCacheTest, APageFileThatNamesNoFileOpensNothing)
{
    // The last parts are empty, ".." and ".". All three addresses give the key of "course/12", so
    // each round refills the same folder. The folder counts as cached, yet no local address may be
    // made, as it would name a folder instead of a page.
    for (const char *url : {"https://a.example/course/12/", "https://a.example/course/12/..", "https://a.example/course/12/.?x"}) {
        package(WebPPTCacheManager::cacheKey(QString::fromLatin1(url)), {QStringLiteral("doc.html")});
        cache()->setRootPath(root.path());
        EXPECT_TRUE(cache()->isCached(QString::fromLatin1(url))) << url;
        EXPECT_EQ(cache()->getCachedUrl(QString::fromLatin1(url)), QString()) << url;
    }
}

TEST_F(WebPPTCacheTest, WithoutAUsableRootNothingIsCached)
{
    // A plain file stands where the root's parent folder should be, so the root can be neither
    // found nor created.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    cache()->setRootPath(root.filePath(QStringLiteral("file/pptcache")));
    EXPECT_FALSE(cache()->isCached(QStringLiteral("https://a.example/course/12/index.html")));
}

} // namespace
