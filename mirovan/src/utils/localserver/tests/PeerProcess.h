#pragma once
// A test peer program run for the length of a test: started from the programs' folder with
// the test's environment, its report lines (one JSON object each) collected as they come.
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

class PeerProcess
{
public:
    PeerProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(qortest::binDir() + QLatin1Char('/') + program, arguments);
        m_process.waitForStarted(5000);
    }
    ~PeerProcess() { kill(); }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // The first report line (from the start) that `match` accepts; an empty object when none
    // comes within timeoutMs.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 10000)
    {
        QJsonObject found;
        qortest::waitUntil(
            [&] {
                collect();
                for (const QJsonObject &line : m_lines) {
                    if (match(line)) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    // Waits for the n-th line that has `key` (from 1) and returns all such lines so far.
    QList<QJsonObject> waitForCount(const QString &key, int n, int timeoutMs = 10000)
    {
        qortest::waitUntil([&] { return linesWith(key).size() >= n; }, timeoutMs);
        return linesWith(key);
    }

    QList<QJsonObject> linesWith(const QString &key)
    {
        collect();
        QList<QJsonObject> out;
        for (const QJsonObject &line : m_lines) {
            if (line.contains(key))
                out.append(line);
        }
        return out;
    }

    bool waitForEvent(const QString &event, int timeoutMs = 10000)
    {
        return !waitFor([&](const QJsonObject &line) { return line.value("event").toString() == event; }, timeoutMs)
                    .isEmpty();
    }

    bool waitForExit(int timeoutMs = 10000)
    {
        return qortest::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    // Ends the peer at once, as a crash would: a server leaves its socket file behind.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    void collect()
    {
        m_partial += m_process.readAllStandardOutput();
        int end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(m_partial.left(end)).object();
            m_partial.remove(0, end + 1);
            if (!line.isEmpty())
                m_lines.append(line);
        }
    }

    QProcess m_process;
    QByteArray m_partial;
    QList<QJsonObject> m_lines;
};
