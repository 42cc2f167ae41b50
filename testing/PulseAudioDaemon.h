#pragma once
// A PulseAudio server of a test program's own: `pulseaudio` with its socket and state in a private
// runtime folder, ended by its own process. While it runs, PULSE_SERVER of this process names it,
// so every PulseAudio client of the test finds it and no other. Two device layouts:
// - the media engine's (the default): a null sink "qor_test_sink" (its monitor reads back what was
//   played) and a sine source "qor_test_sine", the server's defaults;
// - the legacy recorder's: a null sink "speaker" (its monitor is the loopback), a 440 Hz microphone
//   "mic" and a 1000 Hz sine played into the speaker, each of the two left out on request, the
//   sinks kept at a short latency; the process's XDG_RUNTIME_DIR points at the folder as well.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qortest {

class PulseAudioDaemon
{
public:
    static constexpr const char *kSink = "qor_test_sink";
    static constexpr const char *kSinkMonitor = "qor_test_sink.monitor";
    static constexpr const char *kSource = "qor_test_sine";
    static constexpr const char *kRecorderSpeaker = "speaker";
    static constexpr const char *kRecorderMicrophone = "mic";

    enum class Layout { MediaEngine, Recorder };
    struct Options
    {
        Layout layout = Layout::MediaEngine;
        int sineHz = 440;         // the media engine's sine source
        bool microphone = true;   // the recorder's "mic"
        bool playedSound = true;  // the recorder's sine played into "speaker"
    };
    static Options recorder(bool microphone = true, bool playedSound = true)
    {
        return {Layout::Recorder, 440, microphone, playedSound};
    }

    // Starts the server in the folder (a temporary one of its own when empty) and waits until it
    // answers; isRunning() says whether it did, error() why not.
    explicit PulseAudioDaemon(const QString &runtimeFolder = QString(), int sineHz = 440);
    PulseAudioDaemon(const QString &runtimeFolder, const Options &options);
    // stop().
    ~PulseAudioDaemon();
    PulseAudioDaemon(const PulseAudioDaemon &) = delete;
    PulseAudioDaemon &operator=(const PulseAudioDaemon &) = delete;

    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }
    // The server's log so far, for a test's failure message.
    QString log() const;
    // "unix:<socket>".
    QString server() const { return m_server; }
    // Runs pactl against this server; the output, empty on failure.
    QByteArray pactl(const QStringList &arguments) const;
    // What a source (a sink's monitor: what was played) gives for a while, with parec: 16-bit
    // mono PCM at 48 kHz; empty when it cannot be recorded.
    QByteArray record(const QString &source, int ms) const;
    // Ends the server (by its process) and restores the environment it changed.
    void stop();

private:
    void start(const QString &runtimeFolder);
    QStringList arguments(const QString &socket) const;
    void fail(const QString &why);
    void setEnvironment(const char *name, const QByteArray &value);

    struct SavedVariable
    {
        QByteArray name;
        QByteArray value;
        bool wasSet = false;
    };

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QString m_folder;
    QProcess m_process;
    QString m_server;
    QString m_error;
    // The variables of this process it set, with what they held before.
    QList<SavedVariable> m_saved;
    bool m_running = false;
};

} // namespace qortest
