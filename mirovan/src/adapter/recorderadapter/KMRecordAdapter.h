#pragma once
// The adapter of the media SDK's recorder program "kmrecorder": the window protocol without
// record type or credentials, a 60 s watchdog and no event reports. The recorder choice never
// creates it. Its slots and watchdog are the shared base's (findRecorderWindow, pingRecorder,
// recorderFound, startRecorder, restartRecorderForMicError, RecorderTracker), one copy for the
// three recorders; its log lines carry its own names (findKMWindow, pingKM, kmFound, startKM,
// restartKMForMicError, kmNotStarted, KMTracker), and setRecordType never posts 1052.
#include "adapter/recorderadapter/RecorderWindowAdapter.h"

class KMRecordAdapter : public RecorderWindowAdapter
{
    Q_OBJECT
public:
    KMRecordAdapter();

protected:
    QStringList programArguments() const override { return {}; }
};
