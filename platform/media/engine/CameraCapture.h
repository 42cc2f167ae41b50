#pragma once
// The system's cameras through GStreamer: V4L2 nodes (`v4l2src`) listed by GStreamer's device
// monitor, and GStreamer's test source when the engine's settings ask for it. A capture converts
// to I420 at the size and rate asked and keeps the newest picture; GStreamer's streaming thread
// delivers it.
#include "media/engine/FramePattern.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace mediaengine {

// The id of GStreamer's test source among the cameras.
inline constexpr const char *kTestCameraId = "gst-videotestsrc";

struct CameraInfo
{
    std::string id;   // the V4L2 node ("/dev/video0") or kTestCameraId
    std::string name; // what people read
};

// The picture turned clockwise by 90, 180 or 270 degrees (libyuv); other angles give it as it is.
FramePtr rotatedFrame(const FramePtr &frame, int degrees);

// Cameras the system has now, the test source last when asked for.
std::vector<CameraInfo> listCameras(bool withTestSource);

class CameraCapture
{
public:
    CameraCapture(const std::string &cameraId, int width, int height, int fps);
    ~CameraCapture();
    CameraCapture(const CameraCapture &) = delete;
    CameraCapture &operator=(const CameraCapture &) = delete;

    // False (logged) when the camera did not start.
    bool isOpen() const { return m_pipeline != nullptr && !m_failed; }
    std::string cameraId() const { return m_cameraId; }
    bool matches(const std::string &cameraId, int width, int height, int fps) const
    {
        return cameraId == m_cameraId && width == m_width && height == m_height && fps == m_fps;
    }
    // The newest picture (null before the first), and how many arrived.
    FramePtr latest() const;
    std::uint64_t frames() const { return m_frames; }

    // Called on the streaming thread.
    void deliver(FramePtr frame);
    void fail() { m_failed = true; }

private:
    std::string m_cameraId;
    int m_width, m_height, m_fps;
    GstElement *m_pipeline = nullptr;
    std::atomic<bool> m_failed{false};
    std::atomic<std::uint64_t> m_frames{0};
    mutable std::mutex m_mutex;
    FramePtr m_latest;
};

} // namespace mediaengine
