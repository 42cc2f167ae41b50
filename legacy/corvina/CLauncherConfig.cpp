/*
 * Fills one process-wide settings object in layers: compiled defaults first, then whatever the INI
 * file gives a non-empty value for. The constructor runs the whole sequence, so the first caller
 * of instance() already gets the merged settings. Two save methods go the other way, writing an
 * address and port to the file and then updating the fields. Teardown clears the object and drops
 * the pointer, after which instance() would build a fresh one from defaults and file.
 */
#include "CLauncherConfig.h"

#include "LauncherUtils.h"

#include "common/CLogger.h"
#include "http/CHttpRequest.h"
#include "win32/registry/ProfileString.h"

#include <QFile>
#include <QString>

#ifndef CORVINA_DEFAULT_WEB_HOST
// A build may define its own value for this and the macros below; it has to be a string literal,
// because the constructor passes it to QStringLiteral.
#define CORVINA_DEFAULT_WEB_HOST "www.rodaduri.com"
#endif
#ifndef CORVINA_DEFAULT_LOGIN_HOST
#define CORVINA_DEFAULT_LOGIN_HOST "passport.rodaduri.com"
#endif
#ifndef CORVINA_DEFAULT_GATEWAY_HOST
#define CORVINA_DEFAULT_GATEWAY_HOST "gate.rodaduri.com"
#endif
#ifndef CORVINA_DEFAULT_PUSH_ADDRESS
#define CORVINA_DEFAULT_PUSH_ADDRESS "203.0.113.10"
#endif
#ifndef CORVINA_DEFAULT_TOKEN_SALT
#define CORVINA_DEFAULT_TOKEN_SALT "%uRodaduriLiv_"
#endif

namespace corvina {

namespace {

// Returns a reference to the pointer itself, so that instance() and destroyInstance() can assign
// through it.
CLauncherConfig *&singleton()
{
    static CLauncherConfig *config = nullptr;
    return config;
}

// The profile functions take UTF-16, while wchar_t is wider on some platforms; QString does the
// conversion.
std::u16string u16(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdU16String();
}

// The default is an empty string, so a missing key and an empty value look the same to the
// callers. The buffer holds 255 characters plus the terminator.
std::wstring readKey(const std::u16string &file, const char16_t *section, const char16_t *key)
{
    char16_t buffer[256] = {};
    win32::GetPrivateProfileStringW(section, key, u"", buffer, 256, file.c_str());
    return QString::fromUtf16(buffer).toStdWString();
}

void readText(const std::u16string &file, const char16_t *section, const char16_t *key, std::wstring &field)
{
    const std::wstring value = readKey(file, section, key);
    if (!value.empty())
        field = value;
}

void readPort(const std::u16string &file, const char16_t *section, const char16_t *key, std::uint16_t &field)
{
    // Parsing stops at the first character that is no digit: "8080x" gives 8080, and text without
    // a leading number gives 0. An empty value leaves the port as it was.
    const std::wstring value = readKey(file, section, key);
    if (!value.empty())
        field = std::uint16_t(std::wcstol(value.c_str(), nullptr, 10));
}

} // namespace

CLauncherConfig *CLauncherConfig::instance()
{
    // The pointer is set only once the constructor has returned, so code run by the constructor
    // must not call instance(): it would start constructing another object.
    if (!singleton())
        singleton() = new CLauncherConfig;
    return singleton();
}

void CLauncherConfig::destroyInstance()
{
    if (!singleton())
        return;
    singleton()->release();
    delete singleton();
    singleton() = nullptr;
}

CLauncherConfig::CLauncherConfig()
    : texts(std::make_unique<CLauncherTexts>(1)),
      webHost(QStringLiteral(CORVINA_DEFAULT_WEB_HOST).toStdWString()),
      loginServer(QStringLiteral(CORVINA_DEFAULT_LOGIN_HOST).toStdWString()),
      liveServerAddress(QStringLiteral(CORVINA_DEFAULT_GATEWAY_HOST).toStdWString()),
      pushServerAddress(QStringLiteral(CORVINA_DEFAULT_PUSH_ADDRESS).toStdWString()),
      webSite(QStringLiteral(CORVINA_DEFAULT_WEB_HOST).toStdWString()),
      webSiteBeta(L"beta.rodaduri.com"),
      statisticsHost(L"stat.rodaduri.com"),
      tokenSalt(QStringLiteral(CORVINA_DEFAULT_TOKEN_SALT).toStdWString())
{
    // Loaded before the INI file is read, so language 1 is in place when the file is missing or
    // names no other language.
    texts->load();
    loadIni();
    // Every request of the launcher, the version check at start-up included, names the web sites
    // of these settings; its agent is the client's own, "Tessaly(mirovanapp)".
    tessaly::CHttpRequest::setWebSiteHosts(CString(webSite), CString(webSiteBeta));
}

std::wstring CLauncherConfig::iniPath()
{
    // The name is appended directly, so moduleFolder() has to end with a separator.
    return moduleFolder() + L"Corvina.ini";
}

void CLauncherConfig::loadIni()
{
    const std::wstring path = iniPath();
    if (!QFile::exists(QString::fromStdWString(path))) {
        tessaly::CLogger::instance().logf(L"Error : Load INI file failed. the file did not existed.");
        return;
    }
    const std::u16string file = u16(path);
    readText(file, u"host", u"host", webHost);
    readPort(file, u"host", u"port", webPort);
    readText(file, u"host", u"loginServer", loginServer);
    readPort(file, u"host", u"loginPort", loginPort);
    readText(file, u"host", u"LiveHost", liveHost);
    readPort(file, u"host", u"LiveHostPort", liveHostPort);
    readText(file, u"host", u"webSite", webSite);
    readText(file, u"host", u"webSiteBeta", webSiteBeta);
    readText(file, u"host", u"statisticsHost", statisticsHost);
    readText(file, u"liveserver", u"ip", liveServerAddress);
    readPort(file, u"liveserver", u"port", liveServerPort);
    readText(file, u"pushserver", u"ip", pushServerAddress);
    readPort(file, u"pushserver", u"port", pushServerPort);
    readText(file, u"launch", u"tokenSalt", tokenSalt);
    const std::wstring language = readKey(file, u"language", u"type");
    if (!language.empty()) {
        const int number = int(std::wcstol(language.c_str(), nullptr, 10));
        // Zero, negative or non-numeric values keep the current language, and an unchanged number
        // avoids a second load. With type=2 the number is set first, since load() builds the file
        // name from it and then reads KV_English. If that file cannot be opened, the texts already
        // loaded stay.
        if (number > 0 && texts && number != texts->language()) {
            texts->setLanguage(number);
            texts->load();
        }
    }
}

bool CLauncherConfig::saveServer(const char16_t *section, const std::wstring &address, std::uint16_t port)
{
    const std::wstring path = iniPath();
    if (!QFile::exists(QString::fromStdWString(path))) {
        tessaly::CLogger::instance().logf(L"Error : Load INI file failed. the file did not existed.");
        return false;
    }
    const std::u16string file = u16(path);
    if (!win32::WritePrivateProfileStringW(section, u"ip", u16(address).c_str(), file.c_str()))
        return false;
    return win32::WritePrivateProfileStringW(section, u"port", QString::number(port).toStdU16String().c_str(),
                                             file.c_str());
}

bool CLauncherConfig::saveLiveServer(const std::wstring &address, std::uint16_t port)
{
    // The fields change only after both the address and the port were written.
    if (!saveServer(u"liveserver", address, port))
        return false;
    liveServerAddress = address;
    liveServerPort = port;
    return true;
}

bool CLauncherConfig::savePushServer(const std::wstring &address, std::uint16_t port)
{
    // An empty address or port 0 counts as nothing to save and reports success, leaving file and
    // fields alone; CKeepAliveSrv::start() refuses the same values.
    if (address.empty() || port == 0)
        return true;
    if (!saveServer(u"pushserver", address, port))
        return false;
    pushServerAddress = address;
    pushServerPort = port;
    return true;
}

// Account name, screen name and user id survive, so displayName() still answers after log-out.
void CLauncherConfig::clearSession()
{
    cookie.clear();
    passwordDigest.clear();
}

void CLauncherConfig::release()
{
    // text() and hasTexts() check for the null pointer this leaves. Ports and the user id keep
    // their values.
    texts.reset();
    for (std::wstring *field : {&webHost, &loginServer, &liveHost, &accountName, &passwordDigest, &screenName,
                                &liveServerAddress, &pushServerAddress, &cookie, &webSite, &webSiteBeta,
                                &statisticsHost, &tokenSalt})
        field->clear();
}

} // namespace corvina
