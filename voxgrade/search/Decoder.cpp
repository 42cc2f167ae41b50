#include "Decoder.h"

#include "ChildKeyTable.h"
#include "MemPool.h"
#include "TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <optional>

namespace voxgrade {

namespace {

constexpr int InstanceBeam = 9000;
constexpr int GlobalFloor = 12000;
constexpr int NodeListSize = 5;
constexpr int BinCount = 20;
constexpr int LinkBatch = 4096, InstanceBatch = 1024; // elements per block of the decoder's pool
constexpr int NodeEntryMargin = 4000;
constexpr int NodeKeepMargin = 6000;
constexpr int HistoryMinimum = 10;
constexpr size_t PartialTextBytes = 6144;
constexpr size_t ResultTextBytes = 42948; // a result's text, its terminator included
constexpr double lmWeight = -12.0;
const char *const FullWidthComma = "\xA3\xAC";

enum Param {
    WordPenalty = 0, PhonePenalty = 1, MaxWordEndNew = 2, MaxWordEndOld = 3, MaxPhoneEndNew = 4, MaxPhoneEndOld = 5,
    EntryScore = 12, WeightSlotBonus = 13, LookaheadMargin = 14, LookaheadMarginWide = 15, ExitDropLimit = 16,
    LookaheadGroupsOff = 10, BinOffset = 17, BinSpread = 18, StableLimit = 19
};

// Defaults by index for a model without and with the ctc flag.
constexpr int Defaults[2][Decoder::ParamCount] = {
    {-600, 150, 20, 30, 16, 20, 0, 0, 0, 0, 0, 0, -500, 500, 500, 650, 100000000, 5000, 5000, 500},
    {-100, 0, 20, 30, 16, 20, 0, 0, 0, 0, 0, 0, -500, 500, 500, 650, 100000000, 1000, 1000, 500},
};

// The reference numbers of an assessment label: n after "__", m after "^^"; -1 when absent.
void referenceNumbers(const char *label, int *n, int *m)
{
    *n = *m = -1;
    auto number = [&](const char *mark, int *out) {
        const char *p = label ? std::strstr(label, mark) : nullptr;
        if (p && std::isdigit((unsigned char)p[2]))
            *out = int(std::strtol(p + 2, nullptr, 10) & 0x7fffffff);
    };
    number("__", n);
    number("^^", m);
}

bool isSilenceWord(const std::string &label)
{
    return label == "sil" || label.compare(0, 4, "sil:") == 0;
}

} // namespace

// One link of a path's back-pointer chain, made where the path entered an instance from its
// parent and describing the parent's part of the path; shared by the tokens and links that descend
// from it through a reference count, and returned to the decoder's pool when the last goes.
struct Decoder::Link {
    Link *prev;       // the path before the parent
    int32_t refCount; // its low half reads -100 in a free element of the pool
    bool core, garbage, wordStart;
    const char *label;
    PoolKind *owner;
    int tree, score, endFrame, lmScore, phone;
};

namespace {

template <typename L>
void holdLink(L *link)
{
    if (link)
        ++link->refCount;
}

// Freeing walks back along the chain while no one else holds the links.
template <typename L>
void dropLink(L *link)
{
    while (link && --link->refCount == 0) {
        L *prev = link->prev;
        poolFree(*link->owner, link);
        link = prev;
    }
}

} // namespace

struct Decoder::Token {
    Token() = default;
    Token(const Token &o) : score(o.score), silenceFlag(o.silenceFlag), entry(o.entry), trace(o.trace)
    {
        holdLink(trace);
    }
    Token(Token &&o) noexcept : score(o.score), silenceFlag(o.silenceFlag), entry(o.entry), trace(o.trace)
    {
        o.trace = nullptr;
    }
    Token &operator=(Token o) noexcept
    {
        score = o.score;
        silenceFlag = o.silenceFlag;
        entry = o.entry;
        std::swap(trace, o.trace);
        return *this;
    }
    ~Token() { dropLink(trace); }
    int score = NoScore;
    int8_t silenceFlag = -1;
    bool entry = false;
    Link *trace = nullptr;
    bool valid() const { return score > NoScore; }
};

// The built children of an instance with many, for the check that a child exists already. A
// child that goes leaves its entry behind: the entry holds the child's serial, which its instance
// loses when freed, so the churn of the children erases nothing; a key made again takes its old
// entry. A frame's pending children are not entered: most go in its prune.
struct KidEntry {
    const unsigned long long *serialAt; // the child's own serial
    unsigned long long serial;
};
using ChildKeySet = ChildKeyTable<KidEntry>;
constexpr int ChildKeySetFrom = 32; // fewer children are compared one by one

// Enters a child's key with its serial, over an entry of the key made before; false when the
// table cannot grow.
bool enterKey(ChildKeySet &set, const ChildKey &key, const unsigned long long *serialAt)
{
    const KidEntry entry{serialAt, *serialAt};
    KidEntry *e = set.insert(key, entry);
    if (e)
        *e = entry;
    return e != nullptr;
}

// At most five instances per grammar position, best first, by their places in the prune's items.
struct Decoder::TopList {
    int32_t e[NodeListSize];
    int n;
    int frame; // the frame whose prune filled it; older entries mean nothing
};

struct Decoder::Positions {
    // Kept for the utterance: a position's list is emptied when a later frame first meets it.
    // The lists stay where they are made; the table finds them by position.
    std::deque<TopList> lists;
    ChildKeyTable<TopList *> byPosition;
    void clear()
    {
        byPosition.clear();
        lists.clear();
    }
    // The position's list, made when new; null when the table cannot grow.
    TopList *at(const GramNode *gram, const TreeNode *node, int frame)
    {
        const ChildKey key{gram, node, nullptr, 0};
        if (TopList **found = byPosition.find(key))
            return *found;
        lists.push_back({{}, 0, frame});
        TopList **made = byPosition.insert(key, &lists.back());
        if (!made) {
            lists.pop_back();
            return nullptr;
        }
        return *made;
    }
};

// An element of the decoder's pool: the first fields keep their places, states at byte 28 being
// 0 only in a free element.
struct Decoder::HmmInstance {
    HmmInstance *parent = nullptr;
    const HmmDef *def = nullptr;
    const GramNode *gram = nullptr;
    int32_t best = NoScore;
    int32_t states = 0;
    HmmInstance *prev = nullptr, *next = nullptr; // the active list
    // What the prune reads of every instance sits next to the list links: most instances a frame
    // makes are pruned in it.
    TreeNode *node = nullptr;
    TopList *position = nullptr; // its grammar position's top list, once looked up
    bool tail = false;
    bool phonelessEnd = false; // the word ends here with a tail unit that has no phone
    bool wordStart = false;    // the first phone of a word: made at the grammar start or after a word end
    Token tok[5];
    Token prevExit;
    int prevBeforeExit = NoScore; // the state before the exit, at the previous frame
    int prevBest = NoScore;       // the best state score at the previous frame
    int exitIndex = -1;           // the word-end record when this instance ends a word
    // Children are siblings of one list; firstChild is the one next to its parent in the active list.
    HmmInstance *firstChild = nullptr, *kidsHead = nullptr, *prevKid = nullptr, *nextKid = nullptr;
    ChildKeySet *kidKeys = nullptr; // made once built children reach ChildKeySetFrom
    Pending *pendingKids = nullptr; // this frame's children not yet built, newest first
    int32_t children = 0;           // pending ones included
    int32_t pendingCount = 0;       // this frame's; found by key from ChildKeySetFrom on
    int penaltyAdjust = 0;          // task mode: garbage and tag words enter dearer
    const char *label = nullptr;
    const char *refLabel = nullptr; // the nearest word label on the path that is not silence
    uintptr_t word = 0;
    int wordId = 0;
    int entryBonus = 0;
    LmState lm;
    const LM *lmModel = nullptr; // the model lm belongs to
    unsigned long long serial = 0;

    // The key under its parent.
    ChildKey key() const { return {gram, node, def, word}; }
    bool hasTokens() const
    {
        for (int i = 0; i < states; ++i)
            if (tok[i].valid())
                return true;
        return false;
    }
    const Token &exit() const { return tok[states - 1]; }
};

// A child of this frame's expansion as the prune needs it, and what building it takes.
struct Decoder::Pending {
    HmmInstance *parent;
    const GramNode *gram;
    TreeNode *node, *wordNode;
    const HmmDef *def;
    uintptr_t word;
    bool tail, crossWord;
    int8_t silenceFlag; // of the entry token
    int32_t best;       // the entry token's score
    unsigned long long serial;
    TopList *position;
    Pending *nextKid;  // the parent's pending children
    Pending *nextHead; // the firsts at the list's head
    HmmInstance *built;
    ChildKey key() const { return {gram, node, def, word}; }
};

// The pending children of the parent being expanded, by key, once it has many: a parent's children
// of a frame all come from its one expansion in it. A slot belongs to the expansion its stamp names,
// so the next one starts with none without a write, in the same slots.
class Decoder::PendingKeys {
public:
    bool contains(const HmmInstance *parent, const ChildKey &key) const
    {
        if (m_slots.empty())
            return false;
        const uint32_t h = hashOf(parent, key);
        const size_t mask = m_slots.size() - 1;
        size_t i = h & mask;
        for (; m_slots[i].stamp == m_stamp; i = (i + 1) & mask) {
            const Pending *p = m_slots[i].pending;
            if (m_slots[i].hash == h && p->parent == parent && p->key() == key)
                return true;
        }
        m_missed = {parent, key, h, i, true};
        return false;
    }
    // A key just looked up in vain goes to the slot where the lookup ended, without hashing it again.
    void insert(const Pending *pending)
    {
        const bool missed = m_missed.valid && m_missed.parent == pending->parent && m_missed.key == pending->key();
        m_missed.valid = false;
        if ((m_size + 1) * 2 > m_slots.size()) {
            grow();
        } else if (missed) {
            m_slots[m_missed.slot] = {pending, m_missed.hash, m_stamp};
            ++m_size;
            return;
        }
        place({pending, hashOf(pending->parent, pending->key()), m_stamp});
        ++m_size;
    }
    void clear()
    {
        m_missed.valid = false;
        m_size = 0;
        if (++m_stamp == 0) {
            for (Slot &s : m_slots)
                s.stamp = 0;
            m_stamp = 1;
        }
    }

private:
    struct Slot {
        const Pending *pending;
        uint32_t hash, stamp; // stamp 0: never used
    };
    static uint32_t hashOf(const HmmInstance *parent, const ChildKey &k) { return uint32_t(childKeyHash(k, parent)); }
    void place(const Slot &slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slot.hash & mask;
        while (m_slots[i].stamp == m_stamp)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot &s : old)
            if (s.stamp == m_stamp)
                place(s);
    }
    // The last lookup that found nothing, while no key has gone in since.
    struct Missed {
        const HmmInstance *parent;
        ChildKey key;
        uint32_t hash;
        size_t slot;
        bool valid;
    };
    std::vector<Slot> m_slots;
    size_t m_size = 0;
    uint32_t m_stamp = 1;
    mutable Missed m_missed{};
};

struct Decoder::Pendings {
    std::deque<Pending> entries; // never shrinks; entries keep their places as it grows
    size_t used = 0;
    Pending *head = nullptr; // firsts of parents without children, newest first
    std::vector<Pending *> built; // those the prune built
    PendingKeys keys;
    HmmInstance probe;       // where a child is put together for its entry check
};

void Result::computeConfidence(int low, int high, float floor, float ceiling)
{
    const float e = (ceiling - floor) / float(high - low);
    const float f = ceiling - e * float(high) - 0.02f;
    auto clamp = [&](float v) { return std::min(ceiling, std::max(floor, v)); };
    double F = 0, G = 0, H = 0, W = 0;
    int segFrames = 0, segScore = 0, segLm = 0;
    for (ResultWord &w : words) {
        const int frames = w.endFrame - w.startFrame + 1;
        w.confidence = clamp(e * float(frames > 0 ? (w.score - w.lmScore) / frames : 0) + f);
        segFrames += frames;
        segScore += w.score;
        segLm += w.lmScore;
        if (w.label.empty() || isSilenceWord(w.label))
            continue;
        const double weight = w.coreFlag ? 1.5 : 1.0;
        if (segFrames > 0) {
            F += weight * segFrames;
            G += weight * (segScore - segLm);
            H += weight * double(segScore - segLm) / segFrames;
            W += weight;
        }
        segFrames = segScore = segLm = 0;
    }
    if (F <= 0 || W <= 0)
        return;
    const double mixed = std::trunc(0.5 * std::trunc(H / W) + 0.5 * std::trunc(G / F));
    confidence = clamp(e * float(mixed) + f);
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", double(confidence));
    const size_t blank = text.find(' ');
    text = number + (blank == std::string::npos ? std::string(" ") : text.substr(blank));
}

Decoder::Decoder()
{
    // The free markers of the pool's kinds 0 and 1 fall on these fields.
    static_assert(offsetof(Link, refCount) == 8, "a link's count is where kind 0 marks free elements");
    static_assert(offsetof(HmmInstance, states) == 28, "an instance's state count is where kind 1 marks free elements");
    std::copy(std::begin(Defaults[0]), std::end(Defaults[0]), m_params);
}

Decoder::~Decoder()
{
    clearInstances();
}

void Decoder::create(NET *net, int maxActive, int beam, bool ctc)
{
    clearInstances();
    if (m_pool.kinds[LinkKind].batch == 0)
        setPoolBatches(LinkBatch, InstanceBatch);
    m_net = net;
    m_ctc = ctc;
    m_maxActive = m_configuredMaxActive = std::max(1, maxActive);
    m_beam = beam;
    std::copy(std::begin(Defaults[ctc ? 1 : 0]), std::end(Defaults[ctc ? 1 : 0]), m_params);
    m_mode = 0;
    m_multiplier = ctc ? 6 : 8;
    m_startTrees.clear();
    if (net && net->treeRoot(0))
        m_startTrees.push_back(net->treeRoot(0));
    // A new search keeps the table's defaults until its first reset.
    m_silenceWindow = ctc ? 2700 : 100000000;
    clearUtterance();
}

void Decoder::reset()
{
    clearUtterance();
    m_params[LookaheadMargin] = 500;
    m_params[LookaheadMarginWide] = 650;
    m_params[PhonePenalty] = 0;
    m_params[BinOffset] = m_params[BinSpread] = m_ctc ? 1000 : 5000;
    m_params[WordPenalty] = m_ctc ? -100 : -600;
    m_multiplier = m_ctc ? 6 : 8;
    m_silenceWindow = 2500;
}

void Decoder::clearUtterance()
{
    clearInstances();
    m_lookaheadSkips = m_entryChecks = 0;
    if (m_positions)
        m_positions->clear();
    m_nbest.clear();
    m_closed = false;
    m_started = false;
    m_partialText.clear();
    m_previousPartial.clear();
    m_partialSerial = 0;
    m_history.clear();
    m_lastWordEnd = nullptr;
    m_best = NoScore;
    m_speechStart = m_speechEnd = -1;
    m_stableFrames = m_finalFrames = 0;
    m_silenceRun = 0;
    m_maxActive = m_configuredMaxActive;
    m_acousticThreshold = NoScore;
    m_frame = -1;
    m_cutMargin = InstanceBeam;
    std::fill(std::begin(m_binThreshold), std::end(m_binThreshold), NoScore);
}

bool Decoder::setParam(int index, float value)
{
    if (index < 0 || index >= ParamCount || std::isnan(value))
        return false;
    const float held = std::fmax(-2.0e9f, std::fmin(value, 2.0e9f));
    m_params[index] = int(std::trunc(held));
    if (index == 9)
        m_mode = 4;
    return true;
}

int Decoder::addStartTree(int treeIndex, bool keep)
{
    if (!keep)
        m_startTrees.clear();
    const GramNode *root = m_net ? m_net->treeRoot(treeIndex) : nullptr;
    if (root && m_startTrees.size() < 100
        && std::find(m_startTrees.begin(), m_startTrees.end(), root) == m_startTrees.end())
        m_startTrees.push_back(root);
    return int(m_startTrees.size());
}

void Decoder::setSpeech(int start, int end)
{
    if (start >= 0)
        m_speechStart = start;
    if (end > 0)
        m_speechEnd = end;
}

void Decoder::clearInstances()
{
    for (auto it = m_active.begin(); it != m_active.end();)
        freeInstance(*it++);
    m_active = {};
}

bool Decoder::setPoolBatches(int links, int instances)
{
    PoolKind &l = m_pool.kinds[LinkKind], &i = m_pool.kinds[InstanceKind];
    if (links <= 0 || instances <= 0 || l.first || l.stack || i.first || i.stack)
        return false;
    l.elementSize = int32_t(sizeof(Link));
    i.elementSize = int32_t(sizeof(HmmInstance));
    return m_pool.setBatch(LinkKind, links) && m_pool.setBatch(InstanceKind, instances);
}

void Decoder::freeInstance(HmmInstance *inst)
{
    dropKidKeys(inst);
    // Entries of the parent's child table that still point here no longer match.
    inst->serial = 0;
    inst->~HmmInstance();
    poolFree(m_pool.kinds[InstanceKind], inst);
}

Decoder::Link *Decoder::newLink()
{
    auto *link = static_cast<Link *>(poolAlloc(m_pool, LinkKind));
    if (!link)
        return nullptr;
    *link = Link{};
    link->refCount = 1;
    link->owner = &m_pool.kinds[LinkKind];
    return link;
}

int Decoder::lookaheadOf(const TreeNode *node) const
{
    return node ? node->score : 255;
}

std::vector<const HmmDef *> Decoder::tailDefs(const GramNode *gram, int exitIndex) const
{
    std::vector<const HmmDef *> defs;
    auto collect = [&](const SlotLink *link) {
        if (!link || exitIndex < 0 || size_t(exitIndex) >= link->ends.size())
            return;
        for (const LinkGroup &g : link->ends[size_t(exitIndex)].tails)
            if (g.hmm && std::find(defs.begin(), defs.end(), g.hmm) == defs.end())
                defs.push_back(g.hmm);
    };
    for (const GramNode *c = gram->child; c; c = c->next)
        collect(c->link);
    for (const SlotLink *l : gram->jumpLinks)
        collect(l);
    collect(gram->token.endLink);
    return defs;
}

bool Decoder::loopsBack(const HmmInstance *inst) const
{
    const auto &jumps = inst->gram->jumpNodes;
    return inst->exitIndex >= 0 && std::find(jumps.begin(), jumps.end(), inst->gram) != jumps.end();
}

bool Decoder::canEnd(const HmmInstance *inst) const
{
    const SlotLink *end = inst->gram->token.endLink;
    if (inst->exitIndex < 0 || !end || size_t(inst->exitIndex) >= end->ends.size())
        return false;
    for (const LinkGroup &g : end->ends[size_t(inst->exitIndex)].tails)
        if (g.hmm == (inst->phonelessEnd ? nullptr : inst->def))
            return true;
    return false;
}

void Decoder::makeInstance(HmmInstance *parent, const GramNode *gram, TreeNode *node, bool tail, const HmmDef *def,
                           TreeNode *wordNode, bool crossWord)
{
    if (!def || def->lastState > 3)
        return;
    const uintptr_t word = wordNode ? wordNode->word : (parent && !crossWord ? parent->word : 0);
    const ChildKey key{gram, node, def, word};
    if (parent && hasChild(parent, key))
        return;
    if (!parent) {
        // The start of the utterance: its instances enter with the first frame's scores.
        void *element = poolAlloc(m_pool, InstanceKind);
        if (!element)
            return;
        auto *inst = new (element) HmmInstance();
        putTogether(inst, nullptr, gram, node, tail, def, wordNode, crossWord, word);
        inst->serial = ++m_serial;
        m_active.pushFront(inst);
        return;
    }
    // A child of a frame's expansion is put together in one place for its entry check.
    if (!m_pendings)
        m_pendings = std::make_unique<Pendings>();
    Pendings &all = *m_pendings;
    HmmInstance &probe = all.probe;
    putTogether(&probe, parent, gram, node, tail, def, wordNode, crossWord, word);
    const unsigned long long serial = ++m_serial;
    // A child whose entry would already fall below the instance beam of this frame, or below
    // where maxActive cut the previous frame, is not made.
    const int penalty = entryPenalty(&probe, parent);
    ++m_entryChecks;
    const int entry = parent->prevExit.score + probe.entryBonus + penalty + m_table->score(def->pdf[0], m_frame);
    if (entry < m_best - std::min(InstanceBeam, m_cutMargin))
        return;
    // A new instance holds no token yet: its step is the entry alone. Most of a frame's new
    // instances go in its prune, so they are built only once it has kept them.
    Token first;
    enterFromParent(*m_table, &probe, m_frame, first, true);
    if (all.used == all.entries.size())
        all.entries.emplace_back();
    Pending &p = all.entries[all.used++];
    p = Pending{parent, gram, node, wordNode, def, word, tail, crossWord, first.silenceFlag, first.score, serial,
                nullptr, nullptr, nullptr, nullptr};
    m_best = std::max(m_best, p.best);
    addPendingChild(parent, &p);
}

void Decoder::putTogether(HmmInstance *inst, HmmInstance *parent, const GramNode *gram, TreeNode *node, bool tail,
                          const HmmDef *def, TreeNode *wordNode, bool crossWord, uintptr_t word) const
{
    const NetSlot *slot = gram->slot;
    const LM *lm = slot ? slot->lm : nullptr;
    inst->label = nullptr;
    inst->exitIndex = -1;
    inst->phonelessEnd = false;
    inst->penaltyAdjust = 0;
    inst->parent = parent;
    inst->wordStart = !parent || crossWord;
    inst->def = def;
    inst->states = def->lastState + 1;
    inst->gram = gram;
    inst->node = node;
    inst->tail = tail;
    inst->word = word;
    inst->lm = parent ? parent->lm : LmState{};
    inst->lmModel = parent ? parent->lmModel : nullptr;
    if (lm && inst->lmModel != lm) {
        // A context of another model means nothing in this one.
        inst->lm = LmState{};
        inst->lmModel = lm;
    }
    if (wordNode && word)
        inst->label = lm ? lm->word(int(word)).c_str() : reinterpret_cast<const char *>(word);
    inst->wordId = lm ? (wordNode ? int(word) : (parent && !crossWord ? parent->wordId : 0)) : 0;
    // Where the word ends: at a first-level tail node, or after a tail unit without a phone.
    const TreeNode *after = tail ? node->child : (wordNode == node ? node->child : nullptr);
    if (tail && isExitNode(node->child)) {
        inst->exitIndex = int(node->child->key);
    } else if (after && after->key == 0 && isExitNode(after->child)) {
        inst->exitIndex = int(after->child->key);
        inst->phonelessEnd = true;
    }
    inst->entryBonus = m_params[EntryScore] + (slot && slot->weighted() ? m_params[WeightSlotBonus] : 0);
    const char *ancestor = parent ? parent->refLabel : nullptr;
    inst->refLabel = inst->label && !isSilenceLabel(inst->label) ? inst->label : ancestor;
    if (m_mode == 4 && inst->label) {
        // Reading a reference: the next word of the text enters cheaply, a jump dearly.
        int n, m, pn, pm;
        referenceNumbers(inst->label, &n, &m);
        referenceNumbers(ancestor, &pn, &pm);
        inst->entryBonus = n - pn == 1 && m == pm ? 2000 : (m == -1 && pm == -1 && n >= 0 ? -4000 : -500);
        const bool tag = std::strstr(inst->label, ":TAG") != nullptr;
        if (tag && ancestor && std::strstr(ancestor, ":TAG"))
            inst->entryBonus = -6000;
        inst->penaltyAdjust = (std::strstr(inst->label, ":GBG") ? -4000 : 0) + (tag ? -2000 : 0);
    }
    if (lm) {
        const bool parentCarries = parent && !crossWord && parent->wordId != 0;
        if (inst->wordId && !parentCarries) {
            LmState state = inst->lm;
            if (state.counter == 0)
                lm->start(state);
            const int l = lm->score(inst->wordId, state);
            const float cost = float(double(float(l) / lm->factor()) * -25.0);
            // The parent's look-ahead is what the path has gathered so far; taking it off leaves
            // the word's own score, where the instance's node would leave a difference behind.
            const int parentLook = parent && !crossWord ? lookaheadOf(parent->node) : 0;
            inst->entryBonus = int(std::trunc(double(std::trunc(cost)) * lmWeight)) - int(parentLook * lmWeight);
            inst->lm = state;
        } else if (!parent || crossWord) {
            inst->entryBonus = int(std::trunc(lookaheadOf(node) * lmWeight));
        } else if (parentCarries) {
            inst->entryBonus = 0;
        } else {
            inst->entryBonus = int(std::trunc((lookaheadOf(node) - lookaheadOf(parent->node)) * lmWeight));
        }
    }
}

Decoder::HmmInstance *Decoder::build(const Pending &p, Link *link)
{
    void *element = poolAlloc(m_pool, InstanceKind);
    if (!element)
        return nullptr;
    auto *inst = new (element) HmmInstance();
    putTogether(inst, p.parent, p.gram, p.node, p.tail, p.def, p.wordNode, p.crossWord, p.word);
    inst->serial = p.serial;
    inst->position = p.position;
    Token &first = inst->tok[0];
    first.score = p.best;
    first.silenceFlag = p.silenceFlag;
    first.entry = true;
    first.trace = link;
    inst->best = p.best;
    return inst;
}

int Decoder::entryPenalty(const HmmInstance *inst, const HmmInstance *parent) const
{
    const bool wordStart =
        inst->label && (!parent->label || (m_mode == 4 && std::strncmp(inst->label, "sil", 3) == 0));
    return (wordStart ? m_params[WordPenalty] : m_params[PhonePenalty]) + inst->penaltyAdjust;
}

bool Decoder::passesLookahead(ScoreTable &table, const HmmInstance *from, const HmmDef *to, int frame) const
{
    const int d = table.score(from->def->pdf[from->states - 1], frame);
    const int e = table.score(to->pdf[0], frame);
    const bool wide = frame % 6 == 0 || (m_speechStart >= 0 && frame >= m_speechStart && frame < m_speechStart + 100);
    const int margin = wide ? m_params[LookaheadMarginWide] : m_params[LookaheadMargin];
    return d - e <= margin && e >= m_acousticThreshold;
}

// Instances for unit node y and, through units without a phone, the nodes after it.
void Decoder::addSuccessorsAt(HmmInstance *parent, const GramNode *gram, TreeNode *y, bool tail, TreeNode *wordNode,
                              const HmmDef *def, ScoreTable &table, int frame, int depth)
{
    if (!y || depth > 4)
        return;
    const bool crossWord = parent && parent->exitIndex >= 0;
    if (y->key == 0) {
        if (!tail) {
            if (y->word != 0)
                addSuccessorsAt(parent, gram, y->child, true, y, nullptr, table, frame, depth + 1);
            else
                for (TreeNode *c = y->child; c; c = c->next)
                    addSuccessorsAt(parent, gram, c, false, nullptr, nullptr, table, frame, depth + 1);
        } else if (!isExitNode(y->child)) {
            addSuccessorsAt(parent, gram, y->child, true, wordNode, nullptr, table, frame, depth + 1);
        }
        return;
    }
    if (!tail && y->word != 0)
        wordNode = y;
    auto make = [&](const HmmDef *d) {
        if (!parent || passesLookahead(table, parent, d, frame))
            makeInstance(parent, gram, y, tail, d, wordNode, crossWord);
    };
    if (!def)
        def = keyDef(y->key);
    if (def)
        make(def);
    else if (tail && isExitNode(y->child))
        for (const HmmDef *d : tailDefs(gram, int(y->child->key)))
            make(d);
}

void Decoder::enterBranch(HmmInstance *parent, const GramNode *gram, int branch, const HmmDef *head, ScoreTable &table,
                          int frame)
{
    const NetSlot *slot = gram->slot;
    if (!slot || branch < 0 || branch >= slot->tree.nHead || !slot->tree.heads())
        return;
    TreeNode *b = slot->tree.heads()[branch];
    addSuccessorsAt(parent, gram, b, false, nullptr, head, table, frame, 0);
}

bool Decoder::headReachable(const HmmInstance *parent, const HmmDef *head, ScoreTable &table, int frame) const
{
    // A quick look before any instance is put together: even the largest entry bonus and
    // penalty could not lift this head's entry above the beam of the frame.
    if (!head || !m_table)
        return true;
    const int bonus = std::max({0, 2000, m_params[EntryScore] + std::max(0, m_params[WeightSlotBonus])});
    const int penalty = std::max({0, m_params[WordPenalty], m_params[PhonePenalty]});
    const int64_t best = int64_t(parent->prevExit.score) + bonus + penalty + table.score(head->pdf[0], frame);
    return best >= int64_t(m_best) - std::min(InstanceBeam, m_cutMargin);
}

int64_t Decoder::lookaheadNeeded(const HmmInstance *parent, const HmmDef *head, ScoreTable &table, int frame) const
{
    // The entry of a wordless first node of a language-model slot across a word end is the
    // parent's exit, the look-ahead bonus, the phone penalty and the head's first output.
    return int64_t(m_best) - std::min(InstanceBeam, m_cutMargin) - parent->prevExit.score - m_params[PhonePenalty]
           - table.score(head->pdf[0], frame);
}

void Decoder::startInstances(ScoreTable &table, int frame)
{
    m_best = NoScore;
    for (const GramNode *root : m_startTrees)
        for (const GramNode *g = root->child; g; g = g->next) {
            if (!g->link || g->link->ends.empty())
                continue;
            for (const LinkPair &p : g->link->ends[0].pairs)
                enterBranch(nullptr, g, p.branch, p.head, table, frame);
        }
    for (HmmInstance *inst : m_active) {
        Token &t = inst->tok[0];
        // The start token carries its instance's entry bonus like any entered token: the word's
        // language-model score takes back the look-ahead the path gained, and the result counts
        // the bonus in its lmScore, so a path without it would come out off by that bonus.
        t.score = table.score(inst->def->pdf[0], frame) + inst->entryBonus;
        t.silenceFlag = 0;
        inst->best = t.score;
        m_best = std::max(m_best, t.score);
    }
}

void Decoder::expand(ScoreTable &table, HmmInstance *inst, int frame)
{
    if (m_pendings)
        m_pendings->keys.clear();
    if (inst->exitIndex < 0) {
        TreeNode *x = inst->node;
        if (!inst->tail && x->word == 0) {
            for (TreeNode *c = x->child; c; c = c->next)
                addSuccessorsAt(inst, inst->gram, c, false, nullptr, nullptr, table, frame, 0);
        } else {
            addSuccessorsAt(inst, inst->gram, x->child, true, nullptr, nullptr, table, frame, 0);
        }
        return;
    }
    // In a language-model slot of a model without the ctc flag, words follow only while the exit
    // has not dropped too far below the state before it.
    const NetSlot *slot = inst->gram->slot;
    if (!m_ctc && slot && slot->lm && inst->prevBeforeExit > NoScore
        && int64_t(inst->prevBeforeExit) - inst->prevExit.score > m_params[ExitDropLimit])
        return;
    const HmmDef *tailNeeded = inst->phonelessEnd ? nullptr : inst->def;
    // Only the tail group of this instance's own HMM leads on; a head group whose entry cannot
    // reach the beam is passed over with all its branches. Into a language-model slot a branch
    // whose first node carries no word enters with exactly its look-ahead as bonus, so the head
    // group's look-ahead bounds its branches, and each branch's own value decides it.
    const bool readLookahead = m_params[LookaheadGroupsOff] == 0;
    auto across = [&](const SlotLink *link, const GramNode *to) {
        if (!link || size_t(inst->exitIndex) >= link->ends.size())
            return;
        const ConnectionRecord &r = link->ends[size_t(inst->exitIndex)];
        const NetSlot *slot = to->slot;
        TreeNode *const *heads = slot ? slot->tree.heads() : nullptr;
        const bool branches = slot && slot->lm && readLookahead && heads;
        for (size_t t = 0; t < r.tails.size(); ++t) {
            if (r.tails[t].hmm != tailNeeded)
                continue;
            for (int h = r.tails[t].first; h < r.headEnd(size_t(t)); ++h) {
                const LinkGroup &g = r.heads[size_t(h)];
                const bool bounded = branches && g.hmm && !g.wordHeads;
                const int64_t needed = bounded ? lookaheadNeeded(inst, g.hmm, table, frame) : 0;
                auto reaches = [&](int lookahead) { return int(std::trunc(lookahead * lmWeight)) >= needed; };
                if (bounded ? !reaches(g.lookahead) : !headReachable(inst, g.hmm, table, frame)) {
                    m_lookaheadSkips += bounded ? r.pairEnd(size_t(h)) - g.first : 0;
                    continue;
                }
                // The branches' first nodes lie far apart: those of the group's entered pairs are
                // fetched before the first is entered.
                std::vector<const LinkPair *> &entered = m_enteredPairs;
                entered.clear();
                for (int i = g.first; i < r.pairEnd(size_t(h)); ++i) {
                    const LinkPair &p = r.pairs[size_t(i)];
                    const bool inTree = slot && p.branch >= 0 && p.branch < slot->tree.nHead;
                    if (bounded && inTree && !reaches(p.lookahead)) {
                        ++m_lookaheadSkips;
                        continue;
                    }
                    if (heads && inTree)
                        __builtin_prefetch(heads[p.branch]);
                    entered.push_back(&p);
                }
                for (const LinkPair *p : entered)
                    enterBranch(inst, to, p->branch, p->head, table, frame);
            }
        }
    };
    for (const GramNode *c = inst->gram->child; c; c = c->next)
        across(c->link, c);
    for (size_t j = 0; j < inst->gram->jumpNodes.size(); ++j)
        across(inst->gram->jumpLinks[j], inst->gram->jumpNodes[j]);
}

int ScoreTable::scoreWithSilence(int pdf, int frame, int8_t &flag)
{
    const int sil = silencePdf();
    if (sil < 0 || flag == -1)
        return score(pdf, frame);
    const int s = score(sil, frame);
    if (flag == 1)
        return s;
    const int o = score(pdf, frame);
    if (s <= o)
        return o;
    flag = 1;
    return s;
}

void Decoder::hmmStep(ScoreTable &table, HmmInstance *inst, int frame)
{
    Token next[5];
    for (int i = 0; i < inst->states; ++i) {
        const Token *pred = nullptr;
        if (i == 0) {
            if (inst->tok[0].valid())
                pred = &inst->tok[0];
        } else {
            const Token &a = inst->tok[i - 1], &b = inst->tok[i];
            if (a.valid() && (!b.valid() || a.score >= b.score))
                pred = &a;
            else if (b.valid())
                pred = &b;
        }
        if (!pred)
            continue;
        next[i].silenceFlag = pred->silenceFlag;
        next[i].score = pred->score + table.scoreWithSilence(inst->def->pdf[i], frame, next[i].silenceFlag);
        holdLink(pred->trace);
        next[i].trace = pred->trace;
    }
    enterFromParent(table, inst, frame, next[0]);
    inst->best = NoScore;
    for (int i = 0; i < inst->states; ++i) {
        inst->tok[i] = std::move(next[i]);
        inst->best = std::max(inst->best, inst->tok[i].score);
    }
}

void Decoder::enterFromParent(ScoreTable &table, HmmInstance *inst, int frame, Token &first, bool linkLater)
{
    HmmInstance *parent = inst->parent;
    if (parent && parent->prevExit.valid()) {
        int8_t flag = 0;
        const int penalty = entryPenalty(inst, parent);
        const int candidate = parent->prevExit.score + inst->entryBonus + penalty + table.scoreWithSilence(inst->def->pdf[0], frame, flag);
        if (!first.valid() || candidate > first.score) {
            // Without a link for the entry the path does not enter this frame.
            Link *link = linkLater ? nullptr : entryLink(parent, frame);
            if (link || linkLater) {
                Token entered;
                entered.score = candidate;
                entered.trace = link;
                // The entry takes silence in place of its output for this frame only: from the
                // next frame on its own output may win again.
                entered.silenceFlag = 0;
                entered.entry = true;
                first = std::move(entered);
            }
        }
    }
}

Decoder::Link *Decoder::entryLink(const HmmInstance *parent, int frame)
{
    Link *link = newLink();
    if (!link)
        return nullptr;
    link->prev = parent->prevExit.trace;
    holdLink(link->prev);
    link->label = parent->label;
    link->core = parent->gram->slot && parent->gram->slot->core();
    link->garbage = parent->gram->slot && parent->gram->slot->garbage();
    link->tree = parent->gram->tree;
    link->score = parent->prevExit.score;
    link->endFrame = frame - 1;
    link->lmScore = parent->entryBonus;
    link->phone = parent->def ? parent->def->centre : 0;
    link->wordStart = parent->wordStart;
    return link;
}

bool Decoder::hasChild(const HmmInstance *parent, const ChildKey &key) const
{
    if (parent->kidKeys) {
        const KidEntry *e = parent->kidKeys->find(key);
        if (e && *e->serialAt == e->serial)
            return true;
    } else {
        for (const HmmInstance *k = parent->kidsHead; k; k = k->nextKid)
            if (k->key() == key)
                return true;
    }
    if (parent->pendingCount >= ChildKeySetFrom)
        return m_pendings->keys.contains(parent, key);
    for (const Pending *p = parent->pendingKids; p; p = p->nextKid)
        if (p->key() == key)
            return true;
    return false;
}

void Decoder::addChild(HmmInstance *parent, HmmInstance *inst)
{
    inst->nextKid = parent->kidsHead;
    if (parent->kidsHead)
        parent->kidsHead->prevKid = inst;
    parent->kidsHead = inst;
    ++parent->children;
    if (parent->kidKeys) {
        if (!enterKey(*parent->kidKeys, inst->key(), &inst->serial))
            dropKidKeys(parent);
    } else if (parent->children >= ChildKeySetFrom) {
        // Without room for the table the children are compared one by one.
        if (void *at = countedAlloc(sizeof(ChildKeySet))) {
            parent->kidKeys = new (at) ChildKeySet();
            for (const HmmInstance *k = parent->kidsHead; k && parent->kidKeys; k = k->nextKid)
                if (!enterKey(*parent->kidKeys, k->key(), &k->serial))
                    dropKidKeys(parent);
        }
    }
}

void Decoder::addPendingChild(HmmInstance *parent, Pending *p)
{
    // The first child of a parent without children goes to the list's head, the others after
    // the first.
    if (!parent->firstChild && !parent->pendingKids) {
        p->nextHead = m_pendings->head;
        m_pendings->head = p;
    }
    p->nextKid = parent->pendingKids;
    parent->pendingKids = p;
    ++parent->children;
    // A parent with many pending children finds them by key.
    PendingKeys &keys = m_pendings->keys;
    if (++parent->pendingCount == ChildKeySetFrom) {
        for (const Pending *k = p; k; k = k->nextKid)
            keys.insert(k);
    } else if (parent->pendingCount > ChildKeySetFrom) {
        keys.insert(p);
    }
}

void Decoder::dropKidKeys(HmmInstance *inst)
{
    if (inst->kidKeys) {
        inst->kidKeys->~ChildKeySet();
        countedFree(inst->kidKeys);
        inst->kidKeys = nullptr;
    }
}

void Decoder::removeInstance(HmmInstance *inst)
{
    for (HmmInstance *k = inst->kidsHead; k;) {
        HmmInstance *next = k->nextKid;
        k->parent = k->prevKid = k->nextKid = nullptr;
        k = next;
    }
    if (HmmInstance *p = inst->parent) {
        (inst->prevKid ? inst->prevKid->nextKid : p->kidsHead) = inst->nextKid;
        if (inst->nextKid)
            inst->nextKid->prevKid = inst->prevKid;
        --p->children;
        if (p->firstChild == inst)
            p->firstChild = p->kidsHead;
    }
    m_active.erase(inst);
    freeInstance(inst);
}

void Decoder::prune(int binLimit)
{
    const int instanceFloor = m_best - InstanceBeam;
    // Bin counts survive the bin cut's own prunes, so the bin where the cut fell stays closed.
    int counts[BinCount] = {};
    // The items in list order with their bests, NoScore once without tokens: the passes after
    // the first read the array, not the instances. A new child stands where it would have been
    // put in the list: the first of a parent without children at the head, the others after the
    // parent's first child, newest first.
    std::vector<PruneItem> &items = m_pruneItems;
    std::vector<int> &bests = m_pruneBest;
    items.clear();
    bests.clear();
    // Each parent's pending children are met once here; they count again as they are built.
    Pendings *pendings = m_pendings.get();
    auto addPendings = [&](HmmInstance *parent, Pending *from, const Pending *to) {
        for (Pending *p = from; p != to; p = p->nextKid) {
            items.push_back({nullptr, p, nullptr, -1});
            bests.push_back(p->best);
            --parent->children;
        }
    };
    if (pendings)
        for (Pending *first = pendings->head; first; first = first->nextHead) {
            HmmInstance *parent = first->parent;
            addPendings(parent, first, first->nextKid);
            addPendings(parent, parent->pendingKids, first);
            parent->pendingKids = nullptr;
            parent->pendingCount = 0;
        }
    for (HmmInstance *inst : m_active) {
        items.push_back({inst, nullptr, nullptr, -1});
        bests.push_back(inst->best);
        HmmInstance *parent = inst->parent;
        if (parent && parent->firstChild == inst && parent->pendingKids) {
            addPendings(parent, parent->pendingKids, nullptr);
            parent->pendingKids = nullptr;
            parent->pendingCount = 0;
        }
    }
    auto &listed = m_binListed;
    for (auto &l : listed)
        l.clear();
    int closedBin = BinCount;
    // The items in top lists, but for the one being placed: those of each bin, the lowest bin
    // holding any, and the lists that are full.
    int binned[BinCount] = {};
    int lowestBinned = -1;
    int fullLists = 0;
    auto drop = [&](int k, bool uncount) {
        PruneItem &item = items[size_t(k)];
        if (HmmInstance *inst = item.inst) {
            for (Token &t : inst->tok) {
                dropLink(t.trace);
                t.trace = nullptr;
                t.score = NoScore;
                t.silenceFlag = -1;
                t.entry = false;
            }
            inst->best = NoScore;
        }
        bests[size_t(k)] = NoScore;
        if (item.bin >= 0) {
            if (--binned[item.bin] == 0 && item.bin == lowestBinned)
                while (lowestBinned >= 0 && !binned[lowestBinned])
                    --lowestBinned;
            if (uncount)
                --counts[item.bin];
        }
        item.bin = -1;
        if (TopList *list = item.topList) {
            const auto end = list->e + list->n;
            const auto at = std::find(list->e, end, k);
            if (at != end) {
                std::copy(at + 1, end, at);
                if (list->n-- == NodeListSize)
                    --fullLists;
            }
            item.topList = nullptr;
        }
    };
    auto binOf = [&](int best) {
        int j = 0;
        while (j < BinCount - 1 && best < m_binThreshold[j])
            ++j;
        return j;
    };
    // Top lists: at most five items per grammar position, best first.
    if (!m_positions)
        m_positions = std::make_unique<Positions>();
    const int count = int(items.size());
    for (int k = 0; k < count; ++k) {
        PruneItem &item = items[size_t(k)];
        const int best = bests[size_t(k)];
        if (best < instanceFloor) {
            drop(k, true);
            continue;
        }
        // An item of a closed bin goes once placed in its list, where it could only push out the
        // last of a full list or, as the list's new best, items more than the keep margin below
        // it: with no list full and no listed item that low it goes before its list is looked up.
        const int j = binOf(best);
        if (j >= closedBin && fullLists == 0) {
            const int lowest = lowestBinned < 0 ? INT32_MAX
                               : lowestBinned == BinCount - 1
                                   ? instanceFloor
                                   : std::max(instanceFloor, m_binThreshold[lowestBinned]);
            if (int64_t(lowest) >= int64_t(best) - NodeKeepMargin) {
                drop(k, false);
                continue;
            }
        }
        // An instance keeps its position, so its list is looked up once.
        TopList *position = item.inst ? item.inst->position : nullptr;
        if (!position) {
            position = item.inst ? m_positions->at(item.inst->gram, item.inst->node, m_frame)
                                 : m_positions->at(item.pending->gram, item.pending->node, m_frame);
            if (!position) {
                drop(k, true);
                continue;
            }
            (item.inst ? item.inst->position : item.pending->position) = position;
        }
        TopList &list = *position;
        if (list.frame != m_frame) {
            list.n = 0;
            list.frame = m_frame;
        }
        auto bestAt = [&](int at) { return bests[size_t(list.e[at])]; };
        if (list.n && bestAt(0) - best > NodeEntryMargin) {
            drop(k, true);
            continue;
        }
        if (!list.n || best > bestAt(list.n - 1)) {
            if (list.n == NodeListSize)
                drop(list.e[list.n - 1], true);
            int at = 0;
            while (at < list.n && bestAt(at) >= best)
                ++at;
            for (int i = list.n; i > at; --i)
                list.e[i] = list.e[i - 1];
            list.e[at] = k;
            if (++list.n == NodeListSize)
                ++fullLists;
            item.topList = &list;
            while (list.n > 1 && bestAt(0) - bestAt(list.n - 1) > NodeKeepMargin)
                drop(list.e[list.n - 1], true);
            if (bests[size_t(k)] == NoScore)
                continue;
        } else if (list.n < NodeListSize) {
            list.e[list.n++] = k;
            if (list.n == NodeListSize)
                ++fullLists;
            item.topList = &list;
        } else {
            drop(k, true);
            continue;
        }
        // Pruning bins: once the items counted down to a bin reach the limit, that bin and
        // every one below it are closed.
        if (j >= closedBin) {
            drop(k, false);
            continue;
        }
        item.bin = int8_t(j);
        ++binned[j];
        lowestBinned = std::max(lowestBinned, j);
        ++counts[j];
        if (j > 0)
            listed[j].push_back(k);
        // The limit itself is kept: pruning at it would leave a limit of one with nothing.
        int sum = 0;
        for (int i = 0; i <= j; ++i)
            sum += counts[i];
        if (sum > binLimit) {
            drop(k, false);
            for (const int other : listed[j])
                if (items[size_t(other)].bin == j)
                    drop(other, false);
            listed[j].clear();
            closedBin = j;
        }
    }
    int reached = BinCount - 1, sum = 0;
    for (int k = 0; k < BinCount; ++k) {
        sum += counts[k];
        if (sum >= binLimit) {
            reached = k;
            break;
        }
    }
    // Where the counts reach maxActive, measured in twentieths of the beam below this frame's
    // best: the cut of the global prune.
    auto beamStep = [&](int j) {
        return int(std::max<int64_t>(INT32_MIN, int64_t(m_best) - int64_t(m_beam) * (j + 1) / BinCount));
    };
    int binCut = BinCount - 1;
    for (int j = 0; j < BinCount; ++j)
        if (m_binThreshold[reached] >= beamStep(j)) {
            binCut = j;
            break;
        }
    // Global prune: tokens below the floor or the cut go; while far too many items are left,
    // the cut rises two steps at a time. A child not yet built holds its entry token alone.
    auto cutTokens = [&](int threshold) {
        int alive = 0;
        for (size_t k = 0; k < items.size(); ++k) {
            if (bests[k] == NoScore)
                continue;
            HmmInstance *inst = items[k].inst;
            if (!inst) {
                if (bests[k] < threshold)
                    bests[k] = NoScore;
                else
                    ++alive;
                continue;
            }
            bool any = false;
            for (int i = 0; i < inst->states; ++i) {
                if (inst->tok[i].valid() && inst->tok[i].score < threshold)
                    inst->tok[i] = Token{};
                any = any || inst->tok[i].valid();
            }
            if (!any)
                inst->best = bests[k] = NoScore;
            alive += any ? 1 : 0;
        }
        return alive;
    };
    // The frame's best may have gone to a closed bin, and a negative beam would put the cut
    // above the best: the best item left always keeps its best token.
    int bestLeft = NoScore;
    for (const int b : bests)
        bestLeft = std::max(bestLeft, b);
    auto atMost = [&](int t) { return std::min(t, bestLeft); };
    int threshold = atMost(std::max(m_best - GlobalFloor, beamStep(binCut)));
    int alive = cutTokens(threshold);
    if (alive > m_maxActive && count >= 2 * m_maxActive) {
        for (int k = binCut - 2; k >= 0 && alive > m_maxActive * 2 / 3; k -= 2) {
            threshold = atMost(std::max(threshold, beamStep(k)));
            alive = cutTokens(threshold);
        }
    }
    // Children of the next frame whose entry lies where this frame's bins were closed, or below
    // the global prune, would be pruned at once: they are not made.
    const int closedAt = closedBin == BinCount ? NoScore : m_binThreshold[std::max(0, closedBin - 1)];
    m_cutMargin = int(std::min<int64_t>(
        InstanceBeam, std::max<int64_t>(0, int64_t(m_best) - std::max(threshold, closedAt))));
    // The entries kept get their links while their parents are still there, and the children
    // kept are built; without a link, the path does not enter this frame.
    for (size_t k = 0; k < items.size(); ++k) {
        if (bests[k] == NoScore)
            continue;
        if (Pending *p = items[k].pending) {
            Link *link = entryLink(p->parent, m_frame);
            p->built = link ? build(*p, link) : nullptr;
            items[k].inst = p->built;
            if (p->built) {
                pendings->built.push_back(p);
            } else {
                dropLink(link);
                bests[k] = NoScore;
            }
            continue;
        }
        HmmInstance *inst = items[k].inst;
        Token &first = inst->tok[0];
        if (!first.entry || first.trace || !first.valid())
            continue;
        first.trace = inst->parent ? entryLink(inst->parent, m_frame) : nullptr;
        if (!first.trace) {
            first = Token{};
            inst->best = bests[k] = inst->hasTokens() ? inst->best : NoScore;
        }
    }
    if (pendings) {
        // The children built take their places in the list, and under their parents in the order
        // they were made; a parent whose first child was not built has its newest as the first.
        HmmInstance *previous = nullptr;
        for (const PruneItem &item : items) {
            HmmInstance *inst = item.inst;
            if (!inst)
                continue;
            if (item.pending) {
                if (previous)
                    m_active.insertAfter(previous, inst);
                else
                    m_active.pushFront(inst);
            }
            previous = inst;
        }
        // Serials follow the order the children were made in.
        std::vector<Pending *> &built = pendings->built;
        std::sort(built.begin(), built.end(), [](const Pending *a, const Pending *b) { return a->serial < b->serial; });
        for (Pending *p : built)
            addChild(p->parent, p->built);
        built.clear();
        for (Pending *first = pendings->head; first; first = first->nextHead)
            first->parent->firstChild = first->built ? first->built : first->parent->kidsHead;
        pendings->used = 0;
        pendings->head = nullptr;
    }
    // An instance's best is NoScore exactly when it has no token left.
    for (size_t k = 0; k < items.size(); ++k)
        if (bests[k] == NoScore && items[k].inst)
            removeInstance(items[k].inst);
}

bool Decoder::backTrace(const HmmInstance *inst, int type, Result *out) const
{
    if (type == 0 && !inst->word)
        return false;
    const Token &exit = inst->exit();
    if (!exit.valid())
        return false;
    Link last{};
    last.prev = exit.trace;
    last.label = inst->label;
    last.core = inst->gram->slot && inst->gram->slot->core();
    last.garbage = inst->gram->slot && inst->gram->slot->garbage();
    last.tree = inst->gram->tree;
    last.score = exit.score;
    last.endFrame = m_frame;
    last.lmScore = inst->entryBonus;
    last.phone = inst->def ? inst->def->centre : 0;
    last.wordStart = inst->wordStart;
    std::vector<const Link *> chain;
    for (const Link *t = &last; t; t = t->prev)
        chain.push_back(t);
    std::reverse(chain.begin(), chain.end());
    Result r;
    r.score = exit.score;
    std::string core;
    int previousTree = chain.front()->tree, previousEnd = -1, previousScore = 0;
    for (const Link *t : chain) {
        ResultWord w;
        w.label = t->label ? t->label : "";
        w.lmScore = t->lmScore;
        w.startFrame = previousEnd + 1;
        w.endFrame = t->endFrame;
        w.score = t->score - previousScore;
        w.coreFlag = t->core;
        w.garbageFlag = t->garbage;
        w.phone = t->phone;
        w.wordStart = t->wordStart;
        previousEnd = t->endFrame;
        previousScore = t->score;
        r.lmScore += w.lmScore;
        if (t->core && !w.label.empty()) {
            if (t->tree != previousTree && !core.empty())
                core += FullWidthComma;
            else if (!core.empty())
                core += ' ';
            core += w.label.substr(0, w.label.find(':'));
            previousTree = t->tree;
        }
        r.words.push_back(std::move(w));
    }
    r.text = "1.00 ";
    if (type == 2)
        r.text += std::to_string(inst->gram->tree) + " ";
    if (!core.empty()) {
        if (type == 0) {
            std::vector<char> marked(core.size() + 4);
            std::memcpy(marked.data(), core.c_str(), core.size() + 1);
            appendSentenceMark(marked.data(), marked.size());
            core = marked.data();
        }
        r.text += "[" + core + "] ";
    }
    for (const ResultWord &w : r.words)
        if (!w.label.empty())
            r.text += w.label + " ";
    r.text.erase(std::remove(r.text.begin(), r.text.end(), '!'), r.text.end());
    if (r.text.size() >= ResultTextBytes) {
        std::vector<char> bounded(ResultTextBytes);
        copyUtf8Bounded(bounded.data(), bounded.size(), r.text.c_str());
        r.text = bounded.data();
    }
    r.computeConfidence(-850, -600, 0.22f, 0.98f);
    *out = std::move(r);
    return true;
}

int Decoder::trailingSilence() const
{
    // The best instance of the frame: while its path has not reached its exit state, speech goes
    // on, whatever silence a weaker path ends in.
    const HmmInstance *best = nullptr;
    for (const HmmInstance *inst : m_active)
        if (!best || inst->best > best->best)
            best = inst;
    Result r;
    if (!best || !best->exit().valid() || !backTrace(best, 2, &r))
        return 0;
    // Unlabelled entries after a word's label are that word's last phones; one that starts a word
    // begins a word whose label lies further on, which is speech.
    int frames = 0, pending = 0;
    for (auto w = r.words.rbegin(); w != r.words.rend(); ++w) {
        const int length = w->endFrame - w->startFrame + 1;
        if (w->label.empty()) {
            if (w->wordStart)
                break;
            pending += length;
        } else if (isSilenceWord(w->label)) {
            frames += pending + length;
            pending = 0;
        } else {
            break;
        }
    }
    return frames;
}

bool Decoder::bestResult(Result *out) const
{
    if (!m_nbest.empty()) {
        *out = m_nbest.front();
        return true;
    }
    const HmmInstance *best = nullptr;
    for (const HmmInstance *inst : m_active)
        if (inst->exit().valid() && (!best || inst->best > best->best))
            best = inst;
    return best && backTrace(best, 2, out);
}

int Decoder::speechFrames(const Result &result)
{
    int frames = 0;
    for (const ResultWord &w : result.words)
        if (!isSilenceWord(w.label))
            frames += w.endFrame - w.startFrame + 1;
    return frames;
}

void Decoder::close()
{
    std::vector<Result> results;
    for (HmmInstance *inst : m_active) {
        if (!canEnd(inst) || !inst->exit().valid())
            continue;
        Result r;
        if (!backTrace(inst, 0, &r))
            continue;
        // A path through a language model ends with the sentence-end word's score.
        if (const LM *lm = inst->lmModel) {
            LmState state = inst->lm;
            if (state.counter == 0)
                lm->start(state);
            const int l = lm->score(lm->sentenceEnd(), state);
            if (l != LM::Invalid) {
                const float cost = float(double(float(l) / lm->factor()) * -25.0);
                const int bonus = int(std::trunc(double(std::trunc(cost)) * lmWeight));
                r.score += bonus;
                r.lmScore += bonus;
                if (!r.words.empty()) {
                    r.words.back().score += bonus;
                    r.words.back().lmScore += bonus;
                }
            }
        }
        auto same = std::find_if(results.begin(), results.end(), [&](const Result &o) { return o.text == r.text; });
        if (same == results.end())
            results.push_back(std::move(r));
        else if (r.score >= same->score)
            *same = std::move(r);
    }
    std::stable_sort(results.begin(), results.end(), [](const Result &a, const Result &b) { return a.score > b.score; });
    m_nbest = std::move(results);
    clearInstances();
    m_history.clear();
    m_lastWordEnd = nullptr;
    m_closed = true;
}

bool Decoder::step(ScoreTable &table, int frame)
{
    m_frame = frame;
    if (!m_started) {
        m_started = true;
        startInstances(table, frame);
        m_acousticThreshold = m_multiplier < 1 ? NoScore : m_multiplier * table.frameBest;
        table.frameBest = table.frameBestSpeech = NoScore;
        return false;
    }
    for (HmmInstance *inst : m_active) {
        inst->prevExit = inst->exit();
        inst->prevBeforeExit = inst->states > 1 ? inst->tok[inst->states - 2].score : NoScore;
        inst->prevBest = inst->best;
    }
    const int previousBest = m_best;
    // Pruning bins below the previous frame's best, spread over the beam and binSpread.
    const int64_t span = int64_t(m_params[BinSpread]) + m_beam;
    for (int k = 1; k <= BinCount; ++k) {
        const int64_t t = int64_t(previousBest) - m_params[BinOffset] - int64_t(k) * span / BinCount;
        m_binThreshold[k - 1] = int(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, t)));
    }
    // This frame's bins count against the limit as it stood before the silence run below.
    const int binLimit = m_maxActive;
    // The instances there are take their step; children made below take theirs when made.
    m_best = NoScore;
    for (HmmInstance *inst : m_active) {
        hmmStep(table, inst, frame);
        m_best = std::max(m_best, inst->best);
    }
    m_table = &table;
    // Adaptive limits of free recognition: the candidate lists widen eightfold, and shrink to two
    // while silence holds steady; the task mode keeps the capacities it set. A model without a
    // silence output has no silence to follow, so its lists stay widened.
    int widen = m_mode == 0 ? 8 : 1;
    const int sil = table.silencePdf();
    int b = 0;
    if (m_mode == 0 && sil >= 0) {
        b = table.score(sil, frame);
        const int r = table.hasRow(frame + 1) ? table.score(sil, frame + 1) : b;
        const bool steady = m_silenceRun > 0 && std::abs(b - m_lastSilence) <= 3 && std::abs(b - r) <= 3;
        widen = steady ? 0 : 8;
        m_multiplier = steady ? 2 : 8;
    }
    // Candidates: word ends and phone ends, without and with children, best exits first.
    auto &lists = m_candidates;
    for (auto &l : lists)
        l.clear();
    const int capacity[4] = {widen ? m_params[MaxWordEndNew] * widen : 2, widen ? m_params[MaxPhoneEndNew] * widen : 2,
                             widen ? m_params[MaxWordEndOld] * widen : 2, widen ? m_params[MaxPhoneEndOld] * widen : 2};
    for (HmmInstance *inst : m_active) {
        const Token &e = inst->prevExit;
        if (!e.valid() || e.entry)
            continue;
        const int which = (inst->exitIndex >= 0 ? 0 : 1) + (inst->children == 0 ? 0 : 2);
        auto &list = lists[which];
        const int cap = capacity[which];
        // The candidates are judged as the previous frame left them, before this frame's step.
        if (cap <= 0 || previousBest - inst->prevBest > 8000 || previousBest - e.score > 10000)
            continue;
        if (!list.empty() && (list.front().inst->prevBest - inst->prevBest > 7000 || list.front().exit - e.score > 7000))
            continue;
        if (!list.empty() && e.score <= list.back().exit) {
            if (int(list.size()) < cap)
                list.push_back({inst, e.score});
            continue;
        }
        auto at = std::find_if(list.begin(), list.end(), [&](const Candidate &c) { return c.exit < e.score; });
        list.insert(at, {inst, e.score});
        if (int(list.size()) > cap)
            list.pop_back();
    }
    // Expansion in list order; new instances join the active list next to their parents.
    for (const auto &list : lists)
        for (const Candidate &c : list)
            expand(table, c.inst, frame);
    // Silence runs: from a run's second frame on, maxActive is held to what lay close to the best
    // on its first; a speech frame restores it.
    if (m_mode == 0 && sil >= 0) {
        if (table.frameBestSpeech < b) {
            if (++m_silenceRun == 1) {
                m_silenceCount = 0;
                for (const HmmInstance *inst : m_active)
                    m_silenceCount += inst->best >= m_best - m_silenceWindow ? 1 : 0;
                for (size_t i = 0; m_pendings && i < m_pendings->used; ++i)
                    m_silenceCount += m_pendings->entries[i].best >= m_best - m_silenceWindow ? 1 : 0;
            } else {
                m_maxActive = std::min(m_configuredMaxActive, std::max(1, m_silenceCount));
            }
        } else {
            m_silenceRun = 0;
            m_maxActive = m_configuredMaxActive;
        }
        m_lastSilence = b;
    }
    m_table = nullptr;
    prune(binLimit);
    m_acousticThreshold = m_multiplier < 1 ? NoScore : m_multiplier * table.frameBest;
    table.frameBest = table.frameBestSpeech = NoScore;

    // The best word end of the frame, for partial results: the best instance with an exit token,
    // labelled or inside a word; within five frames of the speech end only one that ends the
    // grammar or whose exit leads back into its own position.
    const bool nearEnd = m_speechEnd > 0 && m_speechEnd - frame <= 5;
    const HmmInstance *bestExit = nullptr, *bestAll = nullptr;
    for (const HmmInstance *inst : m_active) {
        if (!bestAll || inst->best > bestAll->best)
            bestAll = inst;
        if (!inst->exit().valid() || (bestExit && inst->best <= bestExit->best))
            continue;
        if (!nearEnd || canEnd(inst) || loopsBack(inst))
            bestExit = inst;
    }
    m_lastWordEnd = bestExit ? bestExit->label : nullptr;
    if (bestExit)
        m_history.insert(m_history.begin(), bestExit->serial);
    if (m_history.empty())
        m_partialText = "sil";
    if (m_history.size() < size_t(HistoryMinimum)) {
        m_partialText.clear();
    } else if (m_history.front() != m_partialSerial && !nearEnd && m_history[0] == m_history[1]
               && m_history[1] == m_history[2] && bestExit && bestExit->serial == m_history[0]) {
        Result r;
        if (backTrace(bestExit, 2, &r)) {
            // The stored partial text has 6,144 bytes: a longer one is cut where a character begins.
            char bounded[PartialTextBytes];
            copyUtf8Bounded(bounded, sizeof bounded, r.text.c_str());
            m_partialText = bounded;
            m_partialSerial = bestExit->serial;
        }
    }
    if (m_history.size() > 64)
        m_history.resize(32);
    if (m_partialText == m_previousPartial) {
        ++m_stableFrames;
    } else {
        m_stableFrames = 0;
        m_previousPartial = m_partialText;
    }
    if (!nearEnd) {
        m_finalFrames = 0;
        return m_stableFrames >= m_params[StableLimit];
    }
    if (m_stopFlag && *m_stopFlag)
        return true;
    if (bestAll && bestAll->exit().valid() && canEnd(bestAll))
        ++m_finalFrames;
    else
        m_finalFrames = 0;
    return m_finalFrames > 0 || m_stableFrames > 49;
}

const Result *Decoder::decodeChunk(ScoreTable &table, int firstFrame, int frameCount, bool isLast, int *outCount)
{
    if (m_closed) {
        *outCount = int(m_nbest.size());
        return m_nbest.data();
    }
    bool finished = false;
    const int saved[4] = {m_params[MaxWordEndNew], m_params[MaxPhoneEndNew], m_params[MaxWordEndOld],
                          m_params[MaxPhoneEndOld]};
    for (int k = 0; k < frameCount && !finished; ++k) {
        // The second frame of each pair expands with narrower candidate lists.
        const bool second = k % 2 == 1;
        if (second) {
            m_params[MaxWordEndNew] >>= 1;
            m_params[MaxPhoneEndNew] >>= 1;
            m_params[MaxWordEndOld] = m_params[MaxPhoneEndOld] = 2;
        }
        finished = step(table, firstFrame + k);
        m_params[MaxWordEndNew] = saved[0], m_params[MaxPhoneEndNew] = saved[1];
        m_params[MaxWordEndOld] = saved[2], m_params[MaxPhoneEndOld] = saved[3];
    }
    if (!finished && !isLast) {
        *outCount = -1;
        return nullptr;
    }
    close();
    *outCount = int(m_nbest.size());
    return m_nbest.data();
}

} // namespace voxgrade
