// libcurl's entry points, loaded from "libcurl.so.4" at the first call instead of with the
// program: libcurl and the TLS, LDAP, SSH and IDN libraries it brings are a tenth of what the
// client would otherwise load before its first window, and no request is made that early.
// Each function forwards to the library's own; without the library every call fails the way
// libcurl reports failure (null handles, CURLE_FAILED_INIT), logged once.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <QDebug>
#include <cstdarg>
#include <dlfcn.h>
#include <mutex>

namespace {

// One slot for each libcurl function used, named without the "curl_" prefix. The types come from
// curl.h through decltype, so a slot cannot drift from the declared signature. A new forwarder
// needs a slot here, a lookup in curl() and a function below.
struct Curl
{
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    // True only when the whole table is filled. The forwarders test this one flag instead of the
    // single slots.
    bool loaded = false;
};

// Fn is deduced from the slot, so the untyped address from dlsym gets exactly that slot's function
// type. A missing name leaves the slot null and is logged.
template <typename Fn>
bool find(void *library, const char *name, Fn &slot)
{
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    if (!slot)
        qWarning().noquote() << "curl: libcurl has no" << name;
    return slot != nullptr;
}

// Gives the table, loading the library on the first use from any thread; other threads that arrive
// meanwhile wait in call_once. A failed load counts as done too: it is not tried again, and later
// calls see loaded == false.
const Curl &curl()
{
    static Curl c;
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_LOCAL keeps the library's curl_ names out of the global lookup, where this file's
        // functions have the same names. The handle is never closed, so the stored addresses stay
        // valid until the process ends.
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qWarning().noquote() << "curl: libcurl could not be loaded:" << dlerror();
            return;
        }
        // Filled apart from the shared table, so a library that lacks a name leaves c without a
        // single pointer.
        Curl found;
        // The chain stops at the first missing name, so an unsuitable library costs one log line
        // and not seventeen.
        const bool all = find(library, "curl_global_init", found.global_init)
                         && find(library, "curl_global_cleanup", found.global_cleanup)
                         && find(library, "curl_easy_init", found.easy_init)
                         && find(library, "curl_easy_setopt", found.easy_setopt)
                         && find(library, "curl_easy_perform", found.easy_perform)
                         && find(library, "curl_easy_getinfo", found.easy_getinfo)
                         && find(library, "curl_easy_cleanup", found.easy_cleanup)
                         && find(library, "curl_easy_strerror", found.easy_strerror)
                         && find(library, "curl_slist_append", found.slist_append)
                         && find(library, "curl_slist_free_all", found.slist_free_all)
                         && find(library, "curl_multi_init", found.multi_init)
                         && find(library, "curl_multi_add_handle", found.multi_add_handle)
                         && find(library, "curl_multi_remove_handle", found.multi_remove_handle)
                         && find(library, "curl_multi_perform", found.multi_perform)
                         && find(library, "curl_multi_poll", found.multi_poll)
                         && find(library, "curl_multi_info_read", found.multi_info_read)
                         && find(library, "curl_multi_cleanup", found.multi_cleanup);
        if (!all)
            return;
        found.loaded = true;
        c = found;
    });
    return c;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    return curl().loaded ? curl().global_init(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void)
{
    // With no earlier call, this test itself loads the library, like any other entry point here.
    if (curl().loaded)
        curl().global_cleanup();
}

CURL *curl_easy_init(void)
{
    return curl().loaded ? curl().easy_init() : nullptr;
}

// The one argument's kind follows from the option's number, as libcurl reads it.
CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    if (!curl().loaded)
        return CURLE_FAILED_INIT;
    // A variadic argument cannot be passed on unseen: it has to be read with its real type and
    // handed over again with that type.
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    // Option numbers come in bands of 10000 by argument kind. CURLOPT_TIMEOUT is 13 and reads a
    // long, CURLOPT_URL is 10002 and reads a pointer, CURLOPT_WRITEFUNCTION is 20011 and reads a
    // function, CURLOPT_RESUME_FROM_LARGE is 30116 and reads a curl_off_t. The tests must run from
    // the lowest band up.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = curl().easy_setopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = curl().easy_setopt(handle, option, va_arg(arguments, void *));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Callback = void (*)();
        // One function type serves for callbacks of any signature, because the pointer is only
        // carried through and never called here.
        result = curl().easy_setopt(handle, option, va_arg(arguments, Callback));
    } else if (option < CURLOPTTYPE_BLOB) {
        // curl_off_t has 64 bits even on platforms where long has 32, so it needs a branch of its
        // own.
        result = curl().easy_setopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        // Blob options take the address of a struct curl_blob, which travels as a plain pointer.
        result = curl().easy_setopt(handle, option, va_arg(arguments, void *));
    }
    va_end(arguments);
    return result;
}

CURLcode curl_easy_perform(CURL *handle)
{
    return curl().loaded ? curl().easy_perform(handle) : CURLE_FAILED_INIT;
}

// Every piece of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL *handle, CURLINFO info, ...)
{
    if (!curl().loaded)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    // Whether the caller asks for a long, a text or a curl_off_t, the argument is the address to
    // write to, so one pointer read covers them and libcurl picks the type from info.
    const CURLcode result = curl().easy_getinfo(handle, info, va_arg(arguments, void *));
    va_end(arguments);
    return result;
}

void curl_easy_cleanup(CURL *handle)
{
    if (curl().loaded)
        curl().easy_cleanup(handle);
}

const char *curl_easy_strerror(CURLcode code)
{
    // The fallback text is a literal, so the caller may keep the pointer and must not free it, as
    // with libcurl's own texts.
    return curl().loaded ? curl().easy_strerror(code) : "libcurl could not be loaded";
}

struct curl_slist *curl_slist_append(struct curl_slist *list, const char *text)
{
    return curl().loaded ? curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist *list)
{
    if (curl().loaded)
        curl().slist_free_all(list);
}

CURLM *curl_multi_init(void)
{
    return curl().loaded ? curl().multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM *multi, CURL *handle)
{
    // The multi calls report through CURLMcode, which has no counterpart of CURLE_FAILED_INIT, so
    // the internal error stands for the missing library.
    return curl().loaded ? curl().multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *handle)
{
    return curl().loaded ? curl().multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM *multi, int *running)
{
    return curl().loaded ? curl().multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM *multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int *ready)
{
    return curl().loaded ? curl().multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMsg *curl_multi_info_read(CURLM *multi, int *queued)
{
    // Null is also libcurl's answer for "no message waiting", so a loop that drains messages
    // simply ends.
    return curl().loaded ? curl().multi_info_read(multi, queued) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM *multi)
{
    return curl().loaded ? curl().multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

} // extern "C"
