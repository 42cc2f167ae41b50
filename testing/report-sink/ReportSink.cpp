#include "report-sink/ReportSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace qortest {

Beacon decodeBeacon(const QString &url)
{
    Beacon beacon;
    const int mark = url.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? url : url.left(mark);
    beacon.channel = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    beacon.rawQuery = mark < 0 ? QString() : url.mid(mark + 1);
    for (const QString &item : beacon.rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int equals = item.indexOf(QLatin1Char('='));
        const QString key = QUrl::fromPercentEncoding((equals < 0 ? item : item.left(equals)).toUtf8());
        const QString value = equals < 0 ? QString() : QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
        beacon.keys << key;
        if (!beacon.query.contains(key))
            beacon.query.insert(key, value);
    }
    return beacon;
}

ReportSink::ReportSink() = default;
ReportSink::~ReportSink() = default;

bool ReportSink::start()
{
    for (int line = 0; line < 2; ++line) {
        m_servers[line].route(QStringLiteral("*"),
                              [this, line](const TestHttpServer::Request &request) { return answer(line, request); });
        if (!m_servers[line].start())
            return false;
    }
    return true;
}

QString ReportSink::lineUrl(int line) const
{
    return m_servers[line].url(QStringLiteral("/"));
}

void ReportSink::setFault(int line, Fault fault, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines[line] = Line{fault, delayMs};
}

TestHttpServer::Response ReportSink::answer(int line, const TestHttpServer::Request &request)
{
    Beacon beacon = decodeBeacon(QString::fromUtf8(request.target));
    beacon.line = line;
    Line state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state = m_lines[line];
        beacon.answered = state.fault == Fault::None || state.fault == Fault::Delay;
        m_beacons.append(beacon);
    }
    switch (state.fault) {
    case Fault::ServerError: {
        TestHttpServer::Response response = TestHttpServer::Response::ok("error");
        response.status = 500;
        return response;
    }
    case Fault::Reset:
        return TestHttpServer::Response::cut("GIF89a", 0);
    case Fault::Delay:
        return TestHttpServer::Response::slow("GIF89a", 6, state.delayMs);
    case Fault::None:
        break;
    }
    return TestHttpServer::Response::ok("GIF89a", "image/gif");
}

QList<Beacon> ReportSink::beacons() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beacons;
}

QList<Beacon> ReportSink::beacons(const QString &channel, const QString &opt) const
{
    QList<Beacon> found;
    for (const Beacon &beacon : beacons())
        if (beacon.channel == channel && (opt.isEmpty() || beacon.value(QStringLiteral("opt")) == opt))
            found << beacon;
    return found;
}

void ReportSink::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_beacons.clear();
}

bool ReportSink::waitFor(const std::function<bool(const QList<Beacon> &)> &pred, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (!pred(beacons())) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace qortest
