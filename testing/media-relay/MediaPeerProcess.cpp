/*
 * Drives a peer through its pipes: output is gathered until an expected text appears, and closing
 * the input asks the peer to end.
 */
#include "MediaPeerProcess.h"

#include "TestSupport.h"

namespace qortest {

MediaPeerProcess::~MediaPeerProcess()
{
    stop();
}

bool MediaPeerProcess::start(const QString &program, const QStringList &arguments)
{
    m_process.setProgram(binDir() + "/" + program);
    m_process.setArguments(arguments);
    m_process.start();
    return m_process.waitForStarted(10000) && waitForOutput("READY");
}

bool MediaPeerProcess::waitForOutput(const QByteArray &text)
{
    return waitUntil(
        [&] {
            // The output is never cleared, so a text that came earlier is found at once.
            m_output += m_process.readAllStandardOutput();
            return m_output.contains(text);
        },
        20000);
}

bool MediaPeerProcess::finish(int timeoutMs)
{
    m_process.closeWriteChannel();
    return m_process.waitForFinished(timeoutMs);
}

void MediaPeerProcess::stop()
{
    // The kill comes only after the polite end has timed out.
    if (m_process.state() != QProcess::NotRunning && !finish(10000))
        m_process.kill();
}

} // namespace qortest
