#include "WebJson.h"

#include "common/CLogger.h"
#include "common/Utilities.h"
#include "http/CHttpRequest.h"

namespace tessaly {

std::unique_ptr<Json::Value> fetchJson(const CString &url, const CString &cookies, const wchar_t *what)
{
    CLogger &log = CLogger::instance();
    // A fresh request each attempt: a request appends to its body, so a reply cut short would
    // stay in front of the next one.
    std::unique_ptr<CHttpRequest> request;
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        request = std::make_unique<CHttpRequest>();
        answered = request->get(url, cookies);
    }
    if (!answered) {
        log.logf(L"Error : Request for %s Failed. Error = %d, url = %s", what, request->errorNumber(), url.GetString());
        return nullptr;
    }
    if (request->statusCode() != 200) {
        log.logf(L"Error : Request for %s, but the http status = %d, url = %s", what, request->statusCode(),
                 url.GetString());
        return nullptr;
    }
    const std::string body = request->responseBody();
    if (body.empty()) {
        log.logf(L"Error : Request for %s, but the http body is empty. url = %s", what, url.GetString());
        return nullptr;
    }
    std::unique_ptr<Json::Value> reply = JsonHelper::parse(unescapeJsonReply(body));
    // A malformed reply is logged too, so that a refused call never fails without a trace.
    if (!reply)
        log.logf(L"Error : Request for %s, but the http body is not JSON. url = %s", what, url.GetString());
    return reply;
}

} // namespace tessaly
