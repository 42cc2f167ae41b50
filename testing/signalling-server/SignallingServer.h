#pragma once
// Starts the Node signalling test peer (server.js beside this file) on 127.0.0.1 with ports
// chosen at run time, drives its control endpoint and stops it on destruction. The calls block
// without an event loop, so any thread may use them.
#include <QJsonObject>
#include <QProcess>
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
    ~SignallingServer();
    SignallingServer(const SignallingServer &) = delete;
    SignallingServer &operator=(const SignallingServer &) = delete;

    // Node and the peer's node_modules are there.
    static bool available(QString *why = nullptr);
    static QString folder();

    // Starts the peer and waits until it listens; false with error() set. The wait is long: Node
    // starts slowly while a whole test run loads the machine.
    bool start(int timeoutMs = 60000);
    QString error() const { return error_; }
    int port() const { return port_; }
    int controlPort() const { return controlPort_; }
    // "http://127.0.0.1:PORT" or "https://..." for TLS.
    QString address() const;

    // Posts one control action; the peer's answer, or {"ok":false,"error":...}.
    QJsonObject control(const QJsonObject &action, int timeoutMs = 15000);
    // The peer's state: "events" (what the clients sent), "rooms", "connections".
    QJsonObject state(int timeoutMs = 15000);

private:
    QJsonObject request(const QByteArray &method, const QByteArray &body, int timeoutMs);

    Options options_;
    QProcess process_;
    QString error_;
    int port_ = 0;
    int controlPort_ = 0;
};

} // namespace qortest
