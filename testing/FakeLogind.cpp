/*
 * Starts a private D-Bus daemon, points the system bus variable at it, then starts the fake login
 * service there and exchanges lines with it over its standard streams.
 */
#include "FakeLogind.h"

#include "TestSupport.h"

namespace qortest {

FakeLogind::FakeLogind()
{
    if (!m_dir.isValid())
        return;
    // The session bus's own configuration, listening where this object says.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1"),
                                                  QStringLiteral("--address=unix:path=") + m_dir.path() + "/bus"});
    // The daemon's first output line is its address, which both the variable and the fake need.
    if (!m_daemon.waitForStarted(5000) || !waitUntil([&] { return m_daemon.canReadLine(); }, 10000))
        return;
    const QByteArray address = m_daemon.readLine().trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    m_fake.setProgram(QStringLiteral(QOR_TEST_BIN_DIR) + QStringLiteral("/fakelogin1"));
    m_fake.setArguments({QString::fromUtf8(address)});
    m_fake.start();
    m_ready = m_fake.waitForStarted(5000) && waitForLine("ready");
}

FakeLogind::~FakeLogind()
{
    // The client is stopped before its bus.
    for (QProcess *p : {&m_fake, &m_daemon}) {
        p->kill();
        p->waitForFinished(5000);
    }
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// Takes in whatever complete lines are there, without waiting, and returns all those not yet
// matched.
QList<QByteArray> FakeLogind::pendingLines()
{
    while (m_fake.canReadLine())
        m_lines.append(m_fake.readLine().trimmed());
    return m_lines;
}

bool FakeLogind::waitForLine(const QByteArray &prefix, int timeoutMs)
{
    return waitUntil(
        [&] {
            pendingLines();
            for (int i = 0; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(prefix)) {
                    // Taking the line out lets it satisfy one wait only.
                    m_seen.append(m_lines.takeAt(i));
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

void FakeLogind::command(const QByteArray &line)
{
    m_fake.write(line + '\n');
}

} // namespace qortest
