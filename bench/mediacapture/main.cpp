// The camera path: 1280 x 720 at 30 fps captured from GStreamer's test source, converted to the
// engine's I420 and delivered into a played view, as CPU milliseconds per played frame beside
// the synthetic camera's in the same run. The sound path: the delay of a click from a microphone
// through the engine's capture, stream and playback to a speaker, beside PulseAudio's loopback
// module between the same devices (30 ms asked of it), on a PulseAudio server of its own.
#include "common/BenchMain.h"
#include "common/ProcessCpu.h"
#include "common/RatioReporter.h"

#include "PulseAudioDaemon.h"

#include <media/engine/CameraCapture.h>
#include <media/engine/MediaEngine.h>
#include <media/engine/PulseAudioDevices.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace mediaengine;

namespace {

// Counts the frames a player delivers and ignores its other reports. The count is atomic because
// the benchmark thread reads it while playback is still adding to it.
class PlayedFrames : public PlayerListener
{
public:
    void onPlayerStatus(PlayerStatus) override {}
    void onPlayerError(int) override {}
    void onPlayStats(const PlayStats &) override {}
    void onRemoteFrame(const FramePtr &) override { ++frames; }
    std::atomic<int> frames{0};
};

// CPU per played frame of one camera over the run, and the frames per second it played.
void runCamera(benchmark::State &state, const DeviceSettings &settings, const std::string &camera, int seconds)
{
    // The camera is published under a key and played back in the same process, so the CPU figure
    // covers the whole way from capture to the played frame. Both camera benchmarks run this same
    // code and differ only in settings and camera name.
    Engine &engine = Engine::instance();
    engine.setDeviceSettings(settings);
    engine.start();
    for (auto _ : state) {
        auto publisher = engine.createPublisher();
        publisher->setCamera(camera);
        publisher->setCaptureSize(1280, 720, 30);
        publisher->setPreviewWindow(1);
        publisher->setPublishKey("bench_1");
        publisher->startPreview();
        publisher->startPublish();
        // The player gets a bare pointer to this object, so it has to outlive playback: release()
        // is called on the player before the iteration's scope ends.
        PlayedFrames played;
        auto player = engine.createPlayer();
        player->setListener(&played);
        player->setStreamKey("bench_1");
        player->setRenderWindow(2);
        player->play();
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the camera's start is not counted
        // Frame count, CPU time and wall clock are read together at both ends of the window, and
        // the results are their differences.
        const int before = played.frames;
        const double cpuBefore = qorbench::ownCpuMs();
        const auto wall = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpu = qorbench::ownCpuMs() - cpuBefore;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        const int frames = played.frames - before;
        player->release();
        publisher->release();
        state.SetIterationTime(elapsed);
        // For example, 180 ms of CPU over 90 frames gives 2 ms per frame. With no frame played the
        // counter is 0 instead of a division by zero.
        state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu / frames : 0;
        state.counters["played_fps"] = frames / elapsed;
    }
}

// The benchmark's argument is the length of the measured window in seconds.
void BM_TestSourceCamera720p(benchmark::State &state)
{
    runCamera(state, {true, true}, kTestCameraId, int(state.range(0)));
}

// The baseline: default device settings and the synthetic camera, replacing whatever settings an
// earlier benchmark left in the shared engine.
void BM_SyntheticCamera720p(benchmark::State &state)
{
    runCamera(state, {}, "camera-0", int(state.range(0)));
}

// Points at main's local daemon and is set before the benchmarks run; the loopback benchmark loads
// its module through it.
qortest::PulseAudioDaemon *g_daemon = nullptr;

// The delay until a click written to "bench_in" is heard on "bench_out"'s monitor, median of five.
double clickDelayMs()
{
    PulseRecorder heard("bench_out.monitor");
    PulsePlayback click("bench_in", "click", kAudioRate);
    std::vector<double> delays;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 30; ++i) { // 300 ms of silence settles both paths
            click.write(AudioChunk(kAudioChunkSamples, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Throws away what was recorded up to now, so that earlier sound is not taken for this
        // round's click.
        heard.take();
        const auto sent = std::chrono::steady_clock::now();
        // The click is one chunk at 30000, and a sample above 15000 counts as heard: a path that
        // lowers it to 20000 is still detected, one that lowers it to 14000 is not.
        click.write(AudioChunk(kAudioChunkSamples, 30000));
        const auto deadline = sent + std::chrono::seconds(2);
        bool found = false;
        while (!found && std::chrono::steady_clock::now() < deadline) {
            for (const AudioChunk &chunk : heard.take())
                found = found || std::any_of(chunk.begin(), chunk.end(), [](std::int16_t s) { return s > 15000; });
            if (!found) {
                // Silence keeps the playback stream fed while the click is on its way.
                click.write(AudioChunk(kAudioChunkSamples, 0));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // The delay ends when the polling loop sees the click, so it includes the wait for the
        // recorded chunk and for the next poll. A round that reaches the 2 s deadline adds no
        // value.
        if (found)
            delays.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    }
    // Zero means that no round heard the click, not that it arrived at once.
    if (delays.empty())
        return 0;
    std::sort(delays.begin(), delays.end());
    // Delays of 41, 38, 90, 40 and 39 sort to 38, 39, 40, 41, 90 and give 40, so one late round
    // does not move the result. With four values, index 2 is the upper of the middle two.
    return delays[delays.size() / 2];
}

// The click goes from bench_in through bench_mic into the publisher, over the stream "bench_2" to
// the player, and out to bench_out, where clickDelayMs() listens.
void BM_EngineSoundPath(benchmark::State &state)
{
    Engine &engine = Engine::instance();
    engine.setDeviceSettings({true, false});
    engine.start();
    for (auto _ : state) {
        engine.selectSpeaker("bench_out");
        auto publisher = engine.createPublisher();
        publisher->setMicrophone("bench_mic");
        publisher->setPublishKey("bench_2");
        publisher->startPublish();
        auto player = engine.createPlayer();
        player->setStreamKey("bench_2");
        player->play();
        // Gives the path time to start; the loopback benchmark waits equally long.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double delay = clickDelayMs();
        // Both ends are released because the loopback benchmark uses the same devices, and a
        // second path into bench_out could carry its click first.
        player->release();
        publisher->release();
        state.SetIterationTime(delay / 1e3);
        state.counters["delay_ms"] = delay;
    }
}

// The baseline: PulseAudio itself carries bench_mic to bench_out, measured by the same
// clickDelayMs().
void BM_LoopbackModuleSoundPath(benchmark::State &state)
{
    for (auto _ : state) {
        // pactl prints the index of the loaded module; trimmed of its newline, it names the module
        // to unload below.
        const QByteArray module = g_daemon->pactl({"load-module", "module-loopback", "source=bench_mic",
                                                   "sink=bench_out", "latency_msec=30"}).trimmed();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double delay = clickDelayMs();
        g_daemon->pactl({"unload-module", QString::fromLatin1(module)});
        state.SetIterationTime(delay / 1e3);
        state.counters["delay_ms"] = delay;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // Declared after the folder, so the daemon is destroyed before the folder it was given is
    // removed.
    qortest::PulseAudioDaemon daemon(folder.path());
    if (!daemon.isRunning()) {
        std::fprintf(stderr, "bench_mediacapture: pulseaudio did not start\n%s\n", qPrintable(daemon.log()));
        return 1;
    }
    g_daemon = &daemon;
    // A null sink discards its sound but offers it on a monitor source. With two sinks the
    // recorder on bench_out hears the click only if the path under test carried it over. bench_in
    // has to exist before the microphone below can name its monitor as master.
    daemon.pactl({"load-module", "module-null-sink", "sink_name=bench_in"});
    daemon.pactl({"load-module", "module-null-sink", "sink_name=bench_out"});
    // A microphone (no monitor) that hears what is played to bench_in.
    daemon.pactl({"load-module", "module-remap-source", "master=bench_in.monitor", "source_name=bench_mic"});

    // The argument, iteration count and manual timing become part of the reported name, as in
    // "/3/iterations:1/manual_time". The ratio table below looks results up by that name, so a
    // change here has to be made there too.
    benchmark::RegisterBenchmark("BM_TestSourceCamera720p", BM_TestSourceCamera720p)->Arg(3)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("BM_SyntheticCamera720p", BM_SyntheticCamera720p)->Arg(3)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("BM_EngineSoundPath", BM_EngineSoundPath)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("BM_LoopbackModuleSoundPath", BM_LoopbackModuleSoundPath)->Iterations(1)->UseManualTime();
    return qorbench::runWithRatios({
        {"BM_TestSourceCamera720p/3/iterations:1/manual_time", "BM_SyntheticCamera720p/3/iterations:1/manual_time",
         "cpu_ms_per_frame", "CPU per played 720p frame, camera over synthetic"},
        {"BM_EngineSoundPath/iterations:1/manual_time", "BM_LoopbackModuleSoundPath/iterations:1/manual_time",
         "delay_ms", "microphone to speaker, engine over PulseAudio's loopback"},
    }, [&] {
        // The engine is not owned by main, so it is returned to default settings and stopped while
        // the daemon still exists.
        Engine::instance().setDeviceSettings({});
        Engine::instance().stop();
    });
}
