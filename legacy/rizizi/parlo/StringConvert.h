#pragma once
// The network layer's two common text conversions between UTF-16 and a narrow code page, with
// the Windows conversion rules the layer was written against: lenient (ill-formed input becomes
// U+FFFD), whole texts up to their first zero unit, the destination replaced, never appended to.
#include <string>

namespace parlo {

// Code pages the callers pass. The "ANSI" code page is UTF-8 between our programs.
constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF8 = 65001;

// Converts the NUL-terminated UTF-16 `text` into `dest`. False only for a null text, which
// leaves `dest` as it was. `budget` is the bytes allowed per unit for the small fixed work area
// (0: always measure and allocate); both paths give the same result. A code page this layer
// cannot convert to leaves `dest` empty and still gives true.
bool wideToMultiByte(const char16_t *text, std::string &dest, unsigned codePage, unsigned budget);

// Converts the NUL-terminated narrow `text` in `codePage` into `dest`; the same rules.
bool multiByteToWide(const char *text, std::u16string &dest, unsigned codePage);

} // namespace parlo
