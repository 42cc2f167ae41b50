#pragma once
// The media SDK's overlay player: local media files played by the stand-in engine's media-file
// player, polled by the caller (no callbacks). The player is a table of operations that each take
// the player itself first: open (the parameter record; a play id above 0, or -1 when the file
// cannot be played or its path does not end before byte 4120), close, seek (a fraction of the
// duration), update (volume), pause, resume and query (the 12-byte status record).
#include "media/qormedia/QorMediaSdk.h"

#include <cstddef>
#include <cstdint>

namespace QorMediaSdk {

struct OverlayPlayStatus
{
    float duration; // seconds
    float position; // seconds
    std::uint8_t ended;
    std::uint8_t reserved9;
    std::uint8_t started;
    std::uint8_t reserved11;
};
static_assert(sizeof(OverlayPlayStatus) == 12 && offsetof(OverlayPlayStatus, ended) == 8
                  && offsetof(OverlayPlayStatus, started) == 10,
              "OverlayPlayStatus layout");

struct OverlayPlay
{
    int (*open)(OverlayPlay *self, const OverlayInfo *parameters);
    int (*close)(OverlayPlay *self, int playId);
    int (*seek)(OverlayPlay *self, int playId, float fraction);
    int (*update)(OverlayPlay *self, int playId, const OverlayInfo *parameters);
    int (*pause)(OverlayPlay *self, int playId);
    int (*resume)(OverlayPlay *self, int playId);
    int (*query)(OverlayPlay *self, int playId, OverlayPlayStatus *status);
};

QORMEDIA_API OverlayPlay *CreateOverlayPlay();
QORMEDIA_API void ReleaseOverlayPlay(OverlayPlay *play);

} // namespace QorMediaSdk
