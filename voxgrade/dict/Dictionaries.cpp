/*
 * Loads two pronunciation sources from pack sections and turns phrases into lists of phone ids.
 * The binary dictionary is checked in full while it loads, so later lookups can walk its raw bytes
 * without testing them again. The text dictionary is kept as sorted lines, which are parsed only
 * on request, against a phone table the caller passes in. Both append to PronBuffer lists, one
 * entry for each alternative reading. Pointers returned by the binary lookup point into its data
 * block and last only until the next Read or clear.
 */
#include "Dictionaries.h"

#include "Log.h"
#include "TextUtil.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace voxgrade {

namespace {

constexpr int HeaderBytes = 256;
constexpr int DictHeaderBytes = 56;
constexpr int MaxListForAlternatives = 100;
constexpr long MaxSectionBytes = 1L << 30;

// Copies the bytes instead of casting the pointer, because the offsets come from the file and need
// not be aligned for an int32_t.
int32_t word32(const uint8_t *p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Clearing first means a refused section leaves no half-filled tables behind, whichever check
// failed.
bool refuse(PRONDICT &d, const std::string &why)
{
    d.clear();
    logMessage("PRONDICT::Read: " + why, Serious);
    return false;
}

// Compares against size - at rather than at + bytes, so large file values cannot overflow the
// test. A zero-length range starting exactly at size passes: (100, 0, 100) holds, (100, 1, 100)
// does not.
bool inRange(int64_t at, int64_t bytes, int64_t size)
{
    return at >= 0 && bytes >= 0 && at <= size && bytes <= size - at;
}

} // namespace

void PRONDICT::clear()
{
    m_data.clear();
    m_entries.clear();
    m_pronIndex.clear();
    m_pronBase = 0;
    m_phones.clear();
}

bool PRONDICT::Read(const char *path)
{
    clear();
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!openPackSection(path, &f, &offset, &length))
        return refuse(*this, std::string("can't open ") + (path ? path : ""));
    uint8_t header[DictHeaderBytes];
    const long end = offset + length;
    if (length < HeaderBytes + DictHeaderBytes || length > MaxSectionBytes
        || std::fseek(f, offset + HeaderBytes, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, f) != sizeof header) {
        std::fclose(f);
        return refuse(*this, "section too short");
    }
    const int32_t entryAt = word32(header), indexAt = word32(header + 8), stringStart = word32(header + 16),
                  stringEnd = word32(header + 20), pronBase = word32(header + 24), entryCount = word32(header + 40),
                  nameCount = word32(header + 44), dataSize = word32(header + 48);
    const long dataAt = offset + HeaderBytes + DictHeaderBytes;
    if (dataSize < 0 || dataSize > end - dataAt) {
        std::fclose(f);
        return refuse(*this, "data block past the section");
    }
    try {
        // The extra zero byte lies behind the data read from the file, so an offset equal to
        // dataSize, which the checks below allow for an empty range, still points into the vector.
        m_data.resize(size_t(dataSize) + 1, 0);
    } catch (const std::bad_alloc &) {
        std::fclose(f);
        return refuse(*this, "can't allocate the data block");
    }
    if (std::fread(m_data.data(), 1, size_t(dataSize), f) != size_t(dataSize)) {
        std::fclose(f);
        return refuse(*this, "section ends early");
    }
    // The phone table is read from where the data block ended, so this must directly follow that
    // fread. The phone count it yields is needed below to check each phone id.
    const int phones = readPhoneTable(m_phones, f, nameCount, end);
    std::fclose(f);
    if (phones == 0)
        return refuse(*this, "phone list ends early or breaks its limits");
    if (!inRange(stringStart, int64_t(stringEnd) - stringStart, dataSize) || !inRange(entryAt, int64_t(entryCount) * 8, dataSize)
        || entryCount < 0 || !inRange(pronBase, 0, dataSize) || !inRange(indexAt, 0, dataSize))
        return refuse(*this, "offsets outside the data block");
    // Only the string area is scrambled. It is restored in place before the loop below reads a key
    // from it.
    descrambleBytes(m_data.data() + stringStart, size_t(stringEnd - stringStart));
    // No index count is read from the header: the table runs from indexAt to the end of the data
    // block. With dataSize 1000 and indexAt 900 it holds 25 values.
    const int64_t indexCount = (int64_t(dataSize) - indexAt) / 4;
    m_pronIndex.resize(size_t(indexCount));
    for (int64_t i = 0; i < indexCount; ++i)
        m_pronIndex[size_t(i)] = word32(m_data.data() + indexAt + i * 4);
    m_pronBase = pronBase;
    m_entries.reserve(size_t(entryCount));
    for (int32_t e = 0; e < entryCount; ++e) {
        // An entry record is 8 bytes: a 4-byte key offset relative to stringStart, then the 16-bit
        // first slot and slot count in the pronunciation index.
        const uint8_t *rec = m_data.data() + entryAt + int64_t(e) * 8;
        const int32_t keyAt = word32(rec);
        uint16_t first, count;
        std::memcpy(&first, rec + 4, 2);
        std::memcpy(&count, rec + 6, 2);
        if (keyAt < 0 || keyAt >= stringEnd - stringStart)
            return refuse(*this, "key outside the string area");
        const char *key = reinterpret_cast<const char *>(m_data.data() + stringStart + keyAt);
        // The terminator has to lie inside the string area, since strcmp runs on this key here and
        // in every lookup.
        if (!std::memchr(key, 0, size_t(stringEnd - stringStart - keyAt)))
            return refuse(*this, "key not terminated");
        if (int64_t(first) + count > indexCount)
            return refuse(*this, "pronunciation index outside its table");
        for (int k = first; k < first + count; ++k) {
            // Index values are relative to pronBase. The length byte itself must be in range
            // before it is read as the size of the phone ids that follow it.
            const int64_t at = int64_t(pronBase) + m_pronIndex[size_t(k)];
            if (!inRange(at, 1, dataSize) || !inRange(at + 1, m_data[size_t(at)], dataSize))
                return refuse(*this, "pronunciation outside the data block");
            const uint8_t n = m_data[size_t(at)];
            if (n == 0 || n > PronBuffer::MaxPhones)
                return refuse(*this, "pronunciation length out of range");
            // Id 0 is refused along with ids past the table; ParsePron likewise uses 0 for a name
            // it did not find.
            for (int p = 1; p <= n; ++p)
                if (m_data[size_t(at + p)] == 0 || m_data[size_t(at + p)] >= m_phones.count)
                    return refuse(*this, "phone id out of range");
        }
        // Keys must rise strictly in strcmp order, so a duplicate is refused too. The binary
        // search in lookup depends on this order.
        if (!m_entries.empty() && std::strcmp(m_entries.back().key, key) >= 0)
            return refuse(*this, "keys not sorted");
        m_entries.push_back({key, first, count});
    }
    return true;
}

std::vector<const uint8_t *> PRONDICT::lookup(const char *key, size_t keyLength) const
{
    std::vector<const uint8_t *> out;
    const std::string k(key, keyLength);
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), k,
                                     [](const Entry &e, const std::string &v) { return std::strcmp(e.key, v.c_str()) < 0; });
    // The search compares only up to a zero byte, while this test compares the full length, so a
    // key with an embedded zero matches nothing.
    if (it == m_entries.end() || k != it->key)
        return out;
    for (int i = it->first; i < it->first + it->count; ++i)
        out.push_back(m_data.data() + m_pronBase + m_pronIndex[size_t(i)]);
    return out;
}

// Builds the cross product of the list so far and the new part's readings: 2 entries and 3
// alternatives give 6. An empty list is seeded with the alternatives themselves, and an empty
// prons changes nothing.
void PRONDICT::GetMultiPron(const std::vector<const uint8_t *> &prons, PronList &list)
{
    if (prons.empty())
        return;
    // Limits the growth for long phrases. With two readings per part the list goes 2, 4, ... 64,
    // 128; once it is above 100 each further part adds only its first reading, so it stays at 128.
    const size_t alternatives = list.size() > size_t(MaxListForAlternatives) ? 1 : prons.size();
    auto append = [](PronBuffer &b, const uint8_t *pron) {
        const int n = b.bytes[0], m = pron[0];
        // 60 + 67 = 127 phones still fit. At 60 + 68 the part is logged and the buffer stays as it
        // was, though the caller still puts it in the list.
        if (n + m >= 128) {
            logMessage("PRONDICT::GetMultiPron: too long pron", Warning);
            return;
        }
        std::memcpy(b.bytes + 1 + n, pron + 1, size_t(m));
        b.bytes[0] = uint8_t(n + m);
        // Marks the end of this part. Joining 2 and 3 phones sets byte 132, while the earlier mark
        // at byte 129 stays because the whole buffer was copied.
        b.bytes[127 + n + m] = 1;
    };
    if (list.empty()) {
        for (size_t a = 0; a < alternatives; ++a) {
            PronBuffer b;
            append(b, prons[a]);
            list.push_back(b);
        }
        return;
    }
    PronList grown;
    for (const PronBuffer &base : list)
        for (size_t a = 0; a < alternatives; ++a) {
            PronBuffer b = base;
            append(b, prons[a]);
            grown.push_back(b);
        }
    list.swap(grown);
}

bool PRONDICT::pronounce(const char *text, PronList &list) const
{
    bool all = true;
    const char *p = text ? text : "";
    while (*p) {
        // Three bytes are the length of a Chinese character in UTF-8, so such a piece is tried
        // first as one key. Testing p[1] and p[2] for zero keeps the lookup inside the text, and
        // three plain letters are left to the word branch.
        if (p[1] && p[2] && !(isAsciiLetter(p[0]) && isAsciiLetter(p[1]) && isAsciiLetter(p[2]))) {
            const auto prons = lookup(p, 3);
            if (!prons.empty()) {
                GetMultiPron(prons, list);
                p += 3;
                continue;
            }
        }
        if (*p >= '0' && *p <= '9') {
            const auto prons = lookup(p, 1);
            all = all && !prons.empty();
            GetMultiPron(prons, list);
            ++p;
            continue;
        }
        if (isAsciiLetter(*p)) {
            std::string word;
            while (isAsciiLetter(*p) && word.size() < 300)
                word += char(std::tolower(static_cast<unsigned char>(*p++)));
            const auto prons = lookup(word.data(), word.size());
            if (!prons.empty()) {
                GetMultiPron(prons, list);
                continue;
            }
            // A word without an entry of its own is spelled out, each letter being looked up as a
            // one-letter key and added as a separate part.
            for (char c : word) {
                const auto letter = lookup(&c, 1);
                all = all && !letter.empty();
                GetMultiPron(letter, list);
            }
            continue;
        }
        // Spaces, punctuation and other bytes not handled above are stepped over without affecting
        // the result.
        ++p;
    }
    // A digit or letter that has no pronunciation fails the whole phrase rather than dropping out.
    return all && !list.empty();
}

bool USER::Read(const char *path)
{
    clear();
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!openPackSection(path, &f, &offset, &length)) {
        logMessage(std::string("USER::Read: can't open ") + (path ? path : ""), Serious);
        return true;
    }
    // The section is read whole so that its last line ends where the section does.
    std::string text;
    if (length > 0 && length <= MaxSectionBytes && std::fseek(f, offset, SEEK_SET) == 0) {
        text.resize(size_t(length));
        // Shrinks the text to the bytes actually read, so a short read leaves no zero padding.
        text.resize(std::fread(&text[0], 1, text.size(), f));
    }
    std::fclose(f);
    char line[1025];
    for (const char *cursor = text.c_str(); nextLine(line, sizeof line, &cursor);) {
        trimLineEnd(line);
        const char *tab = std::strchr(line, '\t');
        // A line with nothing before its tab is left out: its phones would go to any phrase that is
        // only a label and so looks up the empty word.
        if (!tab || tab == line)
            continue;
        // The split is at the first tab. Further tabs stay in the pronunciation, where ParsePron
        // takes them as separators.
        m_lines.push_back({std::string(line, size_t(tab - line)), std::string(tab + 1)});
    }
    // Lookups search by word: an unsorted file would hide its words, so the lines are sorted here,
    // the lines of one word staying in their file order.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line &a, const Line &b) { return a.word < b.word; });
    return true;
}

int USER::lookup(const std::string &word, std::string *pron) const
{
    const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), word,
                                     [](const Line &l, const std::string &w) { return l.word < w; });
    if (it == m_lines.end() || it->word != word)
        return -1;
    if (pron)
        *pron = it->pron;
    return int(it - m_lines.begin());
}

// Parses one line into one alternative. The list is extended only after the whole line has been
// accepted, so an unknown name or an overlong line adds nothing.
bool USER::ParsePron(const std::string &text, const PhoneTable &phones, PronList &list)
{
    PronBuffer b;
    size_t at = 0;
    while (at < text.size()) {
        const size_t from = text.find_first_not_of(" \t", at);
        if (from == std::string::npos)
            break;
        const size_t to = std::min(text.find_first_of(" \t", from), text.size());
        const std::string token = text.substr(from, to - from);
        at = to;
        if (token == "sp")
            continue;
        int id = 0;
        for (int i = 1; i < phones.count && !id; ++i)
            if (token == phones.names[i])
                id = i;
        if (!id) {
            logMessage("USER::ParsePron: can't find the monophone " + token, Serious);
            return false;
        }
        if (b.bytes[0] >= PronBuffer::MaxPhones) {
            logMessage("USER::ParsePron: too long pron", Serious);
            return false;
        }
        b.bytes[1 + b.bytes[0]] = uint8_t(id);
        ++b.bytes[0];
    }
    if (b.bytes[0] == 0)
        return false;
    // The whole line counts as one word, so only its last phone gets an end mark: 4 phones set
    // byte 131.
    b.bytes[127 + b.bytes[0]] = 1;
    list.push_back(b);
    return true;
}

// Reads forward from index, so index should be the word's first line, as lookup returns it; the
// sort keeps the word's other lines right behind it.
bool USER::ParsePronAt(int index, const PhoneTable &phones, PronList &list) const
{
    if (index < 0 || index >= size())
        return false;
    bool all = true;
    const std::string &word = m_lines[size_t(index)].word;
    for (size_t i = size_t(index); i < m_lines.size() && m_lines[i].word == word; ++i)
        all = ParsePron(m_lines[i].pron, phones, list) && all;
    return all;
}

void USER::rememberNonPron(const std::string &word)
{
    if (!word.empty() && std::find(m_nonPron.begin(), m_nonPron.end(), word) == m_nonPron.end())
        m_nonPron.push_back(word);
}

bool USER::WriteWdNonPron(const char *path) const
{
    FILE *f = path && *path ? std::fopen(path, "wb") : nullptr;
    if (!f) {
        logMessage(std::string("USER::WriteWdNonPron: can't open ") + (path ? path : ""), Serious);
        return false;
    }
    for (const std::string &w : m_nonPron)
        std::fprintf(f, "%s\n", w.c_str());
    std::fclose(f);
    return true;
}

} // namespace voxgrade
