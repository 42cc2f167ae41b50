#pragma once
// The course requests of the web API and the reading of their replies into course records: the
// user's and the recommended lists, a course with its accounts and class times, a class time's
// state and a sign-up. Synchronous, on the UI thread.
#include "LiveCourseRecord.h"

#include "mfc/CString.h"

namespace corvina {

bool fetchCourseList(const CString &url, LiveCourseList &records);
// A course ("dto") with its class times, appended.
bool fetchCourseDetail(const CString &url, LiveCourseList &records);
// The same with the course under "result".
bool fetchCourse(const CString &url, LiveCourseList &records);
// 0 to 3 into state; false on a failure or a state out of range.
bool fetchClassTimeState(int classTimeId, int &state);
// 0 signed up; -1 to -10 as the sign-up reply's codes; message gets a refusal's reason.
int signUpForCourse(std::uint32_t courseId, std::wstring &message, LiveCourseList &records);
// The same with a course password (-11 without one); the URL names the password, the logs never.
int signUpWithPassword(std::uint32_t courseId, std::wstring &message, LiveCourseList &records,
                       const std::wstring &password);

// The bits of an "operationState" text; false for a text that is none of the known ones
// ("overflow" sets `state` to exactly 0x80 when allowed).
bool applyOperationState(const std::wstring &text, std::uint8_t &state, bool allowOverflow);

// The URLs the windows build on the configuration (values percent-encoded).
CString myCoursesUrl();
CString recommendedCoursesUrl();
CString courseDetailUrl(std::uint32_t courseId);

} // namespace corvina
