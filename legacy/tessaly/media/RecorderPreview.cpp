#include "RecorderPreview.h"

namespace tessaly {

namespace {

RecorderPreviewApi &entries()
{
    static RecorderPreviewApi api;
    return api;
}

} // namespace

void RecorderPreview::install(const RecorderPreviewApi &api)
{
    entries() = api;
}

void *RecorderPreview::create()
{
    return entries().Preview_Create ? entries().Preview_Create() : nullptr;
}

int RecorderPreview::start(void *handle, int cameraIndex, HWND wnd, RECT rect)
{
    return entries().Preview_Start ? entries().Preview_Start(handle, cameraIndex, wnd, rect) : -1;
}

void RecorderPreview::close(void *handle)
{
    if (handle && entries().Preview_Close)
        entries().Preview_Close(handle);
}

} // namespace tessaly
