/*
 * Loads an n-gram language model from a pack section and scores words one at a time, backing off
 * to shorter contexts where a sequence is not stored. Read checks word ids, back-off contexts and
 * child ranges once, so that the lookups behind score can index the tables directly. LmState
 * carries the matched context from one word to the next; start sets it up, and score moves it on.
 * A failed Read leaves the model empty, and score then returns Invalid.
 */
#include "LM.h"

#include "Log.h"
#include "PackReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace voxgrade {

namespace {

constexpr int MaxOrder = 15; // the search keeps the order in four bits
constexpr long MaxSectionBytes = 1L << 30;

// Reads fields in sequence from a byte buffer that must outlive it. get copies with memcpy because
// a field may lie at an unaligned address, and it moves on only after a successful read.
class Cursor {
public:
    Cursor(const uint8_t *p, size_t n) : m_p(p), m_end(p + n) {}
    size_t left() const { return size_t(m_end - m_p); }
    template <typename T>
    bool get(T *v)
    {
        if (left() < sizeof(T))
            return false;
        std::memcpy(v, m_p, sizeof(T));
        m_p += sizeof(T);
        return true;
    }
    const uint8_t *here() const { return m_p; }
    const uint8_t *end() const { return m_end; }

private:
    const uint8_t *m_p;
    const uint8_t *m_end;
};

// Clears the model first, so a load that stops halfway leaves no partly filled tables for score to
// use.
bool fail(LM &lm, const std::string &why)
{
    lm.clear();
    logProgress("LM::Read: " + why);
    return false;
}

// Child ranges of a table: non-decreasing ends within the next table.
template <typename Entry>
bool rangesFit(const std::vector<Entry> &table, size_t nextCount)
{
    // Ends of 2, 2 and 5 over a table of 5 give the first entry children 0 and 1, the second none
    // and the third 2 to 4. An end that falls, or one of 6, is refused.
    uint32_t last = 0;
    for (const Entry &e : table) {
        if (e.end < last || e.end > nextCount)
            return false;
        last = e.end;
    }
    return true;
}

// Float log values as integers, kept well inside int so that back-off sums cannot overflow.
int64_t truncated(double v)
{
    return int64_t(std::trunc(std::max(-1.0e9, std::min(1.0e9, v))));
}

} // namespace

void LM::clear()
{
    m_order = 0;
    m_factor = m_scoreScale = 0;
    m_unigrams.clear();
    m_middles.clear();
    m_highest.clear();
    m_highestLog.clear();
    m_words.clear();
}

const std::string &LM::word(int id) const
{
    static const std::string none;
    // Ids count from 1 here, so id 1 is the first dictionary line. Id 0 and ids past the end give
    // the empty string.
    return id >= 1 && size_t(id) <= m_words.size() ? m_words[size_t(id) - 1] : none;
}

bool LM::Read(const char *path)
{
    clear();
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!openPackSection(path, &f, &offset, &length))
        return fail(*this, std::string("can't open ") + (path ? path : ""));
    if (length > MaxSectionBytes) {
        std::fclose(f);
        return fail(*this, "section too long");
    }
    // A section shorter than its counts is refused rather than read as zero-filled tables, whose
    // scores would be silently wrong.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const bool read = std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read)
        return fail(*this, "section ends early");
    Cursor in(bytes.data(), bytes.size());
    char magic[4];
    if (!in.get(&magic) || std::memcmp(magic, "FSN2", 4) != 0)
        return fail(*this, "not FSN2 format, must be FSN2");
    int32_t order, vocabulary, unused;
    // The third field is read just to step over it; the vocabulary size follows it.
    if (!in.get(&order) || !in.get(&m_factor) || !in.get(&unused) || !in.get(&vocabulary))
        return fail(*this, "section ends early");
    // Below order 2 there is no highest-order table for the layout to hold.
    if (order < 2 || order > MaxOrder)
        return fail(*this, "order out of range");
    // Every score is divided by the factor.
    if (!std::isfinite(m_factor) || m_factor == 0.0f)
        return fail(*this, "fLMFactor zero or not finite");
    // The special ids V-4 ... V-1 need a vocabulary of at least four.
    if (vocabulary < 4 || size_t(vocabulary) > in.left() / 12)
        return fail(*this, "vocabulary size out of range");
    m_order = order;
    m_unigrams.resize(size_t(vocabulary));
    for (Unigram &u : m_unigrams)
        if (!in.get(&u.logValue) || !in.get(&u.backoff) || !in.get(&u.end) || !std::isfinite(u.logValue)
            || !std::isfinite(u.backoff))
            return fail(*this, "unigram table short or not finite");
    // Back-off contexts point into the table one order below, so its size is carried along as the
    // limit for the next table.
    size_t previousCount = m_unigrams.size();
    for (int k = 2; k < order; ++k) {
        int32_t count;
        // An entry takes 16 bytes, so 100 bytes left allow a count of 6. Testing this before the
        // table is allocated keeps a damaged count from asking for huge memory.
        if (!in.get(&count) || count < 0 || size_t(count) > in.left() / 16)
            return fail(*this, "order " + std::to_string(k) + " table short");
        std::vector<Middle> table(static_cast<size_t>(count));
        for (Middle &m : table)
            if (!in.get(&m.word) || !in.get(&m.logValue) || !in.get(&m.backoff) || !in.get(&m.end)
                || !in.get(&m.backoffContext))
                return fail(*this, "order " + std::to_string(k) + " table short");
        // Ids and back-off contexts index the tables a score walks.
        for (const Middle &m : table)
            if (m.word < 0 || m.word >= vocabulary || m.backoffContext < 0 || size_t(m.backoffContext) >= previousCount)
                return fail(*this, "word id or context out of range");
        previousCount = table.size();
        m_middles.push_back(std::move(table));
    }
    int32_t highCount;
    if (!in.get(&highCount) || highCount < 0 || size_t(highCount) > in.left() / 10)
        return fail(*this, "highest order table short");
    // The highest order is stored in two runs, first word and context for the whole table, then
    // the 16-bit log values; hence 10 bytes an entry in the test above.
    m_highest.resize(size_t(highCount));
    for (Highest &h : m_highest)
        if (!in.get(&h.word) || !in.get(&h.backoffContext))
            return fail(*this, "highest order table short");
    m_highestLog.resize(size_t(highCount));
    for (int16_t &v : m_highestLog)
        if (!in.get(&v))
            return fail(*this, "highest order table short");
    for (const Highest &h : m_highest)
        if (h.word >= uint32_t(vocabulary) || h.backoffContext < 0 || size_t(h.backoffContext) >= previousCount)
            return fail(*this, "word id or context out of range");
    // Every child range lies inside the next order's table.
    bool ranges = rangesFit(m_unigrams, order == 2 ? m_highest.size() : m_middles[0].size());
    for (size_t k = 0; ranges && k < m_middles.size(); ++k)
        ranges = rangesFit(m_middles[k], k + 1 < m_middles.size() ? m_middles[k + 1].size() : m_highest.size());
    if (!ranges)
        return fail(*this, "child range past the next table");

    const float x = m_factor * -0.3f;
    // Shifts the back-off weights by -0.3 times the factor: with a factor of 100, a weight of -200
    // becomes -230. The middle orders keep 16-bit weights, so the result is held within that
    // range. The highest order has no weight to shift.
    if (std::fabs(x) > 0.001f) {
        for (Unigram &u : m_unigrams)
            u.backoff += x;
        for (auto &table : m_middles)
            for (Middle &m : table)
                m.backoff = int16_t(std::max(-32768.0f, std::min(32767.0f, std::trunc(float(m.backoff) + x))));
    }
    m_scoreScale = 2.9933603f / m_factor;

    // The search for the mark starts behind the binary tables, whose bytes might hold a '#' by
    // chance.
    const uint8_t *p = in.here();
    while (p < in.end() && *p != '#')
        ++p;
    if (p == in.end())
        return fail(*this, "can't find tag '#' for dict");
    ++p;
    // Gives the next line without its line end, cut to 1024 bytes with the rest skipped, so that
    // the following call starts on a fresh line. It returns false once the bytes are used up.
    auto nextLine = [&](std::string *line) {
        line->clear();
        if (p >= in.end())
            return false;
        while (p < in.end() && *p != '\n' && line->size() < 1024)
            line->push_back(char(*p++));
        while (p < in.end() && *p != '\n')
            ++p;
        if (p < in.end())
            ++p;
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        return true;
    };
    std::string line;
    nextLine(&line);
    char *end = nullptr;
    const long dictNum = std::strtol(line.c_str(), &end, 10);
    // Word ids stop below V, so a longer dictionary has words no id reaches.
    if (end == line.c_str() || dictNum < 0 || dictNum > vocabulary)
        return fail(*this, "dictionary count out of range");
    m_words.reserve(size_t(dictNum));
    for (long i = 0; i < dictNum; ++i) {
        if (!nextLine(&line))
            return fail(*this, "dictionary ends early");
        m_words.push_back(line);
    }
    logProgress("lm format=FSN2, Ngram=" + std::to_string(m_order) + ", fLMFactor=" + decimalText(m_factor)
                + ", dictNum=" + std::to_string(dictNum));
    return true;
}

void LM::childRange(int order, int context, uint32_t *from, uint32_t *to) const
{
    // An entry's children start where those of the entry before it end, and entry 0 starts at 0.
    // At order 1 the context is a word id, above that an index into the table of that order.
    if (order == 1) {
        *from = context == 0 ? 0 : m_unigrams[size_t(context) - 1].end;
        *to = m_unigrams[size_t(context)].end;
    } else {
        const std::vector<Middle> &t = m_middles[size_t(order) - 2];
        *from = context == 0 ? 0 : t[size_t(context) - 1].end;
        *to = t[size_t(context)].end;
    }
}

// Binary search among the children of a context, which relies on their word ids rising within the
// range. The result is an index into the table of order + 1, or -1.
int LM::findChild(int order, int context, int word) const
{
    uint32_t lo, hi;
    childRange(order, context, &lo, &hi);
    const bool highest = order + 1 == m_order;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int64_t w = highest ? int64_t(m_highest[mid].word) : int64_t(m_middles[size_t(order) - 1][mid].word);
        if (w == word)
            return int(mid);
        if (w < word)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

// Tries the longest context first and adds a back-off weight for each step down. In a trigram
// model, a word not found after two words but found after one, with a weight of -30 and a value of
// -120, scores -150. state must come from start or an earlier score on this model, as its context
// is not checked here.
int LM::score(int word, LmState &state) const
{
    if (m_order == 0 || word < 0 || word >= vocabulary() || state.order < 0 || state.order >= m_order)
        return Invalid;
    if (state.counter < 1)
        ++state.counter;
    int c = state.context, o = state.order;
    int64_t sum = 0;
    while (true) {
        // The walk ends here at the latest: o falls by one each round, and a valid word has a
        // unigram.
        if (o == 0) {
            sum += truncated(m_unigrams[size_t(word)].logValue);
            c = word;
            break;
        }
        const int found = findChild(o, c, word);
        if (found >= 0) {
            sum += o + 1 == m_order ? m_highestLog[size_t(found)]
                                    : m_middles[size_t(o) - 1][size_t(found)].logValue;
            c = found;
            break;
        }
        if (o == 1) {
            // Unigram weights are floats, so the sum is cut back to a whole number toward zero:
            // -10 with -2.7 gives -12.
            sum = truncated(double(float(sum) + m_unigrams[size_t(c)].backoff));
            c = 0;
        } else {
            const Middle &m = m_middles[size_t(o) - 2][size_t(c)];
            sum += m.backoff;
            c = m.backoffContext;
        }
        --o;
    }
    ++o;
    // A match of the full order cannot serve as a context, since no table lies above it. The state
    // moves to the stored shorter context, which Read has checked against the table below.
    if (o == m_order) {
        c = m_highest[size_t(c)].backoffContext;
        o = m_order - 1;
    }
    state.context = c;
    state.order = o;
    return int(std::max<int64_t>(Invalid + 1, std::min<int64_t>(sum, 1000000000)));
}

// Scoring the sentence start on an empty state leaves that word as the context of the first real
// word; its score is dropped.
void LM::start(LmState &state) const
{
    state = LmState{};
    score(sentenceStart(), state);
}

} // namespace voxgrade
