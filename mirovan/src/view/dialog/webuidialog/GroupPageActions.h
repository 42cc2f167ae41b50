#pragma once
// What the class's web pages (group rank, group manager, hands-up, quiz) may do through the web
// dialogs, shared by the QtWebKit and the embedded-browser dialog: switch a user's microphone or
// camera, reward, put a group on stage, mute chat, and the group answers. A group id of a page is
// the class's unique id, "_" and the id. Changes to others work only on a teacher's or an
// assistant's client; a refusal is logged with the dialog's name.
#include <QString>

namespace grouppage {

// flag true opens, false closes; nothing when the device is already that way. Always true.
bool mic(const char *dialog, const QString &userId, bool flag);
bool camera(const char *dialog, const QString &userId, bool flag);
bool reward(const char *dialog, const QString &userId, int point, bool rewardAll);
int emGroupList(const QString &groupId);
// The group's student ids joined by ",", empty for none.
QString emMemberList(const QString &groupId);
bool updateSeat(const char *dialog, const QString &groupId, bool up);
bool unspeakOperate(const char *dialog, const QString &targetId, const QString &unspeak);
// True unless the user's reported device status is normal.
bool isAudioMuted(const QString &userId);
bool isVideoMuted(const QString &userId);
bool isSeatByGroupId(const QString &groupId);

} // namespace grouppage
