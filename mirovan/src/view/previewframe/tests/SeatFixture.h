/*
 * Supplies seat tests with a signed-in class, scripted media ends and a seat widget. A test calls
 * enterAs() first: it signs the viewer in through the header fixture and then adds the users
 * behind student and teacher. The scripted player and camera do no media work; the player counts
 * calls and keeps the window it is given, so a test can see what a holder asked of it. Deferred
 * deletions are delivered before the base fixture takes its own state down.
 */
#pragma once
// A signed-in user in a class with a main window, a scripted player and camera, and a few
// members to seat.
#include "view/headview/tests/HeaderFixture.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/viewutility/WindowHost.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QLabel>

#include <QCoreApplication>

namespace seattest {

class ScriptedPlayer : public PlayerAdapter
{
public:
    int plays = 0;
    int refreshes = 0;
    explicit ScriptedPlayer(const QString &stream = QStringLiteral("stream-s1")) { m_stream = stream; }
    void setStream(const QString &stream, int media) override
    {
        m_stream = stream;
        m_streamMedia = media;
    }
    void setVideoFrame(QFrame *frame) override { m_videoFrame = frame; }
    void play() override { ++plays; }
    void stop() override {}
    void pause(bool) override {}
    // True from the first play() on; stop() and pause() do not change it.
    bool isPlaying() override { return plays > 0; }
    bool isPaused() override { return false; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override { ++refreshes; }
};

// Derives from both bases because VideoHolder takes the source as a QObject and casts it across to
// ICameraCapture.
class ScriptedCamera : public CaptureAdapter, public ICameraCapture
{
public:
    bool addPublishStream(const QString &) override { return true; }
    void removePublishStream(const QString &) override {}
    void clearPublishStreams() override {}
    void enableSendStream(bool) override {}
    bool isPublishingStream(const QString &) override { return false; }
    void start() override {}
    void stop() override {}
    bool isStopped() override { return true; }
    void release() override {}
    void restartCamera() override {}
};

// Records the toasts shown while it lives instead of showing them.
struct ToastRecorder : WindowHost
{
    // Initialised before the constructor body installs the recorder, so it holds the host to put
    // back. Nested recorders must therefore end in reverse order.
    WindowHost *previous = &windowHost();
    QStringList texts;
    ToastRecorder() { setWindowHost(this); }
    ~ToastRecorder() override { setWindowHost(previous); }
    int showToast(EToastTipType, const QString &text, int) override
    {
        texts << text;
        // The running count serves as the toast's id: 1 for the first, 2 for the second.
        return texts.size();
    }
};

// A seat of the board's kind rendering into its canvas.
inline MainWindowPreviewFrame *makeSeat(QWidget *parent = nullptr)
{
    // Without a parent the caller owns the seat.
    auto *seat = new MainWindowPreviewFrame(parent, false, false);
    seat->resize(240, 180);
    return seat;
}

// Seats read the reward switch, the seat shape and the tool buttons from the profile.
inline const char kSeatProfile[] = R"({
    "default": {"control": {"reward": "enabled"},
                "ui": {"preview": {"aspectRatio": "4:3"}, "controlBar": {"buttons": ["authorizeAll", "rewardAll"]}}}
})";

class SeatFixture : public headertest::HeaderFixture
{
protected:
    const char *profile() const override { return kSeatProfile; }
    void enterAs(const QString &role, const QString &category = QStringLiteral("1vsN"), int status = 2)
    {
        // Comes first, as the users below are added to the class entered here.
        enter(role, category, status);
        UserManager *users = UserManager::instance();
        student = users->addOrUpdateUser(QStringLiteral("s1"), QStringLiteral("Sam Student"), QStringLiteral("student"),
                                         QString(), QString());
        teacher = users->addOrUpdateUser(QStringLiteral("t1"), QStringLiteral("Tia Teacher"), QStringLiteral("teacher"),
                                         QString(), QString());
    }
    DeviceController *devices() const { return context()->getClassController()->getDeviceController(); }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HeaderFixture::TearDown();
    }

    // Both stay null until enterAs() has run.
    User *student = nullptr;
    User *teacher = nullptr;
};

} // namespace seattest
