#pragma once
// A signed-in client in a class whose signalling goes through the channel manager, with the
// native carrier on the in-process fake channel unless a test picks another.
#include "FakeChannel.h"

#include "ClientContext.h"
#include "TestSupport.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "adapter/channelmanager/channelnative/MsgChannelNative.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "model/serialization/StateLocalSaver.h"
#include "tests/ContextFixture.h"

namespace channeltest {

class ChannelFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        MsgChannelNative::setLibrary({&FakeChannel::create, &FakeChannel::release});
        start(R"({"appId":"app1"})");
        startLocalStore();
    }

    void TearDown() override
    {
        manager()->leaveRoom();
        ContextFixture::TearDown();
    }

    static MsgChannelManager *manager() { return MsgChannelManager::instance(); }

    // The channel of the manager's native carrier: the carrier lives as long as the manager
    // and makes its channel at its first native room.
    static FakeChannel *&managerFake()
    {
        static FakeChannel *channel = nullptr;
        return channel;
    }

    // Enters the room (on the native carrier unless "imSdkType" says otherwise).
    void enter()
    {
        manager()->enterRoom();
        if (!managerFake() && manager()->currentChannel() != manager()->getJsChannel())
            managerFake() = FakeChannel::current();
        ASSERT_NE(managerFake(), nullptr);
    }

    // A class c1 of institution 7 (room "c1_7") taught by t1.
    void joinClass(const QString &type = QStringLiteral("student"), const QString &id = QStringLiteral("u1"),
                   int status = 1, int lessonType = 0)
    {
        signIn(type, id);
        waitForUserValues();
        enterClass({{"id", "c1"},
                    {"institutionId", 7},
                    {"status", status},
                    {"lessonType", lessonType},
                    {"teacher_id", "t1"},
                    {"title", "Maths"}});
        // Entering a class clears the signalling address; the class configuration brings it.
        context()->setConfigValue("imserverUrl", imServer);
        context()->setConfigValue("imserverUrlbackup", imServerBackup);
    }

    QString imServer = QStringLiteral("http://127.0.0.1:9/");
    QString imServerBackup = QStringLiteral("http://127.0.0.2:9/");

    ClassEntry *currentClass() const { return context()->getCurrentClass(); }
};

// Student s1 in the class, with the classroom session joined and started and the channel logged
// in: what the carrier hands on goes through the whole receiving road.
class ReceivingFixture : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        joinClass("student", "s1", 2);
        UserManager::instance()->addOrUpdateUser("a1", "A", "assistant", QString(), QString());
        UserManager::instance()->noteServerMember("a1", "assistant", true);
        context()->setConfigValue("streamSessionEnabledAfterJoinClass", "true");
        session = DefaultImSession::instance();
        ASSERT_NE(session, nullptr);
        session->setSendObserver([](const QString &, const QString &) {});
        session->open(QString());
        ASSERT_TRUE(session->join("s1", "S", "student", "app1", "room1"));
        session->startSession();
        ChannelWithBypassAgent::instance()->attach();
        ASSERT_NO_FATAL_FAILURE(enter());
        fake = managerFake();
        fake->fromNetworkThread([](MsgChannelNotify *n, OnlineMembersNotify *) { n->loginResponse(); });
        ASSERT_TRUE(qortest::waitUntil([] { return manager()->isLogin(); }));
    }

    void TearDown() override
    {
        ChannelWithBypassAgent::instance()->detach();
        session->close();
        session->setSendObserver({});
        ChannelFixture::TearDown();
    }

    DefaultImSession *session = nullptr;
    FakeChannel *fake = nullptr;
};

} // namespace channeltest
