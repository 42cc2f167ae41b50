#pragma once
// A PulseAudio server of a test program's own: `pulseaudio` in a runtime folder the test gives,
// with one null sink ("qor_test_sink", whose monitor reads back what was played) and one sine
// source ("qor_test_sine"), the defaults of the server. While it runs, PULSE_SERVER of this
// process names it, so every PulseAudio client of the test finds it and no other.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qortest {

class PulseAudioDaemon
{
public:
    static constexpr const char *kSink = "qor_test_sink";
    static constexpr const char *kSinkMonitor = "qor_test_sink.monitor";
    static constexpr const char *kSource = "qor_test_sine";

    // Waits until the server answers; isRunning() says whether it did.
    PulseAudioDaemon(const QString &runtimeFolder, int sineHz = 440);
    // Ends the server it started (by its process) and restores PULSE_SERVER.
    ~PulseAudioDaemon();
    PulseAudioDaemon(const PulseAudioDaemon &) = delete;
    PulseAudioDaemon &operator=(const PulseAudioDaemon &) = delete;

    bool isRunning() const { return m_running; }
    // The server's log so far, for a test's failure message.
    QString log() const;
    // "unix:<socket>".
    QString server() const { return m_server; }
    // Runs pactl against this server; the output, empty on failure.
    QByteArray pactl(const QStringList &arguments) const;

private:
    QProcess m_process;
    QString m_server;
    QByteArray m_previousServer;
    bool m_hadServer = false;
    bool m_running = false;
};

} // namespace qortest
