#include "CGlobalContext.h"

#include "common/CLogger.h"
#include "common/Utilities.h"

#include "win/WinUser.h"
#include "win32/registry/ProfileString.h"

#include <QDir>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cstring>
#include <cwchar>

namespace tessaly {

namespace {

CGlobalContext *theContext = nullptr;

const wchar_t kMissingIni[] = L"Error : Load INI file failed. the file did not existed.";

std::u16string u16(const CString &text)
{
    return text.toQString().toStdU16String();
}

bool fileExists(const CString &path)
{
    return QFileInfo(path.toQString()).isFile();
}

// The value of a key in the user's copy, else in the program's file; empty when absent in both.
// 512 characters at most, as the profile-string reader was given.
CString readSetting(const wchar_t *section, const wchar_t *key)
{
    for (const CString &file : {CGlobalContext::userIniPath(), CGlobalContext::programIniPath()}) {
        char16_t buffer[512] = {};
        const std::u16string s = u16(CString(section));
        const std::u16string k = u16(CString(key));
        const std::u16string f = u16(file);
        const DWORD n = win32::GetPrivateProfileStringW(s.c_str(), k.c_str(), u"", buffer, 512, f.c_str());
        if (n)
            return CString(QString::fromUtf16(buffer, int(n)));
    }
    return CString();
}

bool sectionExists(const wchar_t *section)
{
    for (const CString &file : {CGlobalContext::userIniPath(), CGlobalContext::programIniPath()}) {
        char16_t buffer[512] = {};
        const std::u16string s = u16(CString(section));
        const std::u16string f = u16(file);
        if (win32::GetPrivateProfileStringW(s.c_str(), nullptr, u"", buffer, 512, f.c_str()))
            return true;
    }
    return false;
}

// A present value read as an integer (0 when it is no number); absent leaves `value`.
template<typename T>
void readNumber(const wchar_t *section, const wchar_t *key, T &value)
{
    const CString text = readSetting(section, key);
    if (!text.IsEmpty())
        value = T(std::wcstol(text.GetString(), nullptr, 10));
}

void readServer(const wchar_t *section, std::uint8_t kind, ServerEntry &entry)
{
    if (!sectionExists(section))
        return;
    long id = 0;
    long port = 0;
    readNumber(section, L"id", id);
    readNumber(section, L"port", port);
    const CString ip = readSetting(section, L"ip");
    if (id <= 0 || ip.IsEmpty() || port <= 0)
        return;
    entry.serverId = std::uint16_t(id);
    entry.kind = kind;
    entry.address = ::inet_addr(ip.toQString().toLatin1().constData());
    entry.port = std::uint16_t(port);
}

void readVideo(const wchar_t *section, VideoEncodeSettings &settings, std::uint32_t bitrate, std::uint32_t resolution,
               bool withFrameRate)
{
    if (!sectionExists(section)) {
        settings.bitrate = bitrate;
        settings.resolution = resolution;
        if (withFrameRate)
            settings.fps = 15;
        return;
    }
    readNumber(section, L"bitrate", settings.bitrate);
    readNumber(section, L"resolution", settings.resolution);
    if (withFrameRate)
        readNumber(section, L"frameRate", settings.fps);
}

} // namespace

CGlobalContext *CGlobalContext::instance()
{
    if (!theContext)
        theContext = new CGlobalContext;
    return theContext;
}

void CGlobalContext::destroyInstance()
{
    delete theContext;
    theContext = nullptr;
}

CGlobalContext::CGlobalContext()
    : m_language(new CLanguageTable(1)),
      m_webHost(L"www.rodaduri.com"),
      m_liveHost(L"live.rodaduri.com"),
      m_loginHost(L"passport.rodaduri.com"),
      m_liveServerHost(L"liveserver.rodaduri.com")
{
    m_servers[0].kind = 1;
    m_servers[2].kind = 3;
    m_servers[4].kind = 4;
    // The context's own room defaults, not the record's.
    m_room.roomId = 41786;
    m_room.maxAudience = 4000;
    m_room.maxAttendance = 4000;
    m_room.quality = 2;
    m_room.roomName = L"Welcome to The Best Live Broadcasting in The World --- Mirovan Inc.";
    m_room.duration = L"600";
    m_room.teacher = L"Mirovan, Inc.";
    m_user.flags = 1;
    loadIni();
    loadEmotions(CString(getModuleDir().c_str()) + L"Skin/Emotion");
}

CGlobalContext::~CGlobalContext()
{
    // Poll windows still open are closed with the context.
    for (HWND window : {m_pollWnd, m_pollResultWnd}) {
        if (window && IsWindow(window))
            PostMessage(window, WM_CLOSE, 0, 0);
    }
}

CString CGlobalContext::programIniPath()
{
    return CString(getModuleDir().c_str()) + L"Tessaly.ini";
}

CString CGlobalContext::userIniPath()
{
    return CString(getAppDataDir().c_str()) + L"Tessaly.ini";
}

void CGlobalContext::loadIni()
{
    if (!fileExists(programIniPath()) && !fileExists(userIniPath())) {
        CLogger::instance().write(kMissingIni);
        return;
    }
    auto readText = [](const wchar_t *section, const wchar_t *key, CString &value) {
        const CString text = readSetting(section, key);
        if (!text.IsEmpty())
            value = text;
    };
    readText(L"host", L"host", m_webHost);
    readNumber(L"host", L"port", m_webPort);
    readText(L"host", L"LiveHost", m_liveHost);
    readNumber(L"host", L"LiveHostPort", m_livePort);
    readText(L"host", L"loginServer", m_loginHost);
    readNumber(L"host", L"loginPort", m_loginPort);
    readText(L"liveserver", L"ip", m_liveServerHost);
    readNumber(L"liveserver", L"port", m_liveServerPort);
    int language = 0;
    readNumber(L"language", L"type", language);
    if (language > 0)
        m_language->setLanguage(unsigned(language));
    readServer(L"RegServer", 1, m_servers[0]);
    readServer(L"FileServer", 3, m_servers[2]);
    readServer(L"GateServer", 4, m_servers[4]);
    readVideo(L"video", m_video, 550, 108, true);
    readVideo(L"publicmodevideo", m_publicModeVideo, 550, 108, true);
    readVideo(L"sharescreen", m_screenShare, 1600, 112, false);
    m_video.adjustResolution = 0;
    m_publicModeVideo.adjustResolution = 0;
    m_screenShare.adjustResolution = 0;
    m_appStatisticsHost = readSetting(L"statistics", L"appHost");
    m_pageStatisticsHost = readSetting(L"statistics", L"pageHost");
    const CString appId = readSetting(L"trtc", L"appId");
    if (!appId.IsEmpty())
        m_trtcAppId = std::uint32_t(std::wcstoul(appId.GetString(), nullptr, 10));
    readText(L"trtc", L"playHost", m_playHost);
    if (!readSetting(L"customized", L"publicAssistant").IsEmpty()) {
        m_publicAssistant = true;
        m_user.role = 5;
    }
}

bool CGlobalContext::saveLiveServer(const CString &host, int port)
{
    if (!fileExists(programIniPath()) && !fileExists(userIniPath())) {
        CLogger::instance().write(kMissingIni);
        return false;
    }
    // The user's copy, not the program's: the installation folder is not the user's to write, and
    // the user's copy wins when the settings are read again.
    const std::u16string file = u16(userIniPath());
    CString portText;
    portText.Format(L"%d", port);
    if (!win32::WritePrivateProfileStringW(u"liveserver", u"ip", u16(host).c_str(), file.c_str())
        || !win32::WritePrivateProfileStringW(u"liveserver", u"port", u16(portText).c_str(), file.c_str()))
        return false;
    m_liveServerHost = host;
    m_liveServerPort = std::uint16_t(port);
    return true;
}

void CGlobalContext::loadEmotions(const CString &folder)
{
    const QDir dir(folder.toQString());
    const QFileInfoList files = dir.exists() ? dir.entryInfoList({"*.png"}, QDir::Files, QDir::Name) : QFileInfoList();
    if (files.isEmpty()) {
        CLogger::instance().logf(L"Error : Load Emotion Failed. The Path is wrong. Path = %s",
                                 (folder + L"/*.png").GetString());
        return;
    }
    m_emotions.clear();
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        const int dot = name.indexOf('.');
        if (dot < 0)
            continue;
        CString key;
        key.Format(L"[/%s]", name.left(dot).toStdWString().c_str());
        m_emotions.emplace(key.str(), CString(file.absoluteFilePath()));
    }
}

CString CGlobalContext::serverAddressText() const
{
    if (!m_servers[4].isSet())
        return m_liveServerHost;
    in_addr address{};
    address.s_addr = m_servers[4].address;
    return CString(::inet_ntoa(address));
}

std::uint16_t CGlobalContext::gatewayPort() const
{
    return m_servers[4].isSet() ? m_servers[4].port : m_liveServerPort;
}

void CGlobalContext::setAssignedRegServer(const ServerEntry &entry)
{
    m_servers[1] = entry;
    m_user.serverId = entry.serverId;
}

void CGlobalContext::setRoomState(std::uint32_t state)
{
    if (state <= 5)
        m_room.roomState = state;
}

void CGlobalContext::setUserFlag(std::uint8_t bits, bool on)
{
    if (!bits)
        return;
    m_user.flags = on ? std::uint8_t(m_user.flags | bits) : std::uint8_t(m_user.flags & ~bits);
}

void CGlobalContext::setUserFlags(std::uint8_t flags)
{
    if (flags)
        m_user.flags = flags;
}

CString CGlobalContext::loginCookieValue() const
{
    const int at = m_cookieString.Find(L"LRTQUSS=");
    if (at < 0)
        return CString();
    const int start = at + 8;
    const int end = m_cookieString.Find(L';', start);
    return end < 0 ? m_cookieString.Mid(start) : m_cookieString.Mid(start, end - start);
}

CString CGlobalContext::lookupText(const CString &key) const
{
    const auto found = m_emotions.find(key.str());
    return found == m_emotions.end() ? CString() : found->second;
}

bool CGlobalContext::emotionPaths(std::vector<CString> &paths, const CString &key) const
{
    paths.clear();
    // Keys come from file names, which the platform matches without regard to case: "Flower.png"
    // is the flower too.
    for (const auto &entry : m_emotions) {
        if (key.IsEmpty() || key.CompareNoCase(entry.first.c_str()) != 0)
            paths.push_back(entry.second);
    }
    return !paths.empty();
}

void CGlobalContext::setPollInfo(const std::uint8_t id[12])
{
    std::memcpy(m_pollId, id, sizeof m_pollId);
}

void CGlobalContext::resetPollAnswers()
{
    for (PollMember &member : m_pollMembers)
        member.answered = 0;
}

void CGlobalContext::markPollAnswered(std::uint32_t userId)
{
    for (PollMember &member : m_pollMembers) {
        if (member.userId == userId)
            member.answered = 1;
    }
}

void CGlobalContext::setSigninInfo(const std::uint8_t id[9])
{
    std::memcpy(m_signinId, id, sizeof m_signinId);
}

int CGlobalContext::resetSigninReplies()
{
    for (PollMember &member : m_signinMembers)
        member.answered = 0;
    return int(m_signinMembers.size());
}

void CGlobalContext::markSigninReplied(std::uint32_t userId)
{
    for (PollMember &member : m_signinMembers) {
        if (member.userId == userId && !member.answered)
            member.answered = 1;
    }
}

} // namespace tessaly
