#include "RecogEngine.h"

#include "Log.h"
#include "TextUtil.h"

#include <cstdio>

namespace voxgrade {

RecogEngine recog;

Detector *detectorAt(int vadId)
{
    if (!recog.detectors || vadId < 0 || vadId >= DetectorCount)
        return nullptr;
    return &(*recog.detectors)[size_t(vadId)];
}

int engineVersionNumber()
{
    char fields[16][FieldBytes];
    const int n = splitFields("3.14.0", ".", fields, 16);
    if (n != 3)
        return EngineVersion[0] * 10000 + EngineVersion[1] * 100 + EngineVersion[2];
    return std::atoi(fields[0]) * 10000 + std::atoi(fields[1]) * 100 + std::atoi(fields[2]);
}

void releaseRecogEngine()
{
    recog.detectors.reset();
    recog.phones.clear();
    recog.initialised = false;
}

namespace {

// Opens a model address for a reader; logs the reader's "can't open" line when it fails.
bool modelReadable(const char *what, const char *address)
{
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!openPackSection(address, &f, &offset, &length)) {
        logMessage(joinBlank(std::string(what) + " can't open", address ? address : ""), Serious);
        return false;
    }
    std::fclose(f);
    return true;
}

} // namespace

int initRecogEngine(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                    const char *treePath)
{
    logProgress(joinBlank("recognition engine version", numberText(engineVersionNumber()),
                          "data date:", numberText(sectionDataDate(pronDictPath))));
    if (recog.initialised) {
        logProgress("already initialed");
        return -1;
    }
    (void)userDictPath;
    // The dictionary, tree and acoustic model readers are not in this build: a pack whose
    // sections open is still refused, and the engine stays unloaded.
    if (modelReadable("PRONDICT::Read", pronDictPath) && modelReadable("HMMMap::Read", acousticModelPath)
        && modelReadable("HMMMap::Read", treePath))
        logMessage("HMMMap::Read acoustic model kind not supported", Serious);
    releaseRecogEngine();
    logProgress("initial failed");
    return -1;
}

} // namespace voxgrade
