#pragma once
// The loop of every media test peer, whatever vendor it runs: it reports what the peer sees of
// the other client until the test closes the peer's standard input.
#include <cstdint>

class QCoreApplication;

namespace mediapeer {

// Prints "READY", then "SEEN <user id>" whenever the picture rendered into window carries a
// readable pattern, until standard input closes (two minutes at the most); the loop's result.
int run(QCoreApplication &app, std::uint64_t window);

} // namespace mediapeer
