#include "CourseRequests.h"

#include "CLauncherConfig.h"
#include "WebRequest.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"

namespace corvina {

namespace {

using tessaly::CLogger;

CLogger &log()
{
    return CLogger::instance();
}

// Logs a failed step of a course request; false.
bool courseFailure(const WebReply &reply, const CString &url, bool withErrorText)
{
    switch (reply.step) {
    case ReplyStep::Transport:
        if (withErrorText)
            log().logf(L"Error : Request for Live Courses Failed. Error = %s, url = %s", reply.errorText.GetString(), url.GetString());
        else
            log().logf(L"Error : Request for Live Courses Failed. Error = %d, url = %s", reply.errorCode, url.GetString());
        break;
    case ReplyStep::Status:
        log().logf(L"Error : Request for Live Courses, but the http status = %d, url = %s", reply.status, url.GetString());
        break;
    case ReplyStep::EmptyBody:
        log().logf(L"Error : Request for Live Courses, but the http body is empty. url = %s", url.GetString());
        break;
    default:
        break;
    }
    return false;
}

bool courseSuccess(const Json::Value &json, const CString &url)
{
    bool success = false;
    if (!readBool(json, "success", success)) {
        log().logf(L"Error : Request for Live Courses, parse Json item 'success' failed, url=%s", url.GetString());
        return false;
    }
    if (!success)
        log().logf(L"Error : Request for Live Courses, return false jason value, url=%s", url.GetString());
    return success;
}

void readQuality(const Json::Value &object, std::uint8_t &quality)
{
    std::wstring text;
    quality = readText(object, "quality", text) ? std::uint8_t(tessaly::decimalInt(text)) : 2;
}

void readSex(const Json::Value &object, std::uint8_t &sex)
{
    std::wstring text;
    if (readText(object, "sex", text))
        sex = text == L"male" ? 1 : 2;
}

void readCommon(const Json::Value &object, LiveCourseRecord &record, bool openFields)
{
    readText(object, "title", record.title);
    readText(object, "desp", record.desp);
    readInt(object, "maxAttend", record.maxAttend);
    readInt(object, "maxAud", record.maxAud);
    if (openFields) {
        bool open = false;
        if (readBool(object, "publicOpenflag", open))
            record.publicOpenflag = open ? 1 : 0;
        readInt(object, "initStudyNumber", record.initStudyNumber);
    }
    readInt(object, "roomType", record.roomType);
    readText(object, "startTime", record.startTime);
    readInt(object, "dur", record.dur);
    readText(object, "teacher", record.teacher);
}

enum class CourseReader { Detail, SignUp, SignUpWithPassword };

// A course object with (for details) its accounts; false when an id is the integer 0 (details).
bool readCourse(const Json::Value &object, LiveCourseRecord &course, CourseReader reader, const CString &url)
{
    const bool detail = reader == CourseReader::Detail;
    if (readInt(object, "id", course.id) && detail && course.id == 0)
        return false;
    if (readInt(object, "agencyLiveCourseId", course.agencyLiveCourseId) && detail && course.agencyLiveCourseId == 0)
        return false;
    readCommon(object, course, reader != CourseReader::SignUpWithPassword);
    readPrice(object, "coursePrice", course.coursePrice);
    readText(object, "screenName", course.screenName);
    readInt(object, "userId", course.userId);
    readInt(object, "teacherId", course.teacherId);
    readText(object, "userName", course.userName);
    readInt(object, "roleType", course.roleType);
    readSex(object, course.sex);
    readQuality(object, course.quality);
    readText(object, "courseUrl", course.courseUrl);
    std::wstring operation;
    if (readText(object, "operationState", operation))
        applyOperationState(operation, course.state, true);
    if (!detail)
        return true;
    const Json::Value *accounts = nullptr;
    const Json::Value *list = nullptr;
    if (!readObject(object, "accList", accounts)) {
        log().logf(L"Error : Request for Live Courses, parse Json item 'accList' failed, url=%s", url.GetString());
    } else if (!readArray(*accounts, "list", list)) {
        log().logf(L"Error : Request for Live Courses, parse Json item 'accList list' failed, url=%s", url.GetString());
    } else {
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            const Json::Value &item = (*list)[i];
            if (!item.isObject()) {
                log().logf(L"Error : Request for Live Courses, Get Json accList child item(%d) failed, url=%s", int(i), url.GetString());
                continue;
            }
            AccountEntry entry;
            readInt(item, "id", entry.id);
            readText(item, "username", entry.username);
            readText(item, "screenName", entry.screenName);
            readText(item, "accountPhotoUrl", entry.accountPhotoUrl);
            readText(item, "mobile", entry.mobile);
            course.accList.push_back(entry);
        }
    }
    return true;
}

// The class times under "children"; false when the object or its list is missing.
bool readClassTimes(const Json::Value &object, const LiveCourseRecord &course, LiveCourseList &records,
                    CourseReader reader, const CString &url)
{
    const Json::Value *children = nullptr;
    const Json::Value *list = nullptr;
    if (!readObject(object, "children", children)) {
        log().logf(L"Error : Request for Live Courses, parse Json item 'children' failed, url=%s", url.GetString());
        return false;
    }
    if (!readArray(*children, "list", list)) {
        log().logf(reader == CourseReader::SignUp
                       ? L"Error : Request for Live Courses, parse Json item ' child list' failed, url=%s"
                       : L"Error : Request for Live Courses, parse Json item 'child list' failed, url=%s",
                   url.GetString());
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        const Json::Value &item = (*list)[i];
        if (!item.isObject()) {
            log().logf(L"Error : Request for Live Courses, Get Json list child item(%d) failed, url=%s", int(i), url.GetString());
            continue;
        }
        LiveCourseRecord time;
        time.id = course.id;
        time.agencyLiveCourseId = course.agencyLiveCourseId;
        time.desp = course.desp;
        time.maxAttend = course.maxAttend;
        time.maxAud = course.maxAud;
        time.teacher = course.teacher;
        time.teacherId = course.teacherId;
        time.screenName = course.screenName;
        time.userId = course.userId;
        time.userName = course.userName;
        time.roleType = course.roleType;
        time.sex = course.sex;
        time.quality = course.quality;
        time.roomType = course.roomType;
        if (reader != CourseReader::SignUpWithPassword) {
            time.initStudyNumber = course.initStudyNumber;
            time.publicOpenflag = course.publicOpenflag;
            time.accList = course.accList;
            readInt(item, "agencyClassTimeId", time.agencyClassTimeId);
        }
        time.state = kStateClassTime;
        readInt(item, "classTimeId", time.classTimeId);
        readText(item, "subTitle", time.title);
        readText(item, "startTime", time.startTime);
        readInt(item, "dur", time.dur);
        std::wstring operation;
        if (readText(item, "operationState", operation)) {
            if (!applyOperationState(operation, time.state, false))
                continue;
            if (course.state & (kStateSignUp | kStateBuy | kStateFull))
                time.state |= course.state;
        }
        records.push_back(time);
    }
    return true;
}

bool fetchCourseObject(const CString &url, LiveCourseList &records, const char *top)
{
    if (url.IsEmpty())
        return false;
    const WebReply reply = requestJson(url);
    if (reply.step != ReplyStep::Ok)
        return courseFailure(reply, url, false);
    if (!courseSuccess(*reply.json, url))
        return false;
    const Json::Value *object = nullptr;
    if (!readObject(*reply.json, top, object)) {
        log().logf(std::strcmp(top, "dto") == 0 ? L"Error : Request for Live Courses, parse Json item 'dto' failed, url=%s"
                                                : L"Error : Request for Live Courses, parse Json item 'result' failed, url=%s",
                   url.GetString());
        return false;
    }
    LiveCourseRecord course;
    if (!readCourse(*object, course, CourseReader::Detail, url))
        return false;
    records.push_back(course);
    return readClassTimes(*object, course, records, CourseReader::Detail, url);
}

// The reply of a sign-up, with or without password, as its code.
int readSignUpReply(const WebReply &reply, const CString &url, std::wstring &message, LiveCourseList &records,
                    CourseReader reader)
{
    switch (reply.step) {
    case ReplyStep::Transport:
        log().logf(L"Error : Request for Signup Courses Failed. Error = %d, url = %s", reply.errorCode, url.GetString());
        return -1;
    case ReplyStep::Status:
        log().logf(L"Error : Request for Signup Courses, but the http status = %d, url = %s", reply.status, url.GetString());
        return -2;
    case ReplyStep::EmptyBody:
        log().logf(L"Error : Request for Signup Courses, but the http body is empty. url = %s", url.GetString());
        return -3;
    case ReplyStep::NoObject:
        return -4;
    case ReplyStep::Ok:
        break;
    }
    const Json::Value &json = *reply.json;
    bool success = false;
    if (!readBool(json, "success", success)) {
        log().logf(L"Error : Request for Signup Courses, parse Json item 'success' failed, url=%s", url.GetString());
        return -5;
    }
    if (!success) {
        bool needPassword = false;
        if (!readBool(json, "needPassword", needPassword)) {
            log().logf(L"Error : Request for Signup Courses, parse Json item 'needPassword' failed, url=%s", url.GetString());
            return -6;
        }
        if (needPassword)
            return -7;
        if (!readText(json, "message", message)) {
            log().logf(L"Error : Request for Signup Courses, parse Json item 'message' failed, url=%s", url.GetString());
            return -8;
        }
        return -9;
    }
    const Json::Value *result = nullptr;
    if (!readObject(json, "result", result)) {
        log().logf(L"Error : Request for Signup Courses, parse Json item 'result' failed, url=%s", url.GetString());
        return -10;
    }
    LiveCourseRecord course;
    readCourse(*result, course, reader, url);
    records.push_back(course);
    readClassTimes(*result, course, records, reader, url);
    return 0;
}

} // namespace

bool applyOperationState(const std::wstring &text, std::uint8_t &state, bool allowOverflow)
{
    if (text == L"intoClass" || text == L"broadcast")
        state |= kStateEnterable;
    else if (text == L"toBegin")
        state |= kStateSoon;
    else if (text == L"hide")
        state |= kStateLater;
    else if (text == L"signUp")
        state |= kStateSignUp;
    else if (text == L"buy")
        state |= kStateBuy;
    else if (text == L"over" || text == L"watchVideo" || text == L"noAccess")
        state |= kStateClosed;
    else if (text == L"overflow" && allowOverflow)
        state = kStateFull;
    else
        return false;
    return true;
}

bool fetchCourseList(const CString &url, LiveCourseList &records)
{
    records.clear();
    if (url.IsEmpty())
        return false;
    const WebReply reply = requestJson(url);
    if (reply.step != ReplyStep::Ok)
        return courseFailure(reply, url, true);
    if (!courseSuccess(*reply.json, url))
        return false;
    const Json::Value *result = nullptr;
    const Json::Value *list = nullptr;
    if (!readObject(*reply.json, "result", result)) {
        log().logf(L"Error : Request for Live Courses, parse Json item 'result' failed, url=%s", url.GetString());
        return false;
    }
    if (!readArray(*result, "list", list)) {
        log().logf(L"Error : Request for Live Courses, parse Json item 'list' failed, url=%s", url.GetString());
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        const Json::Value &item = (*list)[i];
        if (!item.isObject()) {
            log().logf(L"Error : Request for Live Courses, Get Json list item(%d) failed, url=%s", int(i), url.GetString());
            continue;
        }
        LiveCourseRecord record;
        readInt(item, "id", record.id);
        readInt(item, "agencyLiveCourseId", record.agencyLiveCourseId);
        readCommon(item, record, true);
        if (holdsInteger(item, "signupStatus") && !readInt(item, "signupStatus", record.signupStatus))
            continue; // an integer out of range is no status the list knows
        if (record.signupStatus == 0)
            record.state |= kStateSignUp;
        else if (record.signupStatus == 1)
            record.state |= kStateLater;
        else
            continue;
        readPrice(item, "coursePrice", record.coursePrice);
        if (record.signupStatus == 0)
            record.state = record.coursePrice > 0 ? kStateBuy : kStateSignUp;
        readInt(item, "roleType", record.roleType);
        readQuality(item, record.quality);
        readText(item, "courseUrl", record.courseUrl);
        records.push_back(record);
    }
    return true;
}

bool fetchCourseDetail(const CString &url, LiveCourseList &records)
{
    return fetchCourseObject(url, records, "dto");
}

bool fetchCourse(const CString &url, LiveCourseList &records)
{
    return fetchCourseObject(url, records, "result");
}

bool fetchClassTimeState(int classTimeId, int &state)
{
    if (classTimeId < 0)
        return false;
    const CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/qor/getLiveClassTimeState?lesson_id=%d", config->webHost.c_str(), int(config->webPort), classTimeId);
    const WebReply reply = requestJson(url);
    switch (reply.step) {
    case ReplyStep::Transport:
        log().logf(L"Error : Request for class state Failed. Error = %d, url = %s", reply.errorCode, url.GetString());
        return false;
    case ReplyStep::Status:
        log().logf(L"Error : Request for class state , but the http status = %d, url = %s", reply.status, url.GetString());
        return false;
    case ReplyStep::EmptyBody:
        log().logf(L"Error : Request for Live Courses, but the http body is empty. url = %s", url.GetString());
        return false;
    case ReplyStep::NoObject:
        return false;
    case ReplyStep::Ok:
        break;
    }
    bool success = false;
    if (!readBool(*reply.json, "success", success)) {
        log().logf(L"Error : Request for Live class state, parse Json item 'success' failed, url=%s", url.GetString());
        return false;
    }
    if (!success) {
        std::wstring message;
        readText(*reply.json, "message", message);
        log().logf(L"Error : Request for Live class state, return false jason value, url=%s, message = %s", url.GetString(),
                   message.c_str());
        return false;
    }
    if (!holdsInteger(*reply.json, "state"))
        return true;
    long long value = -1; // stays out of range for an integer beyond 64-bit signed
    readInt64(*reply.json, "state", value);
    if (value < 0 || value > 3) {
        state = 0;
        return false;
    }
    state = int(value);
    return true;
}

int signUpForCourse(std::uint32_t courseId, std::wstring &message, LiveCourseList &records)
{
    message.clear();
    const CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // The account name goes percent-encoded: a name with "&" or "=" would cut the query or add a key.
    url.Format(L"http://%s:%d/liveCourse.do?action=signUpForLiveCourseFromClient&userName=%s&id=%lu", config->webHost.c_str(),
               int(config->webPort), queryValue(config->accountName).GetString(), (unsigned long)courseId);
    return readSignUpReply(requestJson(url), url, message, records, CourseReader::SignUp);
}

int signUpWithPassword(std::uint32_t courseId, std::wstring &message, LiveCourseList &records, const std::wstring &password)
{
    if (password.empty())
        return -11;
    message.clear();
    const CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d/liveCourse.do?action=signUpForLiveCourseFromClient&userName=%s&id=%lu&password=%s",
               config->webHost.c_str(), int(config->webPort), queryValue(config->accountName).GetString(),
               (unsigned long)courseId, queryValue(password).GetString());
    return readSignUpReply(requestJson(url), withoutQueryValue(url, L"password"), message, records,
                           CourseReader::SignUpWithPassword);
}

CString myCoursesUrl()
{
    const CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // The account name goes percent-encoded: a name with "&" or "=" would cut the query or add a key.
    url.Format(L"http://%s:%d/ajax/live/client/myList?userName=%s&start=0&limit=0", config->liveHost.c_str(),
               int(config->liveHostPort), queryValue(config->accountName).GetString());
    return url;
}

CString recommendedCoursesUrl()
{
    const CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // The account name goes percent-encoded: a name with "&" or "=" would cut the query or add a key.
    url.Format(L"http://%s:%d/ajax/live/client/recommendList?userName=%s", config->liveHost.c_str(),
               int(config->liveHostPort), queryValue(config->accountName).GetString());
    return url;
}

CString courseDetailUrl(std::uint32_t courseId)
{
    const CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // The account name goes percent-encoded: a name with "&" or "=" would cut the query or add a key.
    url.Format(L"http://%s:%d/ajax/live/client/detail?userName=%s&liveCourseId=%d", config->liveHost.c_str(),
               int(config->liveHostPort), queryValue(config->accountName).GetString(), int(courseId));
    return url;
}

} // namespace corvina
