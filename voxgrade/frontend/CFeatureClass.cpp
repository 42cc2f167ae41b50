/*
 * Turns 16-bit samples into log mel filter-bank frames. The constructor picks the analysis
 * settings, and init must then build the window, the filter-bank tables and the work vectors
 * before ExtractStaticFeatrues can run. For each frame that method copies the samples, applies
 * pre-emphasis and window, transforms them and gathers the spectrum into channels. The work
 * vectors and m_fb are shared by successive frames and overwritten each time, so extraction calls
 * on one instance must not overlap.
 */
#include "CFeatureClass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace voxgrade {

namespace {

void diag(int line, const char *text)
{
    std::printf("[%s:%d] %s", "..\\..\\asr_decoder\\frontend\\ServerFBANK\\CFeatureClass.cpp", line, text);
    std::fflush(stdout);
}

// The twiddle recurrence of both transforms: w <- w + w * (-2 sin^2(theta / 2)) + i w sin(theta).
struct Twiddle {
    // startAdvanced begins at angle theta instead of 0, for a loop whose first step is bin 1: 1 -
    // 2 sin^2(theta / 2) equals cos(theta).
    explicit Twiddle(double theta, bool startAdvanced = false)
    {
        const double s = std::sin(0.5 * theta);
        pr = -2.0 * s * s;
        pi = std::sin(theta);
        if (startAdvanced) {
            wr = 1.0 + pr;
            wi = pi;
        }
    }
    void advance()
    {
        // wi needs wr as it was before this step.
        const double t = wr;
        wr = t * pr - wi * pi + t;
        wi = wi * pr + t * pi + wi;
    }
    double pr, pi;
    double wr = 1.0, wi = 0.0;
};

} // namespace

CFeatureClass::CFeatureClass(int sampleRate, int kind, float emphasis, int channels)
    : numChans(channels), featKind(kind), preEmph(emphasis)
{
    if (sampleRate == 16000) {
        // Periods are in units of 100 ns: 625 is 1 / 16000 s. The frame is then 25 ms long and
        // moves on by 10 ms.
        sampPeriod = 625;
        frameSize = 400;
        frameShift = 160;
        fftSize = 512;
        // A negative cut-off means no limit on that side, see InitFBank.
        loCut = -1.0f;
        hiCut = -1.0f;
    }
    // Kind 1 makes rows three channel blocks wide, though extraction fills just the first. An
    // unsupported kind leaves vectorSize at 0, which init refuses.
    if (featKind == 0)
        vectorSize = numChans;
    else if (featKind == 1)
        vectorSize = 3 * numChans;
    else
        diag(__LINE__, "unsupported feat type.");
}

int CFeatureClass::init()
{
    if (GenHamWindow() != 0 || InitFBank(frameSize, sampPeriod, numChans, loCut, hiCut, usePower) != 0
        || vectorSize <= 0)
        return -1;
    m_frame.assign(size_t(frameSize), 0.0f);
    m_chan.assign(size_t(numChans) + 1, 0.0f);
    return 0;
}

int CFeatureClass::GetWaveInFrame(const int16_t *samples, int start, int available, float *frame) const
{
    if (!samples || !frame || start < 0) {
        diag(__LINE__, "Illegal params passed into GetWaveInFrame.\n");
        return -1;
    }
    // available counts from samples, not from start.
    if (start + frameSize > available) {
        diag(__LINE__, "Attempt to read past end of buffer.\n");
        return -1;
    }
    for (int i = 0; i < frameSize; ++i)
        frame[i] = float(samples[start + i]);
    return 0;
}

int CFeatureClass::PreEmphasise(float *frame, float k) const
{
    if (!frame) {
        diag(__LINE__, "Illegal params passed into PreEmphasise.\n");
        return -1;
    }
    // Runs backwards so that frame[i - 1] still holds its original value; going forwards would
    // feed filtered samples into the next ones.
    for (int i = frameSize - 1; i > 0; --i)
        frame[i] -= k * frame[i - 1];
    // The first sample has no predecessor and stands in for its own: x - k * x.
    frame[0] *= 1.0f - k;
    return 0;
}

int CFeatureClass::GenHamWindow()
{
    // The window formula divides by frameSize - 1. Its weights run from 0.08 at both ends up to
    // about 1 in the middle.
    if (frameSize <= 1) {
        diag(__LINE__, "Fail to create hamWin in GenHamWindow.\n");
        return -1;
    }
    hamWin.resize(size_t(frameSize));
    for (int i = 0; i < frameSize; ++i)
        hamWin[size_t(i)] = float(0.54 - 0.46 * std::cos(2 * M_PI * i / (frameSize - 1)));
    return 0;
}

int CFeatureClass::Ham(float *frame) const
{
    if (!frame || hamWin.size() != size_t(frameSize)) {
        diag(__LINE__, "Illegal params passed into Ham.");
        return -1;
    }
    for (int i = 0; i < frameSize; ++i)
        frame[i] *= hamWin[size_t(i)];
    return 0;
}

int CFeatureClass::Wave2FFT(const float *frame, FBankInfo &fb) const
{
    if (!frame || fb.x.size() != size_t(fb.fftSize) + 1) {
        diag(__LINE__, "Illegal params passed into Wave2FFT.\n");
        return -1;
    }
    if (fb.frameSize != frameSize) {
        diag(__LINE__, "Incompatible params passed into Wave2FFT.\n");
        return -1;
    }
    float *x = fb.x.data();
    // Moves from the 0-based frame to the 1-based work area and pads with zeros: at 16 kHz 400
    // samples are followed by 112 zeros.
    for (int i = 1; i <= fb.fftSize; ++i)
        x[i] = i <= frameSize ? frame[i - 1] : 0.0f;
    return Realft(x);
}

// In-place radix-2 complex transform of fftSize / 2 (re, im) pairs held from x[1], unscaled.
int CFeatureClass::FFT(float *x) const
{
    const int n = fftSize;
    // The span doubles from pass to pass, so the length must be a power of two.
    if (!x || n < 4 || (n & (n - 1)) != 0) {
        diag(__LINE__, "Illegal params passed into FFT.\n");
        return -1;
    }
    // Puts the pairs into bit-reversed order, j being the mirrored position of i. Swapping when j
    // > i exchanges two pairs once; without that test a second swap would undo the first.
    for (int i = 1, j = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(x[j], x[i]);
            std::swap(x[j + 1], x[i + 1]);
        }
        int m = n >> 1;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // span is the distance in floats between the two halves of a butterfly. For fftSize 512 it
    // runs 2, 4, ... 256, which makes 8 passes over 256 complex points.
    for (int span = 2; span < n; span *= 2) {
        const int step = 2 * span;
        Twiddle w(2 * M_PI / span);
        for (int m = 1; m < span; m += 2) {
            for (int i = m; i <= n; i += step) {
                const int j = i + span;
                // Both products are taken before x[j] and x[j + 1] are overwritten.
                const double tr = w.wr * x[j] - w.wi * x[j + 1];
                const double ti = w.wr * x[j + 1] + w.wi * x[j];
                x[j] = float(x[i] - tr);
                x[j + 1] = float(x[i + 1] - ti);
                x[i] = float(x[i] + tr);
                x[i + 1] = float(x[i + 1] + ti);
            }
            w.advance();
        }
    }
    return 0;
}

// The spectrum of fftSize reals from the half-length complex transform: afterwards x[2k - 1] and
// x[2k] hold bin k - 1 (the Nyquist bin is dropped).
int CFeatureClass::Realft(float *x) const
{
    if (!x) {
        diag(__LINE__, "Illegal params passed into Realft.\n");
        return -1;
    }
    if (FFT(x) != 0) {
        diag(__LINE__, "Fail to do FFT in Realft.\n");
        return -1;
    }
    const int n = fftSize;
    // The reals went through FFT as pairs, even samples as real and odd ones as imaginary parts;
    // this loop separates the two spectra and combines them. Hence the twiddle starts at bin 1, as
    // bin 0 is handled after the loop.
    Twiddle w(M_PI / (n / 2), true);
    for (int i = 2; i <= n / 4; ++i) {
        // Mirrored bins are solved together: for n = 512, i = 2 pairs x[3], x[4] (bin 1) with
        // x[511], x[512] (bin 255). The last step pairs bins 127 and 129; bin 128 is its own
        // mirror and already right.
        const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
        const double h1r = 0.5 * (double(x[i1]) + x[i3]);
        const double h1i = 0.5 * (double(x[i2]) - x[i4]);
        const double h2r = 0.5 * (double(x[i2]) + x[i4]);
        const double h2i = -0.5 * (double(x[i1]) - x[i3]);
        x[i1] = float(h1r + w.wr * h2r - w.wi * h2i);
        x[i2] = float(h1i + w.wr * h2i + w.wi * h2r);
        x[i3] = float(h1r - w.wr * h2r + w.wi * h2i);
        x[i4] = float(-h1i + w.wr * h2i + w.wi * h2r);
        w.advance();
    }
    // Bin 0 is the sum of the even and odd samples and has no imaginary part.
    x[1] = x[1] + x[2];
    x[2] = 0.0f;
    return 0;
}

// chan is 1-based and needs numChans + 1 floats. Wave2FFT must have filled fb.x for the same
// frame.
int CFeatureClass::Wave2FBank(float *chan, FBankInfo &fb) const
{
    if (!chan || fb.x.size() != size_t(fb.fftSize) + 1 || fb.loChan.size() != size_t(fb.fftSize / 2) + 1) {
        diag(__LINE__, "Illegal params passed into Wave2FBank.\n");
        return -1;
    }
    if (fb.numChans != numChans) {
        diag(__LINE__, "Incompatible params passed into Wave2FBank.\n");
        return -1;
    }
    std::fill(chan + 1, chan + numChans + 1, 0.0f);
    const float *x = fb.x.data();
    for (int k = fb.kLow; k <= fb.kHigh; ++k) {
        double e = double(x[2 * k - 1]) * x[2 * k - 1] + double(x[2 * k]) * x[2 * k];
        if (!fb.usePower)
            e = std::sqrt(e);
        // A bin is shared between the two channels around it: with e = 8 and w = 0.25, channel c
        // gets 2 and c + 1 gets 6. Below the first centre c is 0 and above the last it is
        // numChans, so the share of the channel that does not exist is dropped.
        const int c = fb.loChan[size_t(k)];
        const double w = fb.Wt[size_t(k)];
        if (c > 0)
            chan[c] = float(chan[c] + w * e);
        if (c < numChans)
            chan[c + 1] = float(chan[c + 1] + (e - w * e));
    }
    // The floor of 1 keeps the logarithm of a silent frame at 0 instead of minus infinity.
    if (fb.takeLogs)
        for (int c = 1; c <= numChans; ++c)
            chan[c] = float(std::log(std::max(double(chan[c]), 1.0)));
    return 0;
}

int CFeatureClass::InitFBank(int size, double period, int channels, float low, float high, bool power)
{
    // A negative channel count is refused with the zero one, before any table is sized from it.
    if (size <= 0 || period <= 0 || channels <= 0) {
        diag(__LINE__, "Illegal params passed into InitFBank.\n");
        return -1;
    }
    FBankInfo &fb = m_fb;
    fb.frameSize = size;
    fb.numChans = channels;
    fb.sampPeriod = period;
    fb.fftSize = fftSize;
    fb.usePower = power;
    fb.takeLogs = true;
    const int h = fftSize / 2;
    // Bin spacing in Hz over the 700 of the mel formula: at 16 kHz 1e7 / (625 * 512) = 31.25 Hz.
    // Bin k is 1-based, so its frequency is (k - 1) times that.
    fb.melStep = 1.0e7 / (period * fftSize * 700.0);
    auto mel = [&](int k) { return 1127.0 * std::log(1.0 + (k - 1) * fb.melStep); };
    // Starting at 2 leaves out bin 1, the constant part of the signal.
    fb.kLow = 2;
    fb.kHigh = h;
    double mLow = 0.0, mHigh = mel(h + 1);
    if (low >= 0) {
        mLow = 1127.0 * std::log(1.0 + low / 700.0);
        // With the 8 kHz settings, 60 Hz gives 1.92 + 2.5, cut to bin 4, and the 3400 Hz below
        // gives 108.8 + 0.5, cut to bin 109.
        fb.kLow = std::max(2, int(low * period * 1.0e-7 * fftSize + 2.5));
    }
    if (high >= 0) {
        mHigh = 1127.0 * std::log(1.0 + high / 700.0);
        fb.kHigh = std::min(h, int(high * period * 1.0e-7 * fftSize + 0.5));
    }
    // Centres are evenly spaced in mel, not in Hz. Entry channels + 1 is the upper edge of the
    // band, and entry 0 stays unused.
    fb.cf.assign(size_t(channels) + 2, 0.0f);
    for (int c = 1; c <= channels + 1; ++c)
        fb.cf[size_t(c)] = float(double(c) / (channels + 1) * (mHigh - mLow) + mLow);
    fb.loChan.assign(size_t(h) + 1, -1);
    for (int k = 1, c = 1; k <= h; ++k) {
        if (k < fb.kLow || k > fb.kHigh)
            continue;
        const double m = mel(k);
        // c need not go back, since mel(k) rises with k. It stops at the first centre not below
        // the bin, so c - 1 is the lower channel, 0 before the first centre.
        while (c <= channels + 1 && fb.cf[size_t(c)] < m)
            ++c;
        fb.loChan[size_t(k)] = int16_t(c - 1);
    }
    fb.Wt.assign(size_t(h) + 1, 0.0f);
    for (int k = fb.kLow; k <= fb.kHigh; ++k) {
        // The weight falls from 1 at the lower centre to 0 at the upper: a bin at 110 between
        // centres 100 and 140 gets 30 / 40 = 0.75. For channel 0 the band's lower edge serves as
        // the lower centre.
        const int c = fb.loChan[size_t(k)];
        const double m = mel(k);
        if (c > 0)
            fb.Wt[size_t(k)] = float((fb.cf[size_t(c) + 1] - m) / (fb.cf[size_t(c) + 1] - fb.cf[size_t(c)]));
        else
            fb.Wt[size_t(k)] = float((fb.cf[1] - m) / (fb.cf[1] - mLow));
    }
    fb.x.assign(size_t(fftSize) + 1, 0.0f);
    return 0;
}

int CFeatureClass::Regress(const float *source, float *destination, int vecSize, int frames, int stride) const
{
    if (!source || !destination || vecSize <= 0 || frames < 0 || stride < vecSize) {
        diag(__LINE__, "Illegal params passed into Regress.\n");
        return -1;
    }
    // Least-squares slope: for deltaWin 2 the norm is 2 * (1 + 4) = 10. Values rising by 3 per
    // frame give 1 * 6 + 2 * 12 = 30, so the result is 3.
    double norm = 0;
    for (int t = 1; t <= deltaWin; ++t)
        norm += double(t) * t;
    norm *= 2;
    for (int f = 0; f < frames; ++f) {
        const float *src = source + std::ptrdiff_t(f) * stride;
        float *dst = destination + std::ptrdiff_t(f) * stride;
        for (int c = 0; c < vecSize; ++c) {
            double sum = 0;
            // The row offset is signed because it reaches back before src.
            for (int t = 1; t <= deltaWin; ++t)
                sum += t * (double(src[std::ptrdiff_t(t) * stride + c]) - src[-std::ptrdiff_t(t) * stride + c]);
            dst[c] = float(sum / norm);
        }
    }
    return 0;
}

int CFeatureClass::ExtractStaticFeatrues(const int16_t *samples, int n, float *output, int *frames)
{
    if (!samples || !output || !frames || n < 0) {
        diag(__LINE__, "Illegal params passed into ExtractStaticFeatrues.\n");
        return -1;
    }
    // Empty tables mean init has not succeeded yet.
    if (m_fb.x.empty() || m_fb.cf.empty()) {
        diag(__LINE__, "Fail to get filterbank information in ExtractStaticFeatrues.\n");
        return -1;
    }
    *frames = n < frameSize ? 0 : (n - frameSize) / frameShift + 1;
    // 1000 samples at 16 kHz give (1000 - 400) / 160 + 1 = 4 frames.
    for (int i = 0; i < *frames; ++i) {
        float *frame = m_frame.data();
        if (GetWaveInFrame(samples, i * frameShift, n, frame) != 0) {
            diag(__LINE__, "Fail to do GetWaveInFrame in ExtractStaticFeatrues.\n");
            return -1;
        }
        if (preEmph > 0 && PreEmphasise(frame, preEmph) != 0) {
            diag(__LINE__, "Fail to do PreEmphasise in ExtractStaticFeatrues.\n");
            return -1;
        }
        if (useHam && Ham(frame) != 0) {
            diag(__LINE__, "Fail to do Ham in ExtractStaticFeatrues.\n");
            return -1;
        }
        if (Wave2FFT(frame, m_fb) != 0) {
            diag(__LINE__, "Fail to do Wave2FFT in ExtractStaticFeatrues.\n");
            return -1;
        }
        if (Wave2FBank(m_chan.data(), m_fb) != 0) {
            diag(__LINE__, "Fail to do Wave2FBank in ExtractStaticFeatrues.\n");
            return -1;
        }
        // Writes numChans floats and steps a whole row, leaving the rest of the row as it was.
        std::copy(m_chan.begin() + 1, m_chan.end(), output);
        output += vectorSize;
    }
    // Frames overlap, so this is where the next frame starts and not the last sample read: 640 for
    // those 1000 samples. The caller must present the remaining 360 again ahead of new audio.
    return *frames * frameShift;
}

} // namespace voxgrade
