// Measures, against the legacy whiteboard test server, the login cycle (load balancer, access
// server, login, class enter; median of 50) beside four bare TCP connect-and-answer round trips
// to the same ports, and a stroke from one client to the other's delivered record (median and
// p95 of 200) beside a bare framed echo there. One run of each; the ratios follow the table.
#include "../common/LegacyBenchApplication.h"
#include "../common/RatioReporter.h"
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"
#include "parlo/ParloSettings.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardProtocol;
using qortest::LegacyWhiteboardServer;

namespace {

constexpr int Cycles = 50;
constexpr int Strokes = 200;

bool processUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

struct Servers
{
    LegacyWhiteboardServer lbs;
    LegacyWhiteboardServer acc;
    LegacyWhiteboardProtocol lbsProtocol{lbs};
    LegacyWhiteboardProtocol accProtocol{acc};

    Servers()
    {
        lbs.start();
        acc.start();
        ParloSettings::instance().setLbs("127.0.0.1", {lbs.port()});
        lbsProtocol.setLbsServers({{0x7F000001, {acc.port()}}});
        accProtocol.setAccount(QStringLiteral("1"), 101);
        accProtocol.setAccount(QStringLiteral("2"), 202);
    }
};

struct Client : IConnectSink, IClassSink, IVirovovuSink
{
    CTransactMgr mgr;
    int logins = 0;
    int enters = 0;
    int notices = 0;

    Client()
    {
        mgr.Init();
        mgr.GetConnectMgr()->AddSink(this);
        mgr.GetClassMgr()->AddSink(this);
        mgr.GetVirovovuMgr()->AddSink(this);
    }
    int OnLogin(CLoginInfoEx *) override { return ++logins; }
    int OnEnterClass(ClassEnter_S2C *) override { return ++enters; }
    int OnNotifyVirovovuMouseMsg(NotifyVirovovuMouseMsg_S2C *) override { return ++notices; }

    bool logIn(const std::u16string &account)
    {
        CLoginInfo params;
        params.account = account;
        const int before = logins;
        mgr.GetConnectMgr()->Login(&params);
        return processUntil([&] { return logins > before; });
    }
    bool enter()
    {
        ClassEnter_C2S request;
        request.str_cid = "1";
        const int before = enters;
        mgr.GetClassMgr()->EnterClass(&request);
        return processUntil([&] { return enters > before; });
    }
};

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double p95(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() * 95 / 100];
}

void report(benchmark::State &state, const std::vector<double> &seconds)
{
    state.SetIterationTime(median(seconds));
    state.counters["median_us"] = median(seconds) * 1e6;
    state.counters["p95_us"] = p95(seconds) * 1e6;
}

// One blocking connect, frame out, whole frame back, close.
bool roundTrip(quint16 port, const QByteArray &frame, int connected = -1)
{
    const int fd = connected >= 0 ? connected : socket(AF_INET, SOCK_STREAM, 0);
    if (connected < 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close(fd);
            return false;
        }
    }
    bool ok = send(fd, frame.constData(), size_t(frame.size()), 0) == frame.size();
    char header[6];
    ok = ok && recv(fd, header, 6, MSG_WAITALL) == 6;
    const quint32 total = ok ? (quint32(quint8(header[2])) << 24 | quint32(quint8(header[3])) << 16 |
                                quint32(quint8(header[4])) << 8 | quint8(header[5]))
                             : 0;
    std::vector<char> rest(total > 6 ? total - 6 : 0);
    ok = ok && (rest.empty() || recv(fd, rest.data(), rest.size(), MSG_WAITALL) == ssize_t(rest.size()));
    if (connected < 0)
        close(fd);
    return ok;
}

void loginCycle(benchmark::State &state)
{
    Servers servers;
    Client client;
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < Cycles; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!client.logIn(u"1") || !client.enter()) {
                state.SkipWithError("the cycle did not complete");
                return;
            }
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
            client.mgr.GetConnectMgr()->Logout();
        }
        report(state, seconds);
    }
}

void bareRoundTrips(benchmark::State &state)
{
    Servers servers;
    const QByteArray empty;
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < Cycles; ++i) {
            QElapsedTimer timer;
            timer.start();
            const bool ok = roundTrip(servers.lbs.port(), LegacyWhiteboardServer::frame(0x50100, 0, empty)) &&
                            roundTrip(servers.acc.port(), LegacyWhiteboardServer::frame(0x60001, 0, empty)) &&
                            roundTrip(servers.acc.port(), LegacyWhiteboardServer::frame(0x60003, 0, empty)) &&
                            roundTrip(servers.acc.port(), LegacyWhiteboardServer::frame(0x70001, 0, empty));
            if (!ok) {
                state.SkipWithError("a round trip failed");
                return;
            }
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        report(state, seconds);
    }
}

void strokeDelivery(benchmark::State &state)
{
    Servers servers;
    Client a;
    Client b;
    if (!a.logIn(u"1") || !b.logIn(u"2")) {
        state.SkipWithError("no login");
        return;
    }
    VirovovuMouseMsg_C2S stroke;
    stroke.page_type_id = "bench";
    for (std::int16_t i = 0; i < 64; ++i)
        stroke.brush.points.push_back({i, i, 1});
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < Strokes; ++i) {
            const int before = b.notices;
            QElapsedTimer timer;
            timer.start();
            a.mgr.GetVirovovuMgr()->VirovovuMouseMsg(&stroke);
            if (!processUntil([&] { return b.notices > before; })) {
                state.SkipWithError("no notice");
                return;
            }
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        report(state, seconds);
    }
}

void bareEcho(benchmark::State &state)
{
    LegacyWhiteboardServer echo;
    echo.setResponder([](const LegacyWhiteboardServer::Frame &frame, int) {
        return QList<LegacyWhiteboardServer::Reply>{{frame.bytes, false}};
    });
    echo.start();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(echo.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        state.SkipWithError("no connection");
        close(fd);
        return;
    }
    const QByteArray frame = LegacyWhiteboardServer::frame(0x80001, 0, QByteArray(300, 'p'));
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < Strokes; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!roundTrip(0, frame, fd)) {
                state.SkipWithError("no echo");
                close(fd);
                return;
            }
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        report(state, seconds);
    }
    close(fd);
}

} // namespace

BENCHMARK(loginCycle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bareRoundTrips)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(strokeDelivery)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bareEcho)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    const auto bench = qorbench::LegacyBenchApplication::start(argc, argv);
    if (!bench)
        return 1;
    return qorbench::runWithRatios({
        {"loginCycle/iterations:1/manual_time", "bareRoundTrips/iterations:1/manual_time", "",
         "median cycle against four bare round trips"},
        {"strokeDelivery/iterations:1/manual_time", "bareEcho/iterations:1/manual_time", "",
         "median stroke to the other client against a bare framed echo"},
        {"strokeDelivery/iterations:1/manual_time", "bareEcho/iterations:1/manual_time", "p95_us",
         "p95 of the same"},
    });
}
