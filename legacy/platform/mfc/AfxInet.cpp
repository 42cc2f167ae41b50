/*
 * Cuts a URL into its parts from left to right: scheme, authority, then object. The outputs are
 * cleared first and the work is done in locals, which are copied out after the last check, so a
 * failure never leaves half a result. Each failure logs a warning and returns FALSE.
 */
#include "mfc/AfxInet.h"

#include <QDebug>
#include <QString>

#include <algorithm>

namespace {

struct Scheme
{
    const char *name;
    DWORD service;
    INTERNET_PORT port;
};

// Names must be lower case, as the scheme is lowered before the comparison. Port 0 marks a scheme
// without a default port.
const Scheme kSchemes[] = {
    {"http", AFX_INET_SERVICE_HTTP, INTERNET_DEFAULT_HTTP_PORT},
    {"https", AFX_INET_SERVICE_HTTPS, INTERNET_DEFAULT_HTTPS_PORT},
    {"ftp", AFX_INET_SERVICE_FTP, INTERNET_DEFAULT_FTP_PORT},
    {"gopher", AFX_INET_SERVICE_GOPHER, INTERNET_DEFAULT_GOPHER_PORT},
    {"file", AFX_INET_SERVICE_FILE, 0},
    {"mailto", AFX_INET_SERVICE_MAILTO, 0},
    {"news", AFX_INET_SERVICE_NEWS, 0},
    {"telnet", AFX_INET_SERVICE_TELNET, 23},
};

bool badServerChar(QChar c)
{
    return c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?')
           || c == QLatin1Char('#') || c.unicode() == 0x7F;
}

} // namespace

BOOL AfxParseURL(LPCTSTR url, DWORD &serviceType, CString &server, CString &object, INTERNET_PORT &port)
{
    serviceType = AFX_INET_SERVICE_UNK;
    server.Empty();
    object.Empty();
    port = 0;
    // A null URL becomes empty text and then fails the scheme check below.
    const QString text = url ? QString::fromWCharArray(url).trimmed() : QString();
    const int sep = text.indexOf(QLatin1String("://"));
    // Covers both -1, no separator at all, and 0, a separator with no scheme before it.
    if (sep <= 0) {
        qWarning() << "AfxParseURL: no scheme in" << text;
        return FALSE;
    }
    const QString scheme = text.left(sep).toLower();
    DWORD service = AFX_INET_SERVICE_UNK;
    INTERNET_PORT defaultPort = 0;
    for (const Scheme &s : kSchemes) {
        if (scheme == QLatin1String(s.name)) {
            service = s.service;
            defaultPort = s.port;
        }
    }
    const QString rest = text.mid(sep + 3);
    // The earliest of the three delimiters ends the authority: "host?q=a/b" is cut at index 4, not
    // at the slash at index 8.
    int objectStart = rest.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = rest.indexOf(c);
        if (at >= 0 && at < objectStart)
            objectStart = at;
    }
    QString authority = rest.left(objectStart);
    QString path = rest.mid(objectStart);
    // The last '@' counts, so "u:p@w@host" still yields "host".
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = authority.mid(at + 1); // user and password are not the server's
    QString host = authority;
    INTERNET_PORT number = defaultPort;
    // A port follows the last colon outside an IPv6 literal.
    const int colon = authority.lastIndexOf(QLatin1Char(':'));
    // In "[::1]" the last colon comes before the bracket, so there is no port; in "[::1]:8080" it
    // sits at index 5, after the bracket at 4. Without a bracket the right side is -1.
    if (colon >= 0 && colon > authority.lastIndexOf(QLatin1Char(']'))) {
        bool ok = false;
        const uint value = authority.mid(colon + 1).toUInt(&ok);
        // A colon with nothing after it fails here too, since empty text is no number.
        if (!ok || value == 0 || value > 65535) {
            qWarning() << "AfxParseURL: bad port in" << text;
            return FALSE;
        }
        number = INTERNET_PORT(value);
        host = authority.left(colon);
    }
    if (host.isEmpty() || std::any_of(host.begin(), host.end(), badServerChar)) {
        qWarning() << "AfxParseURL: bad server in" << text;
        return FALSE;
    }
    // A query directly after the server gets a slash in front: "?q=1" becomes "/?q=1".
    if (path.isEmpty() || path.at(0) != QLatin1Char('/'))
        path.prepend(QLatin1Char('/'));
    serviceType = service;
    server = CString(host);
    object = CString(path);
    port = number;
    return TRUE;
}
