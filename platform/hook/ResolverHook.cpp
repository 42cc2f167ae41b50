#include "hook/ResolverHook.h"

#include "win32/LastError.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>

namespace hook {

namespace {

std::atomic<GetAddrInfoFunction> g_replacement{nullptr};

// A function-local static: thread-safe, and ready even when a library's static initialiser
// resolves a name before this layer's own initialisers have run.
GetAddrInfoFunction nextGetaddrinfo()
{
    static const GetAddrInfoFunction next = reinterpret_cast<GetAddrInfoFunction>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next;
}

// And once more while this library loads, before the program has other threads: a child forked
// while another thread loads a library must not look it up (the loader's lock stays held there).
const bool g_resolvedAtLoad = nextGetaddrinfo() != nullptr;

} // namespace

GetAddrInfoFunction systemGetaddrinfo()
{
    const GetAddrInfoFunction f = nextGetaddrinfo();
    if (!f)
        win32::SetLastError(ERROR_PROC_NOT_FOUND);
    return f;
}

DWORD installGetaddrinfo(GetAddrInfoFunction replacement)
{
    if (!replacement)
        return ERROR_INVALID_PARAMETER;
    GetAddrInfoFunction expected = nullptr;
    return g_replacement.compare_exchange_strong(expected, replacement, std::memory_order_acq_rel)
               ? ERROR_SUCCESS
               : ERROR_ALREADY_EXISTS;
}

} // namespace hook

// The program's getaddrinfo.
extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    if (const hook::GetAddrInfoFunction replacement = hook::g_replacement.load(std::memory_order_acquire))
        return replacement(node, service, hints, result);
    const hook::GetAddrInfoFunction f = hook::nextGetaddrinfo();
    if (!f) {
        errno = ENOSYS;
        return EAI_SYSTEM;
    }
    return f(node, service, hints, result);
}
