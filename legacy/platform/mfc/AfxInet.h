#pragma once
// MFC's URL parser: "scheme://[user[:password]@]server[:port][/object]" into the service type, the
// server, the object (path, query and fragment; "/" when none) and the port (the scheme's own
// when none is given). FALSE, with the outputs cleared, for a null or empty URL, a missing
// "://", an empty server or one with spaces or controls, or a port that is no number from 1 to
// 65535; an unknown scheme parses with AFX_INET_SERVICE_UNK.
#include "mfc/CString.h"

using INTERNET_PORT = WORD;

constexpr DWORD AFX_INET_SERVICE_FTP = 1;
constexpr DWORD AFX_INET_SERVICE_GOPHER = 2;
constexpr DWORD AFX_INET_SERVICE_HTTP = 3;
constexpr DWORD AFX_INET_SERVICE_UNK = 0x1000;
constexpr DWORD AFX_INET_SERVICE_FILE = AFX_INET_SERVICE_UNK + 1;
constexpr DWORD AFX_INET_SERVICE_MAILTO = AFX_INET_SERVICE_UNK + 3;
constexpr DWORD AFX_INET_SERVICE_NEWS = AFX_INET_SERVICE_UNK + 6;
constexpr DWORD AFX_INET_SERVICE_TELNET = AFX_INET_SERVICE_UNK + 9;
constexpr DWORD AFX_INET_SERVICE_HTTPS = AFX_INET_SERVICE_UNK + 11;

constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_GOPHER_PORT = 70;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

BOOL AfxParseURL(LPCTSTR url, DWORD &serviceType, CString &server, CString &object, INTERNET_PORT &port);
