/*
 * Builds, numbers, scores and frees the pronunciation tree of one slot. Words share leading units
 * in a head tree below the first root and trailing units in a tail tree below the second, and each
 * word node points from the first into the second. The same node fields change meaning between
 * halves: in the head, `word` carries the word and `child` leads toward its end; in the tail,
 * `word` leads to nodes nearer the word's start and `child` back toward its end. buildSlotTree may
 * run repeatedly on one tree, and numberTails then gives each distinct last unit an exit node.
 */
#include "SlotTree.h"

#include "MemPool.h"

#include <cmath>
#include <cstring>

namespace voxgrade {

// Room for four pointers and 8 more bytes, 40 bytes with 8-byte pointers; makeNode passes the pool
// a kind but no size, so an oversized node has to be caught here.
static_assert(sizeof(TreeNode) <= 4 * sizeof(void *) + 8, "tree nodes fit the pool's element");

namespace {

TreeNode *makeNode(int &counter)
{
    auto *n = static_cast<TreeNode *>(poolAlloc(globalPool, TreeNodeKind));
    if (!n)
        return nullptr;
    std::memset(n, 0, sizeof *n);
    n->score = 255;
    n->id = counter++;
    return n;
}

void releaseNode(TreeNode *n)
{
    if (!n)
        return;
    // Below the pool's level nodes are single counted blocks; above it they go back to the stack.
    if (TreeNodeKind >= globalPool.level)
        countedFree(n);
    else
        poolFree(globalPool.kinds[TreeNodeKind], n);
}

void insertAfter(TreeNode *at, TreeNode *x)
{
    x->next = at->next;
    at->next = x;
}

TreeNode *asNode(uintptr_t v) { return reinterpret_cast<TreeNode *>(v); }

// Stops at word nodes: their child belongs to the tail tree, which several words may share and
// freeTailList releases.
void freeHead(TreeNode *n)
{
    while (n) {
        TreeNode *next = n->next;
        if (n->word == 0)
            freeHead(n->child);
        releaseNode(n);
        n = next;
    }
}

// A tail node's children hang from its `word`, its siblings form a circular list.
void freeTailList(TreeNode *first)
{
    if (!first)
        return;
    TreeNode *n = first;
    do {
        TreeNode *next = n->next;
        freeTailList(asNode(n->word));
        releaseNode(n);
        n = next;
    } while (n && n != first);
}

} // namespace

void resetTreeNode(TreeNode &node)
{
    std::memset(&node, 0, sizeof node);
    node.id = -1;
    node.score = 255;
}

// The units themselves stay as they were; buildSlotTree reads only the first unitCount of them.
void resetPronEntry(PronEntry &entry)
{
    entry.word = 0;
    entry.unitCount = 0;
}

// On a miss this returns the last node looked at, so the caller can insert behind it. A null stop
// suits the head lists, which end in null; for a tail ring, stop is the node where the scan would
// come round again.
TreeNode *findSibling(TreeNode *start, uintptr_t key, TreeNode *stop, bool *found)
{
    *found = false;
    TreeNode *n = start;
    if (!n)
        return nullptr;
    while (true) {
        if (n->key == key) {
            *found = true;
            return n;
        }
        if (!n->next || n->next == stop)
            return n;
        n = n->next;
    }
}

// Adds the entries to the tree and returns its first root, or null when a node cannot be
// allocated. For units a b c d, the head gets a and the word node b, the tail gets d and then c.
// Adding a b e d turns b into a shared node, c into the first word's node and e into the second's,
// both pointing to the one tail node d.
TreeNode *buildSlotTree(SlotTree &tree, const PronEntry *entries, int count, int &counter)
{
    if (!tree.root) {
        TreeNode *r0 = makeNode(counter);
        if (!r0)
            return nullptr;
        TreeNode *r1 = makeNode(counter);
        if (!r1) {
            releaseNode(r0);
            return nullptr;
        }
        r0->next = r1;
        r1->next = r0;
        tree.root = tree.root2 = r0;
        tree.nPhrase = tree.nWord = tree.nPhTri = tree.reserved = tree.nHead = tree.nTail = 0;
        tree.nNode = 2;
    }
    TreeNode *const r0 = tree.root, *const r1 = r0->next;
    // Counted before any node is made, so after a failure halfway freeSlotTree still sees phrases
    // and releases the partial tree.
    tree.nPhrase += count;
    for (int e = 0; e < count; ++e) {
        const PronEntry &entry = entries[e];
        uintptr_t u[MaxPronUnits + 2];
        int n = entry.unitCount;
        if (n <= 0)
            continue; // the phrase parser never hands over an empty pronunciation
        // Each word needs a head node, a word node and a tail node, so short pronunciations are
        // padded with key 0 to three units: x becomes 0 x 0, and x y becomes x 0 y.
        if (n == 1) {
            u[0] = 0, u[1] = entry.units[0], u[2] = 0;
            n = 3;
        } else if (n == 2) {
            u[0] = entry.units[0], u[1] = 0, u[2] = entry.units[1];
            n = 3;
        } else {
            std::memcpy(u, entry.units, sizeof(uintptr_t) * size_t(n));
        }
        tree.nPhTri += n;
        if (!tree.lm && entry.word)
            tree.nWord += int(std::strlen(reinterpret_cast<const char *>(entry.word)) / 3);

        // Head phase: shared nodes down to the word node.
        TreeNode *parent = r0, *cur = r0->child, *wordNode = nullptr;
        int j = 0;
        while (j < n - 1) {
            TreeNode *after = nullptr;
            bool descended = false;
            if (cur) {
                TreeNode *match = nullptr, *last = cur;
                bool found = false;
                if (cur->key == u[j])
                    match = cur;
                else if (cur->next) {
                    TreeNode *r = findSibling(cur->next, u[j], nullptr, &found);
                    if (found)
                        match = r;
                    else
                        last = r;
                }
                // At j == n - 2 the word node has to be made here, because the last unit must stay
                // in the tail.
                if (match && j != n - 2) {
                    TreeNode *runLast = match;
                    for (TreeNode *r = match; r && r->key == u[j]; r = r->next) {
                        runLast = r;
                        if (r->word == 0) {
                            parent = r, cur = r->child, ++j, descended = true;
                            break;
                        }
                        TreeNode *c = r->child;
                        if (c && c->next == c && c->word == 0 && c->child != r1) {
                            // The word's own tail node becomes its word node one level down.
                            c->child->word = 0;
                            c->word = r->word;
                            // Head lists end in null; the tail ring's link to itself would keep
                            // later sibling scans and freeHead going round forever.
                            c->next = nullptr;
                            r->word = 0;
                            parent = r, cur = c, ++j, descended = true;
                            break;
                        }
                    }
                    // Inserting behind the run keeps siblings with equal keys adjacent, which the
                    // loop over the run relies on.
                    if (!descended)
                        after = runLast;
                } else {
                    after = match ? match : last;
                }
            }
            if (descended)
                continue;
            TreeNode *x = makeNode(counter);
            if (!x)
                return nullptr;
            if (after)
                insertAfter(after, x);
            x->key = u[j];
            if (j == 0)
                ++tree.nHead;
            else
                x->word = entry.word;
            if (!parent->child)
                parent->child = x;
            ++tree.nNode;
            parent = x;
            if (j != 0) {
                wordNode = x;
                break;
            }
            // A new first-level node never carries a word, so the next pass makes the word node
            // below it, where there are no siblings yet.
            j = 1;
            cur = nullptr;
        }

        // Tail phase: from the last unit back toward the word node.
        TreeNode *t = r1, *cand = asNode(t->word);
        for (int k = n - 1; k > j; --k) {
            if (cand && cand->key == u[k]) {
                t = cand, cand = asNode(cand->word);
                continue;
            }
            TreeNode *examined = cand;
            if (cand && cand->next && cand->next != cand) {
                bool found = false;
                TreeNode *f = findSibling(cand->next, u[k], cand, &found);
                if (found) {
                    t = f, cand = asNode(f->word);
                    continue;
                }
                examined = f;
            }
            TreeNode *y = makeNode(counter);
            if (!y)
                return nullptr;
            // A first child forms a ring of one; later siblings join behind the last node, so ring
            // order is order of creation.
            if (!cand)
                y->next = y;
            else
                insertAfter(examined, y);
            y->key = u[k];
            y->child = t;
            if (k == n - 1)
                ++tree.nTail;
            if (!t->word)
                t->word = reinterpret_cast<uintptr_t>(y);
            ++tree.nNode;
            t = y, cand = nullptr;
        }
        // t is now the tail node of the unit right after the word node's, which joins the two
        // halves.
        wordNode->child = t;
    }
    return r0;
}

// Stores an array of the first-level head nodes in the first root's key, then gives the tail nodes
// of last units their exit nodes. It belongs after the last buildSlotTree call, which recognises a
// last unit by its child still being the second root.
TreeNode *numberTails(SlotTree &tree, int &counter, const std::function<void(SlotTree &)> &finished)
{
    TreeNode *r0 = tree.root;
    if (!r0)
        return nullptr;
    auto **heads = static_cast<TreeNode **>(countedAlloc(sizeof(TreeNode *) * size_t(tree.nHead > 0 ? tree.nHead : 1)));
    if (!heads)
        return nullptr;
    int h = 0;
    for (TreeNode *n = r0->child; n && h < tree.nHead; n = n->next)
        heads[h++] = n;
    if (r0->key)
        countedFree(reinterpret_cast<void *>(r0->key));
    r0->key = reinterpret_cast<uintptr_t>(heads);
    // The callback sees the head array in place but no exit nodes yet.
    if (finished)
        finished(tree);
    TreeNode *r1 = r0->next;
    TreeNode *first = asNode(r1->word);
    if (!first)
        return r0;
    uintptr_t index = 0;
    TreeNode *n = first;
    do {
        TreeNode *e = makeNode(counter);
        if (!e)
            return nullptr;
        // Exit indices follow the ring from 0, so if the first phrase ends in d and a later one in
        // g, d gets exit 0 and g exit 1.
        e->key = index++;
        ++tree.nNode;
        tree.lastExit = e;
        n->child = e;
        n = n->next;
    } while (n && n != first);
    return r0;
}

// Works bottom up: a shared node ends with the lowest score below it, starting from 255. Word
// nodes costing 50 and 80 give their parent 50, while a lone 300 leaves the parent at 255. Without
// a language model all scores stay 255.
bool setLookahead(SlotTree &tree, TreeNode *list, TreeNode *parent)
{
    for (TreeNode *x = list; x; x = x->next) {
        x->score = 255;
        if (x->word == 0)
            setLookahead(tree, x->child, x);
        else if (tree.lm) {
            LmState empty;
            const int s = tree.lm->score(int(x->word), empty);
            // Dividing by the factor undoes the model's integer scaling; a ratio of -2.0 becomes a
            // cost of 50.
            const float ratio = float(s) / tree.lm->factor();
            const float cost = float(double(ratio) * -25.0);
            x->score = int16_t(int32_t(std::trunc(cost)) & 0xffff);
        }
        if (parent && x->score < parent->score)
            parent->score = x->score;
    }
    return true;
}

bool freeSlotTree(SlotTree &tree)
{
    TreeNode *r0 = tree.root;
    if (!r0)
        return false;
    if (r0->key)
        countedFree(reinterpret_cast<void *>(r0->key));
    r0->key = 0;
    if (tree.nPhrase > 0) {
        TreeNode *r1 = r0->next;
        freeHead(r0->child);
        releaseNode(r0);
        TreeNode *first = asNode(r1->word);
        if (first) {
            TreeNode *n = first;
            do {
                // Exit nodes hang from `child`, which freeTailList does not follow, so they go
                // first. Where numberTails has not reached a node, its child is still the second
                // root, which is released once at the end.
                if (n->child && n->child != r1)
                    releaseNode(n->child);
                n = n->next;
            } while (n && n != first);
        }
        freeTailList(first);
        releaseNode(r1);
        tree.root = nullptr;
        tree.nPhrase = tree.nWord = tree.nPhTri = tree.nHead = tree.nTail = tree.nNode = 0;
        tree.reserved = 0;
        tree.root2 = nullptr;
        tree.lastExit = nullptr;
        tree.core = tree.garbage = tree.weighted = 0;
    }
    return true;
}

} // namespace voxgrade
