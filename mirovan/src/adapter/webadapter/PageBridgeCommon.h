#pragma once
// What both generations of page bridges (QtWebKit and the embedded browser) do alike for the
// common page methods: the service-line switch of a page address, the manual update check, the
// class facts a page may read, a page's update of the user record, external links and the
// confirm dialogs.
#include <QString>

namespace pagebridge {

// The classroom web service's domain behind the "client", "nclient" and "xclient" labels
// (setting "webClientDomain"); empty: no address is ever switched.
QString webClientDomain();

// The address moved from its line to the "aly-" line ("ak-nclient." to "aly-nclient.", ...,
// "client." to "aly-client.", the first that applies, every occurrence, case ignored); empty
// when the address is not on the service or already on the "aly-" line.
QString lineSwitchAddress(const QString &url);

// Starts the updater detached for a manual check, by absolute path with an argument list.
void startManualUpdateCheck();

// {"classRoomId", "userInfo": {"id", "userName"}}; empty without a current class or user.
QString classroomInfoJson();

// A page's user record: avatar, name, type, token and mobile of the current user, each only
// from a non-empty value, then the user is saved. False (and nothing changes) when the record
// names another user; true otherwise, also without a current user. The log leaves out the token.
bool updateCurrentUserFromPage(const QString &userJson, const QString &who);

// Opens an http or https address in the desktop's browser; any other scheme is refused.
bool openExternalWebUrl(const QString &absoluteUrl, const QString &who);

// Dialog type 1 asks (1 when accepted), 2 shows a tip (1), anything else shows nothing (0).
int confirmDialogOutcome(const QString &hintText, int dlgType);

// A page function name a script may call: an identifier, or a dotted path of identifiers.
bool isScriptFunctionName(const QString &name);

// An address for the log: without the value of its "token" query item (in its query or in the
// query of a "#" route), cut and escaped as any outside text (the pages give addresses too).
QString urlForLog(const QString &url);

} // namespace pagebridge
