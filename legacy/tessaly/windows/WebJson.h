#pragma once
// A web service's JSON answer, as the main windows ask for it.
#include "common/JsonHelper.h"
#include "mfc/CString.h"

#include <memory>

namespace tessaly {

// One GET with up to three attempts while the request itself fails; the parsed reply, or null
// after the request's own log lines. `what` names the request in them. The cookie text travels
// in the request's header only; the lines carry the address.
std::unique_ptr<Json::Value> fetchJson(const CString &url, const CString &cookies, const wchar_t *what);

} // namespace tessaly
