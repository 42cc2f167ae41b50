#pragma once
// A signed-in teacher in a class with the TRTC engine current on the stand-in media engine; the
// journal starts empty and the join poll is short for each test.
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/trtcadapter/TRtcStreamContext.h"

#include "adapter/zegoadapter/tests/ZegoFixture.h"
#include "tests/ContextFixture.h"

#include <media/engine/MediaEngine.h>
#include <media/trtc/TRTCCloudJournal.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>

namespace trtctest {

inline QStringList journal()
{
    QStringList lines;
    for (const std::string &line : TRTCTEST::journal())
        lines << QString::fromStdString(line);
    return lines;
}

inline int journalCount(const QString &start)
{
    int count = 0;
    for (const QString &line : journal())
        if (line.startsWith(start))
            ++count;
    return count;
}

inline QString configJson(const QJsonObject &extra = {})
{
    QJsonObject config{{"appId", "1400"}, {"userId", "t1"}, {"userSig", "SECRET-SIG-1"}, {"fps", 15},
                       {"bitrate", 600000}, {"width", 640},   {"height", 360}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        config.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

// The user whose pattern a window shows, read as the ZEGO tests read it.
using zegotest::userShownIn;

class TRtcFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        mediaengine::Control::reset();
        TRtcStreamContext::joinRetryIntervalMs = 20;
        start();
        signIn(userType, QStringLiteral("t1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}, {"status", 2}});
        setMediaUserId(QStringLiteral("t1"));
        if (startEngine) {
            TRtcStreamContext::initialize(configJson());
            ASSERT_TRUE(StreamContext::isInitialized());
            TRTCTEST::reset();
            TRTCTEST::setStatisticsCycle(100);
        }
    }
    void TearDown() override
    {
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        mediaengine::Control::reset();
        TRtcStreamContext::joinRetryIntervalMs = 1000;
        ContextFixture::TearDown();
    }
    static TRtcStreamContext *trtc() { return TRtcStreamContext::current(); }
    // Enters the stream room and waits for the SDK's enter result.
    void enterRoom(const QString &room = QStringLiteral("room1"))
    {
        emit StreamSession::instance()->signal_joinRoom(room);
        ASSERT_TRUE(qortest::waitUntil([] { return trtc()->isJoinedChannel(); }));
    }

    bool startEngine = true;
    QString userType = QStringLiteral("teacher");
};

} // namespace trtctest
