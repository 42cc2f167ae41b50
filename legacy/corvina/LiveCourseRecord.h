#pragma once
// One live course or one class time of a course, as the web replies give it and every list, row
// and entry operation passes it around; a value type (copies copy the accounts too).
#include <cstdint>
#include <string>
#include <vector>

namespace corvina {

struct AccountEntry
{
    std::uint32_t id = 0;
    std::wstring username;
    std::wstring screenName;
    std::wstring accountPhotoUrl;
    std::wstring mobile;
};

// Bits of LiveCourseRecord::state.
enum CourseState : std::uint8_t {
    kStateClassTime = 0x01,
    kStateEnterable = 0x02,
    kStateLater = 0x04, // more than a day ahead; in list replies: signed up
    kStateSoon = 0x08,
    kStateClosed = 0x10,
    kStateSignUp = 0x20,
    kStateBuy = 0x40,
    kStateFull = 0x80,
};

struct LiveCourseRecord
{
    std::uint32_t id = 0;
    std::uint32_t classTimeId = 0;
    std::uint32_t agencyLiveCourseId = 0;
    std::uint32_t agencyClassTimeId = 0;
    std::wstring title;
    std::wstring desp;
    std::uint16_t maxAttend = 0;
    std::uint16_t maxAud = 0;
    std::wstring startTime; // YYYYMMDDhhmm
    std::uint16_t dur = 0;  // minutes
    std::wstring teacher;
    std::uint32_t teacherId = 0;
    double coursePrice = 0.0;
    std::wstring screenName;
    std::uint32_t userId = 0;
    std::wstring userName;
    std::uint8_t roleType = 0;
    std::uint8_t sex = 0;
    std::uint8_t quality = 0;
    std::uint8_t state = 0;
    std::uint8_t roomType = 0;
    std::uint32_t signupStatus = 0;
    std::wstring courseUrl;
    std::uint16_t initStudyNumber = 0;
    std::uint8_t publicOpenflag = 0;
    std::vector<AccountEntry> accList;
};

using LiveCourseList = std::vector<LiveCourseRecord>;

} // namespace corvina
