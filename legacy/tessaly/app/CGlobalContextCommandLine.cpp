// The start-up command line: "Rodaduri://" and the Base64 of "key=value&..." items, or the
// administrator's plain "Tessaly_Adm://key=value&..." form.
#include "CGlobalContext.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <set>
#include <vector>

namespace tessaly {

namespace {

// The keys as an item must begin with them; applied without regard to case.
const wchar_t *const kKeys[] = {L"classid",  L"roomid",   L"proxycourseid", L"proxyid",     L"roomname",
                                L"roomdesp", L"maxattend", L"maxaud",       L"startNum",    L"publishMode",
                                L"starttime", L"dur",      L"teacher",      L"userid",      L"username",
                                L"roletype", L"sex",       L"quality",      L"screenname",  L"roomtype",
                                L"tquss"};

// Both sides are lowered in copies, so the caller's text keeps its case. The returned index is
// used to cut that untouched text; a negative one means not found.
int findNoCase(const CString &text, const wchar_t *what)
{
    CString lower = text;
    lower.MakeLower();
    CString needle(what);
    needle.MakeLower();
    return lower.Find(needle.GetString());
}

// Out-of-range numbers saturate at the 32-bit ends, as with a 32-bit long, instead of wrapping
// round to another room or user.
std::uint32_t unsignedValue(const CString &text)
{
    // Where long has 64 bits, wcstoul lets 4294967297 through as it is, so the cap below is needed
    // to make it 4294967295. Text without leading digits gives 0.
    const unsigned long value = std::wcstoul(text.GetString(), nullptr, 10);
    return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : std::uint32_t(value);
}

// Too large a number comes back as the largest int, so a caller that narrows it to 16 bits stores
// 0xFFFF, as with 8589934592 for startNum.
int intValue(const CString &text)
{
    return decimalInt(text.str());
}

// Lowered and trimmed so that "TQUSS=b" and "tquss=a" count as the same key in the duplicate
// check. A piece without "=" comes back whole, so a log line built from it shows all of it.
CString keyOf(const CString &item)
{
    const int equals = item.Find(L'=');
    CString key = equals < 0 ? item : item.Left(equals);
    key.Trim(L' ');
    key.MakeLower();
    return key;
}

} // namespace

// Tests only how the piece begins, in the exact case of kKeys; the all-capitals cookie key is the
// one other spelling taken. It also has a side effect: that spelling is remembered in
// m_upperCookieSeen.
bool CGlobalContext::isKnownKey(const CString &item)
{
    for (const wchar_t *key : kKeys) {
        if (item.Find(key) == 0)
            return true;
    }
    if (item.Find(L"TQUSS") == 0) {
        m_upperCookieSeen = true;
        return true;
    }
    return false;
}

// Reads one value straight from the text, without splitting it first. For "roomid" in
// "classid=12&roomid=34" the key is found at 11 and "=" at 17, and with no further "&" the value
// runs to the end: "34". On false, value is left as it was.
bool CGlobalContext::queryValue(const CString &text, const CString &key, CString &value)
{
    if (text.IsEmpty() || key.IsEmpty())
        return false;
    const int at = text.Find(key.GetString());
    if (at < 0)
        return false;
    const int equals = text.Find(L'=', at + key.GetLength());
    if (equals < 0)
        return false;
    const int end = text.Find(L'&', equals + 1);
    value = end < 0 ? text.Mid(equals + 1) : text.Mid(equals + 1, end - equals - 1);
    return true;
}

// Returns 0 when all items were applied, 1 for an empty command line, 2 when the prefix is absent
// and 3 when the items are refused. InitInstance tries the administrator's form only on 2, so the
// codes must stay distinct.
int CGlobalContext::parseCommandLine()
{
    // Says what the command line parsed last holds, not any earlier one.
    m_upperCookieSeen = false;
    if (m_commandLine.IsEmpty())
        return 1;
    static const wchar_t kPrefix[] = L"Rodaduri://";
    // The prefix may stand anywhere, since the text can be the whole command line with the
    // program's path in front.
    const int at = findNoCase(m_commandLine, kPrefix);
    if (at < 0)
        return 2;
    CString text(decodeBase64Utf8(m_commandLine.Mid(at + int(std::wcslen(kPrefix))).str()));
    if (!text.IsEmpty() && text[text.GetLength() - 1] == L'/')
        text = text.Left(text.GetLength() - 1);

    std::vector<CString> pieces;
    // At least one piece is always pushed, so text that decodes to nothing yields one empty piece
    // and ends in result 3 below.
    for (int start = 0;;) {
        const int amp = text.Find(L'&', start);
        pieces.push_back(amp < 0 ? text.Mid(start) : text.Mid(start, amp - start));
        if (amp < 0)
            break;
        start = amp + 1;
    }
    std::vector<CString> items;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const CString &piece = pieces[i];
        // An unknown piece in the middle joins the item before it: "username=Li&Wang&sex=1" keeps
        // the name "Li&Wang". An unknown last piece joins only when 18 or more items were found;
        // with fewer the line is refused. The empty test must come before the join, which needs a
        // previous item.
        if (isKnownKey(piece)) {
            items.push_back(piece);
        } else if (items.size() < 18 && i + 1 == pieces.size()) {
            // A piece behind the login cookie is the cookie's own tail: not written to the log.
            const bool cookieTail = !items.empty() && keyOf(items.back()) == CString(L"tquss");
            CLogger::instance().logf(L"Error : 参数个数不对，可能参数未加密或浏览器兼容问题，无法正确解析, key = %s",
                                     cookieTail ? L"(part of the login cookie)" : piece.GetString());
            return 3;
        } else if (items.empty()) {
            // A first piece that is no item has nothing to belong to.
            CLogger::instance().logf(L"Error : The command line does not start with an item, key = %s",
                                     keyOf(piece).GetString());
            return 3;
        } else {
            // Part of the previous value (a name holding "&").
            items.back() += L"&";
            items.back() += piece;
        }
    }
    // A key given twice would let text inside a value (a name holding "&roomid=5") replace the
    // launcher's own item: refused before anything is applied.
    std::set<std::wstring> seen;
    for (const CString &item : items) {
        const CString key = keyOf(item);
        if (!seen.insert(key.str()).second) {
            CLogger::instance().logf(L"Error : The command line gives the key %s twice", key.GetString());
            return 3;
        }
    }
    // Items take effect in their order and nothing is rolled back: "roomid=1&roletype=16&userid=5"
    // returns 3 with room 1 set and the user id untouched.
    for (const CString &item : items) {
        if (!applyItem(item))
            return 3;
    }
    // Done after the loop, so the screen name stands in for a missing user name wherever its item
    // stood.
    if (m_user.userName.IsEmpty())
        m_user.userName = m_user.screenName;
    return 0;
}

// Stores one item in the room or user record. Only an unknown roletype makes it fail; an item
// without "=" or with a name not listed here changes nothing and still returns true. The 16-bit
// fields keep the low bits, so maxaud=70000 is stored as 4464.
bool CGlobalContext::applyItem(const CString &item)
{
    const int equals = item.Find(L'=');
    if (equals < 0)
        return true;
    CString key = item.Left(equals);
    key.Trim(L' ');
    CString value = item.Mid(equals + 1);
    value.Trim(L' ');
    auto is = [&key](const wchar_t *name) { return key.CompareNoCase(name) == 0; };
    if (is(L"classid"))
        m_room.classId = unsignedValue(value);
    else if (is(L"roomid"))
        m_room.roomId = unsignedValue(value);
    else if (is(L"proxycourseid"))
        m_room.proxyCourseId = unsignedValue(value);
    else if (is(L"proxyid"))
        m_room.proxyId = unsignedValue(value);
    else if (is(L"roomname"))
        m_room.roomName = value;
    else if (is(L"roomdesp"))
        m_room.roomDescription = value;
    else if (is(L"maxattend"))
        m_room.maxAttendance = std::uint16_t(intValue(value));
    else if (is(L"maxaud"))
        m_room.maxAudience = std::uint16_t(intValue(value));
    else if (is(L"startNum"))
        m_room.startNum = std::uint16_t(intValue(value));
    else if (is(L"publishMode"))
        m_room.publishMode = intValue(value) != 0;
    else if (is(L"starttime"))
        m_room.startTime = value;
    else if (is(L"dur"))
        m_room.duration = value;
    else if (is(L"teacher"))
        m_room.teacher = value;
    else if (is(L"userid"))
        m_user.userId = unsignedValue(value);
    else if (is(L"username"))
        m_user.userName = value;
    else if (is(L"roletype")) {
        // In this mode the role already set stays, and the value is not even checked.
        if (m_publicAssistant)
            return true;
        // The launcher's numbers differ from the protocol's roles: 1 and 2 become the teacher
        // roles 128 and 3, 4 the student and 8 the assistant.
        switch (intValue(value)) {
        case 1: m_user.role = 128; break;
        case 2: m_user.role = 3; break;
        case 4: m_user.role = 1; break;
        case 8: m_user.role = 5; break;
        default:
            CLogger::instance().logf(L"Error : Unknown role type in the command line, roletype = %s", value.GetString());
            return false;
        }
    } else if (is(L"sex"))
        m_user.flags = std::uint8_t(intValue(value) & 0xFF);
    else if (is(L"quality"))
        m_room.quality = std::uint32_t(std::max(1, intValue(value)));
    else if (is(L"screenname"))
        m_user.screenName = value;
    else if (is(L"roomtype"))
        m_room.roomType = std::uint16_t(intValue(value));
    else if (is(L"tquss"))
        m_loginCookie = value; // a secret: never logged
    return true;
}

// Uses the same result codes as parseCommandLine, but the text behind the prefix is read as it
// stands, without Base64. Each value is stored once found, so a missing userid returns 3 with the
// class, room and names already replaced.
int CGlobalContext::parseAdminCommandLine()
{
    if (m_commandLine.IsEmpty())
        return 1;
    static const wchar_t kPrefix[] = L"Tessaly_Adm://";
    const int at = findNoCase(m_commandLine, kPrefix);
    if (at < 0)
        return 2;
    const CString text = m_commandLine.Mid(at + int(std::wcslen(kPrefix)));
    CString value;
    if (!queryValue(text, L"classid", value))
        return 3;
    m_room.classId = unsignedValue(value);
    if (!queryValue(text, L"roomid", value))
        return 3;
    m_room.roomId = unsignedValue(value);
    if (queryValue(text, L"username", value)) {
        m_user.userName = value;
        m_user.screenName = value;
    } else {
        m_user.userName = L"Mirovan_Administror";
        m_user.screenName = L"Mirovan_Administror";
    }
    if (!queryValue(text, L"userid", value))
        return 3;
    m_user.userId = unsignedValue(value);
    // isStudentRole includes 250, so in publish mode this role gets the student window.
    m_user.role = 250;
    // Needs both ids set above: class 12 and room 34 give "12_34". The casts match %lu, whatever
    // type the 32-bit ids have.
    m_room.roomName.Format(L"%lu_%lu", (unsigned long)m_room.classId, (unsigned long)m_room.roomId);
    m_room.maxAudience = 0;
    m_room.maxAttendance = 0;
    m_room.duration.Empty();
    m_room.roomType = 0;
    return 0;
}

} // namespace tessaly
