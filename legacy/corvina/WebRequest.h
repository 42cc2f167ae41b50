#pragma once
// The launcher's one way to ask the web API: a GET tried up to three times while the transport
// fails (never again on a status), the body cut to its JSON object and parsed. Each caller logs
// the failure in its own words.
#include "http/CHttpRequest.h"

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace corvina {

enum class ReplyStep {
    Ok,
    Transport, // three attempts failed
    Status,    // not 200
    EmptyBody,
    NoObject, // no JSON object in the body
};

struct WebReply
{
    ReplyStep step = ReplyStep::Transport;
    int status = 0;
    std::string body;
    CString errorText;
    int errorCode = 0;
    std::unique_ptr<Json::Value> json;
    CString cookies; // all cookies the reply set, "A=1;B=2;"
};

// `stopOnError` ends the attempts at once when a failed attempt reports that error code.
WebReply requestJson(const CString &url, const CString &cookie = CString(), int stopOnError = -1);

// The text of one query value: its UTF-8 bytes percent-encoded, account names too, so that a
// text with "&", "#" or "=" cannot cut the query or add a key of its own.
CString queryValue(const std::wstring &text);
// A URL for a log line with the value of `key` left out.
CString withoutQueryValue(const CString &url, const wchar_t *key);

// Typed members: false, the field unchanged, when missing or of another kind. An integer out of
// the field's range counts as missing, so that 260 never becomes room type 4.
bool readText(const Json::Value &object, const char *key, std::wstring &field);
bool readBool(const Json::Value &object, const char *key, bool &field);
bool readInt64(const Json::Value &object, const char *key, long long &value);
// Whether the member is a JSON integer of any size, also one that readInt64 cannot hold.
bool holdsInteger(const Json::Value &object, const char *key);
template <typename T>
bool readInt(const Json::Value &object, const char *key, T &field)
{
    long long value = 0;
    if (!readInt64(object, key, value) || value < (long long)std::numeric_limits<T>::min()
        || (value > 0 && static_cast<unsigned long long>(value) > (unsigned long long)std::numeric_limits<T>::max()))
        return false;
    field = T(value);
    return true;
}
// A real, or else an integer taken as a real.
bool readPrice(const Json::Value &object, const char *key, double &field);
bool readObject(const Json::Value &object, const char *key, const Json::Value *&member);
bool readArray(const Json::Value &object, const char *key, const Json::Value *&member);

} // namespace corvina
