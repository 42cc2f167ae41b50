// Measures 100,000 frames of 1 KiB sent by the legacy whiteboard test server through the network
// layer's two threads and the transaction manager to a UI stage on the main thread, with the
// bodies in cipher mode 0 and mode 2 (AES-256-CBC), in frames/s and bytes/s; beside them, a bare
// blocking read of the same bytes over a loopback socket and bare EVP AES-256-CBC deciphering of
// the same bodies. One run of each; the table at the end gives the ratios.
#include "../common/LegacyBenchApplication.h"
#include "../common/RatioReporter.h"
#include "LegacyWhiteboardServer.h"
#include "parlo/CITalkSvc.h"
#include "parlo/CSvcDataBase.h"
#include "parlo/CTransactMgr.h"
#include "parlo/SPacketBodyBase.h"
#include "parlo/TPacketRecord.h"

#include <QElapsedTimer>
#include <QThread>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardServer;

namespace {

constexpr int Frames = 100000;
constexpr int BodyBytes = 1024;

QByteArray key()
{
    return QByteArray(32, '\0');
}

QByteArray stream(int mode)
{
    QByteArray out;
    const QByteArray body(BodyBytes, 'b');
    const QByteArray frame = LegacyWhiteboardServer::frame(0x80002, 1, body, qint8(mode), key());
    out.reserve(frame.size() * Frames);
    for (int i = 0; i < Frames; ++i)
        out += frame;
    return out;
}

struct Counted : CSvcDataBase
{
};

class CountingMgr : public CTransactBase
{
public:
    int RegisterHandlers() override
    {
        transactMgr()->RegisterCmd(0x80002, this, static_cast<FirstStage>(&CountingMgr::first),
                                   static_cast<UiStage>(&CountingMgr::ui));
        return 0;
    }
    int first(TPacketRecord *packet, CSvcDataBase **out)
    {
        TPacketBody<0x80002> body;
        if (UnpackBody(packet, &body, nullptr) != 0 || body.size() != std::size_t(BodyBytes))
            return -1;
        *out = new Counted;
        return 0;
    }
    int ui(CSvcDataBase *)
    {
        ++delivered;
        return 0;
    }
    int delivered = 0;
};

void parloFrames(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const QByteArray bytes = stream(mode);
    for (auto _ : state) {
        LegacyWhiteboardServer server;
        server.start();
        CTransactMgr mgr;
        mgr.Init();
        CountingMgr counting;
        counting.SetTransactMgr(&mgr);
        counting.RegisterHandlers();
        mgr.svc()->connect(server.port(), 0x7F000001, 1);
        server.waitForConnections(1, 5000);
        while (static_cast<CITalkSvc *>(mgr.svc())->state() != 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer timer;
        timer.start();
        std::thread writer([&] { server.sendRaw(bytes); });
        while (counting.delivered < Frames && timer.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        writer.join();
        state.SetIterationTime(seconds);
        if (counting.delivered < Frames)
            state.SkipWithError("not every frame arrived");
        mgr.Uninit();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void bareRead(benchmark::State &state)
{
    const QByteArray bytes = stream(0);
    for (auto _ : state) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        const int accepted = ::accept(listener, nullptr, nullptr);
        QElapsedTimer timer;
        timer.start();
        std::thread writer([&] {
            std::size_t sent = 0;
            while (sent < std::size_t(bytes.size())) {
                const ssize_t n = ::send(accepted, bytes.constData() + sent, bytes.size() - sent, 0);
                if (n <= 0)
                    break;
                sent += std::size_t(n);
            }
        });
        std::vector<char> buffer(2048);
        std::size_t got = 0;
        while (got < std::size_t(bytes.size())) {
            const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        writer.join();
        ::close(client);
        ::close(accepted);
        ::close(listener);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void bareCbc(benchmark::State &state)
{
    const QByteArray cipher = LegacyWhiteboardServer::encipher(2, key(), QByteArray(BodyBytes, 'b'));
    std::vector<unsigned char> out(cipher.size() + 32);
    const unsigned char iv[16] = {};
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Frames; ++i) {
            int written = 0;
            int last = 0;
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key().constData()), iv);
            EVP_DecryptUpdate(ctx, out.data(), &written, reinterpret_cast<const unsigned char *>(cipher.constData()),
                              cipher.size());
            EVP_DecryptFinal_ex(ctx, out.data() + written, &last);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * Frames * BodyBytes);
}

} // namespace

BENCHMARK(parloFrames)->Arg(0)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareCbc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const auto bench = qorbench::LegacyBenchApplication::start(argc, argv);
    if (!bench)
        return 1;
    return qorbench::runWithRatios({
        {"parloFrames/0/iterations:1/manual_time", "bareRead/iterations:1/manual_time", "items_per_second",
         "frames/s through both threads to the UI stage, against a bare read"},
        {"parloFrames/2/iterations:1/manual_time", "bareRead/iterations:1/manual_time", "items_per_second",
         "the same in mode 2"},
        {"parloFrames/2/iterations:1/manual_time", "bareCbc/iterations:1/manual_time", "items_per_second",
         "mode 2 against bare deciphering alone"},
    });
}
