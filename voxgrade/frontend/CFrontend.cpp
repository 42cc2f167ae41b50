#include "CFrontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace voxgrade {

namespace {

constexpr int Half = CFrontend::FftSize / 2;
constexpr int KLow = 2;
constexpr int KHigh = Half;
constexpr double SampPeriod = 625.0; // 100 ns units at 16 kHz
constexpr double MelStep = 1.0e7 / (SampPeriod * CFrontend::FftSize * 700.0);

double melOfBin(int k)
{
    return 1127.0 * std::log(1.0 + (k - 1) * MelStep);
}

void diag(int line, const char *text)
{
    std::printf("[%s:%d] %s", "frontend/CFrontend.cpp", line, text);
    std::fflush(stdout);
}

} // namespace

int CFrontend::init(int featureDim)
{
    if (featureDim <= 0 || featureDim % 3 != 0 || featureDim / 3 > MaxChannels) {
        diag(__LINE__, "failed to init FeatureClass instance.\n");
        return -1;
    }
    m_featureDim = featureDim;
    m_channels = featureDim / 3;
    InitFBank();
    GenHamWindow();
    m_twiddles.resize(FftSize / 2);
    for (int i = 0; i < FftSize / 2; ++i)
        m_twiddles[size_t(i)] = std::polar(1.0, -2 * M_PI * i / FftSize);
    return 0;
}

// The filter bank: channel centres evenly on the mel scale, and for every bin its lower channel
// and that channel's weight.
void CFrontend::InitFBank()
{
    const int n = m_channels;
    const double mLow = 0.0, mHigh = melOfBin(Half + 1);
    m_centre.assign(size_t(n) + 2, 0.0f);
    for (int c = 1; c <= n + 1; ++c)
        m_centre[size_t(c)] = float(double(c) / (n + 1) * (mHigh - mLow) + mLow);
    m_loChan.assign(size_t(Half) + 1, -1);
    m_weight.assign(size_t(Half) + 1, 0.0f);
    for (int k = 1, c = 1; k <= Half; ++k) {
        if (k < KLow || k > KHigh)
            continue;
        const double mel = melOfBin(k);
        while (c <= n + 1 && m_centre[size_t(c)] < mel)
            ++c;
        m_loChan[size_t(k)] = int16_t(c - 1);
    }
    for (int k = KLow; k <= KHigh; ++k) {
        const int c = m_loChan[size_t(k)];
        const double mel = melOfBin(k);
        if (c > 0)
            m_weight[size_t(k)] = float((m_centre[size_t(c) + 1] - mel) / (m_centre[size_t(c) + 1] - m_centre[size_t(c)]));
        else
            m_weight[size_t(k)] = float((m_centre[1] - mel) / (m_centre[1] - mLow));
    }
}

void CFrontend::GenHamWindow()
{
    m_hamming.resize(FrameSize);
    for (int i = 0; i < FrameSize; ++i)
        m_hamming[size_t(i)] = float(0.54 - 0.46 * std::cos(2 * M_PI * i / (FrameSize - 1)));
}

void CFrontend::reset()
{
    m_stored = m_handed = m_reported = 0;
    m_framesTotal = m_deltaDone = m_accDone = m_complete = 0;
    m_finished = false;
    if (m_featureDim <= 0)
        return;
    if (m_audio.empty())
        m_audio.resize(AudioCapacity);
    m_features.assign(size_t(m_featureDim) * StoreFrames, 0.0f);
}

void CFrontend::release()
{
    *this = CFrontend();
}

void CFrontend::staticFrame(const int16_t *samples, float *out) const
{
    std::complex<double> x[FftSize];
    for (int i = 0; i < FftSize; ++i)
        x[i] = i < FrameSize ? double(float(samples[i]) * m_hamming[size_t(i)]) : 0.0;
    // In-place radix-2 transform, forward, unscaled.
    for (int i = 1, j = 0; i < FftSize; ++i) {
        int bit = FftSize >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (int len = 2; len <= FftSize; len <<= 1)
        for (int i = 0; i < FftSize; i += len)
            for (int k = 0; k < len / 2; ++k) {
                const std::complex<double> t = m_twiddles[size_t(k * (FftSize / len))] * x[i + k + len / 2];
                x[i + k + len / 2] = x[i + k] - t;
                x[i + k] += t;
            }
    Wave2FBank(x, out);
}

void CFrontend::Wave2FBank(const std::complex<double> *x, float *out) const
{
    std::vector<double> chan(size_t(m_channels) + 2, 0.0);
    for (int k = KLow; k <= KHigh; ++k) {
        const double e = std::norm(x[k - 1]);
        const int c = m_loChan[size_t(k)];
        const double w = m_weight[size_t(k)];
        if (c > 0)
            chan[size_t(c)] += w * e;
        if (c < m_channels)
            chan[size_t(c) + 1] += e - w * e;
    }
    for (int c = 1; c <= m_channels; ++c)
        out[c - 1] = float(std::log(std::max(chan[size_t(c)], 1.0)));
}

// Regression over +-2 frames of block srcBlock into block srcBlock + 1 for frames [from, to).
// Reads before frame 0 take frame 0; reads past the last frame take the last one when clampEnd.
void CFrontend::Regress(int from, int to, int srcBlock, bool clampEnd)
{
    const int n = m_channels;
    const int last = m_framesTotal - 1;
    for (int t = from; t < to; ++t) {
        float *dst = frame(t) + size_t(srcBlock + 1) * size_t(n);
        for (int c = 0; c < n; ++c) {
            double sum = 0;
            for (int th = 1; th <= DeltaWin; ++th) {
                int ahead = t + th, behind = std::max(0, t - th);
                if (clampEnd)
                    ahead = std::min(ahead, last);
                sum += th * (double(frame(ahead)[size_t(srcBlock) * size_t(n) + size_t(c)])
                             - frame(behind)[size_t(srcBlock) * size_t(n) + size_t(c)]);
            }
            dst[c] = float(sum / 10.0);
        }
    }
}

bool CFrontend::extract(bool last)
{
    const int target = m_handed >= FrameSize ? (m_handed - FrameSize) / FrameShift + 1 : 0;
    // The store keeps TailRows rows past the last frame for the session's padding.
    if (target > WorkFrames - TailRows) {
        diag(__LINE__, "feat buff overflow.\n");
        return false;
    }
    for (int i = m_framesTotal; i < target; ++i)
        staticFrame(m_audio.data() + size_t(i) * FrameShift, frame(i));
    m_framesTotal = target;
    // Derivatives are final W frames (second ones 2W frames) before the newest frame until the
    // last chunk, when the last frame stands in for the frames after it.
    const int deltaTo = last ? m_framesTotal : std::max(m_deltaDone, m_framesTotal - DeltaWin);
    Regress(m_deltaDone, deltaTo, 0, last);
    m_deltaDone = deltaTo;
    const int accTo = last ? m_framesTotal : std::max(m_accDone, m_framesTotal - 2 * DeltaWin);
    Regress(m_accDone, accTo, 1, last);
    m_accDone = accTo;
    m_complete = m_accDone;
    return true;
}

const float *CFrontend::feed(const int16_t *pcm, int count, int *newFrames, bool last)
{
    int dummy;
    if (!newFrames)
        newFrames = &dummy;
    *newFrames = 0;
    if (!pcm || count <= 0 || m_features.empty() || m_finished)
        return nullptr;
    if (count > AudioCapacity - m_stored) {
        diag(__LINE__, "wave buff overflow.\n");
        return nullptr;
    }
    std::memcpy(m_audio.data() + m_stored, pcm, sizeof(int16_t) * size_t(count));
    m_stored += count;
    if (!last && m_stored - m_handed < BlockSamples)
        return nullptr;
    bool ok = true;
    while (ok && m_stored - m_handed >= BlockSamples) {
        m_handed += BlockSamples;
        ok = extract(false);
    }
    if (ok && last) {
        m_handed = m_stored;
        ok = extract(true);
        m_finished = true;
    }
    if (!ok)
        return nullptr;
    const float *first = frame(m_reported);
    *newFrames = m_complete - m_reported;
    m_reported = m_complete;
    return *newFrames > 0 ? first : nullptr;
}

} // namespace voxgrade
