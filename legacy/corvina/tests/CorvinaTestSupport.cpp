/*
 * Gives a test its own data and configuration folders, a settings file beside the program and a
 * web peer behind the launcher's HTTP calls. SetUp works in a fixed order: log path, environment,
 * web server, transport, settings file, and last the configuration, which is read from what the
 * earlier steps left. TearDown takes the transport back and drops the singletons, while files
 * replaced through ProgramFiles return when that object is destroyed.
 */
#include "CorvinaTestSupport.h"

#include "CLocalStore.h"
#include "LauncherUtils.h"

#include "common/CLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace corvinatest {

namespace {

QString programPath(const QString &relative)
{
    return QCoreApplication::applicationDirPath() + "/" + relative;
}

} // namespace

ProgramFiles::~ProgramFiles()
{
    for (auto it = saved_.begin(); it != saved_.end(); ++it) {
        const QString path = programPath(it.key());
        QFile::remove(path);
        if (!it.value().isNull()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
    }
}

void ProgramFiles::keep(const QString &relative)
{
    // The first call for a path wins: a second write or remove must not store the test's own
    // content as the original. A file that cannot be opened is stored as a null array, which the
    // destructor turns into no file.
    if (saved_.contains(relative))
        return;
    QFile file(programPath(relative));
    saved_.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

void ProgramFiles::write(const QString &relative, const QByteArray &content)
{
    keep(relative);
    const QString path = programPath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void ProgramFiles::remove(const QString &relative)
{
    keep(relative);
    QFile::remove(programPath(relative));
}

QByteArray iniFor(const qortest::LegacyWebServer &web, const QByteArray &extra)
{
    Q_UNUSED(web);
    return "[host]\r\nhost=beta.rodaduri.com\r\nport=80\r\nloginServer=beta.rodaduri.com\r\nloginPort=80\r\n"
           "LiveHost=livebeta.rodaduri.com\r\nLiveHostPort=80\r\nwebSite=www.rodaduri.com\r\n"
           "statisticsHost=livebeta.rodaduri.com\r\n[liveserver]\r\nip=127.0.0.1\r\nport=1\r\n"
           "[pushserver]\r\nip=127.0.0.1\r\nport=1\r\n[language]\r\ntype=1\r\n"
           + extra;
}

void CorvinaTest::SetUp()
{
    // The data folder and the log in it are fixed at first use for the whole process: they go to a
    // folder that outlives every test, so that it does not matter which test logs first.
    static QTemporaryDir processData;
    // A function static runs this in the first SetUp alone, while the variable still names
    // processData; the per-test folder is set only afterwards.
    static const bool pinned = [] {
        qputenv("XDG_DATA_HOME", processData.path().toUtf8());
        return !tessaly::CLogger::instance().logPath().empty();
    }();
    ASSERT_TRUE(pinned);
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (data_.path() + "/config").toUtf8());
    ASSERT_TRUE(web_.start());
    win32::setWinHttpTransport(web_.transport());
    files_.write("Corvina.ini", iniFor(web_));
    reloadConfig();
}

void CorvinaTest::TearDown()
{
    win32::setWinHttpTransport(win32::WinHttpTransport{});
    corvina::CLocalStore::destroyInstance();
    corvina::CLauncherConfig::destroyInstance();
}

corvina::CLauncherConfig *CorvinaTest::reloadConfig()
{
    corvina::CLauncherConfig::destroyInstance();
    return corvina::CLauncherConfig::instance();
}

QString CorvinaTest::logText()
{
    QFile file(QString::fromStdWString(tessaly::CLogger::instance().logPath()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool CorvinaTest::waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asked once more, so that a condition met during the last turn counts although the time is
    // up.
    return done();
}

} // namespace corvinatest
