#pragma once
// Reads a written file back with ffprobe and ffmpeg: its streams, a picture at a time, its sound
// as 16 kHz mono samples, and the strength of a tone in that sound.
#include <QImage>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace probe {

struct Streams
{
    bool ok = false;
    QString videoCodec, audioCodec;
    int width = 0, height = 0;
    int sampleRate = 0, channels = 0;
    double duration = 0;
    QString comment;
    int videoFrames = 0;
};

Streams streams(const QString &file);
// The picture shown at `seconds`, as RGB.
QImage frameAt(const QString &file, double seconds);
std::vector<float> sound(const QString &file);
// The amplitude (full scale 1.0) of a tone in samples [from, to) at 16 kHz, by Goertzel.
double tone(const std::vector<float> &samples, double hz, double fromSeconds, double toSeconds);

// The bounding box of the square's white pixels above the bar; empty when none.
QRect whiteBox(const QImage &frame, int maxY);

} // namespace probe
