#include "StartupFixture.h"

#include "TestSupport.h"
#include "utils/utility/Utility.h"
#include "win32/RuntimeDir.h"
#include "win32/sync/NamedGuard.h"

#include <QRegularExpression>

namespace {

const QString kLaunchUrl = QStringLiteral(
    "nbcr://mirovan/?app=demo&user={\"id\":\"u1\",\"name\":\"Ann\",\"type\":\"student\",\"token\":\"t\"}"
    "&class={\"id\":\"1001\",\"roomid\":\"r1\",\"category\":\"1vsN\",\"status\":1}");

} // namespace

using Startup = StartupFixture;

TEST_F(Startup, EarlyFailuresEndWithExitCodeOneAndTheirLogLine)
{
    struct Case {
        const char *name;
        QByteArray appIni; // empty: no app.ini
        QStringList args;
        const char *logLine;
    };
    const QByteArray web = appIni("web");
    const QByteArray webWithScheme = appIni("web", "lumivo");
    const QByteArray desk = appIni("desk");
    const Case cases[] = {
        {"missing app.ini", {}, {}, "main: initialize failed"},
        {"unparsable launch URL", web, {"nbcr://mirovan/?app=demo&user={bad json&class={}"}, "main: parseCommandLine failed"},
        {"start mode other than web", desk, {kLaunchUrl}, "main: parseCommandLine failed"},
        {"debug proxy without its program", web, {"--via-fiddler"}, "Main: fiddler has not started"},
        // An argument that is no URL of an accepted scheme fails the launch URL parser.
        {"upper-case proxy switch is no switch", webWithScheme, {"--via-FIDDLER"}, "main: parseCommandLine failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(appDir()).remove("app.ini");
        QDir(dataDir()).removeRecursively();
        if (!c.appIni.isEmpty())
            writeAppIni(c.appIni);
        EXPECT_EQ(run(c.args), 1) << lastOutput.constData();
        const QString log = logText();
        const int failure = log.indexOf(QString::fromLatin1(c.logLine));
        EXPECT_GE(failure, 0) << log.toStdString();
        // The way out stops the report thread.
        EXPECT_GT(log.indexOf("ReportManager::uninit: report thread stopped", failure), failure) << log.toStdString();
    }
}

TEST_F(Startup, UpdaterGuardBlocksTheStartWhileHeld)
{
    writeDefaultAppIni();
    // The guard is held here, in the client's runtime folder; later tests keep their own.
    const qortest::ScopedEnvironment runtime("QOR_RUNTIME_DIR", runtimeDir().toUtf8());
    {
        win32::NamedGuard guard(QStringLiteral("tovrin.exe-A4E7CF18-EE32-4141-99EF-475C8C39EDE2"));
        ASSERT_TRUE(guard.create());
        EXPECT_EQ(run({}), 1);
        EXPECT_TRUE(logText().contains("main: failed to create tovrin shared memory "));
    }
    // Released: the client starts and runs its event loop, where the system figures are written
    // after the start page's first paint.
    auto client = start({});
    const bool running = qortest::waitUntil([&] { return logText().contains("memory size total:"); }, 20000);
    EXPECT_TRUE(running) << client->readAll().constData();
    EXPECT_EQ(client->state(), QProcess::Running);
    client->kill();
    client->waitForFinished();
}

TEST_F(Startup, SecondStartHandsOverToTheFirstAndEndsWithZero)
{
    writeDefaultAppIni();
    auto first = start({});
    ASSERT_TRUE(qortest::waitUntil([&] { return logText().contains("scheme="); }, 20000))
        << first->readAll().constData();

    EXPECT_EQ(run({kLaunchUrl}), 0) << lastOutput.constData();
    EXPECT_TRUE(qortest::waitUntil([&] { return logText().contains("SingleApplication"); }, 5000));
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished();
}

TEST_F(Startup, StartLogWritesEachValueRightAfterItsName)
{
    writeAppIni(appIni("web", "lumivo"));
    auto client = start({});
    // The system figures are the last start-up lines, written after the start page's first paint.
    const bool started = qortest::waitUntil([&] { return logText().contains("memory size total:"); }, 20000);
    client->kill();
    client->waitForFinished();
    ASSERT_TRUE(started) << client->readAll().constData();

    const QString log = logText();
    const QString version = QRegularExpression::escape(getClientVersion());
    const QString lines[] = {
        QStringLiteral("scheme=lumivo"),
        QStringLiteral("main: client version=") + version,
        QStringLiteral("client version:") + version,
        QStringLiteral("main: threadId=\\d+"),
        QStringLiteral("main: serialization center:true"),
    };
    for (const QString &line : lines) {
        // Whole lines: the value follows its name at once, unquoted, and ends the line.
        const QRegularExpression whole(QStringLiteral("\\]") + line + QStringLiteral("\\r?\\n"));
        EXPECT_TRUE(whole.match(log).hasMatch()) << line.toStdString() << "\n" << log.toStdString();
    }
}

TEST_F(Startup, EndingTheClientRunsTheShutdownToExitCodeZeroWithTheLogClosedFirst)
{
    writeDefaultAppIni();
    auto client = start({});
    const bool started = qortest::waitUntil([&] { return logText().contains("memory size total:"); }, 20000);
    ASSERT_TRUE(started) << client->readAll().constData();

    // A terminate request ends the client through its exit button's path.
    client->terminate();
    ASSERT_TRUE(client->waitForFinished(30000)) << client->readAll().constData();
    EXPECT_EQ(client->exitStatus(), QProcess::NormalExit) << client->readAll().constData();
    EXPECT_EQ(client->exitCode(), 0) << client->readAll().constData();

    const QString log = logText();
    EXPECT_TRUE(log.contains("MainWindow::exitApp")) << log.toStdString();
    // The exit listener stops the log thread first: nothing after it reaches the file.
    for (const char *late : {"FUN:", "ApplicationHolder::exec exit with code:", "main: leave exec"})
        EXPECT_FALSE(log.contains(QLatin1String(late))) << late << "\n" << log.toStdString();
}

TEST_F(Startup, DebugProxySwitchWithItsProgramRunningSkipsTheLaunchUrl)
{
    // A program of the debug proxy's name runs in the client's session.
    const QString proxyProgram = root.filePath("Fiddler.exe");
    if (::link("/bin/sleep", QFile::encodeName(proxyProgram).constData()) != 0)
        ASSERT_TRUE(QFile::copy("/bin/sleep", proxyProgram));
    QProcess proxy;
    proxy.setProcessEnvironment(environment());
    proxy.start(proxyProgram, {"600"});
    ASSERT_TRUE(proxy.waitForStarted());

    writeDefaultAppIni();
    // Read as a launch URL, the second argument would fail the start.
    auto client = start({"--via-fiddler", "not-a-launch-url"});
    const bool started = qortest::waitUntil([&] { return logText().contains("memory size total:"); }, 20000);
    const bool running = client->state() == QProcess::Running;
    client->kill();
    client->waitForFinished();
    proxy.kill();
    proxy.waitForFinished();
    ASSERT_TRUE(started) << client->readAll().constData() << logText().toStdString();
    EXPECT_TRUE(running);

    const QString log = logText();
    EXPECT_TRUE(log.contains("main: setup fiddler proxy")) << log.toStdString();
    EXPECT_FALSE(log.contains("CommandLineFromWeb arg:")) << log.toStdString();
    EXPECT_FALSE(log.contains("main: parseCommandLine failed")) << log.toStdString();
}

TEST_F(Startup, EveryStartClearsTheCachesOfTheConfigurationFolder)
{
    const QDir config(root.filePath("config/" + clientName));
    for (const char *folder : {"cache/data8", "cache/prepared", "sub", "dump", "CEF", "cache/kept"})
        ASSERT_TRUE(config.mkpath(QString::fromLatin1(folder) + "/inner"));
    for (const char *file : {"WebpageIcons.db", "cache/data8/page.bin", "dump/old.dmp"}) {
        QFile f(config.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    writeDefaultAppIni();
    auto client = start({});
    const bool started = qortest::waitUntil([&] { return logText().contains("scheme="); }, 20000);
    client->kill();
    client->waitForFinished();
    ASSERT_TRUE(started) << client->readAll().constData();

    for (const char *gone : {"cache/data8", "cache/prepared", "sub", "dump", "WebpageIcons.db"})
        EXPECT_FALSE(config.exists(QString::fromLatin1(gone))) << gone;
    // "CEF" is removed only as a file: a folder of that name stays, as do other caches.
    for (const char *kept : {"CEF/inner", "cache/kept/inner"})
        EXPECT_TRUE(config.exists(QString::fromLatin1(kept))) << kept;
}

TEST_F(Startup, AStaleCopyEndedAtStartTakesItsUploaderWithItAndOnlyThen)
{
    struct Case {
        const char *name;
        bool staleCopy;
    };
    const Case cases[] = {{"a stale copy runs", true}, {"no stale copy", false}};
    writeDefaultAppIni();
    // The guard is held here, in the client's runtime folder; later tests keep their own.
    struct RuntimeDirFor
    {
        QByteArray before = qgetenv("QOR_RUNTIME_DIR");
        bool had = qEnvironmentVariableIsSet("QOR_RUNTIME_DIR");
        explicit RuntimeDirFor(const QString &dir) { qputenv("QOR_RUNTIME_DIR", dir.toUtf8()); }
        ~RuntimeDirFor() { had ? qputenv("QOR_RUNTIME_DIR", before) : qunsetenv("QOR_RUNTIME_DIR"); }
    } runtimeDirFor(runtimeDir());
    // Programs of the uploader's and the client's names that only wait.
    const auto sleeper = [&](const QString &path) {
        if (::link("/bin/sleep", QFile::encodeName(path).constData()) != 0)
            EXPECT_TRUE(QFile::copy("/bin/sleep", path));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment());
        p->start(path, {"600"});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    };
    ASSERT_TRUE(QDir().mkpath(root.filePath("stale")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataDir()).removeRecursively();
        QFile::remove(root.filePath("kestrun"));
        QFile::remove(root.filePath("stale/" + clientName));
        auto uploader = sleeper(root.filePath("kestrun"));
        // The uploader's guard, held here, names the waiting uploader as its holder.
        const QString guardName = QStringLiteral("5cf19cbf-8e3d-4909-834e-7fdac98cab07_m");
        win32::NamedGuard guard(guardName);
        ASSERT_TRUE(guard.create());
        QFile holder(runtimeDir() + "/sync/" + win32::objectFileName(guardName));
        ASSERT_TRUE(holder.open(QIODevice::WriteOnly | QIODevice::Truncate));
        holder.write(QByteArray::number(uploader->processId()));
        holder.close();
        ASSERT_EQ(win32::NamedGuard::holderProcessId(guardName), uploader->processId());
        std::unique_ptr<QProcess> stale;
        if (c.staleCopy)
            stale = sleeper(root.filePath("stale/" + clientName));

        auto client = start({});
        const bool started = qortest::waitUntil([&] { return logText().contains("scheme="); }, 20000);
        client->kill();
        client->waitForFinished();
        ASSERT_TRUE(started) << client->readAll().constData();
        // Waiting on the client may already have seen an end.
        const auto ended = [](QProcess &p) { return p.state() == QProcess::NotRunning || p.waitForFinished(10000); };
        if (c.staleCopy) {
            EXPECT_TRUE(ended(*stale));
            EXPECT_TRUE(ended(*uploader));
        } else {
            uploader->waitForFinished(0);
            EXPECT_EQ(uploader->state(), QProcess::Running);
        }
        uploader->kill();
        uploader->waitForFinished();
    }
}
