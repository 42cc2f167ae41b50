#pragma once
// Starts the Node legacy classroom peer (server.js beside this file: the gate on one UDP and TCP
// port and the registration server) on 127.0.0.1 with ports chosen at run time, drives its control
// endpoint and stops it on destruction. The calls block without an event loop, so any thread may
// use them.
#include "NodePeerProcess.h"

#include <QJsonObject>
#include <QString>

namespace qortest {

class LegacyClassroomServer
{
public:
    LegacyClassroomServer();
    LegacyClassroomServer(const LegacyClassroomServer &) = delete;
    LegacyClassroomServer &operator=(const LegacyClassroomServer &) = delete;

    // Node is there.
    static bool available(QString *why = nullptr);
    static QString folder();

    // Starts the peer and waits until it listens; false with error() set.
    bool start(int timeoutMs = 60000);
    QString error() const { return error_.isEmpty() ? peer_.error() : error_; }
    // The gate's port (UDP and TCP), the registration server's and the control endpoint's.
    int gatePort() const { return peer_.port(QStringLiteral("gate")); }
    int regPort() const { return peer_.port(QStringLiteral("reg")); }
    int controlPort() const { return peer_.port(QStringLiteral("control")); }

    // Posts one control action (listed at the top of server.js); the peer's answer, or
    // {"ok":false,"error":...}.
    QJsonObject control(const QJsonObject &action, int timeoutMs = 15000) { return peer_.control(action, timeoutMs); }
    // The peer's record: "gate" (gate requests), "events" (room messages the clients sent),
    // "tlsQueries", "connections" (user ids linked now).
    QJsonObject state(int timeoutMs = 15000) { return peer_.state(timeoutMs); }

private:
    NodePeerProcess peer_;
    QString error_;
};

} // namespace qortest
