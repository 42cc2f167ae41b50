/*
 * Mirrors the library's binary interface and binds its exports to typed function pointers at run
 * time. The load step opens the library and then looks up each export by name; it must have
 * returned true before any pointer is called. The records cross the library boundary as raw
 * memory, so their field order and sizes are part of the interface.
 */
#pragma once
// What a host knows of "Recorder.dll": the parameter record and the 13 exports, written from the
// library's published interface alone, and the library loaded by name.
#include "loader/Library.h"

#include <cstddef>
#include <cstdint>

struct _RecParam
{
    std::int32_t frameRate = 20;
    std::int32_t videoBitRate = 1024;
    // 260 UTF-16 units, terminator included; char16_t keeps them at 520 bytes where wchar_t is
    // four bytes wide.
    char16_t path[260] = {};
    std::int32_t reserved1 = 0;
    std::uint32_t windows[10] = {};
    std::int32_t windowCount = 0;
    std::int32_t captureWidth = 0;
    std::int32_t captureHeight = 0;
    std::int32_t cropLeft = 0;
    std::int32_t cropTop = 0;
    std::int32_t cropRight = 0;
    std::int32_t cropBottom = 0;
    std::int32_t outputWidth = 640;
    std::int32_t outputHeight = 480;
    std::int32_t reserved2 = 64;
    std::int32_t captureRate = 5;
    std::int32_t audioMode = 1;
    std::int32_t cursor = 0;
};
// Two 4-byte fields, the 520-byte path and one more field put the windows at 8 + 520 + 4 = 532; a
// field added or resized stops the build here.
static_assert(sizeof(_RecParam) == 624, "the record");
static_assert(offsetof(_RecParam, windows) == 532 && offsetof(_RecParam, captureWidth) == 576 &&
                  offsetof(_RecParam, outputWidth) == 600 && offsetof(_RecParam, cursor) == 620,
              "the record's layout");

// Goes by value to Preview_Start but by reference to Preview_Zoom.
struct HostRect
{
    std::int32_t left, top, right, bottom;
};

struct RecorderApi
{
    void *(*Recorder_Create)();
    int (*Recorder_Start)(void *, int, _RecParam &);
    // Takes the handle by reference, so that the caller's variable can be set to null.
    void (*Recorder_Destroy)(void *&);
    int (*Recorder_PauseInterWndCap)(void *, int);
    int (*Recorder_PutExterWndData)(void *, unsigned char *, int, int, int, int, int);
    int (*Recorder_ChangeWnd)(void *, std::uint32_t);
    int (*Recorder_RecSpeakerAudio)(void *, int);
    int (*Recorder_RecMicAudio)(void *, int);
    void *(*Preview_Create)();
    int (*Preview_Start)(void *, int, std::uint32_t, HostRect);
    int (*Preview_Zoom)(void *, HostRect &);
    int (*Preview_ChangeWnd)(void *, std::uint32_t);
    void (*Preview_Close)(void *);

    loader::Library library;

    bool load()
    {
        if (!library.load(QStringLiteral("Recorder.dll")))
            return false;
        bool all = true;
        auto get = [&](auto &fn, const char *name) {
            // For a reference parameter decltype gives a reference type; it is stripped so that
            // the cast names the plain function pointer type.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
            // A missing export does not stop the search; the rest are still looked up and the
            // result is false.
            all = all && fn;
        };
        get(Recorder_Create, "Recorder_Create");
        get(Recorder_Start, "Recorder_Start");
        get(Recorder_Destroy, "Recorder_Destroy");
        get(Recorder_PauseInterWndCap, "Recorder_PauseInterWndCap");
        get(Recorder_PutExterWndData, "Recorder_PutExterWndData");
        get(Recorder_ChangeWnd, "Recorder_ChangeWnd");
        get(Recorder_RecSpeakerAudio, "Recorder_RecSpeakerAudio");
        get(Recorder_RecMicAudio, "Recorder_RecMicAudio");
        get(Preview_Create, "Preview_Create");
        get(Preview_Start, "Preview_Start");
        get(Preview_Zoom, "Preview_Zoom");
        get(Preview_ChangeWnd, "Preview_ChangeWnd");
        get(Preview_Close, "Preview_Close");
        return all;
    }
};
