/*
 * Turns grammar text and back-off language models into a search network of slots, tries of grams
 * and links between slots. bind() comes first, because phrases become units through the bound
 * dictionaries and HMM map. BuildNet reads a pack section and hands its text to parseGrammar,
 * which reads portions and slots up to a "#" line and then expands gram lines into paths of the
 * trees. ReadLM and buildLmSlot make slots from a model's vocabulary instead, and these have to
 * exist before a gram names them. Gram nodes, links and slot trees refer to each other by plain
 * pointers, so a slot is rebuilt in place and its links are renewed afterwards.
 */
#include "NET.h"

#include "Log.h"
#include "MemPool.h"
#include "PackReader.h"
#include "TextUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

namespace voxgrade {

namespace {

// Definition lines are read into stack buffers of this size; the much longer gram lines use a
// buffer that parseGrammar keeps on the heap.
constexpr int DefinitionLineBytes = 256;
constexpr int GramLineBytes = 10000;

// Removes the pattern wherever it occurs, in one pass from left to right. Text that closes up
// around a removal is not looked at again: "_O_OPTPT" without "_OPT" gives "_OPT". The pattern
// must not be empty, since it would match without moving on.
std::string strip(const std::string &text, const char *pattern)
{
    std::string out;
    const size_t n = std::strlen(pattern);
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, n, pattern) == 0) {
            i += n;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string trimmed(std::string s)
{
    const size_t from = s.find_first_not_of(" \t\r\n");
    if (from == std::string::npos)
        return std::string();
    const size_t to = s.find_last_not_of(" \t\r\n");
    return s.substr(from, to - from + 1);
}

std::string trimmedEnd(std::string s)
{
    const size_t to = s.find_last_not_of(" \t\r\n");
    return to == std::string::npos ? std::string() : s.substr(0, to + 1);
}

// Runs of separators count as one, so no token is empty: "a,, b" split at " ," gives "a" and "b".
// Callers rely on this when they look at a token's first character.
std::vector<std::string> splitAt(const std::string &text, const char *separators)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t from = text.find_first_not_of(separators, at);
        if (from == std::string::npos)
            break;
        const size_t to = std::min(text.find_first_of(separators, from), text.size());
        out.push_back(text.substr(from, to - from));
        at = to;
    }
    return out;
}

// The phones of a unit key: left and centre for a word end, centre and right for a branch.
void keyPhones(uintptr_t key, int *left, int *centre, int *right)
{
    if (const HmmDef *d = keyDef(key)) {
        *left = d->left, *centre = d->centre, *right = d->right;
        return;
    }
    // A key that is no definition carries its phones in three bytes above the lowest one, whose
    // bit 0 is masked off. For example 0x05120701 gives left 5, centre 18 and right 7.
    const uint32_t p = uint32_t(key & ~uintptr_t(1));
    *left = int((p >> 24) & 0xff), *centre = int((p >> 16) & 0xff), *right = int((p >> 8) & 0xff);
}

// Decides whether two grams may share a node. The order of the jump targets does not matter.
// gramId and endLink are not compared, because addGram sets them on a gram's last node only and
// never shares that node.
bool sameToken(const GramToken &a, const GramToken &b)
{
    if (a.slotName != b.slotName || a.tag != b.tag || a.offTrunk != b.offTrunk
        || a.jumpTargets.size() != b.jumpTargets.size())
        return false;
    for (int t : a.jumpTargets)
        if (std::find(b.jumpTargets.begin(), b.jumpTargets.end(), t) == b.jumpTargets.end())
            return false;
    return true;
}

} // namespace

// Splits a gram token into its slot name and its suffixes, which may stand in any order.
// "$CITY_LOOP_TAG3_JMP5" gives slot "$CITY", tag 3 and the jump targets -1 and 5. A "_TAG" or
// "_JMP" without a digit behind it stays part of the slot name.
GramToken parseGramToken(const std::string &token)
{
    GramToken g;
    g.offTrunk = token.find("_OFFTRUNK") != std::string::npos;
    // The target -1 means the token itself; addGram turns it into a jump from the node back to
    // itself. It is entered once, however often "_LOOP" occurs.
    if (token.find("_LOOP") != std::string::npos)
        g.jumpTargets.push_back(-1);
    for (size_t i = 0; i < token.size();) {
        auto at = [&](const char *p) { return token.compare(i, std::strlen(p), p) == 0; };
        if (at("_LOOP")) {
            i += 5;
        } else if (at("_OFFTRUNK")) {
            i += 9;
        } else if (at("_OPT")) {
            i += 4;
        } else if ((at("_TAG") || at("_JMP")) && i + 4 < token.size() && std::isdigit((unsigned char)token[i + 4])) {
            const bool tag = at("_TAG");
            size_t j = i + 4;
            long v = 0;
            // No further digit is taken once the value has reached 100000000, so the largest
            // result is 999999999, which fits an int.
            while (j < token.size() && std::isdigit((unsigned char)token[j]) && v < 100000000)
                v = v * 10 + (token[j++] - '0');
            if (tag)
                g.tag = int(v);
            else if (g.jumpTargets.size() < size_t(MaxJumps))
                g.jumpTargets.push_back(int(v));
            i = j;
        } else {
            g.slotName += token[i++];
        }
    }
    return g;
}

NET::NET() = default;

// The gram nodes below the tree roots are held by raw pointers and would not be freed by the
// members' own destructors.
NET::~NET()
{
    release();
}

// Keeps the pointers without taking ownership, so the three objects must stay alive while phrases
// are parsed and links are built. Node numbering starts over here, so binding in the middle of a
// network would give numbers out twice.
void NET::bind(HMMMap *hmm, const PRONDICT *pronDict, USER *user)
{
    m_hmm = hmm;
    m_pronDict = pronDict;
    m_user = user;
    m_nodeCounter = 0;
}

int NET::silencePhone() const
{
    return m_pronDict ? m_pronDict->phones().silIndex : 0;
}

// Null without an HMM map or when the dictionary gives no positive silence index; callers have to
// expect that.
const HmmDef *NET::silenceDef() const
{
    const int sil = silencePhone();
    return m_hmm && sil > 0 ? m_hmm->hmmFor(sil, sil, sil, 0, nullptr) : nullptr;
}

// Gives the HMM of a unit key once its neighbours are known. A definition is already complete and
// is returned as it is. In a packed key an open side holds the star phone and is replaced by the
// neighbour, if that is above 0: (star, 20, 7) with left 12 asks for (12, 20, 7). Passing 0 for a
// side leaves it unchanged.
const HmmDef *NET::resolve(uintptr_t key, int left, int right) const
{
    if (!key || !m_hmm)
        return nullptr;
    if (const HmmDef *d = keyDef(key))
        return d;
    int l, c, r;
    keyPhones(key, &l, &c, &r);
    const int star = m_pronDict ? m_pronDict->phones().starIndex : 0;
    if (l == star && left > 0)
        l = left;
    if (r == star && right > 0)
        r = right;
    return m_hmm->hmmFor(l, c, r, 0, nullptr);
}

// Copies the text into the arena. Blocks are not moved or resized, so the pointer stays valid
// until release(); slot trees depend on this, as they use phrase pointers as word ids. Null means
// that the text is longer than a block or that memory ran out.
const char *NET::storeText(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    if (n > size_t(ArenaBlockBytes)) {
        logMessage(std::string("NET: text longer than an arena block: ") + std::string(text, 60), Serious);
        return nullptr;
    }
    // A text is not split over two blocks: if it does not fit with its terminator, the rest of the
    // current block is left unused. The same test opens the first block, because release() leaves
    // m_arenaUsed at the full block size.
    if (m_arenaUsed + int(n) > ArenaBlockBytes) {
        auto *block = static_cast<char *>(countedAlloc(ArenaBlockBytes));
        if (!block) {
            logMessage("NET: no memory for the text arena", Serious);
            return nullptr;
        }
        m_arena.emplace_back(block);
        m_arenaUsed = 0;
    }
    char *p = m_arena.back().get() + m_arenaUsed;
    std::memcpy(p, text, n);
    m_arenaUsed += int(n);
    return p;
}

// Blocks come from countedAlloc, so they have to go back through countedFree rather than the
// default delete of the smart pointer.
void NET::ArenaBlockFree::operator()(char *block) const
{
    countedFree(block);
}

// The result points into the vector and is good only until a portion is added to that list.
const NetPortion *NET::findPortion(const std::vector<NetPortion> &list, const std::string &name) const
{
    for (const auto &p : list)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Slots are owned through unique_ptr, so the pointer survives growth of the list, and gram nodes
// and links may keep it.
NetSlot *NET::findSlot(const std::string &name) const
{
    for (const auto &s : m_slots)
        if (s->name == name)
            return s.get();
    return nullptr;
}

const GramNode *NET::treeRoot(int id) const
{
    return id >= 0 && id < NetTreeCount ? &m_trees[id] : nullptr;
}

// Alternatives of a definition: parts between "|", the last one closed by ";". A slot's
// definition also ends at a text that begins with ";".
std::vector<std::string> NET::readAlternatives(const char *first, const char **cursor, bool slot)
{
    std::vector<std::string> alternatives;
    // Empty alternatives are dropped, as are those that contain "#". Callers may therefore read
    // the first character of an alternative without a check.
    auto keep = [&](const std::string &alt) {
        const std::string t = trimmedEnd(alt);
        if (!t.empty() && t.find('#') == std::string::npos)
            alternatives.push_back(t);
    };
    char line[DefinitionLineBytes];
    // For a slot, first is the text behind the "=" of its header line; with null the alternatives
    // begin on the next line.
    std::string text = first ? first : "";
    bool haveText = first != nullptr;
    while (true) {
        if (!haveText) {
            if (!nextLine(line, sizeof line, cursor))
                break;
            text = line;
        }
        haveText = false;
        const size_t from = text.find_first_not_of(" \t\r\n");
        text = from == std::string::npos ? std::string() : text.substr(from);
        if (text.empty())
            continue;
        if (slot && text[0] == ';')
            break;
        // Cut at the first "|": cutting at the last would keep the earlier ones inside one
        // alternative, a phrase no dictionary knows.
        const size_t bar = text.find('|');
        if (bar != std::string::npos) {
            keep(text.substr(0, bar));
            text = text.substr(bar + 1);
            // What follows the "|" is handled as if it were a new line. "a | b;" keeps "a", goes
            // round again with " b;", keeps "b" and ends. With nothing behind the "|", the
            // definition goes on in the next line read.
            haveText = !trimmed(text).empty();
            continue;
        }
        const size_t semi = text.rfind(';');
        if (semi != std::string::npos) {
            keep(text.substr(0, semi));
            break;
        }
        // A line with neither "|" nor ";" is one whole alternative, and the definition stays open
        // for the next line. It also ends, without an error, where the text ends.
        keep(text);
    }
    return alternatives;
}

void NET::readOnePort(std::vector<NetPortion> &list, const std::string &name, const char **cursor)
{
    if (findPortion(list, name)) {
        logMessage("NET::ReadOnePort: already exists portion " + name + ", so ommit this", Warning);
        return;
    }
    NetPortion portion;
    portion.name = name;
    // A "%" portion holds an empty alternative at index 0. parsePortion offers it only for a token
    // marked "_OPT", and otherwise starts at index 1.
    const char *empty = !name.empty() && name[0] == '%' ? storeText("") : nullptr;
    if (empty)
        portion.alternatives.push_back(empty);
    // Null is passed for the first text, so alternatives are taken from the lines after the header
    // and not from behind its "=".
    for (const std::string &alt : readAlternatives(nullptr, cursor, false))
        if (const char *t = storeText(alt.c_str()))
            portion.alternatives.push_back(t);
    // Without its empty first alternative a "%" portion would lose a real one to that place.
    if (name.empty() || name[0] != '%' || empty)
        list.push_back(std::move(portion));
}

// Enters one phrase into the slot's tree with its pronunciations. The text must be stored first:
// ParsePronPhrase uses the address it is given as the word id, so a temporary string would leave
// dangling ids in the tree. A phrase without pronunciation still counts in textLength and the
// first and last phrase.
void NET::addPhrase(NetSlot &slot, const char *text)
{
    const char *stored = storeText(text);
    if (!stored)
        return;
    if (!slot.firstPhrase)
        slot.firstPhrase = stored;
    slot.lastPhrase = stored;
    slot.textLength += int(std::strlen(stored));
    std::vector<PronEntry> entries(MaxPronEntries);
    int count = 0;
    if (ParsePronPhrase(stored, entries.data(), &count, 0) && count > 0)
        buildSlotTree(slot.tree, entries.data(), count, m_nodeCounter);
}

// Expands a sequence of portion names into the phrases it can form and adds each to the slot. With
// "x" in %a and "y", "z" in %b, the expression "%a_OPT %b" gives "y", "z", "xy" and "xz". An
// unknown portion drops the whole expression before a phrase is added.
void NET::parsePortion(const char *expression, NetSlot &slot)
{
    const std::vector<std::string> tokens = splitAt(expression, " \t,");
    if (tokens.empty())
        return;
    if (tokens.size() > size_t(MaxPortionTokens)) {
        logMessage(std::string("NET::ParsePortion: too many tokens in ") + expression, Serious);
        return;
    }
    std::vector<std::vector<const char *>> choices;
    for (const std::string &token : tokens) {
        const NetPortion *p = findPortion(m_slotPortions, strip(token, "_OPT"));
        if (!p) {
            logMessage("NET::ParsePortion: can't find the port " + strip(token, "_OPT") + " in " + expression, Serious);
            return;
        }
        const bool optional = token.find("_OPT") != std::string::npos;
        std::vector<const char *> alts;
        for (size_t i = 0; i < p->alternatives.size(); ++i)
            if (i > 0 || optional || p->name[0] != '%')
                alts.push_back(p->alternatives[i]);
        if (alts.empty())
            return;
        choices.push_back(std::move(alts));
    }
    std::vector<size_t> at(choices.size(), 0);
    for (int made = 0;; ++made) {
        if (made >= MaxPortionPhrases) {
            logMessage(std::string("NET::ParsePortion: too many phrases in ") + expression, Serious);
            return;
        }
        std::string phrase, label;
        // Alternatives are joined without a blank, and labels are collected apart: "ab:X" and
        // "cd:Y" give "abcd:Y". The last label wins and goes to the end, because ParsePronPhrase
        // takes nothing after the first ":" as sound, and a label in the middle would silence the
        // parts behind it.
        for (size_t t = 0; t < choices.size(); ++t) {
            const std::string alt = choices[t][at[t]];
            const size_t colon = alt.find(':');
            phrase += alt.substr(0, colon);
            if (colon != std::string::npos)
                label = alt.substr(colon);
        }
        phrase += label;
        if (!phrase.empty())
            addPhrase(slot, phrase.c_str());
        // The choices count like an odometer with the last token fastest. A position that runs
        // over returns to 0 and carries to the one before it; a carry out of the first position, t
        // == 0, means that all combinations were made.
        size_t t = choices.size();
        while (t > 0 && ++at[t - 1] == choices[t - 1].size())
            at[--t] = 0;
        if (t == 0)
            return;
    }
}

// Completes a slot's tree after its phrases are in. The flags core, garbage and weighted come from
// the slot's name alone. False means that numberTails returned null; the callers then free the
// slot.
bool NET::finishSlot(NetSlot &slot)
{
    return numberTails(slot.tree, m_nodeCounter, [&](SlotTree &t) {
               t.core = slot.name.find("_CORE") != std::string::npos;
               t.garbage = slot.name.find("_GBG") != std::string::npos;
               t.weighted = slot.name.find("_WGT") != std::string::npos;
               char line[600];
               std::snprintf(line, sizeof line, "slot %s: nPhrase: %d; nWord: %d;nPhTri: %d; nHead: %d; nTail: %d; nNode: %d",
                             slot.name.c_str(), t.nPhrase, t.nWord, t.nPhTri, t.nHead, t.nTail, t.nNode);
               logProgress(line);
           })
        != nullptr;
}

void NET::freeSlot(NetSlot &slot)
{
    freeSlotTree(slot.tree);
    if (slot.tree.root) { // a tree without phrases keeps its two roots
        TreeNode *r0 = slot.tree.root;
        // The two roots are released by handing them to freeSlotTree once more, in a tree that
        // claims to have one phrase.
        SlotTree empty;
        empty.root = r0;
        empty.nPhrase = 1;
        freeSlotTree(empty);
    }
    // This also resets tree.lm, while slot.lm stays. A model slot thus keeps its mark when
    // emptied, but tree.lm has to be set again before the tree is refilled.
    slot.tree = SlotTree{};
}

void NET::buildOneSlot(const std::string &rawName, const char *rest, const char **cursor)
{
    // Gram tokens lose "_LOOP" in parseGramToken before their slot is looked up, so the slot must
    // be listed without it too.
    const std::string name = strip(rawName, "_LOOP");
    NetSlot *existing = findSlot(name);
    // A file-read slot is told by its model, not by having no phrases: a slot left empty by a
    // failed rebuild has none either and may still be defined again.
    if (existing && existing->lm) {
        logMessage("NET::BuildOneSlot: forbid building slot to cover file-read slot " + name, Serious);
        // The refused definition is still read to its end; otherwise the caller would meet its
        // remaining lines as lines of their own.
        readAlternatives(rest, cursor, true);
        return;
    }
    std::unique_ptr<NetSlot> fresh;
    NetSlot *slot = existing;
    if (existing) {
        logMessage("NET::BuildOneSlot: already exists slot " + name + ", will cover the old one", Warning);
        freeSlot(*existing);
        existing->firstPhrase = existing->lastPhrase = nullptr;
        existing->textLength = 0;
    } else {
        // A new slot stays out of the list until finishSlot succeeds, so a failed one vanishes
        // with the unique_ptr and no gram can find it.
        fresh = std::make_unique<NetSlot>();
        fresh->name = name;
        slot = fresh.get();
    }
    for (const std::string &alt : readAlternatives(rest, cursor, true)) {
        if (alt[0] == '%')
            parsePortion(alt.c_str(), *slot);
        else
            addPhrase(*slot, alt.c_str());
    }
    if (!finishSlot(*slot)) {
        freeSlot(*slot);
        // A slot already in the list stays there empty: gram nodes and slot links point at it.
        if (existing)
            rebuildLinksOf(existing);
        return;
    }
    // A slot only now listed has no links yet. A rebuilt one may have, and their records still
    // describe the tree that was freed above.
    if (fresh)
        m_slots.push_back(std::move(fresh));
    else
        rebuildLinksOf(existing);
}

// Reads portions and slots in text order, so a portion must stand before the slot that uses it.
// The "#" line is consumed, and the cursor is left at the first line of the gram part. False means
// that the text ended without such a line.
bool NET::readDefinitions(const char **cursor)
{
    char line[DefinitionLineBytes];
    while (nextLine(line, sizeof line, cursor)) {
        if (std::strchr(line, '#'))
            return true;
        const char *pct = std::strchr(line, '%');
        // The "=" has to come after the "%". That keeps a slot line such as "$S=%a %b;" from being
        // taken for a portion: no "=" follows its first "%", so it falls through to the "$" test.
        const char *eq = pct ? std::strchr(pct, '=') : nullptr;
        if (pct && eq) {
            readOnePort(m_slotPortions, trimmed(std::string(pct, eq)), cursor);
            continue;
        }
        const char *dollar = std::strchr(line, '$');
        eq = dollar ? std::strchr(dollar, '=') : nullptr;
        if (dollar && eq) {
            const std::string rest(eq + 1);
            buildOneSlot(trimmed(std::string(dollar, eq)), rest.c_str(), cursor);
        }
    }
    return false;
}

namespace {

// Gram nodes are counted heap allocations: the global pool's level leaves their kind unpooled.
GramNode *newGramNode()
{
    void *block = countedAlloc(sizeof(GramNode));
    if (!block)
        throw std::bad_alloc();
    return new (block) GramNode();
}

// Undoes newGramNode: the node was built by placement new in a counted block, so the destructor is
// called by hand and a plain delete would be wrong.
void freeGramNode(GramNode *node)
{
    node->~GramNode();
    countedFree(node);
}

} // namespace

// Siblings are walked in the loop and only children are recursed into, so the recursion is as deep
// as the longest gram and not as wide as the tree. Jump nodes are not followed: they belong to the
// same trie and are freed at their own place.
void NET::freeTrie(GramNode *node)
{
    while (node) {
        GramNode *next = node->next;
        freeTrie(node->child);
        freeGramNode(node);
        node = next;
    }
}

int NET::parseGrammar(int treeId, const char *text)
{
    const char *cursor = text;
    readDefinitions(&cursor);
    // All trees are emptied, also when treeId selects a single one. Slots, portions and links from
    // earlier calls remain and can be used by the new grams.
    for (GramNode &root : m_trees) {
        freeTrie(root.child);
        root.child = nullptr;
    }
    int current = -1, blockGrams = 0, blockLines = 0, blocks = 0, trees = 0, totalAdded = 0, totalLines = 0;
    // Reports a block and resets its counts. Only a block that added at least one gram is counted
    // in the return value.
    auto closeBlock = [&] {
        if (current >= 0 && blockGrams > 0) {
            char line[120];
            std::snprintf(line, sizeof line, "## netTree %d, add real gram %d, output gram %d\n", current, blockGrams,
                          blockLines);
            logProgress(line);
            ++blocks;
        }
        blockGrams = blockLines = 0;
    };
    std::vector<char> line(GramLineBytes);
    while (nextLine(line.data(), GramLineBytes, &cursor)) {
        const char *l = line.data();
        if (std::strchr(l, '#'))
            continue;
        if (std::strstr(l, "NET_TREE_ID")) {
            closeBlock();
            char word[64] = {}, number[64] = {};
            int n = -1;
            if (std::sscanf(l, "%63s %63s", word, number) == 2)
                n = std::atoi(number);
            current = -1;
            // A block is taken if its id is in range, was asked for (-1 asks for all) and its tree
            // has no grams yet. Otherwise current stays -1 and the gram lines below the header are
            // passed over.
            if (n >= 0 && n < NetTreeCount && (treeId == -1 || n == treeId) && !m_trees[n].child)
                current = n;
            if (current >= 0)
                ++trees;
            continue;
        }
        const char *at = std::strchr(l, '@');
        if (at && std::strchr(at, '=')) {
            readOnePort(m_gramPortions, trimmed(std::string(at, std::strchr(at, '='))), &cursor);
            continue;
        }
        const char *open = std::strchr(l, '(');
        if (open) {
            if (current < 0)
                continue;
            const char *close = std::strchr(open, ')');
            if (!close) {
                logMessage(std::string("NET::parseGrammar: gram line without \")\": ") + l, Serious);
                continue;
            }
            // The gram id is the line's position in the block plus 100 times the tree: the third
            // gram line of a block for tree 2 gets 202. blockLines also rises for a line that adds
            // no gram, so the id follows the position in the text.
            const int added = addGramLine(std::string(open + 1, close), current, blockLines + current * 100);
            ++blockLines;
            ++totalLines;
            blockGrams += added;
            totalAdded += added;
            continue;
        }
        // Any other line closes the running counts, while the tree stays current for gram lines
        // that follow.
        const int keep = current;
        closeBlock();
        current = keep;
    }
    closeBlock();
    if (treeId == -1) {
        logProgress(joinBlank("total netTree num  :", numberText(trees)));
        logProgress(joinBlank("total add real gram:", numberText(totalAdded)));
        logProgress(joinBlank("total output gram  :", numberText(totalLines)));
        logProgress(joinBlank("total find slots   :", numberText(slotCount())));
        logProgress(joinBlank("total find slotlink:", numberText(linkCount())));
        logProgress(joinBlank("total product hmm  :", numberText(m_hmm ? m_hmm->definitions() : 0)));
    }
    return blocks;
}

// Expands one gram line in two stages: first each combination of portion alternatives, then each
// way of keeping or dropping the "_OPT" words of that combination. Returns how many grams were
// entered; those entered before a limit is hit stay in the tree and are counted.
int NET::addGramLine(const std::string &gram, int tree, int gramId)
{
    const std::vector<std::string> tokens = splitAt(gram, " \t\r\n");
    if (tokens.empty())
        return 0;
    if (tokens.size() > size_t(MaxGramTokens)) {
        logMessage("NET::addGramLine: too many tokens in gram " + gram, Serious);
        return 0;
    }
    std::vector<std::vector<std::string>> choices;
    for (const std::string &token : tokens) {
        // Slot tokens are taken over with their suffixes. An "_OPT" on them is dealt with after
        // joining, together with those inside portion alternatives.
        if (token[0] == '$') {
            choices.push_back({token});
            continue;
        }
        const NetPortion *p = findPortion(m_gramPortions, strip(token, "_OPT"));
        if (!p) {
            logMessage("NET::addGramLine: can't find the port " + strip(token, "_OPT"), Serious);
            return 0;
        }
        std::vector<std::string> alts(p->alternatives.begin(), p->alternatives.end());
        if (token.find("_OPT") != std::string::npos)
            alts.push_back(std::string());
        if (alts.empty() || alts.size() > size_t(MaxGramTokens)) {
            logMessage("NET::addGramLine: bad portion " + p->name, Serious);
            return 0;
        }
        choices.push_back(std::move(alts));
    }
    int added = 0, variants = 0;
    std::vector<size_t> at(choices.size(), 0);
    while (true) {
        std::string joined;
        for (size_t t = 0; t < choices.size(); ++t)
            joined += choices[t][at[t]] + " ";
        // Joining and splitting again lets one alternative stand for several slot tokens and makes
        // the empty alternative of an optional portion disappear.
        const std::vector<std::string> words = splitAt(joined, " \t");
        std::vector<size_t> optional;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i].find("_OPT") != std::string::npos)
                optional.push_back(i);
        // Each optional word doubles the number of variants, so 12 of them already give 4096.
        if (optional.size() > 12) {
            logMessage("NET::addGramLine: too many optional tokens in gram " + gram, Serious);
            return added;
        }
        // Bit o of v says whether optional word o is kept, from all kept down to none. "$A $B_OPT
        // $C_OPT" gives "$A $B $C" for 3, "$A $C" for 2, "$A $B" for 1 and "$A" for 0.
        for (long v = (1L << optional.size()) - 1; v >= 0; --v) {
            if (++variants > MaxGramVariants) {
                logMessage("NET::addGramLine: too many grams from gram " + gram, Serious);
                return added;
            }
            std::vector<std::string> kept;
            size_t o = 0;
            for (size_t i = 0; i < words.size(); ++i) {
                if (o < optional.size() && optional[o] == i) {
                    if (v & (1L << o))
                        kept.push_back(strip(words[i], "_OPT"));
                    ++o;
                    continue;
                }
                kept.push_back(words[i]);
            }
            // A line made only of optional words also yields the variant with nothing in it, which
            // is no gram.
            if (kept.empty())
                continue;
            std::string log = "grammar: " + numberText(gramId);
            for (const auto &k : kept)
                log += " " + k;
            logProgress(log);
            if (addGram(tree, gramId, kept))
                ++added;
        }
        size_t t = choices.size();
        while (t > 0 && ++at[t - 1] == choices[t - 1].size())
            at[--t] = 0;
        if (t == 0)
            return added;
    }
}

// Enters one gram as a path below the tree's root, sharing the beginning with earlier grams. All
// slots are looked up before the trie is touched, so an unknown slot leaves no half-built path
// behind.
bool NET::addGram(int tree, int gramId, const std::vector<std::string> &words)
{
    std::vector<GramToken> tokens;
    std::vector<NetSlot *> slots;
    for (const std::string &w : words) {
        tokens.push_back(parseGramToken(w));
        NetSlot *s = findSlot(tokens.back().slotName);
        if (!s) {
            logMessage("NET::AddGram: can't find the slot " + tokens.back().slotName, Serious);
            return false;
        }
        slots.push_back(s);
    }
    std::vector<GramNode *> nodes;
    GramNode *parent = &m_trees[tree];
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool lastToken = i + 1 == tokens.size();
        GramNode *found = nullptr, *last = nullptr;
        for (GramNode *c = parent->child; c; c = c->next) {
            last = c;
            // A node is shared only if it is inner in both grams. The last node carries the gram
            // id and the end link, so each gram gets its own: "$A $B" and "$A $B $C" share "$A"
            // but have two "$B" nodes, whichever comes first.
            if (!lastToken && c->child && sameToken(c->token, tokens[i])) {
                found = c;
                break;
            }
        }
        if (!found) {
            found = newGramNode();
            // Without a match the loop has run through, so last is the final sibling and the new
            // node is appended. Siblings thus keep the order of the grammar text.
            if (last) {
                found->next = last->next;
                last->next = found;
            } else {
                parent->child = found;
            }
            found->token = tokens[i];
            found->slot = slots[i];
            found->tree = tree;
            // The first token is linked from null, the sentence start. The result is null if the
            // link cannot be built, for example because a slot is empty.
            found->link = findOrMakeSlotLink(i ? slots[i - 1] : nullptr, slots[i]);
            if (i)
                ++slots[i - 1]->refs;
            ++slots[i]->refs;
            if (lastToken) {
                found->token.gramId = gramId;
                found->token.endLink = findOrMakeSlotLink(slots[i], nullptr);
            }
        }
        nodes.push_back(found);
        parent = found;
    }
    // Jumps are set after the whole path exists, because a target may lie ahead. In "$A_TAG1
    // $B_JMP1" the node of "$B" gets a jump to the node of "$A" with the link $B to $A.
    for (size_t i = 0; i < tokens.size(); ++i)
        for (int t : tokens[i].jumpTargets)
            for (size_t j = 0; j < tokens.size(); ++j) {
                // The next token is already reached as the node's child, so a jump there would
                // double that way.
                if (j == i + 1)
                    continue;
                if (!((t == -1 && j == i) || (t >= 0 && tokens[j].tag == t)))
                    continue;
                GramNode *from = nodes[i];
                // A shared node can be given the same target again by another gram with the same
                // beginning; it is entered once.
                if (std::find(from->jumpNodes.begin(), from->jumpNodes.end(), nodes[j]) != from->jumpNodes.end()
                    || from->jumpNodes.size() >= size_t(MaxJumps))
                    continue;
                from->jumpNodes.push_back(nodes[j]);
                from->jumpLinks.push_back(findOrMakeSlotLink(slots[i], slots[j]));
            }
    return true;
}

// Keeps one link for each ordered pair of slots, shared by all nodes that need it; a null from is
// the sentence start and a null to the end. A link that fails to build is not listed, so a later
// request tries again.
SlotLink *NET::findOrMakeSlotLink(NetSlot *from, NetSlot *to)
{
    for (const auto &l : m_links)
        if (l->from == from && l->to == to)
            return l.get();
    auto link = std::make_unique<SlotLink>();
    link->from = from;
    link->to = to;
    if (!buildLink(*link))
        return nullptr;
    m_links.push_back(std::move(link));
    return m_links.back().get();
}

// Makes one record for each word end of from, holding its pairs with the branches of to, where
// tail and head HMM are chosen by each other's centre phone. It starts by clearing ends, so after
// any failure the link is empty and keeps nothing of an older tree.
bool NET::buildLink(SlotLink &link)
{
    link.ends.clear();
    const int sil = silencePhone();
    std::vector<uintptr_t> wordEnds, branches;
    if (link.from) {
        TreeNode *r1 = link.from->tree.tailRoot();
        // The tail root's word field holds the address of the first word end, not a word. The list
        // may close into a ring, so the walk stops at null or on coming back to the first.
        TreeNode *first = r1 ? reinterpret_cast<TreeNode *>(r1->word) : nullptr;
        for (TreeNode *n = first; n; n = n->next == first ? nullptr : n->next)
            wordEnds.push_back(n->key);
        if (wordEnds.empty())
            return false;
    }
    if (link.to) {
        TreeNode *const *heads = link.to->tree.heads();
        for (int b = 0; heads && b < link.to->tree.nHead; ++b)
            branches.push_back(heads[b]->key);
        if (branches.empty())
            return false;
    }
    auto failed = [&] {
        logMessage("NET: can't make the slot link " + (link.from ? link.from->name : std::string("start")) + " -> "
                       + (link.to ? link.to->name : std::string("end")),
                   Serious);
        link.ends.clear();
        return false;
    };
    // From the sentence start there is no word end, yet one record is needed to hold the branches;
    // its tail stays null and silence serves as the heads' left neighbour.
    const size_t records = link.from ? wordEnds.size() : 1;
    // A head's HMM depends on the branch and the tail's centre phone, a tail's on the word end and
    // the head's centre phone: each is resolved once, in the order the pairs first ask for it.
    std::vector<int> headCentres(branches.size(), sil);
    for (size_t b = 0; b < branches.size(); ++b)
        if (branches[b]) {
            int hl, hr;
            keyPhones(branches[b], &hl, &headCentres[b], &hr);
        }
    struct Heads {
        std::vector<const HmmDef *> hmm; // by branch, null until resolved
        std::vector<size_t> rank;        // by branch: the first branch with the same head
    };
    std::unordered_map<int, Heads> headsByTailCentre;
    std::vector<LinkPair> pairs;
    std::vector<size_t> tailRank, headRank, order, count;
    std::unordered_map<int, const HmmDef *> tailByHeadCentre;
    std::unordered_map<int, size_t> tailRankByHeadCentre;
    std::vector<std::pair<const HmmDef *, size_t>> tailFirst;
    for (size_t e = 0; e < records; ++e) {
        pairs.clear();
        tailRank.clear();
        const uintptr_t tailKey = link.from ? wordEnds[e] : 0;
        int tl = 0, tc = sil, tr = 0;
        if (tailKey)
            keyPhones(tailKey, &tl, &tc, &tr);
        // Before the sentence end the word end has a single pair, without a head, whose tail is
        // resolved with silence on its right.
        if (!link.to) {
            LinkPair p;
            p.tail = tailKey ? resolve(tailKey, 0, sil) : nullptr;
            if (tailKey && !p.tail)
                return failed();
            pairs.push_back(p);
            tailRank.push_back(0);
        }
        Heads *heads = nullptr;
        if (link.to) {
            // The heads depend on the word end only through its centre phone, so word ends with
            // the same one reuse the resolved heads and their ranks.
            heads = &headsByTailCentre[tailKey ? tc : sil];
            heads->hmm.resize(branches.size());
        }
        tailByHeadCentre.clear();
        tailRankByHeadCentre.clear();
        tailFirst.clear();
        for (size_t b = 0; link.to && b < branches.size(); ++b) {
            const uintptr_t headKey = branches[b];
            const int hc = headCentres[b];
            LinkPair p;
            p.branch = int16_t(b);
            if (link.from && tailKey) {
                const auto known = tailByHeadCentre.find(hc);
                p.tail = known != tailByHeadCentre.end() ? known->second
                                                         : tailByHeadCentre.emplace(hc, resolve(tailKey, 0, hc)).first->second;
                if (!p.tail)
                    return failed();
            }
            if (headKey) {
                if (!heads->hmm[b])
                    heads->hmm[b] = resolve(headKey, tailKey ? tc : sil, 0);
                p.head = heads->hmm[b];
                if (!p.head)
                    return failed();
            }
            // The first pair with this tail: tails differ only where the heads' centres do.
            auto rank = tailRankByHeadCentre.find(hc);
            // Equal tails share the index of the first pair that has them. If head centres 7, 9,
            // 7, 5 lead to tails T1, T2, T1, T1, the ranks are 0, 1, 0, 0: centre 5 was not met
            // before, but its HMM was.
            if (rank == tailRankByHeadCentre.end()) {
                auto first = std::find_if(tailFirst.begin(), tailFirst.end(),
                                          [&](const std::pair<const HmmDef *, size_t> &t) { return t.first == p.tail; });
                if (first == tailFirst.end())
                    first = tailFirst.insert(tailFirst.end(), {p.tail, pairs.size()});
                rank = tailRankByHeadCentre.emplace(hc, first->second).first;
            }
            tailRank.push_back(rank->second);
            pairs.push_back(p);
            if (pairs.size() > size_t(MaxPairsPerWordEnd))
                return failed();
        }
        // The first branch with each head, once per tail centre: with a slot to enter, pair b is
        // branch b.
        headRank.assign(pairs.size(), 0);
        if (link.to) {
            // All branches have been through the loop above for this tail centre, so the ranks can
            // be fixed here and reused. emplace keeps the first entry, which makes the rank the
            // lowest branch with that head.
            if (heads->rank.empty()) {
                std::unordered_map<const HmmDef *, size_t> seen;
                heads->rank.resize(branches.size());
                for (size_t b = 0; b < branches.size(); ++b)
                    heads->rank[b] = seen.emplace(heads->hmm[b], b).first->second;
            }
            headRank = heads->rank;
        }
        // Equal tails, and within them equal heads, are brought together in the order they first
        // appear: the groups' order decides the search's ties, so it must not follow addresses.
        // Two stable counting sorts, by head and then by tail, order the pairs so.
        const size_t n = pairs.size();
        order.resize(n);
        std::vector<size_t> byHead(n);
        // Counts are kept one place further up, so that the running sum turns count[k] into the
        // first output position of key k. Keys are pair indexes and thus below n. Equal keys keep
        // their input order.
        auto countingSort = [&](const std::vector<size_t> &key, const std::vector<size_t> &in, std::vector<size_t> &out) {
            count.assign(n + 1, 0);
            for (size_t i : in)
                ++count[key[i] + 1];
            for (size_t k = 1; k <= n; ++k)
                count[k] += count[k - 1];
            for (size_t i : in)
                out[count[key[i]]++] = i;
        };
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        // The head sort has to come first, because the stable tail sort keeps its order within
        // equal tails. With head ranks 0, 1, 2, 0 and tail ranks 0, 1, 0, 0 the first gives 0, 3,
        // 1, 2 and the second 0, 3, 2, 1.
        countingSort(headRank, order, byHead);
        countingSort(tailRank, byHead, order);
        std::vector<LinkPair> grouped;
        grouped.reserve(n);
        for (size_t i : order)
            grouped.push_back(pairs[i]);
        link.ends.push_back(groupPairs(link, std::move(grouped)));
    }
    return true;
}

// Lays tails over heads over pairs: a tail stores the index of its first head, a head that of its
// first pair. Pairs (T1,H1), (T1,H1), (T1,H2), (T2,H2) give heads at pairs 0, 2, 3 and tails at
// heads 0, 2. Only neighbours are compared, so equal ones must already stand together.
ConnectionRecord NET::groupPairs(const SlotLink &link, std::vector<LinkPair> pairs)
{
    ConnectionRecord r;
    r.pairs = std::move(pairs);
    TreeNode *const *heads = link.to ? link.to->tree.heads() : nullptr;
    const bool lm = link.to && link.to->lm;
    for (size_t i = 0; i < r.pairs.size(); ++i) {
        LinkPair &p = r.pairs[i];
        const bool newTail = i == 0 || p.tail != r.pairs[i - 1].tail;
        // The tail is pushed before its head, so heads.size() is the index of the head about to be
        // added. A new tail also forces a new head, even if the HMM is the same, so no head
        // belongs to two tails.
        if (newTail)
            r.tails.push_back({m_nodeCounter++, 255, p.tail, int16_t(r.heads.size())});
        if (newTail || p.head != r.pairs[i - 1].head)
            r.heads.push_back({m_nodeCounter++, 255, p.head, int16_t(i)});
        if (lm && heads && p.branch >= 0 && p.branch < link.to->tree.nHead) {
            const TreeNode *b = heads[p.branch];
            p.lookahead = b->score;
            // A head group takes the lowest score of its branches. The scores are copied here, so
            // a link built before the tree's lookahead is set would hold old values.
            r.heads.back().lookahead = std::min(r.heads.back().lookahead, b->score);
            if (b->word != 0 || b->key == 0)
                r.heads.back().wordHeads = true;
        }
    }
    return r;
}

// Refills the links in place, so the pointers held by gram nodes stay valid. If the slot is now
// empty, buildLink leaves the link without records.
void NET::rebuildLinksOf(NetSlot *slot)
{
    for (const auto &l : m_links)
        if (l->from == slot || l->to == slot)
            buildLink(*l);
}

// Turns a phrase, or in mode 1 a word of the model being built, into entries of unit keys, one for
// each usable pronunciation. entries must have room for MaxPronEntries. True can come with a count
// of 0, so callers test both.
bool NET::ParsePronPhrase(const char *phrase, PronEntry *entries, int *count, int mode)
{
    *count = 0;
    if (!phrase || !m_hmm || !m_pronDict)
        return false;
    std::string text;
    uintptr_t word = reinterpret_cast<uintptr_t>(phrase);
    if (mode == 1) {
        // In mode 1 the pointer argument is not an address but the word id itself, and must not be
        // read as text. It is valid only while buildLmSlot has set m_buildingLm.
        const int id = int(reinterpret_cast<uintptr_t>(phrase));
        if (!m_buildingLm || id <= 0 || id >= m_buildingLm->vocabulary())
            return false;
        text = m_buildingLm->word(id);
        word = uintptr_t(id);
    } else {
        // The part from the first ":" is the phrase's grammar label (":REF__0", ":GBG"), not its sound.
        text = phrase;
        text = text.substr(0, text.find(':'));
    }
    // Silence is a single unit taken straight from the HMM map, without a dictionary lookup.
    if (text == "sil") {
        const HmmDef *d = silenceDef();
        if (!d)
            return true;
        resetPronEntry(entries[0]);
        entries[0].word = word;
        entries[0].units[0] = reinterpret_cast<uintptr_t>(d);
        entries[0].unitCount = 1;
        *count = 1;
        return true;
    }
    const PhoneTable &phones = m_pronDict->phones();
    PronList list;
    const int userIndex = m_user ? m_user->lookup(text, nullptr) : -1;
    if (userIndex >= 0)
        m_user->ParsePronAt(userIndex, phones, list);
    // A user entry none of whose lines parse leaves the word to the main dictionary, not unpronounced.
    if (list.empty() && !m_pronDict->pronounce(text.c_str(), list))
        list.clear();
    if (list.empty()) {
        // These special words are expected to have no pronunciation, so they are turned down
        // without a log entry and are not remembered for the user.
        if (text == "<unk>" || text == "<s>" || text == "</s>")
            return false;
        if (m_user)
            m_user->rememberNonPron(text);
        logMessage("NET::ParsePronPhrase: can't find the pron for " + text, Serious);
        return false;
    }
    if (list.size() > 99) {
        logMessage("NET::ParsePronPhrase: " + text + " have too many pron", Warning);
        list.resize(MaxPronEntries);
    }
    const int star = phones.starIndex;
    for (const PronBuffer &b : list) {
        const int n = b.count();
        if (n < 2 || n > MaxPronUnits)
            continue;
        PronEntry &e = entries[*count];
        resetPronEntry(e);
        e.word = word;
        for (int i = 0; i < n; ++i) {
            // Phone i lies at bytes[i + 1], so its neighbours are at i and i + 2. The phrase's
            // outer sides get the star phone: phones a, b, c become star-a-b, a-b-c and b-c-star.
            // The open sides are filled by resolve() when a link supplies the neighbour.
            const int left = i ? b.bytes[i] : star, right = i + 1 < n ? b.bytes[i + 2] : star;
            uint32_t packed = 0;
            const HmmDef *d = m_hmm->hmmFor(left, b.bytes[i + 1], right, 0, &packed);
            // A unit with neither a definition nor a packed form discards the whole phrase,
            // including pronunciations already entered.
            if (!d && !packed) {
                *count = 0;
                return true;
            }
            e.units[i] = d ? reinterpret_cast<uintptr_t>(d) : packedKey(packed);
        }
        e.unitCount = uint8_t(n);
        ++*count;
    }
    return true;
}

// Loads the grammar text of a pack section and parses it. Returns -1 if the section cannot be
// opened, otherwise the number of blocks that added grams, which may be 0.
int NET::BuildNet(int treeId, const char *address)
{
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!openPackSection(address, &f, &offset, &length)) {
        logMessage(std::string("NET::BuildNet: Can't open ") + (address ? address : ""), Serious);
        return -1;
    }
    std::vector<char> text;
    const long payload = length - 256;
    if (payload > 0 && payload < (1L << 28) && std::fseek(f, offset + 256, SEEK_SET) == 0) {
        text.resize(size_t(payload) + 1);
        // The buffer shrinks to the bytes really read plus one for the terminator, so a short read
        // does not add trailing zeros to the text.
        text.resize(std::fread(text.data(), 1, size_t(payload), f) + 1);
    }
    std::fclose(f);
    if (text.empty())
        text.push_back(0);
    // The last byte is left out here and set to 0 afterwards, because the parser needs a
    // terminated string.
    descrambleBytes(reinterpret_cast<unsigned char *>(text.data()), text.size() - 1);
    text.back() = 0;
    return parseGrammar(treeId, text.data());
}

int NET::lmSlotIndex(const std::string &name) const
{
    for (int i = 0; i < m_lmCount; ++i)
        if (m_lmSlots[i].name == name)
            return i;
    return -1;
}

// Loads a model under a slot name that starts with "$" and contains "_LM", and returns its index
// or -1. The slot's tree is made later by buildLmSlot.
int NET::ReadLM(const char *address, const char *slotName)
{
    const std::string name = slotName ? slotName : "";
    if (name.empty() || name[0] != '$' || name.find("_LM") == std::string::npos || name.size() > 255) {
        std::printf("VAZI: SERIOUS  NET::ReadLM: lm slotName fault\n");
        std::fflush(stdout);
        return -1;
    }
    // The new model is read before the old one is let go: slots built on the old one still point
    // at it, and a failed read must not leave them on a freed model.
    auto lm = std::make_unique<LM>();
    if (!lm->Read(address))
        return -1;
    int index = lmSlotIndex(name);
    if (index >= 0) {
        logMessage("NET::ReadLM: already exists slot-lm " + name + ", will cover the old one", Warning);
        // A slot built on the old model loses its words until it is built again.
        for (auto &s : m_slots)
            if (s->lm == m_lmSlots[index].lm.get()) {
                freeSlot(*s);
                // The slot has to point at the new model before the old one is destroyed below. It
                // keeps a model set and so still counts as file-read, which bars a text definition
                // from covering it.
                s->lm = lm.get();
                rebuildLinksOf(s.get());
            }
    } else {
        if (m_lmCount >= NetLmSlots) {
            logMessage("NET::ReadLM: no free slot-lm for " + name, Serious);
            return -1;
        }
        index = m_lmCount++;
    }
    m_lmSlots[index].name = name;
    // Assigning here destroys the old model of that name, so it must come after the loop that
    // compares slots with its address.
    m_lmSlots[index].lm = std::move(lm);
    logProgress(joinBlank("lm: ", numberText(index), name, address ? address : ""));
    return index;
}

// Builds the slot of a loaded model from its vocabulary, each word being entered by its id instead
// of a text pointer. False means a bad index, a tree that could not be finished or no link from
// the slot to itself; in the last case the slot stays listed.
bool NET::buildLmSlot(int index)
{
    if (index < 0 || index >= m_lmCount || !m_lmSlots[index].lm)
        return false;
    LM *lm = m_lmSlots[index].lm.get();
    const std::string name = strip(m_lmSlots[index].name, "_LOOP");
    NetSlot *slot = findSlot(name);
    std::unique_ptr<NetSlot> fresh;
    // A slot of that name already listed is rebuilt in place rather than shadowed by a second one
    // that lookups by name would never reach; its gram nodes and links keep pointing at it.
    if (slot) {
        freeSlot(*slot);
    } else {
        fresh = std::make_unique<NetSlot>();
        fresh->name = name;
        slot = fresh.get();
    }
    // Set only after freeSlot, which resets the tree together with its model pointer.
    slot->lm = lm;
    slot->tree.lm = lm;
    m_buildingLm = lm;
    std::vector<PronEntry> entries(MaxPronEntries);
    // The last four ids are the model's special words ("<unk>", "!NULL", "<s>", "</s>"): none has
    // a pronunciation, and "!NULL" would otherwise be listed as a word without one.
    for (int w = 1; w < lm->vocabulary() - 4; ++w) {
        int count = 0;
        // The word id travels in the pointer argument, as mode 1 expects. A word without
        // pronunciation is left out of the tree, and the loop goes on.
        if (ParsePronPhrase(reinterpret_cast<const char *>(uintptr_t(w)), entries.data(), &count, 1) && count > 0)
            buildSlotTree(slot->tree, entries.data(), count, m_nodeCounter);
    }
    m_buildingLm = nullptr;
    if (!finishSlot(*slot)) {
        freeSlot(*slot);
        // A slot already listed stays there empty, and the links into and out of it must not keep
        // pairs that name branches of the tree just freed.
        if (!fresh)
            rebuildLinksOf(slot);
        return false;
    }
    slot->tree.lm = lm;
    slot->tree.root->score = 255;
    // Must run before the links are built or rebuilt below, as groupPairs copies the branch scores
    // into them.
    setLookahead(slot->tree, slot->tree.root->child, slot->tree.root);
    if (fresh)
        m_slots.push_back(std::move(fresh));
    else
        rebuildLinksOf(slot);
    // The link of the slot to itself lets one word of the model follow another.
    return findOrMakeSlotLink(slot, slot) != nullptr;
}

// Takes the network down from its users to what they use: gram nodes point at links and slots,
// slot trees hold word ids that are addresses in the arena, and slots point at models. The objects
// given to bind() stay bound, so a new network can be built at once.
void NET::release()
{
    for (GramNode &root : m_trees) {
        freeTrie(root.child);
        root.child = nullptr;
    }
    m_links.clear();
    for (auto &s : m_slots)
        freeSlot(*s);
    m_slots.clear();
    m_slotPortions.clear();
    m_gramPortions.clear();
    m_arena.clear();
    // Marks the block as full although there is none, so that the next storeText allocates one
    // instead of calling back() on an empty vector.
    m_arenaUsed = ArenaBlockBytes;
    for (LmSlot &l : m_lmSlots) {
        l.name.clear();
        l.lm.reset();
    }
    m_lmCount = 0;
    m_nodeCounter = 0;
}

// Unlike release(), this also forgets the bound objects; until the next bind(), ParsePronPhrase
// returns false and new slots get no words.
void NET::reinit()
{
    release();
    m_hmm = nullptr;
    m_pronDict = nullptr;
    m_user = nullptr;
}

} // namespace voxgrade
