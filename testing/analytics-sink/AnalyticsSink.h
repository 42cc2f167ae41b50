#pragma once
// The analytics server for tests: a loopback listener that records the events of every posted
// batch (a JSON array of event objects).
#include "TestHttpServer.h"

#include <QJsonObject>
#include <QList>

#include <mutex>

namespace qortest {

class AnalyticsSink
{
public:
    bool start();
    // The address the kit posts to, with the server's project parameter.
    QString url() const;
    // Answer every later post with 500 (true) or 200.
    void setFailing(bool failing);
    QList<QJsonObject> events() const;
    int posts() const;

private:
    mutable std::mutex m_mutex;
    bool m_failing = false;
    QList<QJsonObject> m_events;
    int m_posts = 0;
    // Last, so it stops answering before the records it writes go away.
    TestHttpServer m_server;
};

} // namespace qortest
