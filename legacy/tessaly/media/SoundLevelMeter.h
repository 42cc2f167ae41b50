#pragma once
// The two level meters of the sound tests over blocks of 16-bit samples.
#include <cstdint>

namespace tessaly {

// log10(mean square / 600) * 15, 0 when 10 or less.
unsigned speakerLevel(const std::int16_t *samples, int count);

// The microphone's: the first four blocks make the noise floor (their sum over 5) and post
// nothing; later blocks give log10((mean - floor) / 600) * 10, 0 when 10 or less, and count quiet
// blocks.
class MicLevelMeter
{
public:
    // False while the floor is being learnt; else the level and whether more than 50 quiet
    // blocks came in a row.
    bool measure(const std::int16_t *samples, int count, unsigned &level, bool &silent);

private:
    int m_blocks = 0;
    double m_floor = 0;
    int m_quiet = 0;
};

} // namespace tessaly
