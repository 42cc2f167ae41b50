/*
 * Brings up a signed-in client for each test and takes it down again afterwards. SetUp resets the
 * engine controls before the client starts, and initializes the RTC context only after the
 * sign-in. The helpers give tests the current context, the SDK's call journal and a way into a
 * room.
 */
#pragma once
// A signed-in client with the RTC engine current on the stand-in media engine; the SDK journal
// starts empty for each test.
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include "tests/ContextFixture.h"

#include <media/engine/MediaEngine.h>
#include <media/qormedia/QorMediaSdkJournal.h>

#include <QCoreApplication>
#include <QEvent>

namespace rtctest {

// Reaches the current context the way only engines may.
struct CurrentContext : StreamContext
{
    // Null when the current context is of another type.
    static RtcStreamContext *get() { return qobject_cast<RtcStreamContext *>(currentContext()); }
};

inline QStringList journal()
{
    QStringList lines;
    for (const std::string &line : QorMediaSdk::journal())
        lines << QString::fromStdString(line);
    return lines;
}

class RtcFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        mediaengine::Control::reset();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        RtcStreamContext::initialize(R"({"appId":"app1","userId":"t1","userName":"Teacher"})");
        ASSERT_TRUE(StreamContext::isInitialized());
        // Cleared last, so that the calls made while initializing don't show up in a test's
        // journal.
        QorMediaSdk::clearJournal();
    }
    void TearDown() override
    {
        StreamContext::uninitialize();
        // Runs the pending deleteLater() deletions before the contexts go, as no event loop does
        // it here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        mediaengine::Control::reset();
        ContextFixture::TearDown();
    }
    RtcStreamContext *rtc() const { return CurrentContext::get(); }
    void enterRoom(const QString &room = QStringLiteral("room1"))
    {
        // The session's signal brings the context into the room.
        emit StreamSession::instance()->signal_joinRoom(room);
    }
};

} // namespace rtctest
