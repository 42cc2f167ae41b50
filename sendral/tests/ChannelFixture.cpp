/*
 * Runs one signalling server for a test and connects recorded channels to it. startServer brings
 * the server up, makePeer ties a channel to its recording host, and enter or joinedPeer takes that
 * channel into the room and waits for the host to hear loginResponse. control and events work on
 * the server's side of the same exchange, so a test can compare what a channel reported with what
 * the server received. The server has to exist before config is called, because the address comes
 * from it.
 */
#include "ChannelFixture.h"

#include <QJsonArray>

#include <chrono>
#include <thread>

namespace sendraltest {

std::string Peer::transcript() const
{
    std::string out = userid + ":\n";
    for (const Call &c : host.calls()) {
        out += "  " + c.name;
        // An argument of 300 characters is printed whole; one of 301 is cut to its first 300 and
        // gets three dots.
        for (const std::string &a : c.args)
            out += " | " + (a.size() > 300 ? a.substr(0, 300) + "..." : a);
        out += "\n";
    }
    return out;
}

void ChannelFixture::startServer(const qortest::SignallingServer::Options &options)
{
    QString why;
    // A failed ASSERT returns from this function only. When SetUp made the call, gtest then skips
    // the test body, so no test runs on a null server.
    ASSERT_TRUE(qortest::SignallingServer::available(&why)) << why.toStdString();
    server = std::make_unique<qortest::SignallingServer>(options);
    ASSERT_TRUE(server->start()) << server->error().toStdString();
}

nlohmann::json ChannelFixture::config(const std::string &userid, const std::string &role) const
{
    return {
        {"address", server->address().toStdString()},
        {"channeltype", 1},
        {"clientType", "pc"},
        {"senderListener", kSenderListenerVersion},
        {"user", {{"userid", userid}, {"username", "name-" + userid}, {"token", "token-" + userid}, {"role", role},
                  {"avatar", ""}}},
        {"room", {{"roomid", "r9"}, {"groupId", ""}, {"groupName", ""}, {"institutionid", "i7"}, {"classmode", 1},
                  {"playmode", 0}}},
    };
}

std::unique_ptr<Peer> ChannelFixture::makePeer(const std::string &userid, sendral::ChannelImp::Clock clock)
{
    auto peer = std::make_unique<Peer>();
    peer->userid = userid;
    peer->channel = std::make_unique<sendral::ChannelImp>(std::move(clock));
    peer->channel->setListener(&peer->host);
    peer->channel->setRoomListener(&peer->host);
    return peer;
}

bool ChannelFixture::enter(Peer &peer, const nlohmann::json &configJson, int timeoutMs)
{
    // Counted before entering, so that a repeated enter waits for a new answer: with one
    // loginResponse already recorded it waits for the second.
    const size_t before = peer.host.count("loginResponse");
    peer.channel->enterRoom(configJson.dump().c_str());
    return peer.host.waitForCount("loginResponse", before + 1, timeoutMs);
}

std::unique_ptr<Peer> ChannelFixture::joinedPeer(const std::string &userid, const std::string &role)
{
    auto peer = makePeer(userid);
    // The failure is not fatal and the peer is returned all the same, so a test goes on with a
    // channel that has not joined.
    if (!enter(*peer, config(userid, role)))
        ADD_FAILURE() << userid << " did not join";
    return peer;
}

QJsonObject ChannelFixture::control(const QJsonObject &action)
{
    const QJsonObject answer = server->control(action);
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool())
        << action.value(QStringLiteral("action")).toString().toStdString() << ": "
        << answer.value(QStringLiteral("error")).toString().toStdString();
    return answer;
}

std::vector<QJsonObject> ChannelFixture::events(const QString &name, const QString &userid)
{
    std::vector<QJsonObject> out;
    const QJsonArray all = server->state().value(QStringLiteral("events")).toArray();
    for (const auto &value : all) {
        const QJsonObject e = value.toObject();
        if (e.value(QStringLiteral("event")).toString() == name
            && (userid.isEmpty() || e.value(QStringLiteral("userid")).toString() == userid))
            out.push_back(e);
    }
    return out;
}

bool ChannelFixture::waitForEvents(const QString &name, size_t n, const QString &userid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so even a timeout of 0 looks once. Each round
    // asks the server for its whole state again, hence the pause of 20 ms.
    while (events(name, userid).size() < n) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace sendraltest
