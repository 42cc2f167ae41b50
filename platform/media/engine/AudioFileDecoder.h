#pragma once
// A sound file on this machine (any format FFmpeg reads) as the engine's audio: 16-bit mono
// samples at 48 kHz.
#include <cstdint>
#include <string>
#include <vector>

namespace mediaengine {

// Empty (logged) when the file does not open, is no local file or holds no sound; at most
// maxSeconds are read.
std::vector<std::int16_t> decodeAudioFile(const std::string &path, int maxSeconds = 60);

} // namespace mediaengine
