// The library's exports: thin calls into the recorder object and the camera preview.
#include "CxPreview.h"
#include "CxRecorder.h"
#include "Recorder.h"

#include <new>

// Casts each opaque handle back to its recorder or preview object and forwards the call. The
// static_cast checks nothing, so a handle must come from the create function of its own family and
// not have been destroyed. Null is caught here, before a member is called.
RECORDER_API void *Recorder_Create()
{
    return new (std::nothrow) CxRecorder;
}

RECORDER_API int Recorder_Start(void *handle, int start, _RecParam &param)
{
    auto *r = static_cast<CxRecorder *>(handle);
    if (!r)
        return -1;
    // A stop discards the recorder's 0 and reports 1, the same value as a successful build.
    if (!start) {
        r->Start(0, param);
        return 1;
    }
    return r->Start(start, param);
}

RECORDER_API void Recorder_Destroy(void *&handle)
{
    // Clearing the caller's variable makes a second destroy through it a harmless delete of null;
    // other copies of the handle still dangle.
    delete static_cast<CxRecorder *>(handle);
    handle = nullptr;
}

RECORDER_API int Recorder_PauseInterWndCap(void *handle, int pause)
{
    if (auto *r = static_cast<CxRecorder *>(handle))
        r->Pause(pause);
    // Also 1 for a null handle, where nothing was paused.
    return 1;
}

RECORDER_API int Recorder_PutExterWndData(void *handle, unsigned char *data, int length, int width, int height,
                                          int bitsPerPixel, int flip)
{
    // 1 always: a picture refused for its size is logged, not reported.
    if (auto *r = static_cast<CxRecorder *>(handle))
        r->PutExternalFrame(data, length, width, height, bitsPerPixel, flip);
    return 1;
}

RECORDER_API int Recorder_ChangeWnd(void *handle, HWND wnd)
{
    if (auto *r = static_cast<CxRecorder *>(handle))
        r->ChangeWnd(wnd);
    return 1;
}

RECORDER_API int Recorder_RecSpeakerAudio(void *handle, int on)
{
    auto *r = static_cast<CxRecorder *>(handle);
    if (!r)
        return -1;
    r->SetSpeaker(on);
    return 1;
}

RECORDER_API int Recorder_RecMicAudio(void *handle, int on)
{
    auto *r = static_cast<CxRecorder *>(handle);
    return r ? r->SetMic(on) : -1;
}

RECORDER_API void *Preview_Create()
{
    return new (std::nothrow) CxPreview;
}

RECORDER_API int Preview_Start(void *handle, int cameraIndex, HWND wnd, RECT rect)
{
    auto *p = static_cast<CxPreview *>(handle);
    return p ? p->Start(cameraIndex, wnd, rect) : -900;
}

RECORDER_API int Preview_Zoom(void *handle, RECT &rect)
{
    auto *p = static_cast<CxPreview *>(handle);
    // Null and a failed HRESULT both give -1; S_FALSE counts as success and gives 1.
    return p && SUCCEEDED(p->Zoom(rect)) ? 1 : -1;
}

RECORDER_API int Preview_ChangeWnd(void *handle, HWND wnd)
{
    auto *p = static_cast<CxPreview *>(handle);
    return p && SUCCEEDED(p->ChangeWnd(wnd)) ? 1 : -1;
}

RECORDER_API void Preview_Close(void *handle)
{
    // The handle arrives by value, so the caller's copy keeps the freed address and must not be
    // used or closed again.
    delete static_cast<CxPreview *>(handle);
}
