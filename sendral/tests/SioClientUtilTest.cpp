// The wrapper never lets the client's failures escape, and does nothing without a client.
#include "ChannelImp.h"
#include "ChannelRecorder.h"
#include "SioClientUtil.h"

#include <gtest/gtest.h>

using namespace sendral;
using sendraltest::ChannelRecorder;

TEST(SioClientUtil, WithoutAClientEveryOperationReturnsSilently)
{
    ChannelRecorder recorder;
    ChannelImp channel;
    channel.setListener(&recorder);
    SioClientUtil util(&channel, nullptr);
    util.SioConnect("http://127.0.0.1:1", {{"a", "b"}}, {{"X", "y"}});
    util.SioClose();
    util.SioClearListeners();
    util.SioEmitJson("e", "{}", nullptr, "/control");
    util.SioEmitJsonClosure("stream", "{}", nullptr, 1, "u", "/control");
    util.SioOn("stream", nullptr, "bad,namespace");
    util.SioOnError(nullptr, "/control");
    util.SioOffAll("/control");
    util.SioOffError("/control");
    util.SioSetClientOpenListener(nullptr);
    util.setClientCloseListener(nullptr);
    util.setClientFailListener(nullptr);
    util.setClientReconnectingListener(nullptr);
    util.setClientReconnectListener(nullptr);
    util.setSocketOpenListener(nullptr);
    util.setSocketCloseListener(nullptr);
    util.SioSetReconnectAttempts(2);
    util.SioSetReconnectDelay(3000);
    util.SioSetTls(true);
    EXPECT_TRUE(recorder.calls("log").empty());
}

TEST(SioClientUtil, AThrowingBindingIsLoggedWithTheEventName)
{
    ChannelRecorder recorder;
    ChannelImp channel;
    channel.setListener(&recorder);
    SioClientUtil util(&channel, std::make_unique<sio::Client>());
    util.SioOn("stream", nullptr, "bad,namespace");
    util.SioOffAll("bad,namespace");
    util.SioEmitJson("e", "{}", nullptr, "bad,namespace");
    const auto logs = recorder.calls("log");
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].arg(0), "e");
    EXPECT_EQ(logs[0].arg(1), "cpp-SioOn-catch-exception-stream");
    EXPECT_EQ(logs[1].arg(1), "cpp-SioOffAll-catch-exception");
    EXPECT_EQ(logs[2].arg(1), "cpp-SioEmitJson-catch-exception");
}
