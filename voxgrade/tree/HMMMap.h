// Phone contexts to acoustic outputs: a decision tree in Kaldi's binary ContextDependency form or
// the engine's compact question tables, with the HMM definitions built on top and cached.
#pragma once

#include "AcousticNet.h"
#include "MemPool.h"
#include "PackReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace voxgrade {

// Kaldi event maps: an event is a list of (key, value) pairs sorted by key. Kaldi's Copy is left
// out: a loaded tree is only looked up here, never copied or rewritten.
using Event = std::vector<std::pair<int32_t, int32_t>>;

class EventMap {
public:
    virtual ~EventMap() = default;
    virtual bool Map(const Event &event, int32_t *answer) const = 0;
    // Largest answer of any leaf, for checks at load.
    virtual int32_t MaxAnswer() const = 0;
};

class ConstantEventMap : public EventMap {
public:
    explicit ConstantEventMap(int32_t answer) : m_answer(answer) {}
    bool Map(const Event &, int32_t *answer) const override;
    int32_t MaxAnswer() const override { return m_answer; }

private:
    int32_t m_answer;
};

class TableEventMap : public EventMap {
public:
    TableEventMap(int32_t key, std::vector<std::unique_ptr<EventMap>> table) : m_key(key), m_table(std::move(table)) {}
    bool Map(const Event &event, int32_t *answer) const override;
    int32_t MaxAnswer() const override;

private:
    int32_t m_key;
    std::vector<std::unique_ptr<EventMap>> m_table;
};

class SplitEventMap : public EventMap {
public:
    SplitEventMap(int32_t key, std::vector<int32_t> yesSet, std::unique_ptr<EventMap> yes, std::unique_ptr<EventMap> no);
    bool Map(const Event &event, int32_t *answer) const override;
    int32_t MaxAnswer() const override;

private:
    int32_t m_key;
    std::vector<int32_t> m_yesSet;
    std::unique_ptr<EventMap> m_yes, m_no;
};

// The state definitions a phone instance points to: a pdf per state (and the end id when the
// topology asks for it) and the triphone it was made for.
struct HmmDef {
    int16_t pdf[4] = {};
    uint8_t lastState = 0;
    uint8_t left = 0, centre = 0, right = 0;
};

// Definitions are counted allocations, released through the counters.
struct HmmDefRelease {
    void operator()(HmmDef *def) const { countedFree(def); }
};
using HmmDefPtr = std::unique_ptr<HmmDef, HmmDefRelease>;

class HMMMap {
public:
    // Loads the acoustic model at amPath (frame skip of the caller) and the map at mapPath over
    // the dictionary's phones. False with a "SERIOUS" line when either cannot be used.
    bool Read(const char *amPath, const char *mapPath, const PhoneTable &phones, int frameSkip);
    void clear();

    // The pdf of state of centre between left and right; -1 when the map gives none.
    int pdfOf(int left, int centre, int right, int state) const;
    // The cached or new definition of a triphone; null when a context is the boundary phone
    // (packed then holds the id the network resolves later) or the map gives no pdf.
    const HmmDef *hmmFor(int left, int centre, int right, int mode, uint32_t *packed);

    const AcousticNet *model() const { return m_net.get(); }
    const ModelInfo &modelInfo() const { return m_info; }
    int statesPerPhone() const { return m_statesPerPhone; }
    int endMode() const { return m_endMode; }
    int blankIndex() const { return m_blank; }
    bool hasTree() const { return m_tree != nullptr; }
    int definitions() const;

private:
    // The acoustic model at amPath and the topology values it gives (states per phone, end mode,
    // blank output); false with the model left out when it cannot be used.
    bool loadAcousticModelSlot(const char *amPath, int frameSkip);
    bool readSections(const char *amPath, const char *mapPath, const PhoneTable &phones, int frameSkip);
    bool readTree(FILE *file, long offset, long length);
    bool readQuestions(FILE *file, long offset, long length);
    int questionPdf(int left, int centre, int right, int state) const;
    // The cached or new definition of a triphone whose contexts are phones; null without a pdf.
    const HmmDef *definitionFor(int left, int centre, int right, int states, bool endEntry);

    std::unique_ptr<AcousticNet> m_net;
    ModelInfo m_info;
    int m_outputs = 0;
    int m_phoneCount = 0;
    int m_silence = 0;
    int m_boundary = 0;
    int m_statesPerPhone = 3;
    int m_endMode = 0;
    int m_blank = -1;
    int m_contextWidth = 0, m_centralPosition = 0;
    int16_t m_endId = 0;
    int16_t m_silenceOutputs[3] = {};
    std::unique_ptr<EventMap> m_tree;

    std::vector<int32_t> m_questionStart;
    std::vector<uint8_t> m_questionContext;
    std::vector<uint8_t> m_sets;
    std::vector<int32_t> m_roots;
    std::vector<int16_t> m_nodes; // question, no, yes per node

    std::map<int, std::vector<HmmDefPtr>> m_cache;
    std::unordered_map<uint64_t, const HmmDef *> m_triphones; // hmmFor's answers by context
    HmmDefPtr m_silenceDef;
};

} // namespace voxgrade
