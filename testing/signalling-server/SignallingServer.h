#pragma once
// Starts the Node signalling test peer (server.js beside this file) on 127.0.0.1 with ports
// chosen at run time, drives its control endpoint and stops it on destruction. The calls block
// without an event loop, so any thread may use them.
#include "NodePeerProcess.h"

#include <QJsonObject>
#include <QString>

namespace qortest {

class SignallingServer
{
public:
    struct Options
    {
        QString certFile;  // TLS when both are set
        QString keyFile;
        int pingIntervalMs = 0;  // 0: the server's default
        int pingTimeoutMs = 0;
        bool quiet = false;  // no record of the events received
    };

    SignallingServer();
    explicit SignallingServer(Options options);
    SignallingServer(const SignallingServer &) = delete;
    SignallingServer &operator=(const SignallingServer &) = delete;

    // Node and the peer's node_modules are there.
    static bool available(QString *why = nullptr);
    static QString folder();

    // Starts the peer and waits until it listens; false with error() set. The wait is long: Node
    // starts slowly while a whole test run loads the machine.
    bool start(int timeoutMs = 60000);
    QString error() const { return error_.isEmpty() ? peer_.error() : error_; }
    int port() const { return peer_.port(QStringLiteral("port")); }
    int controlPort() const { return peer_.port(QStringLiteral("control")); }
    // "http://127.0.0.1:PORT" or "https://..." for TLS.
    QString address() const;
    qint64 processId() const { return peer_.processId(); }

    // Posts one control action; the peer's answer, or {"ok":false,"error":...}.
    QJsonObject control(const QJsonObject &action, int timeoutMs = 15000) { return peer_.control(action, timeoutMs); }
    // The peer's state: "events" (what the clients sent), "rooms", "connections".
    QJsonObject state(int timeoutMs = 15000) { return peer_.state(timeoutMs); }

private:
    Options options_;
    NodePeerProcess peer_;
    QString error_;
};

} // namespace qortest
