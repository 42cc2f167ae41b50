#pragma once
// The share of one frequency in the power of 16-bit samples (Goertzel): near 1 for a pure tone of
// that frequency, near 0 for silence or another sound. For tests that listen to what was played.
#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qortest {

inline double toneShare(const std::int16_t *samples, std::size_t count, double hz, int rate = 48000)
{
    if (count == 0)
        return 0;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0, s2 = 0, total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = samples[i] / 32768.0;
        total += x * x;
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return total > 0 ? 2.0 * power / (double(count) * total) : 0;
}

inline double toneShare(const std::vector<std::int16_t> &samples, double hz, int rate = 48000)
{
    return toneShare(samples.data(), samples.size(), hz, rate);
}

// Little-endian 16-bit PCM as it comes from a recorder.
inline double toneShare(const QByteArray &pcm, double hz, int rate = 48000)
{
    return toneShare(reinterpret_cast<const std::int16_t *>(pcm.constData()), std::size_t(pcm.size() / 2), hz, rate);
}

} // namespace qortest
