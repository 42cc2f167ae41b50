#include "PulseServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

PulseServer::PulseServer() : PulseServer(Options{}) {}

PulseServer::PulseServer(const Options &options) : m_options(options) {}

PulseServer::~PulseServer()
{
    stop();
}

bool PulseServer::start(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty())
        return fail(QStringLiteral("pulseaudio is not installed"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--daemonize=no"),
                     QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix"),
                     QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=speaker")};
    // module-sine-source hands its samples over in second-long blocks; a sine played into a sink
    // of its own and taken from that sink's monitor through a remapped source keeps a
    // microphone's pace (and is no monitor, so the device list shows it).
    if (m_options.microphone)
        args << QStringLiteral("-L") << QStringLiteral("module-null-sink sink_name=micsink")
             << QStringLiteral("-L") << QStringLiteral("module-sine sink=micsink frequency=440")
             << QStringLiteral("-L")
             << QStringLiteral("module-remap-source master=micsink.monitor source_name=mic "
                               "source_properties=device.description=Microphone");
    if (m_options.playedSound)
        args << QStringLiteral("-L") << QStringLiteral("module-sine sink=speaker frequency=1000");
    // A null sink renders in two-second blocks unless a stream asks for less, and a new stream
    // then waits for the block to end: low-latency loopbacks of the monitors into a drain keep
    // the sinks at a short latency, so recordings start at once.
    args << QStringLiteral("-L") << QStringLiteral("module-null-sink sink_name=drain")
         << QStringLiteral("-L") << QStringLiteral("module-loopback source=speaker.monitor sink=drain latency_msec=10");
    if (m_options.microphone)
        args << QStringLiteral("-L") << QStringLiteral("module-loopback source=micsink.monitor sink=drain latency_msec=10");
    m_process.start(pulseaudio, args);
    if (!m_process.waitForStarted(5000))
        return fail(QStringLiteral("pulseaudio did not start: ") + m_process.errorString());
    m_oldRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    m_oldServer = qgetenv("PULSE_SERVER");
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + m_dir.path() + "/pulse/native").toLocal8Bit());
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            return fail(QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(m_process.readAll()));
        if (pactl({QStringLiteral("info")}).contains(QLatin1String("Server Name"))) {
            // The speaker is the default sink (the loopback's), whatever was loaded after it.
            pactl({QStringLiteral("set-default-sink"), QStringLiteral("speaker")});
            pactl({QStringLiteral("set-default-source"), m_options.microphone ? QStringLiteral("mic") : QStringLiteral("speaker.monitor")});
            // The loopbacks take the sinks to their short latency within the current block.
            QThread::msleep(2500);
            return true;
        }
        QThread::msleep(100);
    }
    return fail(QStringLiteral("pulseaudio does not answer: ") + QString::fromLocal8Bit(m_process.readAll()));
}

void PulseServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        qputenv("XDG_RUNTIME_DIR", m_oldRuntimeDir);
        if (m_oldServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_oldServer);
    }
}

QString PulseServer::pactl(const QStringList &arguments) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.path() + QStringLiteral("/pulse/native"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}
