// The whiteboard room host over the real whiteboard library and the whiteboard test server.
#include "tests/ContextFixture.h"

#include "WhiteboardServer.h"
#include "TestSupport.h"
#include "virovovu/VirovovuRoom.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Gives each test a running whiteboard server on this machine and a signed-in teacher whose id is
// 1001.
class VirovovuRoomTest : public contexttest::ContextFixture
{
protected:
    qortest::WhiteboardServer server;

    void SetUp() override
    {
        ContextFixture::SetUp();
        // The server has to be up before its port can be read, and both settings are stored before
        // a test body creates a room, so initialize and EnterRoom run with them in place.
        ASSERT_TRUE(server.start());
        start(R"({"appId":"app1","streamService":"rtc"})");
        context()->setConfigValue("virovovuServerUrl", "127.0.0.1");
        context()->setConfigValue("virovovuport", QString::number(server.port()));
        signIn("teacher", "1001");
    }
};

} // namespace

TEST_F(VirovovuRoomTest, WhiteboardNumbersAndPortsFollowTheirFallbacks)
{
    EXPECT_EQ(VirovovuRoom::translateId("1001"), 1001);
    // The twelve-digit id comes back as its last nine digits; the whole number would not fit a
    // 32-bit int, while 456789012 does.
    EXPECT_EQ(VirovovuRoom::translateId("123456789012"), 456789012);
    EXPECT_EQ(VirovovuRoom::translateId("t1"), 0);
    EXPECT_EQ(VirovovuRoom::portFromSetting("9400"), 9400);
    // Empty, zero, non-numeric, negative and too large values all end at port 9311; 70000 is above
    // 65535, the highest port number.
    for (const char *setting : {"", "0", "abc", "-5", "70000"})
        EXPECT_EQ(VirovovuRoom::portFromSetting(setting), 9311) << setting;
}

TEST_F(VirovovuRoomTest, EntersAndLeavesTheClassRoomOnTheServer)
{
    VirovovuRoom room;
    ASSERT_TRUE(room.initialize());
    EXPECT_TRUE(room.initialize()); // once only
    QSignalSpy entered(&room, &VirovovuRoom::EnterRoomResult);
    room.EnterRoom(1, "c1", "1001", 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
    EXPECT_EQ(entered[0][0].toInt(), 0);
    EXPECT_TRUE(room.isEntered());
    EXPECT_TRUE(room.isTeacher());
    EXPECT_EQ(server.members("c1"), QList<int>{1001});
    room.LeaveRoom();
    EXPECT_FALSE(room.isEntered());
    EXPECT_TRUE(room.roomId().isEmpty());
    // The room's own state is cleared by the time LeaveRoom returns, but the server's member list
    // is polled because the departure may reach it later.
    EXPECT_TRUE(qortest::waitUntil([&] { return server.members("c1").isEmpty(); }, 10000));
}

TEST_F(VirovovuRoomTest, NoRoomIsMadeWithoutAnIdOrBeforeTheLibraryIsLoaded)
{
    VirovovuRoom room;
    room.EnterRoom(1, "c1", "1001", 1);
    EXPECT_FALSE(room.hasRoom());
    // With the library now loaded, the empty room id is the one remaining reason for EnterRoom to
    // make no room.
    ASSERT_TRUE(room.initialize());
    room.EnterRoom(1, QString(), "1001", 1);
    EXPECT_FALSE(room.hasRoom());
    // The pause has nothing to act on and is harmless.
    room.setSyncPaused(true);
    EXPECT_FALSE(room.isSyncEnabled());
}
