#include "UpdateRig.h"

#include "TestSupport.h"

#include "win32/process/Process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace updatetest {

namespace {

void copyProgram(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readText(const QString &path)
{
    return QString::fromUtf8(readBytes(path));
}

} // namespace

bool running(qint64 pid)
{
    for (const win32::ProcessEntry &e : win32::processSnapshot()) {
        if (e.pid == pid)
            return true;
    }
    return false;
}

UpdateRig::UpdateRig() : m_signer(qortest::CertifiedKey::selfSigned("update signer", {}))
{
    copyProgram(qortest::binDir() + QStringLiteral("/update-testable"), appDir() + QStringLiteral("/update"));
    copyProgram(qortest::binDir() + QStringLiteral("/fake_mirovan_v1"), clientPath());
    QFile pem(appDir() + QStringLiteral("/update.pem"));
    if (pem.open(QIODevice::WriteOnly))
        pem.write(QByteArray::fromStdString(m_signer.publicKeyPem()));
    pem.close();
    QDir().mkpath(root() + QStringLiteral("/run"));
    ::chmod(QFile::encodeName(root() + QStringLiteral("/run")).constData(), 0700);
    EXPECT_TRUE(m_server.start());
}

QByteArray UpdateRig::installerBytes()
{
    QFile file(qortest::binDir() + QStringLiteral("/fake_installer"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void UpdateRig::serveInstaller(const QString &path, bool signed_)
{
    const QByteArray bytes = installerBytes();
    m_server.route(path, qortest::TestHttpServer::Response::ok(bytes));
    if (signed_)
        m_server.route(path + QStringLiteral(".sig"), qortest::TestHttpServer::Response::ok(QByteArray::fromStdString(
                                                          m_signer.sign(bytes.toStdString()))));
}

qint64 UpdateRig::startClient(const QStringList &arguments, const QString &path)
{
    qint64 pid = 0;
    QProcessEnvironment env = environment();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(path.isEmpty() ? clientPath() : path);
    process.setArguments(arguments);
    // Started once it has recorded itself; counted before the start, which may record at once.
    const int before = records().size();
    EXPECT_TRUE(process.startDetached(&pid));
    EXPECT_TRUE(qortest::waitUntil([&] { return records().size() > before; }));
    return pid;
}

QProcessEnvironment UpdateRig::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QString::fromLatin1(proxy));
    env.remove(QStringLiteral("QOR_WINHTTP_CA_FILE"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QOR_RUNTIME_DIR"), root() + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FAKE_MIROVAN_RECORD"), root() + QStringLiteral("/record.jsonl"));
    env.insert(QStringLiteral("FAKE_INSTALLER_RECORD"), root() + QStringLiteral("/installer.txt"));
    env.insert(QStringLiteral("FAKE_INSTALLER_SOURCE"), qortest::binDir() + QStringLiteral("/fake_mirovan_v2"));
    env.insert(QStringLiteral("FAKE_INSTALLER_TARGET"), clientPath());
    env.insert(QStringLiteral("QOR_TEST_VIEW_RECORD"), root() + QStringLiteral("/views.txt"));
    env.insert(QStringLiteral("QOR_TEST_PRESS"), QStringLiteral("cancel"));
    env.insert(QStringLiteral("QOR_TEST_RETRY_PAUSE_MS"), QStringLiteral("50"));
    return env;
}

RunResult UpdateRig::run(const QString &argumentString, const QProcessEnvironment &extra, int timeoutMs,
                         const QString &program)
{
    QFile::remove(root() + QStringLiteral("/views.txt"));
    const int logBefore = readBytes(logPath()).size();
    QProcessEnvironment env = environment();
    env.insert(extra);
    // Programs a test placed under a copy's name before the run are not the run's.
    QSet<qint64> earlier;
    for (const win32::ProcessEntry &e : win32::processSnapshot())
        earlier.insert(e.pid);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program.isEmpty() ? appDir() + QStringLiteral("/update") : program, {argumentString});
    RunResult result;
    // A log rotated at start begins anew.
    auto sinceStart = [&] { const QByteArray all = readBytes(logPath()); return all.size() >= logBefore ? all.mid(logBefore) : all; };
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The relocated copy runs on after the first process.
    const QString copies = QDir(tempDir()).canonicalPath() + QStringLiteral("/TQ-Update");
    auto copyRunning = [&copies, &earlier] {
        for (const win32::ProcessEntry &e : win32::processSnapshot()) {
            if (e.exePath.startsWith(copies) && !earlier.contains(e.pid))
                return true;
        }
        return false;
    };
    qortest::waitUntil([&] { return sinceStart().contains("Update EXIT"); }, timeoutMs);
    result.finished = qortest::waitUntil([&] { return !copyRunning(); }, timeoutMs);
    const QString views = readText(root() + QStringLiteral("/views.txt"));
    result.views = views.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.log = QString::fromUtf8(sinceStart());
    return result;
}

QList<QJsonObject> UpdateRig::records() const
{
    QList<QJsonObject> out;
    for (const QString &line : readText(root() + QStringLiteral("/record.jsonl")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return out;
}

QStringList UpdateRig::installerStarts() const
{
    return readText(root() + QStringLiteral("/installer.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace updatetest
