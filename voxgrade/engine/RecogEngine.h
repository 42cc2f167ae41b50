// The process-wide recognition engine behind the exports.
#pragma once

#include "Detector.h"
#include "Dictionaries.h"
#include "HMMMap.h"
#include "LM.h"
#include "NET.h"
#include "PackReader.h"
#include "RecogSession.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace voxgrade {

constexpr int SessionCount = 2;
constexpr int DetectorCount = 2;
constexpr int MaxTreeId = 199;
constexpr int MaxLmSlots = 100;
constexpr size_t MaxSlotNameChars = 255;
constexpr const char *NgramSlot = "$ngram_LM_LOOP_CORE";

struct RecogEngine {
    bool initialised = false;
    int adultModel = 0;
    std::unique_ptr<std::array<Detector, DetectorCount>> detectors;
    PRONDICT prondict;
    USER user;
    HMMMap hmm;
    NET net;
    std::unique_ptr<std::array<RecogSession, SessionCount>> sessions;
};

extern RecogEngine recog;

// The detector of id, or null when the table does not exist or the id is outside it.
Detector *detectorAt(int vadId);
void releaseRecogEngine();
int initRecogEngine(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                    const char *treePath);
// The session of id, or null when the table does not exist or the id is outside it.
RecogSession *sessionAt(int decoderId);
// Every bound session's search starts again: the network it walked has changed.
void restartSearches();

constexpr int EngineVersion[3] = {3, 14, 0};
int engineVersionNumber();

} // namespace voxgrade
