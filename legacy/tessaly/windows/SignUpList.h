#pragma once
// The course's sign-up list from the web service, as the classic and teacher windows ask it.
#include "app/ContextRecords.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// One synchronous GET of "/ajax/live/studentList?liveCourseId=" on the live host; appends a
// role 1 user per readable entry. True when the list was read, also when it is empty.
bool fetchSignUpList(std::uint32_t courseId, std::vector<UserInfo> &out);

} // namespace tessaly
