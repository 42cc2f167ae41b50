#pragma once
// A client context with a stream server, the stand-in media engine in its state at load, and
// helpers to publish a camera and read back what a player drew.
#include "adapter/qormediaadapter/live/KmCameraCaptureAdapter.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "media/engine/MediaEngine.h"
#include "tests/ContextFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>

namespace livetest {

inline const char kServer[] = "rtmp://live.test/app";

// A second live-mode context beside the current one: the other client of a class.
class PeerContext : public KmStreamContext
{
public:
    using KmStreamContext::_createCameraCaptureAdapter;
    using KmStreamContext::_createPlayerAdapter;
    using KmStreamContext::_createScreenCaptureAdapter;
    using KmStreamContext::_mixStream;
};

inline QString deviceId(mediaengine::DeviceKind kind)
{
    const auto devices = mediaengine::Engine::instance().devices(kind);
    return devices.empty() ? QString() : QString::fromStdString(devices.front().id);
}

// The pattern in the picture the engine last drew into the frame's window.
inline mediaengine::PatternInfo patternIn(QFrame &frame)
{
    const QImage image = mediaengine::Engine::instance().renderedFrame(frame.winId());
    return image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
}

// The colour at the centre of the picture last drawn into the frame's window; 0 when none.
inline QRgb centreColour(QFrame &frame)
{
    const QImage image = mediaengine::Engine::instance().renderedFrame(frame.winId());
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFFu;
}

// Close enough after a trip through I420.
inline bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

// Publishes the camera under url as soon as the capture starts; the picture carries userId.
inline void startCamera(KmCameraCaptureAdapter *capture, const QString &userId, const QString &url)
{
    QorMediaSdk::SetUserId(userId.toUtf8().constData());
    capture->setDeviceId(deviceId(mediaengine::DeviceKind::Camera), deviceId(mediaengine::DeviceKind::Microphone));
    capture->setEncodedParameters(500, 15);
    capture->setEncodedResolution(QSize(640, 480));
    capture->enableSendStream(true);
    capture->addPublishStream(url);
    capture->start();
}

class LiveFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start(R"({"appId":"app1","streamServerUrl":"rtmp://live.test/app"})");
        mediaengine::Control::reset();
    }

    void TearDown() override
    {
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        mediaengine::Control::reset();
        ContextFixture::TearDown();
    }

    // A shown render frame with a native window.
    static void showFrame(QFrame &frame)
    {
        frame.resize(320, 240);
        frame.show();
        frame.winId();
    }
};

} // namespace livetest
