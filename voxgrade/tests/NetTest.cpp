/*
 * Checks how grammar text becomes slots, tries of grams and the links between them. A test parses
 * a text through the fixture, then walks from a tree's root along child and next, and looks at the
 * slot, token and incoming link of the nodes it meets. What was refused or replaced is read from
 * the captured log, whose exact wording the tests rely on. Slots outlive a parse, so several tests
 * parse twice to see what is rebuilt in place, and others fill a slot from a language model read
 * from a pack.
 */
#include "Log.h"
#include "MemPool.h"
#include "NET.h"
#include "OraclePack.h"
#include "PackReader.h"
#include "voxgrade/PackLayout.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace voxgrade;
using namespace voxtest;

namespace {

// Gives every test a pack in a temporary directory, the models loaded from it and a net bound to
// them.
class Net : public ::testing::Test {
protected:
    void SetUp() override
    {
        pack = writeOraclePack(dir, "");
        ASSERT_TRUE(models.load(pack));
        // The net works with the addresses of these models, so they have to be loaded before any
        // grammar is parsed.
        net.bind(&models.hmm, &models.dict, &models.user);
        // The log level is global. The tests search the log for messages, so it is raised here and
        // put back to 0 in TearDown for other tests.
        logLevel = 1;
    }
    void TearDown() override { logLevel = 0; }
    // Parses text with the log captured into log.
    int parse(const std::string &text, int treeId = -1)
    {
        ::testing::internal::CaptureStdout();
        // A treeId of -1 takes every tree in the text, another value only that tree; the result is
        // the number of trees built. Google Test allows one stdout capture at a time, so parse
        // must not be called while a test holds its own.
        const int n = net.parseGrammar(treeId, text.c_str());
        log = ::testing::internal::GetCapturedStdout();
        return n;
    }
    // Counts the sibling chain below n; a null node counts as having no children.
    static int children(const GramNode *n)
    {
        int count = 0;
        for (const GramNode *c = n ? n->child : nullptr; c; c = c->next)
            ++count;
        return count;
    }

    // Members are destroyed in reverse order, so net goes before the models it points to, and the
    // directory with the pack goes last. Keep this order.
    QTemporaryDir dir;
    std::string pack, log;
    OracleModels models;
    NET net;
};

} // namespace

TEST_F(Net, SlotOfPhrasesOnLinesOfTheirOwn)
{
    EXPECT_EQ(parse("$k0=\nalpha:REF__0\nbravo:REF__1\nsil:GBG;\n##\nNET_TREE_ID 0\n( $k0 )\n"), 1);
    NetSlot *k0 = net.findSlot("$k0");
    ASSERT_NE(k0, nullptr);
    EXPECT_EQ(k0->tree.nPhrase, 3);
    // The phrase keeps its text after the colon, although only the word before it is pronounced.
    EXPECT_STREQ(k0->firstPhrase, "alpha:REF__0");
    EXPECT_STREQ(k0->lastPhrase, "sil:GBG");
    // alpha and bravo start with a boundary-context unit each, sil with the empty unit.
    EXPECT_EQ(k0->tree.nHead, 3);
    EXPECT_NE(log.find("slot $k0: nPhrase: 3;"), std::string::npos) << log;
}

TEST_F(Net, GramsOfTreesShareTheirPrefixes)
{
    const std::string text = "$SIL = sil;\n$a = alpha;\n$b = bravo;\n$c = charlie;\n##\n"
                             "NET_TREE_ID 0\n( $SIL_LOOP $a $b )\n( $SIL_LOOP $a $c )\n"
                             "NET_TREE_ID 1\n( $SIL_LOOP $c_LOOP $SIL_LOOP )\n";
    EXPECT_EQ(parse(text), 2);
    const GramNode *t0 = net.treeRoot(0);
    // Both grams of tree 0 begin with the same tokens, so the trie holds $SIL and $a once and
    // forks only at $b and $c.
    ASSERT_EQ(children(t0), 1);
    const GramNode *sil = t0->child;
    EXPECT_EQ(sil->slot, net.findSlot("$SIL"));
    ASSERT_EQ(children(sil), 1); // $a shared by both grams
    const GramNode *a = sil->child;
    ASSERT_EQ(children(a), 2);
    // The gram's number sits on the node of its last token, and that node also has an endLink out
    // of the grammar.
    EXPECT_EQ(a->child->token.gramId, 0);
    EXPECT_EQ(a->child->next->token.gramId, 1);
    EXPECT_NE(a->child->token.endLink, nullptr);
    // The loop token jumps to itself.
    ASSERT_EQ(sil->jumpNodes.size(), 1u);
    EXPECT_EQ(sil->jumpNodes[0], sil);
    EXPECT_NE(log.find("## netTree 1, add real gram 1, output gram 1"), std::string::npos) << log;
    EXPECT_NE(log.find("total netTree num  : 2"), std::string::npos) << log;
    const GramNode *t1 = net.treeRoot(1);
    ASSERT_EQ(children(t1), 1);
    // Tree 1 starts at 100 where tree 0 had 0 and 1, so gram numbers of different trees do not
    // collide here.
    EXPECT_EQ(t1->child->child->child->token.gramId, 100);
    // Only the tree asked for.
    EXPECT_EQ(parse(text, 1), 1);
    // Parsing again drops the earlier tries, so tree 0 is empty now and not left over from the
    // first parse.
    EXPECT_EQ(children(net.treeRoot(0)), 0);
    EXPECT_EQ(children(net.treeRoot(1)), 1);
}

TEST_F(Net, GramNodesAreCountedAllocations)
{
    // HMM definitions are counted too, but stay with the map after the net is released.
    const long long before = allocStats.blocksAllocated, freedBefore = allocStats.blocksFreed;
    const int definitionsBefore = models.hmm.definitions();
    // Four trie nodes: $SIL and $a shared by both grams, then $b and $c.
    const std::string text = "$SIL = sil;\n$a = alpha;\n$b = bravo;\n$c = charlie;\n##\n"
                             "NET_TREE_ID 0\n( $SIL $a $b )\n( $SIL $a $c )\n";
    EXPECT_EQ(parse(text), 1);
    // HMM definitions made on the way are taken off, because they belong to the map in models and
    // not to the net.
    const long long made = allocStats.blocksAllocated - before - (models.hmm.definitions() - definitionsBefore);
    EXPECT_GE(made, 4);
    // A rebuild frees the old trie; a longer gram adds its node (and its slot link).
    const long long again = allocStats.blocksAllocated;
    const int definitionsAgain = models.hmm.definitions();
    EXPECT_EQ(parse(text + "( $SIL $a $b $c )\n"), 1);
    // The second parse builds the whole trie afresh, so its count includes the four old nodes
    // again plus those of the longer gram.
    EXPECT_GT(allocStats.blocksAllocated - again - (models.hmm.definitions() - definitionsAgain), made);
    net.release();
    // Compares differences, not totals, since the fixture's own loading has already moved the
    // counters.
    EXPECT_EQ(allocStats.blocksFreed - freedBefore,
              allocStats.blocksAllocated - before - (models.hmm.definitions() - definitionsBefore));
}

TEST_F(Net, TextArenaBlocksAreCountedAndFreedOnRelease)
{
    const long long before = allocStats.blocksAllocated, freedBefore = allocStats.blocksFreed;
    const double kilobytesBefore = allocStats.kilobytesAllocated;
    // A portion alone stores its texts and nothing else: one arena block.
    parse("%p =\nal |\nbr ;\n#\n");
    EXPECT_EQ(allocStats.blocksAllocated - before, 1);
    // The arena takes a whole block of 10 kilobytes even for these few characters.
    EXPECT_DOUBLE_EQ(allocStats.kilobytesAllocated - kilobytesBefore, 10.0);
    net.release();
    EXPECT_EQ(allocStats.blocksFreed - freedBefore, 1);
}

TEST_F(Net, TaggedTokensAreJumpTargets)
{
    EXPECT_EQ(parse("$x = alpha;\n$y = bravo;\n#\nNET_TREE_ID 0\n( $x_TAG1 $y_JMP1 )\n"), 1);
    const GramNode *x = net.treeRoot(0)->child, *y = x->child;
    // The number after _TAG names the token and the number after _JMP asks for the token with that
    // name, so $y jumps back to $x.
    EXPECT_EQ(x->token.tag, 1);
    ASSERT_EQ(y->jumpNodes.size(), 1u);
    EXPECT_EQ(y->jumpNodes[0], x);
    // A jump needs a link of its own, from the slot that is left to the slot that is entered, kept
    // at the same index as the jump node.
    EXPECT_EQ(y->jumpLinks[0]->from, y->slot);
    EXPECT_EQ(y->jumpLinks[0]->to, x->slot);
    const GramToken t = parseGramToken("$w_OFFTRUNK_LOOP_TAG12_JMP3");
    EXPECT_EQ(t.slotName, "$w");
    EXPECT_TRUE(t.offTrunk);
    EXPECT_EQ(t.tag, 12);
    // _LOOP is stored as target -1, the token itself, ahead of the 3 from _JMP3. The suffixes can
    // be combined, and the slot name is what precedes them.
    EXPECT_EQ(t.jumpTargets, (std::vector<int>{-1, 3}));
}

TEST_F(Net, PortionsAndOptionalTokensExpand)
{
    const std::string text = "%p =\nal |\nbr ;\n%p =\nzz;\n$w = %p_OPT %q;\n$s = sil;\n$a = alpha;\n"
                             "$b = bravo;\n##\n@g =\n$a |\n$b ;\nNET_TREE_ID 0\n( $s @g $s_OPT )\n";
    // The result is left unchecked on purpose of the log checks below: the second %p is ignored in
    // favour of the first, and the unknown %q is reported.
    parse(text);
    EXPECT_NE(log.find("WARNING  NET::ReadOnePort: already exists portion %p, so ommit this"), std::string::npos)
        << log;
    EXPECT_NE(log.find("SERIOUS  NET::ParsePortion: can't find the port %q"), std::string::npos) << log;
    // Two alternatives of @g, each with and without the optional $s: four grams, longest first.
    EXPECT_NE(log.find("grammar: 0 $s $a $s\n"), std::string::npos) << log;
    // The line break at the end matters: without it the text would also match inside the longer
    // gram $s $a $s.
    EXPECT_NE(log.find("grammar: 0 $s $a\n"), std::string::npos) << log;
    EXPECT_NE(log.find("grammar: 0 $s $b\n"), std::string::npos) << log;
    // One written line gives 2 alternatives times 2 choices for the optional token, 4 grams.
    EXPECT_NE(log.find("add real gram 4, output gram 1"), std::string::npos) << log;
}

TEST_F(Net, OptionalTokensBeyondTheCapAreRefused)
{
    std::string gram = "(";
    for (int i = 0; i < 30; ++i)
        gram += " $a_OPT";
    // Each optional token doubles the number of grams, so 30 of them would mean 2^30, over a
    // thousand million. The line is refused before it is expanded.
    parse("$a = alpha;\n#\nNET_TREE_ID 0\n" + gram + " )\n");
    EXPECT_NE(log.find("SERIOUS  NET::addGramLine: too many optional tokens"), std::string::npos) << log;
    // The tree itself exists, since its NET_TREE_ID was read, but it has no gram.
    EXPECT_EQ(net.treeRoot(0)->child, nullptr);
}

TEST_F(Net, UnknownSlotsAndWordsAreLoggedAndLeftOut)
{
    parse("$a = alpha | zulu;\n#\nNET_TREE_ID 0\n( $a $nothing )\n( $a )\n");
    EXPECT_NE(log.find("SERIOUS  NET::ParsePronPhrase: can't find the pron for zulu"), std::string::npos) << log;
    EXPECT_NE(log.find("SERIOUS  NET::AddGram: can't find the slot $nothing"), std::string::npos) << log;
    // Only zulu is dropped; the slot is still built from alpha.
    EXPECT_EQ(net.findSlot("$a")->tree.nPhrase, 1);
    // The word without a pronunciation is kept for the user dictionary's list.
    EXPECT_EQ(models.user.nonPronWords(), std::vector<std::string>{"zulu"});
    const std::string list = QDir(dir.path()).filePath("nopron.txt").toStdString();
    // The list has one word per line. A path that cannot be opened gives false and a log line, as
    // checked below.
    ASSERT_TRUE(models.user.WriteWdNonPron(list.c_str()));
    QFile f(QString::fromStdString(list));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("zulu\n"));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(models.user.WriteWdNonPron((dir.path() + "/no/such/dir/x").toStdString().c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("USER::WriteWdNonPron: can't open "), std::string::npos);
    ASSERT_NE(net.treeRoot(0)->child, nullptr);
    // The refused gram had used up number 0, so the gram that is kept has 1.
    EXPECT_EQ(net.treeRoot(0)->child->token.gramId, 1);
}

TEST_F(Net, CrossWordLinksPairEveryWordEndWithEveryBranch)
{
    parse("$s = sil;\n$w = alpha | bravo | charlie;\n#\nNET_TREE_ID 0\n( $s $w $s )\n");
    NetSlot *w = net.findSlot("$w"), *s = net.findSlot("$s");
    const GramNode *first = net.treeRoot(0)->child;
    // Start of the grammar: one record with a head HMM per branch of $s (the empty unit: none).
    ASSERT_NE(first->link, nullptr);
    ASSERT_EQ(first->link->ends.size(), 1u);
    EXPECT_EQ(first->link->ends[0].pairs.size(), 1u);
    const SlotLink *sw = first->child->link;
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->from, s);
    EXPECT_EQ(sw->to, w);
    ASSERT_EQ(sw->ends.size(), 1u);
    // The single end of $s is paired with each of the three branches of $w.
    ASSERT_EQ(sw->ends[0].pairs.size(), 3u);
    for (const LinkPair &p : sw->ends[0].pairs) {
        // sil needs no HMM for its right context, so the tail is null, while the head HMM of each
        // branch takes silence as its left phone.
        EXPECT_EQ(p.tail, nullptr);
        ASSERT_NE(p.head, nullptr);
        EXPECT_EQ(p.head->left, net.silencePhone());
    }
    const SlotLink *ws = first->child->child->link;
    ASSERT_NE(ws, nullptr);
    // Going the other way there is one record per word end of $w, because each ends in its own
    // context.
    EXPECT_EQ(int(ws->ends.size()), w->tree.nTail);
    EXPECT_EQ(net.linkCount(), 4); // start, $s-$w, $w-$s, $s-end
}

TEST_F(Net, SlotDefinedAgainIsRebuiltInPlaceWithItsLinks)
{
    parse("$s = sil;\n$w = alpha;\n#\nNET_TREE_ID 0\n( $s $w $s )\n");
    NetSlot *w = net.findSlot("$w");
    ASSERT_NE(w, nullptr);
    // The third node is the closing $s, so this is the link from $w to $s.
    const SlotLink *ws = net.treeRoot(0)->child->child->child->link;
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->from, w);
    EXPECT_EQ(ws->ends.size(), 1u);

    // $s is not defined in this text; it is still there from the first parse.
    parse("$w = bravo | charlie;\n#\nNET_TREE_ID 0\n( $s $w $s )\n");
    EXPECT_NE(log.find("WARNING  NET::BuildOneSlot: already exists slot $w, will cover the old one"), std::string::npos)
        << log;
    // The slot must keep its address, because links and nodes refer to it by pointer; only its
    // contents are replaced.
    EXPECT_EQ(net.findSlot("$w"), w);
    EXPECT_EQ(net.slotCount(), 2);
    EXPECT_EQ(w->tree.nPhrase, 2);
    EXPECT_STREQ(w->firstPhrase, "bravo");
    EXPECT_STREQ(w->lastPhrase, "charlie");
    // The link from $w is the one made before, now with a record per word end of the new tree.
    EXPECT_EQ(net.treeRoot(0)->child->child->child->link, ws);
    EXPECT_EQ(int(ws->ends.size()), w->tree.nTail);
    // One record for alpha has become two, for the ends of bravo and charlie, in the same link
    // object.
    EXPECT_EQ(ws->ends.size(), 2u);
    EXPECT_EQ(net.linkCount(), 4);
}

// Every group's pairs share its HMM, the groups cover the pairs in order, each group has its own
// grammar position, and head groups into a language-model slot carry their branches' best
// look-ahead.
static void expectGrouped(const ConnectionRecord &r, const NetSlot *to, std::set<int> *positions)
{
    ASSERT_FALSE(r.tails.empty());
    EXPECT_EQ(r.tails.front().first, 0);
    EXPECT_EQ(r.heads.front().first, 0);
    for (size_t t = 0; t < r.tails.size(); ++t) {
        // insert gives false for a number already present. The caller passes one set for all its
        // records, so positions must differ across links and not just within a record.
        EXPECT_TRUE(positions->insert(r.tails[t].node).second);
        EXPECT_EQ(r.tails[t].lookahead, 255);
        // headEnd is exclusive, so the strict comparison demands at least one head group for each
        // tail; pairEnd below works the same way.
        ASSERT_LT(r.tails[t].first, r.headEnd(t));
        for (int h = r.tails[t].first; h < r.headEnd(t); ++h) {
            const LinkGroup &g = r.heads[size_t(h)];
            EXPECT_TRUE(positions->insert(g.node).second);
            ASSERT_LT(g.first, r.pairEnd(size_t(h)));
            // 255 is the value when there is no look-ahead. It stays when the target slot has no
            // language model or no pair leads to a branch; otherwise the lowest branch score wins.
            int16_t best = 255;
            for (int i = g.first; i < r.pairEnd(size_t(h)); ++i) {
                const LinkPair &p = r.pairs[size_t(i)];
                EXPECT_EQ(p.tail, r.tails[t].hmm);
                EXPECT_EQ(p.head, g.hmm);
                if (to && to->lm && p.branch >= 0)
                    best = std::min(best, to->tree.heads()[p.branch]->score);
            }
            EXPECT_EQ(g.lookahead, best);
        }
    }
    // The last group must reach the end of the pairs, so none is left outside a group.
    EXPECT_EQ(r.pairEnd(r.heads.size() - 1), int(r.pairs.size()));
}

TEST_F(Net, ConnectionRecordsGroupPairsByTailAndHeadHmm)
{
    // alef begins with alpha's phone before another one: two branches of one head HMM.
    const ToneOracle oracle;
    // The user dictionary gives alef two phones, the first tone phone and the one two places on.
    // Its first phone and the one after it are what make it share a head HMM with alpha.
    const std::string user = "alef\t" + oracle.phones[size_t(ToneOracle::FirstTone)] + " "
        + oracle.phones[size_t(ToneOracle::FirstTone + 2)] + "\n";
    pack = writeOraclePack(dir, "", {}, "user.pack", user);
    ASSERT_TRUE(models.load(pack));
    // The models were replaced by those of the new pack, so the net is bound again before use.
    net.bind(&models.hmm, &models.dict, &models.user);
    ::testing::internal::CaptureStdout();
    // The model is read and its slot built before the grammar is parsed, so that the links into
    // $ngram_LM_CORE can be made with branch scores.
    ASSERT_EQ(net.ReadLM((pack + ":lm").c_str(), "$ngram_LM_LOOP_CORE"), 0);
    ASSERT_TRUE(net.buildLmSlot(0));
    ::testing::internal::GetCapturedStdout();
    parse("$s = sil;\n$w = alpha | alef | bravo;\n#\nNET_TREE_ID 0\n( $s $w $s $ngram_LM_CORE $s )\n");
    const GramNode *s = net.treeRoot(0)->child, *w = s->child;
    ASSERT_NE(w, nullptr);
    // Three branches although two of them share a head HMM: branches follow the words' phones, and
    // only the link groups join them.
    ASSERT_EQ(net.findSlot("$w")->tree.nHead, 3);
    const ConnectionRecord &into = w->link->ends.at(0);
    ASSERT_EQ(into.pairs.size(), 3u);
    ASSERT_EQ(into.tails.size(), 1u);
    ASSERT_EQ(into.heads.size(), 2u); // alpha and alef share theirs
    // The two groups hold 2 pairs and 1 pair in some order, which together are the 3 pairs of the
    // record.
    EXPECT_EQ(into.pairEnd(0) - into.heads[0].first + into.pairEnd(1) - into.heads[1].first, 3);
    std::set<int> positions;
    // The gram is $s $w $s $ngram_LM_CORE $s, so the model's node is two below $w.
    const GramNode *lmNode = w->child->child;
    ASSERT_NE(lmNode, nullptr);
    ASSERT_NE(lmNode->slot->lm, nullptr);
    // These are the links into all five nodes of the gram, checked against one shared set of
    // positions.
    for (const SlotLink *link : {s->link, w->link, w->child->link, lmNode->link, lmNode->child->link})
        for (const ConnectionRecord &r : link->ends)
            expectGrouped(r, link->to, &positions);
    for (int n : positions)
        EXPECT_LT(n, net.nodeCount());
    // Makes sure the look-ahead comparison above met a real score and did not just compare 255
    // with 255.
    EXPECT_NE(lmNode->link->ends.at(0).heads.at(0).lookahead, 255);
}

TEST_F(Net, LanguageModelSlots)
{
    ::testing::internal::CaptureStdout();
    // This name is refused with -1 and a log line; the next one is accepted and gives the model's
    // index.
    EXPECT_EQ(net.ReadLM((pack + ":lm").c_str(), "$slot_CORE"), -1);
    const std::string refused = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(refused.find("VAZI: SERIOUS  NET::ReadLM: lm slotName fault"), std::string::npos);
    ::testing::internal::CaptureStdout();
    const int index = net.ReadLM((pack + ":lm").c_str(), "$ngram_LM_LOOP_CORE");
    ASSERT_EQ(index, 0);
    ASSERT_TRUE(net.buildLmSlot(index));
    // Reading under a name already in use returns the same index instead of adding a second model,
    // and the slot can then be built again.
    EXPECT_EQ(net.ReadLM((pack + ":lm").c_str(), "$ngram_LM_LOOP_CORE"), 0);
    const std::string again = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(again.find("already exists slot-lm $ngram_LM_LOOP_CORE"), std::string::npos);
    ASSERT_TRUE(net.buildLmSlot(index));
    // The slot is found without the _LOOP that the model was read under.
    NetSlot *slot = net.findSlot("$ngram_LM_CORE");
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->core());
    EXPECT_EQ(slot->tree.nPhrase, 7); // six words and sil
    // Equal unigram scores: every word node, and so every shared node, costs the same.
    const int16_t cost = slot->tree.root->score;
    for (TreeNode *h = slot->tree.root->child; h; h = h->next)
        EXPECT_EQ(h->score, cost);
    // Rules out that the equal costs above are equal only because none was set.
    EXPECT_GT(cost, 0);
    // A grammar may not cover the slot the model fills.
    parse("$ngram_LM_CORE = alpha;\n#\n");
    // An ordinary slot may be redefined by a later grammar, but one filled from a model is kept
    // and the attempt is logged.
    EXPECT_NE(log.find("forbid building slot to cover file-read slot $ngram_LM_CORE"), std::string::npos) << log;
}

TEST_F(Net, SlotLeftEmptyByAModelWithoutPronunciationsKeepsNoStaleLinks)
{
    // No model has been read yet, so here the grammar may still fill this slot itself.
    parse("$s = sil;\n$ngram_LM_CORE = alpha;\n#\nNET_TREE_ID 0\n( $s $ngram_LM_CORE $s )\n");
    NetSlot *slot = net.findSlot("$ngram_LM_CORE");
    ASSERT_NE(slot, nullptr);
    const GramNode *into = net.treeRoot(0)->child->child;
    ASSERT_NE(into, nullptr);
    ASSERT_EQ(into->slot, slot);
    ASSERT_FALSE(into->link->ends.empty());
    // The slot has a link on each side, and both hold records before the model is read.
    ASSERT_FALSE(into->child->link->ends.empty());
    // A model none of whose words the dictionaries know.
    const std::string arpa = "\\data\\\nngram 1=4\nngram 2=2\n\n\\1-grams:\n-99 <s> -0.3\n-1.0 </s>\n"
                             "-0.5 zulu -0.3\n-0.5 yankee -0.3\n\n\\2-grams:\n-0.3 <s> zulu\n-0.3 <s> yankee\n"
                             "\n\\end\\\n";
    voxpack::Bytes lm;
    std::string error;
    ASSERT_TRUE(voxpack::arpaToFsn2(arpa, 100, &lm, &error)) << error;
    voxpack::PackWriter writer;
    ASSERT_TRUE(writer.add({"lm", lm, false}, &error)) << error;
    const std::string unknown = QDir(dir.path()).filePath("unknown.pack").toStdString();
    ASSERT_TRUE(writer.write(unknown, &error)) << error;
    ::testing::internal::CaptureStdout();
    // Reading succeeds, since the model file is well formed. It is building that fails, because
    // neither zulu nor yankee has a pronunciation.
    ASSERT_EQ(net.ReadLM((unknown + ":lm").c_str(), "$ngram_LM_LOOP_CORE"), 0);
    EXPECT_FALSE(net.buildLmSlot(0));
    ::testing::internal::GetCapturedStdout();
    // The slot stays listed for the grams that name it, with no tree and no pairs into its branches.
    EXPECT_EQ(net.findSlot("$ngram_LM_CORE"), slot);
    // The old tree from alpha is gone although the build failed.
    EXPECT_EQ(slot->tree.nHead, 0);
    // Pairs refer to branches by index, so records kept from the old tree would point at branches
    // that no longer exist. Both neighbouring links are emptied for that reason.
    EXPECT_TRUE(into->link->ends.empty());
    EXPECT_TRUE(into->child->link->ends.empty());
}

TEST_F(Net, BuildNetReadsTheScrambledSection)
{
    const std::string text = "$SIL = sil;\n#\nNET_TREE_ID 3\n( $SIL )\n";
    const std::string other = writeOraclePack(dir, text, {}, "other.pack");
    ::testing::internal::CaptureStdout();
    // The result is the number of trees read, as with parsing text; a section that is not in the
    // pack gives -1.
    EXPECT_EQ(net.BuildNet(-1, (other + ":grammar").c_str()), 1);
    EXPECT_EQ(net.BuildNet(-1, (other + ":nothing").c_str()), -1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SERIOUS  NET::BuildNet: Can't open "), std::string::npos) << out;
    // The failed call came last, so tree 3 still being there shows that a section that cannot be
    // opened leaves the net as it was.
    EXPECT_NE(net.treeRoot(3)->child, nullptr);
    // An id outside the range of trees gives null, unlike an empty tree, which has a root without
    // children.
    EXPECT_EQ(net.treeRoot(200), nullptr);
}
