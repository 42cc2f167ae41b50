// The plug-in contexts: the default context's stored pointers and answers, and the light-weight
// context's room status check by class status and role.
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/KVRDocJSSDK.h"
#include "model/ClassEntry.h"
#include "plugins/LightWeightPluginContext.h"
#include "plugins/PluginContext.h"

#include <QSignalSpy>
#include <QWidget>

namespace {

// Covers two plug-in contexts: the plain one, whose event handlers do nothing, and the
// light-weight one, which answers a room status check with one of two NotificationCenter signals.
// Plain objects are built directly, whereas contexts that belong to a class come from the fixture:
// start(), signIn() and enterClass() in that order, after which the context is fetched from the
// application. Signals are counted with spies attached just before the step under test.
class PluginContextTest : public contexttest::ContextFixture
{
};

TEST_F(PluginContextTest, DefaultContextStoresTheSessionAndIgnoresEveryEvent)
{
    PluginContext plugin;
    QSignalSpy attached(&plugin, &PluginContext::signal_streamSessionAttached);
    // Attaching a null session still announces itself, so a listener must be ready to find no
    // session.
    plugin.attachStreamSession(nullptr);
    EXPECT_EQ(attached.count(), 1);
    EXPECT_EQ(plugin.streamSession(), nullptr);
    EXPECT_EQ(plugin.classBoard(), nullptr);
    // A courseware page gets the plain object, bound to this context and no view yet.
    const std::unique_ptr<KVRDocJSSDK> doc(plugin.createDocJSSDK(nullptr, nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->context(), &plugin);
    EXPECT_EQ(doc->webView(), nullptr);
    EXPECT_EQ(doc->getDocId(), "");
    QObject adapter;
    EXPECT_EQ(plugin.createWebExtension(&adapter, QStringLiteral("x")), nullptr);
    // The events of the default context change nothing and take null arguments.
    plugin.onJoinClassRoom(nullptr);
    plugin.checkRoomStatus(nullptr);
    plugin.onUserJoined(nullptr);
    plugin.onClassStarted(nullptr);
    plugin.onClassEnd(nullptr);
    plugin.onClassStatusUpdated(nullptr);
    plugin.onDocPrivateMessage(QStringLiteral("m"), QStringLiteral("b"));
    plugin.onOnlineDocCmd(QStringLiteral("{}"), QStringLiteral("1.0"));
    plugin.onSpeakingTime(20);
}

TEST_F(PluginContextTest, LightWeightRoomStatusByStatusAndRole)
{
    struct Case
    {
        const char *role;
        int status;
        bool startRequested;
    };
    // The role matters only at status 2: teacher and student then ask for the class to start,
    // while the assistant gets a status update. At the other statuses listed, each role gets the
    // update.
    const Case cases[] = {
        {"teacher", 2, true},   {"student", 2, true},   {"assistant", 2, false},
        {"teacher", 1, false},  {"student", 3, false},  {"assistant", 4, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.role) + " status " + std::to_string(item.status));
        start();
        signIn(QString::fromLatin1(item.role));
        enterClass({{"id", "c1"}, {"category", "1vs1"}, {"institutionId", 5}, {"status", item.status}});
        auto *plugin = dynamic_cast<LightWeightPluginContext *>(context()->getPluginContext());
        ASSERT_NE(plugin, nullptr);
        NotificationCenter *hub = NotificationCenter::instance();
        // The spies are attached after enterClass, so signals sent while entering the class are
        // not counted.
        QSignalSpy started(hub, &NotificationCenter::signal_startClassReq);
        QSignalSpy updated(hub, &NotificationCenter::signal_classStatusUpdated);
        LogCapture log;
        ClassEntry *entry = context()->getCurrentClass();
        // Makes sure the status from the map has reached the entry, as the expected signal depends
        // on it.
        ASSERT_EQ(entry->getStatus(), item.status);
        plugin->checkRoomStatus(entry);
        EXPECT_TRUE(log.contains("LightWeightPluginContext::checkRoomStatus"));
        // Exactly one of the two signals goes out, once: a start request takes the place of the
        // status update.
        EXPECT_EQ(started.count(), item.startRequested ? 1 : 0);
        EXPECT_EQ(updated.count(), item.startRequested ? 0 : 1);
        if (item.startRequested)
            EXPECT_TRUE(log.contains("LightWeightPluginContext::checkRoomStatus:request start class"));
        // Each round ends here before the next start(). A failed ASSERT above leaves the whole
        // test, so the remaining cases are then not run.
        fresh();
    }
}

TEST_F(PluginContextTest, LightWeightCheckOfNoClassSendsNothing)
{
    LightWeightPluginContext plugin;
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_startClassReq);
    QSignalSpy updated(NotificationCenter::instance(), &NotificationCenter::signal_classStatusUpdated);
    plugin.checkRoomStatus(nullptr);
    // Counts cannot be negative, so a sum of zero means that neither signal was sent.
    EXPECT_EQ(started.count() + updated.count(), 0);
}

TEST_F(PluginContextTest, NextClassReplacesTheContext)
{
    start();
    signIn();
    enterClass({{"id", "c1"}, {"category", "1vs1"}, {"institutionId", 5}});
    // A QPointer turns null when its object is destroyed, so the later check proves that the first
    // context was deleted and not just replaced.
    QPointer<PluginContext> first = context()->getPluginContext();
    ASSERT_FALSE(first.isNull());
    // The category stays the same and only the institution changes from 5 to 0, which is enough
    // for the class to get a context that is not the light-weight one.
    enterClass({{"id", "c2"}, {"category", "1vs1"}, {"institutionId", 0}});
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(dynamic_cast<LightWeightPluginContext *>(context()->getPluginContext()), nullptr);
}

} // namespace
