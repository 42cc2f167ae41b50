#pragma once
// A media test peer program run beside a test: it prints "READY" once it publishes and plays,
// then "SEEN <user id>" lines; closing its standard input ends it. Stopped when this goes.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace qortest {

class MediaPeerProcess
{
public:
    MediaPeerProcess() = default;
    ~MediaPeerProcess();
    MediaPeerProcess(const MediaPeerProcess &) = delete;
    MediaPeerProcess &operator=(const MediaPeerProcess &) = delete;

    // Starts the program of the build's bin folder and waits for its "READY".
    bool start(const QString &program, const QStringList &arguments);
    // Waits until the output so far contains text.
    bool waitForOutput(const QByteArray &text);
    // Closes its input and waits for its end.
    bool finish(int timeoutMs);
    // Ends it if it runs: input closed, killed after ten seconds.
    void stop();

    QByteArray output() const { return m_output; }
    QByteArray errorOutput() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace qortest
