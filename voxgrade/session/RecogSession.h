// A decoding session with one search: the recognition engine keeps two.
#pragma once

#include "DecodingSession.h"
#include "Decoder.h"
#include "Detector.h"

#include <string>

namespace voxgrade {

class RecogSession : public DecodingSession {
public:
    static constexpr int FrameLimit = 9100;  // feeding stops 91 s after the start frame
    static constexpr int FinalFrame = 9000;  // the search is told its block is final from here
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

    Detector *detector = nullptr;
    Decoder decoder;
    bool finished = false;
    bool ready = true;
    int decodedFrames = 0;
    char resultText[ResultTextBytes] = {};
};

} // namespace voxgrade
