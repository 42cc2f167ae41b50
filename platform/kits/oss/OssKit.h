#pragma once
// The object-storage client kit: global set-up, request options with temporary (STS)
// credentials, a put of a local file, paged listings, a get into a local file and a signed URL,
// speaking the storage service's own request signature (HMAC-SHA1 over the canonical request).
// Texts are UTF-8 bytes. Listing pages and error documents are read with Mini-XML.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace osskit {

constexpr int AOSE_OK = 0;
constexpr int AOSE_INTERNAL_ERROR = -1;

// Global set-up of the HTTP stack; call once per process before any request. AOSE_OK or
// AOSE_INTERNAL_ERROR.
int aos_http_io_initialize(const char *userAgent, int flags);
void aos_http_io_deinitialize();

struct oss_config_t
{
    std::string endpoint;          // "oss-cn-x.example.com", "http://127.0.0.1:9000"; https when no scheme
    std::string access_key_id;
    std::string access_key_secret;
    std::string sts_token;         // sent as x-oss-security-token when not empty
    bool is_cname = false;
};

struct oss_request_options_t
{
    oss_config_t config;
    long connect_timeout_s = 10;
    long request_timeout_s = 300;
};

struct aos_status_t
{
    int code = 0;             // HTTP status; a negative value when no answer came
    std::string error_code;   // the service's error code or the transport's error text
    std::string request_id;
    bool is_ok() const { return code >= 200 && code < 300; }
    std::string error_msg;    // the service's error message
};

using aos_table_t = std::map<std::string, std::string>;

// PUTs the file's bytes under bucket/object. The content type follows the file name's suffix
// (application/octet-stream when unknown); `headers` are added as they are (x-oss-* ones are
// signed).
aos_status_t oss_put_object_from_file(const oss_request_options_t &options, const std::string &bucket,
                                      const std::string &object, const std::string &filename,
                                      const aos_table_t &headers);

// One page of a listing. In: prefix, marker, max_ret (1..1000). Out: the page's keys, whether more
// follow (truncated) and the marker of the next page. A key is handed back as the service sent it.
struct oss_list_object_content_t
{
    std::string key;
    std::int64_t size = 0;
    std::string etag;
};
struct oss_list_object_params_t
{
    std::string prefix;
    std::string marker;
    int max_ret = 1000;
    bool truncated = true;
    std::string next_marker;
    std::vector<oss_list_object_content_t> object_list;
};
oss_list_object_params_t oss_create_list_object_params();
aos_status_t oss_list_object(const oss_request_options_t &options, const std::string &bucket,
                             oss_list_object_params_t &params);

// GETs bucket/object into `filename`. The bytes go to a temporary file beside it that is renamed
// only when the whole body (as long as announced) arrived; on any failure nothing is left.
aos_status_t oss_get_object_to_file(const oss_request_options_t &options, const std::string &bucket,
                                    const std::string &object, const aos_table_t &headers,
                                    const aos_table_t &params, const std::string &filename);

// A URL for `method` on bucket/object signed with the options' credentials, valid until
// `expires` (seconds since the epoch). Empty when the options lack an endpoint or key.
std::string oss_gen_signed_url(const oss_request_options_t &options, const std::string &bucket,
                               const std::string &object, std::int64_t expires, const std::string &method = "GET");

// The pieces, for peers that check requests: Base64(HMAC-SHA1(secret, text)).
std::string oss_sign(const std::string &secret, const std::string &stringToSign);
// The content type of a file name by its suffix.
std::string oss_content_type(const std::string &filename);
// The URL of an object: path style (scheme://host/bucket/object) for an IP endpoint or a CNAME,
// else bucket.host; the object's bytes percent-encoded except "/".
std::string oss_object_url(const oss_config_t &config, const std::string &bucket, const std::string &object);
// Percent-encoding of URL query values and object names (RFC 3986 unreserved stay).
std::string oss_url_encode(const std::string &text, bool keepSlash);

} // namespace osskit
