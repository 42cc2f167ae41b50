/*
 * Converts one ARGB picture to I420 in a reused buffer and describes its three planes to the SDK.
 * Bad input, a failed conversion or a refused frame gives false.
 */
#include "adapter/qormediaadapter/live/KmFramePusher.h"

#include "adapter/windowsnapshotprovider/PixelConvert.h"

#include <cstring>

bool KmFramePusher::push(QorMediaSdk::ILiveCapture *capture, const unsigned char *argb, int width, int height)
{
    if (!capture || !argb || width <= 0 || height <= 0)
        return false;
    const I420Layout layout(width, height);
    // Compared by total bytes; 640x360 needs 345600. A buffer of the right size is only cleared,
    // so nothing of the previous picture remains.
    if (int(m_frame.size()) != layout.totalSize())
        m_frame.assign(size_t(layout.totalSize()), 0);
    else
        std::fill(m_frame.begin(), m_frame.end(), 0);
    if (!argbToI420(argb, width, height, m_frame.data()))
        return false;
    QorMediaSdk::MediaFrame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.sourceKind = QorMediaSdk::MEDIA_SOURCE_CAMERA;
    frame.videoFormat = QorMediaSdk::MEDIA_FORMAT_I420;
    frame.width = width;
    frame.height = height;
    // The planes lie back to back: for 640x360 they begin at 0, 230400 and 288000.
    frame.planes[0] = m_frame.data();
    frame.planes[1] = m_frame.data() + layout.ySize();
    frame.planes[2] = m_frame.data() + layout.ySize() + layout.chromaSize();
    frame.strides[0] = width;
    frame.strides[1] = layout.chromaStride;
    frame.strides[2] = layout.chromaStride;
    return capture->PushVideoFrame(frame) == 0;
}
