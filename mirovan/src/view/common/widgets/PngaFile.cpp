/*
 * Reads and writes the animation through QDataStream with its default settings on both sides, so
 * the field order in read() and toBytes() must stay the same. Both read() overloads clear the
 * frames first, so a failed read leaves none from an earlier file.
 */
#include "view/common/widgets/PngaFile.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

bool PngaFile::read(const QString &path, QString *error)
{
    frames.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return read(&file, error);
}

bool PngaFile::read(QIODevice *device, QString *error)
{
    frames.clear();
    QDataStream stream(device);
    qint32 count = 0;
    // A false return can still have changed the tag and the interval, as they are read straight
    // into the members.
    stream >> formatTag >> intervalMs >> count;
    if (stream.status() != QDataStream::Ok) {
        if (error)
            *error = QStringLiteral("incomplete header");
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        QByteArray frame;
        stream >> frame;
        if (stream.status() != QDataStream::Ok) {
            if (error)
                *error = QStringLiteral("truncated after %1 of %2 frames").arg(i).arg(count);
            break;
        }
        frames.append(frame);
    }
    return true;
}

QByteArray PngaFile::toBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << formatTag << intervalMs << qint32(frames.size());
    for (const QByteArray &frame : frames)
        stream << frame;
    return bytes;
}

bool PngaFile::write(const QString &path, QString *error) const
{
    // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toBytes()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
