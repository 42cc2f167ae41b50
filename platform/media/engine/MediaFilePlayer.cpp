#include "MediaFilePlayer.h"

#include "MediaEngine.h"
#include "media/engine/Ffmpeg.h"

#include <QImage>

#include <cerrno>
#include <chrono>

namespace mediaengine {

namespace {
using Clock = std::chrono::steady_clock;

int interruptRead(void *player)
{
    return static_cast<std::atomic<bool> *>(player)->load() ? 1 : 0;
}
} // namespace

MediaFilePlayer::MediaFilePlayer(MediaFileListener *listener)
    : listener_(listener)
{
}

MediaFilePlayer::~MediaFilePlayer()
{
    stop();
}

void MediaFilePlayer::start(const std::string &url)
{
    stop();
    stopping_ = false;
    paused_ = false;
    seekTarget_ = -1;
    position_ = 0;
    duration_ = 0;
    running_ = true;
    thread_ = std::thread([this, url] { run(url); });
}

void MediaFilePlayer::pause()
{
    paused_ = true;
}

// resume, stop and seek change what the player's thread waits on under its lock: changed between
// its test of the state and its sleep, the change and its notification would be lost, and a
// paused player would not wake again.
void MediaFilePlayer::resume()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
}

void MediaFilePlayer::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

void MediaFilePlayer::setWindow(std::uint64_t window)
{
    const std::uint64_t previous = window_.exchange(window);
    if (previous && previous != window)
        Engine::instance().drawIntoWindow(previous, QImage());
}

void MediaFilePlayer::seek(long positionMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seekTarget_ = positionMs < 0 ? 0 : positionMs;
    }
    wake_.notify_all();
}

void MediaFilePlayer::run(std::string url)
{
    const Ffmpeg *ff = ffmpeg();
    if (!ff) {
        running_ = false;
        if (!stopping_)
            listener_->onError(AVERROR(ELIBACC));
        return;
    }
    AVFormatContext *format = ff->avformat_alloc_context();
    format->interrupt_callback.callback = interruptRead;
    format->interrupt_callback.opaque = &stopping_;
    int result = ff->avformat_open_input(&format, url.c_str(), nullptr, nullptr);
    if (result >= 0)
        result = ff->avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        ff->avformat_close_input(&format);
        running_ = false;
        if (!stopping_)
            listener_->onError(result);
        return;
    }
    duration_ = format->duration > 0 ? long(format->duration / (AV_TIME_BASE / 1000)) : 0;
    const AVCodec *codec = nullptr;
    const int video = ff->av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext *decoder = nullptr;
    if (video >= 0) {
        decoder = ff->avcodec_alloc_context3(codec);
        ff->avcodec_parameters_to_context(decoder, format->streams[video]->codecpar);
        if (ff->avcodec_open2(decoder, codec, nullptr) < 0)
            ff->avcodec_free_context(&decoder);
    }
    AVPacket *packet = ff->av_packet_alloc();
    AVFrame *frame = ff->av_frame_alloc();
    SwsContext *scaler = nullptr;
    std::uint8_t *bgra = nullptr;
    int bgraWidth = 0, bgraHeight = 0;
    listener_->onStarted();

    // The play clock: wall time at which position 0 would have played.
    Clock::time_point origin = Clock::now();
    bool ended = false;
    while (!stopping_) {
        const long target = seekTarget_.exchange(-1);
        if (target >= 0) {
            const int64_t ts = int64_t(target) * (AV_TIME_BASE / 1000);
            const int code = ff->avformat_seek_file(format, -1, INT64_MIN, ts, ts, 0);
            if (decoder)
                ff->avcodec_flush_buffers(decoder);
            position_ = target;
            origin = Clock::now() - std::chrono::milliseconds(target);
            listener_->onSeekDone(code < 0 ? code : 0, target);
        }
        if (paused_) {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto pausedAt = Clock::now();
            wake_.wait(lock, [this] { return !paused_ || stopping_ || seekTarget_ >= 0; });
            origin += Clock::now() - pausedAt;
            continue;
        }
        const int read = ff->av_read_frame(format, packet);
        if (read < 0) {
            if (!stopping_)
                ended = read == AVERROR_EOF || ff->avio_feof(format->pb);
            if (!ended && !stopping_)
                listener_->onError(read);
            break;
        }
        const AVStream *stream = format->streams[packet->stream_index];
        if (packet->pts != AV_NOPTS_VALUE) {
            const long ms = long(ff->av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000}));
            // Wait until the packet's time; a seek or a stop ends the wait.
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_until(lock, origin + std::chrono::milliseconds(ms),
                             [this] { return stopping_ || seekTarget_ >= 0 || paused_; });
            if (ms > position_)
                position_ = ms;
        }
        if (decoder && packet->stream_index == video && ff->avcodec_send_packet(decoder, packet) >= 0) {
            while (ff->avcodec_receive_frame(decoder, frame) >= 0) {
                if (!bgra || bgraWidth != frame->width || bgraHeight != frame->height) {
                    ff->av_freep(&bgra);
                    bgraWidth = frame->width;
                    bgraHeight = frame->height;
                    bgra = static_cast<std::uint8_t *>(ff->av_malloc(size_t(bgraWidth) * size_t(bgraHeight) * 4));
                }
                scaler = ff->sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                              frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                              nullptr, nullptr);
                std::uint8_t *planes[1] = {bgra};
                const int strides[1] = {bgraWidth * 4};
                ff->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                listener_->onFrame(bgra, bgraWidth, bgraHeight);
                if (const std::uint64_t window = window_)
                    Engine::instance().drawIntoWindow(
                        window, QImage(bgra, bgraWidth, bgraHeight, bgraWidth * 4, QImage::Format_RGB32).copy());
            }
        }
        ff->av_packet_unref(packet);
    }
    ff->av_freep(&bgra);
    ff->sws_freeContext(scaler);
    ff->av_frame_free(&frame);
    ff->av_packet_free(&packet);
    ff->avcodec_free_context(&decoder);
    ff->avformat_close_input(&format);
    running_ = false;
    if (ended && !stopping_) {
        position_ = duration_.load();
        listener_->onEnded();
    }
}

} // namespace mediaengine
