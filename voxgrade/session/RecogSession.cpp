/*
 * Drives the searches over the frames DecodingSession scores: a feed call passes audio on and
 * gives each search the speech limits, and a decode step walks the ready blocks past the speech
 * start through one decoder or several. decodedFrames, counted from startFrame, is the position of
 * that walk; finished ends the utterance and is also the stop flag handed to the decoders. Binding
 * leaves the sample ring empty, so a reset has to come before the first feed, or the samples are
 * dropped although feed returns 0.
 */
#include "RecogSession.h"

#include "Log.h"
#include "TextUtil.h"

#include <cstring>

namespace voxgrade {

int RecogSession::bindTo(Detector *d, const AcousticNet &model, int featureDim, int blankIndex)
{
    detector = d;
    decoder.setStopFlag(&finished);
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

int SearchSession::feedSearches(const int16_t *pcm, int samples, bool last, Decoder *const *decoders, int count)
{
    if (finished)
        return -2;
    if (samples <= 0 || !pcm)
        return -1;
    // The limit is tested before the chunk goes in, so a chunk that begins at frame 9,099 is still
    // taken; refusal starts with the call that finds 9,100 or more.
    if (startFrame() + framesProduced() >= FrameLimit)
        return -5;
    // The message keeps its own closing blank and the join adds one, as every progress line does.
    logProgress(joinBlank("send data begin, start frame ", numberText(startFrame() + framesProduced())));
    // Without a detector speech starts at frame 0, so the first chunk goes to the front end at
    // once instead of waiting in the sample ring.
    feedSamples(pcm, samples, last, detector ? detector->speechStart() : 0);
    // Runs after feedSamples so that, without a detector, the end given with the last chunk counts
    // this chunk's frames too; until then the end is -1.
    for (int i = 0; i < count; ++i) {
        if (detector)
            decoders[i]->setSpeech(detector->speechStart(), detector->speechEnd());
        else
            decoders[i]->setSpeech(0, last ? startFrame() + framesProduced() : -1);
    }
    return 0;
}

int SearchSession::checkSpeech(int *speechStart)
{
    *speechStart = detector ? detector->speechStart() : 0;
    if (*speechStart >= 0)
        return 1;
    if (!lastChunk())
        return -1;
    logProgress("can't find speech start point, finish rec");
    finished = true;
    return 0;
}

bool SearchSession::nextBlock(int speechStart, int *from, int *to, bool *final)
{
    while (true) {
        // The newest 9 frames wait for the last chunk, because scoreBlocks holds them back as
        // well. With 50 frames produced avail is 41 and only 0 to 32 is handed out; after the last
        // chunk avail is 50 and 32 to 50 follows as a short final block.
        const int avail = lastChunk() ? framesProduced() : std::max(0, framesProduced() - LookBack);
        *from = startFrame() + decodedFrames;
        *to = *from;
        if (decodedFrames + BlockFrames <= avail)
            *to = *from + BlockFrames;
        else if (lastChunk())
            *to = startFrame() + avail;
        if (*to <= *from)
            return false;
        // Both skips move decodedFrames forward, so the loop ends. With speech start 100 the
        // session starts at 91: block 91 to 123 straddles the start, decodedFrames becomes 9, and
        // the next block is 100 to 132, in step with the blocks scoreBlocks lays from the same
        // frame.
        if (*to <= speechStart) {
            decodedFrames = *to - startFrame();
            continue;
        }
        if (*from < speechStart) {
            decodedFrames = speechStart - startFrame();
            continue;
        }
        *final = *to == startFrame() + framesProduced() || *to >= FinalFrame;
        logProgress(joinBlank(*final ? "rec...final," : "rec...,", numberText(*from), numberText(*to)));
        return true;
    }
}

int RecogSession::feed(const int16_t *pcm, int samples, bool last)
{
    Decoder *d = &decoder;
    return feedSearches(pcm, samples, last, &d, 1);
}

int RecogSession::decodeStep(const Result **results)
{
    *results = nullptr;
    // Tested before finished, so a repeated call after too long a silence returns 0 again, not -1.
    if (detector && detector->speechStart() == -2 && detector->speechEnd() == -2) {
        logProgress("too long silence, finish rec");
        finished = true;
        return 0;
    }
    if (finished)
        return -1;
    int speechStart = 0;
    const int go = checkSpeech(&speechStart);
    if (go <= 0)
        return go;
    ready = false;
    int from = 0, to = 0;
    bool final = false;
    while (nextBlock(speechStart, &from, &to, &final)) {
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
    ready = true;
    return -1;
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
    // At most one text is handed out, however many results there are; a count of 0 leaves text as
    // it was.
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

int MultiSession::bind(Detector *d, const AcousticNet &model, int featureDim, int blankIndex, int count)
{
    detector = d;
    if (DecodingSession::bind(model, featureDim, blankIndex) != 0)
        return -1;
    m_decoders.clear();
    m_list.clear();
    // m_list holds plain pointers to the decoders; they stay valid while m_decoders grows because
    // each Decoder has its own allocation.
    for (int i = 0; i < count; ++i) {
        m_decoders.push_back(std::make_unique<Decoder>());
        m_decoders.back()->setStopFlag(&finished);
        m_list.push_back(m_decoders.back().get());
    }
    return 0;
}

int MultiSession::reset()
{
    DecodingSession::reset();
    for (Decoder *d : m_list)
        d->reset();
    finished = false;
    decodedFrames = 0;
    return 0;
}

int MultiSession::release()
{
    m_list.clear();
    m_decoders.clear();
    DecodingSession::release();
    detector = nullptr;
    finished = false;
    decodedFrames = 0;
    return 0;
}

int MultiSession::feed(const int16_t *pcm, int samples, bool last)
{
    return feedSearches(pcm, samples, last, m_list.data(), int(m_list.size()));
}

int MultiSession::decodeStep()
{
    if (finished)
        return -2;
    // Here finished was tested first, so only the first call after too long a silence returns 0;
    // later ones return -2.
    if (detector && detector->speechStart() == -2 && detector->speechEnd() == -2) {
        logProgress("too long silence, finish rec");
        finished = true;
        return 0;
    }
    int speechStart = 0;
    const int go = checkSpeech(&speechStart);
    if (go <= 0)
        return go;
    int from = 0, to = 0;
    bool final = false;
    // Every search decodes every block; the utterance is over once all of them have results.
    while (nextBlock(speechStart, &from, &to, &final)) {
        finished = true;
        for (Decoder *d : m_list) {
            int count = -1;
            d->decodeChunk(*this, from, to - from, final, &count);
            if (count < 0)
                finished = false;
        }
        decodedFrames = to - startFrame();
    }
    return finished ? 0 : -3;
}

} // namespace voxgrade
