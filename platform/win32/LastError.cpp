/*
 * Holds one error number per thread, starting at 0; reading does not clear it.
 */
#include "LastError.h"

namespace win32 {

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}

} // namespace win32
