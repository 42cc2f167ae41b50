/*
 * Turns blocks of 16-bit samples into logarithmic levels from their mean square, without state for
 * the speaker and against a learnt noise floor for the microphone.
 */
#include "SoundLevelMeter.h"

#include <cmath>

namespace tessaly {

namespace {

double meanSquare(const std::int16_t *samples, int count)
{
    if (count <= 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return sum / count;
}

} // namespace

unsigned speakerLevel(const std::int16_t *samples, int count)
{
    const double mean = meanSquare(samples, count);
    // A mean square of 60000 gives log10(100) * 15 = 30.
    const double level = mean > 0 ? std::log10(mean / 600) * 15 : 0;
    return level <= 10 ? 0u : unsigned(level);
}

bool MicLevelMeter::measure(const std::int16_t *samples, int count, unsigned &level, bool &silent)
{
    const double mean = meanSquare(samples, count);
    if (m_blocks < 5) {
        ++m_blocks;
        if (m_blocks < 5) {
            m_floor += mean;
            return false;
        }
        // Reached on the fifth call, which is also measured: four means of 1000 leave a floor of
        // 800.
        m_floor /= 5;
    }
    const double above = mean - m_floor;
    int value = above > 0 ? int(std::log10(above / 600) * 10) : 0;
    if (value > 10) {
        m_quiet = 0;
    } else {
        ++m_quiet;
        value = 0;
    }
    level = unsigned(value);
    silent = m_quiet > 50;
    return true;
}

} // namespace tessaly
