#pragma once
// A file's creation time as the system's programs read it (the Windows creation time).
#include <QDateTime>
#include <QFileInfo>

namespace win32 {

// The earlier of the birth and the modification time, else the modification time. Linux sets a
// new birth time on every copy and lets no one set it back, while a copied or restored file keeps
// its modification time: the earlier of the two is the file's first writing.
QDateTime fileCreationTime(const QFileInfo &file);

} // namespace win32
