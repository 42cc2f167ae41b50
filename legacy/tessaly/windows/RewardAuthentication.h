#pragma once
// Whether a teacher may receive rewards (gifts), from the web service's reward authentication.
#include <cstdint>

namespace tessaly {

// How the main windows read the reply's two answers. The classic window lets "canReward" decide
// once "success" is there (no "success": no); the public-mode windows take "success" and fall
// back to "canReward" only when it is missing.
enum class RewardReplyRule {
    CanRewardDecides,
    SuccessElseCanReward,
};

// A true answer is kept for that teacher, under that rule, for the life of the process, so a
// later arrival of the same teacher asks nobody; another teacher is asked on his own. A transport
// failure is tried three times in all; every failure answers false.
bool requestRewardAuthentication(std::uint32_t teacherId, RewardReplyRule rule);

} // namespace tessaly
