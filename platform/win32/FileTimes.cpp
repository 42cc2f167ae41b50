/*
 * Returns the earlier of two file times; when neither is valid, the result is invalid too.
 */
#include "FileTimes.h"

namespace win32 {

QDateTime fileCreationTime(const QFileInfo &file)
{
    const QDateTime born = file.birthTime();
    const QDateTime modified = file.lastModified();
    if (!born.isValid())
        return modified;
    return modified.isValid() && modified < born ? modified : born;
}

} // namespace win32
