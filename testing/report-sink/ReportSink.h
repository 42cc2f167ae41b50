#pragma once
// The report servers for tests: two loopback listeners standing for the main and the backup
// line of "reportServerUrl". Every beacon request is recorded with its line, channel and decoded
// query; a line can be told to answer 500, reset the connection or answer late.
#include "TestHttpServer.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace qortest {

struct Beacon
{
    int line = 0;        // 0 main, 1 backup (the sink's own records)
    QString channel;     // "critical.gif" ...
    QString rawQuery;    // as sent
    QStringList keys;    // query keys in order
    QMap<QString, QString> query; // decoded values; a repeated key keeps its first value
    bool answered = true; // false when the line was failing
    QString value(const QString &key) const { return query.value(key); }
};

// Splits "<base><channel>?<query>" (or a request target "/<channel>?<query>") into a beacon.
Beacon decodeBeacon(const QString &url);

class ReportSink
{
public:
    enum class Fault { None, ServerError, Reset, Delay };

    ReportSink();
    ~ReportSink();

    bool start();
    // "http://127.0.0.1:<port>/" of the main or the backup line.
    QString lineUrl(int line) const;
    void setFault(int line, Fault fault, int delayMs = 0);

    QList<Beacon> beacons() const;
    // The beacons of one channel whose "opt" (when given) matches, in arrival order.
    QList<Beacon> beacons(const QString &channel, const QString &opt = QString()) const;
    void clear();
    bool waitFor(const std::function<bool(const QList<Beacon> &)> &pred, int timeoutMs = 10000) const;

private:
    struct Line
    {
        Fault fault = Fault::None;
        int delayMs = 0;
    };
    TestHttpServer::Response answer(int line, const TestHttpServer::Request &request);

    mutable std::mutex m_mutex;
    Line m_lines[2];
    QList<Beacon> m_beacons;
    // Last, so they stop answering before the records they write go away.
    TestHttpServer m_servers[2];
};

} // namespace qortest
