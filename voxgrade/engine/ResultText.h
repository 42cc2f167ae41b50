// The recognition result fragment handed to the caller of RecogDecode.
#pragma once

#include <cstddef>

namespace voxgrade {

constexpr size_t ResultOutBytes = 6200;

// Writes "nbest":["<words>"],"speech_duration":<seconds> into out (capacity bytes, NUL included).
// The words are those after the n-best text's "]" from its first "sil ", without "sil " and in
// lower case; they are cut at a UTF-8 boundary to fit and escaped so out stays valid JSON.
void writeResultFragment(const char *bestText, double seconds, char *out, size_t capacity);

} // namespace voxgrade
