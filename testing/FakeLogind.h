#pragma once
// A private D-Bus daemon with the stand-in logind (platform/win32/tests/peers/fakelogin1) on it;
// DBUS_SYSTEM_BUS_ADDRESS points at it while the object lives, so the power layer of this
// process talks to it. The fake's lines ("inhibit ...", "released ...", "slept ...") are read
// with waitForLine.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

namespace qortest {

class FakeLogind
{
public:
    FakeLogind();
    ~FakeLogind();

    bool isReady() const { return m_ready; }
    // Waits for a line starting with the prefix; earlier unmatched lines stay for later waits.
    bool waitForLine(const QByteArray &prefix, int timeoutMs = 10000);
    // The line waitForLine matched last.
    QByteArray lastLine() const { return m_seen.isEmpty() ? QByteArray() : m_seen.last(); }
    QList<QByteArray> pendingLines();
    void command(const QByteArray &line);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_fake;
    QList<QByteArray> m_lines;
    QList<QByteArray> m_seen;
    bool m_ready = false;
};

} // namespace qortest
