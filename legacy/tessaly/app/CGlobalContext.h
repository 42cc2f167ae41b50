#pragma once
// The one process-wide context of the client: servers and ports, the settings file, the start-up
// command line with the room and own user it describes, cookies, options, encoder settings,
// emoticons, UI texts, the running poll and sign-in, and the main window that receives every
// posted result. Made on first use on the UI thread during start-up; it has no lock.
#include "CLanguageTable.h"
#include "ContextRecords.h"

#include "mfc/CString.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace tessaly {

class CGlobalContext
{
public:
    static CGlobalContext *instance();
    static void destroyInstance();

    HWND mainWindow() const { return m_mainWindow; }
    void setMainWindow(HWND window) { m_mainWindow = window; }
    CLanguageTable &languageTable() { return *m_language; }

    // Settings: "Tessaly.ini" beside the program, then the user's own copy in the data folder,
    // whose values win. saveLiveServer writes the user's copy.
    static CString programIniPath();
    static CString userIniPath();
    void loadIni();
    bool saveLiveServer(const CString &host, int port);
    void loadEmotions(const CString &folder);

    const CString &webHost() const { return m_webHost; }
    std::uint16_t webPort() const { return m_webPort; }
    const CString &liveHost() const { return m_liveHost; }
    std::uint16_t liveHostPort() const { return m_livePort; }
    const CString &passportHost() const { return m_loginHost; }
    std::uint16_t passportPort() const { return m_loginPort; }
    // The statistics hosts (settings "statistics" "appHost" and "pageHost"); the web host when unset.
    CString appStatisticsHost() const { return m_appStatisticsHost.IsEmpty() ? m_webHost : m_appStatisticsHost; }
    CString pageStatisticsHost() const { return m_pageStatisticsHost.IsEmpty() ? m_webHost : m_pageStatisticsHost; }
    const CString &liveServerHost() const { return m_liveServerHost; }
    std::uint16_t liveServerPort() const { return m_liveServerPort; }

    const ServerEntry &regServer() const { return m_servers[0].isSet() ? m_servers[0] : m_servers[1]; }
    const ServerEntry &fileServer() const { return m_servers[2].isSet() ? m_servers[2] : m_servers[3]; }
    const ServerEntry &gateServer() const { return m_servers[4]; }
    const ServerEntry &serverEntry(int index) const { return m_servers[index]; }
    CString serverAddressText() const;
    std::uint16_t gatewayPort() const;
    void setAssignedRegServer(const ServerEntry &entry);
    void setAssignedFileServer(const ServerEntry &entry) { m_servers[3] = entry; }

    const RoomInfo &roomInfo() const { return m_room; }
    RoomInfo &roomInfo() { return m_room; }
    std::uint32_t roomId() const { return m_room.roomId; }
    std::uint32_t proxyId() const { return m_room.proxyId; }
    std::uint16_t roomType() const { return m_room.roomType; }
    std::uint16_t startNum() const { return m_room.startNum; }
    std::uint32_t roomState() const { return m_room.roomState; }
    // Values above 5 are ignored.
    void setRoomState(std::uint32_t state);
    std::uint32_t actFlags() const { return m_room.actFlags; }
    void setActFlags(std::uint32_t flags) { m_room.actFlags = flags; }

    const UserInfo &userInfo() const { return m_user; }
    UserInfo &userInfo() { return m_user; }
    std::uint32_t userId() const { return m_user.userId; }
    const CString &userName() const { return m_user.userName; }
    const CString &screenName() const { return m_user.screenName; }
    int userRole() const { return m_user.role; }
    void setUserRole(int role) { m_user.role = std::uint8_t(role); }
    std::uint8_t userFlags() const { return m_user.flags; }
    void setUserFlag(std::uint8_t bits, bool on);
    void setUserFlags(std::uint8_t flags);
    bool isFlagBit7Set() const { return m_user.flags & 0x80; }

    void setCommandLine(const CString &commandLine) { m_commandLine = commandLine; }
    const CString &commandLine() const { return m_commandLine; }
    // 0 parsed, 1 empty, 2 no "Rodaduri://", 3 an unknown or repeated item or an unknown role.
    int parseCommandLine();
    // 0 parsed, 1 empty, 2 no "Tessaly_Adm://", 3 a required key is missing.
    int parseAdminCommandLine();
    bool isKnownKey(const CString &item);
    static bool queryValue(const CString &text, const CString &key, CString &value);
    const CString &loginCookie() const { return m_loginCookie; }
    void setCookieString(const CString &cookies) { m_cookieString = cookies; }
    const CString &cookieString() const { return m_cookieString; }
    // The text after "LRTQUSS=" in the cookie string, up to ";" or the end.
    CString loginCookieValue() const;
    bool upperCookieSeen() const { return m_upperCookieSeen; }
    bool publicAssistantMode() const { return m_publicAssistant; }

    OptionInfo options() const { return m_options; }
    void setOptions(const OptionInfo &options) { m_options = options; }
    const CString &cameraId() const { return m_options.camera_id; }
    const CString &micId() const { return m_options.mic_id; }
    const CString &speakerId() const { return m_options.speaker_id; }
    void setCameraId(const CString &id) { m_options.camera_id = id; }
    const VideoEncodeSettings &videoSettings() const { return m_video; }
    const VideoEncodeSettings &publicModeVideoSettings() const { return m_publicModeVideo; }
    const VideoEncodeSettings &screenShareSettings() const { return m_screenShare; }
    // The TRTC application id of the deployment: a key built into the program, so a setting
    // ("trtc", "appId") with the service's registered id as its default; enterRoom and the live
    // stream ids use the same value.
    std::uint32_t trtcAppId() const { return m_trtcAppId; }
    // The live CDN host the publish-mode viewers play the presenter's FLV stream from ("trtc" "playHost").
    const CString &playHost() const { return m_playHost; }
    // Whether the student monitor is shown (the main windows record it; the tiles' overlays follow).
    bool isMonitorShown() const { return m_monitorShown; }
    void setMonitorShown(bool shown) { m_monitorShown = shown; }
    void setVideoFlag(bool on) { m_videoFlag = on; }
    bool videoFlag() const { return m_videoFlag; }

    // Empty when the key has no emoticon.
    CString lookupText(const CString &key) const;
    // Every emoticon's path except the one of `key`, ignoring case (all for an empty key), in
    // place of what `paths` held; false when none.
    bool emotionPaths(std::vector<CString> &paths, const CString &key = CString()) const;

    // The running poll and sign-in.
    void setPollInfo(const std::uint8_t id[12]);
    const std::uint8_t *pollInfo() const { return m_pollId; }
    void setPollSponsor(std::uint32_t user) { m_pollSponsor = user; }
    std::uint32_t pollSponsor() const { return m_pollSponsor; }
    void setPollState(std::uint32_t state) { m_pollState = state; }
    std::uint32_t pollState() const { return m_pollState; }
    void setPollCount(std::uint32_t count) { m_pollCount = count; }
    std::uint32_t pollCount() const { return m_pollCount; }
    void setPollWnd(HWND window) { m_pollWnd = window; }
    HWND pollWnd() const { return m_pollWnd; }
    void setPollResultWnd(HWND window) { m_pollResultWnd = window; }
    HWND pollResultWnd() const { return m_pollResultWnd; }
    void addPollMember(const PollMember &member) { m_pollMembers.push_back(member); }
    void clearPollMembers() { m_pollMembers.clear(); }
    std::list<PollMember> &pollMembers() { return m_pollMembers; }
    void resetPollAnswers();
    void markPollAnswered(std::uint32_t userId);
    void setSigninInfo(const std::uint8_t id[9]);
    const std::uint8_t *signinInfo() const { return m_signinId; }
    void setSigninSponsor(std::uint32_t user) { m_signinSponsor = user; }
    std::uint32_t signinSponsor() const { return m_signinSponsor; }
    void setSigninWnd(HWND window) { m_signinWnd = window; }
    HWND signinWnd() const { return m_signinWnd; }
    void setReplySigninWnd(HWND window) { m_replySigninWnd = window; }
    HWND replySigninWnd() const { return m_replySigninWnd; }
    void addSigninMember(const PollMember &member) { m_signinMembers.push_back(member); }
    void clearSigninMembers() { m_signinMembers.clear(); }
    std::list<PollMember> &signinMembers() { return m_signinMembers; }
    int resetSigninReplies();
    void markSigninReplied(std::uint32_t userId);
    void setSigninCount(std::uint32_t count) { m_signinCount = count; }
    std::uint32_t signinCount() const { return m_signinCount; }
    void setSigninCount2(std::uint32_t count) { m_signinCount2 = count; }
    std::uint32_t signinCount2() const { return m_signinCount2; }

    ~CGlobalContext();

private:
    CGlobalContext();
    CGlobalContext(const CGlobalContext &) = delete;
    CGlobalContext &operator=(const CGlobalContext &) = delete;

    bool applyItem(const CString &item);

    HWND m_mainWindow = 0;
    std::unique_ptr<CLanguageTable> m_language;
    CString m_webHost;
    std::uint16_t m_webPort = 80;
    CString m_liveHost;
    std::uint16_t m_livePort = 80;
    CString m_loginHost;
    std::uint16_t m_loginPort = 80;
    CString m_appStatisticsHost;
    CString m_pageStatisticsHost;
    CString m_liveServerHost;
    std::uint16_t m_liveServerPort = 6789;
    ServerEntry m_servers[5];
    RoomInfo m_room;
    UserInfo m_user;
    CString m_commandLine;
    CString m_cookieString;
    CString m_loginCookie;
    OptionInfo m_options;
    std::map<std::wstring, CString> m_emotions;
    bool m_upperCookieSeen = false;
    std::uint8_t m_pollId[12] = {};
    std::uint32_t m_pollSponsor = 0;
    HWND m_pollResultWnd = 0;
    HWND m_pollWnd = 0;
    std::uint32_t m_pollState = 3;
    std::uint32_t m_pollCount = 0;
    std::list<PollMember> m_pollMembers;
    HWND m_replySigninWnd = 0;
    HWND m_signinWnd = 0;
    std::uint8_t m_signinId[9] = {};
    std::uint32_t m_signinSponsor = 0;
    std::list<PollMember> m_signinMembers;
    std::uint32_t m_signinCount = 0;
    std::uint32_t m_signinCount2 = 0;
    VideoEncodeSettings m_video;
    VideoEncodeSettings m_publicModeVideo;
    VideoEncodeSettings m_screenShare;
    bool m_videoFlag = false;
    bool m_monitorShown = false;
    bool m_publicAssistant = false;
    std::uint32_t m_trtcAppId = 1400732961;
    CString m_playHost = L"liveplay.rodaduri.com";
};

} // namespace tessaly
