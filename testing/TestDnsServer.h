#pragma once
// A DNS responder for tests: UDP on 127.0.0.1 with a port picked at run time, answering from a
// table of A and CNAME records that the test fills. It runs on a thread of its own, so code that
// blocks the main thread while it resolves still gets its answers.
#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace qortest {

class TestDnsServer
{
public:
    TestDnsServer() = default;
    ~TestDnsServer();
    TestDnsServer(const TestDnsServer &) = delete;
    TestDnsServer &operator=(const TestDnsServer &) = delete;

    bool start();
    quint16 port() const { return port_; }
    // "127.0.0.1:<port>", the form the name-server list settings take.
    QString serverText() const;

    // Names are matched exactly as written. A name's CNAME chain is answered first, then the
    // A records of its end; a name with neither is answered "no such name".
    void addA(const QString &name, const QString &ipv4);
    void addCname(const QString &name, const QString &target);
    // While silent, questions get no answer at all.
    void setSilent(bool silent);
    // When set, names that it refuses are answered "no such name", whatever the table holds.
    // Called on the server's thread.
    void setGate(std::function<bool(const QString &name)> gate);
    // When set, every question is answered with the question's id followed by these bytes.
    void setRawReply(const QByteArray &bytesAfterId);

    // The names asked, in order of arrival.
    QStringList queriedNames() const;
    int queryCount(const QString &name) const;

private:
    void serve();
    QByteArray answer(const QByteArray &query);

    int socket_ = -1;
    int wakePipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    QMultiHash<QString, QByteArray> aRecords_; // name -> 4 address bytes
    QHash<QString, QString> cnames_;
    std::function<bool(const QString &)> gate_;
    QByteArray rawReply_;
    bool silent_ = false;
    QStringList queried_;
};

} // namespace qortest
