#include "Normalise.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace voxgrade {

namespace {

const char *const ChinesePunctuation = "，。！？；：（）【】“”";
const char *const AsciiPunctuation = ",.!?;:\"()[]{}";
const char *const DigitWords[10] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};

bool isChinesePunctuation(const unsigned char *c)
{
    for (const char *p = ChinesePunctuation; *p; p += 3)
        if (std::memcmp(p, c, 3) == 0)
            return true;
    return false;
}

bool isAsciiPunctuation(unsigned char c)
{
    return c && std::strchr(AsciiPunctuation, c) != nullptr;
}

void separator(std::string &out)
{
    if (!out.empty() && out.back() != '.' && out.back() != ' ')
        out += ' ';
}

void sentenceBreak(std::string &out, bool english)
{
    if (out.empty())
        return;
    const char last = out.back();
    if (last == '.' || last == ' ' || (english && last == '\''))
        out.back() = '.';
    else
        out += '.';
}

// Bytes of the character starting at p: 4 for a four-byte lead, 3 for one of 0xE0 ... 0xEF,
// 0 when fewer bytes remain than it needs.
size_t wideLength(const unsigned char *p, size_t left)
{
    const size_t need = *p >= 0xF0 ? 4 : 3;
    return left >= need ? need : 0;
}

// The bytes after a lead are continuation bytes: anything else (a ";" or "|" say) would be
// carried into a grammar inside a kept character.
bool continues(const unsigned char *p, size_t length)
{
    for (size_t i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    return true;
}

} // namespace

bool CharacterList::load(const char *path)
{
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    std::vector<std::array<unsigned char, 4>> entries;
    char line[257];
    while (std::fgets(line, sizeof line, f)) {
        std::array<unsigned char, 4> e{};
        std::memcpy(e.data(), line, 3);
        e[3] = 0;
        entries.push_back(e);
        // A line longer than the buffer continues: skip its rest.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, f)) {
        }
    }
    std::fclose(f);
    m_entries = std::move(entries);
    return true;
}

bool CharacterList::holds(const unsigned char *c) const
{
    if (m_entries.empty())
        return true;
    size_t lo = 0, hi = m_entries.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int cmp = std::memcmp(m_entries[mid].data(), c, 3);
        if (cmp == 0)
            return true;
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

std::string normaliseChinese(const char *text, const CharacterList &list, int keep, bool echo)
{
    std::string out;
    if (!text)
        return out;
    if (echo)
        std::printf("endchn %s\n", ChinesePunctuation);
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    size_t left = std::strlen(text);
    while (left > 0) {
        const unsigned char c = *p;
        size_t used = 1;
        if (keep >= 0 && c == unsigned(keep)) {
            out += char(c);
        } else if (c >= 0xE0) {
            used = wideLength(p, left);
            // A lead byte without its bytes is dropped alone: what follows it is read as usual.
            if (!used || !continues(p, used)) {
                used = 1;
            } else if (used == 3) {
                if (echo)
                    std::printf("wd %.3s\n", reinterpret_cast<const char *>(p));
                if (isChinesePunctuation(p)) {
                    sentenceBreak(out, false);
                } else if (list.holds(p)) {
                    separator(out);
                    out.append(reinterpret_cast<const char *>(p), 3);
                }
            }
            // Four-byte characters are dropped whole.
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            separator(out);
            const int k = (c | 0x20) - 'a';
            // Full-width small letters: U+FF41 ... U+FF5A.
            const unsigned code = 0xFF41u + unsigned(k);
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else if (c >= '0' && c <= '9') {
            separator(out);
            const unsigned code = 0xFF10u + unsigned(c - '0');
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else if (isAsciiPunctuation(c)) {
            sentenceBreak(out, false);
        }
        p += used;
        left -= used;
    }
    if (echo)
        std::fflush(stdout);
    return out;
}

std::string normaliseEnglish(const char *text, int keep)
{
    std::string out;
    if (!text)
        return out;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    size_t left = std::strlen(text);
    auto apostropheAllowed = [&] { return !out.empty() && out.back() != '\'' && out.back() != '.' && out.back() != ' '; };
    while (left > 0) {
        const unsigned char c = *p;
        size_t used = 1;
        if (keep >= 0 && c == unsigned(keep)) {
            out += char(c);
        } else if (c >= 'A' && c <= 'Z') {
            out += char(c);
        } else if (c >= 'a' && c <= 'z') {
            out += char(c - 'a' + 'A');
        } else if (c >= '0' && c <= '9') {
            if (!out.empty() && out.back() == '\'')
                out.back() = ' ';
            separator(out);
            out += DigitWords[c - '0'];
            out += ' ';
        } else if (out.empty()) {
            // Dropped one byte at a time, so a letter after a stray lead byte is kept.
        } else if (c == '\'') {
            if (apostropheAllowed())
                out += '\'';
        } else if (isAsciiPunctuation(c)) {
            sentenceBreak(out, true);
        } else if (c >= 0xE0 && wideLength(p, left) == 3 && isChinesePunctuation(p)) {
            sentenceBreak(out, true);
            used = 3;
        } else if (c >= 0xE0 && wideLength(p, left) == 3
                   && (std::memcmp(p, "\xE2\x80\x98", 3) == 0 || std::memcmp(p, "\xE2\x80\x99", 3) == 0)) {
            if (apostropheAllowed())
                out += '\'';
            used = 3;
        } else {
            if (out.back() == '\'')
                out.back() = ' ';
            separator(out);
        }
        p += used;
        left -= used;
    }
    return out;
}

std::vector<std::string> normalisedWords(const std::string &text, bool bar)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '.' || (bar && c == '|')) {
            if (!w.empty())
                words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty())
        words.push_back(w);
    return words;
}

} // namespace voxgrade
