#pragma once
// A rizizi-host process as a test drives it: its own HOME (and with it its "rizizi.ini"), one
// command line at a time answered by its "ok" or "error" line, and its event lines kept in order.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class HostProcess
{
public:
    ~HostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    // Starts the host with `ini` as its settings file.
    bool start(int userId, const QString &role, const QByteArray &ini)
    {
        if (!m_home.isValid())
            return false;
        const QString config = m_home.path() + QStringLiteral("/.qttest/config");
        QDir().mkpath(config);
        QFile file(config + QStringLiteral("/rizizi.ini"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(ini);
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("QOR_RUNTIME_DIR"), m_home.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(QOR_TEST_BIN_DIR "/rizizi-host"));
        m_process.setArguments({QStringLiteral("--id"), QString::number(userId), QStringLiteral("--role"), role});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        return m_process.waitForStarted(10000) && waitFor(QStringLiteral("event ready"), 20000);
    }

    // Sends one command; its "ok" result, or "error ..." / "timeout".
    QString command(const QString &line, int timeoutMs = 10000)
    {
        m_process.write(line.toUtf8() + '\n');
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (int i = 0; i < m_lines.size(); ++i) {
                const QString &l = m_lines.at(i);
                if (l == QLatin1String("ok") || l.startsWith(QLatin1String("ok ")) || l.startsWith(QLatin1String("error"))) {
                    const QString answer = m_lines.takeAt(i);
                    return answer.startsWith(QLatin1String("ok")) ? answer.mid(3) : answer;
                }
            }
            readSome(50);
        }
        return QStringLiteral("timeout");
    }

    // Waits for an event line that starts with the text and takes it (with those before it).
    bool waitFor(const QString &prefix, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            for (int i = 0; i < m_lines.size(); ++i) {
                if (m_lines.at(i).startsWith(prefix)) {
                    m_seen << m_lines.mid(0, i + 1);
                    m_lines.erase(m_lines.begin(), m_lines.begin() + i + 1);
                    return true;
                }
            }
            readSome(50);
        } while (clock.elapsed() < timeoutMs);
        return false;
    }

    // Every event line so far, taken or not, that starts with the text.
    QStringList events(const QString &prefix)
    {
        readSome(0);
        QStringList out;
        for (const QString &l : m_seen + m_lines)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }

    // Repeats `line` until its answer satisfies `done`.
    template <typename Done>
    bool pollUntil(const QString &line, Done done, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (done(command(line)))
                return true;
            readSome(100);
        }
        return false;
    }

private:
    void readSome(int ms)
    {
        m_process.waitForReadyRead(ms);
        m_buffer += m_process.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            // The library's log lines go to standard error; anything else here is the host's.
            if (line.startsWith(QLatin1String("ok")) || line.startsWith(QLatin1String("error"))
                || line.startsWith(QLatin1String("event ")))
                m_lines << line;
        }
        m_process.readAllStandardError();
    }

    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    QStringList m_seen;
};
