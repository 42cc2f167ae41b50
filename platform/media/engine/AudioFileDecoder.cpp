/*
 * Decodes the best audio stream of a local file into one buffer of mono 16-bit samples. Packets go
 * from the demuxer to the decoder, and each decoded frame goes through the resampler, which
 * appends to the buffer. At the end the decoder is drained first and the resampler second, because
 * the decoder's last frames still feed the resampler. The FFmpeg functions are reached through the
 * table that ffmpeg() returns; without it the result is empty.
 */
#include "media/engine/AudioFileDecoder.h"

#include "media/engine/Ffmpeg.h"
#include "media/engine/PulseAudioDevices.h"

#include <QDebug>

namespace mediaengine {

std::vector<std::int16_t> decodeAudioFile(const std::string &path, int maxSeconds)
{
    std::vector<std::int16_t> samples;
    const Ffmpeg *ff = ffmpeg();
    if (!ff)
        return samples;
    // Counted in samples: 60 seconds at 48000 per second is 2880000.
    const std::size_t limit = std::size_t(maxSeconds) * kAudioRate;
    AVFormatContext *format = nullptr;
    // A file on this machine only: the name comes from the client, and FFmpeg would also fetch
    // addresses of any protocol it knows.
    AVDictionary *options = nullptr;
    ff->av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = ff->avformat_open_input(&format, path.c_str(), nullptr, &options);
    // FFmpeg leaves unused options in the dictionary, so it is freed whether or not the open
    // succeeded.
    ff->av_dict_free(&options);
    // A failed open has already freed the format context, so returning here leaves nothing to
    // close.
    if (opened < 0) {
        qWarning("media engine: sound file %s did not open", path.c_str());
        return samples;
    }
    const AVCodec *codec = nullptr;
    AVCodecContext *decoder = nullptr;
    SwrContext *resampler = nullptr;
    int index = -1;
    if (ff->avformat_find_stream_info(format, nullptr) >= 0)
        index = ff->av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index >= 0) {
        decoder = ff->avcodec_alloc_context3(codec);
        ff->avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        // Freeing also sets decoder to null, which sends the code below to the warning branch.
        if (ff->avcodec_open2(decoder, codec, nullptr) < 0)
            ff->avcodec_free_context(&decoder);
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (decoder
        && ff->swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, kAudioRate, &decoder->ch_layout,
                               decoder->sample_fmt, decoder->sample_rate, 0, nullptr) == 0
        && ff->swr_init(resampler) == 0) {
        AVPacket *packet = ff->av_packet_alloc();
        AVFrame *frame = ff->av_frame_alloc();
        const auto convert = [&](const AVFrame *in) {
            // This is an upper bound on the output, so the buffer grows by it and is then cut to
            // what swr_convert made. For example, room for 1100 with 1024 made keeps 1024; an
            // error, being negative, keeps none.
            const int room = int(ff->swr_get_out_samples(resampler, in ? in->nb_samples : 0));
            if (room <= 0)
                return;
            const std::size_t at = samples.size();
            samples.resize(at + std::size_t(room));
            auto *out = reinterpret_cast<std::uint8_t *>(samples.data() + at);
            const int made = ff->swr_convert(resampler, &out, room, in ? const_cast<const std::uint8_t **>(in->extended_data) : nullptr,
                                         in ? in->nb_samples : 0);
            samples.resize(at + std::size_t(std::max(0, made)));
        };
        // The limit is checked once per packet, so the last packets and the draining can overshoot
        // it; the final resize trims the excess.
        while (samples.size() < limit && ff->av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && ff->avcodec_send_packet(decoder, packet) >= 0)
                while (ff->avcodec_receive_frame(decoder, frame) >= 0)
                    convert(frame);
            ff->av_packet_unref(packet);
        }
        // A null packet puts the decoder into draining, so it hands out the frames it was holding
        // back.
        ff->avcodec_send_packet(decoder, nullptr);
        while (ff->avcodec_receive_frame(decoder, frame) >= 0)
            convert(frame);
        convert(nullptr); // what the resampler still holds
        ff->av_frame_free(&frame);
        ff->av_packet_free(&packet);
    } else {
        qWarning("media engine: sound file %s holds no sound the engine reads", path.c_str());
    }
    // Reached on success and failure alike; these calls accept pointers that are still null.
    ff->swr_free(&resampler);
    ff->avcodec_free_context(&decoder);
    ff->avformat_close_input(&format);
    if (samples.size() > limit)
        samples.resize(limit);
    return samples;
}

} // namespace mediaengine
