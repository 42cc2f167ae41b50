#pragma once
// Pushes ARGB pictures into a live capture's virtual camera as I420 frames; the I420 buffer is
// kept between pictures and reallocated only when the size changes.
#include "media/qormedia/QorMediaLive.h"

#include <vector>

class KmFramePusher
{
public:
    // Converts the picture (stride width x 4) and hands it to PushVideoFrame.
    bool push(QorMediaSdk::ILiveCapture *capture, const unsigned char *argb, int width, int height);
    int frameBufferSize() const { return int(m_frame.size()); }

private:
    std::vector<unsigned char> m_frame = std::vector<unsigned char>(4);
};
