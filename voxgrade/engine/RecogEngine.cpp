/*
 * Holds the one process-wide recognition engine and runs its life cycle. initRecogEngine reads the
 * dictionaries and the acoustic model, binds the network to them and then creates the session and
 * detector tables; releaseRecogEngine takes all of it down again. The tables are reached by id
 * through sessionAt and detectorAt, which answer null while a table is absent.
 */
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
    // 3.14.0 gives 3 * 10000 + 14 * 100 + 0 = 31400. Numbers compare in version order as long as
    // the last two fields stay below 100.
    char fields[16][FieldBytes];
    const int n = splitFields("3.14.0", ".", fields, 16);
    if (n != 3)
        return EngineVersion[0] * 10000 + EngineVersion[1] * 100 + EngineVersion[2];
    return std::atoi(fields[0]) * 10000 + std::atoi(fields[1]) * 100 + std::atoi(fields[2]);
}

RecogSession *sessionAt(int decoderId)
{
    if (!recog.sessions || decoderId < 0 || decoderId >= SessionCount)
        return nullptr;
    return &(*recog.sessions)[size_t(decoderId)];
}

void restartSearches()
{
    for (int id = 0; id < SessionCount; ++id)
        if (RecogSession *s = sessionAt(id)) {
            s->decoder.reset();
            s->finished = false;
            s->ready = true;
        }
}

void releaseRecogEngine()
{
    // Sessions walk the network, the network holds the map's HMM definitions: release in order.
    recog.sessions.reset();
    recog.detectors.reset();
    recog.net.release();
    recog.prondict.clear();
    recog.user.clear();
    recog.hmm.clear();
    recog.initialised = false;
}

int initRecogEngine(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                    const char *treePath)
{
    logProgress(joinBlank("recognition engine version", numberText(engineVersionNumber()),
                          " data date:", numberText(sectionDataDate(pronDictPath))));
    // Loaded data is left untouched here; loading other files needs releaseRecogEngine first.
    if (recog.initialised) {
        logProgress("already initialed");
        return -1;
    }
    // The order counts: the acoustic model is read against the phones of the dictionary just
    // loaded. A failure stops the chain, and the release clears whatever was already read.
    if (!recog.prondict.Read(pronDictPath) || !recog.user.Read(userDictPath)
        || !recog.hmm.Read(acousticModelPath, treePath, recog.prondict.phones(), 0)) {
        releaseRecogEngine();
        logProgress("initial failed");
        return -1;
    }
    recog.net.bind(&recog.hmm, &recog.prondict, &recog.user);
    recog.sessions = std::make_unique<std::array<RecogSession, SessionCount>>();
    // A table made earlier by InitialVAD is replaced: its settings go with it.
    recog.detectors = std::make_unique<std::array<Detector, DetectorCount>>();
    recog.initialised = true;
    logProgress("initial success");
    return 0;
}

} // namespace voxgrade
