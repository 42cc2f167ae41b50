#pragma once
// A signed-in teacher (uid 101) in a class with the Agora engine current on the stand-in media
// engine; the SDK's journal starts empty, statistics come every 100 ms and the parked-join poll
// is short for each test.
#include "adapter/agoraadapter/AgoraStreamContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/streamcontext/StreamGlobals.h"

#include "adapter/zegoadapter/tests/ZegoFixture.h"
#include "tests/ContextFixture.h"

#include <media/agora/AgoraRtcEngineJournal.h>
#include <media/engine/MediaEngine.h>

#include "TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>

namespace agoratest {

inline QStringList journal()
{
    QStringList lines;
    for (const std::string &line : AGORATEST::journal())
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

inline QString parameter(const char *key)
{
    return QString::fromStdString(AGORATEST::parameter(key));
}

inline QString configJson(const QJsonObject &extra = {})
{
    QJsonObject config{{"vendorKey", "VENDOR-1"},     {"userId", "101"}, {"dynamicKey", "DYNAMIC-SECRET"},
                       {"recordingKey", "RECORD-SECRET"}, {"fps", "15"},    {"bitrate", "600"},
                       {"width", "640"},              {"height", 360}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        config.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

// The user whose pattern a window shows, read as the ZEGO tests read it.
using zegotest::userShownIn;

class AgoraFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        mediaengine::Control::reset();
        AgoraStreamContext::joinRetryIntervalMs = 20;
        start();
        signIn(userType, userId);
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "101"}, {"institutionId", 7}, {"status", 2}});
        setMediaUserId(userId);
        if (startEngine)
            startContext();
    }
    void TearDown() override
    {
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        mediaengine::Control::reset();
        AgoraStreamContext::joinRetryIntervalMs = 1000;
        ContextFixture::TearDown();
    }
    void startContext(const QString &config = configJson())
    {
        AgoraStreamContext::initialize(config);
        ASSERT_TRUE(StreamContext::isInitialized());
        AGORATEST::reset();
        AGORATEST::setStatisticsCycle(100);
    }
    void restartContext(const QString &config)
    {
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        startContext(config);
    }
    static AgoraStreamContext *agora() { return AgoraStreamContext::current(); }
    // Enters the stream room and waits for the SDK's join result.
    void joinRoom(const QString &room = QStringLiteral("room1"))
    {
        emit StreamSession::instance()->signal_joinRoom(room);
        ASSERT_TRUE(qortest::waitUntil([] { return agora()->isJoinedChannel(); }));
    }
    void leaveRoom(const QString &room = QStringLiteral("room1"))
    {
        emit StreamSession::instance()->signal_leaveRoom(room);
    }

    bool startEngine = true;
    QString userType = QStringLiteral("teacher");
    QString userId = QStringLiteral("101");
};

// Another client in the channel of this process: its camera stream and its membership.
class RemoteUser
{
public:
    RemoteUser(const std::string &channel, const std::string &uid) : m_channel(channel), m_uid(uid)
    {
        m_camera = mediaengine::Engine::instance().createPublisher();
        m_camera->setUserId(uid);
        m_camera->setCamera("camera-0");
        m_camera->setPublishKey("agora-" + channel + "-" + uid);
        m_camera->startPublish();
        mediaengine::Engine::instance().setRoomMember(channel, uid, mediaengine::MainVideo | mediaengine::MainAudio);
    }
    ~RemoteUser()
    {
        mediaengine::Engine::instance().removeRoomMember(m_channel, m_uid);
        m_camera->release();
    }

private:
    std::string m_channel, m_uid;
    std::shared_ptr<mediaengine::Publisher> m_camera;
};

} // namespace agoratest
