// The front end's feature stream: extracts static frames from the audio store into the feature
// store as audio arrives and adds the time derivatives once they can no longer change.
#pragma once

#include "CFeatureClass.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace voxgrade {

struct FeatureStream {
    // Rows copied in front of the first frame and after the last one, which the derivatives read.
    static constexpr int EdgeFrames = 10;

    // Makes and initialises the extractor; -1 when it cannot.
    int create(int rate, int featKind, float preEmph, int numChans);
    void destroy();
    // Zeroes the counters and forgets the stores.
    void clearCounters();
    // samples: the byteCount bytes just stored behind the waiting ones. 0, -1 when a store would
    // overflow, -2 for bad arguments or a failed extraction.
    int extract_feature(const int16_t *samples, int byteCount, int *completeFrames, bool last);

    int sampleRate = 0;
    int vectorSize = 0;
    bool deltaFlag = true;
    std::unique_ptr<CFeatureClass> extractor;
    const int16_t *audio = nullptr;
    long audioCapacity = 0; // bytes
    float *features = nullptr;
    long featCapacity = 0; // bytes
    long bytesSeen = 0;
    long featBytesEstimate = 0;
    int consumed = 0;
    int pending = 0;
    int framesTotal = 0;
    int framesComplete = 0;
    int deltaDone = 0;
    int accDone = 0;

private:
    float *row(int i) const { return features + std::ptrdiff_t(i) * vectorSize; }
    void replicateEdges(int base, int count, bool front, bool back) const;
};

} // namespace voxgrade
