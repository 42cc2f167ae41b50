#include "RewardAuthentication.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/Utilities.h"
#include "http/CHttpRequest.h"

#include <mutex>
#include <set>

namespace tessaly {

namespace {
std::mutex g_lock;
std::set<std::uint32_t> g_rewardable;
} // namespace

bool requestRewardAuthentication(std::uint32_t teacherId)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_rewardable.count(teacherId))
            return true;
    }
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/getTeacherRewardAuthentication?id=%lu", context->liveHost().GetString(),
               int(context->liveHostPort()), static_cast<unsigned long>(teacherId));
    CHttpRequest request;
    bool sent = false;
    for (int attempt = 0; attempt < 3 && !sent; ++attempt)
        sent = request.get(url, CString());
    if (!sent) {
        log.logf(L"Error : Request for getTeacherRewardAuthentication Failed. Error = %d, url = %s",
                 request.errorNumber(), url.GetString());
        return false;
    }
    if (request.statusCode() != 200) {
        log.logf(L"Error : Request for getTeacherRewardAuthentication, but the http status = %d, url = %s",
                 request.statusCode(), url.GetString());
        return false;
    }
    const std::string body = request.responseBody();
    if (body.empty()) {
        log.logf(L"Error : Request for getTeacherRewardAuthentication, but the http body is empty. url = %s",
                 url.GetString());
        return false;
    }
    const std::unique_ptr<Json::Value> reply = JsonHelper::parse(unescapeJsonReply(body));
    if (!reply)
        return false;
    std::wstring message;
    if (JsonHelper::getString(*reply, L"message", message))
        log.logf(L"Error : Request for getTeacherRewardAuthentication, parse Json item 'message' failed, message=%s",
                 message.c_str());
    bool answer = false;
    if (!JsonHelper::getBool(*reply, L"success", answer) && !JsonHelper::getBool(*reply, L"canReward", answer)) {
        log.logf(L"Error : Request for getTeacherRewardAuthentication Failed. no Json item 'sucess'. url=%s",
                 url.GetString());
        return false;
    }
    if (answer) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_rewardable.insert(teacherId);
    }
    return answer;
}

} // namespace tessaly
