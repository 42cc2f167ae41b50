#include "WinHttp.h"

#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace win32 {

namespace {

enum class Kind { Session, Connection, Request };

struct Transfer;

struct Handle
{
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    Kind kind;
};

struct Session : Handle
{
    Session() : Handle(Kind::Session) {}
    std::string userAgent;
    DWORD connectTimeoutMs = 60000;
    DWORD receiveTimeoutMs = 30000;
};

struct Connection : Handle
{
    Connection() : Handle(Kind::Connection) {}
    std::string server;
    INTERNET_PORT port = 0;
    std::string userAgent;
    DWORD connectTimeoutMs = 60000;
    DWORD receiveTimeoutMs = 30000;
};

struct Request : Handle
{
    Request() : Handle(Kind::Request) {}
    std::string verb = "GET";
    bool secure = false;
    std::string object; // path and query
    std::string server;
    INTERNET_PORT port = 0;
    std::string userAgent;
    std::string referrer;
    DWORD connectTimeoutMs = 60000;
    DWORD receiveTimeoutMs = 30000;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names unique ignoring case
    bool sent = false;
    bool received = false;
    std::string rawHeaders; // of the last response, CR LF separated, ending with an empty line
    DWORD status = 0;
    bool hasLocation = false; // the response being read names a redirect target
    std::unique_ptr<Transfer> transfer;
    std::string body; // arrived and not yet read, from readOffset on
    size_t readOffset = 0;
    ~Request() override;
};

// The transfer of one request, driven by the calling thread inside the WinHTTP calls: the reply's
// head ends WinHttpReceiveResponse, and each WinHttpQueryDataAvailable waits for the next bytes.
struct Transfer
{
    ~Transfer()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        curl_slist_free_all(resolve);
    }
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *resolve = nullptr;
    std::string url;
    bool headComplete = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    bool connected = false;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
};

Request::~Request() = default;

std::mutex handlesMutex;
std::set<Handle *> &liveHandles()
{
    static std::set<Handle *> handles;
    return handles;
}

HINTERNET keep(Handle *handle)
{
    std::lock_guard<std::mutex> lock(handlesMutex);
    liveHandles().insert(handle);
    return handle;
}

template<typename T>
T *lookup(HINTERNET handle, Kind kind)
{
    std::lock_guard<std::mutex> lock(handlesMutex);
    auto *h = static_cast<Handle *>(handle);
    if (!handle || !liveHandles().count(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (h->kind != kind) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return static_cast<T *>(h);
}

std::string utf8(const char16_t *text, DWORD length = DWORD(-1))
{
    if (!text)
        return {};
    if (length == DWORD(-1))
        return QString::fromUtf16(text).toStdString();
    return QString::fromUtf16(text, int(length)).toStdString();
}

bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::mutex transportMutex;
std::optional<WinHttpTransport> &transportSetting()
{
    static std::optional<WinHttpTransport> setting;
    return setting;
}

WinHttpTransport transportFromEnvironment()
{
    WinHttpTransport transport;
    if (const char *port = std::getenv("QOR_WINHTTP_HTTP_PORT"))
        transport.httpPort = INTERNET_PORT(std::atoi(port));
    if (const char *port = std::getenv("QOR_WINHTTP_HTTPS_PORT"))
        transport.httpsPort = INTERNET_PORT(std::atoi(port));
    if (const char *hosts = std::getenv("QOR_WINHTTP_HOSTS")) {
        for (const QString &entry : QString::fromUtf8(hosts).split(',', Qt::SkipEmptyParts)) {
            const int equals = entry.indexOf('=');
            if (equals > 0)
                transport.hosts[entry.left(equals).trimmed().toLower().toStdString()] =
                    entry.mid(equals + 1).trimmed().toStdString();
        }
    }
    if (const char *ca = std::getenv("QOR_WINHTTP_CA_FILE"))
        transport.caFile = ca;
    return transport;
}

DWORD errorOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_WINHTTP_TIMEOUT;
    case CURLE_URL_MALFORMAT:
        return ERROR_WINHTTP_INVALID_URL;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return ERROR_WINHTTP_SECURE_FAILURE;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_WINHTTP_INTERNAL_ERROR;
    }
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *request = static_cast<Request *>(user);
    request->transfer->lastActivity = std::chrono::steady_clock::now();
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (request->transfer->headComplete)
        return size * count; // trailers
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or an interim 100): its headers replace the last ones.
        request->rawHeaders.clear();
        request->body.clear();
        request->readOffset = 0;
        request->hasLocation = false;
        const auto blank = line.find(' ');
        request->status = blank == std::string::npos ? 0 : DWORD(std::strtoul(line.c_str() + blank + 1, nullptr, 10));
    } else if (line.size() > 9 && sameName(line.substr(0, 9), "Location:")) {
        request->hasLocation = true;
    }
    request->rawHeaders += line;
    request->rawHeaders += "\r\n";
    // The head of the final response is complete: not an interim reply, not a redirect followed.
    if (line.empty() && request->status >= 200
        && !(request->status >= 300 && request->status < 400 && request->hasLocation))
        request->transfer->headComplete = true;
    return size * count;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *request = static_cast<Request *>(user);
    request->transfer->lastActivity = std::chrono::steady_clock::now();
    request->transfer->headComplete = true;
    request->body.append(data, size * count);
    return size * count;
}

INTERNET_PORT mappedPort(INTERNET_PORT port, const WinHttpTransport &transport)
{
    if (port == INTERNET_DEFAULT_HTTPS_PORT)
        return transport.httpsPort;
    if (port == INTERNET_DEFAULT_HTTP_PORT)
        return transport.httpPort;
    return port;
}

// Sets up the transfer of a sent request; false when curl cannot.
bool begin(Request *request)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const WinHttpTransport transport = WinHttpTransport::current();
    request->transfer = std::make_unique<Transfer>();
    Transfer *t = request->transfer.get();
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    if (!t->multi || !t->easy) {
        request->transfer.reset();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    const bool secure = request->secure;
    const INTERNET_PORT port = mappedPort(request->port, transport);
    const std::string host = request->server.find(':') != std::string::npos ? "[" + request->server + "]" : request->server;
    t->url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + request->object;
    CURL *c = t->easy;
    curl_easy_setopt(c, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy from the environment
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request->connectTimeoutMs));
    // HTTP/1.1 as WinHTTP speaks by default: over HTTP/2 the reply's head would come in lower case.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // WinHTTP follows redirects, but never from HTTPS down to HTTP.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, transport.caFile.c_str());
    const auto mapped = transport.hosts.find(QString::fromStdString(request->server).toLower().toStdString());
    if (mapped != transport.hosts.end()) {
        const std::string entry = request->server + ":" + std::to_string(port) + ":" + mapped->second;
        t->resolve = curl_slist_append(nullptr, entry.c_str());
        curl_easy_setopt(c, CURLOPT_RESOLVE, t->resolve);
    }
    if (!request->userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request->userAgent.c_str());
    if (!request->referrer.empty())
        curl_easy_setopt(c, CURLOPT_REFERER, request->referrer.c_str());
    t->headers = curl_slist_append(nullptr, "Accept:");
    for (const auto &header : request->headers) {
        const std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, t->headers);
    if (request->verb != "GET")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request->verb.c_str());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, request);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, request);
    curl_multi_add_handle(t->multi, c);
    return true;
}

// Runs the transfer on this thread until `enough` holds or it has ended.
template<typename Enough>
void drive(Request *request, Enough enough)
{
    Transfer *t = request->transfer.get();
    while (!t->finished && !enough()) {
        int running = 0;
        if (curl_multi_perform(t->multi, &running) != CURLM_OK) {
            t->finished = true;
            t->result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(t->multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                t->finished = true;
                t->result = msg->data.result;
            }
        }
        if (t->finished || enough())
            break;
        // The receive time-out: a connected reply that brings no byte for that long fails (the
        // connection has a time-out of its own).
        if (!t->connected) {
            curl_off_t connectTime = 0;
            if (curl_easy_getinfo(t->easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
                t->connected = true;
                t->lastActivity = std::chrono::steady_clock::now();
            }
        }
        const auto silent = std::chrono::steady_clock::now() - t->lastActivity;
        if (t->connected && request->receiveTimeoutMs
            && silent >= std::chrono::milliseconds(request->receiveTimeoutMs)) {
            t->finished = true;
            t->result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(t->multi, nullptr, 0, 100, nullptr);
    }
}

} // namespace

WinHttpTransport WinHttpTransport::current()
{
    std::lock_guard<std::mutex> lock(transportMutex);
    if (!transportSetting())
        transportSetting() = transportFromEnvironment();
    return *transportSetting();
}

void setWinHttpTransport(const WinHttpTransport &transport)
{
    std::lock_guard<std::mutex> lock(transportMutex);
    transportSetting() = transport;
}

HINTERNET WinHttpOpen(const char16_t *userAgent, DWORD accessType, const char16_t *, const char16_t *, DWORD)
{
    if (accessType != WINHTTP_ACCESS_TYPE_DEFAULT_PROXY && accessType != WINHTTP_ACCESS_TYPE_NO_PROXY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *session = new Session;
    session->userAgent = utf8(userAgent);
    return keep(session);
}

HINTERNET WinHttpConnect(HINTERNET sessionHandle, const char16_t *serverName, INTERNET_PORT serverPort, DWORD)
{
    auto *session = lookup<Session>(sessionHandle, Kind::Session);
    if (!session)
        return nullptr;
    const std::string server = utf8(serverName);
    if (server.empty() || server.find_first_of("/?#@ \r\n") != std::string::npos) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto *connection = new Connection;
    connection->server = server;
    connection->port = serverPort;
    connection->userAgent = session->userAgent;
    connection->connectTimeoutMs = session->connectTimeoutMs;
    connection->receiveTimeoutMs = session->receiveTimeoutMs;
    return keep(connection);
}

HINTERNET WinHttpOpenRequest(HINTERNET connectionHandle, const char16_t *verb, const char16_t *objectName,
                             const char16_t *, const char16_t *referrer, const char16_t **, DWORD flags)
{
    auto *connection = lookup<Connection>(connectionHandle, Kind::Connection);
    if (!connection)
        return nullptr;
    std::string object = utf8(objectName);
    if (object.empty())
        object = "/";
    if (object.front() != '/' || object.find_first_of(" \r\n") != std::string::npos) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    const bool secure = flags & WINHTTP_FLAG_SECURE;
    auto *request = new Request;
    if (verb && *verb)
        request->verb = utf8(verb);
    request->server = connection->server;
    request->port = connection->port != INTERNET_DEFAULT_PORT
                        ? connection->port
                        : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    request->secure = secure;
    request->object = object;
    request->userAgent = connection->userAgent;
    request->referrer = utf8(referrer);
    request->connectTimeoutMs = connection->connectTimeoutMs;
    request->receiveTimeoutMs = connection->receiveTimeoutMs;
    return keep(request);
}

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, const void *buffer, DWORD bufferLength)
{
    Handle *h = nullptr;
    for (Kind kind : {Kind::Session, Kind::Connection, Kind::Request}) {
        if ((h = lookup<Handle>(handle, kind)))
            break;
    }
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (option == WINHTTP_OPTION_CLIENT_CERT_CONTEXT)
        return h->kind == Kind::Request ? TRUE : (SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE), FALSE);
    if (option != WINHTTP_OPTION_CONNECT_TIMEOUT && option != WINHTTP_OPTION_RECEIVE_TIMEOUT
        && option != WINHTTP_OPTION_SEND_TIMEOUT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!buffer || bufferLength != sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD value = 0;
    std::memcpy(&value, buffer, sizeof value);
    auto apply = [&](DWORD &connect, DWORD &receive) {
        if (option == WINHTTP_OPTION_CONNECT_TIMEOUT)
            connect = value;
        else if (option == WINHTTP_OPTION_RECEIVE_TIMEOUT)
            receive = value;
    };
    if (h->kind == Kind::Session)
        apply(static_cast<Session *>(h)->connectTimeoutMs, static_cast<Session *>(h)->receiveTimeoutMs);
    else if (h->kind == Kind::Connection)
        apply(static_cast<Connection *>(h)->connectTimeoutMs, static_cast<Connection *>(h)->receiveTimeoutMs);
    else
        apply(static_cast<Request *>(h)->connectTimeoutMs, static_cast<Request *>(h)->receiveTimeoutMs);
    return TRUE;
}

BOOL WinHttpAddRequestHeaders(HINTERNET requestHandle, const char16_t *headers, DWORD headersLength, DWORD modifiers)
{
    auto *request = lookup<Request>(requestHandle, Kind::Request);
    if (!request)
        return FALSE;
    if (!headers) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string text = utf8(headers, headersLength);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::string name = trimmed(line.substr(0, colon));
        const std::string value = trimmed(line.substr(colon + 1));
        // User agent and referrer go through curl's own options, so they are not sent twice.
        if (sameName(name, "User-Agent")) {
            request->userAgent = value;
            continue;
        }
        if (sameName(name, "Referer")) {
            request->referrer = value;
            continue;
        }
        auto found = std::find_if(request->headers.begin(), request->headers.end(),
                                  [&](const auto &h) { return sameName(h.first, name); });
        if (found == request->headers.end() || !(modifiers & WINHTTP_ADDREQ_FLAG_REPLACE))
            request->headers.emplace_back(name, value);
        else
            found->second = value;
    }
    return TRUE;
}

BOOL WinHttpSendRequest(HINTERNET requestHandle, const char16_t *headers, DWORD headersLength, const void *optional,
                        DWORD optionalLength, DWORD, DWORD_PTR)
{
    auto *request = lookup<Request>(requestHandle, Kind::Request);
    if (!request)
        return FALSE;
    if (optional && optionalLength) {
        // Only bodiless requests are carried.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (headers && headersLength
        && !WinHttpAddRequestHeaders(requestHandle, headers, headersLength, WINHTTP_ADDREQ_FLAG_ADD))
        return FALSE;
    request->sent = true;
    request->received = false;
    return TRUE;
}

BOOL WinHttpReceiveResponse(HINTERNET requestHandle, void *)
{
    auto *request = lookup<Request>(requestHandle, Kind::Request);
    if (!request)
        return FALSE;
    if (!request->sent) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    request->sent = false;
    request->rawHeaders.clear();
    request->body.clear();
    request->readOffset = 0;
    request->status = 0;
    if (!begin(request))
        return FALSE;
    Transfer *t = request->transfer.get();
    drive(request, [t] { return t->headComplete; });
    if (!t->headComplete) {
        // No head arrived; a failure after it is reported when the body is read.
        SetLastError(t->result != CURLE_OK ? errorOf(t->result) : ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        request->transfer.reset();
        return FALSE;
    }
    request->received = true;
    return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET requestHandle, DWORD infoLevel, const char16_t *, void *buffer,
                         DWORD *bufferLength, DWORD *)
{
    auto *request = lookup<Request>(requestHandle, Kind::Request);
    if (!request)
        return FALSE;
    if (!request->received) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    if (!bufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD level = infoLevel & 0xFFFF;
    if (level == WINHTTP_QUERY_STATUS_CODE && (infoLevel & WINHTTP_QUERY_FLAG_NUMBER)) {
        if (!buffer || *bufferLength < sizeof(DWORD)) {
            *bufferLength = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(buffer, &request->status, sizeof(DWORD));
        *bufferLength = sizeof(DWORD);
        return TRUE;
    }
    std::u16string text;
    if (level == WINHTTP_QUERY_RAW_HEADERS_CRLF)
        text = QString::fromStdString(request->rawHeaders).toStdU16String();
    else if (level == WINHTTP_QUERY_STATUS_CODE)
        text = QString::number(request->status).toStdU16String();
    else {
        SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    const DWORD needed = DWORD((text.size() + 1) * sizeof(char16_t));
    if (!buffer || *bufferLength < needed) {
        *bufferLength = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *bufferLength = needed - sizeof(char16_t);
    return TRUE;
}

BOOL WinHttpQueryDataAvailable(HINTERNET requestHandle, DWORD *numberOfBytesAvailable)
{
    auto *request = lookup<Request>(requestHandle, Kind::Request);
    if (!request)
        return FALSE;
    if (!request->received) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    if (request->readOffset == request->body.size()) {
        request->body.clear();
        request->readOffset = 0;
    }
    if (request->transfer)
        drive(request, [request] { return request->body.size() > request->readOffset; });
    const size_t left = request->body.size() - request->readOffset;
    if (!left && request->transfer && request->transfer->result != CURLE_OK) {
        // The connection failed before the reply's end (a body cut short, a stall).
        SetLastError(errorOf(request->transfer->result));
        return FALSE;
    }
    // What has arrived, as a socket's reads hand it out.
    if (numberOfBytesAvailable)
        *numberOfBytesAvailable = DWORD(std::min<size_t>(left, 1u << 20));
    return TRUE;
}

BOOL WinHttpReadData(HINTERNET requestHandle, void *buffer, DWORD numberOfBytesToRead, DWORD *numberOfBytesRead)
{
    auto *request = lookup<Request>(requestHandle, Kind::Request);
    if (!request)
        return FALSE;
    if (!request->received) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    if (!buffer && numberOfBytesToRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const size_t count = std::min<size_t>(numberOfBytesToRead, request->body.size() - request->readOffset);
    if (count)
        std::memcpy(buffer, request->body.data() + request->readOffset, count);
    request->readOffset += count;
    if (numberOfBytesRead)
        *numberOfBytesRead = DWORD(count);
    return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET handle)
{
    std::unique_ptr<Handle> owned;
    {
        std::lock_guard<std::mutex> lock(handlesMutex);
        auto *h = static_cast<Handle *>(handle);
        if (!handle || !liveHandles().erase(h)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        owned.reset(h);
    }
    return TRUE;
}

} // namespace win32
