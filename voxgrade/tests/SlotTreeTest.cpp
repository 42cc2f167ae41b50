/*
 * Builds small pronunciation trees and follows their links node by node. buildSlotTree can be
 * called repeatedly to add words to one tree, numberTails finishes it, and freeSlotTree gives the
 * nodes back. Paths start under root and reach a node that holds the word; its child lies in the
 * tail list under tailRoot(), where words with the same ending meet.
 */
#include "MemPool.h"
#include "SlotTree.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace voxgrade;

namespace {

PronEntry entry(const char *word, std::initializer_list<uintptr_t> units)
{
    PronEntry e;
    e.word = reinterpret_cast<uintptr_t>(word);
    for (uintptr_t u : units)
        e.units[e.unitCount++] = u;
    return e;
}

// The field word has two uses: on a word node it holds the address of the text, on the tail root
// that of the first tail node. The caller must know which kind of node it has.
const char *wordOf(const TreeNode *n) { return reinterpret_cast<const char *>(n->word); }
TreeNode *tailChild(const TreeNode *n) { return reinterpret_cast<TreeNode *>(n->word); }

class SlotTrees : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The allocation counts outlive a single test, so only their growth since the fixture was
        // constructed is compared.
        freeSlotTree(tree);
        // Every node went back: the counted blocks balance.
        EXPECT_EQ(allocStats.blocksAllocated - allocsBefore, allocStats.blocksFreed - freesBefore);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void add(std::initializer_list<PronEntry> entries)
    {
        std::vector<PronEntry> list(entries);
        ASSERT_NE(buildSlotTree(tree, list.data(), int(list.size()), counter), nullptr);
    }
    SlotTree tree;
    int counter = 0;
    long long allocsBefore = allocStats.blocksAllocated, freesBefore = allocStats.blocksFreed;
};

} // namespace

TEST_F(SlotTrees, OneUnitWordIsWidenedAroundEmptyUnits)
{
    // The single unit 7 is stored as 0, 7, 0, so that head, word node and tail are separate nodes.
    add({entry("sil", {7})});
    ASSERT_NE(numberTails(tree, counter), nullptr);
    TreeNode *r0 = tree.root, *r1 = tree.tailRoot();
    TreeNode *head = r0->child;
    EXPECT_EQ(head->key, 0u);
    EXPECT_EQ(head->word, 0u);
    TreeNode *word = head->child;
    EXPECT_EQ(word->key, 7u);
    EXPECT_STREQ(wordOf(word), "sil");
    TreeNode *t = word->child;
    EXPECT_EQ(t->key, 0u);
    EXPECT_EQ(tailChild(r1), t);
    EXPECT_TRUE(isExitNode(t->child));
    EXPECT_EQ(tree.nPhTri, 3);
    EXPECT_EQ(tree.nHead, 1);
    EXPECT_EQ(tree.nTail, 1);
    EXPECT_EQ(tree.nNode, 6); // two roots, three units, one exit
    EXPECT_EQ(tree.heads()[0], head);
}

TEST_F(SlotTrees, SecondWordSplitsTheFirstWordsTailIntoItsWordNode)
{
    add({entry("abcd", {1, 2, 3, 4})});
    add({entry("abce", {1, 2, 3, 5})});
    ASSERT_NE(numberTails(tree, counter), nullptr);
    TreeNode *a = tree.root->child;
    ASSERT_EQ(a->key, 1u);
    EXPECT_EQ(a->word, 0u);
    TreeNode *b = a->child;
    ASSERT_EQ(b->key, 2u);
    EXPECT_EQ(b->word, 0u); // shared now: the first word moved down one level
    TreeNode *c1 = b->child;
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->key, 3u);
    EXPECT_STREQ(wordOf(c1), "abcd");
    // Both siblings have key 3 because a word node belongs to one word, even where the units
    // agree.
    ASSERT_NE(c1->next, nullptr);
    EXPECT_EQ(c1->next->key, 3u);
    EXPECT_STREQ(wordOf(c1->next), "abce");
    // First-level tail nodes d and e in one circular list, numbered in the order made.
    TreeNode *d = tailChild(tree.tailRoot());
    ASSERT_EQ(d->key, 4u);
    ASSERT_EQ(d->next->key, 5u);
    EXPECT_EQ(d->next->next, d);
    EXPECT_EQ(c1->child, d);
    EXPECT_EQ(c1->next->child, d->next);
    // The key of an exit node is its number, not a unit: 0 behind d and 1 behind e.
    EXPECT_EQ(d->child->key, 0u);
    EXPECT_EQ(d->next->child->key, 1u);
    EXPECT_EQ(tree.lastExit, d->next->child);
}

TEST_F(SlotTrees, WordsEndingAlikeShareTheirTail)
{
    add({entry("xyz", {10, 11, 12}), entry("wyz", {13, 11, 12})});
    ASSERT_NE(numberTails(tree, counter), nullptr);
    EXPECT_EQ(tree.nHead, 2);
    EXPECT_EQ(tree.nTail, 1);
    TreeNode *x = tree.root->child, *w = x->next;
    EXPECT_EQ(x->key, 10u);
    EXPECT_EQ(w->key, 13u);
    EXPECT_EQ(x->child->child, w->child->child); // both word nodes y continue at one z
    EXPECT_EQ(x->child->child->key, 12u);
    // Node ids come from the network's counter, unique across the tree.
    EXPECT_EQ(counter, tree.nNode);
}

TEST_F(SlotTrees, EmptyTreeCannotBeFinished)
{
    EXPECT_EQ(numberTails(tree, counter), nullptr);
    // TearDown frees the tree again, so a second call on an empty tree must be harmless to the
    // counts.
    EXPECT_FALSE(freeSlotTree(tree));
}

TEST(SlotTreeSearch, FindSiblingStopsAtTheStopNodeOrTheListEnd)
{
    TreeNode n[3];
    for (int i = 0; i < 3; ++i) {
        resetTreeNode(n[i]);
        n[i].key = uintptr_t(i + 1);
    }
    n[0].next = &n[1];
    n[1].next = &n[2];
    bool found = false;
    EXPECT_EQ(findSibling(&n[0], 3, nullptr, &found), &n[2]);
    EXPECT_TRUE(found);
    // On a miss the last node visited is returned rather than null, so the flag alone tells a hit
    // from a miss.
    EXPECT_EQ(findSibling(&n[0], 9, nullptr, &found), &n[2]);
    EXPECT_FALSE(found);
    n[2].next = &n[0]; // circular, stopping where it began
    // Start and stop are the same node, so the stop must not be tested before the first step. The
    // search visits keys 2, 3 and 1 and ends at n[0].
    EXPECT_EQ(findSibling(&n[1], 9, &n[1], &found), &n[0]);
    EXPECT_FALSE(found);
    EXPECT_EQ(n[0].id, -1);
    EXPECT_EQ(n[0].score, 255);
}
