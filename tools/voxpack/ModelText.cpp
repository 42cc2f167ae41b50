/*
 * Parses the two text forms into the structures that the acoustic and tree writers encode. Words
 * first cuts the whole text into a list without comments, and both parsers then walk that list
 * once from front to back. Sizes are read before the data they measure, so the order of the reads
 * is the format itself. The first word that does not fit ends the parse, and fail() adds the word
 * position to the reason.
 */
#include "ModelText.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace voxpack {

namespace {

// Words of the text without its comments.
class Words
{
public:
    // Splitting by line first is what ends a comment at its line break. A "#" also cuts a word in
    // two, so "12#x 3" yields just 12.
    explicit Words(const std::string &text)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line.substr(0, line.find('#')));
            for (std::string w; in >> w;)
                m_words.push_back(w);
        }
    }
    // At the end of the list it returns false and leaves *w as it was, which the yes-set loop in
    // readMap relies on.
    bool next(std::string *w)
    {
        if (m_at >= m_words.size())
            return false;
        *w = m_words[m_at++];
        return true;
    }
    // strtol reports overflow solely through errno, hence the reset before it. "12x" fails because
    // end stops at the x. The limits are symmetric, so -2147483648 is refused. A refused word is
    // still consumed.
    bool integer(int *v)
    {
        std::string w;
        if (!next(&w))
            return false;
        char *end = nullptr;
        errno = 0;
        const long n = std::strtol(w.c_str(), &end, 10);
        if (errno || *end || end == w.c_str() || n < -2147483647L || n > 2147483647L)
            return false;
        *v = int(n);
        return true;
    }
    bool floats(size_t count, std::vector<float> *out)
    {
        out->clear();
        for (size_t i = 0; i < count; ++i) {
            std::string w;
            if (!next(&w))
                return false;
            char *end = nullptr;
            const float f = std::strtof(w.c_str(), &end);
            if (*end || end == w.c_str())
                return false;
            out->push_back(f);
        }
        return true;
    }
    bool expect(const char *word)
    {
        std::string w;
        return next(&w) && w == word;
    }
    bool atEnd() const { return m_at >= m_words.size(); }
    // Since m_at has already moved past the word just read, this is that word's number counted
    // from 1.
    size_t position() const { return m_at; }

private:
    std::vector<std::string> m_words;
    size_t m_at = 0;
};

constexpr int MaxDimension = 1 << 16;

bool dimension(Words &w, int *v) { return w.integer(v) && *v > 0 && *v <= MaxDimension; }

bool fail(std::string *error, const std::string &what, const Words &w)
{
    *error = what + " (at word " + std::to_string(w.position()) + ")";
    return false;
}

// Reads exactly one map and recurses for its children. A "NULL" map is a success with an empty
// pointer, so callers tell a bad map by the return value alone.
bool readMap(Words &w, std::shared_ptr<TreeNode> *out, int depth)
{
    // Each nesting level costs a stack frame. The root is depth 0, so depth 1000 still parses and
    // 1001 is refused.
    if (depth > 1000)
        return false;
    std::string kind;
    if (!w.next(&kind))
        return false;
    if (kind == "NULL") {
        out->reset();
        return true;
    }
    if (kind == "CE") {
        int answer = 0;
        if (!w.integer(&answer))
            return false;
        *out = constant(answer);
        return true;
    }
    if (kind == "TE") {
        int key = 0, count = 0;
        // The count is checked before children is sized from it. "TE 0 3 ( NULL CE 5 CE 7 )" gives
        // an empty children[0], answer 5 in children[1] and answer 7 in children[2].
        if (!w.integer(&key) || !w.integer(&count) || count < 0 || count > MaxDimension || !w.expect("("))
            return false;
        std::vector<std::shared_ptr<TreeNode>> children;
        children.resize(size_t(count));
        for (auto &c : children)
            if (!readMap(w, &c, depth + 1))
                return false;
        if (!w.expect(")"))
            return false;
        *out = table(key, std::move(children));
        return true;
    }
    if (kind == "SE") {
        int key = 0;
        if (!w.integer(&key) || !w.expect("["))
            return false;
        std::vector<int> yes;
        std::string v;
        while (w.next(&v) && v != "]") {
            char *end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (*end || end == v.c_str() || yes.size() > size_t(MaxDimension))
                return false;
            yes.push_back(int(n));
        }
        // If the text ended early, v still holds the last phone or is empty, so this test catches
        // a missing "]".
        if (v != "]" || !w.expect("{"))
            return false;
        std::shared_ptr<TreeNode> a, b;
        if (!readMap(w, &a, depth + 1) || !readMap(w, &b, depth + 1) || !w.expect("}"))
            return false;
        *out = split(key, std::move(yes), std::move(a), std::move(b));
        return true;
    }
    return false;
}

} // namespace

bool acousticFromText(const std::string &text, AcousticSpec *spec, std::string *error)
{
    Words w(text);
    *spec = AcousticSpec();
    std::string head;
    int layers = 0;
    // || runs left to right and stops at the first failure, so each field is taken from the list
    // in this order.
    if (!w.next(&head) || !w.integer(&spec->kind) || spec->kind < 0 || spec->kind > 3 || !w.integer(&spec->word0)
        || !w.integer(&layers) || layers < 1 || layers > 1000 || !w.integer(&spec->stateCount) || !w.integer(&spec->word3))
        return fail(error, "acoustic text: expected head, model type 0-3, word0, layer count, state count, word3", w);
    spec->head = head == "-" ? std::string() : head;
    if (spec->kind <= 1) {
        for (int l = 0; l < layers; ++l) {
            DnnLayerSpec d;
            // 65536 * 64 = 4194304 weights at most: 2048 x 2048 passes, 2049 x 2048 does not.
            if (!dimension(w, &d.rows) || !dimension(w, &d.cols)
                || size_t(d.rows) * size_t(d.cols) > size_t(MaxDimension) * 64
                || !w.floats(size_t(d.rows) * size_t(d.cols), &d.weight))
                return fail(error, "acoustic text: bad feed-forward layer " + std::to_string(l), w);
            spec->dnn.push_back(std::move(d));
        }
    } else {
        for (int l = 0; l < layers; ++l) {
            int type = 0;
            // Type 1 has to coincide with the last index: with three layers, 0 and 1 must not be
            // affine and 2 must be.
            if (!w.integer(&type) || (type == 1) != (l == layers - 1))
                return fail(error, "acoustic text: recurrent layers are LSTM (2) layers and one last affine (1) layer", w);
            if (type == 1) {
                AffineSpec &a = spec->affine;
                if (!dimension(w, &a.output) || !dimension(w, &a.input)
                    || !w.floats(size_t(a.output) * size_t(a.input), &a.weight) || !w.floats(size_t(a.output), &a.bias))
                    return fail(error, "acoustic text: bad affine layer", w);
                continue;
            }
            LstmLayerSpec s;
            // Captured by reference because s.cell gets its value from dimension() below, before
            // the first call.
            const auto c4 = [&s] { return size_t(4) * size_t(s.cell); };
            if (!dimension(w, &s.cell) || !dimension(w, &s.input) || !dimension(w, &s.output)
                || !w.floats(c4() * size_t(s.input), &s.gifoX) || !w.floats(c4() * size_t(s.output), &s.gifoM)
                || !w.floats(c4(), &s.bias) || !w.floats(size_t(3) * size_t(s.cell), &s.peep)
                || !w.floats(size_t(s.output) * size_t(s.cell), &s.rM))
                return fail(error, "acoustic text: bad LSTM layer " + std::to_string(l), w);
            spec->lstm.push_back(std::move(s));
        }
    }
    int meanSize = 0, priorSize = 0;
    if (!dimension(w, &meanSize) || !w.floats(size_t(meanSize), &spec->mean) || !w.floats(size_t(meanSize), &spec->stdvar))
        return fail(error, "acoustic text: bad mean or stdvar", w);
    if (!dimension(w, &priorSize) || !w.floats(size_t(priorSize), &spec->prior))
        return fail(error, "acoustic text: bad prior", w);
    // Catches a declared size that is too small for its data when no earlier read tripped over it.
    if (!w.atEnd())
        return fail(error, "acoustic text: words after the prior", w);
    return true;
}

bool kaldiTreeFromText(const std::string &text, int *n, int *p, std::shared_ptr<TreeNode> *root, std::string *error)
{
    Words w(text);
    // P is a zero-based place in a window of N phones, so a triphone tree is "3 1" and "3 3"
    // fails.
    if (!w.expect("ContextDependency") || !w.integer(n) || !w.integer(p) || *n < 1 || *n > 5 || *p < 0 || *p >= *n
        || !w.expect("ToPdf"))
        return fail(error, "tree text: expected \"ContextDependency N P ToPdf\"", w);
    // A bare "NULL" parses but is refused as a whole tree, because the caller dereferences the
    // root.
    if (!readMap(w, root, 0) || !*root)
        return fail(error, "tree text: bad event map", w);
    if (!w.expect("EndContextDependency") || !w.atEnd())
        return fail(error, "tree text: expected \"EndContextDependency\" at the end", w);
    return true;
}

} // namespace voxpack
