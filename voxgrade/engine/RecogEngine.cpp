#include "RecogEngine.h"

#include "Log.h"
#include "TextUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    recog.prondict.clear();
    recog.user.clear();
    recog.hmm.clear();
    recog.lmSlots.clear();
    recog.initialised = false;
}

int initRecogEngine(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                    const char *treePath)
{
    logProgress(joinBlank("recognition engine version", numberText(engineVersionNumber()),
                          "data date:", numberText(sectionDataDate(pronDictPath))));
    if (recog.initialised) {
        logProgress("already initialed");
        return -1;
    }
    if (!recog.prondict.Read(pronDictPath) || !recog.user.Read(userDictPath)
        || !recog.hmm.Read(acousticModelPath, treePath, recog.prondict.phones(), 0)) {
        releaseRecogEngine();
        logProgress("initial failed");
        return -1;
    }
    // A table made earlier by InitialVAD is replaced: its settings go with it.
    recog.detectors = std::make_unique<std::array<Detector, DetectorCount>>();
    recog.initialised = true;
    logProgress("initial success");
    return 0;
}

bool readLmSlot(const char *lmPath, const char *slotName)
{
    if (!slotName || !*slotName || std::strlen(slotName) > MaxSlotNameChars)
        return false;
    auto lm = std::make_unique<LM>();
    if (!lm->Read(lmPath))
        return false;
    for (auto &slot : recog.lmSlots)
        if (slot.first == slotName) {
            slot.second = std::move(lm);
            return true;
        }
    if (recog.lmSlots.size() >= size_t(MaxLmSlots)) {
        logMessage(std::string("ReadLM: no free language model slot for ") + slotName, Serious);
        return false;
    }
    recog.lmSlots.emplace_back(slotName, std::move(lm));
    return true;
}

} // namespace voxgrade
