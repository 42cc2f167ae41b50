#pragma once
// The recorder library's calls the main windows make, as one table: the library's exports unless
// a test puts its own table in (to watch the calls and the record they pass).
#include "Recorder.h"

namespace tessaly {

struct RecorderCalls
{
    void *(*create)() = &Recorder_Create;
    int (*start)(void *handle, int start, _RecParam &param) = &Recorder_Start;
    void (*destroy)(void *&handle) = &Recorder_Destroy;
    int (*recSpeakerAudio)(void *handle, int on) = &Recorder_RecSpeakerAudio;
    int (*recMicAudio)(void *handle, int on) = &Recorder_RecMicAudio;

    static const RecorderCalls &current();
    // Null puts the library's exports back.
    static void replace(const RecorderCalls *calls);
};

} // namespace tessaly
