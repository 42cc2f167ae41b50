/*
 * Lists cameras and runs one GStreamer pipeline per CameraCapture, keeping just the newest
 * picture. Frames flow from the source through conversion, scaling and rate change to an appsink,
 * whose callback packs them into an I420Frame and hands it to deliver(). Errors come through the
 * bus and set the failed flag. These callbacks run on GStreamer's threads with a raw pointer to
 * the capture, so the destructor has to stop the pipeline before the object goes away.
 */
#include "media/engine/CameraCapture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>

#include <QDebug>

#include <algorithm>
#include <mutex>

namespace mediaengine {

namespace {

bool initGStreamer()
{
    static std::once_flag once;
    static bool ready = false;
    // GStreamer is started once per process and the outcome is remembered, so a failed start is
    // logged once and not tried again.
    std::call_once(once, [] {
        GError *error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (!ready) {
            qWarning("media engine: GStreamer did not start (%s)", error ? error->message : "unknown");
            g_clear_error(&error);
        }
    });
    return ready;
}

std::string text(const gchar *value)
{
    return value ? std::string(value) : std::string();
}

GstFlowReturn onSample(GstAppSink *sink, gpointer data)
{
    auto *capture = static_cast<CameraCapture *>(data);
    // Null means the stream has ended or the sink is stopping, so there is nothing to release.
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame mapped;
    // The checks run in order and mapping comes last, so the unmap inside the block always has a
    // successful map to match.
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420
        && gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        auto frame = std::make_shared<I420Frame>();
        frame->width = GST_VIDEO_INFO_WIDTH(&info);
        frame->height = GST_VIDEO_INFO_HEIGHT(&info);
        frame->y.resize(std::size_t(frame->width) * std::size_t(frame->height));
        frame->u.resize(std::size_t(frame->chromaWidth()) * std::size_t(frame->chromaHeight()));
        frame->v.resize(frame->u.size());
        // GStreamer's rows are padded; the engine's frames are packed.
        libyuv::I420Copy(static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0),
                         static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 1)),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 1),
                         static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 2)),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 2), frame->y.data(), frame->width, frame->u.data(),
                         frame->chromaWidth(), frame->v.data(), frame->chromaWidth(), frame->width, frame->height);
        gst_video_frame_unmap(&mapped);
        capture->deliver(std::move(frame));
    }
    // A picture that could not be read is dropped and OK is still returned, so one bad buffer does
    // not stop the stream.
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

gboolean onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        qWarning("media engine: camera stopped (%s)", error ? error->message : "unknown");
        g_clear_error(&error);
        // Only marks the capture as failed. The pipeline is not stopped here, because this runs on
        // the thread that posted the message; the destructor does that.
        static_cast<CameraCapture *>(data)->fail();
    }
    return TRUE;
}

} // namespace

FramePtr rotatedFrame(const FramePtr &frame, int degrees)
{
    // Only these exact values turn the picture: -90 or 450 falls through to kRotate0. In that case
    // the same frame is returned, not a copy.
    const libyuv::RotationMode mode = degrees == 90    ? libyuv::kRotate90
                                      : degrees == 180 ? libyuv::kRotate180
                                      : degrees == 270 ? libyuv::kRotate270
                                                       : libyuv::kRotate0;
    if (!frame || mode == libyuv::kRotate0)
        return frame;
    auto turned = std::make_shared<I420Frame>();
    const bool sideways = mode != libyuv::kRotate180;
    // A quarter turn swaps the sides, so 640x480 becomes 480x640, while 180 degrees keeps them.
    // The chroma planes are sized from the new dimensions.
    turned->width = sideways ? frame->height : frame->width;
    turned->height = sideways ? frame->width : frame->height;
    turned->y.resize(frame->y.size());
    turned->u.resize(std::size_t(turned->chromaWidth()) * std::size_t(turned->chromaHeight()));
    turned->v.resize(turned->u.size());
    libyuv::I420Rotate(frame->y.data(), frame->width, frame->u.data(), frame->chromaWidth(), frame->v.data(),
                       frame->chromaWidth(), turned->y.data(), turned->width, turned->u.data(), turned->chromaWidth(),
                       turned->v.data(), turned->chromaWidth(), frame->width, frame->height, mode);
    return turned;
}

std::vector<CameraInfo> listCameras(bool withTestSource)
{
    std::vector<CameraInfo> cameras;
    if (!initGStreamer())
        return cameras;
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList *devices = gst_device_monitor_get_devices(monitor);
    for (GList *item = devices; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        GstStructure *properties = gst_device_get_properties(device);
        const std::string path = properties ? text(gst_structure_get_string(properties, "device.path")) : std::string();
        if (properties)
            gst_structure_free(properties);
        gchar *name = gst_device_get_display_name(device);
        // Only V4L2 nodes: the same camera through another provider would be listed twice.
        if (path.rfind("/dev/video", 0) == 0
            && std::none_of(cameras.begin(), cameras.end(), [&](const CameraInfo &c) { return c.id == path; }))
            cameras.push_back({path, text(name).empty() ? path : text(name)});
        g_free(name);
    }
    // Drops the reference held on each device together with the list itself.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    if (withTestSource)
        cameras.push_back({kTestCameraId, "GStreamer Test Source"});
    return cameras;
}

// The rate is raised to at least 1, and m_fps rather than fps goes into the caps, so a request for
// 0 asks for 1/1.
CameraCapture::CameraCapture(const std::string &cameraId, int width, int height, int fps)
    : m_cameraId(cameraId), m_width(width), m_height(height), m_fps(std::max(1, fps))
{
    if (!initGStreamer())
        return;
    const bool test = cameraId == kTestCameraId;
    GstElement *pipeline = gst_pipeline_new("camera");
    GstElement *source = gst_element_factory_make(test ? "videotestsrc" : "v4l2src", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *scale = gst_element_factory_make("videoscale", nullptr);
    GstElement *rate = gst_element_factory_make("videorate", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!pipeline || !source || !convert || !scale || !rate || !filter || !sink) {
        qWarning("media engine: a GStreamer element for camera %s is missing", cameraId.c_str());
        // Nothing has been added to the pipeline yet, so each element that was created is released
        // separately. After gst_bin_add_many the pipeline owns them, and releasing it is enough.
        for (GstElement *e : {pipeline, source, convert, scale, rate, filter, sink})
            if (e)
                gst_object_unref(e);
        return;
    }
    if (test)
        g_object_set(source, "is-live", TRUE, nullptr);
    else
        g_object_set(source, "device", cameraId.c_str(), nullptr);
    // Fixes the format at the end of the chain; the convert, scale and rate elements before it
    // adapt whatever the camera offers.
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, m_fps, 1,
                                        nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // At most two pictures wait and older ones are dropped, so a slow reader gets recent pictures
    // instead of a growing delay. Without sync they are handed over on arrival, not held for the
    // clock.
    g_object_set(sink, "max-buffers", 2, "drop", TRUE, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, scale, rate, filter, sink, nullptr);
    if (!gst_element_link_many(source, convert, scale, rate, filter, sink, nullptr)) {
        qWarning("media engine: camera %s pipeline did not link", cameraId.c_str());
        gst_object_unref(pipeline);
        return;
    }
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // A sync handler runs directly on the posting thread, so errors are noticed without a GLib
    // main loop.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus *b, GstMessage *m, gpointer data) {
            onBusMessage(b, m, data);
            return GST_BUS_PASS;
        },
        this, nullptr);
    gst_object_unref(bus);
    // Catches only a failure known at once; one that appears later arrives as a bus error and sets
    // the failed flag. An element must be back in the NULL state before its last reference is
    // dropped.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qWarning("media engine: camera %s did not start", cameraId.c_str());
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return;
    }
    // Set only when everything has worked, so after any early return isOpen() is false and the
    // destructor has nothing to stop. Pictures may already arrive before this line; deliver() and
    // fail() do not use m_pipeline.
    m_pipeline = pipeline;
}

CameraCapture::~CameraCapture()
{
    if (m_pipeline) {
        // Waits for the streaming thread, so no picture arrives after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
}

FramePtr CameraCapture::latest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Hands out a shared pointer, so the caller's picture stays alive when a newer one replaces
    // it.
    return m_latest;
}

void CameraCapture::deliver(FramePtr frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latest = std::move(frame);
    ++m_frames;
}

} // namespace mediaengine
