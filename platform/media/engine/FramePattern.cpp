/*
 * Writes a header of bits into the brightness plane of a generated picture and finds them again in
 * an I420 frame or a QImage. headerBits and decodeCells must agree on cell size, field order and
 * field widths, so they change together. Both decodePattern overloads pass decodeCells a function
 * that samples one cell, which keeps the parsing the same for either format.
 */
#include "media/engine/FramePattern.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>

namespace mediaengine {

namespace {

constexpr int kCell = 8;
constexpr std::uint16_t kMagic = 0xC0DE;
constexpr std::size_t kMaxUserBytes = 31;
// Black and white of video-range brightness, far to either side of the 128 the readers compare
// with.
constexpr std::uint8_t kBlack = 16;
constexpr std::uint8_t kWhite = 235;

// The highest bit comes first: 16 bits of magic, 32 of frame number, 48 of time, 8 of user length,
// then the user's bytes. A 6-byte user id gives 104 + 48 = 152 bits.
std::vector<bool> headerBits(const std::string &userId, std::uint32_t frameNumber, std::int64_t timeMs)
{
    std::vector<bool> bits;
    auto put = [&bits](std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1u);
    };
    const std::string user = userId.substr(0, kMaxUserBytes);
    put(kMagic, 16);
    put(frameNumber, 32);
    put(static_cast<std::uint64_t>(timeMs), 48);
    put(user.size(), 8);
    for (unsigned char c : user)
        put(c, 8);
    return bits;
}

// Decodes from a reader of the cell at (column, row): true for a white cell.
template <typename CellReader>
PatternInfo decodeCells(int width, int height, CellReader cell)
{
    PatternInfo info;
    const int perRow = width / kCell;
    const int rows = height / kCell;
    // A picture narrower than one cell would divide by zero below.
    if (perRow <= 0)
        return info;
    int index = 0;
    // Each call goes on at the cell where the last one ended, as index is shared; it fails once
    // the whole rows are used up.
    auto take = [&](int count, std::uint64_t &value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++index) {
            const int row = index / perRow;
            if (row >= rows)
                return false;
            value = (value << 1) | (cell(index % perRow, row) ? 1u : 0u);
        }
        return true;
    };
    std::uint64_t magic = 0, number = 0, time = 0, length = 0;
    // The tests run in field order because every take moves the index, and the length is checked
    // before any user byte is read.
    if (!take(16, magic) || magic != kMagic || !take(32, number) || !take(48, time) || !take(8, length)
        || length > kMaxUserBytes)
        return info;
    std::string user;
    for (std::uint64_t i = 0; i < length; ++i) {
        std::uint64_t c = 0;
        if (!take(8, c))
            return info;
        user.push_back(static_cast<char>(c));
    }
    info.valid = true;
    info.userId = user;
    info.frameNumber = static_cast<std::uint32_t>(number);
    info.timeMs = static_cast<std::int64_t>(time);
    return info;
}

} // namespace

FramePtr makePatternFrame(const std::string &userId, std::uint32_t frameNumber, std::int64_t timeMs, int width,
                          int height)
{
    auto frame = std::make_shared<I420Frame>();
    // An odd size goes up by one and a small one to 64: 101 becomes 102, 30 becomes 64.
    frame->width = std::max(64, width + (width & 1));
    frame->height = std::max(64, height + (height & 1));
    const int cw = frame->chromaWidth();
    const int ch = frame->chromaHeight();
    frame->y.resize(std::size_t(frame->width) * frame->height);
    frame->u.assign(std::size_t(cw) * ch, 128);
    frame->v.assign(std::size_t(cw) * ch, 128);

    // Body: a gradient that moves with the frame number, tinted by the user id.
    std::uint32_t hash = 2166136261u;
    // FNV-1a, so the same user id gives the same tint in every run.
    for (unsigned char c : userId)
        hash = (hash ^ c) * 16777619u;
    for (int row = 0; row < frame->height; ++row)
        for (int col = 0; col < frame->width; ++col)
            frame->y[std::size_t(row) * frame->width + col] = std::uint8_t(64 + ((col + row + frameNumber) % 128));
    std::fill(frame->u.begin(), frame->u.end(), std::uint8_t(64 + hash % 128));
    std::fill(frame->v.begin(), frame->v.end(), std::uint8_t(64 + (hash >> 8) % 128));

    // Header cells, row by row from the top; their chroma stays neutral so they read back as grey.
    const std::vector<bool> bits = headerBits(userId, frameNumber, timeMs);
    const int perRow = frame->width / kCell;
    // Rounded up: 152 bits at 80 cells a row (640 pixels) take 2 rows.
    const int headerRows = int((bits.size() + perRow - 1) / perRow);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const int cx = int(i % perRow) * kCell;
        const int cy = int(i / perRow) * kCell;
        // A picture too small for the header keeps the rows that fit, and decodeCells then finds
        // it not valid.
        if (cy + kCell > frame->height)
            break;
        for (int r = 0; r < kCell; ++r)
            std::memset(&frame->y[std::size_t(cy + r) * frame->width + cx], bits[i] ? kWhite : kBlack, kCell);
    }
    // Chroma has half the rows of brightness, hence the division by 2.
    const int chromaRows = std::min(ch, headerRows * kCell / 2);
    std::fill(frame->u.begin(), frame->u.begin() + std::size_t(chromaRows) * cw, std::uint8_t(128));
    std::fill(frame->v.begin(), frame->v.begin() + std::size_t(chromaRows) * cw, std::uint8_t(128));
    return frame;
}

PatternInfo decodePattern(const I420Frame &frame)
{
    if (frame.y.size() < std::size_t(frame.width) * frame.height)
        return {};
    return decodeCells(frame.width, frame.height, [&frame](int col, int row) {
        // Samples the middle of the cell, where the blur of a conversion at its edges does not
        // reach.
        const int x = col * kCell + kCell / 2;
        const int y = row * kCell + kCell / 2;
        return frame.y[std::size_t(y) * frame.width + x] > 128;
    });
}

PatternInfo decodePattern(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return decodeCells(argb.width(), argb.height(), [&argb](int col, int row) {
        const QRgb p = argb.pixel(col * kCell + kCell / 2, row * kCell + kCell / 2);
        return (qRed(p) + qGreen(p) + qBlue(p)) / 3 > 128;
    });
}

QImage toImage(const I420Frame &frame, bool mirror)
{
    QImage image(frame.width, frame.height, QImage::Format_ARGB32);
    if (image.isNull() || frame.y.empty())
        return {};
    libyuv::I420ToARGB(frame.y.data(), frame.width, frame.u.data(), frame.chromaWidth(), frame.v.data(),
                       frame.chromaWidth(), image.bits(), image.bytesPerLine(), frame.width, frame.height);
    if (mirror) {
        QImage mirrored(frame.width, frame.height, QImage::Format_ARGB32);
        libyuv::ARGBMirror(image.constBits(), image.bytesPerLine(), mirrored.bits(), mirrored.bytesPerLine(),
                           frame.width, frame.height);
        return mirrored;
    }
    return image;
}

} // namespace mediaengine
