#pragma once
// Screenshots of the main windows as BMP files: the rectangle grabbed from the screen and written
// with the 14-byte file header, the 40-byte information header and bottom-up rows. Every size in
// the headers comes from the grabbed picture itself.
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QImage>
#include <QString>

namespace tessaly {

class ScreenshotWriter
{
public:
    // The picture as a BMP file: 24 bits per pixel for a 24-bit picture, else 32 (BGRA rows).
    // Empty for a null picture.
    static QByteArray encode(const QImage &image);
    // The same bytes onto a device; false when it refused them.
    static bool encodeTo(QIODevice &out, const QImage &image);
    // Writes the file anew (an existing one is replaced); false when it cannot be written whole,
    // and then the path holds what it held before.
    static bool write(const QString &path, const QImage &image);
    // "<folder>/<yyyyMMddhhmmss>.bmp" of the local time.
    static QString fileName(const QString &folder, const QDateTime &when);
    // Grabs the rectangle of the screen into that file, the folder made first; the path written,
    // empty when the rectangle is empty or nothing could be written.
    static QString capture(const RECT &rect, const QString &folder,
                           const QDateTime &when = QDateTime::currentDateTime());
};

} // namespace tessaly
