#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding) as the client's command line and stored texts
// use it, and the small C-text helper that goes with it.
#include <string>

namespace tessaly {

// Replaces `out` with the Base64 text of the bytes; returns its length, 4 * ceil(length / 3).
int base64Encode(const unsigned char *bytes, int length, std::string &out);
// The buffer size decoding `length` characters needs at most, less the 16 bytes of slack the
// callers add: length - length / 4.
int base64DecodedSize(int length);
// Decodes into `out`, which holds at least base64DecodedSize(length) + 16 bytes; stops at the
// first "=", reads a character outside the alphabet (a line feed too) as 0 at its position, and
// returns the number of bytes written.
int base64Decode(const char *text, int length, unsigned char *out);
// Removes every `ch` from the zero-terminated text in place, zeroes the freed tail and returns
// the new length.
int removeChar(char *text, char ch);

} // namespace tessaly
