// Time-synchronous Viterbi beam search with token passing over the grammar network, unrolled on
// demand: every live search node is one copy of a phone HMM at one position of a grammar token's
// slot tree. Scores are 32-bit integers in one log unit, larger is better.
#pragma once

#include "MemPool.h"
#include "NET.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace voxgrade {

constexpr int NoScore = -100000000;
constexpr int MissingRowScore = 1234567;

// The acoustic scores of one session, by detector frame, with the two frame maxima.
class ScoreTable {
public:
    virtual ~ScoreTable() = default;
    virtual int score(int pdf, int frame) = 0;
    virtual int silencePdf() const = 0;
    virtual bool hasRow(int frame) const = 0;
    // The state's score where silence may stand in for it: flag -1 never, 0 when silence
    // scores higher (the flag then becomes 1), 1 always.
    int scoreWithSilence(int pdf, int frame, int8_t &flag);
    int frameBest = NoScore, frameBestSpeech = NoScore;
};

struct ResultWord {
    std::string label;
    int score = 0, lmScore = 0;
    int startFrame = 0, endFrame = 0;
    bool coreFlag = false, garbageFlag = false;
    float confidence = 1.0f;
    int phone = 0; // centre phone of the entry's HMM (phone table index), 0 unknown
    // The entry is a word's first phone. A word's label sits where its pronunciation becomes
    // unique in the slot tree, so later phones of the word follow the labelled entry.
    bool wordStart = false;
};

struct Result {
    std::string text;
    int score = 0, lmScore = 0;
    float confidence = 1.0f;
    std::vector<ResultWord> words;
    void computeConfidence(int low, int high, float floor, float ceiling);
};

// A doubly linked list through the nodes' own prev and next links, so that joining and leaving
// it allocates nothing.
template <typename Node>
struct IntrusiveList {
    struct iterator {
        Node *n;
        Node *operator*() const { return n; }
        iterator &operator++()
        {
            n = n->next;
            return *this;
        }
        iterator operator++(int)
        {
            iterator was = *this;
            n = n->next;
            return was;
        }
        bool operator!=(const iterator &o) const { return n != o.n; }
        bool operator==(const iterator &o) const { return n == o.n; }
    };
    iterator begin() const { return {head}; }
    iterator end() const { return {nullptr}; }
    int size() const { return count; }
    bool empty() const { return !head; }
    void pushFront(Node *x)
    {
        x->prev = nullptr;
        x->next = head;
        if (head)
            head->prev = x;
        head = x;
        ++count;
    }
    void insertAfter(Node *at, Node *x)
    {
        x->prev = at;
        x->next = at->next;
        if (at->next)
            at->next->prev = x;
        at->next = x;
        ++count;
    }
    void erase(Node *x)
    {
        (x->prev ? x->prev->next : head) = x->next;
        if (x->next)
            x->next->prev = x->prev;
        x->prev = x->next = nullptr;
        --count;
    }
    Node *head = nullptr;
    int count = 0;
};

struct ChildKey;

class Decoder {
public:
    // Kinds of the decoder's own pool: links of the paths' back-pointer chains and instances.
    static constexpr int LinkKind = 0, InstanceKind = 1;
    static constexpr int ParamCount = 20;
    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // ctc: the acoustic model's ctc flag chooses the second column of defaults.
    void create(NET *net, int maxActive, int beam, bool ctc);
    void reset();
    bool setParam(int index, float value);
    int param(int index) const { return index >= 0 && index < ParamCount ? m_params[index] : 0; }
    int mode() const { return m_mode; }
    int addStartTree(int treeIndex, bool keep);
    void setSpeech(int start, int end);
    // The owning session's stop flag: set, it ends the utterance within five frames of the
    // speech end.
    void setStopFlag(const bool *flag) { m_stopFlag = flag; }
    // The n-best array once the utterance is closed (count in outCount), else null.
    const Result *decodeChunk(ScoreTable &table, int firstFrame, int frameCount, bool isLast, int *outCount);
    const std::string &partialText() const { return m_partialText; }
    // The word label of the last frame's best word end, null when the frame had none or it lies
    // inside a word.
    const char *lastWordEnd() const { return m_lastWordEnd; }
    const std::vector<Result> &nbest() const { return m_nbest; }
    int activeCount() const { return m_active.size(); }
    // The decoder's pool of links and instances, for its accounting; the elements per block can
    // be chosen until the pool's first use.
    const MemPool &pool() const { return m_pool; }
    bool setPoolBatches(int links, int instances);
    // Frames at the end of the best instance's path that belong to silence words; 0 when that
    // instance has no exit token.
    int trailingSilence() const;
    // The n-best array's first record once it exists, else the back-trace of the current best
    // word end; false when there is neither.
    bool bestResult(Result *out) const;
    // Moves position forward in whole steps over the best path's words that accept takes;
    // 1 when it moved.
    template <typename Accept>
    int advanceSegment(int step, int *position, Accept accept) const
    {
        Result r;
        if (step <= 0 || !bestResult(&r))
            return 0;
        const int before = *position;
        for (const ResultWord &w : r.words) {
            if (w.label.empty() || !accept(w.label))
                continue;
            const int from = std::max(*position, w.startFrame);
            const int steps = (w.endFrame - from + 1) / step;
            if (steps > 0)
                *position = from + steps * step;
        }
        return *position != before ? 1 : 0;
    }
    // Frames of a result's words that are not silence words.
    static int speechFrames(const Result &result);
    int maxActive() const { return m_maxActive; }
    // Since the last reset: branches into language-model slots passed over by their look-ahead,
    // and instances put together for the entry check. Parameter 10 set to non-zero stops the
    // search reading the look-ahead of head groups.
    long long lookaheadSkips() const { return m_lookaheadSkips; }
    long long entryChecks() const { return m_entryChecks; }

private:
    struct Link;
    struct Token;
    struct HmmInstance;
    struct Positions;
    struct TopList;
    struct Pending;
    class PendingKeys;
    struct Pendings;

    bool step(ScoreTable &table, int frame);
    void startInstances(ScoreTable &table, int frame);
    void expand(ScoreTable &table, HmmInstance *inst, int frame);
    void makeInstance(HmmInstance *parent, const GramNode *gram, TreeNode *node, bool tail, const HmmDef *def,
                      TreeNode *wordNode, bool crossWord);
    // Fills in what an instance takes from its place in the tree, its parent and the language
    // model; the serial and the tokens are left to the caller.
    void putTogether(HmmInstance *inst, HmmInstance *parent, const GramNode *gram, TreeNode *node, bool tail,
                     const HmmDef *def, TreeNode *wordNode, bool crossWord, uintptr_t word) const;
    // The instance of a child the prune kept, with the entry's link; null when the pool has none.
    HmmInstance *build(const Pending &p, Link *link);
    void addSuccessorsAt(HmmInstance *parent, const GramNode *gram, TreeNode *node, bool tail, TreeNode *wordNode,
                         const HmmDef *def, ScoreTable &table, int frame, int depth);
    void enterBranch(HmmInstance *parent, const GramNode *gram, int branch, const HmmDef *head, ScoreTable &table,
                     int frame);
    bool headReachable(const HmmInstance *parent, const HmmDef *head, ScoreTable &table, int frame) const;
    // What a wordless first node's look-ahead bonus must reach for its entry to stay in the beam.
    int64_t lookaheadNeeded(const HmmInstance *parent, const HmmDef *head, ScoreTable &table, int frame) const;
    void hmmStep(ScoreTable &table, HmmInstance *inst, int frame);
    // The parent's exit into the instance's first state, where it beats what first holds.
    // linkLater: the entry token's link is left to the prune, which makes it if the instance stays.
    void enterFromParent(ScoreTable &table, HmmInstance *inst, int frame, Token &first, bool linkLater = false);
    // The link of a path through parent's exit at the previous frame; null when the pool has none.
    Link *entryLink(const HmmInstance *parent, int frame);
    void removeInstance(HmmInstance *inst);
    void prune(int binLimit);
    bool canEnd(const HmmInstance *inst) const;
    bool loopsBack(const HmmInstance *inst) const;
    std::vector<const HmmDef *> tailDefs(const GramNode *gram, int exitIndex) const;
    int entryPenalty(const HmmInstance *inst, const HmmInstance *parent) const;
    bool passesLookahead(ScoreTable &table, const HmmInstance *from, const HmmDef *to, int frame) const;
    bool backTrace(const HmmInstance *inst, int type, Result *out) const;
    void close();
    void clearInstances();
    void clearUtterance();
    int lookaheadOf(const TreeNode *node) const;

    // Among the parent's children, built and pending.
    bool hasChild(const HmmInstance *parent, const ChildKey &key) const;
    // A child the prune built joins its parent's children, in the parent's child table once its
    // built children reach the table's size; the first child is the prune's to set.
    void addChild(HmmInstance *parent, HmmInstance *inst);
    void addPendingChild(HmmInstance *parent, Pending *p);
    void freeInstance(HmmInstance *inst);
    void dropKidKeys(HmmInstance *inst);
    Link *newLink();

    MemPool m_pool;
    NET *m_net = nullptr;
    IntrusiveList<HmmInstance> m_active;
    std::vector<const GramNode *> m_startTrees;
    int m_params[ParamCount] = {};
    int m_mode = 0;
    int m_maxActive = 3000, m_configuredMaxActive = 3000, m_beam = 30000;
    bool m_ctc = false;
    int m_multiplier = 8;
    int m_acousticThreshold = NoScore;
    int m_best = NoScore;
    int m_speechStart = -1, m_speechEnd = -1;
    int m_stableFrames = 0, m_finalFrames = 0;
    int m_silenceRun = 0, m_lastSilence = 0, m_silenceCount = 0;
    int m_silenceWindow = 2500; // instances this close to the best count on a silence run's first frame
    std::vector<unsigned long long> m_history; // best word-end instance of each frame, newest first
    unsigned long long m_partialSerial = 0;
    const char *m_lastWordEnd = nullptr;
    std::string m_partialText, m_previousPartial;
    std::vector<Result> m_nbest;
    bool m_closed = false;
    bool m_started = false;
    unsigned long long m_serial = 0;
    int m_frame = -1;
    int m_cutMargin = 9000; // how far below the best the last frame's global prune cut
    int m_binThreshold[20] = {};
    std::unique_ptr<Positions> m_positions;
    // A frame's expansion candidates and the prune's working lists, kept so that a frame
    // allocates nothing.
    struct Candidate {
        HmmInstance *inst;
        int exit;
    };
    std::vector<Candidate> m_candidates[4];
    std::vector<const LinkPair *> m_enteredPairs; // of one head group's expansion
    // The prune's items in active-list order: an instance, or a child not yet built.
    struct PruneItem {
        HmmInstance *inst;
        Pending *pending;
        TopList *topList; // its grammar position's top list while listed there this frame
        int8_t bin;    // pruning bin of this frame, -1 none
    };
    std::vector<PruneItem> m_pruneItems;
    std::vector<int> m_pruneBest;
    std::vector<int> m_binListed[20];
    // A frame's expansion makes its children as pending entries, which the prune takes in the
    // active list's order as if they were there; only those it keeps are built.
    std::unique_ptr<Pendings> m_pendings;
    ScoreTable *m_table = nullptr;
    const bool *m_stopFlag = nullptr;
    long long m_lookaheadSkips = 0, m_entryChecks = 0; // set while a frame's expansions step their children at once
};

} // namespace voxgrade
