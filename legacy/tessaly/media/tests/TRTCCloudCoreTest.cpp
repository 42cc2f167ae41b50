// The engine wrapper over the SDK facade: events posted to each registered window with its own
// copy of a text, devices chosen by name, and the preview's camera stored back.
#include "media/TRTCCloudCore.h"

#include "app/CGlobalContext.h"
#include "../../http/tests/ProgramLog.h"

#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tessaly;

namespace {

struct Recorder
{
    std::vector<MSG> messages;
    win32::MessageWindow window{"TestRecorder", "", [this](MSG *msg, LRESULT *) {
                                    messages.push_back(*msg);
                                    return true;
                                }};
    std::vector<MSG> of(UINT id) const
    {
        std::vector<MSG> out;
        for (const MSG &m : messages)
            if (m.message == id)
                out.push_back(m);
        return out;
    }
};

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool journalHas(const std::string &call)
{
    const auto calls = TRTCTEST::journal();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class TRTCCloudCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        httptest::useProgramDataFolder();
        core_ = TRTCCloudCore::instance();
        TRTCTEST::reset();
        core_->init();
    }
    void TearDown() override
    {
        core_->uninit();
        TRTCCloudCore::destroyInstance();
        CGlobalContext::destroyInstance();
        mediaengine::Control::reset();
    }
    TRTCCloudCore *core_ = nullptr;
};

} // namespace

TEST_F(TRTCCloudCoreTest, EventsReachEveryRegisteredWindowOnceWithTheirOwnTexts)
{
    const httptest::LogTail log;
    Recorder first, second;
    core_->registerMessage(WM_USER_TRTC_ERROR, first.window.hwnd());
    core_->registerMessage(WM_USER_TRTC_ERROR, first.window.hwnd());
    core_->registerMessage(WM_USER_TRTC_ERROR, second.window.hwnd());
    core_->registerMessage(WM_USER_TRTC_NETWORK_QUALITY, first.window.hwnd());
    TRTCTEST::raiseError(-1308, "camera gone");
    ASSERT_TRUE(waitFor([&] { return first.of(WM_USER_TRTC_ERROR).size() == 1 && second.of(WM_USER_TRTC_ERROR).size() == 1; }));
    std::unique_ptr<std::string> a(reinterpret_cast<std::string *>(first.of(WM_USER_TRTC_ERROR)[0].lParam));
    std::unique_ptr<std::string> b(reinterpret_cast<std::string *>(second.of(WM_USER_TRTC_ERROR)[0].lParam));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(*a, "camera gone");
    EXPECT_EQ(*b, "camera gone");
    EXPECT_EQ(int(first.of(WM_USER_TRTC_ERROR)[0].wParam), -1308);
    EXPECT_TRUE(log.text().contains("| Error 锛歰nError errorCode[-1308], errorInfo[camera gone]\n"));

    core_->onNetworkQuality(TRTCQualityInfo{nullptr, 2}, nullptr, 0);
    ASSERT_TRUE(waitFor([&] { return first.of(WM_USER_TRTC_NETWORK_QUALITY).size() == 1; }));
    std::unique_ptr<std::string> own(reinterpret_cast<std::string *>(first.of(WM_USER_TRTC_NETWORK_QUALITY)[0].wParam));
    EXPECT_EQ(*own, "0");
    EXPECT_EQ(first.of(WM_USER_TRTC_NETWORK_QUALITY)[0].lParam, 2);

    core_->unregisterWindow(first.window.hwnd());
    TRTCTEST::raiseError(-1, "again");
    ASSERT_TRUE(waitFor([&] { return second.of(WM_USER_TRTC_ERROR).size() == 2; }));
    delete reinterpret_cast<std::string *>(second.of(WM_USER_TRTC_ERROR)[1].lParam);
    EXPECT_EQ(first.of(WM_USER_TRTC_ERROR).size(), 1u);
}

TEST_F(TRTCCloudCoreTest, DevicesAreChosenByNameAndTheSdksCurrentOneFillsAMissingChoice)
{
    const std::vector<MediaDeviceInfo> mics = core_->micDevices();
    ASSERT_FALSE(mics.empty());
    EXPECT_EQ(std::count_if(mics.begin(), mics.end(), [](const MediaDeviceInfo &d) { return d.selected; }), 1);
    EXPECT_EQ(mics[0].kind, CString(L"mic"));
    // A known name passes its id; an unknown one passes itself.
    core_->selectMic(mics.back().name);
    EXPECT_TRUE(journalHas("setCurrentMicDevice " + mics.back().id.toQString().toStdString()));
    core_->selectMic(L"Gone microphone");
    EXPECT_TRUE(journalHas("setCurrentMicDevice Gone microphone"));

    CGlobalContext *context = CGlobalContext::instance();
    OptionInfo options = context->options();
    options.mic_id = mics.back().name;
    context->setOptions(options);
    const std::vector<MediaDeviceInfo> again = core_->micDevices();
    EXPECT_TRUE(again.back().selected);

    context->setCameraId(L"an old camera");
    core_->startLocalPreview(nullptr);
    EXPECT_NE(context->cameraId(), CString(L"an old camera"));
    EXPECT_EQ(context->cameraId(), core_->cameraDevices().front().name);

    core_->setMicVolume(35);
    EXPECT_EQ(core_->micVolume(), 35u);
    core_->stopMedia();
    EXPECT_TRUE(journalHas("stopAllRemoteView"));
}

TEST_F(TRTCCloudCoreTest, ScreenSourcesAreTheScreenAndTheSessionsWindowsWithSmallPictures)
{
    win32::MessageWindow shared("SharedDocument", "Lesson slides", [](MSG *, LRESULT *) { return false; });
    trtc::ITRTCScreenCaptureSourceList *sources = core_->screenCaptureSources();
    ASSERT_NE(sources, nullptr);
    ASSERT_GE(sources->getCount(), 2u);
    const TRTCScreenCaptureSourceEntry screen = sources->getSourceInfo(0);
    EXPECT_EQ(screen.info.type, TRTCScreenCaptureSourceTypeScreen);
    EXPECT_STREQ(screen.info.sourceName, "Screen1");
    EXPECT_EQ(screen.thumbBGRA.width, 120u);
    EXPECT_EQ(screen.thumbBGRA.height, 70u);
    EXPECT_EQ(screen.thumbBGRA.length, 120u * 70u * 4u);
    EXPECT_EQ(screen.iconBGRA.width, 20u);
    bool found = false;
    for (std::uint32_t i = 1; i < sources->getCount(); ++i) {
        const TRTCScreenCaptureSourceEntry entry = sources->getSourceInfo(i);
        if (entry.info.sourceId == std::intptr_t(shared.hwnd())) {
            found = true;
            EXPECT_EQ(entry.info.type, TRTCScreenCaptureSourceTypeWindow);
            EXPECT_STREQ(entry.info.sourceName, "Lesson slides");
        }
    }
    EXPECT_TRUE(found);
    sources->release();
}
