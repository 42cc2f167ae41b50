// Synthetic 16 kHz test audio: low noise from a fixed seed with tones laid over it.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace voxtest {

inline std::vector<int16_t> noise(int samples, int amplitude, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(-amplitude, amplitude);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (auto &s : pcm)
        s = int16_t(dist(gen));
    return pcm;
}

// Adds a tone of hz and amplitude over samples [from, to).
inline void addTone(std::vector<int16_t> &pcm, int from, int to, double hz, double amplitude)
{
    for (int i = from; i < to && i < int(pcm.size()); ++i) {
        const double v = pcm[size_t(i)] + amplitude * std::sin(2 * M_PI * hz * i / 16000.0);
        pcm[size_t(i)] = int16_t(std::fmax(-32768.0, std::fmin(32767.0, v)));
    }
}

} // namespace voxtest
