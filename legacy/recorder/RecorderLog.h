#pragma once
// The library's log "ZAZorivuz.log" in the per-user data folder's "Mirovan/Tessaly/log": opened
// when the library loads, written by three writers with the Windows formatting rules. Messages
// carry their own line ends. Any thread may write.
#include <QString>

namespace recorder {

// The folder of the log (and of the graph dump).
QString logFolder();

// Plain writer: the formatted message, cut to at most 1023 bytes of whole characters.
void logPlain(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The second plain writer (writer-setup messages).
void logPlain2(const char *format, ...) __attribute__((format(printf, 1, 2)));
// "YYYY/MM/DD hh:mm:ss " and the message.
void logTime(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Library start-up and shutdown (run at load and unload; start-up again writes the build line).
void openLog();
void closeLog();

} // namespace recorder
