/*
 * Asks the live host for a course's sign-ups and turns the JSON answer into user records. The
 * checks run from the outside in: transport, HTTP status, body, JSON, the success flag, then
 * result and its list. Failing any of them logs the URL and ends the call, whereas a bad entry
 * inside the list costs only that entry.
 */
#include "SignUpList.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/Utilities.h"
#include "http/CHttpRequest.h"

namespace tessaly {

// Every false return comes before the first push_back, so a failed call leaves out as it was; a
// successful one adds to whatever the caller had in it, without clearing or looking for
// duplicates.
bool fetchSignUpList(std::uint32_t courseId, std::vector<UserInfo> &out)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/live/studentList?liveCourseId=%ld", context->liveHost().GetString(),
               int(context->liveHostPort()), long(courseId));
    CHttpRequest request;
    if (!request.get(url, CString())) {
        log.logf(L"Error : Request for sign up numbers Failed. Error = %d, url = %s", request.errorNumber(), url.GetString());
        return false;
    }
    if (request.statusCode() != 200) {
        log.logf(L"Error : Request for sign up numbers, but the http status = %d, url = %s", request.statusCode(),
                 url.GetString());
        return false;
    }
    const std::string body = request.responseBody();
    if (body.empty()) {
        log.logf(L"Error : Request for sign up numbers, but the http body is empty. url = %s", url.GetString());
        return false;
    }
    const std::unique_ptr<Json::Value> reply = JsonHelper::parse(unescapeJsonReply(body));
    // A malformed reply is logged too, so that a failed tick of the sign-up timer leaves a trace.
    if (!reply) {
        log.logf(L"Error : Request for sign up numbers, but the http body is not JSON. url = %s", url.GetString());
        return false;
    }
    bool success = false;
    if (!JsonHelper::getBool(*reply, L"success", success)) {
        log.logf(L"Error : Request for  sign up numbers, parse Json item 'success' failed, url=%s", url.GetString());
        return false;
    }
    if (!success) {
        log.logf(L"Error : Request for  sign up numbers, return false jason value, url=%s", url.GetString());
        return false;
    }
    JsonArray result;
    if (!JsonHelper::getValue(*reply, L"result", result) || !result.value.isObject()) {
        log.logf(L"Error : Request for SignUp users, parse Json item 'result' failed, url=%s", url.GetString());
        return false;
    }
    JsonArray list;
    if (!JsonHelper::getArray(result.value, L"list", list) || !list.value.isArray()) {
        log.logf(L"Error : Request for SignUp users, parse Json item 'list' failed, url=%s", url.GetString());
        return false;
    }
    const int count = JsonHelper::arraySize(list);
    for (int i = 0; i < count; ++i) {
        // Declared inside the loop so that each entry starts from 0 and empty names; otherwise a
        // field left out would keep the previous entry's value.
        JsonArray entry;
        long long id = 0;
        std::wstring userName;
        std::wstring screenName;
        // A field left out gives 0 or an empty name and the entry is kept; one of another kind
        // makes the entry unreadable.
        const auto absent = [&entry](const char *key) { return !entry.value.isMember(key); };
        // Order matters: the object test has to come before absent(), which looks up a member in
        // the entry. An entry holding only accountId 7 passes with id 7 and two empty names, while
        // a username that cannot be read as a string drops the entire entry.
        if (!JsonHelper::arrayAt(list, i, entry) || !entry.value.isObject()
            || !(absent("accountId") || JsonHelper::getInt64(entry.value, L"accountId", id))
            || !(absent("username") || JsonHelper::getString(entry.value, L"username", userName))
            || !(absent("screenName") || JsonHelper::getString(entry.value, L"screenName", screenName))) {
            log.logf(L"Error : Request for  SignUp users, Get Json list item(%d) failed, url=%s", i, url.GetString());
            continue;
        }
        UserInfo user;
        user.userId = std::uint32_t(id);
        user.userName = CString(userName.c_str());
        user.screenName = CString(screenName.c_str());
        user.role = 1;
        user.state2 = 0;
        out.push_back(user);
    }
    // Reached with skipped entries too, so true does not promise one user per list item.
    return true;
}

} // namespace tessaly
