#pragma once
// What both sign-in bridges (the browser's and QtWebKit's) give the roll-call page: a fresh
// roll-call key and the parameters around it, and the sign-in duration setting.
#include <QString>

namespace signin {

// The setting "signinDuration"; 10 when it is empty or negative.
int duration();
// Asks the business service for a new key, only with a current user and class; an empty key
// shows the toast "largeclassTeacherGetSignIDError".
QString fetchKey();
// The parameters JSON for the key, members in the page's order; empty without a key, a user
// or a class.
QString rollcallParams(const QString &key);

} // namespace signin
