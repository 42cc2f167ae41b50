/*
 * Turns a decoder's n-best text into a JSON fragment that fits a buffer of fixed size.
 * writeResultFragment measures the fixed parts first and gives what is left to the words, which
 * resultWords extracts and escapedWithin escapes and cuts.
 */
#include "ResultText.h"

#include "TextUtil.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace voxgrade {

namespace {

std::string resultWords(const char *text)
{
    // "[1] sil HELLO sil WORLD " becomes "hello world "; a text without brackets, or without "sil
    // " after the first "]", gives no words.
    if (!text || !std::strchr(text, '[') || !std::strchr(text, ']'))
        return {};
    const char *from = std::strstr(std::strchr(text, ']'), "sil ");
    if (!from)
        return {};
    std::string words(std::strlen(from) + 1, '\0');
    if (!removeAll(from, "sil ", &words[0], words.size()))
        return {};
    words.resize(std::strlen(words.c_str()));
    for (char &c : words)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return words;
}

} // namespace

// JSON string body of words, no longer than budget bytes, never splitting a UTF-8 sequence or an
// escape.
std::string escapedWithin(const std::string &words, size_t budget)
{
    std::string out;
    for (size_t i = 0; i < words.size();) {
        const unsigned char c = static_cast<unsigned char>(words[i]);
        std::string piece;
        size_t step = 1;
        if (c == '"' || c == '\\') {
            piece = std::string("\\") + char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            piece = esc;
        } else if (c >= 0x80) {
            // The lead byte sets the length: E4 announces three bytes. A continuation byte in lead
            // position gets 1 and so counts as stray.
            step = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            bool whole = step > 1 && i + step <= words.size();
            for (size_t k = 1; whole && k < step; ++k)
                whole = (static_cast<unsigned char>(words[i + k]) & 0xC0) == 0x80;
            if (!whole) {
                // A stray byte is not text: it is left out.
                ++i;
                continue;
            }
            piece = words.substr(i, step);
        } else {
            piece = std::string(1, char(c));
        }
        // Pieces go in whole or not at all: a quote needs two bytes, so with budget 4 the text
        // abc" ends as abc.
        if (out.size() + piece.size() > budget)
            break;
        out += piece;
        i += step;
    }
    return out;
}

void writeResultFragment(const char *bestText, double seconds, char *out, size_t capacity)
{
    if (!out || capacity == 0)
        return;
    char tail[64];
    std::snprintf(tail, sizeof tail, "\"],\"speech_duration\":%.2f", seconds);
    const char *head = "\"nbest\":[\"";
    const size_t fixed = std::strlen(head) + std::strlen(tail);
    if (capacity <= fixed) {
        out[0] = 0;
        return;
    }
    // The 1 is for the NUL. With 1.50 seconds the head takes 10 bytes and the tail 25, so a
    // capacity of 64 leaves 28 for escaped words.
    const std::string words = escapedWithin(resultWords(bestText), capacity - 1 - fixed);
    std::snprintf(out, capacity, "%s%s%s", head, words.c_str(), tail);
}

} // namespace voxgrade
