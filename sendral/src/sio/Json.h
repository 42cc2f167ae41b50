#pragma once
// A strict JSON reader (RFC 8259, UTF-8 checked, nesting bounded) for the packets the client
// receives, straight into message trees; and the same grammar as a check that lets an emit
// pass a text on as it is.
#include "sio/Message.h"

#include <string>
#include <string_view>

namespace sio {

// Nesting deeper than this is refused rather than walked.
constexpr int kMaxJsonDepth = 256;

// The message tree of a JSON text; false with the reason when it is not JSON. Numbers without a
// fraction or exponent that fit 64 bits are integers, all others doubles; of repeated member
// names the last counts.
bool parseJson(std::string_view text, MessagePtr *out, std::string *error);

// True only when the text is one JSON object that holds no null anywhere, so that it can be
// sent unchanged; false for anything else, valid JSON with a null included.
bool isObjectWithoutNulls(std::string_view text);

} // namespace sio
