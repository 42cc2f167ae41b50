/*
 * Converts an ARPA language model text into a binary FSN2 model. A first pass over the text
 * collects the vocabulary and the highest order; a second turns each n-gram into word ids, which
 * is possible only once the vocabulary size has fixed the special ids. The n-grams are then sorted
 * into one table per order, so that the children of a history lie together, and the tables are
 * written from unigrams to the top order, followed by the word list. Probabilities and back-offs
 * are multiplied by the factor only on writing.
 */
#include "LmWriter.h"

#include "AcousticWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace voxpack {

namespace {

using Gram = std::vector<int>;

struct Entry {
    float logp = 0, backoff = 0;
};

// Rounds and saturates: -2345.6 becomes -2346, and -40000 becomes -32768 instead of wrapping to a
// positive number.
void putI16(Bytes &out, float v)
{
    const int16_t x = int16_t(std::clamp<long>(std::lround(v), -32768, 32767));
    uint8_t b[2];
    std::memcpy(b, &x, 2);
    out.insert(out.end(), b, b + 2);
}

} // namespace

// On failure *error says why and *out is unchanged, because output starts only after the last
// check.
bool arpaToFsn2(const std::string &arpa, float factor, Bytes *out, std::string *error)
{
    std::istringstream in(arpa);
    std::string line;
    int section = 0;
    std::vector<std::string> words;
    std::map<std::string, int> ids;
    std::vector<std::map<Gram, Entry>> grams; // index k - 1 holds order k
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // The announced n-gram counts are ignored; table sizes come from the lines actually read.
        if (line == "\\data\\" || line.rfind("ngram ", 0) == 0)
            continue;
        if (line == "\\end\\")
            break;
        if (line[0] == '\\') {
            // A heading such as "\2-grams:" gives 2. Other backslash lines give 0 and are refused.
            section = std::atoi(line.c_str() + 1);
            if (section < 1) {
                *error = "unexpected ARPA line: " + line;
                return false;
            }
            if (grams.size() < size_t(section))
                grams.resize(size_t(section));
            continue;
        }
        if (section == 0) {
            *error = "not ARPA text";
            return false;
        }
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // A line needs its log probability and as many words as its order; the back-off may be
        // missing. The second pass indexes fields on the strength of this check.
        if (f.size() < size_t(section) + 1) {
            *error = "short n-gram line: " + line;
            return false;
        }
        // The three markers are held back because they get ids after the ordinary words. A
        // repeated unigram keeps its first id.
        if (section == 1 && f[1] != "<s>" && f[1] != "</s>" && f[1] != "<unk>" && !ids.count(f[1])) {
            words.push_back(f[1]);
            ids[f[1]] = int(words.size());
        }
    }
    if (grams.size() < 2) {
        *error = "an FSN2 model needs at least bigrams";
        return false;
    }
    const int n = int(words.size());
    // Id 0 is reserved, 1 to n are the words in order of appearance, and the last four are
    // special. With 3 words V is 8: <unk> is 4, !NULL 5, <s> 6 and </s> 7.
    const int V = n + 5;
    ids["<unk>"] = V - 4;
    ids["!NULL"] = V - 3;
    ids["<s>"] = V - 2;
    ids["</s>"] = V - 1;
    // Pushed in id order, so that words[id - 1] is the name of each id from 1 on.
    words.push_back("<unk>");
    words.push_back("!NULL");
    words.push_back("<s>");
    words.push_back("</s>");
    // Order of each raw line follows from its field count and the section it came from.
    {
        std::istringstream again(arpa);
        int sec = 0;
        while (std::getline(again, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line == "\\data\\" || line.rfind("ngram ", 0) == 0)
                continue;
            if (line == "\\end\\")
                break;
            if (line[0] == '\\') {
                sec = std::atoi(line.c_str() + 1);
                continue;
            }
            std::istringstream fields(line);
            std::vector<std::string> f;
            for (std::string w; fields >> w;)
                f.push_back(w);
            Gram g;
            for (int i = 1; i <= sec; ++i) {
                const auto it = ids.find(f[size_t(i)]);
                if (it == ids.end()) {
                    *error = "word not among the unigrams: " + f[size_t(i)];
                    return false;
                }
                g.push_back(it->second);
            }
            Entry e;
            e.logp = std::strtof(f[0].c_str(), nullptr);
            // For a bigram line of four fields, the fourth is the back-off; with three it is 0.
            e.backoff = f.size() > size_t(sec) + 1 ? std::strtof(f[size_t(sec) + 1].c_str(), nullptr) : 0.0f;
            // A repeated n-gram overwrites the earlier one.
            grams[size_t(sec) - 1][g] = e;
        }
    }
    const int N = int(grams.size());
    // Tables in order: unigrams by id; order k sorted by (history index, word id).
    std::vector<std::vector<Gram>> tables(static_cast<size_t>(N));
    std::vector<std::map<Gram, int>> index(static_cast<size_t>(N));
    // Every id gets a unigram row, even one without a line in the text, so a row's position equals
    // its id.
    for (int id = 0; id < V; ++id) {
        tables[0].push_back({id});
        index[0][{id}] = id;
    }
    // Orders must be built upwards: sorting order k needs the final positions of order k - 1.
    for (int k = 2; k <= N; ++k) {
        std::vector<std::pair<std::pair<int, int>, Gram>> order;
        for (const auto &g : grams[size_t(k) - 1]) {
            const Gram history(g.first.begin(), g.first.end() - 1);
            const auto h = index[size_t(k) - 2].find(history);
            if (h == index[size_t(k) - 2].end()) {
                *error = "n-gram without its history";
                return false;
            }
            order.push_back({{h->second, g.first.back()}, g.first});
        }
        // Sorting by history position puts all continuations of one history next to each other, in
        // the order of their histories. That is why a single end offset per history is enough.
        std::sort(order.begin(), order.end());
        for (const auto &o : order) {
            index[size_t(k) - 1][o.second] = int(tables[size_t(k) - 1].size());
            tables[size_t(k) - 1].push_back(o.second);
        }
    }
    auto ends = [&](int k) {
        // End of each order-k entry's children in the order k + 1 table.
        std::vector<uint32_t> e(tables[size_t(k) - 1].size(), 0);
        for (const Gram &g : tables[size_t(k)]) {
            const Gram history(g.begin(), g.end() - 1);
            e[size_t(index[size_t(k) - 1].at(history))]++;
        }
        uint32_t run = 0;
        // Turns counts into running ends: 2, 0, 3 becomes 2, 2, 5. The children of an entry run
        // from the previous entry's end up to its own, so equal ends mean none.
        for (uint32_t &x : e)
            x = (run += x);
        return e;
    };
    // Position of the n-gram without its first word in the table one order lower: for "a b c" that
    // of "b c". It is 0 when that shorter n-gram is not in the model.
    auto backoffContext = [&](const Gram &g) {
        const Gram suffix(g.begin() + 1, g.end());
        const auto it = index[suffix.size() - 1].find(suffix);
        return it == index[suffix.size() - 1].end() ? 0 : it->second;
    };
    auto value = [&](int k, const Gram &g) {
        const auto it = grams[size_t(k) - 1].find(g);
        // Only unigram rows can be missing here, such as id 0, since the higher tables are built
        // from grams itself. They get a log probability of -99.
        return it == grams[size_t(k) - 1].end() ? Entry{-99.0f, 0.0f} : it->second;
    };

    Bytes &b = *out;
    b.clear();
    b.insert(b.end(), {'F', 'S', 'N', '2'});
    putI32(b, N);
    putF32(b, factor);
    putI32(b, 0);
    putI32(b, V);
    const std::vector<uint32_t> uniEnds = ends(1);
    for (int id = 0; id < V; ++id) {
        const Entry e = value(1, {id});
        putF32(b, e.logp * factor);
        putF32(b, e.backoff * factor);
        putI32(b, int32_t(uniEnds[size_t(id)]));
    }
    // Middle orders only; a bigram model skips this loop. Each entry takes 16 bytes, with scores
    // as 16-bit integers where the unigrams have floats.
    for (int k = 2; k < N; ++k) {
        const std::vector<uint32_t> e = ends(k);
        putI32(b, int32_t(tables[size_t(k) - 1].size()));
        for (size_t i = 0; i < tables[size_t(k) - 1].size(); ++i) {
            const Gram &g = tables[size_t(k) - 1][i];
            const Entry v = value(k, g);
            putI32(b, g.back());
            putI16(b, v.logp * factor);
            putI16(b, v.backoff * factor);
            putI32(b, int32_t(e[i]));
            putI32(b, backoffContext(g));
        }
    }
    // The top order has no children and no back-off, so an entry is just word id and context. Its
    // scores follow as a separate array in the same order.
    const std::vector<Gram> &top = tables[size_t(N) - 1];
    putI32(b, int32_t(top.size()));
    for (const Gram &g : top) {
        putI32(b, g.back());
        putI32(b, backoffContext(g));
    }
    for (const Gram &g : top)
        putI16(b, value(N, g).logp * factor);
    // The count is V - 1 because id 0 has no name; the names follow in id order, starting at id 1.
    const std::string dict = "\n#" + std::to_string(V - 1) + "\n";
    b.insert(b.end(), dict.begin(), dict.end());
    for (int id = 1; id < V; ++id) {
        b.insert(b.end(), words[size_t(id) - 1].begin(), words[size_t(id) - 1].end());
        b.push_back('\n');
    }
    return true;
}

} // namespace voxpack
