#pragma once
// A set of pictures written as one courseware package ("tql"): the magic, the header length
// (name bytes + 6), the count, the package name with its terminator, then per picture its size,
// its index from 1 and its bytes, all little-endian. The classic and teacher windows upload it.
#include "mfc/CString.h"

#include <QStringList>

namespace tessaly {

class PicturePackage
{
public:
    // Writes the package; false after a logged open, read or write failure, when the package
    // file is deleted again (a short package must never go out with the full count).
    static bool write(const QStringList &pictures, const QString &packagePath, const QString &name);
    // One MD5 over the files' bytes, read one after the other; empty when one cannot be read.
    static CString digest(const QStringList &files);
};

} // namespace tessaly
