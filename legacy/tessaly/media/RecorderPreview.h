#pragma once
// The recorder library's camera preview ("Preview_Create", "Preview_Start", "Preview_Close"), as
// the main windows call it. The client has no recorder library loaded yet: until one is installed
// here the entry points are missing, and a preview cannot be made (Preview_Create answers null).
#include "win32/Win32Types.h"

namespace tessaly {

struct RecorderPreviewApi
{
    void *(*Preview_Create)() = nullptr;
    int (*Preview_Start)(void *handle, int cameraIndex, HWND wnd, RECT rect) = nullptr;
    void (*Preview_Close)(void *handle) = nullptr;
};

class RecorderPreview
{
public:
    // The entry points in use; replaced by the loaded library (or a test's).
    static void install(const RecorderPreviewApi &api);
    static void *create();
    static int start(void *handle, int cameraIndex, HWND wnd, RECT rect);
    static void close(void *handle);
};

} // namespace tessaly
