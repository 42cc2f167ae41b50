/*
 * Opens the five FFmpeg libraries with dlopen and fills a table of function pointers with dlsym,
 * all within the first call of ffmpeg(). The sonames take their major versions from the headers
 * compiled against, so the pointer types in the table fit the libraries opened. A failed load is
 * kept like a good one: later calls return the same null without another try.
 */
#include "media/engine/Ffmpeg.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <QDebug>

#include <dlfcn.h>

namespace mediaengine {

namespace {

// The libraries of the FFmpeg the engine was built against, by their sonames.
struct Libraries
{
    void *avutil = nullptr;
    void *avcodec = nullptr;
    void *avformat = nullptr;
    void *swresample = nullptr;
    void *swscale = nullptr;
};

void *open(const char *soname)
{
    // Kept for the process: players on other threads hold FFmpeg's objects until they end.
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror forgets its message once read, so it is read a single time and kept for the log.
        const char *error = dlerror();
        qWarning("media engine: cannot load %s: %s", soname, error ? error : "unknown error");
    }
    return handle;
}

const Ffmpeg *load()
{
    static Ffmpeg functions;
    Libraries libraries;
    libraries.avutil = open("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
    libraries.avcodec = open("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
    libraries.avformat = open("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
    libraries.swresample = open("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR));
    libraries.swscale = open("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR));
    // A missing library does not end the load here: the functions of the others are still looked
    // up, so one run logs everything that is missing.
    bool complete = libraries.avutil && libraries.avcodec && libraries.avformat && libraries.swresample &&
                    libraries.swscale;
#define QOR_FFMPEG_RESOLVE(library, function)                                                      \
    if (libraries.library) {                                                                       \
        functions.function = reinterpret_cast<decltype(functions.function)>(dlsym(libraries.library, #function)); \
        if (!functions.function) {                                                                 \
            qWarning("media engine: FFmpeg has no function %s", #function);                        \
            complete = false;                                                                      \
        }                                                                                          \
    }
    QOR_FFMPEG_FUNCTIONS(QOR_FFMPEG_RESOLVE)
#undef QOR_FFMPEG_RESOLVE
    if (!complete) {
        qWarning("media engine: FFmpeg is not complete, media files and sound files do not play");
        return nullptr;
    }
    return &functions;
}

} // namespace

const Ffmpeg *ffmpeg()
{
    // The language runs this initialiser once; threads that arrive meanwhile wait until load() has
    // ended.
    static const Ffmpeg *const functions = load();
    return functions;
}

} // namespace mediaengine
