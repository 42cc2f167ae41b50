#pragma once
// The delays and time-outs of recording control, in milliseconds; tests shorten them.
struct RecorderTimings
{
    int windowSearchMs = 1000;
    int checkMs = 5000;
    int startWatchdogMs = 30000;
    int mediaSdkWatchdogMs = 60000;
    int publishWatchdogMs = 120000;
    int closeWaitMs = 1000;
    int sendTimeoutMs = 6000;
};

// The values in use; main thread only.
RecorderTimings &recorderTimings();
