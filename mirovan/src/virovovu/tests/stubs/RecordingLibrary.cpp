// A whiteboard library that only records how the host configured it: DllInit stores its
// arguments for the test to read, no object is ever created.
#include <cwchar>

extern "C" {

__attribute__((visibility("default"))) wchar_t g_stubHost[64];
__attribute__((visibility("default"))) wchar_t g_stubBucket[32];
__attribute__((visibility("default"))) int g_stubPort = -1;

__attribute__((visibility("default"))) bool DllInit(const wchar_t *serverHost, int port, const wchar_t *bucketName)
{
    std::wcsncpy(g_stubHost, serverHost, 63);
    std::wcsncpy(g_stubBucket, bucketName, 31);
    g_stubPort = port;
    return true;
}

__attribute__((visibility("default"))) bool DllCreateInstance(int, void **out)
{
    if (out)
        *out = nullptr;
    return false;
}
}
