// The scaler: bitmaps of 24 and 32 bits, bottom-up on request, to upright I420 of any size.
#include "VideoProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bitmap whose top half is white and bottom half black, in DIB order (rows bottom-up when
// bottomUp), with rows padded to 4 bytes.
std::vector<std::uint8_t> halves(int width, int height, int bits, bool bottomUp)
{
    const int stride = ((width * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> p(size_t(stride) * size_t(height), 0);
    for (int row = 0; row < height; ++row) {
        const bool white = row < height / 2; // in picture order, top first
        const int stored = bottomUp ? height - 1 - row : row;
        for (int x = 0; x < width * bits / 8; ++x)
            p[size_t(stored) * size_t(stride) + size_t(x)] = white ? 255 : 0;
    }
    return p;
}

} // namespace

TEST(VideoProcess, BitmapsBecomeUprightI420AtTheRequestedSize)
{
    void *scalor = Scalor_Create();
    ASSERT_NE(scalor, nullptr);
    const struct
    {
        int code, bits, flip, width, height, outWidth, outHeight;
    } cases[] = {{30, 32, 1, 64, 48, 64, 48}, {30, 32, 0, 64, 48, 32, 24}, {3, 24, 1, 30, 20, 60, 40},
                 {3, 24, 0, 30, 20, 30, 20}};
    for (const auto &c : cases) {
        const std::vector<std::uint8_t> src = halves(c.width, c.height, c.bits, c.flip == 1);
        std::vector<std::uint8_t> dst(size_t(c.outWidth) * size_t(c.outHeight) * 3 / 2, 0x55);
        ASSERT_EQ(Scalor_Scale(scalor, c.code, c.bits, 0, 12, 1, src.data(), c.width, c.height, dst.data(), c.outWidth,
                               c.outHeight, c.flip),
                  0)
            << c.code << " " << c.width;
        // Luma: bright on top, dark at the bottom.
        EXPECT_GT(dst[size_t(c.outWidth) * 2 + 3], 200) << c.code << " flip " << c.flip;
        EXPECT_LT(dst[size_t(c.outWidth) * size_t(c.outHeight - 2) + 3], 40) << c.code << " flip " << c.flip;
    }
    std::vector<std::uint8_t> any(64 * 64 * 4), out(64 * 64 * 3 / 2);
    EXPECT_LT(Scalor_Scale(scalor, 30, 16, 0, 12, 1, any.data(), 64, 64, out.data(), 64, 64, 0), 0);
    EXPECT_LT(Scalor_Scale(scalor, 30, 32, 0, 12, 1, any.data(), 0, 64, out.data(), 64, 64, 0), 0);
    EXPECT_LT(Scalor_Scale(nullptr, 30, 32, 0, 12, 1, any.data(), 64, 64, out.data(), 64, 64, 0), 0);
    Scalor_Close(scalor);
}
