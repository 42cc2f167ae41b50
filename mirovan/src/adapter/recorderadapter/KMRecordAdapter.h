#pragma once
// The adapter of the media SDK's recorder program "kmrecorder": the window protocol without
// record type or credentials, a 60 s watchdog and no event reports. The recorder choice never
// creates it.
#include "adapter/recorderadapter/RecorderWindowAdapter.h"

class KMRecordAdapter : public RecorderWindowAdapter
{
    Q_OBJECT
public:
    KMRecordAdapter();

protected:
    QStringList programArguments() const override { return {}; }
};
