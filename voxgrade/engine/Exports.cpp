// The library's only boundary: 29 plain C functions over the process-wide engine state.
#include "voxgrade.h"

#include "Assess.h"
#include "Kws.h"
#include "Log.h"
#include "MemPool.h"
#include "RecogEngine.h"
#include "ResultText.h"
#include "TextUtil.h"
#include "voxgrade/PackLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace voxgrade;

// C linkage keeps the names unmangled for callers that look them up, and default visibility
// exports them even when the library is built with hidden symbols.
#define VOXGRADE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A seconds text of RecogSetParam as the C conversion reads it (0 for a text without a number);
// false for an infinite or NaN value, which has no window count. Finite values are held within
// a million seconds so that the float and the counts made from it stay defined.
bool secondsValue(const char *text, float *seconds)
{
    if (!text)
        return false;
    // Parsing stops at the first character that is not part of the number, so "2.5s" reads as 2.5.
    const double v = std::strtod(text, nullptr);
    if (!std::isfinite(v))
        return false;
    *seconds = float(std::fmax(-1.0e6, std::fmin(v, 1.0e6)));
    return true;
}

// No exception crosses the C boundary: a failed allocation inside the engine answers -1.
template <typename F>
int guarded(F body)
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        logMessage("allocation failed", Serious);
    } catch (...) {
        logMessage("unexpected failure", Serious);
    }
    return -1;
}

} // namespace

VOXGRADE_EXPORT int Initial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                            const char *treePath)
{
    return guarded([&] {
        return initRecogEngine(pronDictPath, userDictPath, acousticModelPath, treePath);
    });
}

VOXGRADE_EXPORT int BuildNet(int treeId, const char *grammarPath)
{
    return guarded([&] {
        // Tree -1 is accepted here, and RecogInitial builds its grammar with it, whereas
        // SetCurrNetTreeID takes only 0 to MaxTreeId.
        if (!recog.initialised || treeId < -1 || treeId > MaxTreeId)
            return -1;
        logProgress("begin BuildNet");
        // A failed build releases the whole recognition engine, not just the tree, so the caller
        // has to initialise again before going on.
        if (recog.net.BuildNet(treeId, grammarPath) < 0) {
            releaseRecogEngine();
            logProgress("end BuildNet,failed");
            return -1;
        }
        // The searches under way walked the trees just replaced: each starts again on the new ones.
        restartSearches();
        logProgress("end BuildNet,success");
        return 0;
    });
}

VOXGRADE_EXPORT int ReadLM(const char *lmPath, const char *slotName, bool build)
{
    return guarded([&] {
        if (!recog.initialised)
            return -1;
        logProgress("begin ReadLM");
        const int index = recog.net.ReadLM(lmPath, slotName);
        if (index >= 0 && build)
            recog.net.buildLmSlot(index);
        // A failed read leaves the network as it was: a session's utterance under way goes on.
        if (index >= 0)
            restartSearches();
        logProgress("end readLM");
        return index >= 0 ? 0 : -1;
    });
}

VOXGRADE_EXPORT int InitialDecoder(int decoderId, int vadId, int maxActive, double beam)
{
    return guarded([&] {
        RecogSession *s = sessionAt(decoderId);
        if (!recog.initialised || !s || !recog.hmm.model() || vadId < -1 || vadId >= DetectorCount
            || std::isnan(beam))
            return -1;
        // A vadId of -1 binds the session without a detector, while an id in range whose detector
        // does not exist is an error.
        Detector *d = vadId < 0 ? nullptr : detectorAt(vadId);
        if (vadId >= 0 && !d)
            return -1;
        if (s->bindTo(d, *recog.hmm.model(), recog.hmm.modelInfo().word0, recog.hmm.blankIndex()) != 0)
            return -1;
        // At most three silence pdfs are passed on: lastState 0 gives 1, lastState 2 or more gives
        // 3.
        if (const HmmDef *sil = recog.net.silenceDef())
            s->setSilencePdfs(sil->pdf, std::min(3, sil->lastState + 1));
        // The beam is kept as an int: NaN was refused above, and larger values are held where an int holds them.
        const int beamValue = int(std::trunc(std::fmax(-1.0e9, std::fmin(beam, 1.0e9))));
        s->decoder.create(&recog.net, maxActive, beamValue, recog.hmm.modelInfo().ctc != 0);
        return 0;
    });
}

VOXGRADE_EXPORT int ResetDecoder(int decoderId)
{
    return guarded([&] {
        RecogSession *s = sessionAt(decoderId);
        if (!recog.initialised || !s || !s->bound())
            return -1;
        s->resetUtterance();
        return 0;
    });
}

VOXGRADE_EXPORT int SetCurrNetTreeID(int decoderId, int treeId, int keep)
{
    return guarded([&] {
        RecogSession *s = sessionAt(decoderId);
        if (!recog.initialised || !s || !s->bound() || treeId < 0 || treeId > MaxTreeId)
            return -1;
        s->decoder.addStartTree(treeId, keep != 0);
        return 0;
    });
}

VOXGRADE_EXPORT int InitialVAD(int vadId, float totalLimit, float speechLimit, float endSilence)
{
    return guarded([&] {
        // NaN durations have no window count: refused rather than stored as undefined values.
        if (vadId < 0 || vadId >= DetectorCount || std::isnan(totalLimit) || std::isnan(speechLimit)
            || std::isnan(endSilence))
            return -1;
        // The detectors are allocated together on first use; later calls set only the durations of
        // the one named and leave the others alone.
        if (!recog.detectors)
            recog.detectors = std::make_unique<std::array<Detector, DetectorCount>>();
        detectorAt(vadId)->setDetectorDurations(totalLimit, speechLimit, endSilence);
        return 0;
    });
}

VOXGRADE_EXPORT int SetVADParam(int vadId, int type, float value)
{
    return guarded([&] {
        Detector *d = detectorAt(vadId);
        if (!d || !d->setParam(type, value))
            return -1;
        return 0;
    });
}

VOXGRADE_EXPORT int ResetVAD(int vadId)
{
    return guarded([&] {
        Detector *d = detectorAt(vadId);
        if (!d)
            return -1;
        // Both resets are needed for a fresh start: the tracked state used by feedTracked is
        // cleared by a call of its own.
        d->reset();
        d->resetTracked();
        return 0;
    });
}

VOXGRADE_EXPORT int VADDetect(int vadId, short *pcm, int samples, bool last)
{
    return guarded([&] {
        Detector *d = detectorAt(vadId);
        if (!d)
            return -1;
        return d->feedTracked(pcm, samples, last);
    });
}

namespace {
// A frame is 160 samples, so frame 25 starts at sample 4000. Negative frames, meaning no such
// point yet, become -1, the same answer the getters below give for a missing detector.
int frameToSample(int frame)
{
    return frame < 0 ? -1 : frame * 160;
}
} // namespace

VOXGRADE_EXPORT int GetVadSt(int vadId)
{
    Detector *d = detectorAt(vadId);
    return d ? frameToSample(d->speechStart()) : -1;
}

VOXGRADE_EXPORT int GetVadEd(int vadId)
{
    Detector *d = detectorAt(vadId);
    return d ? frameToSample(d->speechEnd()) : -1;
}

// Loads everything from one pack, addressing each section as "path:section". The steps run in
// order, and any failure calls Free, which also releases the spotting and assessment engines, so a
// failed call leaves none of the three loaded.
VOXGRADE_EXPORT int RecogInitial(char *packPath)
{
    return guarded([&] {
        if (!packPath) {
            Free();
            return -1;
        }
        const std::string pack = std::string(packPath) + ":";
        // The adult flag is read here only, so RecogSetParam type 2 has to come before this call
        // to affect which acoustic section is loaded.
        const std::string acoustic =
            pack + pack::AcousticSection + (recog.adultModel ? pack::AdultSuffix : "");
        std::printf("%s\n", acoustic.c_str());
        std::fflush(stdout);
        if (Initial((pack + pack::PronDictSection).c_str(), (pack + pack::UserDictSection).c_str(), acoustic.c_str(),
                    (pack + pack::TreeSection).c_str())
            != 0) {
            Free();
            return -1;
        }
        logProgress("begin ReadLM");
        const int lm = recog.net.ReadLM((pack + pack::LmSection).c_str(), NgramSlot);
        if (lm >= 0)
            recog.net.buildLmSlot(lm);
        logProgress("end readLM");
        if (lm < 0) {
            std::printf("ReadLM Fail\n");
            std::fflush(stdout);
            Free();
            return -1;
        }
        // The || chain stops at the first step that fails. On success decoder 0 is tied to
        // detector 0, which then gets limits of 60, 60 and 5 seconds.
        if (BuildNet(-1, (pack + pack::GrammarSection).c_str()) != 0 || InitialDecoder(0, 0, 3000, 30000.0) != 0
            || InitialVAD(0, 60.0f, 60.0f, 5.0f) != 0) {
            Free();
            return -1;
        }
        return 0;
    });
}

VOXGRADE_EXPORT int RecogSetParam(int type, char *value)
{
    return guarded([&] {
        if (type < 0 || type > 2 || !value)
            return -1;
        // Handled ahead of the initialised check because the model choice must be possible before
        // loading. "0", or a text without a number, selects flag 0 and bias -0.9; any other number
        // selects flag 1 and bias 1.5.
        if (type == 2) {
            const long v = std::strtol(value, nullptr, 10);
            recog.adultModel = v != 0 ? 1 : 0;
            if (RecogSession *s = sessionAt(0))
                s->silenceBias = v == 0 ? -0.9f : 1.5f;
            return 0;
        }
        float seconds = 0;
        Detector *d = detectorAt(0);
        if (!recog.initialised || !d || !secondsValue(value, &seconds))
            return -1;
        // Type 0 sets detector parameter 5 and type 1 sets parameter 4. Type 1 also gives the
        // decoder the same time in frames, at 100 per second: "1.5" becomes 150.
        d->setParam(type == 0 ? 5 : 4, seconds);
        if (type == 1)
            if (RecogSession *s = sessionAt(0))
                s->decoder.setParam(19, seconds * 100.0f);
        return 0;
    });
}

// Feeds the audio to detector 0 and session 0 in chunks, writes the text so far to out and returns
// a state. The caller cannot pass a size for out, so it must hold at least ResultOutBytes. A
// return of -1 or -4 leaves out untouched, while other negative results come after it has been
// written.
VOXGRADE_EXPORT int RecogDecode(short *pcm, int samples, bool last, char *out)
{
    return guarded([&] {
        RecogSession *s = sessionAt(0);
        Detector *d = detectorAt(0);
        if (!recog.initialised || !s || !s->bound() || !d || !out || (samples > 0 && !pcm))
            return -1;
        // 8000 samples are 50 frames, half a second. A call with 20000 samples runs as 8000, 8000
        // and 4000.
        constexpr int ChunkSamples = 8000;
        // Stays -3 when there are no samples to feed; the best text so far is still written before
        // it is returned.
        int result = -3;
        bool finalText = false;
        std::vector<char> text(ResultOutBytes, 0);
        for (int at = 0; samples > 0 && at < samples; at += ChunkSamples) {
            const int n = std::min(ChunkSamples, samples - at);
            // Only the chunk that reaches the end of the buffer may be final, so earlier chunks of
            // a last call do not close the utterance.
            const bool final = last && at + n == samples;
            const int state = d->feedTracked(pcm + at, n, final);
            // Checked before the session is fed: the call ends with -4 when the detector reports
            // it, or when the audio finishes without speech ever having started.
            if (state == -4 || (final && d->speechStart() < 0))
                return -4;
            result = s->feed(pcm + at, n, final);
            // A negative result means this chunk gave nothing to collect, so the loop moves on,
            // and the value is what the call returns if no later chunk replaces it.
            if (result < 0)
                continue;
            result = s->takeResults(text.data(), text.size());
            if (result < 0)
                continue;
            finalText = result > 0;
            s->copyBestText();
            break;
        }
        // Without a finished text the session's current best text is used instead, cut to the
        // buffer by the bounded UTF-8 copy.
        if (!finalText) {
            s->copyBestText();
            copyUtf8Bounded(text.data(), text.size(), s->resultText);
        }
        // Frames become seconds at 100 per second, so 250 frames are reported as 2.5.
        writeResultFragment(text.data(), s->framesProduced() / 100.0, out, ResultOutBytes);
        if (result < 0)
            return result;
        // The order of these tests sets the priority: tracked states 2 and 3 answer 1 even on the
        // last call, and the speech end is consulted only when more audio may follow.
        if (d->trackedState() == 2 || d->trackedState() == 3)
            return 1;
        if (last)
            return 3;
        return d->speechEnd() > 0 ? 2 : 3;
    });
}

VOXGRADE_EXPORT int RecogReset(void)
{
    return guarded([&] {
        RecogSession *s = sessionAt(0);
        if (!recog.initialised || !s || !s->bound() || !detectorAt(0))
            return -1;
        s->resetUtterance();
        // The start tree is added after the reset so that the new utterance begins on tree 0.
        // Trees chosen earlier through SetCurrNetTreeID have to be set again after this call if
        // they are wanted.
        s->decoder.addStartTree(0, false);
        ResetVAD(0);
        return 0;
    });
}

// Releases the recognition engine alone; spotting, assessment and the memory pool stay until their
// own calls or Free.
VOXGRADE_EXPORT int RecogFree(void)
{
    return guarded([&] {
        releaseRecogEngine();
        return 0;
    });
}

VOXGRADE_EXPORT int KWSSetParam(int type, char *value)
{
    // The spotting and assessment exports from here on hold no logic of their own: each passes its
    // arguments straight on, and guarded turns an exception into -1.
    return guarded([&] { return kwsSetParam(type, value); });
}

VOXGRADE_EXPORT int KWSInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                               const char *treePath)
{
    return guarded([&] { return kwsInitial(pronDictPath, userDictPath, acousticModelPath, treePath); });
}

VOXGRADE_EXPORT int KWSBuild(int session, char *request)
{
    return guarded([&] { return kwsBuild(session, request); });
}

VOXGRADE_EXPORT int KWSDecode(int session, short *pcm, int samples, bool last, char *out)
{
    return guarded([&] { return kwsDecode(session, pcm, samples, last, out); });
}

VOXGRADE_EXPORT int KWSFree(void)
{
    return guarded([&] { return kwsFree(); });
}

VOXGRADE_EXPORT int AssessSetParam(int session, int id, char *value)
{
    return guarded([&] { return assessSetParam(session, id, value); });
}

VOXGRADE_EXPORT int AssessInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                                  const char *treePath)
{
    return guarded([&] { return assessInitial(pronDictPath, userDictPath, acousticModelPath, treePath); });
}

VOXGRADE_EXPORT int AssessBuild(int session, char *text)
{
    return guarded([&] { return assessBuild(session, text); });
}

VOXGRADE_EXPORT int AssessDecode(int session, short *pcm, int samples, bool last, char *out)
{
    return guarded([&] { return assessDecode(session, pcm, samples, last, out); });
}

VOXGRADE_EXPORT int AssessFree(void)
{
    return guarded([&] { return assessFree(); });
}

// Releases the three engines first and the shared pool after them, so no engine is still loaded
// when the pool's memory goes. RecogInitial also uses this as its cleanup, so it has to work on a
// partly initialised state.
VOXGRADE_EXPORT int Free(void)
{
    return guarded([&] {
        logProgress("begin Free -recognition");
        releaseRecogEngine();
        logProgress("begin Free -kws");
        kwsFree();
        logProgress("begin Free -assess");
        assessFree();
        logProgress("begin Free -memPool");
        poolReleaseAll(globalPool);
        logProgress("end Free success");
        // The statistics are printed before they are reset, since afterwards the counts of this
        // run would be gone.
        printAllocStats();
        resetAllocStats();
        return 0;
    });
}

VOXGRADE_EXPORT int SetLogLevel(int level)
{
    // The level is stored as given, without a range check, and applies to the whole process. At 0
    // the engines' announce lines are not printed.
    logLevel = level;
    return 0;
}
