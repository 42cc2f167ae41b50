#pragma once
// JSON text written byte for byte as cJSON prints it, for the texts the channel writes on every
// message, without building a cJSON tree first.
#include "sio/Message.h"

#include <string>

namespace sendral {

// A quoted string as cJSON prints one: it ends at its first NUL (cJSON takes C strings), the
// quote, the backslash and \b \f \n \r \t get their short escapes, other control characters
// \u00xx; every other byte, UTF-8 or not, stays as it is.
void appendCJsonString(std::string &out, const std::string &value);
void appendCJsonString(std::string &out, const char *value);

// A message tree as cJSON_PrintUnformatted prints its cJSON form (see SioMessage::getString).
void appendCJsonValue(std::string &out, const sio::Message &m, bool inArray);

} // namespace sendral
