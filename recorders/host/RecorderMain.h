#pragma once
// The entry both recorder programs share: single instance, command line, log, crash dumps, the
// window in its start mode, the event loop.
#include "RecorderProgram.h"

namespace recorder {

int recorderMain(int argc, char **argv, const RecorderProgram &program);

} // namespace recorder
