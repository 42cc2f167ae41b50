#pragma once
// UTF-8 well-formedness as the WebSocket protocol asks of text frames (no overlong forms, no
// surrogates, nothing beyond U+10FFFF), checked a word at a time over ASCII.
#include <cstddef>
#include <string>

namespace sio {

// The UTF-8 form of a code point up to U+10FFFF (surrogates included: the caller keeps them out).
void appendUtf8(std::string &out, unsigned codePoint);

// The length (2 to 4) of the well-formed multi-byte sequence at p, or 0 when the bytes from p
// begin an ill-formed one or one that end cuts short. p < end.
size_t utf8SequenceLength(const char *p, const char *end);

// The end of the run from begin made of whole well-formed sequences: end, or the first byte that
// begins an ill-formed or a cut-short sequence.
const char *utf8WellFormedEnd(const char *begin, const char *end);

} // namespace sio
