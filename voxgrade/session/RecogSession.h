// Decoding sessions with searches: RecogSession with one (the recognition engine keeps two) and
// MultiSession with several that all decode the same frames (assessment and keyword spotting).
#pragma once

#include "DecodingSession.h"
#include "Decoder.h"
#include "Detector.h"

#include <memory>
#include <string>
#include <vector>

namespace voxgrade {

// The part both kinds share: the detector link, the frame limit and the walk over 32-frame blocks.
class SearchSession : public DecodingSession {
public:
    static constexpr int FrameLimit = 9100; // feeding stops 91 s after the start frame
    static constexpr int FinalFrame = 9000; // the search is told its block is final from here

    Detector *detector = nullptr;
    bool finished = false;
    int decodedFrames = 0;

protected:
    // 0, -1 (no samples), -2 (finished), -5 (frame limit); the speech limits go to each search.
    int feedSearches(const int16_t *pcm, int samples, bool last, Decoder *const *decoders, int count);
    // Steps 1 and 3 of a decode step: 1 to go on (speechStart set), 0 when the utterance ends
    // here without results, -1 while the speech start is still unknown.
    int checkSpeech(int *speechStart);
    // The next block of frames past the speech start; false when none is ready.
    bool nextBlock(int speechStart, int *from, int *to, bool *final);
};

class RecogSession : public SearchSession {
public:
    static constexpr size_t ResultTextBytes = 6146;

    // 0, or -1 when the front end cannot take the model's features.
    int bindTo(Detector *detector, const AcousticNet &model, int featureDim, int blankIndex);
    void resetUtterance();
    void releaseAll();

    // 0, -1 (no samples), -2 (finished), -5 (frame limit).
    int feed(const int16_t *pcm, int samples, bool last);
    // Count of final results (their array in results), 0 finished without results, -1 no block.
    int decodeStep(const Result **results);
    // 0 or 1 texts copied into text (capacity bytes), -2 finished, -3 no final result yet.
    int takeResults(char *text, size_t capacity);
    void copyBestText();

    Decoder decoder;
    bool ready = true;
    char resultText[ResultTextBytes] = {};
};

class MultiSession : public SearchSession {
public:
    // 0, or -1 when the front end cannot take the model's features; makes count searches.
    int bind(Detector *detector, const AcousticNet &model, int featureDim, int blankIndex, int count);
    int reset();
    int release();
    int feed(const int16_t *pcm, int samples, bool last);
    // 0 finished, -1 speech start unknown, -2 already finished, -3 no final result yet.
    int decodeStep();

    int searches() const { return int(m_decoders.size()); }
    Decoder &search(int i) { return *m_decoders[size_t(i)]; }

private:
    std::vector<std::unique_ptr<Decoder>> m_decoders;
    std::vector<Decoder *> m_list;
};

} // namespace voxgrade
