// The library's only boundary: 29 plain C functions over the process-wide engine state.
#include "voxgrade.h"

#include "Log.h"
#include "MemPool.h"
#include "RecogEngine.h"
#include "ResultText.h"
#include "voxgrade/PackLayout.h"

#include <cmath>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace voxgrade;

#define VOXGRADE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A seconds text of RecogSetParam; false for text that is not a finite number.
bool secondsValue(const char *text, float *seconds)
{
    if (!text)
        return false;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || !std::isfinite(v))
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
        if (!recog.initialised || treeId < -1 || treeId > MaxTreeId)
            return -1;
        logProgress("begin BuildNet");
        FILE *f = nullptr;
        long offset = 0, length = 0;
        if (!openPackSection(grammarPath, &f, &offset, &length))
            logMessage(std::string("NET::BuildNet: can't open ") + (grammarPath ? grammarPath : ""), Serious);
        else {
            std::fclose(f);
            // Grammar networks are not built by this version of the engine.
            logMessage("NET::BuildNet: grammar networks not supported", Serious);
        }
        releaseRecogEngine();
        logProgress("end BuildNet,failed");
        return -1;
    });
}

VOXGRADE_EXPORT int ReadLM(const char *lmPath, const char *slotName, bool build)
{
    return guarded([&] {
        (void)build;
        if (!recog.initialised)
            return -1;
        logProgress("begin ReadLM");
        const bool ok = readLmSlot(lmPath, slotName);
        logProgress("end readLM");
        return ok ? 0 : -1;
    });
}

VOXGRADE_EXPORT int InitialDecoder(int decoderId, int vadId, int maxActive, double beam)
{
    (void)decoderId;
    (void)vadId;
    (void)maxActive;
    (void)beam;
    return -1;
}

VOXGRADE_EXPORT int ResetDecoder(int decoderId)
{
    (void)decoderId;
    return -1;
}

VOXGRADE_EXPORT int SetCurrNetTreeID(int decoderId, int treeId, int keep)
{
    (void)decoderId;
    (void)treeId;
    (void)keep;
    return -1;
}

VOXGRADE_EXPORT int InitialVAD(int vadId, float totalLimit, float speechLimit, float endSilence)
{
    return guarded([&] {
        if (vadId < 0 || vadId >= DetectorCount || std::isnan(totalLimit) || std::isnan(speechLimit)
            || std::isnan(endSilence))
            return -1;
        if (!recog.detectors)
            recog.detectors = std::make_unique<std::array<Detector, DetectorCount>>();
        detectorAt(vadId)->setDurations(totalLimit, speechLimit, endSilence);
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

VOXGRADE_EXPORT int RecogInitial(char *packPath)
{
    return guarded([&] {
        // A failed load releases recognition only: spotting, assessment and the pool live on.
        if (!packPath) {
            releaseRecogEngine();
            return -1;
        }
        const std::string pack = std::string(packPath) + ":";
        const std::string acoustic =
            pack + pack::AcousticSection + (recog.adultModel ? pack::AdultSuffix : "");
        std::printf("%s\n", acoustic.c_str());
        std::fflush(stdout);
        if (Initial((pack + pack::PronDictSection).c_str(), (pack + pack::UserDictSection).c_str(), acoustic.c_str(),
                    (pack + pack::TreeSection).c_str())
            != 0) {
            releaseRecogEngine();
            return -1;
        }
        logProgress("begin ReadLM");
        const bool lm = readLmSlot((pack + pack::LmSection).c_str(), NgramSlot);
        logProgress("end readLM");
        if (!lm) {
            std::printf("ReadLM Fail\n");
            std::fflush(stdout);
            releaseRecogEngine();
            return -1;
        }
        // BuildNet fails in this version of the engine and releases it.
        return BuildNet(-1, (pack + pack::GrammarSection).c_str());
    });
}

VOXGRADE_EXPORT int RecogSetParam(int type, char *value)
{
    return guarded([&] {
        if (type < 0 || type > 2 || !value)
            return -1;
        if (type == 2) {
            char *end = nullptr;
            const long v = std::strtol(value, &end, 10);
            if (end == value)
                return -1;
            recog.adultModel = v != 0 ? 1 : 0;
            return 0;
        }
        float seconds = 0;
        Detector *d = detectorAt(0);
        if (!recog.initialised || !d || !secondsValue(value, &seconds))
            return -1;
        // Detector 0's durations; the search parameter of type 1 waits for the decoder.
        d->setParam(type == 0 ? 5 : 4, seconds);
        return 0;
    });
}

VOXGRADE_EXPORT int RecogDecode(short *pcm, int samples, bool last, char *out)
{
    return guarded([&] {
        (void)pcm;
        (void)samples;
        (void)last;
        (void)out;
        if (!recog.initialised)
            return -1;
        return -1;
    });
}

VOXGRADE_EXPORT int RecogReset(void)
{
    return recog.initialised ? 0 : -1;
}

VOXGRADE_EXPORT int RecogFree(void)
{
    return guarded([&] {
        releaseRecogEngine();
        return 0;
    });
}

// Keyword spotting and assessment are not in this build: every call fails.
VOXGRADE_EXPORT int KWSSetParam(int, char *) { return -1; }
VOXGRADE_EXPORT int KWSInitial(const char *, const char *, const char *, const char *) { return -1; }
VOXGRADE_EXPORT int KWSBuild(int, char *) { return -1; }
VOXGRADE_EXPORT int KWSDecode(int, short *, int, bool, char *) { return -1; }
VOXGRADE_EXPORT int KWSFree(void) { return -1; }
VOXGRADE_EXPORT int AssessSetParam(int, int, char *) { return -1; }
VOXGRADE_EXPORT int AssessInitial(const char *, const char *, const char *, const char *) { return -1; }
VOXGRADE_EXPORT int AssessBuild(int, char *) { return -1; }
VOXGRADE_EXPORT int AssessDecode(int, short *, int, bool, char *) { return -1; }
VOXGRADE_EXPORT int AssessFree(void) { return -1; }

VOXGRADE_EXPORT int Free(void)
{
    return guarded([&] {
        logProgress("begin Free -recognition");
        releaseRecogEngine();
        logProgress("begin Free -kws");
        logProgress("begin Free -assess");
        logProgress("begin Free -memPool");
        poolReleaseAll(globalPool);
        logProgress("end Free success");
        printAllocStats();
        resetAllocStats();
        return 0;
    });
}

VOXGRADE_EXPORT int SetLogLevel(int level)
{
    logLevel = level;
    return 0;
}
