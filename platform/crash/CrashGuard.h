#pragma once
// The crash guard: a fatal signal, an uncaught C++ exception or a pure virtual call on any thread
// fills a CrashInfoBlock, starts the bug reporter with the records' addresses, waits without a
// time limit until it has read them or ended, and then ends the process with exit code 0.
// Once installed, no other code can displace the guard's signal handlers.
#include "crash/CrashRecords.h"

#include <string>

namespace crash {

// What crashGuardSetup writes into the process's records and how it reaches the reporter.
struct GuardSetup
{
    std::u16string applicationName;
    std::u16string productTitle;
    std::uint32_t firstArgument = 0;
    std::u16string installModulePath; // the module path the install call read
    std::u16string commandLine;
    std::uint16_t installValue1 = 0;
    std::uint16_t installValue2 = 0;
    std::uint32_t flag = 0;
    bool silent = false;       // "bugreport /silence ..."
    std::string reporterPath;  // absolute path of the bug reporter program
};

// Once per process (later calls return false and change nothing): creates the extra block and
// the crash records' area, replaces the signal-setting functions, and installs the handlers for
// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (on an alternate stack for the calling thread)
// and the terminate handler. False when the records' area cannot be made.
bool crashGuardSetup(const GuardSetup &setup);

bool isCrashGuardInstalled();

// The process's record, or null before crashGuardSetup.
const CrashExtraBlock *crashExtraBlock();

// This program's path as the system names it, cut to 259 UTF-16 units.
std::u16string moduleFileName();

// The process's command line as one text: the arguments separated by blanks, one with a blank,
// tab or double quote written in double quotes (an inner quote as \").
std::u16string processCommandLine();

// The pure virtual call handler: reports exception 0xE0000002 (the C++ runtime calls it through
// __cxa_pure_virtual, which this layer provides).
[[noreturn]] void onPureCall();

} // namespace crash
