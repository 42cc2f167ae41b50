#pragma once
// The updater's few system calls in the system's terms: delete a file, send the update notice
// as WM_COPYDATA, find a process by name, read file and system versions. Stateless, any thread.
#include <QString>

// Removes the file; true when it is gone afterwards (also when it was never there).
bool deleteFileOrDelay(const QString &path);

// Sends `text` (in the local 8-bit code page, no terminating zero) as WM_COPYDATA with dwData = dataKind to the window
// whose handle is `hwnd` in decimal, waiting at most 30 s. True only when the window took it and
// answered zero or more: a handle that names no window (1400), a time-out (1460) or a negative
// answer is not delivered.
bool sendCopyData(const QString &hwnd, unsigned dataKind, const QString &text);

// The id of a running process of this user with that executable name, 0 when none.
qint64 findProcessIdByName(const QString &exeName);

// The four-part file version of a program file; empty, with a logged line, when it has none or
// its version text is unreadable.
QString getFileVersion(const QString &path);

// "major.minor.build" of the running system (the first three numbers of the kernel release).
QString getOsVersion();
