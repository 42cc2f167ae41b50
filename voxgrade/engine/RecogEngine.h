// The process-wide recognition engine behind the exports.
#pragma once

#include "Detector.h"
#include "PackReader.h"

#include <array>
#include <memory>

namespace voxgrade {

constexpr int SessionCount = 2;
constexpr int DetectorCount = 2;
constexpr int MaxTreeId = 199;

struct RecogEngine {
    bool initialised = false;
    int adultModel = 0;
    std::unique_ptr<std::array<Detector, DetectorCount>> detectors;
    PhoneTable phones;
};

extern RecogEngine recog;

// The detector of id, or null when the table does not exist or the id is outside it.
Detector *detectorAt(int vadId);
void releaseRecogEngine();
int initRecogEngine(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                    const char *treePath);

constexpr int EngineVersion[3] = {3, 14, 0};
int engineVersionNumber();

} // namespace voxgrade
