// Reference texts to dictionary tokens: English words in capitals with digits spelt out, Chinese
// single characters, tokens separated by single blanks and sentence breaks marked by ".".
#pragma once

#include <array>
#include <string>
#include <vector>

namespace voxgrade {

// The allowed Chinese characters: the first three bytes of each line of a list file sorted by
// byte value. An empty list lets every character through.
class CharacterList {
public:
    // False (list unchanged) when the file cannot be opened.
    bool load(const char *path);
    void clear() { m_entries.clear(); }
    bool holds(const unsigned char *character) const;
    int count() const { return int(m_entries.size()); }

private:
    std::vector<std::array<unsigned char, 4>> m_entries;
};

// keep: a byte copied unchanged (-1: none); one function serves the plain Chinese normaliser and
// the one keeping a separator. echo prints the assessment's diagnostic lines.
std::string normaliseChinese(const char *text, const CharacterList &list, int keep = -1, bool echo = false);
std::string normaliseEnglish(const char *text, int keep = -1);

// The words of a normalised text: runs of bytes other than blank, "." (and "|" when given).
std::vector<std::string> normalisedWords(const std::string &text, bool bar = false);

} // namespace voxgrade
