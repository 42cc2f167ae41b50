#pragma once
// One synchronous GET to the legacy web API over WinHTTP. A host whose name holds "beta" is a
// test host reached over plain HTTP on port 80; every other host is reached over TLS on port
// 443, whatever scheme and port the URL names. Cookies set by the replies are kept for the
// object's life; the body is appended to, not cleared, between requests (a failed request
// leaves it as it was).
#include "mfc/CString.h"

#include <map>
#include <string>

namespace tessaly {

class CHttpRequest
{
public:
    CHttpRequest();
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest &) = delete;
    CHttpRequest &operator=(const CHttpRequest &) = delete;

    // The web sites whose "/index.do" is sent as the Referer of production and test requests.
    static void setWebSiteHosts(const CString &production, const CString &test);

    // True when a reply was read completely, whatever its status; false with errorText() set.
    bool get(const CString &url, const CString &cookieText);
    int statusCode() const { return m_statusCode; }
    std::string responseBody() const { return m_body; }
    const CString &rawHeaders() const { return m_rawHeaders; }
    const CString &errorText() const { return m_errorText; }
    // Stays 0; failure logs print it.
    int errorNumber() const { return m_errorNumber; }
    // The value of one cookie (an unknown name is added with an empty value); with an empty name
    // all of them as "A=1;B=2;", the form get() takes as its cookie text.
    CString cookie(const CString &name);

private:
    void parseHeaders();

    CString m_errorText;
    int m_statusCode = 0;
    CString m_rawHeaders;
    std::string m_body;
    std::map<std::wstring, std::wstring> m_cookies;
    int m_errorNumber = 0;
};

} // namespace tessaly
