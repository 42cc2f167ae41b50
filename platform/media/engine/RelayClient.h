#pragma once
// The engine's link to the loopback media relay (testing/media-relay): announces and withdraws
// this process's streams, sends their frames, and receives the frames of streams it subscribed.
// Line headers followed by raw I420 bytes:
//   "PUB <key>", "UNPUB <key>", "SUB <key>", "FRAME <key> <width> <height> <fps> <level> <bytes>",
//   "SIDE <key> <bytes>" (side data of the stream, raw bytes),
//   "AUDIO <key> <rate> <channels> <bytes>" (the stream's sound: 16-bit little-endian PCM),
//   "MEMBER <room> <user> <streams>" and "UNMEMBER <room> <user>" (media room members).
// A link that breaks or goes dead (nothing sent acknowledged for a few seconds) is made again,
// once a second, until disconnect(); the members, streams and subscriptions are told again.
#include "media/engine/FramePattern.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace mediaengine {

class RelayClient
{
public:
    RelayClient() = default;
    ~RelayClient();
    RelayClient(const RelayClient &) = delete;
    RelayClient &operator=(const RelayClient &) = delete;

    // Connects now; false when the relay cannot be reached (nothing is kept then).
    bool connect(const std::string &host, int port);
    void disconnect();
    bool isConnected() const { return m_socket.load() >= 0; }

    void announce(const std::string &key);
    void withdraw(const std::string &key);
    void subscribe(const std::string &key);
    // level -1: the stream carries no audio.
    void sendFrame(const std::string &key, const FramePtr &frame, int fps, int level);
    // 16-bit mono samples at 48 kHz.
    void sendAudio(const std::string &key, const std::vector<std::int16_t> &samples);
    void sendSideData(const std::string &key, const std::vector<std::uint8_t> &data);
    void announceMember(const std::string &room, const std::string &userId, unsigned streams);
    void withdrawMember(const std::string &room, const std::string &userId);

    // Called on the relay's reader thread.
    std::function<void(const std::string &key, const FramePtr &frame, int fps, int level)> onStream;
    std::function<void(const std::string &key)> onStreamGone;
    std::function<void(const std::string &key, const std::vector<std::uint8_t> &data)> onSideData;
    // 16-bit mono samples at 48 kHz; other formats are skipped.
    std::function<void(const std::string &key, std::vector<std::int16_t> samples)> onAudio;
    // present false: the member left (or its process went away).
    std::function<void(const std::string &room, const std::string &userId, unsigned streams, bool present)> onMember;

private:
    void sendLine(const std::string &line, const std::vector<std::uint8_t> *payload = nullptr);
    // A line and payload of stream key, dropped once the key is withdrawn until it is announced again.
    void sendStreamLine(const std::string &key, const std::string &line, const std::vector<std::uint8_t> &payload);
    // Under m_writeMutex.
    void writeLocked(const std::string &line, const std::vector<std::uint8_t> *payload);
    void readLoop(int socket);
    // The reader thread: reads the link, and makes it again when it ends while still wanted.
    void run(int socket);
    // A connected socket with the dead-link limit, or -1 within about two seconds.
    int open() const;
    // Tells the relay this process's members, streams and subscriptions.
    void tellState();

    std::atomic<int> m_socket{-1};
    std::atomic<bool> m_wanted{false};
    std::string m_host;
    int m_port = 0;
    std::mutex m_writeMutex;
    // Taken inside m_writeMutex where both are held, never around it.
    std::mutex m_stateMutex;
    std::set<std::string> m_subscribed;
    std::set<std::string> m_announced;
    // Withdrawn and not announced since: nothing more of them goes out.
    std::set<std::string> m_withdrawn;
    std::map<std::pair<std::string, std::string>, unsigned> m_members;
    std::thread m_reader;
};

} // namespace mediaengine
