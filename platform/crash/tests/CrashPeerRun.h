/*
 * Starts crash_peer as a child process, waits for it to end and returns its exit data, its output
 * and the parsed companion record in one PeerResult. The record travels through a file:
 * runCrashPeer names it in the child's environment, the companion started by the child inherits
 * that name and writes there, and the file is read only after the child has ended. The caller owns
 * the temporary folder.
 */
#pragma once
// Runs the crashing peer and reads what the companion peer recorded as its bug reporter.
#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct CompanionRecord
{
    bool exists = false;
    QStringList args;
    QHash<QString, QString> fields;

    QString value(const char *key) const { return fields.value(QString::fromLatin1(key)); }
    // Gives 0 for a missing or non-numeric key, so check `exists` before a comparison with 0 means
    // anything.
    qulonglong number(const char *key) const { return value(key).toULongLong(); }
};

// Splits at the first '=' only, so a value may hold more: "arg=/a=b" gives "arg" and "/a=b".
// Arguments keep their order; for other keys a later line replaces an earlier one.
inline CompanionRecord parseCompanionRecord(const QByteArray &bytes, bool exists)
{
    CompanionRecord record;
    record.exists = exists;
    for (const QByteArray &line : bytes.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq));
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == QLatin1String("arg"))
            record.args.append(value);
        else
            record.fields.insert(key, value);
    }
    return record;
}

struct PeerResult
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    qint64 pid = 0;
    QByteArray out;
    QByteArray err;
    CompanionRecord record;
};

inline QString peerPath(const char *name)
{
    return QStringLiteral(QOR_TEST_BIN_DIR "/") + QString::fromLatin1(name);
}

// Runs crash_peer with the arguments; the companion peer, when started, records into the
// temporary folder and behaves as `mode` says.
inline PeerResult runCrashPeer(const QTemporaryDir &dir, const QStringList &args, const QString &mode = QString(),
                               int timeoutMs = 30000)
{
    const QString recordPath = dir.filePath(QStringLiteral("record.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_COMPANION_RECORD"), recordPath);
    if (!mode.isEmpty())
        env.insert(QStringLiteral("QOR_COMPANION_MODE"), mode);
    QProcess peer;
    peer.setProcessEnvironment(env);
    peer.start(peerPath("crash_peer"), args);
    PeerResult result;
    peer.waitForStarted(10000);
    result.pid = peer.processId();
    result.finished = peer.waitForFinished(timeoutMs);
    // A peer that outlives the timeout is killed and reaped; `finished` stays false even though
    // the exit values below are filled in.
    if (!result.finished) {
        peer.kill();
        peer.waitForFinished();
    }
    result.status = peer.exitStatus();
    result.exitCode = peer.exitCode();
    result.out = peer.readAllStandardOutput();
    result.err = peer.readAllStandardError();
    QFile file(recordPath);
    const bool exists = file.open(QIODevice::ReadOnly);
    result.record = parseCompanionRecord(exists ? file.readAll() : QByteArray(), exists);
    return result;
}
