// Pronunciation dictionaries: the main binary dictionary of a pack section (string area
// scrambled, phone list after it) and the plain-text user dictionary of monophone names.
#pragma once

#include "PackReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace voxgrade {

// Byte 0 the phone count n, bytes 1 ... 127 the phone ids, byte 127 + k set when a word or
// character ends after phone k.
struct PronBuffer {
    static constexpr int MaxPhones = 127;
    uint8_t bytes[255] = {};
    int count() const { return bytes[0]; }
};

using PronList = std::vector<PronBuffer>;

class PRONDICT {
public:
    // Loads the section; false with a "SERIOUS" line for a section that cannot be opened or whose
    // offsets, keys, pronunciations or phone list do not hold.
    bool Read(const char *path);
    void clear();

    // Length-prefixed pronunciations of key (phone count, then phone ids); empty when absent.
    std::vector<const uint8_t *> lookup(const char *key, size_t keyLength) const;
    // Extends list by one part with alternatives prons.
    static void GetMultiPron(const std::vector<const uint8_t *> &prons, PronList &list);
    // Pronunciations of a phrase; false when a part has none.
    bool pronounce(const char *text, PronList &list) const;

    const PhoneTable &phones() const { return m_phones; }
    int entries() const { return int(m_entries.size()); }

private:
    struct Entry {
        const char *key;
        uint16_t first, count;
    };
    std::vector<uint8_t> m_data;
    std::vector<Entry> m_entries;
    std::vector<int32_t> m_pronIndex;
    int32_t m_pronBase = 0;
    PhoneTable m_phones;
};

class USER {
public:
    // Reads the lines of the section that hold a tab; a section that cannot be opened leaves the
    // dictionary empty. Always true.
    bool Read(const char *path);
    void clear()
    {
        m_lines.clear();
        m_nonPron.clear();
    }
    // A word the network builder found without a pronunciation, kept once.
    void rememberNonPron(const std::string &word);
    // Drops the remembered words before a new text is built, so the list holds that text's only.
    void forgetNonPron() { m_nonPron.clear(); }
    // Every remembered word, one a line; false (logged) when the file cannot be created.
    bool WriteWdNonPron(const char *path) const;
    const std::vector<std::string> &nonPronWords() const { return m_nonPron; }

    // The pronunciation text of word's first line and its index, or -1.
    int lookup(const std::string &word, std::string *pron) const;
    // Every pronunciation line of the word at index, parsed into list; false when one is dropped.
    bool ParsePronAt(int index, const PhoneTable &phones, PronList &list) const;
    static bool ParsePron(const std::string &text, const PhoneTable &phones, PronList &list);
    int size() const { return int(m_lines.size()); }

private:
    struct Line {
        std::string word, pron;
    };
    std::vector<Line> m_lines;
    std::vector<std::string> m_nonPron;
};

} // namespace voxgrade
