/*
 * Grabs a screen rectangle and stores it as a BMP file. capture() checks its arguments, makes the
 * folder and grabs the pixels, then write() streams them through encodeTo() into a file that
 * replaces the target only once whole. encode() runs the same encoder into memory. No state is
 * kept between calls.
 */
#include "ScreenshotWriter.h"

#include "common/CLogger.h"
#include "common/Utilities.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QPixmap>


namespace tessaly {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

// Least significant byte first whatever the host's order: 0x4D42 goes out as 0x42, 0x4D, the
// letters BM that open a BMP file.
void put16(char *at, std::uint16_t value)
{
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
}

void put32(char *at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

bool ScreenshotWriter::encodeTo(QIODevice &out, const QImage &image)
{
    if (image.isNull())
        return false;
    const bool rgb24 = image.depth() == 24;
    // Both target formats hold B, G, R in memory, as BMP wants them, so the rows below are copied
    // whole.
    const QImage pixels = image.convertToFormat(rgb24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    const int width = pixels.width();
    const int height = pixels.height();
    const int bitsPerPixel = rgb24 ? 24 : 32;
    // BMP rows end on a 4-byte boundary. Width 5 at 24 bits gives (120 + 31) / 32 = 4 words, so 16
    // bytes: 15 of pixels and 1 of padding. At 32 bits nothing is padded.
    const int rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t imageSize = std::uint32_t(rowBytes) * std::uint32_t(height);

    char header[FileHeaderSize + InfoHeaderSize] = {};
    put16(header, 0x4D42);
    put32(header + 2, imageSize + FileHeaderSize + InfoHeaderSize);
    put32(header + 10, FileHeaderSize + InfoHeaderSize);
    char *info = header + FileHeaderSize;
    put32(info, InfoHeaderSize);
    put32(info + 4, std::uint32_t(width));
    // A positive height declares bottom-up rows, so it has to agree with the loop that starts at
    // the last row.
    put32(info + 8, std::uint32_t(height));
    put16(info + 12, 1);
    put16(info + 14, std::uint16_t(bitsPerPixel));
    put32(info + 16, 0); // no compression
    put32(info + 20, imageSize);
    if (out.write(header, qint64(sizeof header)) != qint64(sizeof header))
        return false;
    // Bottom-up: the picture's last row first. RGB32 is B, G, R, 0xFF in memory on little endian.
    const int used = width * bitsPerPixel / 8;
    const QByteArray padding(rowBytes - used, '\0');
    for (int y = height - 1; y >= 0; --y) {
        if (out.write(reinterpret_cast<const char *>(pixels.constScanLine(y)), used) != used)
            return false;
        if (!padding.isEmpty() && out.write(padding) != padding.size())
            return false;
    }
    return true;
}

QByteArray ScreenshotWriter::encode(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!encodeTo(buffer, image))
        return QByteArray();
    return bytes;
}

bool ScreenshotWriter::write(const QString &path, const QImage &image)
{
    if (image.isNull())
        return false;
    // Written beside and put in place only whole: a failed write leaves no half picture behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() runs only after a complete encode; without it QSaveFile drops its temporary file on
    // destruction.
    return encodeTo(file, image) && file.commit();
}

QString ScreenshotWriter::fileName(const QString &folder, const QDateTime &when)
{
    return QDir(folder).filePath(when.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".bmp"));
}

QString ScreenshotWriter::capture(const RECT &rect, const QString &folder, const QDateTime &when)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top || folder.isEmpty())
        return QString();
    if (!QDir().mkpath(folder)) {
        CLogger::instance().logf(L"Error : screenshot folder %s not made", folder.toStdWString().c_str());
        return QString();
    }
    const QPixmap grabbed = captureScreenBitmap(rect);
    const QString path = fileName(folder, when);
    if (grabbed.isNull() || !write(path, grabbed.toImage()))
        return QString();
    return path;
}

} // namespace tessaly
