#pragma once
// The process's top-level crash filter when no bug reporter is installed: a fatal signal writes
// one dump file "<folder>/YYYY-MM-DD_hh-mm-ss_<ms>.dmp" and the process ends. The dump is text:
// the signal, the registers, a backtrace and the memory map.
#include <cstddef>
#include <cstdint>
#include <string>

namespace crash {

// The folder is copied into a fixed buffer of 260 units; a longer path is refused (false), so the
// handler never writes outside the buffer.
bool installTopLevelDumpFilter(const std::string &folder);

// The same for a program of its own: its dumps are "<folder>/Nimbara_<program>_<seconds since
// 1970>.dmp". False for a folder over 259 bytes or a program name over 63 or with a "/".
bool installProgramDumpFilter(const std::string &folder, const std::string &program);
bool formatProgramDumpFileName(char *out, std::size_t size, const char *folder, const char *program,
                               std::int64_t secondsSinceEpoch);

// The legacy client's form: dumps are "<folder>/%m-%d %H-%M-%S.dmp" of the local time (two crashes
// in one second share one file, the later overwriting it). After each attempt `notify` runs inside
// the signal handler, so it may use only async-signal-safe calls: stage 0 the file could not be
// made, 1 it could not be written whole, 2 it was written; error is the errno of the failure.
using DumpNotify = void (*)(const char *path, int stage, int error);
bool installTimeNamedDumpFilter(const std::string &folder, DumpNotify notify);
bool formatTimeDumpFileName(char *out, std::size_t size, const char *folder, int month, int day, int hour,
                            int minute, int second);

// Builds the dump file name for a time; exposed for tests. Returns false when it does not fit.
bool formatDumpFileName(char *out, std::size_t size, const char *folder, int year, int month, int day,
                        int hour, int minute, int second, int millisecond);

} // namespace crash
