// The feature extractor: runs of 16-bit samples into static log mel filter-bank frames. Tables
// and the transform work area are 1-based (element 0 unused), as the filter-bank arithmetic reads
// them; the frame buffer and the window are 0-based.
#pragma once

#include <cstdint>
#include <vector>

namespace voxgrade {

struct FBankInfo {
    int frameSize = 0;
    int numChans = 0;
    double sampPeriod = 0;
    int fftSize = 0;
    int kLow = 0, kHigh = 0;
    bool usePower = true;
    bool takeLogs = true;
    double melStep = 0;
    std::vector<float> cf;       // channel centres on the mel scale, 1..numChans + 1
    std::vector<int16_t> loChan; // lower channel of bin k, 1..fftSize / 2; -1 outside the band
    std::vector<float> Wt;       // weight of bin k going to its lower channel, 1..fftSize / 2
    std::vector<float> x;        // transform work area, 1..fftSize
};

class CFeatureClass {
public:
    // Only a sample rate of exactly 16000 selects the 16 kHz analysis; any other keeps the 8 kHz one.
    CFeatureClass(int sampleRate, int featKind, float preEmph, int numChans);
    // The window, the filter bank and the work vectors; -1 when a setting is unusable.
    int init();

    int GetWaveInFrame(const int16_t *samples, int start, int available, float *frame) const;
    int PreEmphasise(float *frame, float k) const;
    int GenHamWindow();
    int Ham(float *frame) const;
    int Wave2FFT(const float *frame, FBankInfo &fb) const;
    int Realft(float *x) const;
    int FFT(float *x) const;
    int Wave2FBank(float *chan, FBankInfo &fb) const;
    int InitFBank(int frameSize, double sampPeriod, int numChans, float loCut, float hiCut, bool usePower);
    // Time derivative of vecSize components over frames rows of stride floats; reads deltaWin rows
    // on each side of every frame without bounds, so the caller provides them.
    int Regress(const float *source, float *destination, int vecSize, int frames, int stride) const;
    // Whole frames of static features from n samples, each at vectorSize floats from the last;
    // the samples consumed, or -1.
    int ExtractStaticFeatrues(const int16_t *samples, int n, float *output, int *frames);

    int vectorSize = 0;
    int frameSize = 200;
    int frameShift = 80;
    int deltaWin = 2;
    int accWin = 2;
    int numChans = 40;

private:
    int featKind = 1;
    double sampPeriod = 1250;
    int fftSize = 256;
    float loCut = 60.0f;
    float hiCut = 3400.0f;
    float preEmph = 0.0f;
    bool usePower = true;
    bool useHam = true;

    std::vector<float> m_frame;
    std::vector<float> hamWin;
    std::vector<float> m_chan; // 1..numChans
    FBankInfo m_fb;
};

} // namespace voxgrade
