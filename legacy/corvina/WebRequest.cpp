/*
 * Fetches a URL and turns the reply into a parsed JSON object, then offers typed access to its
 * members. requestJson fills a WebReply stage by stage and stops at the first stage that fails, so
 * step tells which of the other fields are set. The read functions report a missing or mistyped
 * member by returning false, which lets callers keep their defaults.
 */
#include "WebRequest.h"

#include "LauncherUtils.h"

#include "common/JsonHelper.h"
#include "common/TextHelpers.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstring>

namespace corvina {

WebReply requestJson(const CString &url, const CString &cookie, int stopOnError)
{
    WebReply reply;
    std::unique_ptr<tessaly::CHttpRequest> attempt;
    bool done = false;
    for (int n = 0; n < 3 && !done; ++n) {
        // A fresh client each time: it appends to its body, so a reply cut off mid-body would
        // stand in front of the next attempt's whole one.
        attempt = std::make_unique<tessaly::CHttpRequest>();
        done = attempt->get(url, cookie);
        if (!done && attempt->errorNumber() == stopOnError)
            break;
    }
    tessaly::CHttpRequest &request = *attempt;
    // Taken from the last attempt, also after a success; step is still Transport if none got
    // through.
    reply.errorText = request.errorText();
    reply.errorCode = request.errorNumber();
    if (!done)
        return reply;
    reply.status = request.statusCode();
    if (reply.status != 200) {
        reply.step = ReplyStep::Status;
        return reply;
    }
    // Body and cookies are kept even when the body turns out empty or holds no object; after a
    // status other than 200 they stay empty.
    reply.body = request.responseBody();
    reply.cookies = request.cookie(CString());
    if (reply.body.empty()) {
        reply.step = ReplyStep::EmptyBody;
        return reply;
    }
    // Text around the outer braces is dropped first: cb({"a":1}); is parsed as {"a":1}.
    reply.json = tessaly::JsonHelper::parse(extractJsonText(reply.body));
    reply.step = reply.json && reply.json->isObject() ? ReplyStep::Ok : ReplyStep::NoObject;
    return reply;
}

CString queryValue(const std::wstring &text)
{
    return CString(QString::fromStdString(tessaly::urlEncode(tessaly::wideToUtf8(text))));
}

CString withoutQueryValue(const CString &url, const wchar_t *key)
{
    const QString text = url.toQString();
    const QString needle = QString::fromWCharArray(key) + "=";
    // The leading "?" or "&" keeps a longer key that merely ends in this one from matching.
    int at = text.indexOf("?" + needle);
    if (at < 0)
        at = text.indexOf("&" + needle);
    if (at < 0)
        return url;
    const int valueStart = at + 1 + needle.size();
    const int end = text.indexOf('&', valueStart);
    // The key and its "=" stay: with key "pw", "?pw=abc&id=5" becomes "?pw=&id=5".
    return CString(text.left(valueStart) + (end < 0 ? QString() : text.mid(end)));
}

bool readText(const Json::Value &object, const char *key, std::wstring &field)
{
    // find takes the key as a begin and end pointer and gives null for a missing member without
    // adding one. jsoncpp allows it only on an object or null value.
    const Json::Value *member = object.find(key, key + std::strlen(key));
    if (!member || !member->isString())
        return false;
    field = QString::fromStdString(member->asString()).toStdWString();
    return true;
}

bool readBool(const Json::Value &object, const char *key, bool &field)
{
    const Json::Value *member = object.find(key, key + std::strlen(key));
    if (!member || !member->isBool())
        return false;
    field = member->asBool();
    return true;
}

bool readInt64(const Json::Value &object, const char *key, long long &value)
{
    const Json::Value *member = object.find(key, key + std::strlen(key));
    if (!member)
        return false;
    // Compares the stored type because jsoncpp's isInt64 also accepts a real such as 5.0, which is
    // refused here.
    if (member->type() == Json::intValue) {
        value = member->asInt64();
        return true;
    }
    // An unsigned value above 9223372036854775807 is refused rather than wrapped to a negative
    // one; holdsInteger still answers true for it.
    if (member->type() == Json::uintValue && member->asUInt64() <= std::uint64_t(std::numeric_limits<long long>::max())) {
        value = (long long)member->asUInt64();
        return true;
    }
    return false;
}

bool holdsInteger(const Json::Value &object, const char *key)
{
    const Json::Value *member = object.find(key, key + std::strlen(key));
    return member && (member->type() == Json::intValue || member->type() == Json::uintValue);
}

bool readPrice(const Json::Value &object, const char *key, double &field)
{
    const Json::Value *member = object.find(key, key + std::strlen(key));
    if (!member || !(member->type() == Json::realValue || member->type() == Json::intValue || member->type() == Json::uintValue))
        return false;
    field = member->asDouble();
    return true;
}

bool readObject(const Json::Value &object, const char *key, const Json::Value *&member)
{
    // member is set before the check, so after false it is null or points at a value of another
    // kind. It points into object and must not outlive it.
    member = object.find(key, key + std::strlen(key));
    return member && member->isObject();
}

bool readArray(const Json::Value &object, const char *key, const Json::Value *&member)
{
    member = object.find(key, key + std::strlen(key));
    return member && member->isArray();
}

} // namespace corvina
