#pragma once
// What the seats ask of the class controller and the class reward beyond their own members: the
// device-hint rule, the stream name a seat stands for and the reward count request.
#include <QString>

namespace seathints {

// Seats show the camera-status placeholder as the class controller allows: always for a teacher,
// in class mode 3 for others only once their own stream is added.
bool canShowVideoDeviceHint();
// The local stream name; for the core video (primary) of a large class the large-class stream.
QString localStreamName(bool primary);
// Asks the class reward for the user's reward count when the class has one.
void requestUserReward(const QString &userId);

} // namespace seathints
