#pragma once
// Unpacking of downloaded archives, with every entry checked first: a relative name without
// "..", "\", NUL or a drive, and no symbolic link. An archive that fails the check writes
// nothing.
#include <QString>
#include <QStringList>

namespace vantor {

enum class Unpack { Done, Bad, Failed };

// Unpacks the archive into the folder; *files gets what was written. Bad: an entry failed the
// check (or the archive cannot be read), nothing written. Failed: the entries were sound but
// the zip library wrote nothing.
Unpack unpackChecked(const QString &archive, const QString &folder, QStringList *files = nullptr);

// The first entry name that fails the check, or an empty text; *readable is false when the file
// is no archive.
QString firstBadEntry(const QString &archive, bool *readable);

} // namespace vantor
