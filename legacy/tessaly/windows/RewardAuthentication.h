#pragma once
// Whether a teacher may receive rewards (gifts), from the web service's reward authentication.
#include <cstdint>

namespace tessaly {

// A true answer is kept for that teacher for the life of the process, so a later arrival of the
// same teacher asks nobody; another teacher is asked on his own. A transport failure is tried
// three times in all; every failure answers false.
bool requestRewardAuthentication(std::uint32_t teacherId);

} // namespace tessaly
