#pragma once
// FFmpeg's functions the engine calls, found in FFmpeg's libraries when a media file or address
// is first played or a sound file decoded. Linked instead, FFmpeg would bring some sixty codec,
// network and device libraries into every program of the engine at its start (a third of the
// classroom client's start-up in the dynamic loader), for the few that play a file.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace mediaengine {

// X(library, function) for each function; the library is the one FFmpeg's headers put it in.
#define QOR_FFMPEG_FUNCTIONS(X)                                                                    \
    X(avutil, av_dict_free)                                                                        \
    X(avutil, av_dict_set)                                                                         \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_freep)                                                                            \
    X(avutil, av_malloc)                                                                           \
    X(avutil, av_rescale_q)                                                                        \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, av_packet_unref)                                                                    \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_flush_buffers)                                                              \
    X(avcodec, avcodec_free_context)                                                               \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_parameters_to_context)                                                      \
    X(avcodec, avcodec_receive_frame)                                                              \
    X(avcodec, avcodec_send_packet)                                                                \
    X(avformat, av_find_best_stream)                                                               \
    X(avformat, av_read_frame)                                                                     \
    X(avformat, avformat_alloc_context)                                                            \
    X(avformat, avformat_close_input)                                                              \
    X(avformat, avformat_find_stream_info)                                                         \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avformat_seek_file)                                                                \
    X(avformat, avio_feof)                                                                         \
    X(swresample, swr_alloc_set_opts2)                                                             \
    X(swresample, swr_convert)                                                                     \
    X(swresample, swr_free)                                                                        \
    X(swresample, swr_get_out_samples)                                                             \
    X(swresample, swr_init)                                                                        \
    X(swscale, sws_freeContext)                                                                    \
    X(swscale, sws_getCachedContext)                                                               \
    X(swscale, sws_scale)

struct Ffmpeg
{
#define QOR_FFMPEG_MEMBER(library, function) decltype(&::function) function = nullptr;
    QOR_FFMPEG_FUNCTIONS(QOR_FFMPEG_MEMBER)
#undef QOR_FFMPEG_MEMBER
};

// The functions, loaded by the first call (from any thread); null, logged once, when a library
// or one of the functions is missing.
const Ffmpeg *ffmpeg();

} // namespace mediaengine
