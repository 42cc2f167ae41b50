// The recognition result fragment handed to the caller of RecogDecode.
#pragma once

#include <cstddef>
#include <string>

namespace voxgrade {

constexpr size_t ResultOutBytes = 6200;

// Writes "nbest":["<words>"],"speech_duration":<seconds> into out (capacity bytes, NUL included).
// The words are those after the n-best text's "]" from its first "sil ", without "sil " and in
// lower case; they are cut at a UTF-8 boundary to fit and escaped so out stays valid JSON.
// JSON string body of text, no longer than budget bytes, never splitting a UTF-8 sequence or an
// escape; stray bytes that begin no character are left out.
std::string escapedWithin(const std::string &text, size_t budget);

void writeResultFragment(const char *bestText, double seconds, char *out, size_t capacity);

} // namespace voxgrade
