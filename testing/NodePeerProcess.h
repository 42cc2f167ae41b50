#pragma once
// A Node test peer run as a child process: started with its script, it prints one JSON line of
// the ports it chose and serves a control endpoint (POST / an action, GET /state) over HTTP/1.0;
// it ends when its standard input closes. The calls block without an event loop, so any thread
// may use them.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qortest {

class NodePeerProcess
{
public:
    // `name` goes into the errors ("the <name> did not report its ports").
    explicit NodePeerProcess(QString name);
    ~NodePeerProcess();
    NodePeerProcess(const NodePeerProcess &) = delete;
    NodePeerProcess &operator=(const NodePeerProcess &) = delete;

    // The node (or nodejs) program on PATH, or empty.
    static QString nodeProgram();

    // Runs node with `arguments` (the script first) and waits for the start line; false with
    // error() set. `controlKey` names the start line's control port.
    bool start(const QStringList &arguments, int timeoutMs, const QString &controlKey = QStringLiteral("control"));
    QString error() const { return error_; }
    // The start line's fields (the ports).
    QJsonObject startLine() const { return startLine_; }
    int port(const QString &key) const { return startLine_.value(key).toInt(); }
    // The node process's id, for benchmarks that read its CPU time; 0 when not running.
    qint64 processId() const { return process_.processId(); }

    // Posts one control action; the peer's answer, or {"ok":false,"error":...}.
    QJsonObject control(const QJsonObject &action, int timeoutMs);
    QJsonObject state(int timeoutMs);

private:
    QJsonObject request(const QByteArray &method, const QByteArray &body, int timeoutMs);

    QString name_;
    QProcess process_;
    QString error_;
    QJsonObject startLine_;
    int controlPort_ = 0;
};

} // namespace qortest
