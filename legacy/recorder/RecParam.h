#pragma once
// The recording parameter record the client hands to Recorder_Start: 624 bytes, 32-bit
// little-endian fields, window handles as 32-bit numbers.
#include <cstddef>
#include <cstdint>

struct _RecParam
{
    std::int32_t nFrameRate = 20;       // frames per second of the video; below 1 counts as 1
    std::int32_t nVideoBitRate = 1024;  // kbit/s
    char16_t szFileName[260] = {};      // full path of the WMV file, zero-terminated UTF-16
    std::int32_t nReserved1 = 0;        // not read
    std::uint32_t hWnds[10] = {};       // capture candidates in order of preference
    std::int32_t nWndCount = 0;         // valid entries of hWnds
    std::int32_t nCapWidth = 0;         // size of the encoded picture
    std::int32_t nCapHeight = 0;
    std::int32_t nCropLeft = 0;         // pixels cut off the client area's edges
    std::int32_t nCropTop = 0;
    std::int32_t nCropRight = 0;
    std::int32_t nCropBottom = 0;
    std::int32_t nOutWidth = 640;       // replaced by the capture size at start
    std::int32_t nOutHeight = 480;
    std::int32_t nReserved2 = 64;       // not read
    std::int32_t nCapRate = 5;          // window grabs per second; below 1 counts as 1
    std::int32_t nAudioMode = 1;        // 2 or 4: microphone mixed with the speaker loopback
    std::int32_t bCursor = 0;           // non-zero: the cursor is drawn into every frame
};

static_assert(sizeof(_RecParam) == 624, "the record the client passes");
static_assert(offsetof(_RecParam, nVideoBitRate) == 4, "layout");
static_assert(offsetof(_RecParam, szFileName) == 8, "layout");
static_assert(offsetof(_RecParam, nReserved1) == 528, "layout");
static_assert(offsetof(_RecParam, hWnds) == 532, "layout");
static_assert(offsetof(_RecParam, nWndCount) == 572, "layout");
static_assert(offsetof(_RecParam, nCapWidth) == 576, "layout");
static_assert(offsetof(_RecParam, nCapHeight) == 580, "layout");
static_assert(offsetof(_RecParam, nCropLeft) == 584, "layout");
static_assert(offsetof(_RecParam, nCropBottom) == 596, "layout");
static_assert(offsetof(_RecParam, nOutWidth) == 600, "layout");
static_assert(offsetof(_RecParam, nOutHeight) == 604, "layout");
static_assert(offsetof(_RecParam, nReserved2) == 608, "layout");
static_assert(offsetof(_RecParam, nCapRate) == 612, "layout");
static_assert(offsetof(_RecParam, nAudioMode) == 616, "layout");
static_assert(offsetof(_RecParam, bCursor) == 620, "layout");
