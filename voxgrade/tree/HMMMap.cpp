/*
 * Loads an acoustic model and a phone-context map from pack sections, then answers which model
 * output belongs to a phone, its neighbours and a state. The first byte of the map section picks
 * the encoding: 2 means a Kaldi decision tree, read recursively into EventMap nodes, and other
 * values mean flat question tables, checked in full before use. The model is loaded first, because
 * its output and state counts bound the map. pdfOf walks whichever form is loaded, and hmmFor
 * collects its answers into shared definitions created on demand. The map owns those definitions,
 * so clear or another Read ends the life of the pointers handed out.
 */
#include "HMMMap.h"

#include "Log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace voxgrade {

namespace {

// Bytes before the body in both encodings. A tree section keeps its end id and silence outputs in
// the first nine of them.
constexpr int HeaderBytes = 256;
constexpr int QuestionHeaderBytes = 56;
// Bounds the recursion of the reader, and with it that of Map, MaxAnswer and the destructors,
// which descend the same tree.
constexpr int MaxMapDepth = 200;
// The section is read into memory in one piece, so this caps the buffer that a length taken from
// the pack can ask for.
constexpr long MaxSectionBytes = 1L << 30;

// The event must be sorted by key, as pdfOf builds it. When the key is absent, value is left
// untouched.
bool lookupKey(const Event &event, int32_t key, int32_t *value)
{
    const auto it = std::lower_bound(event.begin(), event.end(), key,
                                     [](const std::pair<int32_t, int32_t> &e, int32_t k) { return e.first < k; });
    if (it == event.end() || it->first != key)
        return false;
    *value = it->second;
    return true;
}

// Kaldi's binary conventions over the bytes of a section: tokens end in a space, integers carry
// their size byte. Lower-level failures go to the error stream; the loader judges the result.
class KaldiStream {
public:
    // base: the file position of the first byte, for the messages.
    KaldiStream(const uint8_t *p, size_t n, long base) : m_begin(p), m_p(p), m_end(p + n), m_base(base) {}
    // Goes false on a failed read and is not set back. It lets readEventMap tell a "NULL" entry
    // that was read properly from a failure, since both come back as a null pointer.
    bool good() const { return m_good; }
    // Counted from the start of the pack file, not of the section, so a message can be matched
    // against the file directly.
    long position() const { return m_base + long(m_p - m_begin); }
    // Skips white space but leaves the next byte unread, so the caller can choose by it and still
    // read the whole token. Gives -1 at the end.
    int peekNonBlank()
    {
        while (m_p < m_end && std::isspace(*m_p))
            ++m_p;
        return m_p < m_end ? *m_p : -1;
    }
    // A whitespace-delimited word; spaceAfter tells whether a space followed (and was taken).
    // expected names the token wanted, for the message of a failed read.
    bool readToken(std::string *token, bool *spaceAfter, const char *expected = nullptr)
    {
        token->clear();
        // Taken before blanks are skipped, so a failed read reports where the search for the token
        // began.
        const long start = position();
        peekNonBlank();
        // A longer word is cut at 256 characters and its remainder is left for the next read.
        while (m_p < m_end && !std::isspace(*m_p) && token->size() < 256)
            token->push_back(char(*m_p++));
        if (token->empty()) {
            if (expected)
                std::fprintf(stderr, "Failed to read token [started at file position %ld], expected %s\n", start, expected);
            else
                std::fprintf(stderr, "Failed to read token [started at file position %ld]\n", start);
            return m_good = false;
        }
        *spaceAfter = m_p < m_end && *m_p == ' ';
        // Takes one space at most: a binary value may follow at once, and its bytes must not be
        // skipped as white space.
        if (*spaceAfter)
            ++m_p;
        return true;
    }
    // A missing blank after the token is accepted, which is why a section may lose its very last
    // byte and still load.
    bool expect(const char *token)
    {
        std::string got;
        bool space;
        if (!readToken(&got, &space, token))
            return false;
        if (got != token) {
            std::fprintf(stderr, "Expected token \"%s\", got instead \"%s\".\n", token, got.c_str());
            return m_good = false;
        }
        return true;
    }
    // The size byte is 4 for signed and -4 for unsigned integers, so an unsigned 7 is FC 07 00 00
    // 00 on a little-endian machine. The value is copied in the machine's byte order, through
    // memcpy because it may be unaligned.
    bool readInt(int8_t sizeByte, int32_t *v)
    {
        if (m_p >= m_end) {
            std::fprintf(stderr, "ReadBasicType: encountered end of stream.\n");
            return m_good = false;
        }
        if (int8_t(*m_p) != sizeByte) {
            std::fprintf(stderr,
                         "ReadBasicType: did not get expected integer type, %d vs. %d.  You can change this code to "
                         "successfully read it later, if needed.\n",
                         int(int8_t(*m_p)), int(sizeByte));
            return m_good = false;
        }
        if (m_end - m_p < 5) {
            // Moves to the end first, so that the position reported is where the data ran out.
            m_p = m_end;
            std::fprintf(stderr, "Read failure in ReadBasicType, file position is %ld\n", position());
            return m_good = false;
        }
        std::memcpy(v, m_p + 1, 4);
        m_p += 5;
        return true;
    }
    // One size byte and a 32-bit count are followed by the bare values, without a size byte for
    // each. A set of one phone takes 1 + 4 + 4 = 9 bytes.
    bool readVector(std::vector<int32_t> *v)
    {
        int32_t n;
        if (m_p >= m_end || *m_p != 4) {
            // At the end of the stream the byte seen reads as -1, as a stream's peek gives it.
            std::fprintf(stderr, "ReadIntegerVector: expected to see type of size 4, saw instead %d, at file position %ld\n",
                         m_p < m_end ? int(int8_t(*m_p)) : -1, position());
            return m_good = false;
        }
        ++m_p;
        if (m_end - m_p < 4) {
            m_p = m_end;
            std::fprintf(stderr, "ReadIntegerVector: read failure at file position %ld\n", position());
            return m_good = false;
        }
        std::memcpy(&n, m_p, 4);
        m_p += 4;
        // Checked before the resize, and by division so that it can't overflow: with 10 bytes
        // left, a count of 3 exceeds 10 / 4 = 2 and is refused.
        if (n < 0 || size_t(n) > size_t(m_end - m_p) / 4) {
            std::fprintf(stderr, "ReadIntegerVector: read failure at file position %ld\n", position());
            return m_good = false;
        }
        v->resize(size_t(n));
        if (n > 0)
            std::memcpy(v->data(), m_p, size_t(n) * 4);
        m_p += size_t(n) * 4;
        return true;
    }
    size_t left() const { return size_t(m_end - m_p); }

private:
    const uint8_t *m_begin, *m_p, *m_end;
    long m_base;
    bool m_good = true;
};

// Null stands both for an absent node and for a failure, so callers also have to look at
// in.good(). An unexpected character or excessive depth consumes no bytes and leaves good() as it
// was; an enclosing table then trips over the unread text when it wants its ")".
std::unique_ptr<EventMap> readEventMap(KaldiStream &in, int depth)
{
    if (depth > MaxMapDepth) {
        std::fprintf(stderr, "EventMap::read, nesting too deep, at file position %ld\n", in.position());
        return nullptr;
    }
    const int c = in.peekNonBlank();
    if (c == 'C') {
        int32_t answer;
        if (!in.expect("CE") || !in.readInt(4, &answer))
            return nullptr;
        return std::make_unique<ConstantEventMap>(answer);
    }
    if (c == 'T') {
        // The size is stored unsigned. One with the top bit set turns into a huge number in the
        // cast below and fails the limit, which for 100 remaining bytes is 20 children.
        int32_t key, size;
        if (!in.expect("TE") || !in.readInt(4, &key) || !in.readInt(-4, &size) || !in.expect("("))
            return nullptr;
        // Every child takes at least the five bytes of "NULL ".
        if (uint32_t(size) > in.left() / 5)
            return nullptr;
        std::vector<std::unique_ptr<EventMap>> table;
        for (uint32_t i = 0; i < uint32_t(size); ++i) {
            // Null children are kept, because the position in the table is the value it is looked
            // up by; dropping one would shift the rest.
            table.push_back(readEventMap(in, depth + 1));
            if (!in.good())
                return nullptr;
        }
        if (!in.expect(")"))
            return nullptr;
        return std::make_unique<TableEventMap>(key, std::move(table));
    }
    if (c == 'S') {
        int32_t key;
        std::vector<int32_t> yesSet;
        if (!in.expect("SE") || !in.readInt(4, &key) || !in.readVector(&yesSet) || !in.expect("{"))
            return nullptr;
        // Two statements fix the order, yes before no. As arguments of one call they could be
        // evaluated in either order.
        auto yes = readEventMap(in, depth + 1);
        auto no = readEventMap(in, depth + 1);
        // Unlike a table, a split needs both children: its Map and MaxAnswer follow them without a
        // null check.
        if (!yes || !no) {
            std::fprintf(stderr, "SplitEventMap::Read, NULL pointers.\n");
            return nullptr;
        }
        if (!in.expect("}"))
            return nullptr;
        // Map uses a binary search on this set, so the order in the file must not matter.
        std::sort(yesSet.begin(), yesSet.end());
        return std::make_unique<SplitEventMap>(key, std::move(yesSet), std::move(yes), std::move(no));
    }
    if (c == 'N') {
        // The result is not needed here. A misspelt token clears good(), and the caller sees that.
        in.expect("NULL");
        return nullptr;
    }
    if (c >= 0 && std::isprint(c))
        std::fprintf(stderr, "EventMap::read, was not expecting character '%c', at file position %ld\n", c, in.position());
    else
        std::fprintf(stderr, "EventMap::read, was not expecting character [character %d], at file position %ld\n", c,
                     in.position());
    return nullptr;
}

// The block comes from countedAlloc, so definitions show up in the allocation counters. A null
// block becomes an exception, so callers don't have to test the pointer.
HmmDefPtr newDefinition(const HmmDef &def)
{
    void *block = countedAlloc(sizeof(HmmDef));
    if (!block)
        throw std::bad_alloc();
    return HmmDefPtr(new (block) HmmDef(def));
}

// Returns false so that a failing path can log its reason and leave in one statement.
bool refuse(const std::string &why)
{
    logMessage(why, Serious);
    return false;
}

int32_t word32(const uint8_t *p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Signed, as the node table relies on it: -1 marks a node without a question, and a negative
// answer is a step to another node.
int16_t word16(const uint8_t *p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

bool ConstantEventMap::Map(const Event &, int32_t *answer) const
{
    *answer = m_answer;
    return true;
}

// The event's value is itself the index. A missing key, a value outside the table or a null entry
// means no answer, not a default.
bool TableEventMap::Map(const Event &event, int32_t *answer) const
{
    int32_t value;
    if (!lookupKey(event, m_key, &value) || value < 0 || size_t(value) >= m_table.size() || !m_table[size_t(value)])
        return false;
    return m_table[size_t(value)]->Map(event, answer);
}

// Gives -1 for a table without children, which passes the check in readTree since nothing in it
// can name an output.
int32_t TableEventMap::MaxAnswer() const
{
    int32_t m = -1;
    for (const auto &child : m_table)
        if (child)
            m = std::max(m, child->MaxAnswer());
    return m;
}

// yesSet must be sorted and both children non-null; readEventMap sees to both before it gets here.
SplitEventMap::SplitEventMap(int32_t key, std::vector<int32_t> yesSet, std::unique_ptr<EventMap> yes,
                             std::unique_ptr<EventMap> no)
    : m_key(key), m_yesSet(std::move(yesSet)), m_yes(std::move(yes)), m_no(std::move(no))
{
}

bool SplitEventMap::Map(const Event &event, int32_t *answer) const
{
    int32_t value;
    // A missing key yields no answer. Only a value that is present but not in the set goes to the
    // no child.
    if (!lookupKey(event, m_key, &value))
        return false;
    const bool yes = std::binary_search(m_yesSet.begin(), m_yesSet.end(), value);
    return (yes ? m_yes : m_no)->Map(event, answer);
}

int32_t SplitEventMap::MaxAnswer() const
{
    return std::max(m_yes->MaxAnswer(), m_no->MaxAnswer());
}

// Dropping m_net alone already makes pdfOf and hmmFor answer nothing. m_triphones holds plain
// pointers to definitions owned by m_cache, so the two have to be emptied together.
void HMMMap::clear()
{
    m_net.reset();
    m_info = ModelInfo{};
    m_outputs = m_phoneCount = m_silence = m_boundary = 0;
    m_statesPerPhone = 3;
    m_endMode = 0;
    m_blank = -1;
    m_contextWidth = m_centralPosition = 0;
    m_endId = 0;
    std::memset(m_silenceOutputs, 0, sizeof m_silenceOutputs);
    m_tree.reset();
    m_questionStart.clear();
    m_questionContext.clear();
    m_sets.clear();
    m_roots.clear();
    m_nodes.clear();
    m_cache.clear();
    m_triphones.clear();
    m_silenceDef.reset();
}

// m_triphones is left out because it merely points at definitions already counted here.
int HMMMap::definitions() const
{
    int n = m_silenceDef ? 1 : 0;
    for (const auto &entry : m_cache)
        n += int(entry.second.size());
    return n;
}

// Has to run before the map is read: the number of outputs bounds its pdfs, and the states per
// phone give the size of the root table.
bool HMMMap::loadAcousticModelSlot(const char *amPath, int frameSkip)
{
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!openPackSection(amPath, &f, &offset, &length))
        return refuse(std::string("HMMMap::Read: can't open the file ") + (amPath ? amPath : ""));
    m_net = loadAcousticNet(f, offset, length, frameSkip, &m_info);
    std::fclose(f);
    if (!m_net)
        return false;
    m_outputs = m_net->outputs();
    // Two particular state counts select one state per phone; the rest get three. End mode 2 keeps
    // the end id out of the definitions.
    m_statesPerPhone = m_info.stateCount == 7008 || m_info.stateCount == 10536 ? 1 : 3;
    m_endMode = m_info.modelType >= 2 ? 2 : 0;
    m_blank = m_info.ctc != 0 ? 0 : -1;
    return true;
}

bool HMMMap::Read(const char *amPath, const char *mapPath, const PhoneTable &phones, int frameSkip)
{
    // A failed allocation leaves no partial map behind, and the caller releases the engine.
    try {
        return readSections(amPath, mapPath, phones, frameSkip);
    } catch (const std::bad_alloc &) {
        clear();
        return refuse("HMMMap::Read: allocation failed");
    }
}

bool HMMMap::readSections(const char *amPath, const char *mapPath, const PhoneTable &phones, int frameSkip)
{
    clear();
    if (!loadAcousticModelSlot(amPath, frameSkip)) {
        clear();
        return false;
    }
    FILE *f = nullptr;
    long offset = 0, length = 0;
    m_phoneCount = phones.count;
    m_silence = phones.silIndex;
    m_boundary = phones.starIndex;
    // Entry 0 is no phone, so two entries are the least that hold one.
    if (m_phoneCount < 2) {
        clear();
        return refuse("HMMMap::Read: no phone table");
    }
    if (!openPackSection(mapPath, &f, &offset, &length)) {
        clear();
        return refuse(std::string("HMMMap::Read: can't open the file ") + (mapPath ? mapPath : ""));
    }
    // One marker byte, a 16-bit end id at 1 and three 16-bit silence outputs at 3, 5 and 7 make
    // nine bytes.
    uint8_t head[9];
    // The length is tested first, so the body size computed later is at least one byte.
    bool ok = length > HeaderBytes && length <= MaxSectionBytes && std::fseek(f, offset, SEEK_SET) == 0
        && std::fread(head, 1, sizeof head, f) == sizeof head;
    if (ok && head[0] == 2) {
        m_endId = word16(head + 1);
        for (int s = 0; s < 3; ++s)
            m_silenceOutputs[s] = word16(head + 3 + 2 * s);
        ok = readTree(f, offset, length);
    } else if (ok) {
        ok = readQuestions(f, offset, length);
    } else {
        refuse("HMMMap::Read: map section too short");
    }
    std::fclose(f);
    // Placed after both readers because the question tables carry silence outputs of their own.
    // Entries beyond the states in use are not checked.
    for (int s = 0; ok && s < m_statesPerPhone; ++s)
        if (m_silenceOutputs[s] < 0 || m_silenceOutputs[s] >= m_outputs)
            ok = refuse("HMMMap::Read: silence output beyond the model's outputs");
    if (!ok)
        clear();
    return ok;
}

// Parses the body up to the end token and publishes the context width last. m_tree is reset on the
// failures that follow its parsing, and the caller clears the whole map on a false result.
bool HMMMap::readTree(FILE *file, long offset, long length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length - HeaderBytes));
    if (std::fseek(file, offset + HeaderBytes, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return refuse("kaldi-tree: failed to read token at file position 0");
    // The first two bytes are skipped unread; min covers a body of a single byte. Adding them to
    // the base keeps reported positions true to the file.
    const size_t marker = std::min<size_t>(2, bytes.size());
    KaldiStream in(bytes.data() + marker, bytes.size() - marker, offset + HeaderBytes + long(marker));
    int32_t n = 0, p = 0;
    if (!in.expect("ContextDependency") || !in.readInt(4, &n) || !in.readInt(4, &p))
        return refuse("kaldi-tree: failed to read token at file position " + std::to_string(in.position()));
    std::string token;
    bool space = false;
    // Read without expect, so that a missing blank and a wrong name each get their own message.
    if (!in.readToken(&token, &space))
        return refuse("kaldi-tree: failed to read token at file position " + std::to_string(in.position()));
    if (!space)
        return refuse("kaldi-tree: expected space after token, saw instead");
    if (token != "ToPdf")
        return refuse("kaldi-tree: Got unexpected token, reading context-dependency object");
    // Monophone (1, 0) and triphone (3, 1) contexts are what the lookup builds events for.
    if (!((n == 1 && p == 0) || (n == 3 && p == 1)))
        return refuse("kaldi-tree: context width " + std::to_string(n) + " and position " + std::to_string(p)
                      + " not supported");
    m_tree = readEventMap(in, 0);
    if (!m_tree || !in.good()) {
        m_tree.reset();
        return refuse("kaldi-tree: return null map");
    }
    if (!in.expect("EndContextDependency")) {
        m_tree.reset();
        return refuse("kaldi-tree: failed to read token at file position " + std::to_string(in.position()));
    }
    // One check of the largest leaf covers the tree: with 20 outputs, 19 passes and 20 is refused.
    // Negative leaves pass here and are filtered by pdfOf.
    if (m_tree->MaxAnswer() >= m_outputs) {
        m_tree.reset();
        return refuse("kaldi-tree: a pdf beyond the model's outputs");
    }
    m_contextWidth = n;
    m_centralPosition = p;
    logProgress(joinBlank("the kaldi decision tree is successfully loaded. N =", numberText(n), ", P =", numberText(p)));
    return true;
}

// The body is a 56-byte header, then the 32-bit set starts, one context byte per question, the set
// bytes, a 32-bit root for each phone and state, and nodes of three 16-bit words: question,
// no-answer, yes-answer.
bool HMMMap::readQuestions(FILE *file, long offset, long length)
{
    const long bodyBytes = length - HeaderBytes;
    if (bodyBytes < QuestionHeaderBytes)
        return refuse("HMMMap::Read: question table header short");
    std::vector<uint8_t> b(static_cast<size_t>(bodyBytes));
    if (std::fseek(file, offset + HeaderBytes, SEEK_SET) != 0 || std::fread(b.data(), 1, b.size(), file) != b.size())
        return refuse("HMMMap::Read: question tables short");
    const int32_t q = word32(b.data()), setBytes = word32(b.data() + 4);
    m_endId = word16(b.data() + 8);
    for (int s = 0; s < 3; ++s)
        m_silenceOutputs[s] = word16(b.data() + 10 + 2 * s);
    // The node table's size is the difference of two header words, taken in 64 bits so that it
    // can't overflow.
    const int64_t nodeBytes = int64_t(word32(b.data() + 52)) - word32(b.data() + 48);
    const int64_t roots = int64_t(m_phoneCount) * m_statesPerPhone;
    if (q < 0 || setBytes < 0 || nodeBytes < 0 || nodeBytes % 6 != 0 || nodeBytes / 6 > 32767)
        return refuse("HMMMap::Read: question table counts out of range");
    // A question costs five bytes, four for its start and one for its context. No questions, 7
    // phone entries with 3 states and 21 nodes need 56 + 84 + 126 = 266 bytes. The copies below
    // rely on this total.
    const int64_t need = QuestionHeaderBytes + int64_t(q) * 5 + setBytes + roots * 4 + nodeBytes;
    if (need > bodyBytes)
        return refuse("HMMMap::Read: question tables short");
    const uint8_t *p = b.data() + QuestionHeaderBytes;
    m_questionStart.resize(size_t(q));
    for (int32_t i = 0; i < q; ++i, p += 4)
        m_questionStart[size_t(i)] = word32(p);
    m_questionContext.assign(p, p + q);
    p += q;
    m_sets.assign(p, p + setBytes);
    p += setBytes;
    m_roots.resize(size_t(roots));
    for (int64_t i = 0; i < roots; ++i, p += 4)
        m_roots[size_t(i)] = word32(p);
    const int64_t nodeCount = nodeBytes / 6;
    m_nodes.resize(size_t(nodeCount) * 3);
    for (int64_t i = 0; i < nodeCount * 3; ++i, p += 2)
        m_nodes[size_t(i)] = word16(p);
    // A set ends where the next one starts, and the last at setBytes: starts 0 and 2 with 5 set
    // bytes give [0, 2) and [2, 5). Each must be sorted for the binary search in questionPdf.
    for (int32_t i = 0; i < q; ++i) {
        const int32_t from = m_questionStart[size_t(i)], to = i + 1 < q ? m_questionStart[size_t(i) + 1] : setBytes;
        if (from < 0 || from > to || to > setBytes || !std::is_sorted(m_sets.begin() + from, m_sets.begin() + to))
            return refuse("HMMMap::Read: question set outside its table");
    }
    // Every walk from a root stays in the node table, asks known questions and ends in an output.
    for (int64_t r = 0; r < roots; ++r) {
        const int32_t root = m_roots[size_t(r)];
        // The lookup rejects phone 0 and answers silence from its own outputs, so these roots are
        // not followed and may hold arbitrary values.
        if (r / m_statesPerPhone == 0 || r / m_statesPerPhone == m_silence)
            continue;
        if (root < 0 || root >= nodeCount)
            return refuse("HMMMap::Read: root node outside the node table");
        // Each node is checked once; a walk that loops is cut at the node count by the lookup.
        std::vector<bool> seen(size_t(nodeCount), false);
        std::vector<int32_t> stack = {root};
        while (!stack.empty()) {
            const int32_t node = stack.back();
            stack.pop_back();
            if (seen[size_t(node)])
                continue;
            seen[size_t(node)] = true;
            const int16_t question = m_nodes[size_t(node) * 3];
            if (question < -1 || question >= q)
                return refuse("HMMMap::Read: question outside its table");
            // Without a question only the first answer is used, so the second is left unchecked.
            const int answers = question == -1 ? 1 : 2;
            for (int k = 1; k <= answers; ++k) {
                const int16_t answer = m_nodes[size_t(node) * 3 + size_t(k)];
                if (answer >= 0) {
                    if (answer >= m_outputs)
                        return refuse("HMMMap::Read: a pdf beyond the model's outputs");
                } else {
                    // A negative answer counts forward from the root, not from the current node:
                    // root 12 and answer -2 lead to node 14. The result is above the root, so only
                    // the upper bound needs a check.
                    const int64_t next = int64_t(root) - answer;
                    if (next >= nodeCount)
                        return refuse("HMMMap::Read: node outside the node table");
                    stack.push_back(int32_t(next));
                }
            }
        }
    }
    return true;
}

// Indexes without range checks. It relies on readQuestions having checked the walks, and on pdfOf
// having checked the phones and the state.
int HMMMap::questionPdf(int left, int centre, int right, int state) const
{
    const int32_t root = m_roots[size_t(centre) * size_t(m_statesPerPhone) + size_t(state)];
    int32_t node = root;
    const size_t nodeCount = m_nodes.size() / 3;
    // A walk without a loop visits a node at most once, so running past the node count means a
    // loop and ends in -1.
    for (size_t steps = 0; steps <= nodeCount; ++steps) {
        const int16_t question = m_nodes[size_t(node) * 3];
        int16_t answer = m_nodes[size_t(node) * 3 + 1];
        if (question != -1) {
            const int32_t from = m_questionStart[size_t(question)];
            const int32_t to = size_t(question) + 1 < m_questionStart.size() ? m_questionStart[size_t(question) + 1]
                                                                                : int32_t(m_sets.size());
            // Context 1 asks about the left neighbour, other values about the right one. A phone
            // found in the set takes the third word of the node, otherwise the second stands.
            const uint8_t phone = uint8_t(m_questionContext[size_t(question)] == 1 ? left : right);
            if (std::binary_search(m_sets.begin() + from, m_sets.begin() + to, phone))
                answer = m_nodes[size_t(node) * 3 + 2];
        }
        if (answer >= 0)
            return answer;
        node = root - answer;
    }
    return -1;
}

int HMMMap::pdfOf(int left, int centre, int right, int state) const
{
    if (!m_net || centre <= 0 || centre >= m_phoneCount || state < 0 || state >= m_statesPerPhone)
        return -1;
    if (m_tree) {
        // Keys go in ascending order, as lookupKey needs. With width 1 the centre has key 0; with
        // width 3 it has key 1, between its neighbours.
        Event event = {{-1, state}};
        if (m_contextWidth == 1)
            event.push_back({0, centre});
        else
            event.insert(event.end(), {{0, left}, {1, centre}, {2, right}});
        int32_t answer;
        // Repeats the range check for the single answer, which also turns a negative leaf into -1.
        return m_tree->Map(event, &answer) && answer >= 0 && answer < m_outputs ? answer : -1;
    }
    // Applies to the question tables only; a tree is asked about silence like any other phone.
    if (centre == m_silence)
        return m_silenceOutputs[state];
    if (left < 0 || left >= m_phoneCount || right < 0 || right >= m_phoneCount)
        return -1;
    return questionPdf(left, centre, right, state);
}

// Three outcomes: a definition, null with packed set when the network has to resolve the context,
// or null with packed zero when there is no answer. The map keeps ownership of the definition.
const HmmDef *HMMMap::hmmFor(int left, int centre, int right, int mode, uint32_t *packed)
{
    uint32_t dummy;
    if (!packed)
        packed = &dummy;
    *packed = 0;
    if (!m_net || centre <= 0 || centre >= m_phoneCount)
        return nullptr;
    const int states = m_statesPerPhone;
    // With three states this puts the end id in entry 3 and makes lastState 3; without it
    // lastState is 2.
    const bool endEntry = m_endMode != 2 && states > 1;
    if (centre == m_silence) {
        if (mode == 2) {
            *packed = uint32_t(centre) << 16;
            return nullptr;
        }
        // Built on first use and kept apart from m_cache, since it depends on neither neighbour.
        if (!m_silenceDef) {
            HmmDef def;
            for (int s = 0; s < states; ++s)
                def.pdf[s] = m_silenceOutputs[s];
            if (endEntry)
                def.pdf[states] = m_endId;
            def.lastState = uint8_t(endEntry ? states : states - 1);
            def.centre = uint8_t(centre);
            m_silenceDef = newDefinition(def);
        }
        return m_silenceDef.get();
    }
    if ((m_boundary > 0 && (left == m_boundary || right == m_boundary))) {
        *packed = (uint32_t(left & 0xff) << 24) | (uint32_t(centre) << 16) | (uint32_t(right & 0xff) << 8);
        return nullptr;
    }
    // The network asks for the same triphones over and over while it links its slots: the
    // answer, a definition or none, is kept by context.
    const bool keep = left >= 0 && left <= 0xffff && right >= 0 && right <= 0xffff;
    const uint64_t context = uint64_t(left) | uint64_t(centre) << 16 | uint64_t(right) << 32;
    if (keep) {
        const auto known = m_triphones.find(context);
        if (known != m_triphones.end())
            return known->second;
    }
    const HmmDef *found = definitionFor(left, centre, right, states, endEntry);
    if (keep)
        m_triphones.emplace(context, found);
    return found;
}

// Collects the pdfs first and gives up at the first state without one, so a failed request
// allocates nothing.
const HmmDef *HMMMap::definitionFor(int left, int centre, int right, int states, bool endEntry)
{
    HmmDef def;
    for (int s = 0; s < states; ++s) {
        const int pdf = pdfOf(left, centre, right, s);
        if (pdf < 0)
            return nullptr;
        def.pdf[s] = int16_t(pdf);
    }
    if (endEntry)
        def.pdf[states] = m_endId;
    def.lastState = uint8_t(endEntry ? states : states - 1);
    def.left = uint8_t(left);
    def.centre = uint8_t(centre);
    def.right = uint8_t(right);
    // Sharing is confined to one centre phone. The neighbours stored are those of the first
    // request: if B-AA-K and K-AA-B have equal pdfs, both get the definition that says left 5,
    // right 6.
    auto &list = m_cache[centre];
    for (const auto &cached : list)
        if (cached->lastState == def.lastState && std::equal(def.pdf, def.pdf + 4, cached->pdf))
            return cached.get();
    // A failed allocation here is left to the export's guard: clearing the map would leave the
    // networks built so far pointing at freed definitions.
    list.push_back(newDefinition(def));
    // The list holds owning pointers, so its growth moves those and not the definitions, and
    // addresses returned earlier stay valid.
    return list.back().get();
}

} // namespace voxgrade
