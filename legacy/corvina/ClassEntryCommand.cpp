#include "ClassEntryCommand.h"

#include "LauncherUtils.h"
#include "TimeText.h"

#include "common/TextHelpers.h"
#include "mfc/WinFormat.h"

#include <QByteArray>
#include <QString>

namespace corvina {

namespace {

const char *const kKeys[] = {"classid",  "roomid",      "proxycourseid", "proxyid",   "roomname", "roomdesp",
                             "maxattend", "maxaud",     "startNum",      "publishMode", "starttime", "dur",
                             "teacher",  "screenname",  "username",      "userid",    "roletype", "sex",
                             "quality",  "roomtype",    "tquss"};

std::string jsonString(const std::wstring &text)
{
    const QByteArray utf8 = QString::fromStdWString(text).toUtf8();
    std::string out = "\"";
    for (const char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string member(const char *name, const std::string &value)
{
    return jsonString(QString::fromLatin1(name).toStdWString()) + ":" + value;
}

std::string quoted(unsigned long long value)
{
    return "\"" + std::to_string(value) + "\"";
}

} // namespace

std::wstring tqussFromCookie(const std::wstring &cookie)
{
    // Only an entry's own name counts: "MTQUSS=" inside another cookie's name or value is not it.
    size_t at = 0;
    for (;;) {
        at = cookie.find_first_not_of(L' ', at);
        if (at == std::wstring::npos)
            return std::wstring();
        if (cookie.compare(at, 7, L"MTQUSS=") == 0)
            break;
        at = cookie.find(L';', at);
        if (at == std::wstring::npos)
            return std::wstring();
        ++at;
    }
    const size_t start = at + 7;
    const size_t end = cookie.find(L';', start);
    return cookie.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::wstring keyListText(const std::wstring &text)
{
    QString out = QString::fromStdWString(text);
    for (int i = out.indexOf('&'); i >= 0; i = out.indexOf('&', i + 1)) {
        const QString rest = out.mid(i + 1);
        for (const char *key : kKeys) {
            if (rest.startsWith(QLatin1String(key), Qt::CaseInsensitive)) {
                out.insert(i + 1, ' ');
                break;
            }
        }
    }
    return out.toStdWString();
}

std::wstring legacyKeyList(const LiveCourseRecord &r, const std::wstring &tquss, bool forLog)
{
    // Texts pass keyListText: a title holding "&classid=" must not add or repeat a key of the list.
    std::wstring list = mfc::formatWindows(
        L"classid=%u&roomid=%u&proxycourseid=%u&proxyid=%u&roomname=%s&roomdesp=%s&maxattend=%u&maxaud=%u&startNum=%u"
        L"&publishMode=%d&starttime=%s&dur=%u&teacher=%s&screenname=%s&username=%s&userid=%lu&roletype=%d&sex=%d"
        L"&quality=%d&roomtype=%u",
        r.agencyLiveCourseId, r.agencyClassTimeId, r.id, r.classTimeId, keyListText(r.title).c_str(),
        keyListText(r.desp).c_str(), unsigned(r.maxAttend), unsigned(r.maxAud), unsigned(r.initStudyNumber),
        int(r.publicOpenflag), keyListText(r.startTime).c_str(), unsigned(r.dur), keyListText(r.teacher).c_str(),
        keyListText(r.screenName).c_str(), keyListText(r.userName).c_str(), (unsigned long)r.userId, int(r.roleType),
        int(r.sex), int(r.quality), unsigned(r.roomType));
    list += L"&tquss=";
    if (!forLog)
        list += keyListText(tquss);
    return list;
}

std::wstring saltedToken(const std::wstring &saltFormat, std::uint32_t courseId)
{
    // The salt comes from the settings file: only its "%u" is filled in, the text never reaches
    // printf as a format.
    std::wstring text = saltFormat;
    const size_t at = text.find(L"%u");
    if (at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(courseId));
    return text;
}

std::string launchToken(const std::wstring &saltFormat, std::uint32_t courseId)
{
    return md5HexUpper(tessaly::wideToAnsi(saltedToken(saltFormat, courseId)));
}

std::string userObject(const LiveCourseRecord &record, const std::wstring &avatar, const std::string &token)
{
    return "{" + member("id", quoted(record.userId)) + "," + member("name", jsonString(record.screenName)) + ","
           + member("avatar", jsonString(avatar)) + ","
           + member("type", record.roleType == 1 ? "\"teacher\"" : "\"student\"") + ","
           + member("token", jsonString(QString::fromStdString(token).toStdWString())) + "}";
}

std::string classObject(const LiveCourseRecord &record, int status)
{
    const std::string start = tessaly::wideToAnsi(record.startTime);
    const std::string startText = formatTimeText(start, start.size());
    const std::string end = formatCompactTime(start, start.size(), record.dur);
    const std::string endText = formatTimeText(end, end.size());
    const int scenario = record.roomType == 4 ? 0 : record.roomType == 5 ? 7 : 2;
    std::string students;
    for (const AccountEntry &entry : record.accList) {
        if (entry.id == record.teacherId)
            continue;
        if (!students.empty())
            students += ",";
        students += "{" + member("id", quoted(entry.id)) + "," + member("name", jsonString(entry.screenName)) + ","
                    + member("avatar", jsonString(entry.accountPhotoUrl)) + "}";
    }
    std::string out = "{" + member("institutionId", quoted(kApplicationId)) + "," + member("id", quoted(record.classTimeId))
                      + "," + member("title", jsonString(record.title)) + "," + member("scenario", quoted(scenario)) + ","
                      + member("status", "\"" + std::to_string(status) + "\"") + ","
                      + member("startTime", jsonString(QString::fromStdString(startText).toStdWString())) + ","
                      + member("endTime", jsonString(QString::fromStdString(endText).toStdWString())) + ","
                      + member("teacher_id", quoted(record.teacherId)) + "," + member("students", "[" + students + "]");
    if (record.roomType == 7)
        out += "," + member("needLianMai", "1") + "," + member("record_mode", "4");
    return out + "}";
}

std::wstring launchUrl(const std::string &user, const std::string &klass, bool forLog)
{
    const std::wstring userText = forLog ? L"" : tessaly::encodeBase64Utf8(QString::fromStdString(user).toStdWString());
    const std::wstring classText = tessaly::encodeBase64Utf8(QString::fromStdString(klass).toStdWString());
    return mfc::formatWindows(L"mirovan://mirovan/?app=%d&encodedata=1&user=%s&class=%s", kApplicationId, userText.c_str(),
                              classText.c_str());
}

} // namespace corvina
