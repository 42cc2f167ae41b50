// Voice activity detector: finds where speech starts and ends in 16 kHz PCM arriving in chunks.
// It works at 8 kHz on windows of 200 samples advanced by 128 (16 ms steps), measures 7 band
// energies in 16-bit fixed point against a tracked noise level, and turns the per-window speech
// decisions into a start and an end window.
#pragma once

#include <cstdint>
#include <vector>

namespace voxgrade {

class Detector {
public:
    enum State { Idle = 0, Waiting = 1, InSpeech = 2, EndFound = 3, StartTimeout = 4, TooLong = 5 };
    // Outcome of process besides the states: the total limit was reached while in speech.
    static constexpr int TotalLimitReached = 7;
    static constexpr int Bands = 7;
    static constexpr int HistoryWindows = 9200;
    static constexpr int MaxChunkSamples = 16000;
    static constexpr int WindowSamples = 200;
    static constexpr int StepSamples = 128;

    Detector();

    void reset();
    // Types 0..3 take plain values, 4..6 seconds; other types are ignored. False for NaN.
    bool setParam(int type, float value);
    // The three durations of a session, in seconds; false (nothing set) when one is NaN.
    bool setDetectorDurations(float totalSeconds, float speechSeconds, float endSilenceSeconds);

    struct Outcome {
        int outcome;
        int startPosition; // 8 kHz samples, -1 unknown
        int endPosition;
    };
    // One chunk of at most MaxChunkSamples samples (longer chunks are the caller's to split).
    Outcome process(const int16_t *pcm, int count, bool last);

    // The session-facing wrapper: splits long chunks, converts positions to 10 ms frames and keeps
    // a sticky state (0 running, 1 end or last chunk, 2 too long, 3 total limit, -4 no speech).
    int feedTracked(const int16_t *pcm, int samples, bool last);
    void resetTracked();

    int state() const { return m_state; }
    int windowCount() const { return m_windowCounter; }
    int speechStart() const { return m_speechStart; }
    int speechEnd() const { return m_speechEnd; }
    int trackedState() const { return m_tracked; }
    // The highest smoothed window level since the reset.
    int peakLevel() const { return m_peakLevel; }

    // Settings (windows unless noted).
    int preRoll = 6;
    int postRoll = 7;
    int threshold = 200;
    int minLevel = -1;
    int endSilence = 50;
    int totalLimit = 1000;
    int speechLimit = 350;
    int startTimeout = 630;

private:
    struct Entry {
        int16_t value;
        int16_t life;
    };

    void analyseWindow();
    void decide(int w);
    void initialNoise();
    int16_t weightedHistory(int band, const double weights[11]) const;
    void bandValues(int16_t out[Bands]) const;

    int m_state = Idle;
    int16_t m_window[WindowSamples] = {};
    int m_fill = 0;
    int m_windowCounter = 0;
    int m_level = -1;
    int m_peakLevel = 0;
    std::vector<int16_t> m_levelHistory;
    int16_t m_firstLevels[11] = {};
    int m_firstLevelCount = 0;
    std::vector<Entry> m_bandHistory[Bands];
    int16_t m_bandNow[Bands] = {};
    int16_t m_noise[Bands] = {};
    bool m_speechFlag = false;
    int m_currentThreshold = 200;
    int m_runSpeech = 0, m_runSilence = 0, m_startScore = 0, m_candidateStart = 0, m_lowRun = 0;
    bool m_loudStart = false;
    int m_loudResetRun = 0;
    bool m_decisionsBegun = false;
    int m_startWindow = -1, m_endWindow = -1, m_firstAnalysed = -1;

    int m_speechStart = -1;
    int m_speechEnd = -1;
    int m_tracked = 0;
};

} // namespace voxgrade
