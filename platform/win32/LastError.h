#pragma once
// The calling thread's last error number, as GetLastError reports it on Windows. Layer calls that
// fail set it before they return.
#include "Win32Types.h"

namespace win32 {

DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace win32
