#include "Win32TestSupport.h"

#include "TestSupport.h"
#include "win32/RuntimeDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears environment variables for one test and restores them after.
class EnvScope
{
public:
    void set(const char *name, const QByteArray &value)
    {
        remember(name);
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvScope()
    {
        for (const auto &saved : m_saved)
            saved.second.isNull() ? qunsetenv(saved.first) : qputenv(saved.first, saved.second);
    }

private:
    void remember(const char *name)
    {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(RuntimeDir, PrefersQorOverXdg)
{
    QTemporaryDir base;
    EnvScope env;
    env.set("QOR_RUNTIME_DIR", QFile::encodeName(base.path() + "/own"));
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(base.path() + "/xdg"));
    EXPECT_EQ(win32::runtimeDir(), base.path() + "/own");

    env.set("QOR_RUNTIME_DIR", QByteArray());
    QDir().mkpath(base.path() + "/xdg");
    EXPECT_EQ(win32::runtimeDir(), base.path() + "/xdg/qor");
}

TEST(RuntimeDir, IsCreatedPrivateAndTightenedWhenTooOpen)
{
    QTemporaryDir base;
    EnvScope env;
    const QString dir = base.path() + "/a/b/run";
    env.set("QOR_RUNTIME_DIR", QFile::encodeName(dir));
    ASSERT_EQ(win32::runtimeDir(), dir);
    EXPECT_EQ(modeOf(dir), mode_t(0700));

    ::chmod(QFile::encodeName(dir).constData(), 0755);
    ASSERT_EQ(win32::runtimeDir(), dir);
    EXPECT_EQ(modeOf(dir), mode_t(0700));
}

TEST(RuntimeDir, RefusesASymbolicLinkInItsPlace)
{
    QTemporaryDir base;
    EnvScope env;
    QDir().mkpath(base.path() + "/elsewhere");
    QFile::link(base.path() + "/elsewhere", base.path() + "/run");
    env.set("QOR_RUNTIME_DIR", QFile::encodeName(base.path() + "/run"));
    EXPECT_TRUE(win32::runtimeDir().isEmpty());
    EXPECT_TRUE(win32::localSocketPath("x").isEmpty());
}

TEST(RuntimeDir, ObjectNamesStayInsideTheirFolder)
{
    const struct
    {
        const char *name;
        const char *file;
    } cases[] = {
        {"2639f41d-ce3f-4eda-a65f-7a9647a27906", "2639f41d-ce3f-4eda-a65f-7a9647a27906"},
        {"mirovan", "mirovan"},
        {"tovrin.exe-A4E7", "tovrin.exe-A4E7"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"Global\\Mutex", "Global%5CMutex"},
        {"..", "%2E%2E"},
        {"", "%00"},
        {"a b", "a%20b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(win32::objectFileName(QString::fromUtf8(c.name)), QString::fromLatin1(c.file)) << c.name;
    EXPECT_EQ(win32::objectFileName(QStringLiteral("课")), QStringLiteral("%E8%AF%BE"));
}

TEST(RuntimeDir, LocalSocketPathCarriesAServerAndItsClient)
{
    win32test::useTestRuntimeDir();
    const QString name = win32test::uniqueName("sock-");
    const QString path = win32::localSocketPath(name);
    EXPECT_EQ(QFileInfo(path).absolutePath(), win32::runtimeDir());

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
    EXPECT_EQ(modeOf(path) & 0077, mode_t(0));
    QLocalSocket client;
    client.connectToServer(win32::localSocketPath(name));
    ASSERT_TRUE(client.waitForConnected(2000));
    EXPECT_TRUE(qortest::waitUntil([&] { return server.hasPendingConnections(); }));
}

TEST(TempPath, TakesAPrivateTmpdirAndPassesOverAnyOther)
{
    QTemporaryDir base;
    QDir().mkpath(base.path() + "/own");
    QDir().mkpath(base.path() + "/open");
    ::chmod(QFile::encodeName(base.path() + "/open").constData(), 0777);
    QDir().mkpath(base.path() + "/target");
    ASSERT_TRUE(QFile::link(base.path() + "/target", base.path() + "/link"));
    const QString fallback = QStringLiteral("/tmp/qor-%1/").arg(::getuid());
    struct Case {
        const char *name;
        QByteArray tmpdir;
        QString expected;
    };
    const Case cases[] = {
        {"private folder", QFile::encodeName(base.path() + "/own"), base.path() + "/own/"},
        {"made when missing", QFile::encodeName(base.path() + "/new"), base.path() + "/new/"},
        {"symbolic link", QFile::encodeName(base.path() + "/link"), fallback},
        {"writable by others", QFile::encodeName(base.path() + "/open"), fallback},
        {"shared /tmp", "/tmp", fallback},
        {"unset", QByteArray(), fallback},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EnvScope env;
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(win32::tempPath(), c.expected);
        if (c.expected == fallback)
            EXPECT_EQ(modeOf(c.expected), 0700u);
    }
    // Nothing else was changed.
    EXPECT_EQ(modeOf(base.path() + "/open"), 0777u);
    EXPECT_EQ(modeOf("/tmp"), 01777u & 0777u);
}
