#pragma once
// The hooking kit's hold on name resolution: this layer provides getaddrinfo() for the whole
// program (symbol interposition; the C library's own stays callable through dlsym(RTLD_NEXT)), so
// lookups made inside shared libraries (QHostInfo) pass through it too. Until a replacement is
// installed it only passes calls on to the C library; afterwards every getaddrinfo of the process
// goes to the replacement, for the rest of the process. Usable from any thread.
#include "win32/Win32Types.h"

#include <netdb.h>

namespace hook {

using GetAddrInfoFunction = int (*)(const char *node, const char *service, const addrinfo *hints,
                                    addrinfo **result);

// The C library's getaddrinfo, never this layer's: what a replacement calls to reach the system
// resolver. Looked up once, at the first call or when the layer loads, whichever comes first.
// Null when the C library has none, with the last error ERROR_PROC_NOT_FOUND.
GetAddrInfoFunction systemGetaddrinfo();

// Sends every later getaddrinfo call of the process to `replacement`. Happens once:
// ERROR_SUCCESS, else ERROR_ALREADY_EXISTS (the installed replacement stays, none is stacked
// over it) or ERROR_INVALID_PARAMETER (no replacement given).
DWORD installGetaddrinfo(GetAddrInfoFunction replacement);

} // namespace hook
