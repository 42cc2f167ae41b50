#pragma once
// The hand-over to the updater program when the gateway offers a newer version; one routine for
// every main window.
#include "mfc/CString.h"

#include <string>

namespace tessaly {

// " <installer>;Tessaly直播;<this program>;<start-up command line>", or empty when the address
// is not an http(s) address free of ";" (the updater splits its line at ";", so any other text
// could move the program or arguments it starts).
CString updaterCommandLine(const std::string &installerAddress);

// Starts the updater "update" beside this program with the line as its one argument, not waited for; true
// when the process was created.
bool startUpdater(const CString &commandLine);

} // namespace tessaly
