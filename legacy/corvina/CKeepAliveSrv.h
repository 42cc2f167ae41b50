#pragma once
// The UDP push conversation after login: the login packet, keep-alives every 30 s once the window
// confirmed the login, reconnection, and every complete incoming packet posted to the window as
// UM_PUSH_MESSAGE (the block becomes the window's). Threads: the client thread (run: connect,
// receive) and the keep-alive thread; the UI thread starts, stops and sends. The socket is
// connected to the server, so datagrams from elsewhere never arrive, and it is replaced and used
// under one lock.
#include "common/CThread.h"
#include "win32/Win32Types.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvina {

class CKeepAliveSrv : public tessaly::CThread
{
public:
    struct Timing
    {
        unsigned confirmWaitMs = 60000;
        unsigned keepAliveMs = 30000;
        unsigned selectMs = 100;
        unsigned keepAlivePollMs = 50;
    };

    CKeepAliveSrv() = default;
    ~CKeepAliveSrv() override;

    // The address must be dotted IPv4; only while stopped. userId goes into the give-up notice:
    // handed in here rather than read from the configuration on the client thread, which the UI
    // thread rewrites at the next login.
    bool start(const std::wstring &address, std::uint16_t port, const std::vector<std::uint8_t> &loginPacket, HWND window,
               const std::vector<std::uint8_t> &keepAlivePacket, std::uint32_t userId);
    bool stop();
    // Whether start() takes the address: dotted IPv4 as inet_addr reads it, neither 0 nor all ones.
    static bool isServerAddress(const std::wstring &address, std::uint32_t *networkOrder = nullptr);
    bool sendPacket(const std::uint8_t *bytes, int length);
    void setLoginConfirmed(bool confirmed) { m_loginConfirmed = confirmed; }
    bool loginConfirmed() const { return m_loginConfirmed; }
    static std::wstring actionName(int type);

    // For tests: shorter waits.
    void setTiming(const Timing &timing) { m_timing = timing; }

    void run() override;

private:
    bool connectServer();
    bool receiveLoop();
    void keepAliveLoop();
    void closeSocket();
    void postPacket(std::uint8_t *block, int length);

    std::atomic<bool> m_stop{true};
    std::uint32_t m_serverAddress = 0; // network order
    std::uint16_t m_serverPort = 0;
    std::mutex m_socketLock; // the socket field and every send on it
    int m_socket = -1;
    std::vector<std::uint8_t> m_loginPacket;
    std::atomic<bool> m_receiveEnabled{false};
    HWND m_window = 0;
    UINT m_messageId = 0;
    std::atomic<bool> m_loginConfirmed{false};
    std::thread m_keepAliveThread;
    std::vector<std::uint8_t> m_keepAlivePacket;
    std::uint32_t m_userId = 0;
    Timing m_timing;
};

} // namespace corvina
