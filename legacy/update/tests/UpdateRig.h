#pragma once
// A throw-away installation for the legacy updater's tests: a folder T whose "app" holds the
// testable updater as "update", the "update.pem" of a key the rig makes, and the client
// (fake_mirovan_v1) as "tessaly"; the data, cache, configuration and runtime folders of every
// program started from the rig lie inside T. The rig's server hands out the installer stand-in
// signed with the rig's key.
#include "CertifiedKey.h"
#include "TestHttpServer.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace updatetest {

struct RunResult
{
    int exitCode = -1;
    bool finished = false; // the first process and its relocated copy have ended
    QStringList views;     // what the window showed ("<view> <code> <value> <text>", "progress N")
    QString log;           // the updater's log
};

class UpdateRig
{
public:
    UpdateRig();

    QString root() const { return m_dir.path(); }
    QString appDir() const { return root() + QStringLiteral("/app"); }
    QString clientPath() const { return appDir() + QStringLiteral("/tessaly"); }
    QString tempDir() const { return root() + QStringLiteral("/cache/TQ-Update/tmp"); }
    QString logPath() const { return root() + QStringLiteral("/data/Mirovan/TQ-Update/Log/log.txt"); }
    qortest::TestHttpServer &server() { return m_server; }
    const qortest::CertifiedKey &signer() const { return m_signer; }

    // The installer stand-in's bytes, and a route serving it at `path` with its signature at
    // path + ".sig" (none when `signed_` is false).
    static QByteArray installerBytes();
    void serveInstaller(const QString &path, bool signed_ = true);

    // Starts the client (version 1, kept running) from its place or another; its pid.
    qint64 startClient(const QStringList &arguments, const QString &path = QString());

    QProcessEnvironment environment() const;
    // Runs T/app/update (or `program`) with one argument, as the launcher does, and waits for it
    // and its relocated copy to end.
    RunResult run(const QString &argumentString, const QProcessEnvironment &extra = QProcessEnvironment(),
                  int timeoutMs = 60000, const QString &program = QString());

    // What the client copies recorded, oldest first.
    QList<QJsonObject> records() const;
    // The installer's recorded starts.
    QStringList installerStarts() const;

private:
    QTemporaryDir m_dir;
    qortest::TestHttpServer m_server;
    qortest::CertifiedKey m_signer;
};

// Whether a process with that pid runs.
bool running(qint64 pid);

} // namespace updatetest
