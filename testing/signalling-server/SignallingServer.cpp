#include "SignallingServer.h"

#include <QFileInfo>

namespace qortest {

SignallingServer::SignallingServer() : SignallingServer(Options()) {}

SignallingServer::SignallingServer(Options options)
    : options_(std::move(options)), peer_(QStringLiteral("signalling peer"))
{
}

QString SignallingServer::folder()
{
    return QStringLiteral(QOR_SIGNALLING_SERVER_DIR);
}

bool SignallingServer::available(QString *why)
{
    QString reason;
    if (NodePeerProcess::nodeProgram().isEmpty())
        reason = QStringLiteral("node is not installed");
    else if (!QFileInfo(folder() + QStringLiteral("/node_modules/socket.io")).isDir())
        reason = QStringLiteral("run `npm ci` in ") + folder();
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool SignallingServer::start(int timeoutMs)
{
    if (!available(&error_))
        return false;
    QStringList args{folder() + QStringLiteral("/server.js")};
    if (!options_.certFile.isEmpty() && !options_.keyFile.isEmpty())
        args << QStringLiteral("--cert") << options_.certFile << QStringLiteral("--key") << options_.keyFile;
    if (options_.pingIntervalMs > 0)
        args << QStringLiteral("--ping-interval") << QString::number(options_.pingIntervalMs);
    if (options_.pingTimeoutMs > 0)
        args << QStringLiteral("--ping-timeout") << QString::number(options_.pingTimeoutMs);
    if (options_.quiet)
        args << QStringLiteral("--quiet");
    if (!peer_.start(args, timeoutMs))
        return false;
    if (port() <= 0) {
        error_ = QStringLiteral("the signalling peer's start line has no port");
        return false;
    }
    return true;
}

QString SignallingServer::address() const
{
    const bool tls = !options_.certFile.isEmpty() && !options_.keyFile.isEmpty();
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

} // namespace qortest
