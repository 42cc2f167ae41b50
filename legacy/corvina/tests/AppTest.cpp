// The real launcher as a child process in a folder of its own beside the stand-ins: the version
// check against the gate peer with the hand-over to the updater, and one launcher per user.
#include "CorvinaTestSupport.h"
#include "LegacyClassroomServer.h"

#include "win32/msg/Messages.h"
#include "win32/sync/NamedGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using qortest::LegacyClassroomServer;
using qortest::LegacyWebServer;

namespace {

bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(50);
    return done();
}

class LauncherProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!LegacyClassroomServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(gate_.start()) << gate_.error().toStdString();
        ASSERT_TRUE(web_.start());
        // The path begins with two slashes, as the service has it.
        web_.route("//ajax/live/getLiveServer", LegacyWebServer::json(QByteArray(R"({"idcList":"127.0.0.1","port":")")
                                                                     + QByteArray::number(gate_.gatePort()) + "\"}"));
        web_.route("*", LegacyWebServer::json(R"({"success":true})"));
        const QString bin = QCoreApplication::applicationDirPath();
        auto link = [](const QString &from, const QString &to) {
            return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
        };
        ASSERT_TRUE(link(bin + "/corvina", dir_.filePath("corvina")));
        for (const char *stub : {"tessaly", "mirovan", "update"})
            ASSERT_TRUE(link(bin + "/tovrin_stub", dir_.filePath(stub)));
        for (const char *folder : {"SkinClass", "Skin", "Language"}) {
            QDir().mkpath(dir_.filePath(folder));
            QDirIterator files(bin + "/" + folder, QDir::Files);
            while (files.hasNext()) {
                const QString file = files.next();
                QFile::copy(file, dir_.filePath(QString(folder) + "/" + QFileInfo(file).fileName()));
            }
        }
        QFile ini(dir_.filePath("Corvina.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(corvinatest::iniFor(web_));
        ini.close();
        QDir().mkpath(dir_.filePath("run"));
        QFile::setPermissions(dir_.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QOR_RUNTIME_DIR", dir_.filePath("run"));
        env_.insert("XDG_DATA_HOME", dir_.filePath("data"));
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("QOR_TOVRIN_STUB_ARGS", dir_.filePath("stub-arguments.jsonl"));
        web_.addTransportTo(env_);
        // This process looks for the children's windows in their runtime folder.
        qputenv("QOR_RUNTIME_DIR", dir_.filePath("run").toUtf8());
    }
    void TearDown() override
    {
        for (QProcess *p : {&first_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    void start(QProcess &process, const QStringList &arguments = {})
    {
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(dir_.filePath("corvina"), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    QList<QJsonArray> stubStarts() const
    {
        QList<QJsonArray> starts;
        QFile file(dir_.filePath("stub-arguments.jsonl"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    starts.append(QJsonDocument::fromJson(line).array());
        }
        return starts;
    }
    QString log() const
    {
        QFile file(dir_.filePath("data/Mirovan/Corvina/Log/log.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static bool windowShown(const char *className) { return win32::FindWindow(className, QString()) != 0; }

    QTemporaryDir dir_;
    LegacyClassroomServer gate_;
    LegacyWebServer web_;
    QProcessEnvironment env_;
    QProcess first_;
    QProcess second_;
};

} // namespace

TEST_F(LauncherProcessTest, AnOutdatedLauncherHandsOverToTheUpdaterWithoutAWindow)
{
    gate_.control({{"action", "version"}, {"udp", "silent"}, {"tcp", "update"}, {"url", "http://127.0.0.1/setup.exe"}});
    start(first_, {"a b", "c"});
    ASSERT_TRUE(first_.waitForFinished(30000)) << log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return stubStarts().size() == 1; })) << log().toStdString();
    const QJsonArray start = stubStarts().front();
    ASSERT_EQ(start.size(), 2);
    EXPECT_EQ(start[0].toString(), "update");
    EXPECT_EQ(start[1].toString(), QString::fromUtf8(" http://127.0.0.1/setup.exe;Tessaly直播;") + dir_.filePath("corvina")
                                       + ";\"a b\" c");
    EXPECT_FALSE(log().contains("build time"));
    // The gate's address from the web API went to the settings.
    QFile ini(dir_.filePath("Corvina.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("port=" + QByteArray::number(gate_.gatePort())));
}

TEST_F(LauncherProcessTest, AReplyWhoseUrlRunsPastItsBytesStartsNormallyAndOneLauncherRunsPerUser)
{
    gate_.control({{"action", "version"}, {"udp", "pastData"}, {"tcp", "pastData"}});
    start(first_);
    ASSERT_TRUE(waitUntil([] { return windowShown("__CorvinaLoginWnd__"); })) << log().toStdString();
    EXPECT_TRUE(stubStarts().isEmpty());
    EXPECT_TRUE(log().contains("runs past"));

    // A second start finds the first one's window, tells it and ends.
    start(second_);
    ASSERT_TRUE(second_.waitForFinished(30000));
    EXPECT_EQ(first_.state(), QProcess::Running);

    // A holder that died leaves nothing behind: the next start runs.
    first_.kill();
    first_.waitForFinished(5000);
    QProcess third;
    third.setProcessEnvironment(env_);
    third.start(dir_.filePath("corvina"));
    ASSERT_TRUE(third.waitForStarted(10000));
    EXPECT_FALSE(third.waitForFinished(3000));
    EXPECT_TRUE(waitUntil([] { return windowShown("__CorvinaLoginWnd__"); }));
    third.kill();
    third.waitForFinished(5000);
}

TEST_F(LauncherProcessTest, AStartFindingTheGuardButNoWindowEndsTheStaleLauncher)
{
    // The first launcher hangs in its version check (the gate is silent), holding the guard
    // without a window; the second ends it and starts in its place.
    gate_.control({{"action", "version"}, {"udp", "silent"}, {"tcp", "silent"}});
    start(first_);
    // Its version question reaches the gate only once it holds the guard.
    ASSERT_TRUE(waitUntil([&] { return !gate_.state().value("gate").toArray().isEmpty(); })) << log().toStdString();
    start(second_);
    ASSERT_TRUE(first_.waitForFinished(15000));
    EXPECT_EQ(first_.exitStatus(), QProcess::CrashExit); // ended by the second
    EXPECT_TRUE(waitUntil([] { return windowShown("__CorvinaLoginWnd__"); }, 30000)) << log().toStdString();
    EXPECT_EQ(second_.state(), QProcess::Running);
    // The ended one's guard went with it: the one in its place holds it, so a later start finds it.
    EXPECT_TRUE(win32::NamedGuard::exists(QStringLiteral("{60861E7E-4EB1-4e80-B242-861530CDA98D}")));
}

TEST_F(LauncherProcessTest, AStartFindingTheGuardWithNoLauncherToTellOrEndDoesNothing)
{
    // This test program holds the guard: no launcher window, no other launcher process.
    win32::NamedGuard guard(QStringLiteral("{60861E7E-4EB1-4e80-B242-861530CDA98D}"));
    ASSERT_TRUE(guard.create());
    start(first_);
    ASSERT_TRUE(first_.waitForFinished(30000)) << log().toStdString();
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(log().contains("Corvina Running"));
    EXPECT_FALSE(log().contains("build time"));
    EXPECT_TRUE(gate_.state().value("gate").toArray().isEmpty()); // never asked for its version
    EXPECT_TRUE(stubStarts().isEmpty());
}
