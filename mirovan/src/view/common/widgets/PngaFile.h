#pragma once
// The ".pnga" frame-animation file: a big-endian QDataStream of an int32 format tag (34308 in
// every file of the client, never checked on reading), an int32 frame interval in milliseconds,
// an int32 frame count and that many byte arrays, each one complete PNG picture.
#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

struct PngaFile
{
    static constexpr qint32 kFormatTag = 34308;

    qint32 formatTag = kFormatTag;
    qint32 intervalMs = 0;
    QList<QByteArray> frames; // PNG files

    // Reads the header and as many whole frames as the file holds; false when the file cannot
    // be opened or its header is incomplete. A truncated file keeps the frames read before the
    // cut; a negative frame count reads as none.
    bool read(const QString &path, QString *error = nullptr);
    // The same from an opened device; false when its header is incomplete.
    bool read(QIODevice *device, QString *error = nullptr);
    bool write(const QString &path, QString *error = nullptr) const;
    QByteArray toBytes() const;
};
