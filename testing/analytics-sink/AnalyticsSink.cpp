#include "analytics-sink/AnalyticsSink.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qortest {

bool AnalyticsSink::start()
{
    m_server.route(QStringLiteral("/sa"), [this](const TestHttpServer::Request &request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_posts;
        if (m_failing) {
            TestHttpServer::Response response = TestHttpServer::Response::ok("failing");
            response.status = 500;
            return response;
        }
        for (const QJsonValue &event : QJsonDocument::fromJson(request.body).array())
            m_events.append(event.toObject());
        return TestHttpServer::Response::ok("{}", "application/json");
    });
    return m_server.start();
}

QString AnalyticsSink::url() const
{
    return m_server.url(QStringLiteral("/sa?project=default"));
}

void AnalyticsSink::setFailing(bool failing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failing = failing;
}

QList<QJsonObject> AnalyticsSink::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

int AnalyticsSink::posts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posts;
}

} // namespace qortest
