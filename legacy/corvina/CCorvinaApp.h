#pragma once
// The launcher's application object: one copy per user, the version check against the gateway
// with the hand-over to the updater, then the login window and the main window's message loop.
#include "mfc/WinApp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvina {

class CCorvinaApp : public CWinApp
{
public:
    CCorvinaApp();
    BOOL InitInstance() override;

    bool checkSingleInstance();
    bool startUpdater();
    bool checkVersion(std::wstring &installerUrl);
    int getLiveServer(std::wstring &address, std::uint16_t &port);
    enum class Transport { Udp, Tcp };
    // Sends the first 49 bytes and receives the reply into the buffer (length: capacity in,
    // bytes received out).
    static bool exchangeWithGateway(std::vector<std::uint8_t> &buffer, int &length, std::uint32_t address,
                                    std::uint16_t port, Transport transport);
    bool runUpdater(const std::wstring &arguments);

    // The 49-byte version request for a version text; empty when the text is no version.
    static std::vector<std::uint8_t> versionRequest(const std::wstring &version);
    // The installer URL of a reply: false for another type, a current version, or a text length
    // that runs past the bytes received.
    static bool readVersionReply(const std::uint8_t *reply, int length, std::wstring &installerUrl);
};

} // namespace corvina
