#pragma once
// An extended channel listener for hosts that check who sent a classroom message: a message body
// can claim any sender, the server's naming cannot be forged by another member.
//
// The host opts in per channel with the key "senderListener" of the enterRoom configuration text,
// set to kSenderListenerVersion, and passes its MsgChannelNotifyFrom to setListener as usual. Only
// a channel so configured calls onReciveStreamFrom, in place of onReciveStream; any other
// configuration keeps MsgChannelNotify's table and calls onReciveStream. The base table is left
// as it is, so hosts built against MsgChannelNotify alone keep working with every library.
#include <sendral/ChannelInterface.h>

// The "senderListener" value that names this interface.
inline constexpr int kSenderListenerVersion = 1;

class MsgChannelNotifyFrom : public MsgChannelNotify
{
public:
    // A received "stream" message, or a "class" entry replayed from the history, with the
    // sender's user id as the server names it ("" when it names none).
    virtual void onReciveStreamFrom(const char *mtype, const char *message, const char *userid) = 0;

protected:
    ~MsgChannelNotifyFrom() = default;
};
