#include "media/engine/AudioFileDecoder.h"

#include "media/engine/PulseAudioDevices.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QDebug>

namespace mediaengine {

std::vector<std::int16_t> decodeAudioFile(const std::string &path, int maxSeconds)
{
    std::vector<std::int16_t> samples;
    const std::size_t limit = std::size_t(maxSeconds) * kAudioRate;
    AVFormatContext *format = nullptr;
    // A file on this machine only: the name comes from the client, and FFmpeg would also fetch
    // addresses of any protocol it knows.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        qWarning("media engine: sound file %s did not open", path.c_str());
        return samples;
    }
    const AVCodec *codec = nullptr;
    AVCodecContext *decoder = nullptr;
    SwrContext *resampler = nullptr;
    int index = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0)
        index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index >= 0) {
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        if (avcodec_open2(decoder, codec, nullptr) < 0)
            avcodec_free_context(&decoder);
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (decoder
        && swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, kAudioRate, &decoder->ch_layout,
                               decoder->sample_fmt, decoder->sample_rate, 0, nullptr) == 0
        && swr_init(resampler) == 0) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        const auto convert = [&](const AVFrame *in) {
            const int room = int(swr_get_out_samples(resampler, in ? in->nb_samples : 0));
            if (room <= 0)
                return;
            const std::size_t at = samples.size();
            samples.resize(at + std::size_t(room));
            auto *out = reinterpret_cast<std::uint8_t *>(samples.data() + at);
            const int made = swr_convert(resampler, &out, room, in ? const_cast<const std::uint8_t **>(in->extended_data) : nullptr,
                                         in ? in->nb_samples : 0);
            samples.resize(at + std::size_t(std::max(0, made)));
        };
        while (samples.size() < limit && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                while (avcodec_receive_frame(decoder, frame) >= 0)
                    convert(frame);
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        while (avcodec_receive_frame(decoder, frame) >= 0)
            convert(frame);
        convert(nullptr); // what the resampler still holds
        av_frame_free(&frame);
        av_packet_free(&packet);
    } else {
        qWarning("media engine: sound file %s holds no sound the engine reads", path.c_str());
    }
    swr_free(&resampler);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    if (samples.size() > limit)
        samples.resize(limit);
    return samples;
}

} // namespace mediaengine
