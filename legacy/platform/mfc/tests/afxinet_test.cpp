/*
 * Checks how AfxParseURL splits a URL into service, server, object and port, and what it leaves
 * behind when it refuses one. Accepted URLs sit in a table and are compared field by field.
 * Malformed ones must return false with both strings emptied.
 */
#include "mfc/AfxInet.h"

#include <gtest/gtest.h>

namespace {

TEST(AfxParseURL, SplitsServiceServerObjectAndPort)
{
    struct Case
    {
        const wchar_t *url;
        DWORD service;
        const wchar_t *server;
        const wchar_t *object;
        INTERNET_PORT port;
    };
    // Without a port in the URL the scheme decides: 80 for http, 21 for ftp, 0 for an unknown
    // scheme. User and password are dropped, the host keeps its case and its IPv6 brackets, and a
    // missing path becomes "/", so "?q" gives "/?q".
    const Case cases[] = {
        {L"http://dl.example.test/pkg/setup.exe", AFX_INET_SERVICE_HTTP, L"dl.example.test", L"/pkg/setup.exe", 80},
        {L"https://127.0.0.1:8443/a/b?x=1&y=2", AFX_INET_SERVICE_HTTPS, L"127.0.0.1", L"/a/b?x=1&y=2", 8443},
        {L"HTTP://Host", AFX_INET_SERVICE_HTTP, L"Host", L"/", 80},
        {L"http://user:pw@host:81?q", AFX_INET_SERVICE_HTTP, L"host", L"/?q", 81},
        {L"ftp://files.test/x", AFX_INET_SERVICE_FTP, L"files.test", L"/x", 21},
        {L"http://[::1]:8080/v6", AFX_INET_SERVICE_HTTP, L"[::1]", L"/v6", 8080},
        {L"mirovan://launch?app=1", AFX_INET_SERVICE_UNK, L"launch", L"/?app=1", 0},
    };
    for (const Case &c : cases) {
        DWORD service = 0;
        CString server;
        CString object;
        INTERNET_PORT port = 0;
        ASSERT_TRUE(AfxParseURL(c.url, service, server, object, port)) << QString::fromWCharArray(c.url).toStdString();
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(object, c.object);
        EXPECT_EQ(port, c.port);
    }
}

TEST(AfxParseURL, RefusesWhatIsNoUrl)
{
    for (const wchar_t *url : {L"", L"no scheme here", L"http://", L"http:///path", L"http://host:0/",
                               L"http://host:99999/", L"http://host:8o/", L"http://bad host/", L"://host/"}) {
        // The outputs start filled, so the strings must really be cleared; service and port are
        // not checked after a refusal.
        DWORD service = 7;
        CString server(L"old");
        CString object(L"old");
        INTERNET_PORT port = 9;
        EXPECT_FALSE(AfxParseURL(url, service, server, object, port)) << QString::fromWCharArray(url).toStdString();
        EXPECT_TRUE(server.IsEmpty());
        EXPECT_TRUE(object.IsEmpty());
    }
    DWORD service = 0;
    CString server;
    CString object;
    INTERNET_PORT port = 0;
    EXPECT_FALSE(AfxParseURL(nullptr, service, server, object, port));
}

} // namespace
