/*
 * Gives each log test a world of its own and the means to look at the result. The environment
 * object points the application, data and configuration folders into a temporary directory through
 * environment variables, which child processes such as logdecode inherit. Encrypted files can be
 * read back in two ways, by the small record reader here or by the real program.
 */
#include "LogTestSupport.h"

#include "TestSupport.h"
#include "utils/crypto/StringCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

LogTestEnvironment::LogTestEnvironment()
{
    // The variables belong to the whole process, so only one such environment can be in force at a
    // time.
    QDir().mkpath(m_dir.filePath(QStringLiteral("app")));
    qputenv("QOR_APP_DIR", m_dir.filePath(QStringLiteral("app")).toUtf8());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
}

LogTestEnvironment::~LogTestEnvironment()
{
    qunsetenv("QOR_APP_DIR");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

void LogTestEnvironment::writeAppIni(const QByteArray &json) const
{
    qortest::writeFile(appIniPath(), json);
}

QString LogTestEnvironment::appIniPath() const
{
    return m_dir.filePath(QStringLiteral("app/app.ini"));
}

QString LogTestEnvironment::logFolder() const
{
    return m_dir.filePath(QStringLiteral("data/")) + QCoreApplication::applicationName() + QStringLiteral("/logs/");
}

// Stops at the first record that does not fit and keeps the lines read so far. With 40 bytes and a
// first length of 16, the next record starts at 20.
QStringList decodeRecords(const QByteArray &data, const QByteArray &key, bool *whole)
{
    QStringList lines;
    int pos = 0;
    while (data.size() - pos >= 4) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + pos);
        // AES works in blocks of 16 bytes, so another length means damage or a plain file.
        if (length % 16 != 0 || length > quint32(data.size() - pos - 4))
            break;
        lines << aesDecryptQString(data.mid(pos + 4, int(length)), key);
        pos += 4 + int(length);
    }
    if (whole)
        *whole = pos == data.size();
    return lines;
}

ToolRun runLogDecode(const QStringList &arguments)
{
    QProcess process;
    process.start(qortest::binDir() + QStringLiteral("/logdecode"), arguments);
    ToolRun run;
    // After a timeout the result keeps its exit code of -1 and empty output.
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

StderrCapture::StderrCapture()
{
    // Flushed before the switch, so earlier buffered text still goes to the old target.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    const int fd = ::open(m_dir.filePath(QStringLiteral("stderr")).toLocal8Bit().constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

StderrCapture::~StderrCapture()
{
    // Buffered text must reach the file before the saved descriptor is put back.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

QByteArray StderrCapture::text()
{
    std::fflush(stderr);
    return qortest::readFile(m_dir.filePath(QStringLiteral("stderr")));
}
