#pragma once
// Uploads one file to the file server: the upload request, the server's reply with the resume
// offset (or "already complete"), then the raw bytes from there to the end, watched by the
// polling thread of its base.
#include "CxFileTransBase.h"
#include "CxTCPBase.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace tessaly {

class CxTCPFileSender : public CxTCPBase, public CxFileTransBase
{
public:
    ~CxTCPFileSender() override;

    // 1, or -1 when the connection fails.
    int connectServer(std::uint32_t address, std::uint16_t port);
    // The bytes of the request sent, or a negative value (-1 an unreadable file).
    int startSend(const std::wstring &path, const FileTransInfo &info);
    void stop();

    int onReadable(SocketEntry *entry) override;
    int onWritable(SocketEntry *entry) override;

    // The name from a path: after the last separator, its stem shortened to fit 63 bytes.
    static std::string nameFromPath(const std::wstring &path);

private:
    enum State { WaitingReply = 0, ReplyAccepted = 1, SendingData = 3, Ended = 4 };
    static constexpr int kChunk = 16384;
    static constexpr int kEmptyReadLimit = 50;

    int sendBytes(const char *bytes, int count);
    void parseReply();
    void sendData();
    void fail(const char *why);
    void finishWatching();
    std::uint64_t elapsedMs() const;

    std::recursive_mutex m_lock;
    FileTransInfo m_info;
    FILE *m_file = nullptr;
    std::uint64_t m_size = 0;
    int m_state = WaitingReply;
    char m_buffer[kChunk];
    int m_held = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_sent = 0;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastNotice;
    bool m_running = false;
    SocketEntry m_entry;
    int m_emptyReads = 0;
};

} // namespace tessaly
