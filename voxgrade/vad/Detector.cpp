/*
 * Gathers every other input sample into overlapping windows, turns each analysed window into a
 * level and seven logarithmic band values, and compares these with a noise reference to move a
 * state machine from waiting through speech to an end. feedTracked drives process, which hands
 * full windows to analyseWindow; that fills the sorted band histories, lets initialNoise set the
 * reference once, and passes later windows to decide. The detector stays idle until reset, while
 * the tracked result is cleared only by resetTracked, so a new session needs both calls. Positions
 * derive from window numbers counted since the reset.
 */
#include "Detector.h"

#include "Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace voxgrade {

namespace {

constexpr int FftPoints = 256;
constexpr int ComplexPoints = FftPoints / 2;
constexpr int ConfirmRun = 9;
constexpr int LongSpeechMargin = 120;
constexpr int FirstWindow = 1;
constexpr int EndOffset = 0;
// Tied to literals elsewhere: the arrays of 11 in the header, the life of 10 given to new entries,
// the wait for k == 10 and the median index 6 in decide. Change them together.
constexpr int HistoryLength = 11;

// Inclusive bins of the 256-point transform at 8 kHz, per band.
constexpr int bandBins[Detector::Bands][2] = {{6, 12},  {13, 22}, {23, 34},  {35, 50},
                                              {51, 70}, {71, 95}, {96, 126}};

// Weight i applies to entry i + 1 of a sorted history, because entry 0 is the sentinel. The single
// 1.0 therefore picks the median of 11 values, and floorWeights averages the two smallest.
constexpr double medianWeights[HistoryLength] = {0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0};
constexpr double floorWeights[HistoryLength] = {0.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Base-2 logarithm interpolation table of the ITU-T basic operators.
constexpr int16_t log2Table[33] = {0,     1455,  2866,  4236,  5568,  6863,  8124,  9352,  10549,
                                   11716, 12855, 13967, 15054, 16117, 17156, 18172, 19167, 20142,
                                   21097, 22033, 22951, 23852, 24735, 25603, 26455, 27291, 28113,
                                   28922, 29716, 30497, 31266, 32023, 32767};

int16_t sat16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

// Q15 twiddle, truncated toward zero: cos(2*pi/128) gives 32727, sin(2*pi/128) 1607.
int16_t q15(double v)
{
    return int16_t(std::trunc(v * 32767.0));
}

struct Twiddles {
    int16_t cos128[ComplexPoints / 2], sin128[ComplexPoints / 2];
    int16_t cos256[ComplexPoints], sin256[ComplexPoints];
    Twiddles()
    {
        for (int k = 0; k < ComplexPoints / 2; ++k) {
            cos128[k] = q15(std::cos(2 * M_PI * k / ComplexPoints));
            sin128[k] = q15(std::sin(2 * M_PI * k / ComplexPoints));
        }
        for (int k = 0; k < ComplexPoints; ++k) {
            cos256[k] = q15(std::cos(2 * M_PI * k / FftPoints));
            sin256[k] = q15(std::sin(2 * M_PI * k / FftPoints));
        }
    }
};

const Twiddles &twiddles()
{
    static const Twiddles t;
    return t;
}

// Shifts the block left until its largest magnitude lies in 16384..32767; returns the shift.
int normaliseBlock(int16_t *re, int16_t *im, int n)
{
    int32_t largest = 0;
    for (int i = 0; i < n; ++i)
        largest = std::max({largest, std::abs(int32_t(re[i])), std::abs(int32_t(im[i]))});
    // A block of zeros must leave here: the doubling loop below would never end on 0.
    if (largest == 0)
        return 0;
    int shift = 0;
    // For example, a largest magnitude of 5000 becomes 20000 with a shift of 2. The caller needs
    // the shift to take the gain out of the logarithm again.
    while ((largest << 1) <= 32767) {
        largest <<= 1;
        ++shift;
    }
    for (int i = 0; i < n; ++i) {
        re[i] = sat16(int32_t(re[i]) * (1 << shift));
        im[i] = sat16(int32_t(im[i]) * (1 << shift));
    }
    return shift;
}

// 128-point complex radix-2 transform; every stage halves its outputs.
void complexFft(int16_t *re, int16_t *im)
{
    // Bit-reversal reordering: j counts with its bits mirrored, so index 1 trades places with 64.
    // The i < j test swaps each pair once; without it the second visit would undo the first.
    for (int i = 0, j = 0; i < ComplexPoints; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int bit = ComplexPoints >> 1;
        while (j & bit) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
    const Twiddles &t = twiddles();
    for (int len = 2; len <= ComplexPoints; len <<= 1) {
        const int half = len / 2;
        // One table of 64 angles serves all stages: the first stage uses only entry 0, the last
        // steps through entries 0 to 63.
        const int step = ComplexPoints / len;
        for (int i = 0; i < ComplexPoints; i += len)
            for (int j = 0; j < half; ++j) {
                const int32_t wr = t.cos128[j * step], wi = t.sin128[j * step];
                const int a = i + j, b = a + half;
                // The products fit 32 bits: the twiddle has a length of about 32767 and the sample
                // at most about 46341, which bounds the sum near 1.52e9.
                const int32_t tr = (wr * re[b] + wi * im[b]) >> 15;
                const int32_t ti = (wr * im[b] - wi * re[b]) >> 15;
                const int32_t ar = re[a], ai = im[a];
                re[b] = sat16((ar - tr) >> 1);
                im[b] = sat16((ai - ti) >> 1);
                re[a] = sat16((ar + tr) >> 1);
                im[a] = sat16((ai + ti) >> 1);
            }
    }
}

// Fixed-point base-2 logarithm: exponent and 15-bit fraction; 0, 0 for a value <= 0.
void log2Fixed(int32_t value, int *exponent, int *fraction)
{
    if (value <= 0) {
        *exponent = *fraction = 0;
        return;
    }
    int norm = 0;
    uint32_t v = uint32_t(value);
    while (v < 0x40000000u) {
        v <<= 1;
        ++norm;
    }
    *exponent = 30 - norm;
    // With the leading one at bit 30, the next five bits choose the table segment and the
    // following 15 interpolate inside it. For 3, norm is 29, the exponent 1, i is 16 and a is 0,
    // giving 19167 / 32768 = 0.585, and log2(3) is 1.585.
    const int i = int(v >> 25) - 32;
    const int32_t a = int32_t((v >> 10) & 0x7fff);
    int32_t y = int32_t(log2Table[i]) << 16;
    const int32_t diff = int32_t(log2Table[i]) - int32_t(log2Table[i + 1]);
    y -= diff * a * 2;
    *fraction = int(y >> 16);
}

} // namespace

Detector::Detector()
{
    m_levelHistory.assign(HistoryWindows, 0);
}

void Detector::reset()
{
    for (auto &h : m_bandHistory) {
        h.clear();
        h.reserve(HistoryLength + 2);
        // A sentinel below the real values. Its life starts at -1 and only falls, so within
        // HistoryWindows steps it never meets the life == 0 test and stays at index 0.
        h.push_back({-32768, -1});
    }
    std::memset(m_window, 0, sizeof m_window);
    m_fill = 0;
    m_windowCounter = 0;
    m_level = -1;
    m_peakLevel = 0;
    std::fill(m_levelHistory.begin(), m_levelHistory.end(), int16_t(0));
    std::memset(m_firstLevels, 0, sizeof m_firstLevels);
    m_firstLevelCount = 0;
    std::memset(m_bandNow, 0, sizeof m_bandNow);
    std::memset(m_noise, 0, sizeof m_noise);
    m_speechFlag = false;
    // The setting is copied here, so a threshold changed in mid-session takes effect at the next
    // reset. The other settings are read as windows are processed.
    m_currentThreshold = threshold;
    m_runSpeech = m_runSilence = m_startScore = m_candidateStart = m_lowRun = 0;
    m_loudStart = false;
    m_loudResetRun = 0;
    m_decisionsBegun = false;
    m_startWindow = m_endWindow = m_firstAnalysed = -1;
    m_state = Waiting;
}

namespace {
// Seconds to window steps, clamped to the detector's 16-bit counters.
int secondsToWindows(float seconds)
{
    // One second is 62.5 steps and gives 62. Negative durations become 0, which switches off the
    // start timeout and the speech limit but makes the total limit apply as soon as speech is
    // reported.
    const double windows = std::trunc(double(seconds) * 8000.0 / Detector::StepSamples);
    return int(std::clamp(windows, 0.0, 32767.0));
}

// A plain setting, clamped to the 16-bit range of the values it is compared with (a float
// beyond int has no defined conversion).
int clampedValue(float value)
{
    return int(std::clamp(std::trunc(double(value)), -32768.0, 32767.0));
}
} // namespace

bool Detector::setParam(int type, float value)
{
    // NaN has no window count: refused rather than stored as an undefined conversion.
    if (std::isnan(value))
        return false;
    switch (type) {
    case 0: preRoll = clampedValue(value); break;
    case 1: postRoll = clampedValue(value); break;
    case 2: threshold = clampedValue(value); break;
    case 3: minLevel = clampedValue(value); break;
    case 4: endSilence = secondsToWindows(value); break;
    // This type overwrites both limits; setDetectorDurations can give them different values.
    case 5: totalLimit = speechLimit = secondsToWindows(value); break;
    case 6: startTimeout = secondsToWindows(value); break;
    default: break;
    }
    return true;
}

bool Detector::setDetectorDurations(float totalSeconds, float speechSeconds, float endSilenceSeconds)
{
    if (std::isnan(totalSeconds) || std::isnan(speechSeconds) || std::isnan(endSilenceSeconds))
        return false;
    totalLimit = secondsToWindows(totalSeconds);
    speechLimit = secondsToWindows(speechSeconds);
    endSilence = secondsToWindows(endSilenceSeconds);
    return true;
}

Detector::Outcome Detector::process(const int16_t *pcm, int count, bool last)
{
    if (m_state == Idle)
        return {0, -1, -1};
    // Stepping by two halves the rate. The step restarts at index 0 of each call, so chunks need
    // an even count for the spacing to stay uniform across their border.
    for (int i = 0; i < count && (m_state == Waiting || m_state == InSpeech); i += 2) {
        m_window[m_fill++] = pcm[i];
        if (m_fill < WindowSamples)
            continue;
        analyseWindow();
        ++m_windowCounter;
        // On a final state the window is left full and unshifted. That is harmless because the
        // loop condition admits no more samples until reset sets m_fill to 0.
        if (m_state != Waiting && m_state != InSpeech)
            break;
        // The last 72 samples are kept as the overlap. The first window thus takes 400 input
        // samples and each later one 256.
        std::memmove(m_window, m_window + StepSamples, sizeof(int16_t) * (WindowSamples - StepSamples));
        m_fill = WindowSamples - StepSamples;
    }
    Outcome out{m_state, m_startWindow >= 0 ? m_startWindow * StepSamples : -1,
                m_endWindow >= 0 ? m_endWindow * StepSamples : -1};
    const int countedEnd = (m_windowCounter - EndOffset) * StepSamples;
    if (last && m_state == InSpeech) {
        out.endPosition = countedEnd;
        out.outcome = EndFound;
    } else if (m_state == TooLong) {
        out.endPosition = countedEnd;
    } else if (m_state == InSpeech && m_windowCounter >= totalLimit) {
        // Only the returned outcome changes here and in the last-chunk case; m_state remains
        // InSpeech. The limit is tested after the whole chunk, so the end can lie beyond it.
        out.endPosition = countedEnd;
        out.outcome = TotalLimitReached;
    }
    return out;
}

void Detector::bandValues(int16_t out[Bands]) const
{
    int16_t re[ComplexPoints] = {}, im[ComplexPoints] = {};
    // Even samples are the real parts, odd ones the imaginary parts of the half-length transform.
    for (int n = 0; n < WindowSamples; ++n)
        (n % 2 ? im : re)[n / 2] = m_window[n];
    // The window is scaled up before the transform as well: the seven halving stages would
    // otherwise leave faint noise as truncation residue that normalisation turns into speech.
    const int inputShift = normaliseBlock(re, im, ComplexPoints);
    complexFft(re, im);
    const int shift1 = normaliseBlock(re, im, ComplexPoints);

    // Split into the spectrum of the 256 real samples: X[k] = (E + W^k * -j * D) / 4 with
    // E = Z[k] + conj(Z[N-k]) and D = Z[k] - conj(Z[N-k]).
    const Twiddles &t = twiddles();
    int16_t xr[ComplexPoints] = {}, xi[ComplexPoints] = {};
    xr[0] = sat16((int32_t(re[0]) + im[0]) >> 1);
    for (int k = 1; k < ComplexPoints; ++k) {
        const int m = ComplexPoints - k;
        const int32_t er = int32_t(re[k]) + re[m], ei = int32_t(im[k]) - im[m];
        const int32_t dr = int32_t(re[k]) - re[m], di = int32_t(im[k]) + im[m];
        // Multiplying D by -j turns (dr, di) into (di, -dr). The products below need 64 bits, as
        // these sums can already use 17 bits.
        const int32_t fr = di, fi = -dr;
        const int32_t wr = t.cos256[k], wi = t.sin256[k];
        const int64_t pr = (int64_t(wr) * fr + int64_t(wi) * fi) >> 15;
        const int64_t pi = (int64_t(wr) * fi - int64_t(wi) * fr) >> 15;
        xr[k] = sat16(int32_t((er + pr) >> 2));
        xi[k] = sat16(int32_t((ei + pi) >> 2));
    }
    const int shift2 = normaliseBlock(xr, xi, ComplexPoints);
    // Each block shift doubled the amplitudes and so quadrupled the energy, which is why s is
    // taken off twice below. An all-zero window has shifts of 0 and an energy of 0, so s is -9 and
    // each band reads 18 * 128 = 2304.
    const int s = inputShift + shift1 + shift2 - 9;

    for (int b = 0; b < Bands; ++b) {
        int64_t energy = 0;
        for (int k = bandBins[b][0]; k <= bandBins[b][1]; ++k) {
            energy += 2 * int64_t(xr[k]) * xr[k];
            energy = std::min<int64_t>(energy, 0x7fffffff);
            energy += 2 * int64_t(xi[k]) * xi[k];
            energy = std::min<int64_t>(energy, 0x7fffffff);
        }
        int e, r;
        log2Fixed(int32_t(energy), &e, &r);
        // One doubling of energy is 128 units: the exponent supplies the multiples of 128 and the
        // top seven bits of the fraction the rest.
        out[b] = sat16(int32_t(sat16((e - 2 * s) * 128)) + (r >> 8));
    }
}

void Detector::analyseWindow()
{
    const int w = m_windowCounter;
    // The level history bounds an utterance: a detector still waiting gives up, speech is cut.
    if (w >= HistoryWindows) {
        m_state = m_state == Waiting ? StartTimeout : TooLong;
        return;
    }
    // Compared in windows since the reset; a timeout of 0 leaves only the history bound above.
    if (m_state == Waiting && startTimeout > 0 && w > startTimeout) {
        m_state = StartTimeout;
        return;
    }
    if (w < FirstWindow)
        return;

    int32_t sum = 0;
    for (int16_t x : m_window)
        sum += std::abs(int32_t(x));
    const int m = sum / WindowSamples;
    // The newest window weighs 0.8. A level of -1 marks the first analysed window, which is taken
    // unsmoothed.
    m_level = m_level < 0 ? m : int(0.8 * m + 0.2 * m_level);
    m_peakLevel = std::max(m_peakLevel, m_level);
    if (m_firstLevelCount < HistoryLength)
        m_firstLevels[m_firstLevelCount++] = int16_t(m);
    m_levelHistory[size_t(w)] = int16_t(m_level);

    int16_t values[Bands];
    bandValues(values);
    // Rebuilds the band's history in ascending order while ageing it. A value enters with life 10
    // and is dropped on the eleventh window after, so from k == 10 on there are 11 values plus the
    // sentinel.
    for (int b = 0; b < Bands; ++b) {
        std::vector<Entry> &h = m_bandHistory[b];
        std::vector<Entry> next;
        next.reserve(HistoryLength + 2);
        bool inserted = false;
        for (const Entry &e : h) {
            if (e.life == 0)
                continue;
            if (!inserted && e.value > values[b]) {
                next.push_back({values[b], 10});
                inserted = true;
            }
            next.push_back({e.value, int16_t(e.life - 1)});
        }
        if (!inserted)
            next.push_back({values[b], 10});
        h.swap(next);
    }

    if (m_firstAnalysed < 0)
        m_firstAnalysed = w;
    const int k = w - m_firstAnalysed;
    if (k < 10)
        return;
    if (k == 10) {
        initialNoise();
        return;
    }
    decide(w);
}

int16_t Detector::weightedHistory(int band, const double weights[11]) const
{
    const std::vector<Entry> &h = m_bandHistory[band];
    double acc = 0;
    // The sum is truncated after each term, not once at the end: 1001 and 1003 at half weight give
    // 500, then 1001.
    for (int i = 0; i < HistoryLength && size_t(i + 1) < h.size(); ++i)
        acc = std::trunc(acc + weights[i] * h[size_t(i + 1)].value);
    return sat16(int32_t(acc));
}

void Detector::initialNoise()
{
    const double *weights = medianWeights;
    // Sound that is loud from the first windows is taken as speech already under way. The median
    // then describes speech, not noise, and decide turns its comparison round.
    if (std::max(m_firstLevels[0], m_firstLevels[1]) > 3000) {
        m_loudStart = true;
    } else {
        int16_t sorted[HistoryLength];
        std::copy(m_firstLevels, m_firstLevels + HistoryLength, sorted);
        std::sort(sorted, sorted + HistoryLength);
        const double smallest = sorted[0], secondLargest = sorted[HistoryLength - 2];
        // Spread of the first levels, ignoring the single largest. Below 100 the offset form
        // avoids dividing by a tiny number or zero: 20 and 500 give 580 / 100 = 5.8, so the two
        // quietest values set the noise instead of the median.
        const double q = smallest < 100 ? (secondLargest + 100 - smallest) / 100 : secondLargest / smallest;
        if (q > 5)
            weights = floorWeights;
    }
    for (int b = 0; b < Bands; ++b)
        m_noise[b] = weightedHistory(b, weights);
}

void Detector::decide(int w)
{
    const bool belowMin = minLevel > 0 && m_level < minLevel;
    if (!m_decisionsBegun) {
        // Until the level first reaches minLevel, no window is judged and the noise is not
        // updated.
        if (m_state == Waiting && belowMin)
            return;
        m_decisionsBegun = true;
    }
    // Counts quiet windows in a row, whatever the band decision says, so a low level alone can end
    // the speech.
    if (m_state == InSpeech)
        m_lowRun = belowMin ? m_lowRun + 1 : 0;
    for (int b = 0; b < Bands; ++b)
        m_bandNow[b] = m_bandHistory[b][6].value;

    // Moves the reference about 4% of the way to the current bands. From 1000 towards 2000 it
    // gives 959 + 79 = 1038.
    auto followNoise = [this] {
        for (int b = 0; b < Bands; ++b)
            m_noise[b] = int16_t(((int32_t(m_noise[b]) * 31457) >> 15) + ((int32_t(m_bandNow[b]) * 1310) >> 15));
    };
    bool speech;
    if (!m_loudStart) {
        int32_t sum = 0;
        for (int b = 0; b < Bands; ++b)
            sum = sat16(sum + sat16(std::max<int32_t>(0, int32_t(m_bandNow[b]) - m_noise[b])));
        // Only bands above the noise count, and their sum is divided by 8. A threshold of 200
        // needs a total of 1600, or 12.5 doublings spread over the bands. The saturated sum caps
        // the left side at 4095.
        speech = (sum >> 3) >= m_currentThreshold;
        if (!speech)
            followNoise();
    } else {
        // After a loud start the reference holds speech, so a sufficient drop below it means
        // silence. After endSilence such windows in a row the current bands become the noise and
        // the normal comparison takes over.
        int32_t sum = 0;
        for (int b = 0; b < Bands; ++b)
            sum = sat16(sum + sat16(std::max<int32_t>(0, int32_t(m_noise[b]) - m_bandNow[b])));
        if ((sum >> 3) > m_currentThreshold) {
            speech = false;
            if (++m_loudResetRun >= endSilence) {
                std::copy(m_bandNow, m_bandNow + Bands, m_noise);
                m_loudStart = false;
            }
        } else {
            m_loudResetRun = 0;
            followNoise();
            speech = true;
        }
    }
    m_speechFlag = speech;

    if (m_state == InSpeech && speechLimit > 0) {
        const int length = w - m_startWindow;
        // Speech past the limit gets a grace period while it stays loud. With a limit of 350, from
        // length 381 it is cut once fewer than 5 of the last 30 levels exceed 1600, and from 471
        // regardless.
        if (length > speechLimit + 30) {
            int loud = 0;
            for (int i = std::max(0, w - 29); i <= w; ++i)
                loud += m_levelHistory[size_t(i)] > 1600;
            if (length > speechLimit + LongSpeechMargin || loud < 5) {
                m_state = TooLong;
                return;
            }
        }
    }

    if (speech) {
        m_runSilence = 0;
        if (m_runSpeech == 0) {
            m_startScore = 8;
            // The band values are medians over 11 windows and lag by about 5, so the candidate
            // start is moved back by as much.
            m_candidateStart = w - 5;
        }
        if (m_state == Waiting) {
            // A gap lowers the score without clearing the run, so short pauses do not cancel a
            // candidate. Once the score is used up, the next speech window drops the run and the
            // one after it opens a new candidate.
            if (m_startScore <= 0) {
                m_runSpeech = 0;
                m_startScore = 0;
            } else {
                ++m_runSpeech;
            }
            if (m_startScore < endSilence)
                ++m_startScore;
        } else if (m_state == InSpeech) {
            m_runSpeech = 0;
            m_startScore = 0;
        }
    } else if (m_state == Waiting) {
        if (m_startScore > 0)
            --m_startScore;
        m_runSilence = 0;
    } else if (m_state == InSpeech) {
        ++m_runSilence;
    }

    if (m_loudStart && m_state == Waiting) {
        m_state = InSpeech;
        m_startWindow = 0;
    }
    if (m_state == Waiting && speech && m_runSpeech > ConfirmRun) {
        m_state = InSpeech;
        // A lower threshold, 176 instead of 200, makes speech easier to keep than to enter.
        m_currentThreshold = int(m_currentThreshold * 0.88);
        // With unbroken speech from window 20, the candidate is 15, the tenth speech window, 29,
        // confirms it, and a preRoll of 6 puts the start at window 9.
        m_startWindow = std::max(0, m_candidateStart - preRoll);
    }
    if (m_state == InSpeech && (m_runSilence > endSilence || m_lowRun > endSilence)) {
        m_state = EndFound;
        // With the defaults this is w - 48: the silence began at w - 50, the median lag takes off
        // 5 and postRoll adds 7. The bounds keep the end between the start and the current window.
        m_endWindow = std::max(m_startWindow, std::min(w, w - endSilence - 5 + postRoll));
    }
}

void Detector::resetTracked()
{
    m_speechStart = -1;
    m_speechEnd = -1;
    m_tracked = 0;
}

int Detector::feedTracked(const int16_t *pcm, int samples, bool last)
{
    if (!pcm || samples <= 0)
        return -1;
    // A finished result is returned again without feeding the detector, until resetTracked.
    if (m_tracked != 0)
        return m_tracked;
    Outcome o{0, -1, -1};
    int done = 0;
    // One detector call takes at most MaxChunkSamples: a longer chunk goes in pieces, none of it dropped.
    do {
        const int n = std::min(samples - done, MaxChunkSamples);
        o = process(pcm + done, n, last && done + n == samples);
        done += n;
    } while (done < samples && (o.outcome == Waiting || o.outcome == InSpeech || o.outcome == Idle));
    // Only positive positions are divided, since -1 / 80 is 0 and an unknown position would read
    // as frame 0.
    const int startFrame = o.startPosition > 0 ? o.startPosition / 80 : o.startPosition;
    const int endFrame = o.endPosition > 0 ? o.endPosition / 80 : o.endPosition;
    const bool startNew = m_speechStart < 0 && startFrame >= 0;
    const bool endNew = m_speechEnd < 0 && endFrame >= 0;
    m_speechStart = startFrame;
    m_speechEnd = endFrame;
    // Provisional value: the outcomes below replace the 1 for a timeout or a limit, so this must
    // come first.
    if (last || endFrame > 0)
        m_tracked = 1;
    if (startNew || endNew) {
        char line[64];
        std::snprintf(line, sizeof line, "vad-st:%d,vad-ed:%d", startFrame, endFrame);
        logProgress(line);
    }
    if (o.outcome == StartTimeout) {
        m_speechStart = m_speechEnd = -2;
        m_tracked = -4;
    } else if (o.outcome == TooLong) {
        m_tracked = 2;
    } else if (o.outcome == TotalLimitReached) {
        m_tracked = 3;
    }
    return m_tracked;
}

} // namespace voxgrade
