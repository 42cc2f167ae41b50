#pragma once
// The synthetic camera picture: an I420 frame whose top rows carry the publisher's user id, the
// capture time and the frame number as 8 x 8 cells of black and white, so a played frame (after
// conversion to ARGB) can be read back.
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mediaengine {

struct I420Frame
{
    int width = 0;
    int height = 0;
    // Planes with strides width and (width + 1) / 2.
    std::vector<std::uint8_t> y;
    std::vector<std::uint8_t> u;
    std::vector<std::uint8_t> v;

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
};
using FramePtr = std::shared_ptr<const I420Frame>;

struct PatternInfo
{
    bool valid = false;
    std::string userId;
    std::uint32_t frameNumber = 0;
    std::int64_t timeMs = 0;
};

// A frame of even size (at least 64 x 64); user ids longer than 31 bytes are cut.
FramePtr makePatternFrame(const std::string &userId, std::uint32_t frameNumber, std::int64_t timeMs, int width,
                          int height);
PatternInfo decodePattern(const I420Frame &frame);
// Reads the pattern from an ARGB picture of the frame at its original size.
PatternInfo decodePattern(const QImage &image);

// The frame as an ARGB32 picture (libyuv), mirrored left to right on request.
QImage toImage(const I420Frame &frame, bool mirror = false);

} // namespace mediaengine
