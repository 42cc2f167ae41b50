#include "FeatureStream.h"

#include <cstdio>
#include <cstring>

namespace voxgrade {

namespace {

// The stream is part of the front end, whose source path its messages carry.
void diag(int line, const char *text)
{
    std::printf("[%s:%d] %s", "..\\..\\asr_decoder\\frontend\\ServerFBANK\\CFrontend.cpp", line, text);
    std::fflush(stdout);
}

} // namespace

int FeatureStream::create(int rate, int featKind, float preEmph, int numChans)
{
    // An extractor that cannot be allocated throws like every allocation of the engine, and the
    // export guard answers -1 for it.
    extractor = std::make_unique<CFeatureClass>(rate, featKind, preEmph, numChans);
    if (extractor->init() != 0) {
        extractor.reset();
        return -1;
    }
    sampleRate = rate;
    vectorSize = extractor->vectorSize;
    deltaFlag = featKind == 1;
    return 0;
}

void FeatureStream::destroy()
{
    extractor.reset();
    clearCounters();
}

void FeatureStream::clearCounters()
{
    audio = nullptr;
    features = nullptr;
    audioCapacity = featCapacity = 0;
    bytesSeen = featBytesEstimate = 0;
    consumed = pending = 0;
    framesTotal = framesComplete = deltaDone = accDone = 0;
}

void FeatureStream::replicateEdges(int base, int count, bool front, bool back) const
{
    const size_t bytes = sizeof(float) * size_t(vectorSize);
    for (int i = 1; i <= EdgeFrames; ++i) {
        if (front)
            std::memcpy(row(base - i), row(base), bytes);
        if (back)
            std::memcpy(row(base + count - 1 + i), row(base + count - 1), bytes);
    }
}

int FeatureStream::extract_feature(const int16_t *samples, int byteCount, int *completeFrames, bool last)
{
    // Arguments are checked before they are counted, so a refused call leaves the counters as they were.
    if (!completeFrames || byteCount < 0 || (byteCount > 0 && !samples) || !extractor || !audio || !features) {
        diag(__LINE__, "Illegal params\tpassed into\textract_feature.\n");
        return -2;
    }
    bytesSeen += byteCount;
    if (bytesSeen > audioCapacity) {
        diag(__LINE__, "wave buff overflow.\n");
        return -1;
    }
    featBytesEstimate += long(byteCount / 400 + 1) * vectorSize * 4;
    if (featBytesEstimate > featCapacity) {
        diag(__LINE__, "feat buff overflow.\n");
        return -1;
    }
    const CFeatureClass &fx = *extractor;
    const bool first = framesTotal == 0;
    const int base = first ? EdgeFrames : 0;
    const int available = byteCount / 2 + pending;
    int m = 0;
    if (available < fx.frameSize) {
        pending = available;
        // A last chunk too short for another window still finishes the frames waiting for it.
        if (!last) {
            *completeFrames = framesComplete;
            return 0;
        }
    } else {
        // The estimate above undercounts frames (a frame takes 320 bytes, not 400): the frames
        // themselves and the copies after the last one must fit the store.
        const int expected = (available - fx.frameSize) / fx.frameShift + 1;
        const long capacityFrames = featCapacity / (long(vectorSize) * long(sizeof(float)));
        if (long(base) + framesTotal + expected + EdgeFrames > capacityFrames) {
            diag(__LINE__, "feat buff overflow.\n");
            return -1;
        }
        const int used = extractor->ExtractStaticFeatrues(audio + consumed, available, row(base + framesTotal), &m);
        if (used < 0) {
            diag(__LINE__, "Failed\tin ExtractStaticFeatures in\textract_feature.\n");
            return -2;
        }
        consumed += used;
        framesTotal += m;
        pending = available - used;
        if (m <= 4 && !last) {
            diag(__LINE__, "Too short feature to do normalisation of feature in extract_feature.\n");
            *completeFrames = framesComplete;
            return 0;
        }
    }
    if (deltaFlag && framesTotal > 0) {
        const int w = fx.deltaWin;
        const int f = last ? (first ? m : m + w) : (first ? m - w : m);
        const int g = last ? (first ? m : m + 2 * w) : (first ? m - 2 * w : m);
        const int n = fx.numChans;
        replicateEdges(base, framesTotal, first, last);
        extractor->Regress(row(base + deltaDone), row(base + deltaDone) + n, n, f, vectorSize);
        replicateEdges(base, framesTotal, first, last);
        extractor->Regress(row(base + accDone) + n, row(base + accDone) + 2 * n, n, g, vectorSize);
        deltaDone += f;
        accDone += g;
    }
    if (first && m > 0)
        std::memmove(row(0), row(base), sizeof(float) * size_t(m) * size_t(vectorSize));
    *completeFrames = last || !deltaFlag ? framesTotal : accDone;
    framesComplete = *completeFrames;
    return 0;
}

} // namespace voxgrade
