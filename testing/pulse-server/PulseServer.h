#pragma once
// A PulseAudio server of a test program's own: its runtime folder is private, and the process
// environment points libpulse at it while the object lives. Modules: the native protocol, a null
// sink "speaker" (its monitor is the loopback), a 440 Hz sine source "mic" (the microphone) and
// a 1000 Hz sine played into the speaker (the played sound); each can be left out.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PulseServer
{
public:
    struct Options
    {
        bool microphone = true;
        bool playedSound = true;
    };
    PulseServer();
    explicit PulseServer(const Options &options);
    ~PulseServer();

    // Starts the server and waits until it answers; false (with the reason) when it cannot run.
    bool start(QString *error = nullptr);
    void stop();
    // Runs pactl against this server; its standard output.
    QString pactl(const QStringList &arguments) const;
    QString runtimeDir() const { return m_dir.path(); }

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_oldRuntimeDir;
    QByteArray m_oldServer;
};
