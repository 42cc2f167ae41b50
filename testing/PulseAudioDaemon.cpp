#include "PulseAudioDaemon.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QProcessEnvironment>
#include <QThread>

namespace qortest {

PulseAudioDaemon::PulseAudioDaemon(const QString &runtimeFolder, int sineHz)
{
    const QString folder = QDir(runtimeFolder).absoluteFilePath(QStringLiteral("pulse"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = folder + QStringLiteral("/native");
    m_server = QStringLiteral("unix:") + socket;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Everything the server keeps stays in the test's folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), folder + QStringLiteral("/state"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=no"),
                     QStringLiteral("--log-target=stderr"),
                     QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                     QStringLiteral("-L"),
                     QStringLiteral("module-null-sink sink_name=%1 sink_properties=device.description=QorTestSink")
                         .arg(QLatin1String(kSink)),
                     QStringLiteral("-L"),
                     QStringLiteral("module-sine-source source_name=%1 rate=48000 frequency=%2")
                         .arg(QLatin1String(kSource))
                         .arg(sineHz)});
    if (!m_process.waitForStarted(5000))
        return;
    m_hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", m_server.toUtf8());
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (pactl({QStringLiteral("info")}).contains("Default Source: " + QByteArray(kSource))) {
            m_running = true;
            return;
        }
        QThread::msleep(50);
    }
}

PulseAudioDaemon::~PulseAudioDaemon()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate(); // the server we started, by its process id
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    if (m_hadServer)
        qputenv("PULSE_SERVER", m_previousServer);
    else
        qunsetenv("PULSE_SERVER");
}

QString PulseAudioDaemon::log() const
{
    return QString::fromUtf8(const_cast<QProcess &>(m_process).readAll());
}

QByteArray PulseAudioDaemon::pactl(const QStringList &arguments) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), m_server);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("/usr/bin/pactl"), arguments);
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}

} // namespace qortest
