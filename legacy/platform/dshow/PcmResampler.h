#pragma once
// Converts interleaved PCM (8 or 16 bits) between channel counts, rates and widths with
// libswresample; the PCM converter filter and the ACM conversion stream share it.
#include "dshow/DShow.h"

#include <vector>

struct SwrContext;

namespace dshow {

class PcmResampler
{
public:
    PcmResampler() = default;
    ~PcmResampler();
    PcmResampler(const PcmResampler &) = delete;
    PcmResampler &operator=(const PcmResampler &) = delete;

    // False for a format it cannot read or write (not PCM, or not 8/16 bits).
    bool open(const WAVEFORMATEX &from, const WAVEFORMATEX &to);
    static bool supported(const WAVEFORMATEX &format);
    // Upper bound of the output bytes for `bytes` of input.
    size_t outputBound(size_t bytes) const;
    // Converts whole input frames; returns the output byte count, or -1.
    long convert(const BYTE *in, size_t bytes, BYTE *out, size_t capacity);

private:
    SwrContext *m_swr = nullptr;
    WAVEFORMATEX m_from{};
    WAVEFORMATEX m_to{};
};

} // namespace dshow
