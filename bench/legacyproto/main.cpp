// Measures received messages from the classroom peer's push to the record posted to the main
// window: 10,000 single-frame strokes (type 818) and a member list of about 64 KB in 49 fragments
// (type 804), beside a bare read of the same bytes over a loopback TCP connection. The table at
// the end gives messages per second and the ratio.
#include "../common/BenchMain.h"
#include "../common/RatioReporter.h"

#include "protocol/CProtocolMgr.h"

#include "app/CGlobalContext.h"
#include "win32/msg/MessageWindow.h"

#include "LegacyClassroomServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace tessaly;

namespace {

// Serves both as the number of frames built and as the number of posts awaited, so the two can't
// drift apart.
constexpr int Strokes = 10000;
// The client signs on with this id and push() names it as the target of the injected bytes; both
// must agree.
constexpr std::uint32_t UserId = 1001;

// Puts the header's memory as it stands in front of the payload, so the struct's layout is the
// wire layout. The length covers the payload alone and has 16 bits, which limits a payload to
// 65,535 bytes. The defaults describe a message that fits one frame: fragment 1 of 1, counted from
// 1.
QByteArray frame(std::uint16_t type, const QByteArray &payload, std::int16_t result = 0, std::uint16_t sequence = 0,
                 std::uint8_t fragment = 1, std::uint8_t fragments = 1)
{
    FrameHeader h;
    h.type = type;
    h.result = result;
    h.length = std::uint16_t(payload.size());
    h.sequence = sequence;
    h.fragment = fragment;
    h.fragments = fragments;
    h.sender = 42;
    return QByteArray(reinterpret_cast<const char *>(&h), int(sizeof h)) + payload;
}

QByteArray strokeFrames()
{
    QByteArray bytes;
    for (int i = 0; i < Strokes; ++i) {
        // 24 + 4 * 16 makes 88 bytes, zero except for the first byte and the two 16-bit sizes at
        // offsets 20 to 23, right before the last 64 bytes.
        QByteArray p(24 + 4 * 16, '\0');
        p[0] = 0x12;
        const std::uint16_t zone[2] = {1280, 720};
        std::memcpy(p.data() + 20, zone, 4);
        // The index serves as the sequence number; 10,000 stays below 65,536, so no two strokes
        // share one.
        bytes += frame(818, p, 0, std::uint16_t(i));
    }
    return bytes;
}

// Builds one payload of user blocks and cuts it into frames. A block is 9 bytes, the first four
// holding the id, then two strings, each behind its 16-bit byte count. User 1 takes 9 + 2 + 7 + 2
// + 5 = 25 bytes, as each Chinese character is three bytes in UTF-8.
QByteArray memberListFrames()
{
    QByteArray users;
    // The size is tested before a block is added, so the last one may pass the limit of 65,496.
    // The 40 bytes held back cover that: with four-digit ids a block is 31 bytes, and the list
    // ends at 65,521, still under 64 KB.
    for (std::uint32_t id = 1; users.size() < 64 * 1024 - 40; ++id) {
        QByteArray block(9, '\0');
        std::memcpy(block.data(), &id, 4);
        const QByteArray screen = QStringLiteral("学生%1").arg(id).toUtf8();
        const QByteArray name = QStringLiteral("user%1").arg(id).toUtf8();
        const std::uint16_t a = std::uint16_t(screen.size()), b = std::uint16_t(name.size());
        block += QByteArray(reinterpret_cast<const char *>(&a), 2) + screen + QByteArray(reinterpret_cast<const char *>(&b), 2) + name;
        users += block;
    }
    // Rounds up, so a partly filled last fragment is counted too. The fragments share sequence 3
    // and differ in their number, 1 to n; n has to fit in 8 bits.
    const int n = (users.size() + kMaxFragmentPayload - 1) / kMaxFragmentPayload;
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += frame(804, users.mid(i * kMaxFragmentPayload, kMaxFragmentPayload), 1, 3, std::uint8_t(i + 1), std::uint8_t(n));
    return bytes;
}

// One linked client whose main window counts what it is posted and frees it.
struct Link
{
    qortest::LegacyClassroomServer server;
    // Declared ahead of the window, whose handler increments it. Members are destroyed in reverse
    // order, so the protocol goes before the window it posts to, and the server goes last.
    int posted = 0;
    win32::MessageWindow window{"BenchMainWindow", "", [this](MSG *m, LRESULT *) {
                                    ++posted;
                                    releaseProtocolMessage(m->message, m->wParam, m->lParam);
                                    return true;
                                }};
    CProtocolMgr protocol;
    // Stays false when the server doesn't start or the three link posts don't come; received()
    // then skips its run.
    bool ok = false;

    Link()
    {
        if (!server.start())
            return;
        // The target window, user and room are in place before init() starts the link, whose
        // results are posted to that window.
        CGlobalContext *context = CGlobalContext::instance();
        context->setMainWindow(window.hwnd());
        context->userInfo().userId = UserId;
        context->roomInfo().roomId = 5001;
        CProtocolMgr::Timings t;
        t.gateWaitMs = 100;
        protocol.setTimings(t);
        protocol.init(L"1.0.0.0", L"127.0.0.1", std::uint16_t(server.gatePort()), 0, 0, 1);
        ok = waitPosts(3); // link result, signature result, join result
    }
    // `count` is a total since construction, not a number of new posts. The wait runs the event
    // loop in slices of up to 5 ms, because the posts are counted on this thread, and gives up
    // after 60 seconds.
    bool waitPosts(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (posted < count && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return posted >= count;
    }
    // Has the peer push the bytes and waits for `messages` posts.
    bool push(const QByteArray &bytes, int messages)
    {
        // Taken before the request, since posts may already be counted while the peer's answer is
        // awaited. With 3 posts from linking, 10,000 strokes give a target of 10,003.
        const int target = posted + messages;
        const QJsonObject answer = server.control(
            {{"action", "inject"}, {"user", int(UserId)}, {"hex", QString::fromLatin1(bytes.toHex())}}, 60000);
        return answer.value("ok").toBool() && waitPosts(target);
    }
};

// The link is made on the first call, ahead of the timed loop, and shared by both receiving
// benchmarks. A failed link is not tried again.
Link &link()
{
    static Link instance;
    return instance;
}

void received(benchmark::State &state, const QByteArray &bytes, int messages)
{
    Link &l = link();
    if (!l.ok) {
        state.SkipWithError("the classroom peer did not link");
        return;
    }
    // An iteration covers the whole push: hex encoding, the control request and its answer, and
    // the wait until the last record is posted.
    for (auto _ : state) {
        if (!l.push(bytes, messages)) {
            state.SkipWithError("messages did not arrive");
            return;
        }
    }
    // The count is per iteration; the library multiplies it by the iterations and divides by the
    // time. 10,000 messages in 50 ms give 200,000 a second.
    state.counters["messages_per_second"] = benchmark::Counter(double(messages), benchmark::Counter::kIsIterationInvariantRate);
}

// The same bytes written by a thread and read with recv over a loopback TCP connection.
void bareRead(benchmark::State &state, const QByteArray &bytes, int messages)
{
    // The address names no port, so the system picks a free one and getsockname reads it back for
    // the connect. The backlog lets that connect finish before accept is called on the same
    // thread.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(reader, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const int writer = ::accept(listener, nullptr, nullptr);
    std::vector<char> buffer(kMaxFrameSize);
    for (auto _ : state) {
        // Sending needs its own thread: the list or the strokes may exceed what the socket buffers
        // hold, and send would then block with nobody reading. Partial sends advance the offset.
        std::thread send([&] {
            for (int sent = 0; sent < bytes.size();)
                sent += int(::send(writer, bytes.constData() + sent, size_t(bytes.size() - sent), 0));
        });
        for (qint64 got = 0; got < bytes.size();) {
            const ssize_t n = ::recv(reader, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            got += n;
        }
        // Joined within the iteration, so the next one starts with no sender still writing to the
        // same connection.
        send.join();
    }
    ::close(writer);
    ::close(reader);
    ::close(listener);
    state.counters["messages_per_second"] = benchmark::Counter(double(messages), benchmark::Counter::kIsIterationInvariantRate);
}

void strokesReceived(benchmark::State &state)
{
    // Built once, before the timed loop, and kept for the library's repeated calls of this
    // function.
    static const QByteArray bytes = strokeFrames();
    received(state, bytes, Strokes);
}
void strokesBareRead(benchmark::State &state)
{
    static const QByteArray bytes = strokeFrames();
    bareRead(state, bytes, Strokes);
}
void memberListReceived(benchmark::State &state)
{
    static const QByteArray bytes = memberListFrames();
    // One message per iteration, since the fragments are joined into a single post.
    received(state, bytes, 1);
}
void memberListBareRead(benchmark::State &state)
{
    static const QByteArray bytes = memberListFrames();
    bareRead(state, bytes, 1);
}

} // namespace

// Wall time is used because work also happens outside this thread, in the peer or the sender. It
// adds "/real_time" to the names, which the pairs in main must repeat.
BENCHMARK(strokesReceived)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(strokesBareRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(memberListReceived)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(memberListBareRead)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    // The client's log goes to a folder of the run's own.
    qputenv("XDG_DATA_HOME", QDir::temp().filePath(QStringLiteral("bench_legacyproto")).toUtf8());
    // Must exist before the first benchmark runs, as linking already depends on the event loop.
    QCoreApplication app(argc, argv);
    return qorbench::runWithRatios({
        {"strokesReceived/real_time", "strokesBareRead/real_time", "messages_per_second", "strokes posted as records / bare loopback read"},
        {"memberListReceived/real_time", "memberListBareRead/real_time", "messages_per_second", "64 KB list reassembled / bare read"},
    });
}
