#pragma once
// The exports of libRecorder.so ("Recorder.dll"), called from the client's user-interface
// thread. Handles are opaque pointers; window handles are the message layer's 32-bit numbers.
#include "RecParam.h"

#include "win32/Win32Types.h"

#define RECORDER_API extern "C" __attribute__((visibility("default")))

RECORDER_API void *Recorder_Create();
RECORDER_API int Recorder_Start(void *handle, int start, _RecParam &param);
RECORDER_API void Recorder_Destroy(void *&handle);
RECORDER_API int Recorder_PauseInterWndCap(void *handle, int pause);
RECORDER_API int Recorder_PutExterWndData(void *handle, unsigned char *data, int length, int width, int height,
                                          int bitsPerPixel, int flip);
RECORDER_API int Recorder_ChangeWnd(void *handle, HWND wnd);
RECORDER_API int Recorder_RecSpeakerAudio(void *handle, int on);
RECORDER_API int Recorder_RecMicAudio(void *handle, int on);
RECORDER_API void *Preview_Create();
RECORDER_API int Preview_Start(void *handle, int cameraIndex, HWND wnd, RECT rect);
RECORDER_API int Preview_Zoom(void *handle, RECT &rect);
RECORDER_API int Preview_ChangeWnd(void *handle, HWND wnd);
RECORDER_API void Preview_Close(void *handle);
