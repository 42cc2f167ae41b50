#pragma once
// Runs crash_peer with the real bug reporter beside the tests: a temporary folder (the dump
// folder's parent) and a runtime folder of its own per run, the reporter's log in a file.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

inline QString binPath(const char *name)
{
    return QStringLiteral(QOR_TEST_BIN_DIR "/") + QString::fromLatin1(name);
}

class ReporterRun
{
public:
    ReporterRun()
    {
        QDir().mkpath(tempDir());
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(tempDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString tempDir() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("run")); }
    QString dumpDir() const { return tempDir() + QStringLiteral("/Qor_dmp"); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("peer.log")); }
    QString markerPath() const { return m_dir.filePath(QStringLiteral("restarted.txt")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tempDir());
        env.insert(QStringLiteral("QOR_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("QOR_RESTART_MARKER"), markerPath());
        env.insert(QStringLiteral("QT_LOGGING_TO_CONSOLE"), QStringLiteral("1"));
        return env;
    }

    // crash_peer guard <QorBugReport> <kind> <options...>, started; the caller waits. With
    // fixedLayout every run loads its modules at the same addresses (no address randomisation).
    std::unique_ptr<QProcess> start(const QString &kind, const QStringList &options = {}, bool fixedLayout = false)
    {
        auto peer = std::make_unique<QProcess>();
        peer->setProcessEnvironment(environment());
        peer->setStandardOutputFile(QProcess::nullDevice());
        peer->setStandardErrorFile(logPath());
        const QStringList arguments = QStringList{QStringLiteral("guard"), binPath("QorBugReport"), kind} + options;
        if (fixedLayout)
            peer->start(QStringLiteral("setarch"),
                        QStringList{QSysInfo::currentCpuArchitecture(), QStringLiteral("-R"), binPath("crash_peer")} + arguments);
        else
            peer->start(binPath("crash_peer"), arguments);
        peer->waitForStarted(10000);
        return peer;
    }

    // Runs a silent crash to its end.
    bool crash(const QString &kind, bool fixedLayout = false)
    {
        auto peer = start(kind, {QStringLiteral("--silent")}, fixedLayout);
        const bool ended = peer->waitForFinished(60000) && peer->exitStatus() == QProcess::NormalExit &&
                           peer->exitCode() == 0;
        return ended && waitForReporterEnd();
    }

    QString log() const { return QString::fromUtf8(qortest::readFile(logPath())); }
    // The reporter logs its last line when it ends.
    bool waitForReporterEnd(int timeoutMs = 60000) const
    {
        return qortest::waitUntil([this] { return log().contains(QLatin1String("bugreport: done")); }, timeoutMs);
    }

    QStringList dumpFiles() const
    {
        return QDir(dumpDir()).entryList(QDir::Files, QDir::Name);
    }
    QString fileWith(const char *extension) const
    {
        for (const QString &name : dumpFiles()) {
            if (name.endsWith(QLatin1String(extension)))
                return dumpDir() + QLatin1Char('/') + name;
        }
        return QString();
    }
    QByteArray reportBytes() const { return qortest::readFile(fileWith(".txt")); }
    QString report() const { return QString::fromUtf8(reportBytes().mid(3)); }
    // The lines of the report's "CallStack:" section.
    QStringList callStackLines() const
    {
        return report()
            .section(QStringLiteral("CallStack:\r\n"), 1)
            .section(QStringLiteral("\r\nRegs:"), 0, 0)
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QString signature() const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Crash Signature: ([0-9a-f]{32})\r\n")).match(report());
        return m.hasMatch() ? m.captured(1) : QString();
    }

private:
    QTemporaryDir m_dir;
};
