#pragma once
// The launcher's configuration and login record: built-in defaults, then "Corvina.ini" beside
// the program; the gateway and push addresses are written back when they change. One per
// process, used on the UI thread only.
#include "CLauncherTexts.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corvina {

class CLauncherConfig
{
public:
    static CLauncherConfig *instance();
    // Releases and deletes the singleton (the early exits of start-up, the main window's end).
    static void destroyInstance();

    // Read and written as fields: copying accessors of the same names cannot sit beside them.
    std::unique_ptr<CLauncherTexts> texts;
    std::wstring webHost;
    std::uint16_t webPort = 80;
    std::wstring loginServer;
    std::uint16_t loginPort = 80;
    std::wstring liveHost;
    std::uint16_t liveHostPort = 0;
    std::wstring accountName;
    std::wstring passwordDigest;
    std::wstring screenName;
    std::uint32_t userId = 0;
    std::wstring liveServerAddress;
    std::uint16_t liveServerPort = 6789;
    std::wstring pushServerAddress;
    std::uint16_t pushServerPort = 9001;
    std::wstring cookie;
    // Settings of the build that the service decides: the site sent as Referer (and holding the
    // password-reset page), the statistics host of the page-view beacon and the token salt ("%u"
    // is the course id).
    std::wstring webSite;
    std::wstring webSiteBeta;
    std::wstring statisticsHost;
    std::wstring tokenSalt;

    std::wstring displayName() const { return screenName.empty() ? accountName : screenName; }
    // The text of id, empty without texts.
    std::wstring text(int id) const { return texts ? texts->text(id) : std::wstring(); }
    // An empty table (no language file) counts as none, so that windows keep their built-in
    // titles, which the single-instance search looks for too.
    bool hasTexts() const { return texts && !texts->isEmpty(); }

    static std::wstring iniPath();
    void loadIni();
    bool saveLiveServer(const std::wstring &address, std::uint16_t port);
    bool savePushServer(const std::wstring &address, std::uint16_t port);
    // Forgets the session (cookie, digest) at log-out.
    void clearSession();
    void release();

private:
    CLauncherConfig();
    bool saveServer(const char16_t *section, const std::wstring &address, std::uint16_t port);
};

} // namespace corvina
