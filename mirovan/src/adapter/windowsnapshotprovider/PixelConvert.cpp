/*
 * Checks its arguments, then hands packed 32-bit pictures to libyuv for conversion to and from
 * I420 and for resizing; I420Layout places the planes that argbToI420 writes. The functions keep
 * no state, and false means that the arguments were refused or libyuv returned a nonzero code.
 */
#include "adapter/windowsnapshotprovider/PixelConvert.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <cstring>

// Rounding up keeps a chroma sample for an odd last column or row: 5 x 3 gives 15 luma bytes and
// two chroma planes of 3 x 2, 27 bytes in total.
I420Layout::I420Layout(int width, int height)
    : width(width)
    , height(height)
    , chromaStride((width + 1) / 2)
    , chromaHeight((height + 1) / 2)
{
}

bool argbToI420(const unsigned char *argb, int width, int height, unsigned char *i420)
{
    // libyuv takes a negative height as a request to flip the picture, so sizes below 1 stop here.
    if (!argb || !i420 || width <= 0 || height <= 0)
        return false;
    const I420Layout layout(width, height);
    unsigned char *y = i420;
    unsigned char *u = y + layout.ySize();
    unsigned char *v = u + layout.chromaSize();
    return libyuv::ARGBToI420(argb, width * 4, y, width, u, layout.chromaStride, v, layout.chromaStride, width, height)
        == 0;
}

bool i420ToArgb(const unsigned char *y, int yStride, const unsigned char *u, int uStride, const unsigned char *v,
                int vStride, unsigned char *argb, int width, int height)
{
    if (!y || !u || !v || !argb || width <= 0 || height <= 0)
        return false;
    return libyuv::I420ToARGB(y, yStride, u, uStride, v, vStride, argb, width * 4, width, height) == 0;
}

bool scaleArgb(const unsigned char *source, int sourceWidth, int sourceHeight, unsigned char *destination,
               int destinationWidth, int destinationHeight)
{
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0
        || destinationHeight <= 0)
        return false;
    if (sourceWidth == destinationWidth && sourceHeight == destinationHeight) {
        std::memcpy(destination, source, size_t(sourceWidth) * size_t(sourceHeight) * 4);
        return true;
    }
    return libyuv::ARGBScale(source, sourceWidth * 4, sourceWidth, sourceHeight, destination, destinationWidth * 4,
                             destinationWidth, destinationHeight, libyuv::kFilterNone)
        == 0;
}
