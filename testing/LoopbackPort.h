#pragma once
// A loopback port that nothing listens on, picked at run time: a connection to it is refused at
// once, and no name is looked up. The port lies below the system's range for ports picked by a
// listen on port 0, so the servers that tests running beside it start never take it while it is
// in use, however long a test keeps connecting to it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace qortest {

// 0 when no such port could be had (a connection to port 0 fails too). Each call in a process
// gives another port.
inline std::uint16_t closedPort()
{
    // The lowest port a listen on port 0 can be given.
    static const int firstPicked = [] {
        int low = 32768;
        if (std::FILE *f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
            if (std::fscanf(f, "%d", &low) != 1)
                low = 32768;
            std::fclose(f);
        }
        return low;
    }();
    static std::atomic<int> next{firstPicked - 1};
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    std::uint16_t port = 0;
    // A port that binds is one nothing listens on; one that does not is another program's.
    for (int candidate = next--; candidate > 1024 && port == 0; candidate = next--) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(candidate));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            port = std::uint16_t(candidate);
    }
    ::close(fd);
    return port;
}

} // namespace qortest
