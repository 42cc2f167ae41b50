#include "RewardAuthentication.h"
#include "WebJson.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include <mutex>
#include <set>
#include <utility>

namespace tessaly {

namespace {

std::mutex g_lock;
// Keyed by teacher, not one answer for all: a yes for one teacher must not pass for another one.
// Keyed by rule too: a yes read one way is not a yes read the other.
std::set<std::pair<RewardReplyRule, std::uint32_t>> g_rewardable;

// Sets `answer` as `rule` reads the reply; false when a key the rule reads is missing.
bool readAnswer(const Json::Value &reply, RewardReplyRule rule, bool &answer)
{
    answer = false;
    if (rule == RewardReplyRule::CanRewardDecides) {
        bool canReward = false;
        if (!JsonHelper::getBool(reply, L"success", answer) || !JsonHelper::getBool(reply, L"canReward", canReward))
            return false;
        answer = canReward;
        return true;
    }
    return JsonHelper::getBool(reply, L"success", answer) || JsonHelper::getBool(reply, L"canReward", answer);
}

} // namespace

bool requestRewardAuthentication(std::uint32_t teacherId, RewardReplyRule rule)
{
    const auto key = std::make_pair(rule, teacherId);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_rewardable.count(key))
            return true;
    }
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/getTeacherRewardAuthentication?id=%lu", context->liveHost().GetString(),
               int(context->liveHostPort()), static_cast<unsigned long>(teacherId));
    const std::unique_ptr<Json::Value> reply = fetchJson(url, CString(), L"getTeacherRewardAuthentication");
    if (!reply)
        return false;
    std::wstring message;
    if (JsonHelper::getString(*reply, L"message", message))
        log.logf(L"Error : Request for getTeacherRewardAuthentication, parse Json item 'message' failed, message=%s",
                 message.c_str());
    bool answer = false;
    if (!readAnswer(*reply, rule, answer))
        log.logf(L"Error : Request for getTeacherRewardAuthentication Failed. no Json item 'sucess'. url=%s",
                 url.GetString());
    if (answer) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_rewardable.insert(key);
    }
    return answer;
}

} // namespace tessaly
