#pragma once
// A host for the channel in tests: implements both listener interfaces (the channel listener in
// its extended form, second version), records every call in order (the library calls from its network thread)
// and waits for calls without an event loop.
#include "sendral/MsgChannelNotifyFrom2.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sendraltest {

struct Call
{
    std::string name;
    std::vector<std::string> args;

    std::string arg(size_t i) const { return i < args.size() ? args[i] : std::string(); }
};

class ChannelRecorder : public MsgChannelNotifyFrom2, public OnlineMembersNotify
{
public:
    void onStartConnect() override { record("onStartConnect", {}); }
    void onConnectSucess() override { record("onConnectSucess", {}); }
    void loginResponse() override { record("loginResponse", {}); }
    void disconnect() override { record("disconnect", {}); }
    void loginFailed(int reason) override { record("loginFailed", {std::to_string(reason)}); }
    void onReciveStream(const char *mtype, const char *message) override
    {
        record("onReciveStream", {mtype, message});
    }
    // Recorded as an onReciveStream, with the sender kept beside it.
    void onReciveStreamFrom(const char *mtype, const char *message, const char *userid) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            senders_.push_back(userid);
        }
        record("onReciveStream", {mtype, message});
    }
    void onReciveLowQualityMsg(const char *mtype, const char *message) override
    {
        record("onReciveLowQualityMsg", {mtype, message});
    }
    // Recorded as an onReciveLowQualityMsg, with the sender kept beside it.
    void onReciveLowQualityMsgFrom(const char *mtype, const char *message, const char *userid) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lowSenders_.push_back(userid);
        }
        record("onReciveLowQualityMsg", {mtype, message});
    }
    void onServerPushMessage(const char *type, const char *message) override
    {
        record("onServerPushMessage", {type, message});
    }
    void onPong(int value) override { record("onPong", {std::to_string(value)}); }
    void onRecvUnusualNOtify(const char *text) override { record("onRecvUnusualNOtify", {text}); }
    void onKeyMessageSent(const char *key, const char *value) override { record("onKeyMessageSent", {key, value}); }
    void onDisplayClassOperate(const char *cmdtype, const char *unixtime) override
    {
        record("onDisplayClassOperate", {cmdtype, unixtime});
    }
    void onScanQRCodeUpload(const char *text) override { record("onScanQRCodeUpload", {text}); }
    void onRecordLog(const char *level, const char *text) override { record("log", {level, text}); }

    void onMemberChanged(int onlinecounts) override { record("onMemberChanged", {std::to_string(onlinecounts)}); }
    void onRecvOnlineMemberData(const char *text) override { record("onRecvOnlineMemberData", {text}); }
    void onRecvMemberStateChange(const char *json) override { record("onRecvMemberStateChange", {json}); }
    void onRecvSearchResult(const char *text) override { record("onRecvSearchResult", {text}); }

    std::vector<Call> calls() const;
    // The calls of one operation, in order.
    std::vector<Call> calls(const std::string &name) const;
    size_t count(const std::string &name) const { return calls(name).size(); }
    // The call names, log lines left out.
    std::vector<std::string> sequence() const;
    // The "message" of every onReciveStream, in order.
    std::vector<std::string> streams() const;
    // The sender of every message received through onReciveStreamFrom, in order.
    std::vector<std::string> senders() const;
    // The sender of every message received through onReciveLowQualityMsgFrom, in order.
    std::vector<std::string> lowSenders() const;
    // True when a log line of the level ("" any) contains the text.
    bool hasLog(const std::string &text, const std::string &level = std::string()) const;
    void clear();

    bool waitFor(const std::function<bool()> &pred, int timeoutMs = 10000) const;
    bool waitForCount(const std::string &name, size_t n, int timeoutMs = 10000) const;
    bool waitForLog(const std::string &text, int timeoutMs = 10000) const;

private:
    void record(const char *name, std::vector<std::string> args);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Call> calls_;
    std::vector<std::string> senders_;
    std::vector<std::string> lowSenders_;
};

} // namespace sendraltest
