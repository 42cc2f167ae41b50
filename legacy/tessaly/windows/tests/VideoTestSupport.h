#pragma once
// What the video window tests share: a member's camera or shared screen published in room 5001
// through the media engine of this process, the window's engine entered into that room, and the
// user id read back from the picture the engine drew into a window.
#include "media/TRTCCloudCore.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace videotest {

// The user id the engine last drew into the window, empty when it drew none.
inline QString shownIn(HWND window)
{
    const QImage image =
        mediaengine::Engine::instance().renderedFrame(mediaengine::WindowId(std::uintptr_t(tessaly::sdkView(window))));
    const mediaengine::PatternInfo info = image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

// The window as the SDK's calls name it.
inline std::string viewText(HWND window)
{
    return std::to_string(std::uintptr_t(tessaly::sdkView(window)));
}

// The window's engine in room 5001 as `self`, without the room's server; false when it did not enter.
inline bool enterRoom(const char *self)
{
    tessaly::TRTCCloudCore *core = tessaly::TRTCCloudCore::instance();
    core->init();
    TRTCParams params;
    params.sdkAppId = 1400000001;
    params.userId = self;
    params.userSig = "sig";
    params.roomId = 5001;
    params.role = 21;
    core->cloud()->enterRoom(params, 1);
    QElapsedTimer timer;
    timer.start();
    while (TRTCTEST::currentRoom() != "5001" && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return TRTCTEST::currentRoom() == "5001";
}

// Members publishing in room 5001 while the object lives, each picture carrying his id.
class Publishers
{
public:
    ~Publishers()
    {
        for (auto &p : m_publishers) {
            p->stopPublish();
            p->stopPreview();
        }
    }
    void publish(std::uint32_t userId, bool sub)
    {
        auto publisher = mediaengine::Engine::instance().createPublisher();
        publisher->setUserId(std::to_string(userId));
        publisher->setCamera("camera-0");
        publisher->setCaptureSize(320, 240, 15);
        publisher->setPublishKey("trtc-5001-" + std::to_string(userId) + (sub ? "-sub" : "-main"));
        publisher->startPreview();
        publisher->startPublish();
        m_publishers.push_back(std::move(publisher));
    }

private:
    std::vector<std::shared_ptr<mediaengine::Publisher>> m_publishers;
};

} // namespace videotest
