// The grammar network: word classes (slots) as pronunciation prefix trees, grams as tries of slot
// tokens grouped into numbered net trees, and the slot links that carry the cross-word HMMs.
#pragma once

#include "Dictionaries.h"
#include "HMMMap.h"
#include "LM.h"
#include "SlotTree.h"

#include <memory>
#include <string>
#include <vector>

namespace voxgrade {

constexpr int NetTreeCount = 200;
constexpr int NetLmSlots = 100;
constexpr int ArenaBlockBytes = 10240;
constexpr int MaxPortionTokens = 100;
constexpr int MaxGramTokens = 500;
constexpr int MaxJumps = 200;
constexpr int MaxPairsPerWordEnd = 2000;
// Grams one gram line may expand to through portions and optional tokens; the expansion grows
// as a product, so a line past this is refused rather than left to exhaust memory.
constexpr int MaxGramVariants = 4096;
// Phrases one portion expression may expand to, bounded for the same reason.
constexpr int MaxPortionPhrases = 4096;

// Unit keys of a pronunciation: an HMM definition's address, or a triphone whose neighbour is the
// word boundary, packed as (left << 24) | (centre << 16) | (right << 8) and tagged in bit 0.
inline bool isPackedKey(uintptr_t key) { return key & 1u; }
inline uintptr_t packedKey(uint32_t packed) { return uintptr_t(packed) | 1u; }
inline const HmmDef *keyDef(uintptr_t key) { return isPackedKey(key) ? nullptr : reinterpret_cast<const HmmDef *>(key); }

struct NetPortion {
    std::string name;
    std::vector<const char *> alternatives;
};

struct NetSlot {
    std::string name; // without "_LOOP"
    SlotTree tree;
    int refs = 0;
    LM *lm = nullptr; // an LM slot's model, owned by the network's LM slots
    const char *firstPhrase = nullptr, *lastPhrase = nullptr;
    int textLength = 0;
    bool core() const { return tree.core; }
    bool garbage() const { return tree.garbage; }
    bool weighted() const { return tree.weighted; }
};

// One word-end/word-start HMM pair of a link; either HMM is null where its side has no phone.
struct LinkPair {
    const HmmDef *tail = nullptr;
    const HmmDef *head = nullptr;
    int16_t branch = -1; // head array index of the target slot's branch; -1 at the grammar's end
    // The look-ahead of that branch's first node in a language-model slot, kept beside the pair
    // for the search, which reads it for every pair it passes; 255 elsewhere.
    int16_t lookahead = 255;
};

// A run of pairs sharing one HMM: the tail HMM of a tail group, the head HMM of a head group.
struct LinkGroup {
    int node = 0;            // its grammar position, from the network's node counter
    int16_t lookahead = 255; // head groups into a language-model slot: the best of their branches
    const HmmDef *hmm = nullptr;
    int16_t first = 0; // a tail group's first head group; a head group's first pair
    // A head group into a language-model slot with a branch whose first node carries a word or
    // has no phone: its look-ahead does not bound that branch's language-model score.
    bool wordHeads = false;
};

// The pairs of one word end, ordered by tail HMM and then head HMM, with their groups: each
// tail group owns the head groups up to the next one's first, each head group the pairs.
struct ConnectionRecord {
    std::vector<LinkPair> pairs;
    std::vector<LinkGroup> tails, heads;
    int headEnd(size_t tail) const { return tail + 1 < tails.size() ? tails[tail + 1].first : int(heads.size()); }
    int pairEnd(size_t head) const { return head + 1 < heads.size() ? heads[head + 1].first : int(pairs.size()); }
};

struct SlotLink {
    NetSlot *from = nullptr; // none: the start of the grammar
    NetSlot *to = nullptr;   // none: the end of the grammar
    // One record per word end (exit index) of from, one when from is none.
    std::vector<ConnectionRecord> ends;
};

struct GramToken {
    SlotLink *endLink = nullptr;
    int gramId = -1;
    std::string slotName;
    std::vector<int> jumpTargets;
    int tag = -2;
    bool offTrunk = false;
};

struct GramNode {
    GramNode *child = nullptr, *next = nullptr;
    SlotLink *link = nullptr; // from the previous token's slot to this one's
    NetSlot *slot = nullptr;
    GramToken token;
    std::vector<GramNode *> jumpNodes;
    std::vector<SlotLink *> jumpLinks;
    int tree = 0;
};

GramToken parseGramToken(const std::string &token);

class NET {
public:
    NET();
    ~NET();
    NET(const NET &) = delete;
    NET &operator=(const NET &) = delete;

    void bind(HMMMap *hmm, const PRONDICT *pronDict, USER *user);
    // Trees built, or -1 when the section cannot be opened.
    int BuildNet(int treeId, const char *address);
    int parseGrammar(int treeId, const char *text);
    int ReadLM(const char *address, const char *slotName);
    bool buildLmSlot(int index);
    // mode 0: phrase is a text; mode 1: a word index of the LM slot being built.
    bool ParsePronPhrase(const char *phrase, PronEntry *entries, int *count, int mode);
    void release();
    void reinit();

    // The root of net tree id (its children are the grams' first tokens); null outside 0 ... 199.
    const GramNode *treeRoot(int id) const;
    NetSlot *findSlot(const std::string &name) const;
    int slotCount() const { return int(m_slots.size()); }
    int linkCount() const { return int(m_links.size()); }
    int nodeCount() const { return m_nodeCounter; }
    int lmSlotCount() const { return m_lmCount; }
    HMMMap *hmm() const { return m_hmm; }
    int silencePhone() const;
    const HmmDef *silenceDef() const;
    // The HMM of a unit key with the boundary contexts filled in (0 keeps the packed one).
    const HmmDef *resolve(uintptr_t key, int left, int right) const;

private:
    struct LmSlot {
        std::string name;
        std::unique_ptr<LM> lm;
    };
    // Arena blocks come from the counted heap like every other allocation of the engine.
    struct ArenaBlockFree {
        void operator()(char *block) const;
    };

    const char *storeText(const char *text);
    bool readDefinitions(const char **cursor);
    void readOnePort(std::vector<NetPortion> &list, const std::string &name, const char **cursor);
    void buildOneSlot(const std::string &rawName, const char *rest, const char **cursor);
    std::vector<std::string> readAlternatives(const char *first, const char **cursor, bool slot);
    void addPhrase(NetSlot &slot, const char *text);
    void parsePortion(const char *expression, NetSlot &slot);
    bool finishSlot(NetSlot &slot);
    void freeSlot(NetSlot &slot);
    int addGramLine(const std::string &gram, int tree, int gramId);
    bool addGram(int tree, int gramId, const std::vector<std::string> &tokens);
    SlotLink *findOrMakeSlotLink(NetSlot *from, NetSlot *to);
    bool buildLink(SlotLink &link);
    ConnectionRecord groupPairs(const SlotLink &link, std::vector<LinkPair> pairs);
    void rebuildLinksOf(NetSlot *slot);
    void freeTrie(GramNode *node);
    const NetPortion *findPortion(const std::vector<NetPortion> &list, const std::string &name) const;
    int lmSlotIndex(const std::string &name) const;

    HMMMap *m_hmm = nullptr;
    const PRONDICT *m_pronDict = nullptr;
    USER *m_user = nullptr;
    std::vector<NetPortion> m_slotPortions, m_gramPortions;
    std::vector<std::unique_ptr<NetSlot>> m_slots;
    std::vector<std::unique_ptr<SlotLink>> m_links;
    std::vector<std::unique_ptr<char, ArenaBlockFree>> m_arena;
    int m_arenaUsed = ArenaBlockBytes;
    GramNode m_trees[NetTreeCount];
    LmSlot m_lmSlots[NetLmSlots];
    int m_lmCount = 0;
    int m_nodeCounter = 0;
    const LM *m_buildingLm = nullptr; // the model whose words mode 1 reads
};

} // namespace voxgrade
