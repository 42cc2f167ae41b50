/*
 * Runs ffprobe or ffmpeg as a child process, takes what it prints and turns that into values a
 * test can compare. A tool that fails shows up as empty output, which becomes a result not marked
 * ok, a null image or no samples. The sound is decoded at the same fixed 16000 Hz that the tone
 * measurement assumes.
 */
#include "MediaProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cmath>

namespace probe {

namespace {

// Blocks for up to 60 seconds. The exit code is not looked at, so callers judge by the output
// alone.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Gives the killed process a moment to end before its QProcess is destroyed.
        p.waitForFinished(1000);
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

Streams streams(const QString &file)
{
    Streams s;
    const QByteArray json = run(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-show_streams",
                                                             "-show_format", "-of", "json", file});
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (root.isEmpty())
        return s;
    for (const QJsonValue &v : root.value("streams").toArray()) {
        const QJsonObject st = v.toObject();
        if (st.value("codec_type").toString() == "video") {
            s.videoCodec = st.value("codec_name").toString();
            s.width = st.value("width").toInt();
            s.height = st.value("height").toInt();
            // ffprobe writes this count as a JSON string, on which toInt() alone would give 0; the
            // sample rate and duration are read the same way.
            s.videoFrames = st.value("nb_read_frames").toString().toInt();
        } else if (st.value("codec_type").toString() == "audio") {
            s.audioCodec = st.value("codec_name").toString();
            s.sampleRate = st.value("sample_rate").toString().toInt();
            s.channels = st.value("channels").toInt();
        }
    }
    const QJsonObject format = root.value("format").toObject();
    s.duration = format.value("duration").toString().toDouble();
    s.comment = format.value("tags").toObject().value("comment").toString();
    s.ok = true;
    return s;
}

QImage frameAt(const QString &file, double seconds)
{
    const QByteArray png = run(QStringLiteral("ffmpeg"), {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i",
                                                          file, "-frames:v", "1", "-f", "image2pipe", "-vcodec", "png",
                                                          "-"});
    QImage image;
    image.loadFromData(png, "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

std::vector<float> sound(const QString &file)
{
    const QByteArray raw = run(QStringLiteral("ffmpeg"),
                               {"-v", "error", "-i", file, "-vn", "-f", "s16le", "-ac", "1", "-ar", "16000", "-"});
    // Two bytes make one sample; an odd last byte is dropped.
    std::vector<float> out(size_t(raw.size()) / 2);
    const auto *s = reinterpret_cast<const qint16 *>(raw.constData());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(s[i]) / 32768.0f;
    return out;
}

double tone(const std::vector<float> &samples, double hz, double fromSeconds, double toSeconds)
{
    const size_t from = size_t(fromSeconds * 16000), to = std::min(samples.size(), size_t(toSeconds * 16000));
    // Fewer than 101 samples, as from a file that ends too early, count as silence.
    if (to <= from + 100)
        return 0;
    const double w = 2 * M_PI * hz / 16000;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude at this frequency. A sine of amplitude 0.5 over 48000 samples has
    // magnitude 12000, and 2 * 12000 / 48000 gives 0.5 back. Rounding can leave a tiny negative
    // power, hence the max before the root.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(to - from);
}

QRect whiteBox(const QImage &frame, int maxY)
{
    QRect box;
    for (int y = 0; y < std::min(maxY, frame.height()); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            // All three channels must be bright, so a pure red bar does not count, while white
            // dulled by compression still does.
            if (qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace probe
