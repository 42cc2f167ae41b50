// The pronunciation prefix tree of one grammar slot: words that begin alike share a head tree,
// words that end alike share a tail tree, and each word owns one node between the two.
#pragma once

#include "LM.h"

#include <cstdint>
#include <functional>

namespace voxgrade {

// Pointer-wide fields: a key is an HMM definition's address or a tagged packed triphone id, and
// a tail node's `word` holds a node.
struct TreeNode {
    TreeNode *child;
    TreeNode *next;
    uintptr_t key;
    uintptr_t word;
    int32_t id;
    int16_t score;
};

constexpr int TreeNodeKind = 4; // memory pool kind of the nodes
constexpr int MaxPronUnits = 200;
constexpr int MaxPronEntries = 100;

struct PronEntry {
    uintptr_t word = 0; // the word's id in a slot with a language model, else its text
    uintptr_t units[MaxPronUnits] = {};
    uint8_t unitCount = 0;
};

struct SlotTree {
    TreeNode *root = nullptr; // R0; R0.next is the tail root R1
    int nPhrase = 0, nWord = 0, nPhTri = 0, nHead = 0, nTail = 0, nNode = 0;
    int reserved = 0;
    uint8_t core = 0, garbage = 0, weighted = 0;
    const LM *lm = nullptr;
    TreeNode *root2 = nullptr;
    TreeNode *lastExit = nullptr;

    TreeNode *tailRoot() const { return root ? root->next : nullptr; }
    // First-level head nodes in list order, after numberTails.
    TreeNode *const *heads() const { return root ? reinterpret_cast<TreeNode *const *>(root->key) : nullptr; }
};

TreeNode *findSibling(TreeNode *start, uintptr_t key, TreeNode *stop, bool *found);
// Adds the entries; null when a node cannot be had (nodes made before stay in the tree).
TreeNode *buildSlotTree(SlotTree &tree, const PronEntry *entries, int count, int &nodeCounter);
// Builds the head array, lets finished set the slot's flags and log its statistics, then makes
// one exit node per first-level tail node; null for an empty tree or a node that cannot be had.
TreeNode *numberTails(SlotTree &tree, int &nodeCounter, const std::function<void(SlotTree &)> &finished = {});
// Look-ahead costs of the word nodes below list, each shared node taking its children's minimum.
bool setLookahead(SlotTree &tree, TreeNode *list, TreeNode *parent);
bool freeSlotTree(SlotTree &tree);

// True for a node the tail tree ends in (made by numberTails).
inline bool isExitNode(const TreeNode *n) { return n && !n->child; }

void resetTreeNode(TreeNode &node);
void resetPronEntry(PronEntry &entry);

} // namespace voxgrade
