#include "RecogSession.h"

#include "Log.h"
#include "TextUtil.h"

#include <cstring>

namespace voxgrade {

int RecogSession::bindTo(Detector *d, const AcousticNet &model, int featureDim, int blankIndex)
{
    detector = d;
    return bind(model, featureDim, blankIndex);
}

void RecogSession::resetUtterance()
{
    reset();
    decoder.reset();
    finished = false;
    ready = true;
    decodedFrames = 0;
}

void RecogSession::releaseAll()
{
    decoder.reset();
    release();
    detector = nullptr;
    finished = false;
    ready = true;
    decodedFrames = 0;
}

int RecogSession::feed(const int16_t *pcm, int samples, bool last)
{
    if (finished)
        return -2;
    if (samples <= 0 || !pcm)
        return -1;
    if (startFrame() + framesProduced() >= FrameLimit)
        return -5;
    logProgress(joinBlank("send data begin, start frame", numberText(startFrame() + framesProduced())));
    feedSamples(pcm, samples, last, detector ? detector->speechStart() : 0);
    if (detector)
        decoder.setSpeech(detector->speechStart(), detector->speechEnd());
    else
        decoder.setSpeech(0, last ? startFrame() + framesProduced() : -1);
    return 0;
}

int RecogSession::decodeStep(const Result **results)
{
    *results = nullptr;
    if (detector && detector->speechStart() == -2 && detector->speechEnd() == -2) {
        logProgress("too long silence, finish rec");
        finished = true;
        return 0;
    }
    if (finished)
        return -1;
    const int speechStart = detector ? detector->speechStart() : 0;
    if (speechStart < 0) {
        if (!lastChunk())
            return -1;
        logProgress("can't find speech start point, finish rec");
        finished = true;
        return 0;
    }
    ready = false;
    while (true) {
        const int avail = lastChunk() ? framesProduced() : std::max(0, framesProduced() - LookBack);
        const int from = startFrame() + decodedFrames;
        int to = from;
        if (decodedFrames + BlockFrames <= avail)
            to = from + BlockFrames;
        else if (lastChunk())
            to = startFrame() + avail;
        if (to <= from) {
            ready = true;
            return -1;
        }
        if (to <= speechStart) {
            decodedFrames = to - startFrame();
            continue;
        }
        if (from < speechStart) {
            decodedFrames = speechStart - startFrame();
            continue;
        }
        const bool final = to == startFrame() + framesProduced() || to >= FinalFrame;
        logProgress(joinBlank(final ? "rec...final," : "rec...,", numberText(from), numberText(to)));
        int count = -1;
        const Result *r = decoder.decodeChunk(*this, from, to - from, final, &count);
        decodedFrames = to - startFrame();
        if (count >= 0) {
            finished = true;
            ready = true;
            *results = r;
            return count;
        }
    }
}

int RecogSession::takeResults(char *text, size_t capacity)
{
    if (finished)
        return -2;
    if (!ready)
        return -3;
    const Result *results = nullptr;
    const int count = decodeStep(&results);
    if (count < 0)
        return -3;
    const int n = count < 1 ? count : 1;
    for (int i = 0; i < n; ++i) {
        logProgress(results[i].text);
        if (text && capacity)
            copyUtf8Bounded(text, capacity, results[i].text.c_str());
    }
    logProgress("JustOK");
    return n;
}

void RecogSession::copyBestText()
{
    const std::string &partial = decoder.partialText();
    copyUtf8Bounded(resultText, sizeof resultText, partial.empty() ? "1.00 sil" : partial.c_str());
}

} // namespace voxgrade
