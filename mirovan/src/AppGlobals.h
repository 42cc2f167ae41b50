#pragma once
// Process-wide values that start-up sets and the rest of the client reads.
#include <QString>

extern QString applicationName;      // the executable's file name without ".exe"
extern QString applicationFilePath;  // the executable's full path, for the restart
extern bool hasCustomScheme;         // the "scheme" setting is not empty after the launch URL was read
