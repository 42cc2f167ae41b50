#pragma once
// What entering a class hands to the other programs: the legacy client's key list ("Rodaduri://"
// and its Base64) and the main client's launch URL with its user and class objects.
#include "LiveCourseRecord.h"

#include <string>

namespace corvina {

// The session value in a cookie text: the value of its entry named "MTQUSS", up to the next ";"
// (empty without one).
std::wstring tqussFromCookie(const std::wstring &cookie);
// A text value of the key list: an "&" that would start one of the list's keys gets a blank
// after it, so that a title can never add or repeat a key.
std::wstring keyListText(const std::wstring &text);
// The key list; without the session value when `forLog`.
std::wstring legacyKeyList(const LiveCourseRecord &record, const std::wstring &tquss, bool forLog = false);
// The salt format with its "%u" replaced by the course id (nothing else of it is a format).
std::wstring saltedToken(const std::wstring &saltFormat, std::uint32_t courseId);
// 32 upper-case hex digits of the salted text.
std::string launchToken(const std::wstring &saltFormat, std::uint32_t courseId);

// The user and class objects (members in the order the main client documents them).
std::string userObject(const LiveCourseRecord &record, const std::wstring &avatar, const std::string &token);
std::string classObject(const LiveCourseRecord &record, int status);
// "mirovan://mirovan/?app=1172&encodedata=1&user=<b64>&class=<b64>"; the log form leaves out
// the user's value.
std::wstring launchUrl(const std::string &user, const std::string &klass, bool forLog = false);

constexpr int kApplicationId = 1172;

} // namespace corvina
