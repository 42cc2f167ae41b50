#pragma once
// Frame conversion and scaling of the media adapters, all through libyuv. ARGB here is 4 bytes a
// pixel in memory order B, G, R, A (QImage::Format_ARGB32 on little-endian), rows without padding.

// The I420 layout the media SDK takes for a w x h picture: the Y plane (stride w) first, then the
// U and V planes, each with stride and height rounded up to half.
struct I420Layout
{
    I420Layout(int width, int height);
    int width;
    int height;
    int chromaStride;
    int chromaHeight;
    int ySize() const { return width * height; }
    int chromaSize() const { return chromaStride * chromaHeight; }
    int totalSize() const { return ySize() + 2 * chromaSize(); }
};

// Converts an ARGB picture (stride width x 4) into an I420 buffer of I420Layout(width, height).
bool argbToI420(const unsigned char *argb, int width, int height, unsigned char *i420);

// Converts three I420 planes into an ARGB buffer (stride width x 4).
bool i420ToArgb(const unsigned char *y, int yStride, const unsigned char *u, int uStride, const unsigned char *v,
                int vStride, unsigned char *argb, int width, int height);

// Scales an ARGB picture to another size without filtering (a plain copy when the sizes match).
bool scaleArgb(const unsigned char *source, int sourceWidth, int sourceHeight, unsigned char *destination,
               int destinationWidth, int destinationHeight);
