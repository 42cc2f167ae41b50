#include "CHttpRequest.h"

#include "mfc/AfxInet.h"
#include "win32/http/WinHttp.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace tessaly {

namespace {

const char16_t kAgent[] = u"Tessaly(mirovanapp)";

std::mutex sitesMutex;
CString &productionSite()
{
    static CString host = L"www.rodaduri.com";
    return host;
}
CString &testSite()
{
    static CString host = L"beta.rodaduri.com";
    return host;
}

std::u16string u16(const CString &text)
{
    return text.toQString().toStdU16String();
}

// Closes the handles opened so far, innermost first.
struct Handles
{
    win32::HINTERNET session = nullptr;
    win32::HINTERNET connection = nullptr;
    win32::HINTERNET request = nullptr;
    ~Handles()
    {
        for (win32::HINTERNET h : {request, connection, session}) {
            if (h)
                win32::WinHttpCloseHandle(h);
        }
    }
};

} // namespace

CHttpRequest::CHttpRequest() = default;
CHttpRequest::~CHttpRequest() = default;

void CHttpRequest::setWebSiteHosts(const CString &production, const CString &test)
{
    std::lock_guard<std::mutex> lock(sitesMutex);
    productionSite() = production;
    testSite() = test;
}

bool CHttpRequest::get(const CString &url, const CString &cookieText)
{
    DWORD service = 0;
    CString server;
    CString object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url, service, server, object, port)) {
        m_errorText = L"The request URL is invalid!!";
        return false;
    }
    const bool testHost = server.Find(L"beta") >= 0;
    // A reply whose body breaks off leaves the body as it was: a caller that tries again with the
    // same object would otherwise get the broken piece in front of the whole reply.
    const std::size_t bodyBefore = m_body.size();
    auto fail = [this, bodyBefore](const wchar_t *step) {
        m_errorText.Format(L"Error : %s failed, error code = %d", step, int(win32::GetLastError()));
        m_body.resize(bodyBefore);
        return false;
    };

    Handles h;
    h.session = win32::WinHttpOpen(kAgent, win32::WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    if (!h.session)
        return fail(L"WinHttpOpen");
    // The URL's own port is not used: the transport's default port is.
    h.connection = win32::WinHttpConnect(h.session, u16(server).c_str(),
                                         testHost ? win32::INTERNET_DEFAULT_HTTP_PORT
                                                  : win32::INTERNET_DEFAULT_HTTPS_PORT,
                                         0);
    if (!h.connection)
        return fail(L"WinHttpConnect");
    h.request = win32::WinHttpOpenRequest(h.connection, u"GET", u16(object).c_str(), nullptr, nullptr, nullptr,
                                          testHost ? 0 : win32::WINHTTP_FLAG_SECURE);
    if (!h.request)
        return fail(L"WinHttpOpenRequest");
    const DWORD timeout = 60000;
    win32::WinHttpSetOption(h.request, win32::WINHTTP_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    if (!testHost)
        win32::WinHttpSetOption(h.request, win32::WINHTTP_OPTION_CLIENT_CERT_CONTEXT, nullptr, 0);

    CString site;
    {
        std::lock_guard<std::mutex> lock(sitesMutex);
        site = testHost ? testSite() : productionSite();
    }
    CString headers;
    headers.Format(L"Referer: http://%s/index.do\r\n", site.GetString());
    // One agent for both programs: the launcher shares this request with the legacy client, whose
    // servers know it as "Tessaly"; a launcher-only agent would need a second request class.
    headers += L"User-Agent: Tessaly(mirovanapp)\r\n";
    headers += L"TQ-Agent: Tessaly(mirovanapp)\r\n";
    headers += L"Pragma: no-cache\n";
    headers += L"Cache-Control: no-cache\r\n";
    headers += L"Connection: Keep-Alive\r\n";
    if (!cookieText.IsEmpty()) {
        headers += L"Cookie: ";
        headers += cookieText;
        headers += L"\r\n";
    }
    const std::u16string headerText = u16(headers);
    if (!win32::WinHttpAddRequestHeaders(h.request, headerText.c_str(), DWORD(headerText.size()),
                                         win32::WINHTTP_ADDREQ_FLAG_ADD | win32::WINHTTP_ADDREQ_FLAG_REPLACE))
        return fail(L"WinHttpAddRequestHeaders");
    if (!win32::WinHttpSendRequest(h.request, nullptr, 0, nullptr, 0, 0, 0))
        return fail(L"WinHttpSendRequest");
    if (!win32::WinHttpReceiveResponse(h.request, nullptr))
        return fail(L"WinHttpReceiveResponse");

    DWORD size = 0;
    win32::WinHttpQueryHeaders(h.request, win32::WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    std::u16string raw(size / sizeof(char16_t) + 1, u'\0');
    DWORD bytes = DWORD(raw.size() * sizeof(char16_t));
    if (win32::WinHttpQueryHeaders(h.request, win32::WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, raw.data(), &bytes,
                                   nullptr)) {
        raw.resize(bytes / sizeof(char16_t));
        m_rawHeaders = CString(QString::fromStdU16String(raw));
        parseHeaders();
    }

    std::vector<char> buffer;
    for (;;) {
        DWORD available = 0;
        if (!win32::WinHttpQueryDataAvailable(h.request, &available))
            return fail(L"WinHttpQueryDataAvailable");
        if (!available)
            break;
        buffer.assign(size_t(available) + 1, '\0');
        DWORD read = 0;
        if (!win32::WinHttpReadData(h.request, buffer.data(), available, &read))
            return fail(L"WinHttpReadData");
        // Each piece is taken as text, up to its first zero byte.
        m_body.append(buffer.data(), strnlen(buffer.data(), read));
    }
    return true;
}

void CHttpRequest::parseHeaders()
{
    const std::wstring &text = m_rawHeaders.str();
    const auto first = text.find(L' ');
    if (first != std::wstring::npos) {
        const auto second = text.find_first_of(L" \r\n", first + 1);
        m_statusCode = int(std::wcstol(text.substr(first + 1, second - first - 1).c_str(), nullptr, 10));
    }
    static const std::wstring kSetCookie = L"Set-Cookie: ";
    size_t at = 0;
    while ((at = text.find(kSetCookie, at)) != std::wstring::npos) {
        at += kSetCookie.size();
        // A pair ends at its ";" or at the end of its own header line: one with no attributes
        // would otherwise take the following header lines into its value, and into the Cookie
        // header that value is sent back in.
        const auto end = std::min(text.find(L';', at), text.find_first_of(L"\r\n", at));
        const std::wstring pair = text.substr(at, end - at);
        const auto equals = pair.find(L'=');
        if (equals != std::wstring::npos)
            m_cookies[pair.substr(0, equals)] = pair.substr(equals + 1);
        at = end;
    }
}

CString CHttpRequest::cookie(const CString &name)
{
    if (!name.IsEmpty())
        return CString(m_cookies[name.str()]);
    CString all;
    for (const auto &entry : m_cookies) {
        all += entry.first.c_str();
        all += L"=";
        all += entry.second.c_str();
        all += L";";
    }
    return all;
}

} // namespace tessaly
