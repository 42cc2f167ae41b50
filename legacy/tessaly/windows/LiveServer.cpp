#include "LiveServer.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/Utilities.h"
#include "http/CHttpRequest.h"

#include <cwchar>
#include <memory>

namespace tessaly {

int queryLiveServer(CString &host, std::uint16_t &port)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/live/getLiveServer?action=getLiveServerIdc&type=ip_live_new_server",
               context->liveHost().GetString(), int(context->liveHostPort()));
    // A fresh request each attempt: a request appends to its body, so a reply cut short would
    // stay in front of the next one.
    std::unique_ptr<CHttpRequest> request;
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        request = std::make_unique<CHttpRequest>();
        answered = request->get(url, CString());
    }
    if (!answered) {
        log.logf(L"Error : Request for version server ip Failed. Error = %d, url = %s", request->errorNumber(),
                 url.GetString());
        return -1;
    }
    if (request->statusCode() != 200) {
        log.logf(L"Error : Request for version server ip, but the http status = %d, url = %s", request->statusCode(),
                 url.GetString());
        return -2;
    }
    const std::string body = request->responseBody();
    if (body.empty()) {
        log.logf(L"Error : Request for version server ip, but the http body is empty. url = %s", url.GetString());
        return -3;
    }
    const std::unique_ptr<Json::Value> reply = JsonHelper::parse(unescapeJsonReply(body));
    // Logged too, so that a start that fell back to the stored address says why.
    if (!reply) {
        log.logf(L"Error : Request for version server ip, but the http body is not JSON. url = %s", url.GetString());
        return -4;
    }
    std::wstring portText;
    if (JsonHelper::getString(*reply, L"port", portText)) {
        const long value = std::wcstol(portText.c_str(), nullptr, 10);
        // A port the socket layer cannot take keeps the caller's.
        if (value > 0 && value <= 0xFFFF)
            port = std::uint16_t(value);
        else
            log.logf(L"Error : Request for version server ip, bad port in the reply, url = %s", url.GetString());
    }
    std::wstring idcList;
    if (JsonHelper::getString(*reply, L"idcList", idcList)) {
        // An empty host names no server: stored, it would replace the address the client falls back to.
        if (!idcList.empty())
            host = CString(idcList.c_str());
        else
            log.logf(L"Error : Request for version server ip, empty host in the reply, url = %s", url.GetString());
    }
    if (host != context->serverAddressText() || port != context->gatewayPort())
        context->saveLiveServer(host, port);
    return 0;
}

} // namespace tessaly
