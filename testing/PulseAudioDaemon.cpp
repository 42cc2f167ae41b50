#include "PulseAudioDaemon.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

namespace qortest {

namespace {

const char *const kPulseAudio = "/usr/bin/pulseaudio";
const char *const kPactl = "/usr/bin/pactl";
const char *const kParec = "/usr/bin/parec";
// A busy machine (parallel test programs) can keep a module load waiting for seconds.
constexpr int kPactlTimeoutMs = 15000;

} // namespace

PulseAudioDaemon::PulseAudioDaemon(const QString &runtimeFolder, int sineHz)
    : PulseAudioDaemon(runtimeFolder, Options{Layout::MediaEngine, sineHz, true, true})
{
}

PulseAudioDaemon::PulseAudioDaemon(const QString &runtimeFolder, const Options &options) : m_options(options)
{
    start(runtimeFolder);
}

PulseAudioDaemon::~PulseAudioDaemon()
{
    stop();
}

void PulseAudioDaemon::fail(const QString &why)
{
    m_error = why;
}

void PulseAudioDaemon::setEnvironment(const char *name, const QByteArray &value)
{
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
}

QStringList PulseAudioDaemon::arguments(const QString &socket) const
{
    QStringList args{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("--system=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)};
    const auto load = [&args](const QString &module) { args << QStringLiteral("-L") << module; };
    if (m_options.layout == Layout::MediaEngine) {
        load(QStringLiteral("module-null-sink sink_name=%1 sink_properties=device.description=QorTestSink")
                 .arg(QLatin1String(kSink)));
        load(QStringLiteral("module-sine-source source_name=%1 rate=48000 frequency=%2")
                 .arg(QLatin1String(kSource))
                 .arg(m_options.sineHz));
        return args;
    }
    load(QStringLiteral("module-null-sink sink_name=%1").arg(QLatin1String(kRecorderSpeaker)));
    // module-sine-source hands its samples over in second-long blocks; a sine played into a sink
    // of its own and taken from that sink's monitor through a remapped source keeps a
    // microphone's pace (and is no monitor, so the device list shows it).
    if (m_options.microphone) {
        load(QStringLiteral("module-null-sink sink_name=micsink"));
        load(QStringLiteral("module-sine sink=micsink frequency=440"));
        load(QStringLiteral("module-remap-source master=micsink.monitor source_name=%1 "
                            "source_properties=device.description=Microphone")
                 .arg(QLatin1String(kRecorderMicrophone)));
    }
    if (m_options.playedSound)
        load(QStringLiteral("module-sine sink=%1 frequency=1000").arg(QLatin1String(kRecorderSpeaker)));
    // A null sink renders in two-second blocks unless a stream asks for less, and a new stream
    // then waits for the block to end: low-latency loopbacks of the monitors into a drain keep
    // the sinks at a short latency, so recordings start at once.
    load(QStringLiteral("module-null-sink sink_name=drain"));
    load(QStringLiteral("module-loopback source=%1.monitor sink=drain latency_msec=10").arg(QLatin1String(kRecorderSpeaker)));
    if (m_options.microphone)
        load(QStringLiteral("module-loopback source=micsink.monitor sink=drain latency_msec=10"));
    return args;
}

void PulseAudioDaemon::start(const QString &runtimeFolder)
{
    if (!QFile::exists(QLatin1String(kPulseAudio)))
        return fail(QStringLiteral("pulseaudio is not installed"));
    QString root = runtimeFolder;
    if (root.isEmpty()) {
        m_ownFolder = std::make_unique<QTemporaryDir>();
        if (!m_ownFolder->isValid())
            return fail(QStringLiteral("no temporary folder"));
        root = m_ownFolder->path();
    }
    m_folder = QDir(root).absoluteFilePath(QStringLiteral("pulse"));
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = m_folder + QStringLiteral("/native");
    m_server = QStringLiteral("unix:") + socket;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Everything the server keeps stays in the test's folder, and it talks to no session bus.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder);
    env.insert(QStringLiteral("HOME"), m_folder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), m_folder + QStringLiteral("/state"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_folder + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QLatin1String(kPulseAudio), arguments(socket));
    if (!m_process.waitForStarted(5000))
        return fail(QStringLiteral("pulseaudio did not start: ") + m_process.errorString());
    setEnvironment("PULSE_SERVER", m_server.toUtf8());
    if (m_options.layout == Layout::Recorder)
        setEnvironment("XDG_RUNTIME_DIR", root.toLocal8Bit());

    const QByteArray ready = m_options.layout == Layout::MediaEngine ? "Default Source: " + QByteArray(kSource)
                                                                      : QByteArray("Server Name");
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            return fail(QStringLiteral("pulseaudio ended: ") + log());
        if (pactl({QStringLiteral("info")}).contains(ready)) {
            if (m_options.layout == Layout::Recorder) {
                // The speaker is the default sink (the loopback's), whatever was loaded after it.
                pactl({QStringLiteral("set-default-sink"), QLatin1String(kRecorderSpeaker)});
                pactl({QStringLiteral("set-default-source"),
                       m_options.microphone ? QString::fromLatin1(kRecorderMicrophone)
                                            : QString::fromLatin1(kRecorderSpeaker) + QStringLiteral(".monitor")});
                // The loopbacks take the sinks to their short latency within the current block.
                QThread::msleep(2500);
            }
            m_running = true;
            return;
        }
        QThread::msleep(50);
    }
    fail(QStringLiteral("pulseaudio does not answer: ") + log());
}

QByteArray PulseAudioDaemon::record(const QString &source, int ms) const
{
    QProcess recorder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), m_server);
    recorder.setProcessEnvironment(env);
    recorder.start(QLatin1String(kParec), {QStringLiteral("-d"), source, QStringLiteral("--raw"),
                                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                                           QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!recorder.waitForStarted(5000))
        return {};
    QByteArray pcm;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && recorder.state() == QProcess::Running) {
        recorder.waitForReadyRead(200);
        pcm += recorder.readAllStandardOutput();
    }
    recorder.kill(); // the recorder we started, by its process
    recorder.waitForFinished(5000);
    return pcm;
}

void PulseAudioDaemon::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate(); // the server we started, by its process id
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    m_running = false;
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
    m_saved.clear();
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
    tool.start(QLatin1String(kPactl), arguments);
    if (!tool.waitForFinished(kPactlTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(2000);
        return QByteArray();
    }
    if (tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}

} // namespace qortest
