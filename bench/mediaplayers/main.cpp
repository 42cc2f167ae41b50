// Measures the media players: the time from opening the colour clip on the loopback media server
// to the first position report, and from a seek to playback at the target, for the Qt and VLC
// engines, beside opening the same address with libavformat and decoding its first picture;
// each engine's recovery from a stall mid-stream to playing again; and one 1080p BGRA frame handed to the snapshot provider (a locked copy) beside memcpy.
#include "../common/RatioReporter.h"
#include "MediaServer.h"
#include "adapter/mediaplayer/QtMediaPlayer.h"
#include "adapter/mediaplayer/VLCMediaPlayer.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

mediatest::MediaServer *s_server = nullptr;
QString s_url;
QByteArray s_clip;
QByteArray s_longClip;

// The loop sleeps until the next event; a 5 ms tick wakes it for the conditions that read an
// engine's state, so that the CPU figures are the engines' and not this loop's.
bool runUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QTimer tick;
    tick.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

std::unique_ptr<MediaPlayer> engine(bool vlc)
{
    if (vlc)
        return std::make_unique<VLCMediaPlayer>();
    return std::make_unique<QtMediaPlayer>();
}

void openToFirstPosition(benchmark::State &state, bool vlc)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto player = engine(vlc);
        bool moved = false;
        QObject::connect(player.get(), &MediaPlayer::signal_positionChanged, [&](qint64 p) { moved = moved || p > 0; });
        player->addToPlaylist({s_url});
        player->play();
        if (!runUntil([&] { return moved; })) {
            state.SkipWithError("no position");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void seekToTarget(benchmark::State &state, bool vlc)
{
    auto player = engine(vlc);
    qint64 reported = 0;
    QObject::connect(player.get(), &MediaPlayer::signal_positionChanged, [&](qint64 p) { reported = p; });
    player->addToPlaylist({s_url});
    player->play();
    if (!runUntil([&] { return reported > 300 && player->isMediaLoaded(); })) {
        state.SkipWithError("not loaded");
        return;
    }
    qint64 target = 1000;
    double firstReportMs = 0;
    for (auto _ : state) {
        target = target == 1000 ? 4000 : 1000;
        QElapsedTimer clock;
        clock.start();
        player->seek(target);
        reported = 0;
        // The first report from the engine's own clock at the target (both engines echo the
        // target at once, and the Qt engine's position stays the target until its seek is done,
        // so a report is taken only once the position differs from the target).
        if (!runUntil([&] { return reported >= target && reported < target + 1500 && player->position() != target; })) {
            state.SkipWithError("seek not reached");
            return;
        }
        // An engine reports its clock on its own tick (VLC's input loop every 250 ms), so the
        // first report can come long after playback went on: taking off the media time played
        // past the target leaves when playing at the target began (later, if the engine went
        // back to a key frame before the target).
        const double sinceSeekMs = double(clock.nsecsElapsed()) / 1e6;
        firstReportMs += sinceSeekMs;
        state.SetIterationTime(std::max(0.0, sinceSeekMs - double(reported - target)) / 1e3);
    }
    state.counters["first_report_ms"] = benchmark::Counter(firstReportMs, benchmark::Counter::kAvgIterations);
}

// A stall mid-stream: the clip's answer stops after the given share of its bytes; once the
// engine's clock (its position, read on each turn) has stood still for 500 ms the answer goes on,
// and the time to the next position report past it is the recovery. The reports alone cannot
// tell a stall: the Qt engine's come a second apart, and it plays from its buffer meanwhile.
void stallToPlaying(benchmark::State &state, bool vlc, const QByteArray &clip, double share)
{
    static int round = 0;
    for (auto _ : state) {
        const QString path = QStringLiteral("/stall-%1.mp4").arg(++round);
        s_server->addClip(path, clip, "video/mp4");
        mediatest::ClipBehaviour stall;
        stall.stallAfterBytes = qint64(clip.size() * share);
        s_server->setBehaviour(path, stall);
        auto player = engine(vlc);
        qint64 reported = 0;
        QObject::connect(player.get(), &MediaPlayer::signal_positionChanged, [&](qint64 p) { reported = p; });
        qint64 clockAt = -1;
        QElapsedTimer still;
        still.start();
        const auto stalled = [&] {
            const qint64 now = player->position();
            if (now != clockAt) {
                clockAt = now;
                still.restart();
            }
            return s_server->stallCount(path) >= 1 && reported > 0 && clockAt > 0 && still.elapsed() >= 500;
        };
        player->addToPlaylist({s_server->url(path)});
        player->play();
        if (!runUntil(stalled, 60000)) {
            state.SkipWithError("no stall");
            s_server->release();
            return;
        }
        const qint64 stalledAt = std::max(reported, clockAt);
        s_server->setBehaviour(path, mediatest::ClipBehaviour());
        QElapsedTimer clock;
        clock.start();
        s_server->release();
        if (!runUntil([&] { return reported > stalledAt; })) {
            state.SkipWithError("no recovery");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_VlcStallToPlaying(benchmark::State &state) { stallToPlaying(state, true, s_clip, 1.0 / 3); }
// GStreamer's buffering holds the Qt engine paused while its buffer fills: on the short clip
// stalled at a third it starts playing only many seconds later, on the long clip stalled past
// its middle at once (it stalls about 10 s into the clip).
void BM_QtStallToPlaying(benchmark::State &state) { stallToPlaying(state, false, s_longClip, 0.6); }

void BM_QtOpenToFirstPosition(benchmark::State &state) { openToFirstPosition(state, false); }
void BM_VlcOpenToFirstPosition(benchmark::State &state) { openToFirstPosition(state, true); }
void BM_QtSeek(benchmark::State &state) { seekToTarget(state, false); }
void BM_VlcSeek(benchmark::State &state) { seekToTarget(state, true); }

// The baseline: the same address opened by libavformat and its first picture decoded.
void BM_BareDecodeFirstFrame(benchmark::State &state)
{
    const QByteArray url = s_url.toUtf8();
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("open failed");
            return;
        }
        const AVCodec *codec = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext *context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        bool decoded = false;
        while (!decoded && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                decoded = avcodec_receive_frame(context, frame) >= 0;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
        benchmark::DoNotOptimize(decoded);
    }
}

void BM_ProviderFrameCopy1080p(benchmark::State &state)
{
    QWidget shown;
    shown.resize(64, 64);
    shown.show();
    WindowSnapShotProvider provider;
    provider.attachWidget(&shown);
    provider.start();
    provider.setOverlayEnabled(true);
    provider.setOverlayLive(true);
    std::vector<uchar> frame(1920 * 1080 * 4, 0x5a);
    for (auto _ : state)
        provider.setOverlayFrame(frame.data(), 1920, 1080);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

void BM_Memcpy1080p(benchmark::State &state)
{
    std::vector<uchar> from(1920 * 1080 * 4, 0x5a), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

BENCHMARK(BM_QtOpenToFirstPosition)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VlcOpenToFirstPosition)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDecodeFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSeek)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VlcSeek)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VlcStallToPlaying)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtStallToPlaying)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProviderFrameCopy1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QOR_VLC_TEST_ARGS", "--aout=adummy --vout=vdummy");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QTemporaryDir folder;
    const QByteArray clip = mediatest::makeColourClip(folder.path(), 8);
    QTemporaryDir longFolder;
    const QByteArray longClip = mediatest::makeColourClip(longFolder.path(), 30);
    if (clip.isEmpty() || longClip.isEmpty()) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    mediatest::MediaServer server;
    server.start();
    server.addClip(QStringLiteral("/colour.mp4"), clip, "video/mp4");
    s_server = &server;
    s_url = server.url(QStringLiteral("/colour.mp4"));
    s_clip = clip;
    s_longClip = longClip;

    benchmark::Initialize(&argc, argv);
    return qorbench::runWithRatios({
        {"BM_QtOpenToFirstPosition/iterations:5/manual_time", "BM_BareDecodeFirstFrame/iterations:5", "",
         "open to first position beside a bare decode"},
        {"BM_VlcOpenToFirstPosition/iterations:5/manual_time", "BM_BareDecodeFirstFrame/iterations:5", "",
         "open to first position beside a bare decode"},
        {"BM_QtSeek/iterations:6/manual_time", "BM_BareDecodeFirstFrame/iterations:5", "",
         "seek to playing at the target beside a bare decode"},
        {"BM_VlcSeek/iterations:6/manual_time", "BM_BareDecodeFirstFrame/iterations:5", "",
         "seek to playing at the target beside a bare decode"},
        {"BM_VlcStallToPlaying/iterations:3/manual_time", "BM_BareDecodeFirstFrame/iterations:5", "",
         "stall to playing beside a bare decode"},
        {"BM_QtStallToPlaying/iterations:3/manual_time", "BM_BareDecodeFirstFrame/iterations:5", "",
         "stall to playing beside a bare decode"},
        {"BM_ProviderFrameCopy1080p", "BM_Memcpy1080p", "", "1080p BGRA into the provider beside memcpy"},
    });
}
