#pragma once
// A classroom-peer process as a test drives it: started with its arguments, one command line
// at a time answered by its "ok" or "error" line, and waits for event lines.
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace qortest {

class PeerProcess
{
public:
    ~PeerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("quit\n");
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(2000);
        }
    }

    bool start(const QStringList &arguments)
    {
        process.setProgram(binDir() + QStringLiteral("/classroom-peer"));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start();
        return process.waitForStarted(10000) && waitFor(QStringLiteral("event ready"), 20000);
    }

    // Sends one command; its "ok" result, or "error ..." / "timeout". The peer answers its
    // commands one at a time in order, so the answers of commands that timed out come first and
    // are passed over.
    QString command(const QString &line, int timeoutMs = 10000)
    {
        process.write(line.toUtf8() + '\n');
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (int i = 0; i < lines.size(); ++i) {
                if (!lines.at(i).startsWith(QStringLiteral("ok")) && !lines.at(i).startsWith(QStringLiteral("error")))
                    continue;
                const QString answer = lines.takeAt(i--);
                if (unanswered > 0) {
                    --unanswered;
                    continue;
                }
                return answer.startsWith(QStringLiteral("ok")) ? answer.mid(3) : answer;
            }
            readSome(100);
        }
        ++unanswered;
        return QStringLiteral("timeout");
    }

    // Waits for a line that starts with the text (events stay readable in seen).
    bool waitFor(const QString &prefix, int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (int i = 0; i < lines.size(); ++i) {
                if (lines.at(i).startsWith(prefix)) {
                    seen << lines.takeAt(i);
                    return true;
                }
            }
            readSome(100);
        }
        return false;
    }

    // The lines read so far that start with the text and were not waited for.
    QStringList pending(const QString &prefix)
    {
        readSome(0);
        return lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }

    QStringList seen;

private:
    void readSome(int ms)
    {
        process.waitForReadyRead(ms);
        buffer += process.readAllStandardOutput();
        int end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
        }
        process.readAllStandardError();
    }

    QProcess process;
    QByteArray buffer;
    QStringList lines;
    // Commands that timed out: their answers are still to come.
    int unanswered = 0;
};

} // namespace qortest
