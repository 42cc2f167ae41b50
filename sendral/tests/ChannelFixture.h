#pragma once
// A test of channels against the Node signalling peer: the peer runs for each test on ports of
// its own; peers of the test (a channel and its recording host) are made on request.
#include "ChannelImp.h"
#include "ChannelRecorder.h"
#include "SignallingServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

namespace sendraltest {

// One member of the room: the host (recorder) outlives the channel that borrows it.
struct Peer
{
    std::string userid;
    ChannelRecorder host;
    std::unique_ptr<sendral::ChannelImp> channel;

    // Sends a classroom message to everybody.
    void send(const std::string &message, const std::string &mtype = "chat")
    {
        channel->sendMessage(mtype.c_str(), message.c_str(), "", false, false);
    }
    // Every call the host got, one a line, for a failure's message.
    std::string transcript() const;
};

class ChannelFixture : public ::testing::Test
{
protected:
    void SetUp() override { startServer(qortest::SignallingServer::Options()); }
    void startServer(const qortest::SignallingServer::Options &options);

    // The login configuration of a user of room r9 (role "1" teacher, "2" student), asking for
    // the extended listener.
    nlohmann::json config(const std::string &userid, const std::string &role) const;
    // A channel with its host; not yet entered.
    std::unique_ptr<Peer> makePeer(const std::string &userid, sendral::ChannelImp::Clock clock = sendral::ChannelImp::systemClock);
    // Enters the room with the configuration and waits for the join.
    bool enter(Peer &peer, const nlohmann::json &configJson, int timeoutMs = 10000);
    std::unique_ptr<Peer> joinedPeer(const std::string &userid, const std::string &role);

    QJsonObject control(const QJsonObject &action);
    // The events the peer received, of one name and (when given) one user, in order.
    std::vector<QJsonObject> events(const QString &name, const QString &userid = QString());
    // Waits until the peer has received n events of the name (from the user).
    bool waitForEvents(const QString &name, size_t n, const QString &userid = QString(), int timeoutMs = 10000);

    std::unique_ptr<qortest::SignallingServer> server;
};

} // namespace sendraltest
