#pragma once
// One classroom client on "zego" for the relay test (the teacher) and its student peer: the
// signalling session on the native carrier at the test's signalling server, the agent that
// joins both carriers, the ZEGO engine chosen by the stream context manager, the own camera
// published and the other client's stream played into a seat.
#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "streamcontextmanager/StreamContextManager.h"

#include "tests/ContextFixture.h"

#include <QFrame>

#include <memory>

namespace zegoclassroom {

// Class c1 of institution 7, taught by t1, in class; the ZEGO account of its settings.
inline void enterClass(ClientContext *context, const QString &server, const QString &type, const QString &id)
{
    context->setCurrentUser(contexttest::userJson(id, type));
    context->setCurrentClass(contexttest::jsonText(
        {{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}, {"status", 2}}));
    context->setConfigValue("imserverUrl", server);
    context->setConfigValue("imserverUrlbackup", "");
    context->setConfigValue("imSdkType", "1");
    context->setConfigValue("streamService", "zego");
    context->setConfigValue("streamSdkAppId", "1739");
    context->setConfigValue("streamSdkSignKey", QString::fromLatin1(QByteArray(32, '\x33').toBase64()));
    context->setConfigValue("streamSessionEnabledAfterJoinClass", "true");
}

// Joins the signalling room and the ZEGO room; publishes "<id>_1" and plays played into seat.
inline std::unique_ptr<PlayerAdapter> join(const QString &type, const QString &id, const QString &played, QFrame *seat)
{
    MsgChannelManager::instance()->enterRoom();
    DefaultImSession *session = DefaultImSession::instance();
    session->open(QString());
    session->join(id, QStringLiteral("Name ") + id, type, QStringLiteral("app1"), QStringLiteral("room1"));
    session->startSession();
    session->classStarted(true);
    ChannelWithBypassAgent::instance()->attach();
    StreamContextManager::instance()->initializeStreamContext();
    StreamContextManager::instance()->updateStreamContext();
    if (!StreamContext::isInitialized())
        return nullptr;
    // Publishing starts once the ZEGO channel is logged in, as the class board waits for it.
    bool entered = false;
    const QMetaObject::Connection watch =
        QObject::connect(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom,
                         [&entered](const QString &roomId) { entered = entered || !roomId.isEmpty(); });
    StreamSession::instance()->enterStreamRoom(QStringLiteral("room1"));
    const bool loggedIn = qortest::waitUntil([&entered] { return entered; }, 20000);
    QObject::disconnect(watch);
    if (!loggedIn)
        return nullptr;
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId(QStringLiteral("camera-0"), QStringLiteral("microphone-0"));
    camera->setEncodedResolution(QSize(320, 240));
    camera->addPublishStream(StreamContext::makeStreamId(id, StreamTypeVideoAudio));
    camera->enableSendStream(true);
    camera->start();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(seat);
    player->setStream(played, StreamTypeVideoAudio);
    player->play();
    return player;
}

inline void leave()
{
    StreamContextManager::instance()->uninitializeStreamContext();
    ChannelWithBypassAgent::instance()->detach();
    if (DefaultImSession *session = DefaultImSession::instance()) {
        session->classStarted(false);
        session->close();
    }
    MsgChannelManager::instance()->leaveRoom();
}

} // namespace zegoclassroom
