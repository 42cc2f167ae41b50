#pragma once
// The adapter of the TRTC recorder program "trtcwriter", the twin of the ZEGO adapter with the
// five credentials of RecorderParams on its command line.
#include "adapter/recorderadapter/RecorderParams.h"
#include "adapter/recorderadapter/RecorderWindowAdapter.h"

class TrtcRecordAdapter : public RecorderWindowAdapter
{
    Q_OBJECT
public:
    TrtcRecordAdapter();

    static bool isReadyToStart();
    // Fills the record from the settings; true when all five fields are set. A class running its
    // media on TRTC ("streamService" "trtc") lends "streamSdkAppId" when a credential is missing.
    static bool readRecorderParams(RecorderParams &params);

protected:
    QStringList programArguments() const override;
};
