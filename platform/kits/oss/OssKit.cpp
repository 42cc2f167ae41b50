#include "kits/oss/OssKit.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace osskit {

namespace {

struct Endpoint
{
    std::string scheme; // "http" or "https"
    std::string host;   // with its port
};

Endpoint parseEndpoint(const std::string &endpoint)
{
    Endpoint e;
    std::string rest = endpoint;
    const auto sep = rest.find("://");
    if (sep == std::string::npos) {
        e.scheme = "https";
    } else {
        e.scheme = rest.substr(0, sep);
        std::transform(e.scheme.begin(), e.scheme.end(), e.scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        rest = rest.substr(sep + 3);
    }
    const auto slash = rest.find('/');
    e.host = slash == std::string::npos ? rest : rest.substr(0, slash);
    return e;
}

bool isIpHost(const std::string &hostAndPort)
{
    const std::string host = hostAndPort.substr(0, hostAndPort.find(':'));
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

std::string httpDate(std::time_t now)
{
    std::tm tm {};
    gmtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

size_t discardBody(char *ptr, size_t size, size_t nmemb, void *userdata)
{
    auto *out = static_cast<std::string *>(userdata);
    // The service's error document; kept short.
    if (out->size() < 4096)
        out->append(ptr, std::min<size_t>(size * nmemb, 4096 - out->size()));
    return size * nmemb;
}

std::string xmlValue(const std::string &doc, const std::string &tag)
{
    const std::string open = "<" + tag + ">";
    const auto a = doc.find(open);
    if (a == std::string::npos)
        return std::string();
    const auto b = doc.find("</" + tag + ">", a);
    return b == std::string::npos ? std::string() : doc.substr(a + open.size(), b - a - open.size());
}

} // namespace

int aos_http_io_initialize(const char *, int)
{
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK ? AOSE_OK : AOSE_INTERNAL_ERROR;
}

void aos_http_io_deinitialize()
{
    curl_global_cleanup();
}

std::string oss_sign(const std::string &secret, const std::string &stringToSign)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha1(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char *>(stringToSign.data()),
         stringToSign.size(), mac, &macLength);
    std::vector<unsigned char> out(4 * ((macLength + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), mac, int(macLength));
    return std::string(reinterpret_cast<const char *>(out.data()), size_t(n));
}

std::string oss_url_encode(const std::string &text, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string oss_content_type(const std::string &filename)
{
    static const std::map<std::string, std::string> types = {
        {"zip", "application/zip"}, {"txt", "text/plain"}, {"log", "text/plain"}, {"xml", "text/xml"},
        {"json", "application/json"}, {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"pdf", "application/pdf"}, {"mp3", "audio/mpeg"}, {"mp4", "video/mp4"},
        {"html", "text/html"}, {"dmp", "application/octet-stream"}};
    const auto slash = filename.find_last_of('/');
    const auto dot = filename.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "application/octet-stream";
    const auto it = types.find(lower(filename.substr(dot + 1)));
    return it == types.end() ? "application/octet-stream" : it->second;
}

std::string oss_object_url(const oss_config_t &config, const std::string &bucket, const std::string &object)
{
    const Endpoint e = parseEndpoint(config.endpoint);
    const std::string key = oss_url_encode(object, true);
    if (config.is_cname)
        return e.scheme + "://" + e.host + "/" + key;
    if (isIpHost(e.host))
        return e.scheme + "://" + e.host + "/" + bucket + "/" + key;
    return e.scheme + "://" + bucket + "." + e.host + "/" + key;
}

aos_status_t oss_put_object_from_file(const oss_request_options_t &options, const std::string &bucket,
                                      const std::string &object, const std::string &filename,
                                      const aos_table_t &headers)
{
    aos_status_t status;
    status.code = -1;
    const oss_config_t &config = options.config;
    if (config.endpoint.empty() || config.access_key_id.empty() || bucket.empty() || object.empty()) {
        status.error_code = "InvalidArgument";
        return status;
    }
    FILE *file = std::fopen(filename.c_str(), "rb");
    if (!file) {
        status.error_code = "OpenFileFail";
        return status;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);

    const std::string contentType = oss_content_type(filename);
    const std::string date = httpDate(std::time(nullptr));
    aos_table_t ossHeaders;
    for (const auto &h : headers) {
        if (lower(h.first).rfind("x-oss-", 0) == 0)
            ossHeaders[lower(h.first)] = h.second;
    }
    if (!config.sts_token.empty())
        ossHeaders["x-oss-security-token"] = config.sts_token;
    std::string canonicalHeaders;
    for (const auto &h : ossHeaders)
        canonicalHeaders += h.first + ":" + h.second + "\n";
    const std::string resource = "/" + bucket + "/" + object;
    const std::string toSign = "PUT\n\n" + contentType + "\n" + date + "\n" + canonicalHeaders + resource;
    const std::string authorization = "OSS " + config.access_key_id + ":" + oss_sign(config.access_key_secret, toSign);

    CURL *curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        status.error_code = "InternalError";
        return status;
    }
    curl_slist *list = nullptr;
    list = curl_slist_append(list, ("Content-Type: " + contentType).c_str());
    list = curl_slist_append(list, ("Date: " + date).c_str());
    list = curl_slist_append(list, ("Authorization: " + authorization).c_str());
    list = curl_slist_append(list, "Expect:");
    for (const auto &h : headers) {
        if (lower(h.first).rfind("x-oss-", 0) != 0)
            list = curl_slist_append(list, (h.first + ": " + h.second).c_str());
    }
    for (const auto &h : ossHeaders)
        list = curl_slist_append(list, (h.first + ": " + h.second).c_str());

    std::string body;
    const std::string url = oss_object_url(config, bucket, object);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.request_timeout_s);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        status.code = int(code);
        if (!status.is_ok())
            status.error_code = xmlValue(body, "Code");
        status.request_id = xmlValue(body, "RequestId");
    } else {
        status.error_code = curl_easy_strerror(rc);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    std::fclose(file);
    return status;
}

std::string oss_gen_signed_url(const oss_request_options_t &options, const std::string &bucket,
                               const std::string &object, std::int64_t expires, const std::string &method)
{
    const oss_config_t &config = options.config;
    if (config.endpoint.empty() || config.access_key_id.empty() || bucket.empty() || object.empty())
        return std::string();
    std::string resource = "/" + bucket + "/" + object;
    if (!config.sts_token.empty())
        resource += "?security-token=" + config.sts_token;
    const std::string expiry = std::to_string(expires);
    const std::string toSign = method + "\n\n\n" + expiry + "\n" + resource;
    std::string url = oss_object_url(config, bucket, object) + "?Expires=" + expiry +
                      "&OSSAccessKeyId=" + oss_url_encode(config.access_key_id, false) +
                      "&Signature=" + oss_url_encode(oss_sign(config.access_key_secret, toSign), false);
    if (!config.sts_token.empty())
        url += "&security-token=" + oss_url_encode(config.sts_token, false);
    return url;
}

} // namespace osskit
