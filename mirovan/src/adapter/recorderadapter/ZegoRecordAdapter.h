#pragma once
// The adapter of the ZEGO recorder program "zegowriter".
#include "adapter/recorderadapter/RecorderWindowAdapter.h"

class ZegoRecordAdapter : public RecorderWindowAdapter
{
    Q_OBJECT
public:
    ZegoRecordAdapter();

    // The program is in the application folder and "zegorecordappid" and "zegorecordsignkey"
    // are set.
    static bool isReadyToStart();

protected:
    QStringList programArguments() const override;
};
