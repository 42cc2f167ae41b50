/*
 * Uploads, lists and downloads objects over HTTP with libcurl, signing each request with
 * HMAC-SHA1, and builds signed URLs without any network traffic. The put, list and get functions
 * follow one path: check the arguments, build the URL and the signed headers, run the transfer,
 * then turn a refusal's XML body into the error fields of the returned status. Their status starts
 * at -1, so a failure before an HTTP answer never looks like success. Signing works on the raw
 * object name while the URL carries the percent-encoded one, so both must be derived from the same
 * key. No state is kept between calls here apart from curl's global set-up, which has to come
 * first.
 */
#include "kits/oss/OssKit.h"

#include <curl/curl.h>
#include <mxml.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace osskit {

namespace {

// An endpoint setting cut into the two parts a URL is built from; any path behind the host is
// dropped.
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
        // Skips the three characters of "://" so that the search for a slash below finds the start
        // of a path, not the scheme's own slashes.
        rest = rest.substr(sep + 3);
    }
    const auto slash = rest.find('/');
    e.host = slash == std::string::npos ? rest : rest.substr(0, slash);
    return e;
}

bool isIpHost(const std::string &hostAndPort)
{
    const std::string host = hostAndPort.substr(0, hostAndPort.find(':'));
    // all_of is true for an empty range, so an empty host has to be turned away first.
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

// Formats a time in UTC as the Date header needs it: 0 gives "Thu, 01 Jan 1970 00:00:00 GMT", 29
// characters, well within the buffer.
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

// Write callback that keeps the start of an answer for readError. With 4000 bytes held and 200
// arriving, 96 are appended and 200 are still reported.
size_t discardBody(char *ptr, size_t size, size_t nmemb, void *userdata)
{
    auto *out = static_cast<std::string *>(userdata);
    // The service's error document; kept short.
    if (out->size() < 4096)
        out->append(ptr, std::min<size_t>(size * nmemb, 4096 - out->size()));
    // Reports the full chunk even when part of it was dropped: curl takes any smaller number as a
    // write error and aborts the transfer.
    return size * nmemb;
}

// The text of the first element named `tag` in an XML document (the service's error document
// or a listing page); empty when the document or the element is missing.
std::string xmlValue(mxml_node_t *tree, const char *tag, mxml_node_t *top = nullptr)
{
    // Lets callers pass the tree of an XmlDocument without checking whether the text could be
    // parsed.
    if (!tree)
        return std::string();
    // With `top` the search stays inside that element, which is how a listing reads the Key of one
    // Contents entry and not that of the first.
    mxml_node_t *node = mxmlFindElement(top ? top : tree, top ? top : tree, tag, nullptr, nullptr, MXML_DESCEND);
    if (!node)
        return std::string();
    // For an element, Mini-XML hands back the opaque text of its first child; an empty element
    // yields null.
    const char *text = mxmlGetOpaque(node);
    return text ? std::string(text) : std::string();
}

// Owns a parsed Mini-XML tree for the length of a scope. `tree` is null when the text is empty or
// cannot be parsed.
struct XmlDocument
{
    // The opaque callback keeps each text as one string with its spaces; Mini-XML's default would
    // split it into words.
    explicit XmlDocument(const std::string &text)
        : tree(text.empty() ? nullptr : mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK))
    {
    }
    ~XmlDocument()
    {
        if (tree)
            mxmlDelete(tree);
    }
    // A copy would share the tree, and the second destructor would delete it again.
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;
    mxml_node_t *tree;
};

// Fills the error fields of a failed answer from the service's error document.
void readError(aos_status_t &status, const std::string &body)
{
    // An empty or unparsable body leaves all three fields empty; the HTTP code in the status then
    // remains the caller's only hint.
    const XmlDocument doc(body);
    status.error_code = xmlValue(doc.tree, "Code");
    status.error_msg = xmlValue(doc.tree, "Message");
    status.request_id = xmlValue(doc.tree, "RequestId");
}

// The signed head of a request: Date, Authorization and the x-oss-* headers (the security
// token among them), in the order the service signs them.
curl_slist *signedHeaders(const oss_config_t &config, const std::string &method, const std::string &contentMd5,
                          const std::string &contentType, const std::string &resource, const aos_table_t &headers)
{
    // Read once, because the signed text and the Date header must hold the same second.
    const std::string date = httpDate(std::time(nullptr));
    // The map sorts the lower-cased names, which gives the canonical header order the signature
    // needs.
    aos_table_t ossHeaders;
    for (const auto &h : headers) {
        if (lower(h.first).rfind("x-oss-", 0) == 0)
            ossHeaders[lower(h.first)] = h.second;
    }
    // Set after the caller's headers, so the configured token replaces an x-oss-security-token
    // passed in `headers`.
    if (!config.sts_token.empty())
        ossHeaders["x-oss-security-token"] = config.sts_token;
    std::string canonicalHeaders;
    for (const auto &h : ossHeaders)
        canonicalHeaders += h.first + ":" + h.second + "\n";
    // An empty MD5 or content type still keeps its line. A listing of bucket b without a token
    // signs "GET", two empty lines, the date and "/b/".
    const std::string toSign = method + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n" + canonicalHeaders + resource;
    const std::string authorization = "OSS " + config.access_key_id + ":" + oss_sign(config.access_key_secret, toSign);

    curl_slist *list = nullptr;
    if (!contentType.empty())
        list = curl_slist_append(list, ("Content-Type: " + contentType).c_str());
    if (!contentMd5.empty())
        list = curl_slist_append(list, ("Content-MD5: " + contentMd5).c_str());
    list = curl_slist_append(list, ("Date: " + date).c_str());
    list = curl_slist_append(list, ("Authorization: " + authorization).c_str());
    // A name with nothing after the colon makes curl leave that header out, so an upload does not
    // wait for a "100 Continue" answer.
    list = curl_slist_append(list, "Expect:");
    // The caller's other headers are sent but are not part of the signed text.
    for (const auto &h : headers) {
        if (lower(h.first).rfind("x-oss-", 0) != 0)
            list = curl_slist_append(list, (h.first + ": " + h.second).c_str());
    }
    // Sent from the same map that was signed, so names and values match the canonical text
    // exactly. The caller frees the returned list once the transfer is over.
    for (const auto &h : ossHeaders)
        list = curl_slist_append(list, (h.first + ": " + h.second).c_str());
    return list;
}

// Sets the limits shared by all transfers. The request timeout covers the whole transfer, body
// included, so a large object on a slow line needs a larger value.
void commonOptions(CURL *curl, const oss_request_options_t &options)
{
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.request_timeout_s);
    // Keeps curl from using signals for its timeouts, which would be a hazard in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
}

// Runs the transfer: true with the HTTP status in status.code when an answer came, else false
// with the transport's error text.
bool perform(CURL *curl, aos_status_t &status)
{
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        // status.code is left alone here and stays at the -1 the callers set, which is how they
        // tell a lost connection from a refusal.
        status.error_code = curl_easy_strerror(rc);
        return false;
    }
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    status.code = int(code);
    return true;
}

// Base64 of the MD5 digest of a file's bytes; empty when it cannot be read.
std::string fileMd5Base64(FILE *file)
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::vector<char> buf(65536);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), file)) > 0)
        EVP_DigestUpdate(ctx, buf.data(), n);
    // fread returns 0 both at the end and on an error; ferror tells them apart before the fseek
    // below changes the stream's state.
    const bool failed = std::ferror(file) != 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_DigestFinal_ex(ctx, digest, &digestLength);
    EVP_MD_CTX_free(ctx);
    // Rewinds for the upload, which reads from the same FILE and would otherwise start at its end.
    std::fseek(file, 0, SEEK_SET);
    if (failed)
        return std::string();
    // The 16 digest bytes become 24 Base64 characters plus a terminating zero. An empty file has a
    // digest too, so an empty result stands for a read error.
    unsigned char out[32];
    const int len = EVP_EncodeBlock(out, digest, int(digestLength));
    return std::string(reinterpret_cast<const char *>(out), size_t(len));
}

// The checks shared by put, list and get; each adds its own for the object or file name. The
// secret is not among them, so a missing one shows up as the service's refusal.
bool hasRequestArguments(const oss_config_t &config, const std::string &bucket)
{
    return !config.endpoint.empty() && !config.access_key_id.empty() && !bucket.empty();
}

// Write callback for downloads. On a full disk fwrite reports fewer bytes than it was given, curl
// sees the difference and ends the transfer with an error.
size_t writeToFile(char *ptr, size_t size, size_t nmemb, void *userdata)
{
    return std::fwrite(ptr, size, nmemb, static_cast<FILE *>(userdata)) * size;
}

} // namespace

// Both arguments are ignored. curl's global state is counted, so each successful call needs one
// aos_http_io_deinitialize.
int aos_http_io_initialize(const char *, int)
{
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK ? AOSE_OK : AOSE_INTERNAL_ERROR;
}

void aos_http_io_deinitialize()
{
    curl_global_cleanup();
}

// The key and text are taken with their lengths, so zero bytes in them count.
std::string oss_sign(const std::string &secret, const std::string &stringToSign)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha1(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char *>(stringToSign.data()),
         stringToSign.size(), mac, &macLength);
    // Base64 needs four characters for every three bytes begun, plus the terminating zero
    // EVP_EncodeBlock writes: 20 bytes of SHA-1 give 4 * 7 + 1 = 29, of which 28 are returned.
    std::vector<unsigned char> out(4 * ((macLength + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), mac, int(macLength));
    return std::string(reinterpret_cast<const char *>(out.data()), size_t(n));
}

// Works byte by byte on UTF-8: a space becomes "%20" and "ä" becomes "%C3%A4". keepSlash is for
// object names, whose slashes stay path separators; query values encode them as "%2F".
std::string oss_url_encode(const std::string &text, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would make c >> 4 a negative index into `hex`.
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
    // A dot before the last slash belongs to a directory: in "/x.y/a" the dot is at 2 and the
    // slash at 4, so the file has no suffix.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "application/octet-stream";
    const auto it = types.find(lower(filename.substr(dot + 1)));
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Picks between three address forms. An empty object gives the bucket's own URL ending in "/",
// which the listing builds on.
std::string oss_object_url(const oss_config_t &config, const std::string &bucket, const std::string &object)
{
    const Endpoint e = parseEndpoint(config.endpoint);
    const std::string key = oss_url_encode(object, true);
    // A CNAME host already stands for one bucket, so the bucket name is left out of the URL; the
    // signed resource still contains it.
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
    // Replaces the default 0 so that every early return below carries the documented negative
    // code.
    status.code = -1;
    const oss_config_t &config = options.config;
    if (!hasRequestArguments(config, bucket) || object.empty()) {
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
    // The whole file is read once here and again by the upload, so it must not change in between:
    // the MD5 and the size are announced before the body.
    const std::string md5 = fileMd5Base64(file);
    if (size < 0 || md5.empty()) {
        std::fclose(file);
        status.error_code = "OpenFileFail";
        return status;
    }

    CURL *curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        status.error_code = "InternalError";
        return status;
    }
    // The content type is worked out from the local file name, not from the object's key, and
    // signedHeaders both signs and sends it.
    curl_slist *list =
        signedHeaders(config, "PUT", md5, oss_content_type(filename), "/" + bucket + "/" + object, headers);
    std::string body;
    const std::string url = oss_object_url(config, bucket, object);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Without a read function curl uses fread on this pointer. The file, the header list and
    // `body` are held by address, so they have to outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    // A known size lets curl announce a Content-Length instead of sending the body in chunks.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    commonOptions(curl, options);
    // readError runs for an HTTP refusal alone; after a transport failure it would overwrite
    // curl's error text with empty strings.
    if (perform(curl, status) && !status.is_ok())
        readError(status, body);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    std::fclose(file);
    return status;
}

// The page starts with truncated = true, so a caller can loop on `while (params.truncated)` and
// still fetch the first page.
oss_list_object_params_t oss_create_list_object_params()
{
    return oss_list_object_params_t();
}

aos_status_t oss_list_object(const oss_request_options_t &options, const std::string &bucket,
                             oss_list_object_params_t &params)
{
    aos_status_t status;
    status.code = -1;
    // Cleared before any check, so a failed call leaves no keys of the previous page. `truncated`
    // keeps its old value on failure, so a loop must also stop on a bad status.
    params.object_list.clear();
    params.next_marker.clear();
    const oss_config_t &config = options.config;
    if (!hasRequestArguments(config, bucket)) {
        status.error_code = "InvalidArgument";
        return status;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        status.error_code = "InternalError";
        return status;
    }
    // Forces the page size into 1..1000: 0 becomes 1 and 5000 becomes 1000.
    const int maxKeys = std::max(1, std::min(params.max_ret, 1000));
    std::string url = oss_object_url(config, bucket, std::string()) + "?max-keys=" + std::to_string(maxKeys);
    if (!params.prefix.empty())
        url += "&prefix=" + oss_url_encode(params.prefix, false);
    if (!params.marker.empty())
        url += "&marker=" + oss_url_encode(params.marker, false);
    // The signed resource is the bucket path alone; max-keys, prefix and marker do not enter it.
    curl_slist *list = signedHeaders(config, "GET", std::string(), std::string(), "/" + bucket + "/", {});
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
    // needs. Unlike discardBody it has no size cap, since a cut page could not be parsed.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char *ptr, size_t size, size_t nmemb, void *userdata) {
        static_cast<std::string *>(userdata)->append(ptr, size * nmemb);
        return size * nmemb;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    commonOptions(curl, options);
    if (perform(curl, status)) {
        if (status.is_ok()) {
            const XmlDocument doc(body);
            // A 2xx answer may still be something else, such as a proxy's HTML page. Without this
            // check it would pass for an empty listing.
            if (!doc.tree || !mxmlFindElement(doc.tree, doc.tree, "ListBucketResult", nullptr, nullptr, MXML_DESCEND)) {
                status.code = -1;
                status.error_code = "InvalidListPage";
            } else {
                params.truncated = xmlValue(doc.tree, "IsTruncated") == "true";
                params.next_marker = xmlValue(doc.tree, "NextMarker");
                // The first search descends to find an entry; the later ones walk on from it
                // without entering it, so each Contents element is visited once.
                for (mxml_node_t *c = mxmlFindElement(doc.tree, doc.tree, "Contents", nullptr, nullptr, MXML_DESCEND); c;
                     c = mxmlFindElement(c, doc.tree, "Contents", nullptr, nullptr, MXML_NO_DESCEND)) {
                    oss_list_object_content_t content;
                    content.key = xmlValue(doc.tree, "Key", c);
                    // A missing Size reads as an empty string, which atoll turns into 0.
                    content.size = std::atoll(xmlValue(doc.tree, "Size", c).c_str());
                    content.etag = xmlValue(doc.tree, "ETag", c);
                    params.object_list.push_back(content);
                }
                // A truncated page without a next marker goes on after its last key; one
                // without keys ends the listing, so no caller loops forever.
                if (params.truncated && params.next_marker.empty()) {
                    if (params.object_list.empty())
                        params.truncated = false;
                    else
                        params.next_marker = params.object_list.back().key;
                }
            }
        } else {
            readError(status, body);
        }
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return status;
}

aos_status_t oss_get_object_to_file(const oss_request_options_t &options, const std::string &bucket,
                                    const std::string &object, const aos_table_t &headers,
                                    const aos_table_t &params, const std::string &filename)
{
    aos_status_t status;
    status.code = -1;
    const oss_config_t &config = options.config;
    if (!hasRequestArguments(config, bucket) || object.empty() || filename.empty()) {
        status.error_code = "InvalidArgument";
        return status;
    }
    // Being in the same directory, the partial file can take its final name by a plain rename, and
    // `filename` never shows a half-written body.
    const std::string partial = filename + ".part";
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        status.error_code = "OpenFileFail";
        return status;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        std::remove(partial.c_str());
        status.error_code = "InternalError";
        return status;
    }
    std::string url = oss_object_url(config, bucket, object);
    // The first parameter follows "?" and the others "&": {a: 1, b: 2} becomes "?a=1&b=2".
    char sep = '?';
    for (const auto &p : params) {
        url += sep + oss_url_encode(p.first, false) + "=" + oss_url_encode(p.second, false);
        sep = '&';
    }
    curl_slist *list = signedHeaders(config, "GET", std::string(), std::string(), "/" + bucket + "/" + object, headers);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    commonOptions(curl, options);
    // A body shorter than its Content-Length ends with CURLE_PARTIAL_FILE.
    const bool answered = perform(curl, status);
    // Small writes may still sit in the stdio buffer after the transfer; flushing brings out a
    // disk error before the rename.
    const bool written = std::fflush(file) == 0;
    // Closed before the partial file is read back, renamed or removed below.
    std::fclose(file);
    if (answered) {
        // On a refusal the partial file holds the service's error document instead of the object,
        // so its first 4096 bytes are read back for the error fields.
        if (!status.is_ok()) {
            std::string body;
            FILE *f = std::fopen(partial.c_str(), "rb");
            if (f) {
                char buf[4096];
                body.assign(buf, std::fread(buf, 1, sizeof buf, f));
                std::fclose(f);
            }
            readError(status, body);
        } else if (!written || std::rename(partial.c_str(), filename.c_str()) != 0) {
            // The HTTP status was 2xx at this point; resetting it makes is_ok() false and lets the
            // clean-up below remove the partial file.
            status.code = -1;
            status.error_code = "WriteFileFail";
        }
    }
    // After success the partial file is gone through the rename, so only failures have something
    // to delete.
    if (!status.is_ok())
        std::remove(partial.c_str());
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return status;
}

// Signs the link in its query instead of in headers, so whoever holds it needs no credentials of
// their own until it expires.
std::string oss_gen_signed_url(const oss_request_options_t &options, const std::string &bucket,
                               const std::string &object, std::int64_t expires, const std::string &method)
{
    const oss_config_t &config = options.config;
    if (config.endpoint.empty() || config.access_key_id.empty() || bucket.empty() || object.empty())
        return std::string();
    std::string resource = "/" + bucket + "/" + object;
    // The token is signed raw as part of the resource but goes percent-encoded into the URL below.
    if (!config.sts_token.empty())
        resource += "?security-token=" + config.sts_token;
    const std::string expiry = std::to_string(expires);
    // The empty lines stand for the MD5 and the content type, and the expiry takes the place of
    // the date. For GET and expiry 10 the text is "GET", two empty lines, "10" and the resource.
    const std::string toSign = method + "\n\n\n" + expiry + "\n" + resource;
    std::string url = oss_object_url(config, bucket, object) + "?Expires=" + expiry +
                      "&OSSAccessKeyId=" + oss_url_encode(config.access_key_id, false) +
                      "&Signature=" + oss_url_encode(oss_sign(config.access_key_secret, toSign), false);
    if (!config.sts_token.empty())
        url += "&security-token=" + oss_url_encode(config.sts_token, false);
    return url;
}

} // namespace osskit
