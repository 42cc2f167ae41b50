// Back-off n-gram language model of one pack section in the FSN2 layout, with its word texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voxgrade {

struct LmState {
    int context = 0; // entry of the order-`order` table holding the history
    int order = 0;   // history length, 0 ... N-1
    int counter = 0;
};

class LM {
public:
    // A score that no word of the model gives: a word id outside the vocabulary.
    static constexpr int Invalid = -1000000000;

    // Loads the FSN2 section at path; false (cleared, with a logged reason) for a section that
    // cannot be opened, bad magic, short tables, ranges or ids out of bounds, a bad factor or no "#".
    bool Read(const char *path);
    void clear();

    // Log score of word after the context, scaled by factor(); advances the context.
    int score(int word, LmState &state) const;
    // An empty context that has seen the sentence start.
    void start(LmState &state) const;

    int order() const { return m_order; }
    int vocabulary() const { return int(m_unigrams.size()); }
    float factor() const { return m_factor; }
    int sentenceStart() const { return vocabulary() - 2; }
    int sentenceEnd() const { return vocabulary() - 1; }
    // The text of a word id, empty for id 0 and ids beyond the dictionary.
    const std::string &word(int id) const;

private:
    struct Unigram {
        float logValue, backoff;
        uint32_t end;
    };
    struct Middle {
        int32_t word;
        int16_t logValue, backoff;
        uint32_t end;
        int32_t backoffContext;
    };
    struct Highest {
        uint32_t word;
        int32_t backoffContext;
    };
    // Children of entry `context` of order `order` (1 = unigrams) in the next order's table.
    void childRange(int order, int context, uint32_t *from, uint32_t *to) const;
    int findChild(int order, int context, int word) const;

    int m_order = 0;
    float m_factor = 0;
    float m_scoreScale = 0; // 2.9933603 / factor
    std::vector<Unigram> m_unigrams;
    std::vector<std::vector<Middle>> m_middles; // index k - 2 holds order k
    std::vector<Highest> m_highest;
    std::vector<int16_t> m_highestLog;
    std::vector<std::string> m_words;
};

} // namespace voxgrade
