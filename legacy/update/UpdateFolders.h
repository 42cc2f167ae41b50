#pragma once
// The updater's folders. The "temporary folder" is private to this user and shared by both
// updater processes: the cache location's "TQ-Update/tmp", mode 0700, refused when it is a link
// or not this user's. Folder paths end with "/".
#include <QString>

namespace update {

// The running executable's folder.
QString exeFolder();

// The private temporary folder, made when missing; empty (logged) when it cannot be made or is
// refused. Private rather than the shared one, so that no other user can plant or swap the copy
// or the installer between its download, its check and its start.
QString tempFolder();

// "<generic data location>/Mirovan/TQ-Update/".
QString logFolder();

// Case-insensitive, as the Windows folders were compared.
bool sameFolder(const QString &a, const QString &b);

// Copies `source` to `target` as a new file of that mode (O_EXCL | O_NOFOLLOW), after removing a
// stale file of that name. A name some process runs from is never touched: false then, as when
// the copy fails (a partial copy is removed).
bool copyPrivately(const QString &source, const QString &target, unsigned mode);

// Whether a process of this user runs the executable at that path.
bool someProcessRunsFrom(const QString &path);

} // namespace update
