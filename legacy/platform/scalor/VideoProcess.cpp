/*
 * Scales a 24-bit or 32-bit bitmap and converts it to I420 with libyuv. A caller creates a handle,
 * passes it to each scaling call and closes it at the end. Inside a call the source becomes ARGB
 * if it is not already, is scaled into the handle's buffer, and is converted from there into the
 * caller's planes. Failures come back as negative codes.
 */
#include "VideoProcess.h"

#include <libyuv.h>

#include <new>
#include <vector>

namespace {

constexpr int kRgb24 = 3;
constexpr int kArgb = 30;
constexpr int kI420 = 0;

// Scratch pictures for the scaling step, kept between calls.
struct Scalor
{
    // Holds the scaled picture and is overwritten by each call, so two threads must not scale with
    // the same handle at once.
    std::vector<std::uint8_t> argb;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) void *Scalor_Create()
{
    // Running out of memory gives a null handle, which Scalor_Scale refuses with -1, and no
    // exception crosses the C interface.
    return new (std::nothrow) Scalor;
}

__attribute__((visibility("default"))) int Scalor_Scale(void *handle, int sourceFormat, int sourceBits,
                                                        int destinationFormat, int destinationBits, int mode,
                                                        const std::uint8_t *source, int sourceWidth, int sourceHeight,
                                                        std::uint8_t *destination, int destinationWidth,
                                                        int destinationHeight, int flip)
{
    auto *s = static_cast<Scalor *>(handle);
    if (!s || !source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0 || destinationFormat != kI420 || destinationBits != 12)
        return -1;
    if (!((sourceFormat == kRgb24 && sourceBits == 24) || (sourceFormat == kArgb && sourceBits == 32)))
        return -2;
    // Rows are rounded up to whole 32-bit words: 30 pixels of 24 bits are 90 bytes, stored as 92.
    const int stride = ((sourceWidth * sourceBits + 31) / 32) * 4;
    // A negative height makes libyuv read the rows bottom first.
    const int signedHeight = flip ? -sourceHeight : sourceHeight;
    // Everything goes through upright ARGB at the destination size.
    const int dstArgbStride = destinationWidth * 4;
    s->argb.resize(size_t(dstArgbStride) * size_t(destinationHeight));
    std::vector<std::uint8_t> converted;
    const std::uint8_t *argb = source;
    int argbStride = stride;
    int argbHeight = signedHeight;
    if (sourceFormat == kRgb24) {
        converted.resize(size_t(sourceWidth) * 4 * size_t(sourceHeight));
        libyuv::RGB24ToARGB(source, stride, converted.data(), sourceWidth * 4, sourceWidth, signedHeight);
        argb = converted.data();
        argbStride = sourceWidth * 4;
        // The conversion has already applied the flip, so the height is positive again; a negative
        // one would turn the picture back over. A 32-bit source skips this branch and is flipped
        // by ARGBScale.
        argbHeight = sourceHeight;
    }
    const libyuv::FilterMode filter = mode == 1 ? libyuv::kFilterBilinear : libyuv::kFilterBox;
    if (libyuv::ARGBScale(argb, argbStride, sourceWidth, argbHeight, s->argb.data(), dstArgbStride, destinationWidth,
                          destinationHeight, filter) != 0)
        return -3;
    std::uint8_t *y = destination;
    // The three planes lie back to back: for 64 x 48, Y takes 3072 bytes, U starts at 3072 and V
    // at 3840, 4608 bytes in total.
    std::uint8_t *u = y + destinationWidth * destinationHeight;
    std::uint8_t *v = u + (destinationWidth / 2) * (destinationHeight / 2);
    return libyuv::ARGBToI420(s->argb.data(), dstArgbStride, y, destinationWidth, u, destinationWidth / 2, v,
                              destinationWidth / 2, destinationWidth, destinationHeight) == 0
               ? 0
               : -3;
}

__attribute__((visibility("default"))) void Scalor_Close(void *handle)
{
    delete static_cast<Scalor *>(handle);
}
}
