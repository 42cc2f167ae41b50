#pragma once
// The second version of the extended channel listener: the low-priority path ("netstate") names
// its sender too, as the main path does in MsgChannelNotifyFrom.
//
// The host opts in with "senderListener" set to kSenderListenerVersion2 and passes its
// MsgChannelNotifyFrom2 to setListener. Such a channel calls onReciveStreamFrom in place of
// onReciveStream and onReciveLowQualityMsgFrom in place of onReciveLowQualityMsg. The tables of
// MsgChannelNotify and MsgChannelNotifyFrom stay as they are: hosts built against either keep
// working, and a library that knows only version 1 refuses version 2 and calls the plain table.
#include <sendral/MsgChannelNotifyFrom.h>

// The "senderListener" value that names this interface.
inline constexpr int kSenderListenerVersion2 = 2;

class MsgChannelNotifyFrom2 : public MsgChannelNotifyFrom
{
public:
    // A received "netstate" message with the sender's user id as the server names it ("" when it
    // names none).
    virtual void onReciveLowQualityMsgFrom(const char *mtype, const char *message, const char *userid) = 0;

protected:
    ~MsgChannelNotifyFrom2() = default;
};
