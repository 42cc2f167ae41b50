#pragma once
// The file steps of an upgrade, each one system call or a flushed copy, so that a target always
// holds a whole file: link a kept name, rename over, remove, copy to disk.
#include <QString>

namespace runner {

bool pathExists(const QString &path);           // also a dangling link
bool linkTo(const QString &from, const QString &to); // a second name of one file
bool renameOver(const QString &from, const QString &to);
bool removeIfThere(const QString &path);         // true when gone afterwards
// Copies `from` to `to` (replacing it) with `from`'s permission bits, flushed to disk.
bool copyFileDurably(const QString &from, const QString &to);
// Puts a copy of `source` at `target` through "<target>.new", never leaving `target` missing.
bool placeCopy(const QString &source, const QString &target);
// Puts a kept file back over its target; when both names are still links of one file (an
// interrupted step), the kept name goes, since a rename between them does nothing.
bool restore(const QString &backup, const QString &target);

} // namespace runner
