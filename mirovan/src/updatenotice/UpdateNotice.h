#pragma once
// Updates as the main window sees them: the update notice that the web side leaves in the
// client context, and the request to the updater "tovrin.exe" for a silent check. The updater
// answers through the main window. Main thread only.
#include <QString>
#include <QStringList>

// Filled by checkMSInst from the notice; empty or false until then.
extern QString innerInstitutionId; // "inner_institution_id"; also read by the device set-up
extern QString updateState;        // "update": "2" forced update, "1" optional update
extern bool updateIsDownload;      // "is_download" is "1": the update opens updateDownloadUrl
extern QString updateTipText;      // "tip_text": the text of the update dialog
extern QString updateDownloadUrl;  // "download_url"

// Reads the run-time value "update_info" into the values above; true when there is no notice
// (the values are then left as they were).
bool checkMSInst();

// Schedules autoCheckUpdate once, 1000 ms from now: on the first call, and on every call while a
// class room is entered; any other call only logs.
void updateNimbara();

// Starts the updater beside the client, detached, for a silent check with this client's device
// id, process id, inner institution id, language ("ch" passed as "cn") and main window handle.
// Needs the main window; nothing is awaited.
void autoCheckUpdate();

// The updater's command line for `mode` ("auto" or "manual") and `action` ("checkupdate" or
// "upgrade"): "--mode", "--action", "--guid" (this machine's device id), "--masterpid",
// "--lang" ("ch" as "cn") and "--masterhwnd" (the main window), with
// "--innerinstid" after "--masterpid" when `innerInstitution` is given. Empty when the device id
// cannot be built or there is no main window: the updater refuses a line without them.
QStringList updaterArguments(const QString &mode, const QString &action, const QString *innerInstitution = nullptr);

// Starts the updater beside the client, detached, with updaterArguments; false (logged) when
// there is no such line or the start fails. The manual check and the upgrade start use it.
bool startUpdater(const QString &mode, const QString &action, const QString *innerInstitution = nullptr);
